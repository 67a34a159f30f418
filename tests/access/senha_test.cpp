// Password window and supervisor release against real roles.

#include "AccessFixture.h"

#include "access/TF_LoginLiberacaoPesagemDesossa.h"
#include "access/TF_VerificaSenha.h"
#include "ui/common/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class SenhaTest : public AccessTest {
protected:
    // Counts the server sessions open under a role. The tests use it on roles from makeRole, whose
    // names carry the process id, so sessions of the demo users do not disturb the count.
    static int sessoes(const QString& role) {
        return tdb->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(role)).toInt();
    }
};

TEST_F(SenhaTest, EscInThePasswordRunsTheCheck) {
    const QString role = makeRole(QStringLiteral("SENHA"), QStringLiteral("segredo 12"));
    hostAsDemo(QStringLiteral("OPERADOR"));
    TF_VerificaSenha w;
    w.show();
    EXPECT_EQ(w.Usuario->text(), QStringLiteral("OPERADOR"));
    EXPECT_FALSE(w.Conectou);

    // The field already holds the host's user, and keyClicks would add to that text.
    w.Usuario->clear();
    QTest::keyClicks(w.Usuario, role.toLower());
    EXPECT_EQ(w.Usuario->text(), role);  // user names go upper case

    // Wrong password: the message, and the window stays for another try.
    w.Senha->setFocus();
    QTest::keyClicks(w.Senha, QStringLiteral("errada"));
    {
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Ok);
        // In a plain QDialog Esc rejects and closes the window; here it has to run the password
        // check, so the refusal message must appear and the window stay open.
        QTest::keyClick(w.Senha, Qt::Key_Escape);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("Senha e usuário não combinam !")));
    }
    EXPECT_FALSE(w.Conectou);
    EXPECT_TRUE(w.isVisible());

    // Capitals arrive in lower case; Esc confirms instead of cancelling.
    w.Senha->setFocus();
    // Nothing clears the field first, so the exact comparison below also shows that the refused
    // "errada" no longer stands in front of the new text.
    QTest::keyClicks(w.Senha, QStringLiteral("SEGREDO 12"));
    EXPECT_EQ(w.Senha->text(), QStringLiteral("segredo 12"));
    EXPECT_EQ(w.Senha->displayText(), QString(10, QLatin1Char('*')));
    QTest::keyClick(w.Senha, Qt::Key_Escape);
    EXPECT_TRUE(w.Conectou);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The successful check keeps its own connection open for as long as the window lives, and the
    // refused try left none behind.
    EXPECT_EQ(sessoes(role), 1);
}

TEST_F(SenhaTest, CheckConnectionCarriesTheHostsServer) {
    hostAsDemo(QStringLiteral("OPERADOR"));
    // The host's own SERVER NAME decides where the check goes: a dead one fails.
    module->Database1.setParams({QStringLiteral("SERVER NAME=127.0.0.1:1")});
    TF_VerificaSenha w;
    w.show();
    // The password is correct, so only the server name can make this check fail.
    w.Senha->setText(demoPassword);
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::Ok);
    w.SpeedButton2->click();
    EXPECT_FALSE(w.Conectou);
    EXPECT_EQ(dialogs.count(), 1);

    // The same window is used again, so the second check succeeds only if the host's parameters
    // are read anew at each check. The password is also entered again before it.
    module->Database1.setParams({});
    w.Senha->setText(demoPassword);
    w.SpeedButton2->click();
    EXPECT_TRUE(w.Conectou);
    // Still 1 from the failed try: a successful check shows no message.
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(SenhaTest, ReleaseFailsSilentlyAndReturnsTheUserOnSuccess) {
    const QString role = makeRole(QStringLiteral("LIBERA"), QStringLiteral("libera 9"));
    hostAsDemo(QStringLiteral("OPERADOR"));
    {
        TF_LoginLiberacaoPesagemDesossa w;
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Login para Liberação"));
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("OPERADOR"));
        w.Edit1->setText(role);
        w.Edit2->setText(QStringLiteral("errada"));
        // No answer is queued because none should be needed. Unlike TF_VerificaSenha, this window
        // gives no message on a wrong password and closes as rejected, leaving the caller to look
        // at Conected.
        ui::ScriptedDialogs dialogs;
        w.Ok1->trigger();
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_FALSE(w.Conected);
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_FALSE(w.isVisible());
    }
    {
        TF_LoginLiberacaoPesagemDesossa w;
        w.show();
        w.Edit1->setText(role);
        w.Edit2->setFocus();
        QTest::keyClicks(w.Edit2, QStringLiteral("LIBERA 9"));
        // Return in the password field confirms, with the capitals typed above already turned into
        // the lower case password of the role.
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        EXPECT_TRUE(w.Conected);
        EXPECT_EQ(w.Username, role);
        EXPECT_EQ(QString::number(w.UserCode),
                  tdb->scalar(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = '%1'").arg(role)));
        EXPECT_EQ(sessoes(role), 1);
    }
    // Releasing the window closed its check connection.
    EXPECT_EQ(sessoes(role), 0);
}

// Role names are upper case: the release window takes the name as the password
// window does, however it was typed.
TEST_F(SenhaTest, ReleaseTakesTheUserNameInUpperCase) {
    const QString role = makeRole(QStringLiteral("CAIXA"), QStringLiteral("caixa 7"));
    hostAsDemo(QStringLiteral("OPERADOR"));
    // The third case sets the name from code, without key events, so upper-casing only what is
    // typed would not be enough for it. For that case the test checks the resulting Username and
    // not the text of the field.
    struct Case {
        const char* how;
        bool typed;
        QString name;
    } cases[] = {
        {"typed in lower case", true, role.toLower()},
        {"typed in upper case", true, role},
        {"put there in lower case", false, role.toLower()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TF_LoginLiberacaoPesagemDesossa w;
        w.show();
        w.Edit1->clear();
        if (c.typed) {
            w.Edit1->setFocus();
            QTest::keyClicks(w.Edit1, c.name);
            EXPECT_EQ(w.Edit1->text(), role);
        } else {
            w.Edit1->setText(c.name);
        }
        // Already in lower case, so a failure here can only come from the user name.
        w.Edit2->setText(QStringLiteral("caixa 7"));
        ui::ScriptedDialogs dialogs;
        w.Ok1->trigger();
        EXPECT_TRUE(w.Conected);
        EXPECT_EQ(w.Username, role);
        // Together with the name this shows that the role was really looked up, since PostgreSQL
        // gives no role the oid 0.
        EXPECT_NE(w.UserCode, 0);
        EXPECT_EQ(dialogs.count(), 0);
    }
}
