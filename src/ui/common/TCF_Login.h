#pragma once

#include "ui/common/TFilter5.h"

class QAction;
class QFormLayout;
class QLabel;
class QLineEdit;

// Base of the login windows: user and password, and an area where the derived login
// adds its own selectors (Fields rows). Enter confirms, Esc cancels.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* lblCaption = nullptr;  // "Digite o nome e a Senha do Usuário"
    QLabel* Label1 = nullptr;      // "Usuário"
    QLabel* Label2 = nullptr;      // "Senha"
    QLineEdit* Edit1 = nullptr;    // user name
    QLineEdit* Edit2 = nullptr;    // password, shown as "*"
    QFormLayout* Fields = nullptr; // user and password rows; derived logins add theirs
    QAction* Ok1 = nullptr;        // menu item "&Ok", Enter
    QAction* Cancel1 = nullptr;    // menu item "&Cancel", Esc
    // SpeedButton2 (hint "Loga o usuário") confirms, SpeedButton1 (hint "Fecha a tela") cancels.

    // Confirm and cancel. The base accepts / rejects (confirm takes the focus away first).
    virtual void B_OkClick();
    virtual void B_CancelClick();

    void SpeedButton2Click() override { B_OkClick(); }
    void SpeedButton1Click() override { B_CancelClick(); }
    bool FormKeyDown(QKeyEvent* key) override;
};
