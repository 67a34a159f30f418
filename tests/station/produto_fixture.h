#pragma once

// Product entry on the demo plant: a supervisor logged in on a line (and process),
// the station screen shown offscreen with production started, the server clock
// pinned to 10/03/2024 12:00, modal windows answered by script.
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "db/DataModule.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <memory>

class ProdutoFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
        // These cases read the item's own piece count; the demo's slaughter lots on the
        // label of order 2001 would give the count instead.
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 0 WHERE id_tabela_pcp = 2001"));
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

    // Logged in on a line (and a process of a line in stages), production started.
    TF_ImpressaoEtiquetas* abre(int idLinha, const QVariant& idProcesso = {}) {
        screen.reset();
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        EXPECT_TRUE(login->SelecionaLinha(idLinha));
        if (idProcesso.isValid()) {
            EXPECT_TRUE(login->SelecionaProcesso(idProcesso));
        }
        login->v_origem = login->linha(QStringLiteral("TIPO_PROCESSO")).toString();
        login->ReabreDireitosUsuarioEstorno();
        screen = std::make_unique<TF_ImpressaoEtiquetas>(login.get());
        login->F_ImpressaoEtiquetas = screen.get();
        login->AdaptaTelaEstacao();
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->B_ProducaoClick(); }));
        EXPECT_TRUE(screen->Edit2->isEnabled());
        return screen.get();
    }
    // A code put into the product field and the entry run, as the readers do.
    void entra(const QString& codigo) {
        screen->Edit2->setText(codigo);
        EXPECT_TRUE(ui::guarded(screen.get(), [this] { screen->Edit2Exit(); })) << codigo.toStdString();
    }
    // Font size of the text a message window showed.
    static int tamanho(QDialog* d) {
        for (const char* nome : {"lblMsg", "Panel1"})
            if (auto* l = d->findChild<QLabel*>(QLatin1String(nome)); l && !l->text().isEmpty())
                return l->font().pointSize();
        return 0;
    }
    // Answers a message by accepting it, keeping the size of its text.
    static ui::ScriptedDialogs::Action aceita(QList<int>& tamanhos) {
        return [&tamanhos](QDialog* d) {
            tamanhos << tamanho(d);
            d->accept();
        };
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> screen;
};
