#pragma once

#include "ui/common/TF_Global_Form5.h"

class QAction;
class QKeyEvent;
class QToolButton;

namespace ui { class KeyPreview; }

// Single-record screen: exit button and Esc close it, Enter moves to the next control,
// the window sees keys before its controls. Derived screens replace the events below.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;  // "&Sair", hint "Fechar a tela"
    QAction* Sair1 = nullptr;       // menu item "&Sair", shortcut Esc

    virtual void B_SairClick();
    virtual void Sair1Click();
    // Runs at the end of the base constructor (derived screens run their own from
    // their constructors): lets pending window messages be processed.
    virtual void FormCreate();
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    // Key preview. FormKeyDown sees every key press first; FormKeyPress then handles
    // Enter. Both return true when they consumed the key.
    virtual bool FormKeyDown(QKeyEvent* key) { return false; }
    virtual bool FormKeyPress(QKeyEvent* key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::KeyPreview* m_preview = nullptr;
};
