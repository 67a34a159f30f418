/*
 * Asks for a user name and password and tests them by opening a second connection to the shared
 * database's server. The constructor builds the fields, FormShow resets the result, and the key
 * and focus handlers lead to SpeedButton2Click, which does the check. Conectou carries the
 * outcome: success closes the window with accept, while a refusal keeps it open for another try.
 */
#include "access/TF_VerificaSenha.h"

#include "access/CaseValidator.h"
#include "db/Services.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TF_VerificaSenha::TF_VerificaSenha(QWidget* parent)
    : TFilter5(parent), Database_Login(QStringLiteral("Database_Senha")) {
    setObjectName(QStringLiteral("F_VerificaSenha"));
    setWindowTitle(QStringLiteral("Login"));

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(18, 14, 18, 18);
    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    auto* fields = new QFormLayout();
    Usuario = new QLineEdit(ClientArea);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->setMinimumWidth(240);
    Usuario->setValidator(new acesso::CaseValidator(acesso::CaseValidator::Case::Upper, Usuario));
    Senha = new QLineEdit(ClientArea);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*" as in the login
    Senha->setValidator(new acesso::CaseValidator(acesso::CaseValidator::Case::Lower, Senha));
    lblUsuario = new QLabel(QStringLiteral("Usuário"), ClientArea);
    lblUsuario->setBuddy(Usuario);
    lblSenha = new QLabel(QStringLiteral("Senha"), ClientArea);
    lblSenha->setBuddy(Senha);
    fields->addRow(lblUsuario, Usuario);
    fields->addRow(lblSenha, Senha);
    layout->addLayout(fields);

    Query1.setSql(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));
    // The filter brings the name field's focus changes to eventFilter, which is how UsuarioExit
    // gets called.
    Usuario->installEventFilter(this);
}

TF_VerificaSenha::~TF_VerificaSenha() { Database_Login.disconnect(); }

void TF_VerificaSenha::FormShow() {
    Usuario->setText(db::UsuarioBanco());
    // Cleared on each show, so a window shown again does not report the success of an earlier
    // check.
    Conectou = false;
    if (Senha->isEnabled())
        Senha->setFocus();
}

void TF_VerificaSenha::UsuarioExit() { Usuario->setText(Usuario->text().toUpper()); }

bool TF_VerificaSenha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Usuario && event->type() == QEvent::FocusOut)
        ui::guarded(this, [this] { UsuarioExit(); });
    return TFilter5::eventFilter(watched, event);
}

// Returns true just for the keys it acted on. Enter in the name field moves on to the password;
// Esc there starts the check at once, with whatever the password field holds. With the focus
// elsewhere every key gives false.
bool TF_VerificaSenha::FormKeyDown(QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool esc = key->key() == Qt::Key_Escape;
    if (focusWidget() == Usuario) {
        if (enter) {
            Senha->setFocus();
            return true;
        }
        if (esc) {
            SpeedButton2Click();
            return true;
        }
    } else if (focusWidget() == Senha) {
        // Esc confirms here too: operators press it to be done with the window.
        if (enter || esc) {
            SpeedButton2Click();
            return true;
        }
    }
    return false;
}

void TF_VerificaSenha::SpeedButton2Click() {
    Database_Login.disconnect();
    QString senha = Senha->text();
    // The field is emptied before the outcome is known, so after a refusal the operator types the
    // password afresh.
    Senha->clear();
    bool ok = false;
    try {
        // The shared connection is tried first. If this query throws, the new connection is not
        // attempted and the operator gets the same message as for a wrong password.
        Query1.close();
        Query1.open();
        Query1.close();
        if (db::Database* host = db::Database::find(QStringLiteral("Data_Base")))
            Database_Login.setServerFrom(*host);
        ok = Database_Login.connect(Usuario->text(), senha);
    } catch (const std::exception&) {
        ok = false;
    }
    // Reached after success, refusal and a caught exception alike, so the local copy of the
    // password is wiped in each case.
    acesso::LoginConnection::wipe(senha);
    if (ok) {
        Conectou = true;
        accept();
        return;
    }
    Conectou = false;
    ui::error(QStringLiteral("Senha e usuário não combinam !"), {}, this);
    Senha->setFocus();
}

void TF_VerificaSenha::SpeedButton1Click() {
    Conectou = false;
    Database_Login.disconnect();
    reject();
}
