#include "core/Prompt.h"

namespace core {

namespace {
Prompter* g_prompter = nullptr;
ErrorHandler g_errorHandler;
}  // namespace

void setPrompter(Prompter* p) { g_prompter = p; }
Prompter* prompter() { return g_prompter; }

MsgResult showMessage(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& caption) {
    if (g_prompter)
        return g_prompter->message(text, icon, buttons, caption);
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes : MsgResult::Ok;
}

void setErrorHandler(ErrorHandler h) { g_errorHandler = std::move(h); }
bool hasErrorHandler() { return bool(g_errorHandler); }
void handleError(QObject* sender, const std::exception& error) {
    if (g_errorHandler)
        g_errorHandler(sender, error);
}

}  // namespace core
