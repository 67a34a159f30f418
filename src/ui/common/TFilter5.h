#pragma once

#include <QDialog>
#include <QStyle>

class QFrame;
class QKeyEvent;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace ui { class KeyPreview; }

// Base dialog with OK and Cancel on its toolbar. OK and Cancel first take the focus
// away from every control so that a pending edit is completed; Enter moves on.
class TFilter5 : public QDialog {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);
    ~TFilter5() override;

    QFrame* Panel_ToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;  // "&OK"
    QToolButton* SpeedButton1 = nullptr;  // "&Cancela"
    QWidget* ClientArea = nullptr;        // derived dialogs give it a layout
    QVBoxLayout* MainLayout = nullptr;

    virtual void SpeedButton2Click();  // OK result
    virtual void SpeedButton1Click();  // cancel result
    virtual void FormShow() {}
    virtual bool FormKeyDown(QKeyEvent* key) { return false; }
    virtual bool FormKeyPress(QKeyEvent* key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::KeyPreview* m_preview = nullptr;
    bool m_centred = false;
};
