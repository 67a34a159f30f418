/*
 * Opens the message windows and the error dialog for real, drives them with clicks and keys, and
 * checks the answer, the sound and the size. The opening calls return only once the window is
 * closed, so a test registers its script on ScriptedDialogs first; the script then runs while the
 * window is open and copies what it sees into locals, which are checked afterwards. Sounds go to a
 * recording player shared through the fixture, so the order of recorded calls is part of the
 * expected result.
 */
#include "UiFixture.h"

#include "ui/common/Dialogs.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_MensagemPadrao.h"
#include "ui/common/TF_Erro.h"
#include "ui/common/TamanhoTexto.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

// The recording player notes the path it is asked to play, so four bytes are enough for the sound
// file; what counts is that the file exists.
class Mensagem : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setSoundPlayer(&player);
        sound = dir.filePath(QStringLiteral("Erro.wav"));
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        // The variable belongs to the whole process, so TearDown removes it again; otherwise later
        // tests would inherit a path inside a deleted temporary directory.
        qputenv("KALDO_SOUND_ERRO", sound.toUtf8());
    }
    void TearDown() override {
        qunsetenv("KALDO_SOUND_ERRO");
        // The registered player is a member of this fixture, so the pointer is withdrawn before
        // the member is destroyed.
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
    // Answers the first of the two messages. Font and button visibility are read here because the
    // buttons no longer count as visible once the window is closed.
    dialogs.run([&](QDialog* d) {
        auto* m = qobject_cast<TF_MensagemPadrao*>(d);
        size = m->lblMsg->font().pointSize();
        onlyOk = m->btnOk->isVisible() && !m->btnSim->isVisible() && !m->btnNao->isVisible();
        m->btnOk->click();
    });
    dialogs.accept();
    ExibeMensagemPadrao(QStringLiteral("  \n Não existe Ordem de Produção ativa !  "), 27, false);
    // Checked between the two messages: after the second one a recorded call could no longer be
    // tied to the message that asked for no sound.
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
    // Replaces the path set in SetUp; TearDown unsets the same variable, so nothing has to be
    // restored here.
    qputenv("KALDO_SOUND_ERRO", dir.filePath(QStringLiteral("nao_existe.wav")).toUtf8());
    ui::ScriptedDialogs dialogs;
    dialogs.accept();
    ExibeMensagemPadrao(QStringLiteral("x"), 9, true);
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("beeped")});
}

TEST_F(Mensagem, WorkerThreadMessageOpensOnTheScreenThread) {
    ui::ScriptedDialogs dialogs;
    // Written by the worker and read by the loop below, hence atomic. It turns true only after
    // ExibeMensagemPadrao has returned on the worker.
    std::atomic<bool> done{false};
    bool onScreenThread = false;
    dialogs.accept([&](QDialog* d) { onScreenThread = d->thread() == QThread::currentThread() &&
                                                      QThread::currentThread() == qApp->thread(); });
    std::thread worker([&] {
        ExibeMensagemPadrao(QStringLiteral("Etiqueta não impressa"), 14, false);
        done = true;
    });
    // The window opens on this thread, so this thread must keep processing events while the worker
    // waits. Joining first would leave the worker's message with nobody to show it, and neither
    // thread would go on.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    worker.join();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(onScreenThread);
}

