// PORT.INI round trips, the reader port, and network scales on local TCP servers.
#include "core/PastaPrivada.h"
#include "devices/DataPacket.h"
#include "devices/IniFile.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"
#include "support/Pty.h"
#include "PortsFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace devices;
using portstest::PortsTest;
using testsupport::Pty;

namespace {

// Opened without QIODevice::Text, so the carriage returns survive for the checks on "\r\n". A file
// that cannot be opened reads as empty, and the expected text is then not found.
QString readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// test that called it.
void writeAll(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

}  // namespace

TEST_F(PortsTest, LocalFolderIsQuivernaInsideTemp) {
    // The call makes the folder as well as naming it, and the path ends in a slash.
    const QString folder = PastaTemporaria();
    EXPECT_EQ(folder, QDir(tmp.path()).filePath("QUIVERNA") + "/");
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(PortsTest, PortIniKeepsSectionsKeysAndValues) {
    SerialPort reader;
    // The object name becomes the section name in PORT.INI; a port without one is stored under
    // "[]".
    reader.setObjectName("ComPortLeitor");
    reader.setSettings({"COM2", 19200, 7, StopBits::OneAndHalf, Parity::Odd, FlowControl::Hardware});
    // Spelled out in full here; the call with the port alone, used for the scale below, must reach
    // the same file.
    GravaConfiguracaoPorta(&reader, "", kArquivoPortas);

    SerialPort scale;  // run-time scale ports have no name
    // 31250 is not one of the standard rates, so it is saved as BaudRate=Custom with the number in
    // CustomBaudRate.
    scale.setSettings({"COM4", 31250, 8, StopBits::Two, Parity::Space, FlowControl::Software});
    GravaConfiguracaoPorta(&scale);

    const QString text = readAll(iniPath());
    EXPECT_TRUE(text.contains("[ComPortLeitor]\r\nPort=COM2\r\nBaudRate=19200\r\nStopBits=1.5\r\nDataBits=7\r\n"
                              "Parity=Odd\r\nFlowControl=Hardware\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[]\r\nPort=COM4\r\nBaudRate=Custom\r\nCustomBaudRate=31250\r\nStopBits=2\r\n"
                              "DataBits=8\r\nParity=Space\r\nFlowControl=Software\r\n"))
        << text.toStdString();
    // section("[]", 0, 0) is the text ahead of the scale's header, that is the reader's section,
    // whose 19200 needs no custom key.
    EXPECT_FALSE(text.section("[]", 0, 0).contains("CustomBaudRate"));

    // Both sections read back whole.
    SerialPort reader2, scale2;
    reader2.loadSettings(iniPath(), "ComPortLeitor");
    scale2.loadSettings(iniPath(), "");
    EXPECT_EQ(reader2.settings(), reader.settings());
    EXPECT_EQ(scale2.settings(), scale.settings());

    // A standard rate written over a custom one drops CustomBaudRate.
    scale.setBaudRate(4800);
    GravaConfiguracaoPorta(&scale);
    // Loaded afresh from disk, so the checks see what was really saved.
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("", "BaudRate"), "4800");
    EXPECT_FALSE(ini.hasKey("", "CustomBaudRate"));
    // Lower-case names find [ComPortLeitor] and Port, and the reader's section has outlived the
    // second save of the scale.
    EXPECT_EQ(ini.value("comportleitor", "port"), "COM2");
}

TEST_F(PortsTest, PortIniReadsCaseInsensitivelyWithDefaults) {
    QDir().mkpath(PastaTemporaria());
    writeAll(iniPath(),
             "; written by hand\n"
             "[comportleitor]\n"
             "PORT=com7\nbaudrate=CUSTOM\ncustombaudrate=250000\nstopbits=2\ndatabits=5\n"
             "parity=mark\nflowcontrol=SOFTWARE\n"
             "[Outro]\n"
             "Port=COM8\nBaudRate=12345\nStopBits=3\nDataBits=9\nParity=Impar\nFlowControl=XonXoff\n");
    SerialPort a;
    a.loadSettings(iniPath(), "ComPortLeitor");
    // Keywords match in either case, while the port name is kept as written, "com7".
    EXPECT_EQ(a.settings(), (SerialSettings{"com7", 250000, 5, StopBits::Two, Parity::Mark, FlowControl::Software}));

    SerialPort b;
    // None of these settings match the defaults, so a value that loadSettings merely left alone
    // would show up in the comparison.
    b.setSettings({"COM1", 19200, 7, StopBits::Two, Parity::Even, FlowControl::Hardware});
    b.loadSettings(iniPath(), "outro");
    // A value that is not recognised falls back to a default, not to the port's earlier setting:
    // 12345 gives 9600, 3 stop bits give one, 9 data bits give 8, Impar gives None and XonXoff
    // gives Custom.
    EXPECT_EQ(b.settings(), (SerialSettings{"COM8", 9600, 8, StopBits::One, Parity::None, FlowControl::Custom}));

    // A missing section leaves the port as it was.
    SerialPort c;
    c.setSettings({"COM3", 2400, 7, StopBits::Two, Parity::Even, FlowControl::None});
    c.loadSettings(iniPath(), "");
    EXPECT_EQ(c.settings(), (SerialSettings{"COM3", 2400, 7, StopBits::Two, Parity::Even, FlowControl::None}));

    // Rewriting keeps what others wrote.
    GravaConfiguracaoPorta(&c);
    const QString text = readAll(iniPath());
    EXPECT_TRUE(text.contains("; written by hand"));
    EXPECT_TRUE(text.contains("[Outro]"));
}

TEST_F(PortsTest, ClosingStoresSettingsAndUnparametrisedScaleLoadsThem) {
    Pty pty;
    SerialPort port;
    // The slave side of the pseudo-terminal stands for a serial device, so the port can really be
    // opened.
    port.setSettings({pty.slavePath(), 38400, 8, StopBits::One, Parity::None, FlowControl::None});
    port.open();
    // FechaPorta both closes the port and writes its settings; the checks below read them from the
    // unnamed section, as this port has no object name.
    FechaPorta(&port);
    EXPECT_FALSE(port.connected());
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("", "Port"), pty.slavePath());
    EXPECT_EQ(ini.value("", "BaudRate"), "38400");

