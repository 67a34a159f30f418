// Serial ports on pseudo-terminals: names, opening with the record's settings,
// exclusive use, packet splitting and a device that disappears.
#include "devices/DataPacket.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "support/Pty.h"
#include "PortsFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <termios.h>

using namespace devices;
using portstest::PortsTest;
using testsupport::Pty;

namespace {

// A record for a serial scale on `port`, 8N1 at 9600, no flow control.
TParametrizacaoPeriferico serialRecord(const QString& port) {
    // Sets only what opening a serial port needs. Tests that need other line settings change the
    // returned copy.
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = "S";
    p.PortaComunicacao = port;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.Paridade = TParidadePeriferico::ppNenhum;
    p.ControleFluxo = TControleFluxo::cfNenhum;
    return p;
}

termios lineSettings(const Pty& pty) {
    // On Linux the master side of a pseudo-terminal reports the settings made on its slave, so the
    // line can be inspected without opening the port a second time.
    termios t{};
    tcgetattr(pty.masterFd(), &t);
    return t;
}

// The user's text is repeated here in full, so any change to the wording in the code has to be
// made here too.
QString missingPortWarning(const QString& port) {
    return QString("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(port);
}

}  // namespace

TEST_F(PortsTest, PortNamesMapToDevices) {
    mapCom(3, "/dev/pts/77");
    // A name that is already a device path passes through unchanged, which is how most tests here
    // hand a pseudo-terminal to the record.
    EXPECT_EQ(SerialDevicePath("/dev/pts/4"), "/dev/pts/4");
    EXPECT_EQ(SerialDevicePath("COM3"), "/dev/pts/77");
    EXPECT_EQ(SerialDevicePath("com3"), "/dev/pts/77");
    // Names without a mapping lead to a path that does not exist, so a test cannot open a real
    // serial port of the machine by accident.
    EXPECT_EQ(SerialDevicePath("COM4"), "/nonexistent/kaldo-com4");
    // {n-1} in the pattern becomes the COM number less one, since COM names count from 1 and these
    // devices from 0: COM1 gives ttyUSB0.
    qputenv("KALDO_COM_PATTERN", "/dev/ttyUSB{n-1}");
    EXPECT_EQ(SerialDevicePath("COM1"), "/dev/ttyUSB0");
    qunsetenv("KALDO_COM_PATTERN");
    // The built-in default can be checked only when no settings are named in the environment. It
    // counts the same way, so COM2 becomes ttyS1.
    if (qEnvironmentVariableIsEmpty("KALDO_SETTINGS")) {
        EXPECT_EQ(SerialDevicePath("COM2"), "/dev/ttyS1");
    }
    // Device paths keep their case in the record; COM names are upper case.
    EXPECT_EQ(NomePortaPeriferico("/dev/pts/Ab"), "/dev/pts/Ab");
    EXPECT_EQ(NomePortaPeriferico("com7"), "COM7");
}

TEST_F(PortsTest, OpensScalePortAndTalksBothWays) {
    Pty pty;
    SerialPort port;
    ASSERT_TRUE(AbrePortaBalanca(&port, serialRecord(pty.slavePath())));
    EXPECT_TRUE(port.connected());
    // The second argument may be null when there is no network client; the serial port alone then
    // decides the answer.
    EXPECT_TRUE(ConexaoBalancaAtiva(&port, nullptr));
    EXPECT_TRUE(prompter.messages.isEmpty());

    pty.write("\x02" "E012345\r");
    // The first number is the most characters to return, the second how long to wait for them in
    // milliseconds.
    EXPECT_EQ(port.read(1024, 2000), QString("\x02" "E012345\r"));

    // A request-driven scale is asked for its weight with one character.
    port.writeString(QString(QChar(5)));
    EXPECT_EQ(pty.readExactly(1), QByteArray("\x05"));

    // Up to n characters at a time.
    pty.write("ABCDEF");
    EXPECT_EQ(port.read(4, 2000), "ABCD");
    // Fewer characters than asked for are returned as they are. The two left over from the read of
    // 4 come back without holding out for ten.
    EXPECT_EQ(port.read(10, 2000), "EF");

    // Clearing drops what is pending.
    pty.write("stale");
    // Without this wait the clearing could run before the bytes arrive, and they would then turn
    // up in the read that expects nothing.
    ASSERT_TRUE(port.waitForData(2000));
    port.clearBuffers();
    // With a wait of 0 an empty buffer gives an empty string at once; it is not an error while the
    // port is open.
    EXPECT_EQ(port.read(100, 0), "");

    FechaPorta(&port);
    EXPECT_FALSE(port.connected());
    EXPECT_FALSE(ConexaoBalancaAtiva(&port, nullptr));
}

TEST_F(PortsTest, RecordSettingsReachThePort) {
    // A pseudo-terminal keeps rate, stop bits and handshake on the line; it forces
    // 8 data bits without parity, so those two are checked on the port object.
    struct Case {
        int baud;
        speed_t expectSpeed;
        // What the record asks for and what the port object must hold afterwards. They differ only
        // for 9, which is not a valid size and leaves 8.
        int dataBits, expectDataBits;
        double stopBits;
        // The line has one flag for stop bits, so 1.5 and 2 look alike there. A stored 0 also sets
        // it, because BitsParadaSerial turns any value other than 1 and 1.5 into two.
        bool expectTwoStop;
        TParidadePeriferico parity;
        TControleFluxo flow;
    };
    const Case cases[] = {
        {19200, B19200, 7, 7, 1, false, TParidadePeriferico::ppPar, TControleFluxo::cfNenhum},
        {110, B110, 8, 8, 2, true, TParidadePeriferico::ppImpar, TControleFluxo::cfHardware},
        {115200, B115200, 5, 5, 0, true, TParidadePeriferico::ppMarca, TControleFluxo::cfSoftware},
        // a rate outside the table leaves the port's rate (9600 for a new port object)
        {1000, B9600, 6, 6, 1.5, true, TParidadePeriferico::ppEspaco, TControleFluxo::cfNenhum},
        {57600, B57600, 9, 8, 1, false, TParidadePeriferico::ppNenhum, TControleFluxo::cfNenhum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        Pty pty;
        SerialPort port;
        TParametrizacaoPeriferico p = serialRecord(pty.slavePath());
        p.BitsSegundos = c.baud;
        p.BitsDados = c.dataBits;
        p.BitsParada = c.stopBits;
        p.Paridade = c.parity;
        p.ControleFluxo = c.flow;
        ASSERT_TRUE(AbrePortaBalanca(&port, p));
        // 1000 is the one rate in the table the port does not know. It is skipped without an error
        // and the new object's 9600 stays.
        EXPECT_EQ(port.baudRate(), c.baud == 1000 ? 9600 : c.baud);
        EXPECT_EQ(port.dataBits(), c.expectDataBits);
        // The port object still tells 1.5 from 2, which the flag read from the line below cannot
        // do.
        EXPECT_EQ(port.stopBits(), BitsParadaSerial(c.stopBits));
        EXPECT_EQ(port.parity(), ParidadeSerial(c.parity));
        EXPECT_EQ(port.flowControl(), FluxoSerial(c.flow));
        const termios t = lineSettings(pty);
        EXPECT_EQ(cfgetospeed(&t), c.expectSpeed);
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.expectTwoStop);
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.flow == TControleFluxo::cfHardware);
        EXPECT_EQ(bool(t.c_iflag & IXON), c.flow == TControleFluxo::cfSoftware);
    }
}

