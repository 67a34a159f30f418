/*
 * Runs the host-facing operations inside one noexcept wrapper, so that an exception ends in a
 * report instead of crossing into the host. Each call is packed into a lambda for entry(), which
 * drops SilentStop and hands any other error to report().
 */
#include "host/Entries.h"

#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "host/HostSync.h"
#include "host/Lifecycle.h"
#include "host/LoginEntry.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace host {

namespace {

void report(const std::exception& e) {
    try {
        if (core::hasErrorHandler()) {
            core::handleError(nullptr, e);
            return;
        }
    } catch (...) {
        // The error window itself failed; the line below still reaches someone.
    }
    std::fprintf(stderr, "ImpressaoEtiquetas: %s\n", e.what());
}

template <typename F>
void entry(F&& f) noexcept {
    try {
        f();
    } catch (const core::SilentStop&) {
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("unexpected error"));
    }
}

}  // namespace

void callDBSync(PGconn* handle) noexcept {
    // dbSync() throws when startUp() refuses, so without this check a call after LibExit would
    // show an error instead of doing nothing.
    if (isFinished())
        return;
    entry([handle] { dbSync(handle); });
}

void callLogin(bool modal) noexcept {
    entry([modal] { openLogin(modal); });
}

void callLibExit() noexcept {
    entry([] { finish(); });
}

void onLibraryLoad() noexcept {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        entry([] { startUp(); });
}

}  // namespace host
