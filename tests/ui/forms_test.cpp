/*
 * Drives the common base forms and helpers with real key presses and clicks, without a database.
 * For modal windows the steps are queued in ScriptedDialogs first and run while execModal or
 * ui::warning holds the window open; what they leave behind is checked after the call returns. The
 * remaining tests show a window themselves or work on widgets that are not shown. Focus matters
 * throughout, as many checks depend on which widget receives the keys.
 */
#include "core/SilentStop.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ScriptedDialogs.h"
#include "ui/common/HabilitaControles.h"
#include "ui/common/TCF_Login.h"
#include "ui/common/TF_Single_Form5.h"
#include "ui/common/TFilter5.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counts the clicks instead of acting on them, so the dialog stays open and several ways to the
// same action can be tried in one run.
class TestLogin : public TCF_Login {
public:
    int oks = 0, cancels = 0;
    void B_OkClick() override { ++oks; }
    void B_CancelClick() override { ++cancels; }
};

TEST(BaseForms, SingleFormEnterMovesOnEscCloses) {
    TF_Single_Form5 form;
    auto* l = new QVBoxLayout(form.ClientArea);
    auto* a = new QLineEdit(form.ClientArea);
    auto* b = new QLineEdit(form.ClientArea);
    auto* memo = new QPlainTextEdit(form.ClientArea);
    l->addWidget(a);
    l->addWidget(b);
    l->addWidget(memo);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));

    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog*) {
        a->setFocus();
        // Qt's tab order follows creation, so Enter in a leads to b.
        QTest::keyClick(a, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), b);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);  // a memo keeps its Enter
        EXPECT_EQ(form.focusWidget(), memo);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
        form.Sair1->trigger();  // the Esc menu item
    });
    // Leaving by the menu item counts as a rejection, not as an accepted dialog.
    EXPECT_EQ(ui::execModal(&form), QDialog::Rejected);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// A screen whose key handler stops on F2 and counts its shows.
class StoppingForm : public TF_Single_Form5 {
public:
    int shows = 0;
    void FormShow() override { ++shows; }
    bool FormKeyDown(QKeyEvent* key) override {
        // F2 leaves through the stop without reaching the return, so the form has to settle the
        // key without an answer from this method.
        if (key->key() == Qt::Key_F2)
            core::silentStop();
        return false;
    }
};

TEST(BaseForms, RestoreIsNoNewShowAndAStoppedKeyStaysWithTheForm) {
    StoppingForm form;
    auto* l = new QVBoxLayout(form.ClientArea);
    auto* edit = new QLineEdit(form.ClientArea);
    l->addWidget(edit);
    bool editSawF2 = false;
    // An event filter sees a key before the edit does. It returns false to let everything pass and
    // only notes whether F2 got that far.
    struct Spy : QObject {
        bool* saw;
        explicit Spy(bool* s) : saw(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2)
                *saw = true;
            return false;
        }
    } spy(&editSawF2);
    edit->installEventFilter(&spy);

    form.show();
    EXPECT_EQ(form.shows, 1);
    // Minimizing and restoring make Qt send show events again; FormShow must still have run just
    // once.
    form.setWindowState(Qt::WindowMinimized);
    form.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(form.shows, 1);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    // The key was sent to the edit, but the form's handler comes first, and its stop keeps the key
    // from travelling on.
    EXPECT_FALSE(editSawF2);
    form.hide();
}

// After a message the operator types on where he was, with or without a window
// manager to hand the keyboard back; the box carries the system's name.
TEST(BaseForms, AMessageGivesTheKeyboardBackAndCarriesTheSystemsTitle) {
    // The display name belongs to the whole application, so it is put back at the end for the
    // tests that follow.
    const QString oldName = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("kaldo-station"));
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    l->addWidget(first);
    l->addWidget(second);
    window.show();
    window.activateWindow();
    // Activates the window from inside Qt, which also works where no window manager would do it.
    QApplication::setActiveWindow(&window);
    second->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), second);

    ui::ScriptedDialogs dialogs;
    dialogs.run([](QDialog* d) {
        // The box takes the keyboard while it is open.
        QApplication::setActiveWindow(d);
        d->setFocus();
        d->done(QMessageBox::Ok);
    });
    ui::warning(QStringLiteral("Balança desligada"));
    ASSERT_EQ(dialogs.count(), 1);
    // The box shows this title although the application's display name was set to something else.
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Kaldo"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // An ASSERT, because the next line types into whatever has the focus and needs a widget there.
    // Typing that way, and not straight into second, shows that the keyboard really came back.
    ASSERT_EQ(QApplication::focusWidget(), second);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    EXPECT_EQ(second->text(), QStringLiteral("12"));
    QApplication::setApplicationDisplayName(oldName);
}