TEST_F(PortsTest, StopBitsAndEncodingsTables) {
    EXPECT_EQ(BitsParadaSerial(1), StopBits::One);
    EXPECT_EQ(BitsParadaSerial(1.5), StopBits::OneAndHalf);
    EXPECT_EQ(BitsParadaSerial(2.0), StopBits::Two);
    // Only exactly 1 and 1.5 have a meaning of their own. Everything else becomes two stop bits,
    // including 0 for an empty column and a near miss such as 1.4.
    EXPECT_EQ(BitsParadaSerial(0), StopBits::Two);
    EXPECT_EQ(BitsParadaSerial(1.4), StopBits::Two);

    // Case is ignored, for the accented letter too, but the accent counts: "IMPAR" is not odd
    // parity. It falls to ppEspaco like the empty string and any other text that is not known.
    struct {
        const char* text;
        TParidadePeriferico parity;
        Parity serial;
    } parities[] = {
        {"NENHUM", TParidadePeriferico::ppNenhum, Parity::None}, {"nenhum", TParidadePeriferico::ppNenhum, Parity::None},
        {"PAR", TParidadePeriferico::ppPar, Parity::Even},       {"ÍMPAR", TParidadePeriferico::ppImpar, Parity::Odd},
        {"ímpar", TParidadePeriferico::ppImpar, Parity::Odd},    {"Ímpar", TParidadePeriferico::ppImpar, Parity::Odd},
        {"IMPAR", TParidadePeriferico::ppEspaco, Parity::Space}, {"MARCA", TParidadePeriferico::ppMarca, Parity::Mark},
        {"", TParidadePeriferico::ppEspaco, Parity::Space},      {"ESPACO", TParidadePeriferico::ppEspaco, Parity::Space},
    };
    for (const auto& c : parities) {
        SCOPED_TRACE(c.text);
        // The table's texts are UTF-8 bytes, and the accented ones match only when decoded as
        // such.
        EXPECT_EQ(ParidadeDoTexto(QString::fromUtf8(c.text)), c.parity);
        EXPECT_EQ(ParidadeSerial(c.parity), c.serial);
    }

    // Flow control has no catch-all value. A text that is not known returns the value passed in,
    // so "XONXOFF" leaves hardware control on.
    struct {
        const char* text;
        TControleFluxo before, after;
    } flows[] = {
        {"NENHUM", TControleFluxo::cfHardware, TControleFluxo::cfNenhum},
        {"hardware", TControleFluxo::cfNenhum, TControleFluxo::cfHardware},
        {"SOFTWARE", TControleFluxo::cfNenhum, TControleFluxo::cfSoftware},
        {"", TControleFluxo::cfNenhum, TControleFluxo::cfNenhum},
        {"XONXOFF", TControleFluxo::cfHardware, TControleFluxo::cfHardware},
    };
    for (const auto& c : flows) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ControleFluxoDoTexto(c.text, c.before), c.after);
    }
    EXPECT_EQ(FluxoSerial(TControleFluxo::cfHardware), FlowControl::Hardware);
    EXPECT_EQ(FluxoSerial(TControleFluxo::cfSoftware), FlowControl::Software);
    EXPECT_EQ(FluxoSerial(TControleFluxo::cfNenhum), FlowControl::None);
}

