// Network printers that say whether the label came out: the status asked before a
// label, the wait until the label left the printer's buffer, the cancel when the
// printer stops with the label inside, and printers that never answer. The virtual
// printer changes state through printer-sim-ctl, as an operator would with its keys.
#include "printer_fixture.h"

#include "labels/PrinterReadiness.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <future>
#include <thread>

using namespace labels;
using namespace printertest;
using testsupport::VirtualPrinter;
using Kind = PrinterReadiness::Kind;

namespace {

// Drives the readiness check and the label send against a virtual printer whose state the tests
// switch, then compares the result, the operator's messages and the recorded fault. Each test
// starts from an empty status board, a label file on disk and short time-outs set in the
// environment. The board remembers per port whether the printer has ever answered, and that memory
// decides what silence means: a fault for a printer that answered before, a printer without status
// for one that never did. This is why several tests call check() on a healthy printer before they
// disturb it.
const QByteArray kArquivo = QByteArrayLiteral("^XA\r\n^FO20,20^FDCaixa 1^FS\r\n^XZ\r\n");
// What arrives of kArquivo: the line ends between its three lines are gone and one CR LF closes
// the job.
const QByteArray kEnviado = QByteArrayLiteral("^XA^FO20,20^FDCaixa 1^FS^XZ\r\n");

class PrinterStatus : public ::testing::Test {
protected:
    // The time-outs go into the environment before any check or send. check() takes them through
    // fromSettings() on every call, so a test can still change one later, as
    // PrinterThatAnswersButNeverDrains does.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        qputenv("KALDO_PRINTER_CONNECT_MS", "1000");
        qputenv("KALDO_PRINTER_WRITE_MS", "3000");
        qputenv("KALDO_PRINTER_STATUS_MS", "300");
        // The board is not a member of the fixture, so it outlives a test. An answer remembered
        // for a port that comes up again would turn an expected NoStatus into NotReady.
        printerStatusBoard().clear();
        arquivo = tmp.filePath(QStringLiteral("etiqueta.prn"));
        writeFile(arquivo, kArquivo);
    }
    // Environment variables belong to the process; left set, they would shorten the time-outs of
    // tests that run after this suite.
    void TearDown() override {
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
        qunsetenv("KALDO_PRINTER_STATUS_MS");
    }
    static PrinterReadiness check(const QString& porta) {
        return PrinterReadiness::check(porta, PrinterTimeouts::fromSettings());
    }
    // The label file to the port: true when printed; the failure and messages kept.
    bool envia(const QString& porta) {
        // Emptied on each call, so the comparisons after a send see the messages of that send
        // alone.
        msgs.lista.clear();
        bool som = false;
        return EnviaArquivoPorta(arquivo, porta, som, msgs.passo(), &falha);
    }
    // Builds the whole message for a printer that is not ready: port P in pause gives "Problemas
    // na impressora P: Impressora em pausa!". The state is read as UTF-8 because some of the texts
    // carry accents.
    static QString naoPronta(const QString& porta, const char* estado) {
        return QStringLiteral("Problemas na impressora ") + porta + QStringLiteral(": ") + QString::fromUtf8(estado) +
               QStringLiteral("!");
    }

    QTemporaryDir tmp;
    QString arquivo;
    Mensagens msgs;
    FalhaImpressao falha;
};

TEST_F(PrinterStatus, ReadyPrinterPrintsAndItsBufferDrains) {
    VirtualPrinter impressora;
    const PrinterReadiness antes = check(impressora.portName());
    EXPECT_EQ(antes.kind, Kind::Ready);
    // One answered question is enough for the board to record the port as answering.
    EXPECT_EQ(printerStatusBoard().support(impressora.portName()), PrinterStatusBoard::Support::Answers);
    ASSERT_TRUE(envia(impressora.portName())) << str(msgs.lista.value(0).texto);
    // The job file holds the label only; the label came out before the job ended.
    EXPECT_EQ(str(impressora.nextJob()), str(kEnviado));
    // The label is job 1 although a status question went to the printer before it, so questions
    // take no job number.
    EXPECT_EQ(impressora.printed(), QStringList{QStringLiteral("job-000001.zpl\t1")});
    EXPECT_EQ(check(impressora.portName()).kind, Kind::Ready);
}

TEST_F(PrinterStatus, LabelWaitsUntilItCameOutAtTheDrainSpeed) {
    // Five labels a second means 200 ms for one. The lower bound of 150 ms leaves some slack for
    // timing but still fails if the send returns as soon as the bytes are written.
    VirtualPrinter lenta({QStringLiteral("--drain-rate"), QStringLiteral("5")});
    ASSERT_EQ(check(lenta.portName()).kind, Kind::Ready);
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(envia(lenta.portName()));
    // One label at five a second: it was out when the job ended, not before.
    EXPECT_GE(relogio.elapsed(), 150);
    EXPECT_EQ(lenta.printed().size(), 1);
}

