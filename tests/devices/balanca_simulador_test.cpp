// The scale-sim program end to end: its frames on a pseudo-terminal, a TCP port and
// the scale file, read by the station's weighing engine.
#include "devices/ArquivoBalanca.h"
#include "devices/RotinaBalanca.h"
#include "devices/RotinaBalancaQuadro.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

using namespace devices;

namespace {

// KALDO_BINARY_DIR is tried first, then the path relative to the test executable. An empty result
// means neither place holds an executable scale-sim. The fixture turns that into a skip, while the
// reader test, which has no fixture, fails when inicia cannot start it.
QString programa() {
    QStringList candidatos;
    const QString bin = qEnvironmentVariable("KALDO_BINARY_DIR");
    if (!bin.isEmpty())
        candidatos << bin + QStringLiteral("/apps/scale-sim/scale-sim");
    candidatos << QCoreApplication::applicationDirPath() + QStringLiteral("/../apps/scale-sim/scale-sim");
    for (const QString& c : candidatos)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

// The weight limit here is 1; the scale file test raises it to 5 on its own copy because its
// readings sit around 10.
ContextoPesagem contexto() {
    ContextoPesagem c;
    c.produtoExibido = c.produtoAberto = c.produtoInformado = true;
    c.limite_peso = 1;
    c.validaPesoMinimoMaximo = true;
    return c;
}

// Starts the simulator and returns the first line it prints ("PTY /dev/pts/N" ...).
struct Simulador {
    QProcess processo;
    QString endereco;

    // Waits up to 10 s for the process and up to 10 s more for its first line. Only that line is
    // consumed: whatever follows stays buffered in processo, where the test with several scales
    // picks up the other addresses.
    bool inicia(const QStringList& args) {
        processo.start(programa(), args);
        if (!processo.waitForStarted(10000))
            return false;
        QDeadlineTimer prazo(10000);
        // Output can arrive with half a line, so the wait repeats until a whole one is there. The
        // remaining time may run down to 0 between the check and the call, hence the minimum of 1
        // ms.
        while (!processo.canReadLine() && !prazo.hasExpired())
            processo.waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())));
        endereco = QString::fromLatin1(processo.readLine()).trimmed();
        return !endereco.isEmpty();
    }
    ~Simulador() {
        // A failed ASSERT leaves the test early, and this still ends the program. Waiting after
        // the kill lets the process finish before the QProcess member is destroyed.
        processo.kill();
        processo.waitForFinished(5000);
    }
};

// Packets as the station's splitter cuts them: start through stop character.
struct Divisor {
    // The tests fill this struct by position, as {start, stop, {}}, so the order of the members
    // matters.
    char inicio, fim;
    QByteArray buffer;
    // Carries an unfinished packet over to the next call. With start \x02 and stop \r, "x\x02PS
    // 00" returns nothing and keeps "\x02PS 00"; then "7500\r\x02P" returns "\x02PS 007500\r" and
    // keeps "\x02P".
    QList<QByteArray> acrescenta(const QByteArray& dados) {
        buffer += dados;
        QList<QByteArray> pacotes;
        for (;;) {
            const qsizetype a = buffer.indexOf(inicio);
            // With no start character in the buffer, nothing held can belong to a packet, so it is
            // dropped instead of piling up.
            if (a < 0) { buffer.clear(); break; }
            // Searching from a + 1 keeps the start character from being taken for its own stop
            // when a protocol uses the same character for both.
            const qsizetype b = buffer.indexOf(fim, a + 1);
            // Noise ahead of the start goes, but the open packet stays until its stop character
            // arrives.
            if (b < 0) { buffer.remove(0, a); break; }
            pacotes << buffer.mid(a, b - a + 1);
            buffer.remove(0, b + 1);
        }
        return pacotes;
    }
};

// One wait and one read of at most 512 bytes. A timeout, a poll error and a failed read all come
// back empty, so callers loop against their own deadline and let Divisor join the pieces.
QByteArray lePty(int fd, int esperaMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, esperaMs) <= 0)
        return {};
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

}  // namespace