TEST_F(PortsTest, MissingOrBusyPortWarnsAndStaysClosed) {
    Pty pty;
    SerialPort holder;
    holder.setPort(pty.slavePath());
    holder.open();
    // The device is there, but another object holds it. The check therefore asks whether the port
    // can be opened now, not just whether its name exists.
    EXPECT_FALSE(PortaSerialExiste(pty.slavePath()));

    SerialPort port;
    EXPECT_FALSE(AbrePortaBalanca(&port, serialRecord(pty.slavePath())));
    EXPECT_FALSE(port.connected());
    // A busy port and a missing one give the same single warning, and the port object stays closed
    // and can be used for the next attempt.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0].text, missingPortWarning(pty.slavePath()));
    EXPECT_EQ(prompter.messages[0].caption, ".:: Advertência ::.");
    EXPECT_EQ(prompter.messages[0].icon, core::MsgIcon::Warning);

    holder.close();
    EXPECT_TRUE(PortaSerialExiste(pty.slavePath()));
    // The object whose first attempt failed opens normally once the holder has let go, so a
    // failure leaves nothing behind in it.
    EXPECT_TRUE(AbrePortaBalanca(&port, serialRecord(pty.slavePath())));

    prompter.messages.clear();
    SerialPort other;
    EXPECT_FALSE(AbrePortaBalanca(&other, serialRecord("COM9")));
    EXPECT_EQ(prompter.texts(), QStringList{missingPortWarning("COM9")});
    EXPECT_FALSE(PortaSerialExiste(""));
}

TEST_F(PortsTest, UnknownConnectionObjectIsRefused) {
    // A plain QObject is neither a serial port nor a network client. Both openers must refuse it
    // before looking at the port name, or a warning about COM1 would appear among the texts.
    QObject notAPort;
    TParametrizacaoPeriferico p = serialRecord("COM1");
    EXPECT_FALSE(AbrePortaBalanca(&notAPort, p));
    EXPECT_FALSE(AbrePortaLeitor(&notAPort, nullptr, p));
    const QString text = "Dispositivo desconhecido.\nEntre em contato com o suporte técnico!";
    EXPECT_EQ(prompter.texts(), (QStringList{text, text}));
}

