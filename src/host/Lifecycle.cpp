#include "host/Lifecycle.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "host/StationFactory.h"
#include "labels/PrintLock.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_Erro.h"

#include "ui/common/TF_PesquisaGlobal.h"
#include "ui/common/TF_PesquisaGlobal2.h"
#include "ui/common/TF_PesquisaGlobal5.h"
#include "ui/common/TF_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QVector>

#include <cstdio>

namespace host {

namespace {

enum class State { Loaded, Started, Finished };
State g_state = State::Loaded;

// The application object we had to make ourselves, if any.
QApplication* g_ownApp = nullptr;
QVector<QPointer<QDialog>> g_logins;

// Before DBSync: the plain error box of the platform, not the translating dialog.
void defaultErrorBox(QObject*, const std::exception& e) {
    ui::messageBox(QMessageBox::Critical, QString::fromUtf8(e.what()), QMessageBox::Ok);
}

bool ensureApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance()) {
        std::fputs("ImpressaoEtiquetas: the host's Qt application has no GUI; the station cannot open windows\n",
                   stderr);
        return false;
    }
    static int argc = 1;
    static char name[] = "ImpressaoEtiquetas";
    static char* argv[] = {name, nullptr};
    g_ownApp = new QApplication(argc, argv);
    return true;
}

// Empties the global first, then frees: nothing can reach a half-freed object.
template <typename T>
void release(T*& global) {
    T* gone = global;
    global = nullptr;
    delete gone;
}

}  // namespace

bool startUp() {
    if (g_state == State::Started)
        return true;
    if (g_state == State::Finished || !ensureApplication())
        return false;

    labels::printLock();  // made now so that it exists before any worker could want it

    // Order matters: the lookup dialogs, then the error dialog, then the data module.
    F_PesquisaGlobal = new TF_PesquisaGlobal(nullptr);
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(nullptr);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr);
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(nullptr);
    F_Erro = new TF_Erro(nullptr);
    db::DataModule_Library = new db::TDataModule_Library();

    // Dates: every conversion of the library uses "dd/MM/yyyy" (db::FormatDate and the
    // screens' own formats). Qt has no process-wide short-date setting that would not
    // also change the host's locale and the "." decimal separator, so none is touched.

    registerStationScreen();
    core::setErrorHandler(defaultErrorBox);
    g_state = State::Started;
    return true;
}

bool isStarted() { return g_state == State::Started; }
bool isFinished() { return g_state == State::Finished; }

void keepLogin(QDialog* login) {
    g_logins.removeAll(QPointer<QDialog>());
    g_logins.push_back(login);
}

int openLoginCount() {
    int n = 0;
    for (const auto& l : g_logins)
        if (l)
            ++n;
    return n;
}

void finish() {
    if (g_state != State::Started) {
        g_state = State::Finished;
        return;
    }
    // Label workers still running use the connection and report through the error
    // dialog: let them end first, answering their screen calls meanwhile.
    labels::waitForAllWorkers();

    // Nothing may report into the objects about to go.
    core::setErrorHandler({});
    core::setPrompter(nullptr);
    unregisterStationScreen();

    // Logins left open hold queries on the shared connection: they go first.
    for (auto& l : g_logins)
        delete l.data();
    g_logins.clear();

    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(db::DataModule_Library);  // detaches from the host's connection, never closes it

    if (g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
    g_state = State::Finished;
}

namespace testing {
void rearm() {
    if (g_state == State::Finished)
        g_state = State::Loaded;
}
}  // namespace testing

}  // namespace host
