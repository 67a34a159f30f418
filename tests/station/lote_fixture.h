#pragma once

// The demo plant with a demo operator (OPERADOR, a real role without superuser rights)
// at the station, the server clock pinned to 10/03/2024 12:00. The product entry is
// reduced to what it does for lots: the order lookup, the product details of the
// chosen item, the slaughter-lot panels and the automatic lot.

#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "station/AcessoTela.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

class LoteFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), senha());
        module->Database1.adopt(host);
    }
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        host = nullptr;
        tdb.reset();
    }
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    void TearDown() override {
        screen.reset();
        login.reset();
        tdb->pinClock(QString());
    }

    static QString senha() { return testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")); }

    // Logged in on a line, the screen shown over the login and production started.
    TF_ImpressaoEtiquetas* abre(int idLinha = 1) {
        screen.reset();
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        return screen.get();
    }

    // The screen takes the keyboard, so that focus moves are real.
    void ativa() {
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    // The product entry: a code in the product field, then leaving it.
    void entra(const QString& codigo) {
        screen->Edit2->setText(codigo);
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { screen->Edit2Exit(); }));
    }

    // The same product entered again after another one: a new entry, read afresh.
    void entraDeNovo(const QString& codigo, const QString& outro = QStringLiteral("1002")) {
        entra(outro);
        entra(codigo);
    }

    // The operator picks another order of the selector.
    void escolheOrdem(double ordem) {
        const int i = screen->cmbPrioridadeOP->findData(ordem);
        ASSERT_GE(i, 0) << ordem;
        screen->cmbPrioridadeOP->setCurrentIndex(i);
        emit screen->cmbPrioridadeOP->activated(i);
        ASSERT_TRUE(ui::guarded(screen.get(), [&] { AcessoTela(screen).AjustaPainelLoteAbate(); }));
    }

    // Text typed into a field, as the operator's keys change it.
    static void digita(QLineEdit* campo, const QString& texto) {
        campo->setText(texto);
        emit campo->textEdited(texto);
    }

    static QColor cor(const QWidget* w) { return QColor(w->property("corTexto").toString()); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};
