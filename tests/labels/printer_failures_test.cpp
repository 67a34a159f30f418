// Every way a label can fail to reach its printer: the operator's message for each,
// the time-outs that keep a dead printer from holding the print lock, and nothing
// half-sent.
#include "printer_fixture.h"

#include "support/Pty.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using namespace labels;
using namespace printertest;

namespace {

const QByteArray kArquivo = QByteArrayLiteral("^XA\r\n^FO20,20^FDCox\xE3o^FS\r\n^XZ\r\n");
const QString kTexto = QStringLiteral("^XA^FO20,20^FDteste^FS^XZ");

QString abrirPorta(const QString& p) { return QStringLiteral("Problemas ao abrir a porta ") + p + QStringLiteral(" da impressora !"); }
QString abrirConexao(const QString& p) {
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + p + QStringLiteral(" da impressora !");
}
const QString kEnviar = QStringLiteral("Problemas ao enviar dados para a impressora !");
const QString kFechar = QStringLiteral("Problemas ao fechar a conexão com a impressora !");
const QString kMotivoPodeSair =
    QStringLiteral("04-Falha na impressão - a etiqueta ainda pode sair na impressora e deve ser descartada");

// A TCP port whose accept queue is full: connections neither complete nor fail.
class PortaSemResposta {
public:
    PortaSemResposta() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 0);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Queue connections until one hangs.
        for (int i = 0; i < 16; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_clients << c;
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) {
                m_full = true;
                break;
            }
        }
    }
    ~PortaSemResposta() {
        for (int c : std::as_const(m_clients))
            ::close(c);
        ::close(m_listen);
    }
    bool full() const { return m_full; }
    QString portName() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

private:
    int m_listen = -1;
    quint16 m_port = 0;
    bool m_full = false;
    QList<int> m_clients;
};

struct Falha {
    const char* nome;
    std::function<QString()> porta;  // set up the failing printer, give its port name
    QList<QString> mensagens;        // "{porta}" stands for the port name
    QByteArray etiqueta = kArquivo;
    // The printer took the label and never confirmed it: it may still come out.
    bool podeSair = false;
};

class PrinterFailures : public SpoolerSuite {
protected:
    void SetUp() override {
        SpoolerSuite::SetUp();
        qputenv("KALDO_PRINTER_CONNECT_MS", "300");
        qputenv("KALDO_PRINTER_WRITE_MS", "300");
    }

    // Runs the label file and the label text through the failing port: the file's
    // messages (font 20, sound) and failure, the text's error; both within the
    // time-outs.
    void confere(const Falha& f) {
        SCOPED_TRACE(f.nome);
        const QString p = f.porta();
        const QString arquivo = path(QStringLiteral("etiqueta.prn"));
        writeFile(arquivo, f.etiqueta);
        msgs.lista.clear();
        bool som = false;
        QElapsedTimer relogio;
        relogio.start();
        FalhaImpressao falha;
        EXPECT_FALSE(EnviaArquivoPorta(arquivo, p, som, msgs.passo(), &falha));
        EXPECT_EQ(falha.podeSair(), f.podeSair);
        // The box's undo says whether the label may still come out.
        EXPECT_EQ(str(falha.motivo()), str(f.podeSair ? kMotivoPodeSair : QStringLiteral("04-Falha na impressão")));
        EXPECT_LT(relogio.elapsed(), 4000);
        EXPECT_TRUE(som);
        QList<Mensagem> esperadas;
        for (QString m : f.mensagens)
            esperadas.append({m.replace(QLatin1String("{porta}"), p), 20, true});
        EXPECT_EQ(msgs.lista, esperadas);

        relogio.restart();
        try {
            EnviaTextoImpressora(QString::fromLatin1(f.etiqueta), p);
            ADD_FAILURE() << "no error for the label text";
        } catch (const ImpressoraErro& e) {
            const QString esperada = f.podeSair ? abrirConexao(p) + QStringLiteral("\r") + textoEtiquetaPodeSair()
                                                : abrirConexao(p);
            EXPECT_EQ(str(e.message()), str(esperada));
            EXPECT_STREQ(e.what(), esperada.toStdString().c_str());
            EXPECT_EQ(e.falha().podeSair(), f.podeSair);
            if (f.podeSair)
                EXPECT_EQ(str(e.falha().motivo()), str(kMotivoPodeSair));
        }
        EXPECT_LT(relogio.elapsed(), 4000);
    }
};