    // Without a parameter row the port takes PORT.INI's settings but opens nothing.
    SerialPort fresh;
    TParametrizacaoPeriferico none;
    // False with an empty prompter: a scale without parameters is not reported to the user as an
    // error.
    EXPECT_FALSE(AbrePortaBalanca(&fresh, none));
    EXPECT_EQ(fresh.port(), pty.slavePath());
    EXPECT_EQ(fresh.baudRate(), 38400);
    EXPECT_FALSE(fresh.connected());
    EXPECT_TRUE(prompter.messages.isEmpty());

    // Closing an unwritable INI folder still closes the port.
    port.open();
    QFile::remove(iniPath());
    // The directory takes the INI file's own path, so saving fails while the port is open.
    // FechaPorta must still get as far as closing it.
    QDir().mkpath(iniPath());  // a folder where the file should be
    FechaPorta(&port);
    EXPECT_FALSE(port.connected());
}

TEST_F(PortsTest, ReaderPortOpensWithSplitterAndReaderSettings) {
    Pty pty;
    SerialPort reader;
    reader.setObjectName("ComPortLeitor");
    DataPacket packet;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoLeitor = "S";
    p.PortaComunicacaoLeitor = pty.slavePath();
    p.BitsSegundosLeitor = 115200;  // outside the reader's table: unchanged
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.ParidadeLeitor = TParidadePeriferico::ppNenhum;
    p.StringInicioLeitor = "";
    p.StringFimLeitor = "\r";
    ASSERT_TRUE(AbrePortaLeitor(&reader, &packet, p));
    // 115200 was passed over, so the port still has the rate it had before the call; the 19200
    // given further down is accepted.
    EXPECT_EQ(reader.baudRate(), 9600);
    EXPECT_EQ(packet.comPort(), &reader);
    QSignalSpy spy(&packet, &DataPacket::packet);
    // Written on the master side, so it reaches the reader as a scan. The packet that DataPacket
    // emits still contains its closing carriage return.
    pty.write("7891234567895\r");
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy[0][0].toString(), "7891234567895\r");

    p.BitsSegundosLeitor = 19200;
    // The same reader is opened again while already open and must take up the new rate.
    ASSERT_TRUE(AbrePortaLeitor(&reader, &packet, p));
    EXPECT_EQ(reader.baudRate(), 19200);

    // A missing reader port warns with the reader's text.
    TParametrizacaoPeriferico q = p;
    q.PortaComunicacaoLeitor = "COM6";
    SerialPort other;
    EXPECT_FALSE(AbrePortaLeitor(&other, &packet, q));
    // The prompter has collected texts since the start of the test, so a single entry also shows
    // that the two successful openings warned about nothing.
    EXPECT_EQ(prompter.texts(),
              QStringList{"Leitor Serial parametrizado \"COM6\" não existe ou está indisponível."});
}

