// Where a label goes for each port name: network printer, file, serial and parallel
// devices, the spooler's raw and text jobs, and the current printer a raw job leaves.
#include "printer_fixture.h"

#include "labels/PrinterOutput.h"
#include "labels/Windows1252.h"
#include "support/Pty.h"

#include <QFileInfo>

using namespace labels;
using namespace printertest;

namespace {

// A rendered label file of three lines in the 8-bit code page ("Coxão ç"), the last
// two ending differently.
const QByteArray kArquivo = QByteArrayLiteral("^XA\r\n^FO20,20^FDCox\xE3o \xE7^FS\n^XZ\r\n");
// On a port: one line in the code page, then CR LF.
const QByteArray kNaPorta = QByteArrayLiteral("^XA^FO20,20^FDCox\xE3o \xE7^FS^XZ\r\n");
// As characters (text device, spooler): UTF-8.
const QByteArray kEmUtf8 = QByteArrayLiteral("^XA^FO20,20^FDCox\xC3\xA3o \xC3\xA7^FS^XZ");

// A label text with accents and non-Latin letters ("Coxão ç 牛肉").
const QString kTexto = QString::fromUtf8("^XA^FO20,20^FDCox\xC3\xA3o \xC3\xA7 \xE7\x89\x9B\xE8\x82\x89^FS^XZ");
const QByteArray kTextoUtf8 = QByteArrayLiteral("^XA^FO20,20^FDCox\xC3\xA3o \xC3\xA7 \xE7\x89\x9B\xE8\x82\x89^FS^XZ");

const QString kRaw = QStringLiteral("application/vnd.cups-raw");
const QString kTextPlain = QStringLiteral("text/plain");

enum class Onde {
    Rede,        // the ZEBRA virtual printer, straight over tcp://
    Arquivo,     // a file in the current folder (or the absolute path given)
    Serial,      // COM3 -> a pseudo-terminal
    Paralela,    // LPT2 -> an existing device file
    FilaZebra,   // spooler queue ZEBRA-GENERIC-1
    FilaPadrao,  // spooler queue ESCRITORIO, the default
};

struct Caso {
    const char* nome;
    QString porta;  // "{rede}" / "{arquivo}" are replaced
    Onde onde;
    QByteArray esperado;
    QString formato;  // spooler jobs only
    QString arquivo = {};
};

class PrinterRoutes : public SpoolerSuite {
protected:
    void SetUp() override {
        SpoolerSuite::SetUp();
        pty = std::make_unique<testsupport::Pty>();
        qputenv("KALDO_COM3", pty->slavePath().toLocal8Bit());
        writeFile(path(QStringLiteral("lp1")), {});
        qputenv("KALDO_LPT2", path(QStringLiteral("lp1")).toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("KALDO_COM3");
        qunsetenv("KALDO_LPT2");
        SpoolerSuite::TearDown();
    }

    QString porta(const Caso& c) const {
        QString p = c.porta;
        p.replace(QLatin1String("{rede}"), zebra->portName());
        p.replace(QLatin1String("{arquivo}"), path(QStringLiteral("etiqueta.out")));
        return p;
    }

    // What reached the destination of the case.
    QByteArray recebido(const Caso& c, const QString& portaUsada) {
        switch (c.onde) {
        case Onde::Rede:
        case Onde::FilaZebra:
            return zebra->nextJob().value_or(QByteArray("<no job>"));
        case Onde::FilaPadrao:
            return escritorio->nextJob().value_or(QByteArray("<no job>"));
        case Onde::Arquivo:
            return readFile(QFileInfo(portaUsada).isAbsolute() ? portaUsada : path(portaUsada));
        case Onde::Serial:
            return pty->readExactly(int(c.esperado.size()), 5000);
        case Onde::Paralela:
            return readFile(path(QStringLiteral("lp1")));
        }
        return {};
    }

    void confereFila(const Caso& c) {
        if (c.onde != Onde::FilaZebra && c.onde != Onde::FilaPadrao)
            return;
        const JobInfo job = lastJob();
        EXPECT_EQ(str(job.queue), c.onde == Onde::FilaZebra ? "ZEBRA-GENERIC-1" : "ESCRITORIO");
        EXPECT_EQ(str(job.format), str(c.formato));
        if (c.formato == kRaw) {
            EXPECT_EQ(str(job.title), "Spooler Document Name");
        }
    }

    std::unique_ptr<testsupport::Pty> pty;
};

TEST_F(PrinterRoutes, LabelFileGoesWhereItsPortNameSays) {
    const QList<Caso> casos = {
        {"network printer", QStringLiteral("{rede}"), Onde::Rede, kNaPorta, {}},
        {"absolute file", QStringLiteral("{arquivo}"), Onde::Arquivo, kNaPorta, {}},
        {"tsprn in lower case is a file", QStringLiteral("tsprn"), Onde::Arquivo, kNaPorta, {}},
        {"serial port", QStringLiteral("COM3"), Onde::Serial, kNaPorta, {}},
        {"parallel port", QStringLiteral("LPT2"), Onde::Paralela, kNaPorta, {}},
        // A label file keeps its code page (^CI27) on every route: "Coxão" stays 0xE3.
        {"generic in lower case", QStringLiteral("generic"), Onde::FilaZebra, kNaPorta.chopped(2), kRaw},
        {"GENERIC", QStringLiteral("GENERIC"), Onde::FilaZebra, kNaPorta.chopped(2), kRaw},
        {"TSPRN: text device", QStringLiteral("TSPRN"), Onde::FilaPadrao, kNaPorta, kTextPlain},
        {"PRN: text device", QStringLiteral("PRN"), Onde::FilaPadrao, kNaPorta, kTextPlain},
    };
    const QString arquivo = path(QStringLiteral("etiqueta.prn"));
    writeFile(arquivo, kArquivo);
    // An earlier, longer label in the output file is replaced whole.
    writeFile(path(QStringLiteral("etiqueta.out")), QByteArray(10000, 'z'));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        labels::spooler::setCurrentPrinter({});
        bool som = true;
        const QString p = porta(c);
        EXPECT_TRUE(EnviaArquivoPorta(arquivo, p, som, msgs.passo()));
        EXPECT_FALSE(som);
        EXPECT_EQ(str(recebido(c, p)), str(c.esperado));
        confereFila(c);
    }
    EXPECT_TRUE(msgs.lista.isEmpty());
}

TEST_F(PrinterRoutes, LabelTextGoesOutAsUtf8) {
    const QList<Caso> casos = {
        {"network printer", QStringLiteral("{rede}"), Onde::Rede, kTextoUtf8 + "\r\n", {}},
        {"absolute file", QStringLiteral("{arquivo}"), Onde::Arquivo, kTextoUtf8 + "\r\n", {}},
        {"prn in lower case is a file", QStringLiteral("prn"), Onde::Arquivo, kTextoUtf8 + "\r\n", {}},
        {"serial port", QStringLiteral("COM3"), Onde::Serial, kTextoUtf8 + "\r\n", {}},
        {"GENERIC: raw job, no line end", QStringLiteral("GENERIC"), Onde::FilaZebra, kTextoUtf8, kRaw},
        {"Generic", QStringLiteral("Generic"), Onde::FilaZebra, kTextoUtf8, kRaw},
        {"PRN: the system's printer, unfiltered", QStringLiteral("PRN"), Onde::FilaPadrao, kTextoUtf8 + "\r\n", kRaw},
        {"TSPRN: text device", QStringLiteral("TSPRN"), Onde::FilaPadrao, kTextoUtf8 + "\r\n", kTextPlain},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        labels::spooler::setCurrentPrinter({});
        const QString p = porta(c);
        EXPECT_NO_THROW(EnviaTextoImpressora(kTexto, p));
        EXPECT_EQ(str(recebido(c, p)), str(c.esperado));
        confereFila(c);
    }
}

TEST_F(PrinterRoutes, EmptyFileAndBlankTextSendNothing) {
    const int antes = lastJob().id;
    const QString vazio = path(QStringLiteral("vazio.prn"));
    writeFile(vazio, {});
    const QString soLinhas = path(QStringLiteral("linhas.prn"));
    writeFile(soLinhas, "\r\n\r\n");
    for (const QString& arquivo : {vazio, soLinhas}) {
        for (const QString& p : {QStringLiteral("saida.out"), QStringLiteral("GENERIC"), QStringLiteral("TSPRN")}) {
            SCOPED_TRACE((arquivo + " -> " + p).toStdString());
            bool som = true;
            EXPECT_TRUE(EnviaArquivoPorta(arquivo, p, som, msgs.passo()));
            EXPECT_FALSE(som);
        }
    }
    for (const QString& p : {QStringLiteral("saida.out"), QStringLiteral("GENERIC"), QStringLiteral("PRN")})
        EXPECT_NO_THROW(EnviaTextoImpressora(QStringLiteral(" \t\r\n "), p));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("saida.out"))));
    EXPECT_EQ(lastJob().id, antes);
    EXPECT_TRUE(msgs.lista.isEmpty());
}

