/*
 * Gives single-record screens their way out and their key handling: the toolbar button and the Esc
 * action both end in close() unless a derived screen overrides their handlers, and key presses go
 * through a preview before the controls get them. The constructor wires all this and ends with
 * FormCreate; FormShow waits for a show that the program itself asks for.
 */
#include "ui/common/TF_Single_Form5.h"

#include "ui/common/Guard.h"
#include "ui/common/KeyPreview.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));

    // Exit sits at the right end of the toolbar.
    auto* spacer = new QWidget(ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                           QStyle::SP_DialogCloseButton);
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });

    m_preview = new ui::KeyPreview(this, [this](QKeyEvent* k) { return FormKeyDown(k) || FormKeyPress(k); });
    // A virtual call made while this constructor runs reaches this class's FormCreate, not an
    // override, so a derived screen has to call its own.
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() { FormDestroy(); }

void TF_Single_Form5::B_SairClick() { close(); }
void TF_Single_Form5::Sair1Click() { close(); }

void TF_Single_Form5::FormCreate() {
    // User input stays queued during this call, so no click or key arrives before the derived
    // constructor has run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    return ui::moveOnEnter(this, true);
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    // Restoring a minimised window is no new show: the screen goes on where it was.
    if (event->spontaneous())
        return;
    ui::guarded(this, [this] { FormShow(); });
}