TEST_F(PrinterFailures, PortsThatCannotBeOpened) {
    QDir(tmp.path()).mkdir(QStringLiteral("pasta"));
    const QList<Falha> casos = {
        {"port name is a folder", [&] { return path(QStringLiteral("pasta")); }, {abrirPorta("{porta}")}},
        {"folder that does not exist", [] { return QStringLiteral("/nao-existe-kaldo/etiqueta.prn"); }, {abrirPorta("{porta}")}},
        {"parallel port without device",
         [] {
             qunsetenv("KALDO_LPT9");
             return QStringLiteral("LPT9");
         },
         {abrirPorta("{porta}")}},
        {"serial port without device",
         [&] {
             qputenv("KALDO_COM7", path(QStringLiteral("sem-tty")).toLocal8Bit());
             return QStringLiteral("COM7");
         },
         {abrirPorta("{porta}")}},
        {"network printer without port number", [] { return QStringLiteral("tcp://127.0.0.1"); }, {abrirPorta("{porta}")}},
    };
    for (const Falha& f : casos)
        confere(f);
    // An absent device is never created as a file.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sem-tty"))));
    qunsetenv("KALDO_COM7");
}

TEST_F(PrinterFailures, NetworkPrinterThatRefusesResetsOrStopsReading) {
    // A printer that took bytes and went silent may print them when it thaws.
    const QString kEnviarPodeSair = kEnviar + QStringLiteral("\r") +
                                    QStringLiteral("A etiqueta ainda pode sair na impressora: descarte-a, a caixa não foi registrada.");
    testsupport::VirtualPrinter recusa({QStringLiteral("--refuse")});
    testsupport::VirtualPrinter reset({QStringLiteral("--reset-after"), QStringLiteral("10")});
    testsupport::VirtualPrinter parada({QStringLiteral("--stop-reading")});
    PortaSemResposta semResposta;
    ASSERT_TRUE(semResposta.full());
    // Bigger than what the kernel buffers between the two ends.
    const QByteArray grande = "^XA^FO20,20^GFA,0,0,0," + QByteArray(8 * 1024 * 1024, 'F') + "^FS^XZ";
    const QList<Falha> casos = {
        {"refused", [&] { return recusa.portName(); }, {abrirPorta("{porta}")}},
        {"no answer to the connection", [&] { return semResposta.portName(); }, {abrirPorta("{porta}")}},
        {"reset during the job", [&] { return reset.portName(); }, {kEnviar}},
        {"reset during a big job", [&] { return reset.portName(); }, {kEnviar}, grande},
        // A small job the kernel acknowledged for it is printed (the end-of-job rule);
        // a big one that is never acknowledged may still come out.
        {"stops reading a big job", [&] { return parada.portName(); }, {kEnviarPodeSair}, grande, true},
    };
    for (const Falha& f : casos)
        confere(f);
}

TEST_F(PrinterFailures, WriteFailuresStillCloseThePort) {
    // /dev/full opens and refuses every byte.
    confere({"device full", [] { return QStringLiteral("/dev/full"); }, {kEnviar}});
    // A serial printer that takes nothing (its side of the line is never read).
    testsupport::Pty linha;
    qputenv("KALDO_COM4", linha.slavePath().toLocal8Bit());
    const QByteArray grande = "^XA^FO20,20^GFA,0,0,0," + QByteArray(1024 * 1024, 'F') + "^FS^XZ";
    confere({"serial printer that stops reading", [] { return QStringLiteral("COM4"); }, {kEnviar}, grande});
    qunsetenv("KALDO_COM4");
}

