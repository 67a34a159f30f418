#pragma once

#include "access/LoginConnection.h"
#include "ui/common/TCF_Login.h"

#include <QString>

// Supervisor release: proves the password of the user typed. The caller shows it
// modally and reads Conected, Username and UserCode; a failed check closes the window
// without a word. Releasing the window closes the check connection.
class TF_LoginLiberacaoPesagemDesossa : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginLiberacaoPesagemDesossa(QWidget* parent = nullptr);
    ~TF_LoginLiberacaoPesagemDesossa() override;

    acesso::LoginConnection Database_Login;  // "Database_Login"

    bool Conected = false;
    QString Username;
    qint64 UserCode = 0;  // USER_ID of ALL_USERS

    void FormShow() override;
    void FormActivate();
    void B_OkClick() override;
    void B_CancelClick() override;
};