TEST_F(Mensagem, StationMessageAnswers) {
    TF_ImpressaoEtiquetasMensagem m;
    m.arquivoSom = sound;
    // yes is what Mostra returns and resultado the code it leaves in the window: 6 and 1 go with
    // true, 7 with false. Esc gives 7 whether the window or one of its buttons receives the key.
    struct Case { bool question; std::function<void(QDialog*)> act; bool yes; int resultado; };
    const QVector<Case> cases = {
        {true, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false, 7},
        {true, [&](QDialog*) { QTest::keyClick(m.SpeedButton3, Qt::Key_Escape); }, false, 7},
        {true, [&](QDialog*) { m.SpeedButton2->click(); }, true, 6},
        {true, [&](QDialog*) { m.SpeedButton3->click(); }, false, 7},
        {false, [&](QDialog*) { m.SpeedButton1->click(); }, true, 1},
    };
    for (const Case& c : cases) {
        // The same window and player serve all five cases, so the list is emptied to let the count
        // below stand for one showing.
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
            // QApplication::focusWidget() reports a widget only for the active window, so the
            // window is activated and the events are processed before the focus is read.
            d->activateWindow();
            QApplication::processEvents();
            focus = QApplication::focusWidget();
            QTest::keyClick(d, Qt::Key_Return);
            QTest::keyClick(d, Qt::Key_Enter);
            if (focus)
                QTest::keyClick(focus, Qt::Key_Return);
            // The question is still open if the window is visible and neither result is set. In
            // the second round resultado holds 7 from the first, so finding 0 here also proves
            // that Mostra clears it before showing.
            openAfterEnter = d->isVisible() && d->result() == 0 && m.resultado == 0;
            // Enter closes nothing, so without this key Mostra would never return. Esc gives 7 for
            // the notice too, although that has no question to deny.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(m.Mostra(QStringLiteral("Confirma o estorno da etiqueta?"), true, 20, question));
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(m.resultado, 7);
        // With no focus widget at all the cast gives null as well, so both "nothing focused" and
        // "something other than a button focused" pass.
        EXPECT_EQ(qobject_cast<QToolButton*>(focus), nullptr) << "a button held the focus";
        for (QToolButton* b : {m.SpeedButton1, m.SpeedButton2, m.SpeedButton3})
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

// Every message window holds its whole text, already when it shows (a window that is
// resized in the middle of its show can stay at its creation size on a real display),
// and stays on the screen.
namespace {
// What one measurement found. The flags start false, so a measurement that never took place fails
// the checks instead of passing unnoticed.
struct Tamanho {
    bool cabe = false;          // each label holds its text
    bool cabeAoMostrar = false;  // ... already at the show event
    bool naTela = false;
    QString detalhe;
};

// Calls aoMostrar when the watched object is about to receive its show event. An event filter runs
// before the object's own handler, so the size measured is the one the window had before it could
// react to being shown.
class OlhaAoMostrar : public QObject {
public:
    std::function<void()> aoMostrar;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && aoMostrar)
            aoMostrar();
        // The event is only observed; returning true would keep it from the window.
        return false;
    }
};

// Compares each visible label with the height its text needs and the window with its screen.
// Hidden labels are skipped, so a caller can pass both station labels and have just the one in use
// measured.
Tamanho mede(QDialog* d, const QList<QLabel*>& labels) {
    Tamanho t;
    const QRect tela = d->screen()->availableGeometry();
    // The frame is measured with its title bar and borders, against the part of the screen that is
    // free for windows.
    t.naTela = tela.contains(d->frameGeometry());
    t.cabe = true;
    for (QLabel* l : labels) {
        if (l->isVisible() && !ui::textoCabe(l)) {
            t.cabe = false;
            // A label Panel1 of 300x40 whose text needs 60 adds "Panel1 300x40 needs 60 high; ",
            // which is printed if the check fails.
            t.detalhe += QStringLiteral("%1 %2x%3 needs %4 high; ")
                             .arg(l->objectName()).arg(l->width()).arg(l->height()).arg(l->heightForWidth(l->width()));
        }
    }
    t.detalhe += QStringLiteral("window %1x%2 on %3x%4")
                     .arg(d->width()).arg(d->height()).arg(tela.width()).arg(tela.height());
    return t;
}
}  // namespace

