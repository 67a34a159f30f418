#pragma once

#include "access/LoginConnection.h"
#include "db/Query.h"
#include "ui/common/TFilter5.h"

class QLabel;
class QLineEdit;

// Password window: proves the password of a user by opening a connection with it.
// The caller shows it modally, reads Conectou and Usuario, then releases it (which
// closes the check connection). The caller checks the user's rights afterwards.
class TF_VerificaSenha : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_VerificaSenha(QWidget* parent = nullptr);
    ~TF_VerificaSenha() override;

    QLabel* Label1 = nullptr;       // "Digite o nome do usuário e a senha"
    QLabel* lblUsuario = nullptr;   // "Usuário"
    QLineEdit* Usuario = nullptr;   // forced to upper case
    QLabel* lblSenha = nullptr;     // "Senha"
    QLineEdit* Senha = nullptr;     // shown as "*", forced to lower case

    acesso::LoginConnection Database_Login;  // "Database_Senha"
    db::Query Query1;                        // makes sure the shared connection answers

    bool Conectou = false;
    bool encerra_item = false;

    void FormShow() override;
    void UsuarioExit();
    bool FormKeyDown(QKeyEvent* key) override;  // UsuarioKeyDown / SenhaKeyDown
    void SpeedButton2Click() override;           // the check
    void SpeedButton1Click() override;           // "&Cancela"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