class BalancaSimulador : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here, so without the program neither the script is written nor the
    // test body run.
    void SetUp() override {
        if (programa().isEmpty())
            GTEST_SKIP() << "scale-sim is not built";
        ASSERT_TRUE(roteiro.isValid());
        caminhoRoteiro = roteiro.filePath(QStringLiteral("roteiro.txt"));
        // The local file is flushed and closed when SetUp ends, before a test starts the simulator
        // that reads it.
        QFile f(caminhoRoteiro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two empty readings, three moving ones, then a long run of the same stable weight, so the
        // engine has plenty of equal readings to confirm. The protocol tests expect 4.321 as the
        // last weight shown.
        f.write("# an empty scale, then a box settling on it\n0 s x2\n4.321 m x3\n4.321 s x1000\n");
    }
    QTemporaryDir roteiro;
    QString caminhoRoteiro;
};

TEST_F(BalancaSimulador, SerialProtocolsOnAPseudoTerminal) {
    for (const char* nome : {"generic", "lider", "toledo", "libratek", "digitron"}) {
        SCOPED_TRACE(nome);
        const ProtocoloBalanca p = *QuadroBalanca::protocoloDoNome(QString::fromLatin1(nome));
        // Declared inside the loop so that each protocol gets a fresh process, ended before the
        // next one starts.
        Simulador sim;
        ASSERT_TRUE(sim.inicia({QStringLiteral("--protocol"), QString::fromLatin1(nome), QStringLiteral("--script"),
                                caminhoRoteiro, QStringLiteral("--interval"), QStringLiteral("5")}));
        ASSERT_TRUE(sim.endereco.startsWith(QStringLiteral("PTY /dev/"))) << qPrintable(sim.endereco);
        // mid(4) drops the "PTY " tag, so "PTY /dev/pts/3" opens /dev/pts/3. O_NOCTTY keeps it
        // from becoming the test's controlling terminal, and O_NONBLOCK leaves the waiting to
        // poll.
        const int fd = ::open(qPrintable(sim.endereco.mid(4)), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);

        const ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(p);
        RotinaBalanca rotina;
        rotina.configurar(cfg);
        rotina.estado().pesagemAtiva = true;
        rotina.estado().Nova_Pesagem = true;  // production started
        // Start and stop come from the same configuration the engine was given, so packets are cut
        // the way this protocol frames them.
        Divisor divisor{char(cfg.CaracterInicio), char(cfg.CaracterFim), {}};
        bool confirmavel = false;
        // No script line gives -1, so this value left at the end means no weight was ever shown.
        double ultimo = -1;
        QDeadlineTimer prazo(15000);
        while (!confirmavel && !prazo.hasExpired()) {
            for (const QByteArray& pacote : divisor.acrescenta(lePty(fd, 200))) {
                const ResultadoLeitura r = rotina.ComDataPacketBalancaPacket(QString::fromLatin1(pacote), contexto());
                if (r.exibePeso)
                    ultimo = r.pesoLiquido;
                // An unset confirmation and a false one both compare unequal to true. Once set,
                // the flag stays set even if a later packet of the same batch does not confirm.
                confirmavel = confirmavel || r.confirmacao == std::optional<bool>(true);
            }
        }
        ::close(fd);
        EXPECT_TRUE(confirmavel);
        EXPECT_DOUBLE_EQ(ultimo, 4.321);
    }
}

