#pragma once

#include "core/Prompt.h"

namespace ui {

// Answers the UI-free modules' questions with real message boxes, through the
// dialog seam (so scripted tests answer them too).
class WidgetPrompter : public core::Prompter {
public:
    core::MsgResult message(const QString& text, core::MsgIcon icon, core::MsgButtons buttons,
                            const QString& caption) override;
};

}  // namespace ui
