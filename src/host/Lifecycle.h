#pragma once

class QDialog;

namespace host {

// The library-wide objects and their life: lookup dialogs, the error dialog F_Erro
// and the data module db::DataModule_Library, created in that order and freed by
// finish() in the same order.
//
// When they are built: widgets need a QApplication. If the host made its QApplication
// before loading the library they are built while the library loads; otherwise on
// the first entry-point call. A host with no Qt application object at all gets one
// made here (freed by finish()). A host with a non-GUI QCoreApplication cannot have
// windows: startUp() then fails.
//
// After finish() nothing is ever built again.

// Builds the objects once. Returns false (and builds nothing) after finish() or
// when no QApplication can be had.
bool startUp();
bool isStarted();
bool isFinished();

// Frees everything startUp() built, logins left open included, and restores the
// default error handling. The host's connection is detached, never closed.
void finish();

// A login shown without waiting stays alive until finish(), like the windows the
// host's application object owns.
void keepLogin(QDialog* login);
int openLoginCount();

namespace testing {
// Test programs only: lets startUp() build again after finish().
void rearm();
}  // namespace testing

}  // namespace host
