// When a label sent to a network printer counts as printed: every byte acknowledged
// and no reset within the grace time, whether the printer closes its side or keeps
// the connection open; refusals, resets and bytes that are never acknowledged fail,
// each as its own kind.
#include "printer_fixture.h"

#include "labels/PrinterOutput.h"

#include <QElapsedTimer>

using namespace labels;
using namespace printertest;

namespace {

const QByteArray kArquivo = QByteArrayLiteral("^XA\r\n^FO20,20^FDCox\xE3o^FS\r\n^XZ\r\n");

class PrinterEndOfJob : public SpoolerSuite {
protected:
    void SetUp() override {
        SpoolerSuite::SetUp();
        // Long enough that waiting for it would show.
        qputenv("KALDO_PRINTER_WRITE_MS", "3000");
        qputenv("KALDO_PRINTER_GRACE_MS", "200");
    }
    void TearDown() override {
        qunsetenv("KALDO_PRINTER_GRACE_MS");
        SpoolerSuite::TearDown();
    }
};

TEST_F(PrinterEndOfJob, PrinterThatKeepsItsConnectionOpenPrintsEveryLabel) {
    testsupport::VirtualPrinter aberta({QStringLiteral("--keep-open")});
    const QString arquivo = path(QStringLiteral("etiqueta.prn"));
    writeFile(arquivo, kArquivo);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        bool som = true;
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_TRUE(EnviaArquivoPorta(arquivo, aberta.portName(), som, msgs.passo()));
        // The grace time, not the write time-out.
        EXPECT_LT(relogio.elapsed(), 1500);
        EXPECT_FALSE(som);
        EXPECT_TRUE(msgs.lista.isEmpty());
        EXPECT_EQ(str(aberta.nextJob()), "^XA^FO20,20^FDCox\xE3o^FS^XZ\r\n");
    }
    EXPECT_NO_THROW(EnviaTextoImpressora(QStringLiteral("^XA^FDtexto^FS^XZ"), aberta.portName()));
    EXPECT_EQ(str(aberta.nextJob()), "^XA^FDtexto^FS^XZ\r\n");
}

TEST_F(PrinterEndOfJob, PrinterThatClosesEndsTheJobAtOnce) {
    testsupport::VirtualPrinter fecha;
    const QString arquivo = path(QStringLiteral("etiqueta.prn"));
    writeFile(arquivo, kArquivo);
    bool som = true;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(EnviaArquivoPorta(arquivo, fecha.portName(), som, msgs.passo()));
    // Its close ends the job: no grace time is waited.
    EXPECT_LT(relogio.elapsed(), 150);
    EXPECT_EQ(str(fecha.nextJob()), "^XA^FO20,20^FDCox\xE3o^FS^XZ\r\n");
}

TEST_F(PrinterEndOfJob, EachWayAJobEndsIsItsOwnResult) {
    qputenv("KALDO_PRINTER_WRITE_MS", "400");
    testsupport::VirtualPrinter aberta({QStringLiteral("--keep-open")});
    testsupport::VirtualPrinter fecha;
    testsupport::VirtualPrinter recusa({QStringLiteral("--refuse")});
    testsupport::VirtualPrinter reset({QStringLiteral("--reset-after"), QStringLiteral("10")});
    testsupport::VirtualPrinter parada({QStringLiteral("--stop-reading")});
    const QByteArray etiqueta = "^XA^FO20,20^FDteste^FS^XZ\r\n";
    // More than the kernel holds between the two ends: part of it is never acknowledged.
    const QByteArray grande = "^XA^FO20,20^GFA,0,0,0," + QByteArray(8 * 1024 * 1024, 'F') + "^FS^XZ";
    struct {
        const char* nome;
        QString porta;
        QByteArray dados;
        bool ok;
        PrinterFault falha;
    } casos[] = {
        {"keeps the connection open", aberta.portName(), etiqueta, true, PrinterFault::None},
        {"closes after the job", fecha.portName(), etiqueta, true, PrinterFault::None},
        // Takes the bytes into its buffer and says nothing: like a printer that keeps
        // its connection open, it has them.
        {"stops reading a small job", parada.portName(), etiqueta, true, PrinterFault::None},
        {"refuses", recusa.portName(), etiqueta, false, PrinterFault::NotOpened},
        {"resets after the bytes", reset.portName(), etiqueta, false, PrinterFault::Reset},
        {"resets during a big job", reset.portName(), grande, false, PrinterFault::Reset},
        {"stops reading a big job", parada.portName(), grande, false, PrinterFault::Unconfirmed},
        {"keeps the connection open, big job", aberta.portName(), grande, true, PrinterFault::None},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto saida = portOutput(c.porta, PrinterTimeouts::fromSettings());
        const bool ok = saida->open() && saida->write(c.dados) && saida->finish();
        saida->close();
        EXPECT_EQ(ok, c.ok) << saida->error().toStdString();
        EXPECT_EQ(saida->fault(), c.falha) << saida->error().toStdString();
    }
}

}  // namespace