TEST_F(PrinterFailures, SpoolerThatCannotBeReached) {
    const QByteArray antes = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", path(QStringLiteral("sem-cupsd.sock")).toLocal8Bit());
    confere({"raw job", [] { return QStringLiteral("GENERIC"); }, {abrirConexao("{porta}")}});
    // The spooler itself cannot be reached: the route failed, not a port.
    confere({"text device", [] { return QStringLiteral("TSPRN"); }, {abrirConexao("{porta}")}});
    confere({"label file on PRN", [] { return QStringLiteral("PRN"); }, {abrirConexao("{porta}")}});
    try {
        EnviaTextoImpressora(kTexto, QStringLiteral("PRN"));
        ADD_FAILURE() << "no error for PRN";
    } catch (const ImpressoraErro& e) {
        EXPECT_EQ(str(e.message()), str(abrirConexao(QStringLiteral("PRN"))));
    }
    EXPECT_FALSE(EnviaRawImpressora(QStringLiteral("GENERIC"), kTexto));
    qputenv("CUPS_SERVER", antes);
}

TEST_F(PrinterFailures, SpoolerWithoutDefaultOrRoomForTheJob) {
    // A second spooler: one queue, no default, and documents of at most 4 KB.
    testsupport::PrivateCups pequeno({QStringLiteral("LimitRequestBody 4096")});
    pequeno.addRawQueue(QStringLiteral("OUTRA"), QStringLiteral("socket://127.0.0.1:%1").arg(escritorio->port()));
    const int antes = lastJob().id;

    // No queue named like the fragment and no current printer.
    confere({"raw job without printer", [] { return QStringLiteral("GENERIC"); }, {abrirConexao("{porta}")}});
    confere({"text device without printer", [] { return QStringLiteral("TSPRN"); }, {abrirConexao("{porta}")}});

    // The spooler turns the job down only once it has it all: closing fails, and no
    // job is left to print.
    labels::spooler::setCurrentPrinter(QStringLiteral("OUTRA"));
    const QByteArray grande = "^XA^FO20,20^FD" + QByteArray(16 * 1024, 'x') + "^FS^XZ";
    confere({"text job refused", [] { return QStringLiteral("TSPRN"); }, {kFechar}, grande});
    const JobInfo job = lastJob();
    EXPECT_GT(job.id, antes);
    EXPECT_TRUE(job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED) << job.state;
}

TEST_F(PrinterFailures, LabelFileThatCannotBeReadSendsNothing) {
    QDir(tmp.path()).mkdir(QStringLiteral("pasta.prn"));
    struct {
        const char* nome;
        QString arquivo;
        QString mensagem;
    } casos[] = {
        {"a folder", path(QStringLiteral("pasta.prn")),
         QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(path(QStringLiteral("pasta.prn")))},
        // Opens, then fails on the first read.
        {"read error", QStringLiteral("/proc/self/mem"), QStringLiteral("Problemas ao ler o arquivo de impressão \"/proc/self/mem\"!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        msgs.lista.clear();
        bool som = false;
        EXPECT_FALSE(EnviaArquivoPorta(c.arquivo, QStringLiteral("saida.out"), som, msgs.passo()));
        EXPECT_TRUE(som);
        EXPECT_EQ(msgs.lista, (QList<Mensagem>{{c.mensagem, 20, true}}));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("saida.out"))));
    }
}

TEST_F(PrinterFailures, AfterAFailureTheNextLabelGoesThrough) {
    // Nothing of a failed job lingers: the flag starts clear and the printer works.
    bool som = true;
    writeFile(path(QStringLiteral("etiqueta.prn")), kArquivo);
    EXPECT_FALSE(EnviaArquivoPorta(path(QStringLiteral("etiqueta.prn")), QStringLiteral("/dev/full"), som, msgs.passo()));
    EXPECT_TRUE(som);
    EXPECT_TRUE(EnviaArquivoPorta(path(QStringLiteral("etiqueta.prn")), zebra->portName(), som, msgs.passo()));
    EXPECT_FALSE(som);
    EXPECT_EQ(str(zebra->nextJob()), "^XA^FO20,20^FDCox\xE3o^FS^XZ\r\n");
}

}  // namespace