TEST_F(Mensagem, MessageWindowsHoldTheirWholeText) {
    const QString frase = QStringLiteral("Problemas na impressora tcp://127.0.0.1:9100: Impressora não responde! ");
    const QString endereco =
        QStringLiteral("Porta inválida: tcp://impressora-desossa-bovina-linha-1.frigorifico.exemplo.com.br:9100");
    const QString intervalo = QStringLiteral(
        "A quantidade de peças informada está fora do intervalo configurado em Programação de Produção - Detalhes "
        "Programação de Produção - Aba - Produtos a Produzir (1 a 10) !");
    struct Case { const char* nome; QString texto; int fonte; };
    // The texts run from one short line to 160 letters without a space, where wrapping at words
    // finds no place to break. "\r\r" covers carriage returns used as line breaks.
    const QVector<Case> cases = {
        {"short", QStringLiteral("Etiqueta já Lida!"), 20},
        {"two lines", QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"), 25},
        {"long", intervalo, 13},
        {"long, large", intervalo, 27},
        {"taller than most of the screen", frase.repeated(9), 20},
        {"a word wider than the window", endereco, 27},
        {"a word wider than the screen", QStringLiteral("x").repeated(160), 20},
    };
    QWidget dono;  // message windows are owned by a screen
    dono.resize(1280, 1024);
    // Made once and reused, so each text must be fitted from the size the previous one left. dono
    // is declared first and so destroyed last; the other way round it would delete a child that
    // lives on the stack.
    TF_ImpressaoEtiquetasMensagem estacao(&dono);
    estacao.arquivoSom = sound;
    for (const Case& c : cases) {
        // Seven texts in three windows give 21 rounds: 0 is the station window with its panel, 1
        // the same window with its label, 2 the standard message.
        for (int janela = 0; janela < 3; ++janela) {
            SCOPED_TRACE(std::string(c.nome) + (janela == 0 ? " / station panel" : janela == 1 ? " / station label" : " / standard"));
            Tamanho aoMostrar, depois;
            OlhaAoMostrar olho;
            ui::ScriptedDialogs dialogs;
            dialogs.run([&](QDialog* d) {
                // Stops watching the station window before the second measurement. For the
                // standard message nothing was installed on the dialog itself, so the call changes
                // nothing.
                d->removeEventFilter(&olho);
                // The cast tells the two kinds of window apart: null means that the station window
                // is open.
                auto* m = qobject_cast<TF_MensagemPadrao*>(d);
                depois = mede(d, m ? QList<QLabel*>{m->lblMsg} : QList<QLabel*>{estacao.Panel1, estacao.Label1});
                d->done(QDialog::Accepted);
            });
            if (janela < 2) {
                olho.aoMostrar = [&] { aoMostrar = mede(&estacao, {estacao.Panel1, estacao.Label1}); };
                estacao.installEventFilter(&olho);
                estacao.Mostra(c.texto, true, c.fonte, false, janela == 1);
            } else {
                // The standard message is made for each message: watch the next one made.
                olho.aoMostrar = [&] {
                    // The callback receives no window, so it looks for the visible standard
                    // message among the top-level widgets; Qt already counts a window as visible
                    // when it sends the show event.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* m = qobject_cast<TF_MensagemPadrao*>(w); m && m->isVisible())
                            aoMostrar = mede(m, {m->lblMsg});
                };
                // The window does not exist before ExibeMensagemPadrao makes it, so no filter can
                // be put on it. This one sits on the application, sees the events of all objects
                // and passes on only the show event of a standard message.
                struct Vigia : QObject {
                    OlhaAoMostrar* olho;
                    bool eventFilter(QObject* o, QEvent* e) override {
                        if (e->type() == QEvent::Show && qobject_cast<TF_MensagemPadrao*>(o))
                            olho->aoMostrar();
                        return false;
                    }
                } vigia;
                vigia.olho = &olho;
                qApp->installEventFilter(&vigia);
                ExibeMensagemPadrao(c.texto, c.fonte, false);
                qApp->removeEventFilter(&vigia);
            }
            ASSERT_EQ(dialogs.count(), 1);
            // If the show event was never seen, aoMostrar still has its initial cabe = false and
            // this check fails.
            EXPECT_TRUE(aoMostrar.cabe) << aoMostrar.detalhe.toStdString();
            EXPECT_TRUE(depois.cabe) << depois.detalhe.toStdString();
            EXPECT_TRUE(depois.naTela) << depois.detalhe.toStdString();
        }
    }
}

// The error dialog grows for a long text, up to the screen, before it shows.
TEST_F(Mensagem, ErrorDialogGrowsForALongText) {
    TF_Erro erro;
    QSize tamanho;
    // Starts true so that the test fails if the script never reads the scroll bar.
    bool rolaria = true;
    ui::ScriptedDialogs dialogs;
    dialogs.run([&](QDialog* d) {
        tamanho = d->size();
        QPlainTextEdit* memo = erro.Memo1;
        // A maximum above 0 means that part of the text lies outside the visible area.
        rolaria = memo->verticalScrollBar()->maximum() > 0;
        d->done(QDialog::Accepted);
    });
    const QString longo = QStringLiteral("ERRO: o valor informado viola a restrição de verificação da tabela. ").repeated(10);
    // Shows the dialog and returns after the script has closed it, so tamanho and rolaria are
    // filled in by the next line.
    erro.Translate(nullptr, std::runtime_error(longo.toStdString()));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_FALSE(rolaria) << tamanho.width() << "x" << tamanho.height();
    EXPECT_TRUE(erro.screen()->availableGeometry().contains(erro.frameGeometry()));
}

}  // namespace
