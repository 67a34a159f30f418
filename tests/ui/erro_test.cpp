/*
 * Sends failing statements through ui::guarded and checks what the operator gets to see. The
 * handler installed in SetUp passes each error to erro.Translate, which opens the error dialog,
 * opens the list of accounting inconsistencies, or shows nothing. Dialogs run inside the failing
 * call, so their answers must be queued in ScriptedDialogs beforehand, and the checks read its
 * record afterwards. The database is shared by the whole suite, so SetUp empties the inconsistency
 * tables and TearDown puts the shared connection back.
 */
#include "UiFixture.h"

#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "db/Query.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_Erro.h"
#include "ui/common/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QFileInfo>

#include <stdexcept>

namespace {

// The dialog and the accounting path run as the superuser and as a demo operator:
// a grant the station's role lacks fails the operator's run.
class ErroDialog : public UiDatabase, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UiDatabase::SetUp();
        // An empty parameter leaves the suite's superuser connection in place; any other value is
        // a user name, and Database1 gets a connection of that user for this test.
        if (*GetParam()) {
            own = tdb->connect(QString::fromLatin1(GetParam()), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
            module->Database1.adopt(own);
        }
        // The handler captures this fixture, so TearDown has to remove it before erro is
        // destroyed.
        core::setErrorHandler([this](QObject* s, const std::exception& e) { erro.Translate(s, e); });
        // Rows left by an earlier test would spoil the exact counts below. They are deleted as the
        // superuser, whatever role the test runs as.
        tdb->exec(QStringLiteral("DELETE FROM kaldo_fis.inconsistencia_contabilizacao_sessao;"
                                 "DELETE FROM kaldo_fis.inconsistencia_pendente;"));
    }
    void TearDown() override {
        core::setErrorHandler({});
        // Database1 takes the shared connection back before the operator's one is closed, so it
        // never holds a finished handle.
        if (own) {
            module->Database1.adopt(conn);
            PQfinish(own);
        }
        UiDatabase::TearDown();
    }
    PGconn* own = nullptr;
    // Runs a statement on the shared connection through the guard, as a handler would.
    void failingHandler(const QString& sql) {
        ui::guarded(nullptr, [&] {
            db::Query q;
            q.setSql(sql);
            q.execSql();
        });
    }
    int count(const QString& table) { return tdb->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // Accounting inconsistencies waiting in the shared connection's session.
    void pendingInconsistencies(int n) {
        // With n = 3 the keys run from CH-1 to CH-3, the documents from 1001 to 1003, and the
        // descriptions end in 1 to 3, so a test can look for a particular row.
        for (int i = 1; i <= n; ++i) {
            db::Query q;
            q.setSql(QStringLiteral(
                "INSERT INTO kaldo_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, "
                "descricao_erro) VALUES (1, sysdate(), :chave, 'NF', :doc, :descr)"));
            q.paramByName(QStringLiteral("chave")).setAsString(QStringLiteral("CH-%1").arg(i));
            q.paramByName(QStringLiteral("doc")).setAsString(QStringLiteral("%1").arg(1000 + i));
            q.paramByName(QStringLiteral("descr")).setAsString(QStringLiteral("Conta contábil não encontrada %1").arg(i));
            q.execSql();
        }
    }

    TF_Erro erro;
};

TEST_P(ErroDialog, DatabaseErrorIsTranslatedAndTechnicalTextKept) {
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    // Company 1 is already in the demo data, so the insert breaks the primary key, whose name
    // appears in the translated text.
    failingHandler(QStringLiteral("INSERT INTO kaldo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'x')"));

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().className, QStringLiteral("TF_Erro"));
    EXPECT_TRUE(dialogs.last().texts.contains(QStringLiteral("Registro já existe (empresa_pkey).")))
        << dialogs.last().texts.join('|').toStdString();
    EXPECT_EQ(erro.Memo1->toPlainText(), QStringLiteral("Registro já existe (empresa_pkey)."));
    EXPECT_TRUE(erro.sMensagemTecnica.contains(QStringLiteral("duplicate key value")));

}

TEST_P(ErroDialog, SilentStopShowsNothingAndOtherErrorsAreShown) {
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    // guarded answers false for a silent stop as well as for a real error; only the number of
    // dialogs tells them apart.
    EXPECT_FALSE(ui::guarded(nullptr, [] { core::silentStop(); }));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw std::runtime_error("Falha qualquer"); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(erro.Memo1->toPlainText(), QStringLiteral("Falha qualquer"));

    // Five lines on the clipboard, the third empty.
    erro.Copiarinformaestcnicas1->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("****** Mensagem Exibida ******"));
    EXPECT_EQ(lines[1], QStringLiteral("Falha qualquer"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("****** Mensagem Técnica ******"));
    // A plain exception has no separate technical text, so both sections carry the same words.
    EXPECT_EQ(lines[4], QStringLiteral("Falha qualquer"));
}