TEST_F(BalancaSimulador, RequestDrivenScaleAnswersTheRequestCharacter) {
    QFile f(caminhoRoteiro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The two lines carry different weights, so 7.25 at the end can only have come from the first.
    f.write("7.25 m\n8 s\n");
    f.close();
    Simulador sim;
    // The reading under test is a moving one; with the wobble at 0 its weight can be compared with
    // exactly 7.25.
    ASSERT_TRUE(sim.inicia({QStringLiteral("--protocol"), QStringLiteral("request"), QStringLiteral("--script"),
                            caminhoRoteiro, QStringLiteral("--wobble"), QStringLiteral("0")}));
    const int fd = ::open(qPrintable(sim.endereco.mid(4)), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Pedido);
    RotinaBalanca rotina;
    rotina.configurar(cfg);
    rotina.estado().pesagemAtiva = true;
    rotina.estado().Nova_Pesagem = true;
    Divisor divisor{char(cfg.CaracterInicio), char(cfg.CaracterFim), {}};

    EXPECT_TRUE(lePty(fd, 100).isEmpty());  // silent until asked
    const char pedido = char(cfg.ComandoLeituraPrix);
    ASSERT_EQ(::write(fd, &pedido, 1), 1);
    QList<QByteArray> pacotes;
    QDeadlineTimer prazo(10000);
    // The answer may come in several pieces; divisor keeps the partial frame between turns.
    while (pacotes.isEmpty() && !prazo.hasExpired())
        pacotes = divisor.acrescenta(lePty(fd, 200));
    ::close(fd);
    // One request character must bring one frame, not a running stream.
    ASSERT_EQ(pacotes.size(), 1);
    const ResultadoLeitura r = rotina.ComDataPacketBalancaPacket(QString::fromLatin1(pacotes.first()), contexto());
    EXPECT_TRUE(r.confirmarPedido);
    EXPECT_DOUBLE_EQ(rotina.estado().Peso_Gravar, 7.25);  // first reading of the script, stable or not
}

// Unlike the pseudo-terminal test, no Divisor is used: the raw socket bytes go to
// ssClientBalancaRead, which cuts the packets itself and may return several readings for one call.
TEST_F(BalancaSimulador, EveryProtocolOverTcp) {
    for (const char* nome : {"generic", "lider", "toledo", "libratek", "digitron"}) {
        SCOPED_TRACE(nome);
        const ProtocoloBalanca p = *QuadroBalanca::protocoloDoNome(QString::fromLatin1(nome));
        Simulador sim;
        ASSERT_TRUE(sim.inicia({QStringLiteral("--tcp"), QStringLiteral("--protocol"), QString::fromLatin1(nome),
                                QStringLiteral("--script"), caminhoRoteiro, QStringLiteral("--interval"),
                                QStringLiteral("5")}));
        ASSERT_TRUE(sim.endereco.startsWith(QStringLiteral("TCP 127.0.0.1:"))) << qPrintable(sim.endereco);
        QTcpSocket so;
        so.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.endereco.section(QLatin1Char(':'), 1).toUInt()));
        ASSERT_TRUE(so.waitForConnected(10000));

        RotinaBalanca rotina;
        rotina.configurar(QuadroBalanca::configuracaoPadrao(p));
        rotina.estado().pesagemAtiva = true;
        rotina.estado().Nova_Pesagem = true;
        double ultimo = -1;
        bool confirmavel = false;
        QDeadlineTimer prazo(15000);
        while (!confirmavel && !prazo.hasExpired()) {
            // A short wait instead of one long one lets the loop look at its deadline again.
            if (!so.waitForReadyRead(200))
                continue;
            for (const ResultadoLeitura& r : rotina.ssClientBalancaRead(so.readAll(), contexto())) {
                if (r.exibePeso)
                    ultimo = r.pesoLiquido;
                confirmavel = confirmavel || r.confirmacao == std::optional<bool>(true);
            }
        }
        EXPECT_TRUE(confirmavel);
        EXPECT_DOUBLE_EQ(ultimo, 4.321);
    }
}

