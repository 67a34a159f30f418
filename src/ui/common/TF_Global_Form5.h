#pragma once

#include <QDialog>
#include <QStyle>

class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// Base of the station's screens: a white toolbar along the top, the screen's own
// controls below it in ClientArea, centred, fixed border.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* ClientArea = nullptr;      // derived screens give it a layout of their own
    QVBoxLayout* MainLayout = nullptr;  // Panel_ToolBar, then ClientArea

    // A toolbar button (text beside icon) with its hint; added at the toolbar's end.
    QToolButton* addToolButton(const QString& objectName, const QString& text, const QString& hint,
                               QStyle::StandardPixmap icon = QStyle::SP_CustomBase);
    // Inserts a button before `before` (null: at the end).
    QToolButton* insertToolButton(QToolButton* before, const QString& objectName, const QString& text,
                                  const QString& hint, QStyle::StandardPixmap icon = QStyle::SP_CustomBase);

    // A toolbar button is shown or hidden through its toolbar action, not by itself.
    void setToolButtonVisible(QToolButton* button, bool visible);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};