TEST_F(PortsTest, PortThatDisappearsClosesAndWarnsOnReopen) {
    auto pty = std::make_unique<Pty>();
    // Kept as a copy because it is needed once more after the master side has been closed.
    const QString path = pty->slavePath();
    SerialPort port;
    QSignalSpy lost(&port, &SerialPort::portLost);
    ASSERT_TRUE(AbrePortaBalanca(&port, serialRecord(path)));
    // Closing the master hangs up the slave, which is how a pulled adapter looks to the port.
    pty->closeMaster();
    // The loss is noticed in the event loop, so it has to run here. By the time the signal is seen
    // the port has closed itself.
    EXPECT_TRUE(lost.wait(3000));
    EXPECT_FALSE(port.connected());
    EXPECT_FALSE(ConexaoBalancaAtiva(&port, nullptr));
    // Reading a closed port throws, which keeps it apart from an open port that merely has nothing
    // to deliver.
    EXPECT_THROW(port.read(10), SerialPortError);

    EXPECT_FALSE(AbrePortaBalanca(&port, serialRecord(path)));
    EXPECT_EQ(prompter.texts(), QStringList{missingPortWarning(path)});
}

// Needs no fixture and no port: feed hands text to the splitter directly, so how it is cut into
// chunks is under the test's control.
TEST(DataPacketTest, SplitsOnStartAndStopStrings) {
    struct Case {
        const char* name;
        QString start, stop;
        bool include;
        QStringList chunks;
        QStringList packets;
    };
    const QString stx(QChar(2)), cr("\r");
    // In the first case "xx" before the start is dropped, the packet is joined from both chunks,
    // and the O00 part stays pending because its stop has not come. With only a start string the
    // next start ends a packet, so "=10" is sent when the second "=" is seen and the last "="
    // waits. With neither string each chunk is a packet.
    const Case cases[] = {
        {"both kept", stx, cr, true, {"xx" + stx + "E01", "2345\r" + stx + "O00"}, {stx + "E012345\r"}},
        {"two in one chunk", stx, cr, true, {stx + "A\r" + stx + "B\r"}, {stx + "A\r", stx + "B\r"}},
        {"delimiters dropped", stx, cr, false, {stx + "A1\r"}, {"A1"}},
        {"multi-character strings split across chunks", "<<", ">>", true, {"noise<", "<12", "3>", ">tail"},
         {"<<123>>"}},
        {"start only", "=", "", true, {"=10=2", "0="}, {"=10", "=20"}},
        {"stop only", "", "\r\n", true, {"AB\r", "\nCD\r\n"}, {"AB\r\n", "CD\r\n"}},
        {"neither", "", "", true, {"abc", "d"}, {"abc", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new splitter for each case, because an unfinished packet stays in it and would run
        // into the next case.
        DataPacket packet;
        packet.setStartString(c.start);
        packet.setStopString(c.stop);
        packet.setIncludeStrings(c.include);
        QStringList got;
        QObject::connect(&packet, &DataPacket::packet, [&](const QString& t) { got << t; });
        for (const QString& chunk : c.chunks)
            packet.feed(chunk);
        EXPECT_EQ(got, c.packets);
    }
}

TEST_F(PortsTest, SplitterAttachedToPortDeliversPackets) {
    Pty pty;
    SerialPort port;
    DataPacket packet;
    packet.setComPort(&port);
    packet.setStartString(QString(QChar(2)));
    packet.setStopString("\r");
    QSignalSpy spy(&packet, &DataPacket::packet);
    ASSERT_TRUE(AbrePortaBalanca(&port, serialRecord(pty.slavePath())));
    // The weight is cut across two writes and surrounded by noise before and an unfinished packet
    // after, so the port may deliver it in any number of pieces.
    pty.write("garbage\x02" "E0");
    pty.write("12345\r\x02" "O0");
    // The size is tested first because wait looks only for a new signal and would miss a packet
    // already recorded. The loop ends with the first packet or after three seconds without one.
    while (spy.size() < 1 && spy.wait(3000)) {
    }
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QString("\x02" "E012345\r"));

    // Detached: the port keeps what arrives for direct reads.
    packet.setComPort(nullptr);
    pty.write("direct");
    // While attached, the splitter takes what arrives. After detaching, the bytes stay in the port
    // until read, and the count below shows that none of them reached the splitter.
    EXPECT_EQ(port.read(100, 2000), "direct");
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(PortsTest, DiscardNullDropsNulCharacters) {
    Pty pty;
    SerialPort port;
    port.setPort(pty.slavePath());
    port.open();
    port.setDiscardNull(true);
    // The length is given because a QByteArray built from the literal alone would end at the first
    // NUL and the test would send just "78".
    pty.write(QByteArray("78\0" "91\0", 6));
    EXPECT_EQ(port.read(100, 2000), "7891");
}
