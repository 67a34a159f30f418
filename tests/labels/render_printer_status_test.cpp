// A weighed box through the label worker to a network printer that reports its state:
// a printer that is not ready before the label gets no box recorded; one that stops
// with the label inside has the label cancelled and the box undone with its state.
#include "worker_fixture.h"

#include "labels/EtiquetaZPL.h"
#include "labels/PrinterStatusBoard.h"
#include "labels/PrinterReadiness.h"
#include "support/VirtualPrinter.h"

#include <QTemporaryDir>

#include <thread>

using namespace labeltest;

namespace {

using Strings = std::vector<QString>;

// Each test sets the next box number, sends the box through the worker with the real ZPL renderer,
// then compares three records of the same run: the database rows, the messages on the operator's
// screen and what the virtual printer says it received or printed.
class RenderPrinterStatus : public WorkerTest {
protected:
    // Test bodies call this again between boxes, with no TearDown in between, so it must stay
    // repeatable. The repeat is what empties the screen before the next box's messages are
    // checked.
    void SetUp() override {
        WorkerTest::SetUp();
        qputenv("KALDO_PRINTER_CONNECT_MS", "2000");
        qputenv("KALDO_PRINTER_WRITE_MS", "4000");
        qputenv("KALDO_PRINTER_STATUS_MS", "300");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        renderizador = std::make_shared<labels::EtiquetaZPL>();
    }
    void TearDown() override {
        qunsetenv("KALDO_PRINTER_CONNECT_MS");
        qunsetenv("KALDO_PRINTER_WRITE_MS");
        qunsetenv("KALDO_PRINTER_STATUS_MS");
        qunsetenv("TMPDIR");
    }
    // Waits for the worker to end, so the checks that follow read a finished run.
    void imprime(TEtiqueta e) {
        labels::LabelWorkerParts p = parts();
        p.renderer = renderizador;
        TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, p)->WaitFor();
    }
    static TEtiqueta caixa(const QString& porta, double layout) {
        TEtiqueta e = boxRequest();
        e.sequencialProduto = 1001;
        e.idParametroLote = 1;
        e.codigoSif = QStringLiteral("4567");
        e.portaImpressora = porta;
        e.idLayoutImpressao = layout;
        return e;
    }
    // Pads the sequence to nine digits and appends the plant code, which must match codigoSif in
    // caixa: 9101 gives 0000091014567.
    static QString numeroDaCaixa(qint64 sequencia) {
        return QStringLiteral("%1").arg(sequencia, 9, 10, QLatin1Char('0')) + QStringLiteral("4567");
    }
    static int caixas(const QString& numero) {
        return count(QStringLiteral("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(numero));
    }
    // An undone box leaves its motive here. Several rows would be joined with " / ", so an exact
    // match also proves a single undo; no row gives an empty string.
    static QString motivo(const QString& numero) {
        return scalar(QStringLiteral("SELECT string_agg(motivo, ' / ') FROM kaldo_pcp.lote_entrada_nao_impressa WHERE numero_caixa = '%1'")
                          .arg(numero));
    }
    static QString mensagem(const QString& porta, const QString& estado) {
        return QStringLiteral("20|1|Problemas na impressora ") + porta + QStringLiteral(": ") + estado + QStringLiteral("!");
    }

    QTemporaryDir tmp;
    std::shared_ptr<labels::EtiquetaZPL> renderizador;
};

TEST_F(RenderPrinterStatus, PrinterNotReadyBeforeTheLabelRecordsNoBox) {
    struct Caso {
        const char* nome;
        QStringList modo;
        const char* comando;
        QString estado;
        double layout;
        // Cases stand 100 apart because each one uses its base, base + 1 and base + 10, and the
        // boxes are counted by number.
        qint64 sequencia;
    } casos[] = {
        {"out of labels, silent", {}, "paper-out", QStringLiteral("Impressora não responde"), 1, 9100},
        {"out of labels, answering", {QStringLiteral("--status-when-faulted")}, "paper-out",
         QStringLiteral("Impressora sem etiquetas"), 2, 9200},
        {"head open", {}, "head-open", QStringLiteral("Impressora não responde"), 2, 9300},
        {"paused", {}, "pause", QStringLiteral("Impressora em pausa"), 1, 9400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // The board outlives a single printer, so it is cleared to keep an earlier case's state
        // out of this one.
        labels::printerStatusBoard().clear();
        testsupport::VirtualPrinter impressora(c.modo);
        // A first box: the printer answers and prints.
        nextBoxNumber(c.sequencia);
        imprime(caixa(impressora.portName(), c.layout));
        // This box also matters to the silent cases: a printer that has never answered a status
        // request is still printed to, as the last test shows.
        ASSERT_EQ(caixas(numeroDaCaixa(c.sequencia)), 1);
        ASSERT_EQ(impressora.printed().size(), 1);

        SetUp();
        // The reply confirms that the fault is in force before the next box is sent.
        ASSERT_TRUE(impressora.control(QString::fromLatin1(c.comando)).startsWith(QLatin1String("state ")));
        nextBoxNumber(c.sequencia + 1);
        TEtiqueta e = caixa(impressora.portName(), c.layout);
        // The run goes on after a label the printer refused, as after any print failure.
        e.qtdEtiquetas = 2;
        imprime(e);
        const QString numero = numeroDaCaixa(c.sequencia + 1);
        EXPECT_EQ(caixas(numero), 0);
        EXPECT_EQ(motivo(numero), QString()) << "no box was recorded to undo";
        // Two labels give two equal messages; a run that stopped at the first refusal would show
        // one.
        EXPECT_EQ(screen->messages(), (Strings{mensagem(impressora.portName(), c.estado), mensagem(impressora.portName(), c.estado)}));
        EXPECT_EQ(screen->count(QStringLiteral("MostraConfirmacao")), 0);
        // The one job is the first box's, so neither refused label reached the printer.
        EXPECT_EQ(impressora.jobCount(), 1);

        // Mended, the next box prints.
        SetUp();
        impressora.control(QStringLiteral("ready"));
        nextBoxNumber(c.sequencia + 10);
        imprime(caixa(impressora.portName(), c.layout));
        EXPECT_EQ(caixas(numeroDaCaixa(c.sequencia + 10)), 1);
        EXPECT_TRUE(screen->messages().empty());
        EXPECT_EQ(impressora.printed().size(), 2);
    }
}

TEST_F(RenderPrinterStatus, PauseDuringTheLabelCancelsItAndUndoesTheBox) {
    for (double layout : {1.0, 2.0}) {
        SCOPED_TRACE(layout);
        SetUp();
        labels::printerStatusBoard().clear();
        // Two seconds a label: time to press pause while it is inside.
        testsupport::VirtualPrinter impressora({QStringLiteral("--drain-rate"), QStringLiteral("0.5")});
        // Shows the printer ready beforehand, so the pause below is the only fault.
        ASSERT_EQ(labels::PrinterReadiness::check(impressora.portName(), labels::PrinterTimeouts::fromSettings()).kind,
                  labels::PrinterReadiness::Kind::Ready);
        const qint64 sequencia = layout == 1.0 ? 9600 : 9700;
        nextBoxNumber(sequencia);
        // At 0.5 labels a second a label takes 2 s, so a pause at 400 ms should land inside it.
        // Keep fatal assertions out until the join: returning early would destroy a running thread
        // and end the program.
        std::thread operador([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            impressora.control(QStringLiteral("pause"));
        });
        imprime(caixa(impressora.portName(), layout));
        operador.join();
        const QString numero = numeroDaCaixa(sequencia);
        EXPECT_EQ(caixas(numero), 0);
        // Unlike a refusal before the label, the box had been recorded, so its number stays with a
        // motive.
        EXPECT_EQ(motivo(numero), QStringLiteral("04-Impressora em pausa"));
        EXPECT_EQ(screen->messages(), Strings{mensagem(impressora.portName(), QStringLiteral("Impressora em pausa"))});
        EXPECT_FALSE(impressora.waitLine(QStringLiteral("cancelled job 1 label 1")).isEmpty());
        // Nothing comes out once the printer goes on.
        impressora.control(QStringLiteral("ready"));
        // Longer than the 2 s one label needs, so a label still held would have come out by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        EXPECT_TRUE(impressora.printed().isEmpty());
    }
}

TEST_F(RenderPrinterStatus, PrinterWithoutStatusPrintsAsBefore) {
    // Cleared once, outside the loop, so the second box runs with whatever the first one left on
    // the board.
    labels::printerStatusBoard().clear();
    testsupport::VirtualPrinter antiga({QStringLiteral("--no-status")});
    for (qint64 sequencia : {9800, 9801}) {
        SetUp();
        nextBoxNumber(sequencia);
        imprime(caixa(antiga.portName(), 1));
        EXPECT_EQ(caixas(numeroDaCaixa(sequencia)), 1);
        EXPECT_TRUE(screen->messages().empty());
        const std::optional<QByteArray> job = antiga.nextJob();
        ASSERT_TRUE(job.has_value());
        // ^XA opens a ZPL label, so the job must begin with the label itself.
        EXPECT_TRUE(job->startsWith("^XA")) << job->left(40).toStdString();
    }
}

}  // namespace
