#include "UiFixture.h"

#include "ui/common/Dialogs.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

class Mensagem : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setSoundPlayer(&player);
        sound = dir.filePath(QStringLiteral("Erro.wav"));
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        qputenv("KALDO_SOUND_ERRO", sound.toUtf8());
    }
    void TearDown() override {
        qunsetenv("KALDO_SOUND_ERRO");
        ui::setSoundPlayer(nullptr);
    }
    RecordingPlayer player;
    QTemporaryDir dir;
    QString sound;
};

TEST_F(Mensagem, StandardMessageTrimsAndSoundsOnlyWhenAsked) {
    int size = 0;
    bool onlyOk = false;
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        auto* m = qobject_cast<TF_MensagemPadrao*>(d);
        size = m->lblMsg->font().pointSize();
        onlyOk = m->btnOk->isVisible() && !m->btnSim->isVisible() && !m->btnNao->isVisible();
        m->btnOk->click();
    });
    dialogs.accept();
    ExibeMensagemPadrao(QStringLiteral("  \n Não existe Ordem de Produção ativa !  "), 27, false);
    EXPECT_TRUE(player.calls.isEmpty());
    ExibeMensagemPadrao(QStringLiteral("Com som"), 12, true);
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("played ") + sound});

    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(0).title, QStringLiteral("Mensagem"));
    EXPECT_TRUE(dialogs.at(0).texts.contains(QStringLiteral("Não existe Ordem de Produção ativa !")));
    EXPECT_EQ(size, 27);
    EXPECT_TRUE(onlyOk);
}

TEST_F(Mensagem, MissingSoundFileBeeps) {
    qputenv("KALDO_SOUND_ERRO", dir.filePath(QStringLiteral("nao_existe.wav")).toUtf8());
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    ExibeMensagemPadrao(QStringLiteral("x"), 9, true);
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("beeped")});
}

TEST_F(Mensagem, WorkerThreadMessageOpensOnTheScreenThread) {
    ui::ScriptedDialogs dialogs;
    std::atomic<bool> done{false};
    bool onScreenThread = false;
    dialogs.accept([&](QDialog* d) { onScreenThread = d->thread() == QThread::currentThread() &&
                                                      QThread::currentThread() == qApp->thread(); });
    std::thread worker([&] {
        ExibeMensagemPadrao(QStringLiteral("Etiqueta não impressa"), 14, false);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    worker.join();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(onScreenThread);
}

TEST_F(Mensagem, StationMessageAnswers) {
    TF_ImpressaoEtiquetasMensagem m;
    m.arquivoSom = sound;
    struct Case { bool question; std::function<void(QDialog*)> act; bool yes; int resultado; };
    const QVector<Case> cases = {
        {true, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false, 7},
        {true, [&](QDialog*) { QTest::keyClick(m.SpeedButton3, Qt::Key_Escape); }, false, 7},
        {true, [&](QDialog*) { m.SpeedButton2->click(); }, true, 6},
        {true, [&](QDialog*) { m.SpeedButton3->click(); }, false, 7},
        {false, [&](QDialog*) { m.SpeedButton1->click(); }, true, 1},
    };
    for (const Case& c : cases) {
        player.calls.clear();
        ui::ScriptedDialogs dialogs;
        dialogs.run(c.act);
        EXPECT_EQ(m.Mostra(QStringLiteral("Deseja estornar?"), true, 20, c.question), c.yes);
        EXPECT_EQ(m.resultado, c.resultado);
        EXPECT_EQ(player.calls.size(), 1);  // the sound plays every time the window shows
    }
    EXPECT_EQ(m.Panel1->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(m.Panel1->font().pointSize(), 20);
}

// A scanner's trailing Enter, or a stray one, must not answer a question such as a
// reversal: no button holds the focus, Enter does nothing, Esc answers "&Não".
TEST_F(Mensagem, EnterAnswersNothingAndEscAnswersNo) {
    TF_ImpressaoEtiquetasMensagem m;
    m.arquivoSom = sound;
    for (bool question : {true, false}) {
        SCOPED_TRACE(question ? "question" : "notice");
        bool openAfterEnter = false;
        QWidget* focus = &m;
        ui::ScriptedDialogs dialogs;
        dialogs.run([&](QDialog* d) {
            d->activateWindow();
            QApplication::processEvents();
            focus = QApplication::focusWidget();
            QTest::keyClick(d, Qt::Key_Return);
            QTest::keyClick(d, Qt::Key_Enter);
            if (focus)
                QTest::keyClick(focus, Qt::Key_Return);
            openAfterEnter = d->isVisible() && d->result() == 0 && m.resultado == 0;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(m.Mostra(QStringLiteral("Confirma o estorno da etiqueta?"), true, 20, question));
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(m.resultado, 7);
        EXPECT_EQ(qobject_cast<QToolButton*>(focus), nullptr) << "a button held the focus";
        for (QToolButton* b : {m.SpeedButton1, m.SpeedButton2, m.SpeedButton3})
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

}  // namespace
