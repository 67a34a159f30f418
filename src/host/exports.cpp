// The library's exported entry points. Only this file is compiled into the shared
// library itself; everything else comes from the module archives, whose symbols stay
// hidden. No exception may cross into the host.
#include "host/ImpressaoEtiquetas.h"

#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "host/HostSync.h"
#include "host/Lifecycle.h"
#include "host/LoginEntry.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

void report(const std::exception& e) {
    try {
        if (core::hasErrorHandler()) {
            core::handleError(nullptr, e);
            return;
        }
    } catch (...) {
        // The error dialog itself failed; the message below still reaches someone.
    }
    std::fprintf(stderr, "ImpressaoEtiquetas: %s\n", e.what());
}

template <typename F>
void entry(F&& f) {
    try {
        f();
    } catch (const core::SilentStop&) {
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("unexpected error"));
    }
}

// Start-up while the library loads, when the host already has its QApplication.
// Otherwise the first entry-point call does it (see host/Lifecycle.h).
__attribute__((constructor)) void onLoad() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        entry([] { host::startUp(); });
}

}  // namespace

extern "C" {

void DBSync(int, PGconn* handle, int) {
    if (host::isFinished())
        return;
    entry([handle] { host::dbSync(handle); });
}

void Ex_F_ImpressaoEtiquetasLogin(int, bool Modal) {
    entry([Modal] { host::openLogin(Modal); });
}

void LibExit(void) {
    entry([] { host::finish(); });
}

}  // extern "C"