TEST_F(PrinterRoutes, MissingFileFailsWithoutMessage) {
    bool som = false;
    EXPECT_FALSE(EnviaArquivoPorta(path(QStringLiteral("nao-existe.prn")), QStringLiteral("saida.out"), som, msgs.passo()));
    EXPECT_TRUE(som);
    EXPECT_TRUE(msgs.lista.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("saida.out"))));
}

TEST_F(PrinterRoutes, RawJobMovesTheCurrentPrinter) {
    const QString arquivo = path(QStringLiteral("etiqueta.prn"));
    writeFile(arquivo, kArquivo);
    bool som = false;

    // The current printer starts as the default queue.
    EXPECT_NO_THROW(EnviaTextoImpressora(QStringLiteral("^XA^FDum^FS^XZ"), QStringLiteral("TSPRN")));
    EXPECT_EQ(str(escritorio->nextJob()), "^XA^FDum^FS^XZ\r\n");

    // No queue contains the fragment: the current printer takes the job.
    EXPECT_TRUE(EnviaRawImpressora(QStringLiteral("NENHUMA-FILA"), QStringLiteral("^XA^FDdois^FS^XZ")));
    EXPECT_EQ(str(escritorio->nextJob()), "^XA^FDdois^FS^XZ");

    // A raw job to a queue named like the fragment makes it the current printer ...
    EXPECT_TRUE(EnviaRawImpressora(QStringLiteral("zebra-generic"), QStringLiteral("^XA^FDtres^FS^XZ")));
    EXPECT_EQ(str(zebra->nextJob()), "^XA^FDtres^FS^XZ");
    // ... for the text device of labels and texts, the system's printer, and raw
    // jobs whose fragment matches nothing.
    EXPECT_NO_THROW(EnviaTextoImpressora(QStringLiteral("^XA^FDquatro^FS^XZ"), QStringLiteral("TSPRN")));
    EXPECT_EQ(str(zebra->nextJob()), "^XA^FDquatro^FS^XZ\r\n");
    EXPECT_TRUE(EnviaArquivoPorta(arquivo, QStringLiteral("PRN"), som, msgs.passo()));
    EXPECT_EQ(str(zebra->nextJob()), str(kNaPorta));
    EXPECT_NO_THROW(EnviaTextoImpressora(QStringLiteral("^XA^FDcinco^FS^XZ"), QStringLiteral("PRN")));
    EXPECT_EQ(str(zebra->nextJob()), "^XA^FDcinco^FS^XZ\r\n");
    EXPECT_TRUE(EnviaRawImpressora(QStringLiteral("NENHUMA-FILA"), QStringLiteral("^XA^FDseis^FS^XZ")));
    EXPECT_EQ(str(zebra->nextJob()), "^XA^FDseis^FS^XZ");

    // The label file's own port name picks the queue: "generic" matches ZEBRA-GENERIC-1
    // even after another queue was chosen.
    labels::spooler::setCurrentPrinter(QStringLiteral("ESCRITORIO"));
    EXPECT_TRUE(EnviaArquivoPorta(arquivo, QStringLiteral("generic"), som, msgs.passo()));
    EXPECT_EQ(str(zebra->nextJob()), str(kNaPorta.chopped(2)));
    EXPECT_TRUE(msgs.lista.isEmpty());
}