TEST_F(PrinterStatus, NotReadyBeforeTheLabelSendsNothing) {
    // With this option the simulator keeps answering while it has a fault, so the exact state can
    // be read. Without it three of these four states are silent, as the next test shows.
    VirtualPrinter impressora({QStringLiteral("--status-when-faulted")});
    ASSERT_EQ(check(impressora.portName()).kind, Kind::Ready);
    struct {
        const char* comando;
        const char* estado;
    } casos[] = {
        {"paper-out", "Impressora sem etiquetas"},
        {"pause", "Impressora em pausa"},
        {"head-open", "Cabeça de impressão aberta"},
        {"ribbon-out", "Ribbon esgotado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        // The states follow each other without a return to ready; the answer names the new state
        // alone, so each one replaces the last.
        EXPECT_EQ(impressora.control(QString::fromLatin1(c.comando)), QStringLiteral("state ") + QString::fromLatin1(c.comando));
        const PrinterReadiness r = check(impressora.portName());
        EXPECT_EQ(r.kind, Kind::NotReady);
        EXPECT_EQ(str(r.text), c.estado);
        // A job sent all the same is refused before its label.
        EXPECT_FALSE(envia(impressora.portName()));
        EXPECT_EQ(msgs.lista, (QList<Mensagem>{{naoPronta(impressora.portName(), c.estado), 20, true}}));
        EXPECT_EQ(falha.tipo, PrinterFault::NotReady);
        // The motive is "04-" and the bare state, without the port and the exclamation mark of the
        // operator's message.
        EXPECT_EQ(str(falha.motivo()), std::string("04-") + c.estado);
    }
    EXPECT_EQ(impressora.control(QStringLiteral("ready")), QStringLiteral("state ready"));
    // Four sends were refused and no job was counted, so the refusal comes before any label data
    // goes out.
    EXPECT_EQ(impressora.jobCount(), 0);
    EXPECT_TRUE(impressora.printed().isEmpty());
    // A refusal is not remembered: once the printer is ready the same port takes the label.
    EXPECT_TRUE(envia(impressora.portName()));
    EXPECT_EQ(impressora.printed().size(), 1);
}

TEST_F(PrinterStatus, FaultsInWhichZebraPrintersKeepSilent) {
    // Out of paper, head open, ribbon out: no answer at all, from a printer that
    // answered before.
    VirtualPrinter impressora;
    // This answer is what makes the later silence a fault. On a port that never answered, the same
    // silence would give NoStatus and the label would be sent.
    ASSERT_EQ(check(impressora.portName()).kind, Kind::Ready);
    // Pause is not in this list because the simulator answers in that state even without
    // --status-when-faulted.
    for (const char* comando : {"paper-out", "head-open", "ribbon-out"}) {
        SCOPED_TRACE(comando);
        impressora.control(QString::fromLatin1(comando));
        const PrinterReadiness r = check(impressora.portName());
        EXPECT_EQ(r.kind, Kind::NotReady);
        EXPECT_EQ(str(r.text), "Impressora não responde");
        EXPECT_FALSE(envia(impressora.portName()));
        EXPECT_EQ(msgs.lista, (QList<Mensagem>{{naoPronta(impressora.portName(), "Impressora não responde"), 20, true}}));
        EXPECT_EQ(str(falha.motivo()), "04-Impressora não responde");
    }
    impressora.control(QStringLiteral("ready"));
    EXPECT_EQ(check(impressora.portName()).kind, Kind::Ready);
    EXPECT_TRUE(envia(impressora.portName()));
    // Nothing sent while it was silent comes out now.
    EXPECT_EQ(impressora.printed(), QStringList{QStringLiteral("job-000001.zpl\t1")});
}

TEST_F(PrinterStatus, PauseWithTheLabelInsideCancelsIt) {
    // At half a label per second the label stays in the buffer for 2000 ms, which leaves room to
    // pause the printer 300 ms after the send begins.
    VirtualPrinter impressora({QStringLiteral("--drain-rate"), QStringLiteral("0.5")});
    ASSERT_EQ(check(impressora.portName()).kind, Kind::Ready);
    // The send blocks until the label is out or has failed, so it needs a thread of its own while
    // this one works the printer. That thread writes msgs and falha; they may be read only after
    // get() has returned.
    auto envio = std::async(std::launch::async, [&] { return envia(impressora.portName()); });
    // The label is in the buffer for two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(impressora.control(QStringLiteral("pause")), QStringLiteral("state pause"));
    EXPECT_FALSE(envio.get());
    EXPECT_EQ(falha.tipo, PrinterFault::NotReady);
    EXPECT_EQ(str(falha.motivo()), "04-Impressora em pausa");
    EXPECT_EQ(msgs.lista, (QList<Mensagem>{{naoPronta(impressora.portName(), "Impressora em pausa"), 20, true}}));
    // The send must also take the label back out of the printer, otherwise it would print once the
    // pause ends.
    EXPECT_FALSE(impressora.waitLine(QStringLiteral("cancelled job 1 label 1")).isEmpty());
    impressora.control(QStringLiteral("ready"));
    // Longer than the 2000 ms the label needs, so one still in the buffer would have come out by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(impressora.printed().isEmpty()) << str(impressora.printed().join(' '));
}

TEST_F(PrinterStatus, PrinterThatAnswersButNeverDrains) {
    // Replaces the 3000 ms from SetUp and has to be set before the send.
    qputenv("KALDO_PRINTER_WRITE_MS", "500");
    // A hundredth of a label per second is 100 seconds for one, far beyond the wait allowed.
    VirtualPrinter parada({QStringLiteral("--drain-rate"), QStringLiteral("0.01")});
    ASSERT_EQ(check(parada.portName()).kind, Kind::Ready);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(envia(parada.portName()));
    // The bound lies below the usual 3000 ms, so it also proves that the shorter time-out was
    // taken.
    EXPECT_LT(relogio.elapsed(), 2000);
    // The printer does answer here, yet a buffer that does not empty in time gets the same text as
    // silence.
    EXPECT_EQ(str(falha.motivo()), "04-Impressora não responde");
    EXPECT_FALSE(parada.waitLine(QStringLiteral("cancelled job 1 label 1")).isEmpty());
}

TEST_F(PrinterStatus, PrinterWithoutStatusIsPrintedToAsBefore) {
    for (const QStringList& modo : {QStringList{QStringLiteral("--no-status")},
                                    QStringList{QStringLiteral("--no-status"), QStringLiteral("--keep-open")}}) {
        SCOPED_TRACE(str(modo.join(' ')));
        VirtualPrinter antiga(modo);
        EXPECT_EQ(check(antiga.portName()).kind, Kind::NoStatus);
        EXPECT_EQ(printerStatusBoard().support(antiga.portName()), PrinterStatusBoard::Support::Silent);
        // Remembered: not asked again, so no time-out per label.
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(check(antiga.portName()).kind, Kind::NoStatus);
        // A new question would wait the full 300 ms for an answer; under 50 ms means the board was
        // used.
        EXPECT_LT(relogio.elapsed(), 50);
        EXPECT_TRUE(envia(antiga.portName()));
        EXPECT_EQ(str(antiga.nextJob()), str(kEnviado));
        EXPECT_TRUE(msgs.lista.isEmpty());
    }
}

TEST_F(PrinterStatus, PrinterSwitchedOffIsLeftToTheJob) {
    VirtualPrinter desligada({QStringLiteral("--refuse")});
    const PrinterReadiness r = check(desligada.portName());
    EXPECT_EQ(r.kind, Kind::NoStatus);
    // Tells a printer that cannot be reached from one that connects but gives no status, since
    // both are NoStatus.
    EXPECT_TRUE(r.unreachable);
    // NoStatus does not stop the send, so it is the job's own attempt to connect that fails and
    // sets the fault.
    EXPECT_FALSE(envia(desligada.portName()));
    EXPECT_EQ(falha.tipo, PrinterFault::NotOpened);
    EXPECT_EQ(str(falha.motivo()), "04-Falha na impressão");
}

TEST_F(PrinterStatus, StatusIsNeverAskedOfOtherPorts) {
    const QString arquivoPorta = tmp.filePath(QStringLiteral("porta.prn"));
    // A file path and local port names get NoStatus with unreachable false, so they cannot be
    // confused with a printer that is switched off.
    for (const QString& porta : {arquivoPorta, QStringLiteral("LPT1"), QStringLiteral("COM1"), QStringLiteral("GENERIC"),
                                 QStringLiteral("TSPRN"), QStringLiteral("PRN")}) {
        SCOPED_TRACE(str(porta));
        EXPECT_EQ(check(porta).kind, Kind::NoStatus);
        EXPECT_FALSE(check(porta).unreachable);
    }
    // Nothing was written to the file port.
    EXPECT_FALSE(QFileInfo::exists(arquivoPorta));
}

TEST_F(PrinterStatus, ControlCommandsAndTheirAnswers) {
    VirtualPrinter impressora({QStringLiteral("--state"), QStringLiteral("pause")});
    EXPECT_EQ(impressora.control(QStringLiteral("state")), QStringLiteral("state pause"));
    // The first question this port ever gets meets a paused printer; as it answers, the result is
    // NotReady with no earlier Ready needed.
    EXPECT_EQ(check(impressora.portName()).kind, Kind::NotReady);
    EXPECT_TRUE(impressora.control(QStringLiteral("jump")).startsWith(QLatin1String("error: unknown command")));
    EXPECT_EQ(impressora.control(QStringLiteral("ready")), QStringLiteral("state ready"));
    EXPECT_EQ(check(impressora.portName()).kind, Kind::Ready);
}

}  // namespace