// The server drops the connection: one plain text for the operator, the driver's
// words for support, and the next action works again.
TEST_P(ErroDialog, LostConnectionShowsOneClearTextAndTheNextActionWorks) {
    PGconn* lost = tdb->connect();
    // A database name and connection of its own keep the loss away from Database1, which the
    // fixture and the other tests go on using.
    db::Database base(QStringLiteral("Base_Perdida"));
    base.adopt(lost);
    erro.databaseName = QStringLiteral("Base_Perdida");

    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    auto run = [](const char* sql) {
        db::Query q(QStringLiteral("Base_Perdida"));
        q.setSql(QString::fromLatin1(sql));
        q.open();
    };
    auto action = [&] { run("SELECT 1 FROM dual"); };
    // The session ends under the statement (a session ended between two actions is
    // noticed before the next one is sent, and costs nothing).
    EXPECT_FALSE(ui::guarded(nullptr, [&] { run("SELECT pg_terminate_backend(pg_backend_pid()), pg_sleep(5)"); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().className, QStringLiteral("TF_Erro"));
    EXPECT_EQ(erro.Memo1->toPlainText(),
              QStringLiteral("Conexão com o banco de dados perdida. Tente novamente; se persistir, chame o suporte."));
    // Depending on timing, libpq passes on the server's farewell message or just notices the
    // closed socket; both are accepted.
    EXPECT_TRUE(erro.sMensagemTecnica.contains(QStringLiteral("terminating connection")) ||
                erro.sMensagemTecnica.contains(QStringLiteral("server closed the connection")))
        << erro.sMensagemTecnica.toStdString();
    EXPECT_TRUE(erro.informacoesTecnicas().contains(erro.sMensagemTecnica));

    EXPECT_TRUE(ui::guarded(nullptr, action));
    EXPECT_EQ(dialogs.count(), 1);
    // The handle is still the same PGconn, so the session was renewed in place and lost remains
    // the pointer to finish.
    EXPECT_EQ(base.handle(), lost);
    // Detached first, because base outlives the PQfinish call.
    base.detach();
    PQfinish(lost);
}

TEST_P(ErroDialog, AccountingErrorOpensTheInconsistencyListAndResets) {
    pendingInconsistencies(3);
    // Stays at -1 when the dialog step does not run or stops early, which the check for 3 rows
    // then reports.
    int gridRows = -1;
    QString header;
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        auto* w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(d);
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_NE(w, nullptr);
        gridRows = w->cxGrid1->model()->rowCount();
        header = w->sEmpresaContabil + '|' + w->sPeriodoContabil;
        // The report is saved while the list is open.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        w->saveReportPdf(pdf);
        // The size limit merely rules out an empty or nearly empty file.
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
        EXPECT_TRUE(w->reportHtml().contains(QStringLiteral("Conta contábil não encontrada 3")));
        w->B_Sair->click();
    });
    // The text CTB_ONLINE inside the message leads to the list instead of the error dialog; it may
    // stand anywhere between other words, as here, or alone, as in the next test.
    failingHandler(QStringLiteral(
        "DO $$ BEGIN RAISE EXCEPTION 'ORA-20001: CTB_ONLINE falha na contabilização'; END $$"));

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().className, QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Total: 3")));
    EXPECT_EQ(gridRows, 3);
    // Compared only up to the separator: the rows are dated with the current day, so the period
    // after it is not fixed.
    EXPECT_TRUE(header.startsWith(QStringLiteral("FRIGORÍFICO DEMONSTRAÇÃO LTDA|")));
    EXPECT_EQ(count(QStringLiteral("kaldo_fis.inconsistencia_contabilizacao_sessao")), 0);
    EXPECT_EQ(count(QStringLiteral("kaldo_fis.inconsistencia_pendente")), 0);
}

TEST_P(ErroDialog, AccountingErrorWithoutRowsShowsNothing) {
    ui::ScriptedDialogs dialogs;
    failingHandler(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'CTB_ONLINE'; END $$"));
    // No answer was queued, so any window would show up in both counts.
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_P(ErroDialog, ResetRunsEvenWhenTheInconsistencyWindowFails) {
    pendingInconsistencies(2);
    ui::ScriptedDialogs dialogs;
    // The first entry throws while the list is open, and the second answers the error dialog that
    // follows, hence two dialogs with the error at index 1.
    dialogs.run([](QDialog*) { throw std::runtime_error("Falha ao montar a lista"); });
    dialogs.accept();  // the failure itself, in the error dialog
    failingHandler(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'CTB_ONLINE'; END $$"));

    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(1).className, QStringLiteral("TF_Erro"));
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Falha ao montar a lista")));
    // Both tables are empty although the list failed, so the reset does not depend on the window
    // closing normally.
    EXPECT_EQ(count(QStringLiteral("kaldo_fis.inconsistencia_contabilizacao_sessao")), 0);
    EXPECT_EQ(count(QStringLiteral("kaldo_fis.inconsistencia_pendente")), 0);
}

TEST_P(ErroDialog, TranslationUnavailableShowsTheOriginalText) {
    // No database is registered under this name, so the translation has nowhere to look and the
    // text must come through unchanged, prefix included.
    erro.databaseName = QStringLiteral("Nao_Existe");
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    erro.Translate(nullptr, db::DbError(QStringLiteral("ERROR:  algo deu errado")));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(erro.Memo1->toPlainText(), QStringLiteral("ERROR:  algo deu errado"));
}

INSTANTIATE_TEST_SUITE_P(Roles, ErroDialog, ::testing::Values("", "OPERADOR"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // GoogleTest does not accept an empty name for a parameterized test,
                             // so the empty parameter is given a readable one.
                             return std::string(*i.param ? i.param : "SUPERUSER");
                         });

}  // namespace