TEST(PrinterCodePage, EightBitRouteTakesWindows1252) {
    struct {
        QString texto;
        QByteArray bytes;
    } casos[] = {
        {QString::fromUtf8("ç"), "\xE7"},
        {QString::fromUtf8("Ç"), "\xC7"},
        {QString::fromUtf8("€"), "\x80"},
        {QString::fromUtf8("“x”"), "\x93x\x94"},
        {QString::fromUtf8("牛"), "?"},
        {QString::fromUtf8("a😀b"), "a?b"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(toWindows1252(c.texto), c.bytes) << c.texto.toStdString();
    }
    // Every byte comes back as it was, the five the code page leaves undefined too.
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    EXPECT_EQ(toWindows1252(fromWindows1252(todos)), todos);
    EXPECT_EQ(fromWindows1252("\x80\xE7"), QString::fromUtf8("€ç"));
}

}  // namespace

namespace {

TEST(PrinterPorts, ParallelPortDevices) {
    qunsetenv("KALDO_LPT1");
    qunsetenv("KALDO_LPT3");
    qputenv("KALDO_LPT2", "/dev/usb/lp7");
    const struct {
        const char* porta;
        const char* device;
    } casos[] = {
        {"LPT1", "/dev/usb/lp0"}, {"lpt3", "/dev/usb/lp2"}, {"LPT2", "/dev/usb/lp7"},
        {"LPT0", ""},             {"LPT1:", ""},            {"LPT", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(str(lptDevicePath(QString::fromLatin1(c.porta))), c.device) << c.porta;
    qunsetenv("KALDO_LPT2");
}

}  // namespace
