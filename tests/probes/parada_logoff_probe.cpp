// A station program for the logoff test: "espera" runs until it is ended from outside
// (another operator's station of the same program); "logoff" connects with the
// conninfo of KALDO_PROBE_CONNINFO, starts stoppage control on the open stoppage of
// its station, presses Logoff and confirms. Prints every window it was shown.
#include "db/DataModule.h"
#include "station/TF_ControleParadaProducao.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("espera")) {
        std::printf("pronto\n");
        std::fflush(stdout);
        return app.exec();
    }

    PGconn* conn = PQconnectdb(qgetenv("KALDO_PROBE_CONNINFO").constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 2;
    }
    int rc = 0;
    {
        db::TDataModule_Library module;
        module.Database1.adopt(conn);
        ui::ScriptedDialogs dialogs;
        auto* w = new TF_ControleParadaProducao;
        dialogs.run([&](QDialog*) {
            dialogs.answer(QMessageBox::Yes);
            w->B_Logoff->click();
        });
        QTimer::singleShot(0, w, [w] { ui::guarded(w, [w] { w->gerenciarParada(TPrograma::SaidaProducao, 1); }); });
        rc = app.exec();
        for (const ui::ShownDialog& d : dialogs.shown())
            std::printf("janela: %s | %s\n", qPrintable(d.title), qPrintable(d.texts.join(QStringLiteral(" | "))));
        std::printf("fim\n");
        std::fflush(stdout);
        delete w;
    }
    PQfinish(conn);
    return rc;
}