TEST_F(PortsTest, ReaderWithoutParametersTakesPortFromIni) {
    Pty pty;
    SerialPort writer;
    writer.setObjectName("ComPortLeitor");
    writer.setSettings({pty.slavePath(), 4800, 8, StopBits::One, Parity::None, FlowControl::None});
    GravaConfiguracaoPorta(&writer);

    SerialPort reader;
    reader.setObjectName("ComPortLeitor");
    TParametrizacaoPeriferico none;
    // The reader differs from the scale here: without parameters it does open the port saved in
    // PORT.INI. It also accepts a null packet.
    EXPECT_TRUE(AbrePortaLeitor(&reader, nullptr, none));
    // The record is passed by reference and gets the port name that was found, so the caller can
    // see which port is in use.
    EXPECT_EQ(none.PortaComunicacaoLeitor, pty.slavePath());
    EXPECT_EQ(reader.baudRate(), 4800);
    EXPECT_TRUE(reader.connected());
}

namespace {

TParametrizacaoPeriferico networkRecord(const QString& ip, quint16 port) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = "I";
    p.balancaIP = ip;
    // Ports above 32767 turn negative in this cast: 40000 is stored as -25536, and converting that
    // to quint16 gives 40000 again.
    p.balancaIpPorta = qint16(port);
    return p;
}

}  // namespace

TEST_F(PortsTest, NetworkScaleConnectsAndDeliversData) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpClient client;
    QByteArray received;
    // Data may arrive in several pieces, so each one is appended.
    client.onRead = [&](TcpClient& c) { received += c.receiveBuf(); };

    // False does not mean failure here: the connection is only scheduled, and the timer and socket
    // checks below show it has not begun.
    EXPECT_FALSE(AbrePortaBalanca(&client, networkRecord("127.0.0.1", server.serverPort())));
    // A quarter of a second's pause before the connection opens, on a timer.
    EXPECT_TRUE(client.openTimer()->isActive());
    EXPECT_EQ(client.openTimer()->interval(), 250);
    EXPECT_EQ(client.socket()->state(), QAbstractSocket::UnconnectedState);
    // Besides answering at once, this call starts the delayed check that warns if the connection
    // is still down when its time is up.
    EXPECT_FALSE(VerificaConexaoSocket(&client));  // returns at once
    // Both the opening timer and the socket need the event loop, which qWaitFor keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.active(); }, 5000));
    // Waits past the pause plus the time allowed for connecting, so a wrong warning would already
    // be in the prompter.
    QTest::qWait(kPausaAberturaRede + kPrazoConexaoRede + 50);  // the check finds it up
    EXPECT_TRUE(VerificaConexaoSocket(&client));
    EXPECT_TRUE(ConexaoBalancaAtiva(nullptr, &client));
    EXPECT_TRUE(prompter.messages.isEmpty());

    // The connection may have been accepted during the waits above. waitForNewConnection would
    // then wait for another one, so the pending ones are checked first.
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(3000));
    QTcpSocket* scale = server.nextPendingConnection();
    // The literal is split because E and the digits after it are hex digits and would be read as
    // part of the \x escape.
    scale->write("\x02" "E012345\r");
    scale->flush();
    QSignalSpy spy(client.socket(), &QTcpSocket::readyRead);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(received, QByteArray("\x02" "E012345\r"));

    FechaPorta(&client);
    EXPECT_FALSE(client.active());
    EXPECT_FALSE(ConexaoBalancaAtiva(nullptr, &client));
}