TEST_F(BalancaSimulador, FurtherScalesInOneProgramShareTheReadings) {
    Simulador sim;
    ASSERT_TRUE(sim.inicia({QStringLiteral("--also"), QStringLiteral("toledo"), QStringLiteral("--also"),
                            QStringLiteral("digitron"), QStringLiteral("--interval"), QStringLiteral("5")}));
    // Each scale prints its own address line, the main one first and then the --also ones in
    // order, so index 1 is the Toledo scale. inicia has already taken the first line.
    QStringList enderecos{sim.endereco};
    QDeadlineTimer prazo(10000);
    while (enderecos.size() < 3 && !prazo.hasExpired()) {
        // Lines that are already buffered are taken before waiting; a wait for new output would
        // otherwise use up its 200 ms with an address at hand.
        if (!sim.processo.canReadLine())
            sim.processo.waitForReadyRead(200);
        else
            enderecos << QString::fromLatin1(sim.processo.readLine()).trimmed();
    }
    ASSERT_EQ(enderecos.size(), 3);
    // A reading typed once reaches every scale: the Toledo one sends it in its frame.
    sim.processo.write("7.5 s\n");
    ASSERT_TRUE(sim.processo.waitForBytesWritten(5000));
    ASSERT_TRUE(enderecos.at(1).startsWith(QStringLiteral("PTY /dev/")));
    const int fd = ::open(qPrintable(enderecos.at(1).mid(4)), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    Divisor divisor{'\x02', '\r', {}};
    bool viu = false;
    QDeadlineTimer ate(10000);
    // Frames of earlier readings may come first, so the loop looks for the expected one among
    // them. The frame holds the weight in thousandths on six digits: 7.5 becomes 007500.
    while (!viu && !ate.hasExpired())
        for (const QByteArray& pacote : divisor.acrescenta(lePty(fd, 200)))
            viu = viu || pacote == QByteArray("\x02PS 007500\r");
    ::close(fd);
    EXPECT_TRUE(viu);
}

// Readings pass through a file instead of a stream: the simulator writes one, Timer2Timer reads
// it, and the next turn expects the following reading of the script.
TEST_F(BalancaSimulador, ScaleFileIsRewrittenOnceTheStationTookIt) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("peso.txt"));
    QFile f(caminhoRoteiro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("0\n10\n10.05\n10\n");
    f.close();
    Simulador sim;
    ASSERT_TRUE(sim.inicia({QStringLiteral("--protocol"), QStringLiteral("file"), QStringLiteral("--file"), caminho,
                            QStringLiteral("--model"), QStringLiteral("LIDER"), QStringLiteral("--script"),
                            caminhoRoteiro, QStringLiteral("--interval"), QStringLiteral("5")}));
    EXPECT_EQ(sim.endereco, QStringLiteral("FILE ") + caminho);

    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Arquivo);
    // Must be the model given to the simulator with --model, so that both sides use the same file
    // format.
    cfg.Balanca = QStringLiteral("LIDER");
    RotinaBalanca rotina;
    rotina.configurar(cfg);
    ContextoPesagem ctx = contexto();
    ctx.limite_peso = 5;
    rotina.Liga(QString());  // the switch went on before the scale wrote anything
    const ArquivoBalanca arquivo(caminho);
    QList<bool> confirmacoes;
    for (int i = 0; i < 4; ++i) {
        // qWaitFor keeps the event loop running while it waits for the file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return arquivo.existe(); }, 10000));
        const ResultadoLeitura r = rotina.Timer2Timer(caminho, ctx);
        ASSERT_TRUE(r.exibePeso);
        confirmacoes << r.confirmaPesagemEstavel;
    }
    // The readings are 0, 10, 10.05 and 10 with a limit of 5. Three weights within 0.05 of each
    // other are needed here before the last one confirms.
    EXPECT_EQ(confirmacoes, (QList<bool>{false, false, false, true}));
}

