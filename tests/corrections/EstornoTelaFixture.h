/*
 * Builds the real login and station screen without going through the password, and supplies the
 * steps a reversal test strings together. SetUp puts the shared database back to known settings,
 * abre opens the screen in production, criaCaixa inserts a box, and digita returns the action that
 * fills in the label window when it appears. estorno then reads the outcome from the box's row.
 * Database, module and host connection last for the whole suite, while login and screen are made
 * anew by abre and released after each test.
 */
#pragma once
// The station screen of the reversal tests: the demo supervisor on line 1 (deboning) of
// terminal ESTACAO-SERIAL, production started, the clock pinned; boxes of order 2001,
// the label window typed in as the operator does.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "corrections/EstornoEtiqueta.h"
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"
#include "db/DataModule.h"
#include "db/Services.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>


namespace estorno_tela {

using correcoes::TF_ImpressaoEtiquetasDetalhe;

class EstornoTelaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        // Label workers may still be running after the last test, so they are awaited before the
        // module and its connection are taken down.
        labels::waitForAllWorkers();
        // The module goes before PQfinish because it adopted this connection but does not close
        // it.
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override {
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
        // The tests share one database, so what an earlier test changed is set back here. Boxes
        // with ids from 990000000 up are taken out of production, so tests should number their
        // boxes in that range.
        tdb->exec(QStringLiteral("UPDATE kaldo.config_kaldo SET utiliza_wf_producao = 'N';"
                                 "UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = 'A' WHERE usuario = 'SUPERVISOR';"
                                 "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'U', porta_leitor = NULL"
                                 " WHERE estacao = 'ESTACAO-SERIAL';"
                                 "UPDATE kaldo_pcp.parametros SET limite_tempo_estorno_etiqueta = 5, id_motivo_estorno = 1;"
                                 // Boxes of earlier tests are no longer the station's newest.
                                 "UPDATE kaldo_pcp.lote_entrada SET producao = 0 WHERE id_lote_entrada >= 990000000"));
    }
    // Lists the windows a test saw, one per line as class name and texts, for use in failure
    // messages.
    static std::string mostrados(const ui::ScriptedDialogs& d) {
        std::string r;
        for (int i = 0; i < d.count(); ++i)
            r += d.at(i).className.toStdString() + ": " + d.at(i).texts.join(QLatin1Char('/')).toStdString() + "\n";
        return r;
    }
    void TearDown() override {
        labels::waitForAllWorkers();
        // The screen was built with a plain pointer to the login, so it has to be destroyed first.
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    TF_ImpressaoEtiquetas* abre(const QString& impressora = {}) {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(1));
        // The confirmation of the login is never run here, so the origin and the reversal rights
        // it would leave behind are set by hand before the screen is built.
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        // Without an argument the printer port stays as FormShow left it.
        if (!impressora.isEmpty())
            login->ComboBox1->setEditText(impressora);
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        TF_ImpressaoEtiquetas* s = screen.get();
        EXPECT_TRUE(ui::guarded(s, [s] { s->B_ProducaoClick(); }));
        // The buttons as a product entry leaves them.
        s->Habilita_Desabilita_Botoes(true);
        // The fixture keeps ownership; the pointer is valid until TearDown or the next call of
        // abre.
        return s;
    }

    // A box of this terminal for order 2001 (deboning), labelled `segundos` ago.
    static QString criaCaixa(qint64 id, int segundos = 0, int item = 200101, int produto = 1001) {
        // sysdate() minus a number counts in days, so seconds are divided by 86400.0: 90 seconds
        // give about 0.00104 days. With the clock pinned by SetUp, the age of the box does not
        // drift while the test runs.
        tdb->exec(QStringLiteral(
                      "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, nome_terminal, id_tabela_pcp,"
                      " id_item_tabela_pcp, sequencial_produto, producao, peso, tara_total, quantidade, data_etiqueta,"
                      " data_producao, usuario_criacao)"
                      " VALUES (%1, lpad('%1', 12, '0'), 'ESTACAO-SERIAL', 2001, %3, %4, 1, 20, 0.8, 8,"
                      " sysdate() - %2 / 86400.0, sysdate(), 'SUPERVISOR')")
                      .arg(id)
                      .arg(segundos)
                      .arg(item)
                      .arg(produto));
        // Must pad exactly as the lpad in the INSERT does, since callers find the box by this
        // number: id 990000001 becomes 000990000001.
        return QStringLiteral("%1").arg(id, 12, 10, QLatin1Char('0'));
    }
    static QString estorno(const QString& numero) {
        // Reversal flag, production flag and motive in one string, for example "0|1|-" for a box
        // in production that was not reversed. The motive needs coalesce because joining a NULL
        // with || would make the whole result NULL.
        return tdb->scalar(QStringLiteral("SELECT estorno || '|' || producao || '|' || coalesce(id_motivo_estorno::text, '-')"
                                          "  FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'")
                               .arg(numero));
    }
    // The window typed in as the operator does: label, leave the field, motive, OK.
    static ui::ScriptedDialogs::Action digita(const QString& numero, const QString& motivo, bool* okHabilitado = nullptr) {
        // Captures by value because the action runs later, when the window opens. okHabilitado is
        // copied as a pointer, so the caller's variable has to live until then.
        return [=](QDialog* d) {
            auto* j = qobject_cast<TF_ImpressaoEtiquetasDetalhe*>(d);
            ASSERT_NE(j, nullptr);
            j->AdrockRadioButton2->click();
            j->Edit1->setText(numero);
            ui::guarded(j, [&] { j->Edit1Exit(); });
            // Noted before the motive is entered, so it tells what the label alone did to the OK
            // button.
            if (okHabilitado)
                *okHabilitado = j->okHabilitado();
            j->edtMotivoEstorno->setText(motivo);
            // If OK is off the action returns with the window still open and nothing confirmed.
            if (j->okHabilitado())
                ui::guarded(j, [&] { j->SpeedButton2Click(); });
        };
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};

}  // namespace estorno_tela
