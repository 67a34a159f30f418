#pragma once

#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace core {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

// The one way UI-free code asks the operator something. The screens install a
// prompter that opens real message boxes; tests install a scripted one.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgResult message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& caption) = 0;
};

// Installs the prompter used from now on (not owned); null restores the default,
// which shows nothing, gives the safe answer (No, Cancel; Ok when that is all) and
// writes the question to standard error.
void setPrompter(Prompter* p);
Prompter* prompter();

MsgResult showMessage(const QString& text, MsgIcon icon = MsgIcon::Information,
                      MsgButtons buttons = MsgButtons::Ok, const QString& caption = {});
inline void warning(const QString& text) { showMessage(text, MsgIcon::Warning); }
inline bool confirm(const QString& text) {
    return showMessage(text, MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
}

// Where unexpected errors of handlers end up (the error dialog once the library is
// connected). The default writes nothing and shows nothing.
using ErrorHandler = std::function<void(QObject* sender, const std::exception& error)>;
void setErrorHandler(ErrorHandler h);
void handleError(QObject* sender, const std::exception& error);
bool hasErrorHandler();

}  // namespace core