TEST(BaseForms, FilterOkCompletesThePendingEditFirst) {
    TFilter5 dlg;
    auto* l = new QVBoxLayout(dlg.ClientArea);
    auto* edit = new QLineEdit(dlg.ClientArea);
    l->addWidget(edit);
    QString committed;
    // editingFinished comes when the edit loses the focus or Enter is pressed. A click() from code
    // moves no focus, so the OK button itself must complete the edit before the dialog closes.
    QObject::connect(edit, &QLineEdit::editingFinished, [&] { committed = edit->text(); });
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog*) {
        // The edit needs the real focus for this, so the window is activated and pending events
        // are handled first.
        dlg.activateWindow();
        QApplication::processEvents();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("42"));
        dlg.SpeedButton2->click();
    });
    EXPECT_EQ(ui::execModal(&dlg), QDialog::Accepted);
    EXPECT_EQ(committed, QStringLiteral("42"));
    EXPECT_EQ(dlg.SpeedButton2->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dlg.SpeedButton1->text(), QStringLiteral("&Cancela"));
}

TEST(BaseForms, LoginTextsAndKeys) {
    TestLogin login;
    auto* extra = new QComboBox(login.ClientArea);
    login.Fields->addRow(QStringLiteral("Linha"), extra);
    EXPECT_EQ(login.lblCaption->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
    EXPECT_EQ(login.Label1->text(), QStringLiteral("Usuário"));
    EXPECT_EQ(login.Label2->text(), QStringLiteral("Senha"));
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    login.Edit2->setText(QStringLiteral("abc"));
    EXPECT_EQ(login.Edit2->displayText(), QStringLiteral("***"));  // masked with "*"
    login.Edit2->clear();
    EXPECT_EQ(login.SpeedButton2->toolTip(), QStringLiteral("Loga o usuário"));
    EXPECT_EQ(login.SpeedButton1->toolTip(), QStringLiteral("Fecha a tela"));
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog*) {
        QTest::keyClick(login.Edit2, Qt::Key_Return);
        QTest::keyClick(login.Edit2, Qt::Key_Escape);
        login.SpeedButton2->click();
        login.Ok1->trigger();
        login.Cancel1->trigger();
        // Needed to end the modal run, since the counting overrides close nothing. Return, the
        // button and Ok1 make the three oks; the cancel count stays at two with this call
        // included.
        login.reject();
    });
    ui::execModal(&login);
    EXPECT_EQ(login.oks, 3);
    EXPECT_EQ(login.cancels, 2);
}

TEST(BaseForms, HabilitaControlesLocksNestedControls) {
    QWidget container;
    auto* l = new QVBoxLayout(&container);
    auto* edit = new QLineEdit(&container);
    auto* button = new QPushButton(QStringLiteral("B"), &container);
    auto* label = new QLabel(QStringLiteral("L"), &container);
    auto* panel = new QFrame(&container);
    auto* pl = new QVBoxLayout(panel);
    auto* check = new QCheckBox(panel);
    auto* combo = new QComboBox(panel);
    // An editable combo holds a line edit of its own, which a search through nested children could
    // also find.
    combo->setEditable(true);
    pl->addWidget(check);
    pl->addWidget(combo);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(button), static_cast<QWidget*>(label),
                       static_cast<QWidget*>(panel)})
        l->addWidget(w);

    HabilitaControles(&container, false);
    // A text field is locked by read-only and stays enabled, so its content can still be selected
    // and copied.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    // Labels and containers are passed over; the controls inside the panel are switched one by
    // one.
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(combo->lineEdit()->isReadOnly());  // a combo's own edit is left to it

    HabilitaControles(&container, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
}

}  // namespace
