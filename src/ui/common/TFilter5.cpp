/*
 * Builds a dialog with an OK/Cancel toolbar above an empty client area that derived dialogs fill.
 * Both buttons go through virtual handlers that first drop the focus and then end the dialog with
 * accept or reject. Enter passes through the key preview to move the focus, and FormShow runs on
 * each show the program itself asks for.
 */
#include "ui/common/TFilter5.h"

#include "ui/common/FormParts.h"
#include "ui/common/Guard.h"
#include "ui/common/KeyPreview.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A mouse click on the button leaves the focus in the edit being typed in, which is why the
    // click handlers take it away themselves.
    b->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(b);
    return b;
}
}  // namespace

TFilter5::TFilter5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Filter5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);

    ToolBar1 = ui::addToolBarPanel(this, MainLayout, &Panel_ToolBar);

    SpeedButton2 = toolButton(ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    SpeedButton1 = toolButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"),
                              QStyle::SP_DialogCancelButton);
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    MainLayout->addWidget(ClientArea, 1);

    m_preview = new ui::KeyPreview(this, [this](QKeyEvent* k) { return FormKeyDown(k) || FormKeyPress(k); });
}

TFilter5::~TFilter5() = default;

void TFilter5::SpeedButton2Click() {
    // Must come before accept(): a TNumEdit, for one, stores its typed text in focusOutEvent. With
    // 12.5 typed over 10, its stored value stays 10 until then.
    ui::takeFocusAway(this);
    accept();
}

void TFilter5::SpeedButton1Click() {
    ui::takeFocusAway(this);
    reject();
}

bool TFilter5::FormKeyPress(QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (!focusWidget())
        return false;
    // A failing focus move is of no consequence here.
    try {
        return ui::moveOnEnter(this, true);
    } catch (...) {
        // Reports Enter as consumed although the move failed, so the exception stops here.
        return true;
    }
}

void TFilter5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        // Later shows skip the centring, so a dialog the operator has moved is not pulled back.
        m_centred = true;
        ui::centreOnScreen(this);
    }
    // The window system showing the window again (restore, "show desktop") is no new
    // show: the dialog and whatever it opened go on where they were.
    if (event->spontaneous())
        return;
    ui::guarded(this, [this] { FormShow(); });
}
