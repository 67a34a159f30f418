/*
 * Builds a form for user and password in which the toolbar buttons, the action shortcuts and
 * FormKeyDown() all lead to the same two virtual methods, B_OkClick() and B_CancelClick(). A
 * derived login changes what confirming does by overriding them. The base compares no credentials:
 * it closes with accept() or reject() and leaves the typed texts in Edit1 and Edit2.
 */
#include "ui/common/TCF_Login.h"

#include "ui/common/Guard.h"
#include "ui/common/KeyPreview.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TCF_Login::TCF_Login(QWidget* parent) : TFilter5(parent) {
    setObjectName(QStringLiteral("CF_Login"));
    setWindowTitle(QStringLiteral("Login"));

    // The base constructor has already created these buttons and ClientArea; here the buttons just
    // receive their login wording.
    SpeedButton2->setText(QStringLiteral("&Ok"));
    SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
    SpeedButton1->setText(QStringLiteral("&Cancel"));
    SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(18, 14, 18, 18);
    layout->setSpacing(12);

    lblCaption = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), ClientArea);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont f = lblCaption->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    lblCaption->setFont(f);
    layout->addWidget(lblCaption);

    Fields = new QFormLayout();
    Fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Fields->setHorizontalSpacing(10);
    Fields->setVerticalSpacing(8);
    Fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(260);
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    // The plant's logins mask the password with "*", not the style's bullet.
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Label1 = new QLabel(QStringLiteral("Usuário"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(QStringLiteral("Senha"), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(Edit2);
    Fields->addRow(Label1, Edit1);
    Fields->addRow(Label2, Edit2);
    layout->addLayout(Fields);
    // The stretch takes the spare height, so the rows stay together at the top, including those a
    // derived login adds to Fields.
    layout->addStretch(1);

    Ok1 = new QAction(QStringLiteral("&Ok"), this);
    Ok1->setObjectName(QStringLiteral("Ok1"));
    // Qt reports the main Return key and the keypad Enter key as different keys, so both are
    // listed.
    Ok1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(Ok1);
    Cancel1 = new QAction(QStringLiteral("&Cancel"), this);
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(Cancel1);
    // The lambda makes a virtual call when the action fires, so an override in a derived login is
    // reached although the connection is made here.
    ui::connectGuarded(Ok1, &QAction::triggered, this, [this] { B_OkClick(); });
    ui::connectGuarded(Cancel1, &QAction::triggered, this, [this] { B_CancelClick(); });
}

void TCF_Login::B_OkClick() {
    // A line edit reports the end of editing when it loses the focus; doing this first lets such
    // handlers run before accept() closes the window.
    ui::takeFocusAway(this);
    accept();
}

void TCF_Login::B_CancelClick() { reject(); }

// Returns true for the keys it has acted on and false for the others.
bool TCF_Login::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        B_OkClick();
        return true;
    case Qt::Key_Escape:
        B_CancelClick();
        return true;
    default:
        return false;
    }
}
