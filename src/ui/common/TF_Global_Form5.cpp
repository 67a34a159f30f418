/*
 * Lays out a dialog with a toolbar panel above a ClientArea that takes the remaining height, and
 * offers derived screens the means to add, place and hide toolbar buttons. A toolbar holds each
 * button through an action, so placing and hiding both search for that action with
 * widgetForAction().
 */
#include "ui/common/TF_Global_Form5.h"

#include "ui/common/FormParts.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>


TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);

    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);

    ToolBar1 = ui::addToolBarPanel(this, MainLayout, &Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    MainLayout->addWidget(ClientArea, 1);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& objectName, const QString& text,
                                            const QString& hint, QStyle::StandardPixmap icon) {
    return insertToolButton(nullptr, objectName, text, hint, icon);
}

QToolButton* TF_Global_Form5::insertToolButton(QToolButton* before, const QString& objectName,
                                               const QString& text, const QString& hint,
                                               QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button can be reached with Tab, but a click does not take the focus from the field being
    // edited.
    b->setFocusPolicy(Qt::TabFocus);
    // SP_CustomBase serves as the "no icon" value, which is also the default argument.
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(style()->standardIcon(icon));
    QAction* beforeAction = nullptr;
    // A toolbar inserts before an action, not before a widget. If the given button is not in this
    // toolbar, no action is found and the new one goes to the end.
    if (before) {
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == before)
                beforeAction = a;
    }
    if (beforeAction)
        ToolBar1->insertWidget(beforeAction, b);
    else
        ToolBar1->addWidget(b);
    return b;
}

void TF_Global_Form5::setToolButtonVisible(QToolButton* button, bool visible) {
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == button) {
            a->setVisible(visible);
            return;
        }
    // Reached when the button has no action in the toolbar; its own visibility then decides.
    button->setVisible(visible);
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres on the first show only, so a window that was moved, hidden and shown again is not
    // pulled back to the centre.
    if (!m_centred) {
        m_centred = true;
        ui::centreOnScreen(this);
    }
}
