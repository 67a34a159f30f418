/*
 * Checks the guard that keeps exceptions out of Qt's event handling, and the seam through which
 * message boxes are answered by a script. An error thrown in guarded code goes to the handler set
 * with core::setErrorHandler or, without one, into an error box; a silent stop reaches neither.
 * Handler and prompter are global, so a test that sets one must clear it before it ends.
 */
#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "db/Database.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/WidgetPrompter.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QCoreApplication>
#include <QTimer>

#include <stdexcept>

namespace {

// Records texts and senders in place of showing them. The handler points to this object, so the
// destructor takes it out again.
struct HandlerSpy {
    QStringList seen;
    QVector<QObject*> senders;
    HandlerSpy() {
        core::setErrorHandler([this](QObject* s, const std::exception& e) {
            seen << QString::fromUtf8(e.what());
            senders << s;
        });
    }
    ~HandlerSpy() { core::setErrorHandler({}); }
};

// Both slots count before they throw, so calls tells that they ran even though neither finishes.
class Receiver : public QObject {
public:
    int calls = 0;
    void fails() { ++calls; throw db::DbError(QStringLiteral("ERROR:  relation \"x\" does not exist")); }
    void stops(bool) { ++calls; core::silentStop(); }
};

TEST(Guard, SilentStopShowsNothingOtherErrorsReachTheHandler) {
    HandlerSpy spy;
    ui::ScriptedDialogs dialogs;
    QObject sender;
    EXPECT_TRUE(ui::guarded(&sender, [] {}));
    EXPECT_FALSE(ui::guarded(&sender, [] { core::silentStop(); }));
    EXPECT_TRUE(spy.seen.isEmpty());
    EXPECT_FALSE(ui::guarded(&sender, [] { throw std::runtime_error("falhou"); }));
    // A thrown int has no what(), so the handler receives a fixed text instead.
    EXPECT_FALSE(ui::guarded(&sender, [] { throw 42; }));
    EXPECT_EQ(spy.seen, (QStringList{QStringLiteral("falhou"), QStringLiteral("Erro desconhecido.")}));
    EXPECT_EQ(spy.senders.value(0), &sender);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST(Guard, ConnectedSlotsAndTimersNeverLetAnErrorThrough) {
    HandlerSpy spy;
    QPushButton button;
    Receiver r;
    ui::connectGuarded(&button, &QPushButton::clicked, &r, &Receiver::fails);  // fewer arguments than the signal
    ui::connectGuarded(&button, &QPushButton::clicked, &r, &Receiver::stops);
    button.click();
    // Both slots ran on one click: the error of the first did not keep the second from being
    // called. Only the first left a text, as the second stopped silently.
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(spy.seen, QStringList{QStringLiteral("ERROR:  relation \"x\" does not exist")});
    EXPECT_EQ(spy.senders.value(0), &button);

    QTimer timer;
    int ticks = 0;
    ui::connectGuarded(&timer, &QTimer::timeout, &r, [&] { ++ticks; throw std::runtime_error("tique"); });
    // An interval of 0 fires as soon as the event loop runs, so the loop below needs no real
    // waiting.
    timer.start(0);
    while (ticks == 0)
        QCoreApplication::processEvents();
    timer.stop();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(spy.seen.last(), QStringLiteral("tique"));
}

TEST(Guard, WithoutHandlerAnErrorBoxIsShownAndAFailingHandlerIsContained) {
    {
        ui::ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::Ok);
        ui::guarded(nullptr, [] { throw std::runtime_error("sem tratador"); });
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.last().className, QStringLiteral("QMessageBox"));
        EXPECT_TRUE(dialogs.last().contains(QStringLiteral("sem tratador")));
    }
    // This handler throws while it deals with an error, and guarded must contain that second
    // exception as well.
    core::setErrorHandler([](QObject*, const std::exception&) { throw std::runtime_error("tratador falhou"); });
    EXPECT_NO_THROW(ui::guarded(nullptr, [] { throw std::runtime_error("x"); }));
    core::setErrorHandler({});
}

TEST(DialogSeam, ScriptAnswersInOrderAndRecordsWhatWasShown) {
    ui::ScriptedDialogs dialogs;
    dialogs.answer(QMessageBox::No).answer(QMessageBox::Yes);
    EXPECT_FALSE(ui::question(QStringLiteral("Continuar?"), QStringLiteral("Pergunta")));
    EXPECT_TRUE(ui::question(QStringLiteral("Mesmo?")));
    ui::warning(QStringLiteral("Sem roteiro"));  // the script has run out: escape answer
    // The warning after the two scripted answers counts as unexpected but is recorded too, which
    // makes three dialogs.
    EXPECT_EQ(dialogs.unexpected(), 1);
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.at(0).title, QStringLiteral("Pergunta"));
    EXPECT_TRUE(dialogs.at(0).texts.contains(QStringLiteral("Continuar?")));
    EXPECT_EQ(dialogs.at(0).result, int(QMessageBox::No));
}

TEST(DialogSeam, WidgetPrompterAnswersThroughTheSeam) {
    ui::WidgetPrompter prompter;
    core::setPrompter(&prompter);
    ui::ScriptedDialogs dialogs;
    // Answers are used up in call order: No makes confirm false, Ok closes the warning, and Cancel
    // comes back as MsgResult::Cancel.
    dialogs.answer(QMessageBox::No).answer(QMessageBox::Ok).answer(QMessageBox::Cancel);
    EXPECT_FALSE(core::confirm(QStringLiteral("Estornar a etiqueta?")));
    core::warning(QStringLiteral("Senha e usuário não combinam !"));
    EXPECT_EQ(core::showMessage(QStringLiteral("?"), core::MsgIcon::Question, core::MsgButtons::YesNoCancel),
              core::MsgResult::Cancel);
    // Cleared before the ASSERT, which could leave the test early with the global pointer still on
    // a local object.
    core::setPrompter(nullptr);
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_TRUE(dialogs.at(1).contains(QStringLiteral("Senha e usuário não combinam !")));
}

}  // namespace
