#include "ui/common/Guard.h"

#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "ui/common/Dialogs.h"

#include <QDebug>

#include <stdexcept>

namespace ui {

void reportError(QObject* sender, const std::exception& e) {
    try {
        if (core::hasErrorHandler()) {
            core::handleError(sender, e);
        } else {
            // Before the library is connected: a plain error box with the error's text.
            ui::error(QString::fromUtf8(e.what()));
        }
    } catch (const core::SilentStop&) {
    } catch (const std::exception& again) {
        // The handler itself failed; nothing may escape into the event loop.
        qWarning("error while reporting an error: %s (original: %s)", again.what(), e.what());
    } catch (...) {
        qWarning("error while reporting an error (original: %s)", e.what());
    }
}

bool guarded(QObject* sender, const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const core::SilentStop&) {
        return false;
    } catch (const std::exception& e) {
        reportError(sender, e);
        return false;
    } catch (...) {
        reportError(sender, std::runtime_error("Erro desconhecido."));
        return false;
    }
}

}  // namespace ui