TEST_F(PortsTest, UnreachableNetworkScaleWarnsAndErrorsCanBeCleared) {
    quint16 deadPort;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        // The server only finds a free port. It closes at the end of this block, so nothing
        // listens there and connections are refused.
        deadPort = s.serverPort();
    }
    QList<int> codes;
    int unhandled = 0;
    core::setErrorHandler([&](QObject*, const std::exception&) { ++unhandled; });

    // The station's handler clears the code: the connection just is not active.
    TcpClient client;
    // The code comes by reference; setting it to 0 marks the error as handled and keeps it from
    // the handler installed above, which is why unhandled stays at 0.
    client.onError = [&](TcpClient&, int& code) {
        codes << code;
        code = 0;
    };
    EXPECT_FALSE(AbrePortaBalanca(&client, networkRecord("127.0.0.1", deadPort)));
    EXPECT_FALSE(VerificaConexaoSocket(&client));
    EXPECT_TRUE(prompter.messages.isEmpty());  // the warning waits for the connection's time
    // The warning comes from the delayed check, so the event loop has to run until it appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.messages.isEmpty(); }, 5000));
    EXPECT_EQ(prompter.texts(), QStringList{QString("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe "
                                                    "ou está indisponível.")
                                                .arg(deadPort)});
    EXPECT_FALSE(codes.isEmpty());
    EXPECT_EQ(unhandled, 0);

    // Closing (another scale chosen) cancels the pause and the warning.
    prompter.messages.clear();
    EXPECT_FALSE(AbrePortaBalanca(&client, networkRecord("127.0.0.1", deadPort)));
    VerificaConexaoSocket(&client);
    FechaPorta(&client);
    // Longer than the pause and the connection time together, so a check that had not been
    // cancelled would have warned by now.
    QTest::qWait(kPausaAberturaRede + kPrazoConexaoRede + 100);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(client.openTimer()->isActive());

    // A code left set reaches the error handler.
    TcpClient raw;
    raw.setHost("127.0.0.1");
    raw.setPort(deadPort);
    raw.open();
    EXPECT_FALSE(raw.waitConnected(3000));
    EXPECT_EQ(unhandled, 1);
    // The handler holds a reference to the local unhandled, so it must be taken out before the
    // test returns.
    core::setErrorHandler({});

    // No address at all: the open itself fails, with its own box.
    prompter.messages.clear();
    TcpClient noAddress;
    // Unlike the refused connection above, this failure shows its message during the call itself,
    // with no wait.
    EXPECT_FALSE(AbrePortaBalanca(&noAddress, networkRecord("", 0)));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].text.startsWith("Não foi possível abrir a porta de comunicação \":0\n"));
    EXPECT_EQ(prompter.messages[0].caption, ".:: Advertência ::.");
}

// The local folder is the user's alone: made 0700, and refused when another account
// could have planted it.
TEST_F(PortsTest, LocalFolderIsPrivateAndRefusedWhenOthersCanWriteIt) {
    const QString folder = PastaTemporaria();
    // The mask picks out permissions for group and others; an empty result means none of those
    // listed is granted.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // Opens the existing folder to writing by others. It still belongs to the user, yet the next
    // call must refuse it, so the check is made on each call and not just when the folder is
    // created.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    try {
        PastaTemporaria();
        // Reached only if no exception was thrown; ADD_FAILURE records the failure and lets the
        // test go on.
        ADD_FAILURE() << "a folder others may write was accepted";
    } catch (const core::PastaInsegura& e) {
        EXPECT_TRUE(e.message().contains(QDir::cleanPath(folder))) << qPrintable(e.message());
    }
    // A shared temporary folder (sticky, everyone writes) gets a folder of the user's.
    QTemporaryDir shared;
    // Plain chmod is used because QFile's permissions have no flag for the sticky bit, the leading
    // 1 of 01777.
    chmod(QFile::encodeName(shared.path()).constData(), 01777);
    qputenv("TMPDIR", shared.path().toLocal8Bit());
    // In a shared folder the user's id goes into the path: for user 1000 it ends in
    // kaldo-1000/QUIVERNA/. In the private folder of the first test, QUIVERNA sits directly
    // inside.
    EXPECT_EQ(PastaTemporaria(), QDir(shared.path()).filePath(QStringLiteral("kaldo-%1/QUIVERNA/").arg(geteuid())));
}
