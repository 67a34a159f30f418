/*
 * Checks a typed user name and password by opening a separate connection with them, and turns the
 * outcome into the dialog result. B_OkClick carries the flow: it takes the password out of the
 * window, tries the connection, wipes the copy, then either rejects or looks up the user's number
 * and accepts. A refusal leaves Username and UserCode as they were, so Conected has to be read
 * first.
 */
#include "access/TF_LoginLiberacaoPesagemDesossa.h"

#include "access/CaseValidator.h"
#include "db/Query.h"
#include "db/Services.h"

#include <QLineEdit>

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* parent)
    : TCF_Login(parent), Database_Login(QStringLiteral("Database_Login")) {
    setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
    setWindowTitle(QStringLiteral("Login para Liberação"));
    // Role names are upper case and the server compares them exactly.
    Edit1->setValidator(new acesso::CaseValidator(acesso::CaseValidator::Case::Upper, Edit1));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setValidator(new acesso::CaseValidator(acesso::CaseValidator::Case::Lower, Edit2));
}

TF_LoginLiberacaoPesagemDesossa::~TF_LoginLiberacaoPesagemDesossa() { Database_Login.disconnect(); }

void TF_LoginLiberacaoPesagemDesossa::FormShow() { FormActivate(); }

void TF_LoginLiberacaoPesagemDesossa::FormActivate() {
    Edit1->setText(db::UsuarioBanco());
    Edit2->setFocus();
}

void TF_LoginLiberacaoPesagemDesossa::B_OkClick() {
    // An earlier check may still hold its connection, so it is dropped before new credentials are
    // tried.
    Database_Login.disconnect();
    Edit1->setText(Edit1->text().toUpper());  // also a name put there by the program
    QString senha = Edit2->text();
    Edit2->clear();
    bool ok = false;
    try {
        if (db::Database* host = db::Database::find(QStringLiteral("Data_Base")))
            Database_Login.setServerFrom(*host);
        ok = Database_Login.connect(Edit1->text(), senha);
    } catch (const std::exception&) {
        // An exception while connecting counts as a wrong password: both end in the same silent
        // refusal.
        ok = false;
    }
    acesso::LoginConnection::wipe(senha);
    if (!ok) {
        // The caller decides what a refused release means; nothing is said here.
        Conected = false;
        reject();
        return;
    }
    Conected = true;
    Username = Edit1->text();
    db::Query q;
    q.setSql(QStringList{QStringLiteral(" SELECT USER_ID ID FROM ALL_USERS /*PRG# 4901*/"),
                         QStringLiteral("  WHERE USERNAME = :USUARIO ")});
    q.paramByName(QStringLiteral("USUARIO")).setAsString(Username);
    q.open();
    // A name with no row in ALL_USERS gives code 0, and the release still counts as accepted.
    UserCode = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID")).asInteger();
    accept();
}

void TF_LoginLiberacaoPesagemDesossa::B_CancelClick() {
    Database_Login.disconnect();
    reject();
}