// The reader mode: each line typed on its input is one scan on the pseudo-terminal,
// the code and CR, as the station's reader splitter expects it.
TEST(SimuladorLeitor, EachLineIsOneScanEndedByCarriageReturn) {
    Simulador sim;
    ASSERT_TRUE(sim.inicia({QStringLiteral("--reader")})) << qPrintable(programa());
    ASSERT_TRUE(sim.endereco.startsWith(QStringLiteral("PTY /dev/pts/"))) << qPrintable(sim.endereco);
    const int fd = ::open(qPrintable(sim.endereco.mid(4)), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    sim.processo.write("0000200303000041010001\n\n  4101  \n");
    QByteArray lido;
    QDeadlineTimer prazo(10000);
    // Without a running event loop, waitForBytesWritten is what pushes the typed lines into the
    // process. Two carriage returns mark the two scans expected.
    while (lido.count('\r') < 2 && !prazo.hasExpired()) {
        sim.processo.waitForBytesWritten(10);
        lido += lePty(fd, 100);
    }
    ::close(fd);
    // Three lines went in and two scans come out: the blank line sends nothing, and the spaces
    // around 4101 are removed.
    EXPECT_EQ(lido, QByteArray("0000200303000041010001\r4101\r"));
}

TEST_F(BalancaSimulador, WholeBoxComesOnSettlesIsHeldAndTakenOff) {
    Simulador sim;
    ASSERT_TRUE(sim.inicia({QStringLiteral("--tcp"), QStringLiteral("--protocol"), QStringLiteral("toledo"),
                            QStringLiteral("--interval"), QStringLiteral("5")}));
    QTcpSocket so;
    so.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.endereco.section(QLatin1Char(':'), 1).toUInt()));
    ASSERT_TRUE(so.waitForConnected(10000));
    // A box needs a weight; a bad line changes nothing.
    sim.processo.write("box -1\nbox 5.5 hold 3\n");
    ASSERT_TRUE(sim.processo.waitForBytesWritten(5000));
    Divisor divisor{'\x02', '\r', {}};
    QList<QByteArray> quadros;
    QDeadlineTimer prazo(10000);
    while (!prazo.hasExpired()) {
        if (so.waitForReadyRead(100))
            quadros += divisor.acrescenta(so.readAll());
        // Counted over all frames so far. The test for 3 comes before last(), which must not be
        // called on an empty list. The zero frame is needed as well, since it shows the box has
        // left.
        const qsizetype estaveis = quadros.count(QByteArray("\x02PS 005500\r"));
        if (estaveis == 3 && quadros.last() == QByteArray("\x02PS 000000\r"))
            break;
    }
    // Moving readings first, then the weight held for exactly three frames, then zero.
    const qsizetype primeiro = quadros.indexOf(QByteArray("\x02PS 005500\r"));
    // Fails both when no stable frame came (-1) and when nothing came before it (0), which also
    // keeps the index primeiro - 1 below in range.
    ASSERT_GT(primeiro, 0) << quadros.mid(0, 12).join(' ').toStdString();
    EXPECT_TRUE(quadros.at(primeiro - 1).startsWith("\x02PM ")) << quadros.at(primeiro - 1).toStdString();
    EXPECT_EQ(quadros.mid(primeiro, 3), QList<QByteArray>(3, QByteArray("\x02PS 005500\r")));
    ASSERT_GT(quadros.size(), primeiro + 3);
    EXPECT_EQ(quadros.at(primeiro + 3), QByteArray("\x02PS 000000\r"));

    QDeadlineTimer linhas(5000);
    QString saida;
    // bytesAvailable covers output that was already buffered and so brings no new signal.
    while (!saida.contains(QStringLiteral("box 1 off")) && !linhas.hasExpired())
        if (sim.processo.waitForReadyRead(100) || sim.processo.bytesAvailable())
            saida += QString::fromLatin1(sim.processo.readAll());
    // The box is number 1 although "box -1" was typed first, so a refused line does not use up a
    // number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("box 1 stable 5\\.500 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\n"))
                    .match(saida).hasMatch()) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("box 1 off "))) << saida.toStdString();
    // Standard error has its own buffer in QProcess, so reading standard output above did not
    // consume this message.
    EXPECT_TRUE(QString::fromLatin1(sim.processo.readAllStandardError()).contains(QStringLiteral("box needs a weight above 0")));
}
