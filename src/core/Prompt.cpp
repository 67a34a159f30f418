/*
 * Holds the process-wide prompter and error handler, and passes questions and errors on to them.
 * Without a prompter, showMessage picks the answer that commits to nothing and reports it on
 * standard error; without a handler, handleError drops the error.
 */
#include "core/Prompt.h"

#include <cstdio>

namespace core {

namespace {
Prompter* g_prompter = nullptr;
ErrorHandler g_errorHandler;
}  // namespace

// The pointer is kept as given, so its owner must pass null here before destroying the prompter.
void setPrompter(Prompter* p) { g_prompter = p; }
Prompter* prompter() { return g_prompter; }

MsgResult showMessage(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& caption) {
    if (g_prompter)
        return g_prompter->message(text, icon, buttons, caption);
    // Nobody to ask (before DBSync, after LibExit): the safe answer, and a trace of
    // the question for whoever reads the program's output.
    MsgResult answer = MsgResult::Ok;
    const char* said = "OK";
    switch (buttons) {
    case MsgButtons::Ok: break;
    case MsgButtons::OkCancel: answer = MsgResult::Cancel; said = "Cancel"; break;
    // This is why confirm() comes out false when there is nobody to ask.
    case MsgButtons::YesNo: answer = MsgResult::No; said = "No"; break;
    case MsgButtons::YesNoCancel: answer = MsgResult::Cancel; said = "Cancel"; break;
    }
    // Line breaks and runs of spaces collapse, so each question takes one line of output.
    QString line = text.simplified();
    if (!caption.isEmpty())
        line = caption + QStringLiteral(": ") + line;
    std::fprintf(stderr, "ImpressaoEtiquetas: no window to show \"%s\"; answered %s\n", qPrintable(line), said);
    return answer;
}

void setErrorHandler(ErrorHandler h) { g_errorHandler = std::move(h); }
bool hasErrorHandler() { return bool(g_errorHandler); }
void handleError(QObject* sender, const std::exception& error) {
    if (g_errorHandler)
        g_errorHandler(sender, error);
}

}  // namespace core
