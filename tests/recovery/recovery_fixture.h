#pragma once

// A station on a cluster of the suite's own (tests/scripts/private_cluster.sh starts
// it and names it in KALDO_PG_DIR), so that restarting the database here breaks no
// other suite. The demo operator on line 1 with production started, product 1002
// entered, labels printed into a file of the test by the real worker, checks and
// renderer; errors that reach the operator are kept.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "core/Prompt.h"
#include "db/DataModule.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/Lamp.h"
#include "station/StationContext.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class RecoveryFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(qEnvironmentVariable("KALDO_PG_DIR").isEmpty())
            << "runs on a cluster of its own: tests/scripts/private_cluster.sh";
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        PQclear(PQexec(host, "select kaldo.set_nls_parameters()"));
        PQclear(PQexec(host, "select pkg_kaldo.set_empresa(1)"));
        module->Database1.adopt(host);
        module->rememberCompany();
        // The boxes here carry no slaughter lots (the demo's order 2001 asks for them).
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
        // Drawn numbers show in the sequence's last value from the first box on.
        tdb->exec(QStringLiteral("SELECT setval('kaldo_pcp.sq_numero_caixa', 100)"));
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        module.reset();
        if (host)
            PQfinish(host);
        tdb.reset();
    }
    void SetUp() override {
        errors.clear();
        core::setErrorHandler([this](QObject*, const std::exception& e) {
            const auto* d = dynamic_cast<const db::DbError*>(&e);
            errors << (d ? d->message() : QString::fromUtf8(e.what()));
        });
        tdb->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    }
    void TearDown() override {
        labels::waitForAllWorkers();
        screen.reset();
        login.reset();
        core::setErrorHandler({});
        startCluster();
        tdb->pinClock(QString());
    }

    // scripts/db.sh on the suite's own cluster (KALDO_PG_DIR).
    static void clusterCommand(const QString& what) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {qEnvironmentVariable("KALDO_SOURCE_DIR") + QStringLiteral("/scripts/db.sh"), what});
        ASSERT_TRUE(p.waitForFinished(120000)) << what.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << what.toStdString() << ": " << p.readAll().toStdString();
    }
    static void stopCluster() { clusterCommand(QStringLiteral("stop")); }
    static void startCluster() { clusterCommand(QStringLiteral("start")); }
    static void restartCluster() {
        stopCluster();
        startCluster();
    }

    TF_ImpressaoEtiquetas* abre(const QString& produto = QStringLiteral("1002")) {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(1));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ComboBox1->setEditText(arquivo());
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        entra(produto);
        return screen.get();
    }
    // The product typed and left, as the operator does; its lot as the lot workflow
    // shows it.
    bool entra(const QString& produto) {
        screen->Edit2->setText(produto);
        const bool ok = ui::guarded(screen.get(), [&] {
            screen->Edit2Exit();
            screen->produtoEmProducao.AbreDetalhesProduto(screen->ordemAtual(), screen->itemAtual(), produto, screen->ctx.Origem);
            const QString lote = screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("numero_lote")).asString();
            screen->Label22->setText(lote);
            screen->loteDaCaixa.defineNumero(lote);
            screen->loteDaCaixa.defineParametro(
                screen->produtoEmProducao.consultaDetalhes().fieldByName(QStringLiteral("id_parametro_lote")).asFloat());
        });
        screen->AdrockSpinEdit1->setValue(4);
        screen->AdrockDateTimeEdit1->setDate(QDate(2024, 3, 10));
        return ok;
    }
    // A weighing on screen confirmed with F5, as the operator weighs the next box; the
    // screen thread waits for its worker. The number the box was given.
    QString caixa(const char* liquido = "10.000") {
        screen->lblPesoBruto->setText(QString::number(QByteArray(liquido).toDouble() + 0.81, 'f', 3));
        screen->lblPesoLiq->setText(QLatin1String(liquido));
        screen->BitBtn3->setEnabled(true);
        screen->LedConfirma->setOn(true);
        const QString antes = ultimaSequencia();
        ui::guarded(screen.get(), [&] { screen->BitBtn3Click(screen->BitBtn3); });
        labels::waitForAllWorkers();
        const QString n = ultimaSequencia();
        if (n == antes)
            return {};
        return QStringLiteral("%1").arg(n.toLongLong(), 9, 10, QLatin1Char('0')) + QStringLiteral("4567");
    }
    QString ultimaSequencia() const { return tdb->scalar(QStringLiteral("SELECT last_value FROM kaldo_pcp.sq_numero_caixa")); }
    QString arquivo() const { return dir.filePath(QStringLiteral("etiquetas.zpl")); }
    // Labels printed so far (the file port takes one label a job, the last one).
    QString impresso() const {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int recorded(const QString& numero) const {
        return tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero))
            .toInt();
    }
    QString motive(const QString& numero) const {
        return tdb->scalar(
            QStringLiteral("SELECT string_agg(motivo, '|') FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                .arg(numero));
    }
    // The box came out once and is recorded once.
    void printedOnce(const QString& numero) {
        EXPECT_FALSE(numero.isEmpty());
        EXPECT_EQ(recorded(numero), 1) << numero.toStdString();
        EXPECT_EQ(motive(numero), QString()) << numero.toStdString();
        EXPECT_EQ(impresso().count(QStringLiteral("^BCN,200,Y,N,N^FD") + numero + QStringLiteral("^FS")), 1)
            << impresso().toStdString();
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
    QStringList errors;
};
