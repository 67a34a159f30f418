/*
 * Drives a serial line through QSerialPort and keeps its settings in an INI section. Settings are
 * remembered while the port is closed and pushed to the device by open() or by a later change.
 * Incoming bytes take one of two paths: with packets attached, onReadyRead drains the port and
 * feeds them; otherwise, or while a direct wait is running, the bytes stay in the port for read().
 * A lost device is closed from the event loop and then announced with portLost.
 */
#include "devices/SerialPort.h"

#include "core/Settings.h"
#include "devices/DataPacket.h"
#include "devices/IniFile.h"

#include <QRegularExpression>
#include <QTimer>

namespace devices {

namespace {

// Storing and loading share this list: a rate in it is written as a number, another one as
// "Custom" plus its own key.
const int kStandardRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                              19200, 38400, 56000, 57600, 115200, 128000, 256000};

bool isStandardRate(int rate) {
    for (int r : kStandardRates)
        if (r == rate)
            return true;
    return false;
}

// These texts are what LeSerialSettings compares against, so a change here must be made there too,
// or stored values come back as the default.
QString stopBitsText(StopBits s) {
    switch (s) {
    case StopBits::One: return QStringLiteral("1");
    case StopBits::OneAndHalf: return QStringLiteral("1.5");
    case StopBits::Two: return QStringLiteral("2");
    }
    return QStringLiteral("1");
}

QString parityText(Parity p) {
    switch (p) {
    case Parity::None: return QStringLiteral("None");
    case Parity::Odd: return QStringLiteral("Odd");
    case Parity::Even: return QStringLiteral("Even");
    case Parity::Mark: return QStringLiteral("Mark");
    case Parity::Space: return QStringLiteral("Space");
    }
    return QStringLiteral("None");
}

// "Custom" has no comparison of its own when read back; it returns as Custom because that is the
// fallback for an unknown text.
QString flowText(FlowControl f) {
    switch (f) {
    case FlowControl::Hardware: return QStringLiteral("Hardware");
    case FlowControl::Software: return QStringLiteral("Software");
    case FlowControl::None: return QStringLiteral("None");
    case FlowControl::Custom: return QStringLiteral("Custom");
    }
    return QStringLiteral("None");
}

bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

// With neither setting filled in, "com3" becomes /dev/ttyS2 and "ttyUSB0" becomes /dev/ttyUSB0. A
// value in KALDO_COM3 wins over the pattern and is returned as it stands, without replacing
// placeholders.
QString SerialDevicePath(const QString& portName) {
    const QString name = portName.trimmed();
    if (name.startsWith('/'))
        return name;
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        const QString own = core::setting(QStringLiteral("KALDO_COM%1").arg(n));
        if (!own.isEmpty())
            return own;
        QString pattern = core::setting(QStringLiteral("KALDO_COM_PATTERN"));
        if (pattern.isEmpty())
            pattern = QStringLiteral("/dev/ttyS{n-1}");
        return pattern.replace(QLatin1String("{n-1}"), QString::number(n - 1))
            .replace(QLatin1String("{n}"), QString::number(n));
    }
    return QStringLiteral("/dev/") + name;
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

// The port does not own the attached packets: it tells each one that it is going and deletes none.
SerialPort::~SerialPort() {
    for (DataPacket* p : std::as_const(m_packets))
        p->portGone(this);
    if (m_port.isOpen())
        m_port.close();
}

// Naming the current port again leaves it open. A new name closes an open port and does not reopen
// it, so the caller has to call open() again.
void SerialPort::setPort(const QString& name) {
    if (name == m_settings.port)
        return;
    // A port changes device only while closed.
    if (m_port.isOpen())
        close();
    m_settings.port = name;
}

// As in the other setters below, the value is kept even when the port is closed; open() applies it
// then.
void SerialPort::setBaudRate(int rate) {
    m_settings.baudRate = rate;
    applySettings();
}

void SerialPort::setDataBits(int bits) {
    m_settings.dataBits = bits;
    applySettings();
}

void SerialPort::setStopBits(StopBits s) {
    m_settings.stopBits = s;
    applySettings();
}

void SerialPort::setParity(Parity p) {
    m_settings.parity = p;
    applySettings();
}

void SerialPort::setFlowControl(FlowControl f) {
    m_settings.flowControl = f;
    applySettings();
}

// setPort must run before the assignment: it compares the new name with the stored one, and if
// both were already equal an open port would stay on the old device.
void SerialPort::setSettings(const SerialSettings& s) {
    setPort(s.port);
    m_settings = s;
    applySettings();
}

void SerialPort::applySettings() {
    if (!m_port.isOpen())
        return;
    // Each setting is tried on its own: a line that refuses one (a pseudo-terminal
    // knows only 8 data bits without parity) keeps working with what it accepted.
    QStringList refused;
    auto check = [&](bool ok, const char* what) {
        if (!ok)
            refused << QLatin1String(what);
    };
    check(m_port.setBaudRate(m_settings.baudRate), "BaudRate");
    check(m_port.setDataBits(QSerialPort::DataBits(m_settings.dataBits)), "DataBits");
    // Linux terminals know no 1.5 stop bits; two is the nearest the line can do.
    check(m_port.setStopBits(m_settings.stopBits == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop),
          "StopBits");
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (m_settings.parity) {
    case Parity::None: parity = QSerialPort::NoParity; break;
    case Parity::Odd: parity = QSerialPort::OddParity; break;
    case Parity::Even: parity = QSerialPort::EvenParity; break;
    case Parity::Mark: parity = QSerialPort::MarkParity; break;
    case Parity::Space: parity = QSerialPort::SpaceParity; break;
    }
    check(m_port.setParity(parity), "Parity");
    // Custom has no counterpart in this mapping and runs without flow control, like None.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (m_settings.flowControl == FlowControl::Hardware)
        flow = QSerialPort::HardwareControl;
    else if (m_settings.flowControl == FlowControl::Software)
        flow = QSerialPort::SoftwareControl;
    check(m_port.setFlowControl(flow), "FlowControl");
    // The list is replaced as a whole, so it describes the latest attempt. A refusal also sets an
    // error on the QSerialPort, cleared here so that it does not linger as the port's last error.
    m_refused = refused;
    m_port.clearError();
}

// Does nothing when already open. The settings follow the opening because applySettings ignores a
// closed port.
void SerialPort::open() {
    if (m_port.isOpen())
        return;
    const QString device = SerialDevicePath(m_settings.port);
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite))
        throw SerialPortError(QStringLiteral("Não foi possível abrir a porta %1 (%2): %3")
                                  .arg(m_settings.port, device, m_port.errorString()));
    applySettings();
}

void SerialPort::close() {
    if (m_port.isOpen())
        m_port.close();
}

// The discarded bytes do not reach the attached packets. The final readAll takes whatever is still
// readable on this side.
void SerialPort::clearBuffers() {
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::AllDirections);
    m_port.readAll();
}

// Returns the count QSerialPort accepted, which does not prove the bytes have left. The 500 ms
// limit holds for each wait, so a long text on a slow line may take longer in total; a wait that
// fails ends the loop without an exception.
qint64 SerialPort::write(const QByteArray& data) {
    if (!m_port.isOpen())
        throw SerialPortError(QStringLiteral("A porta %1 está fechada.").arg(m_settings.port));
    const qint64 n = m_port.write(data);
    if (n < 0)
        throw SerialPortError(m_port.errorString());
    // Short bounded wait so the bytes leave before the caller goes on.
    while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(500)) {
    }
    return n;
}

// A device already lost but not yet closed (m_closing) counts as closed here.
QString SerialPort::read(int n, int timeoutMs) {
    if (!m_port.isOpen() || m_closing)
        throw SerialPortError(QStringLiteral("A porta %1 está fechada.").arg(m_settings.port));
    if (m_port.bytesAvailable() == 0 && timeoutMs > 0) {
        // Direct reads take what arrives; the splitters must not see it first.
        m_directRead = true;
        const bool got = m_port.waitForReadyRead(timeoutMs);
        m_directRead = false;
        const auto error = m_port.error();
        // A plain timeout is no failure: it falls through and yields an empty string. An exception
        // needs a closed port or a read or resource error.
        if (!got && (!m_port.isOpen() || error == QSerialPort::ReadError || error == QSerialPort::ResourceError))
            throw SerialPortError(QStringLiteral("A porta %1 falhou.").arg(m_settings.port));
    }
    // NULs are removed after the read, so the result can be shorter than n, even empty, although
    // bytes arrived.
    QByteArray data = m_port.read(n);
    if (m_discardNull)
        data.replace('\0', QByteArray());
    return QString::fromLatin1(data);
}

// Unlike read(), a closed port gives false instead of an exception. Nothing is consumed:
// m_directRead keeps onReadyRead from draining the bytes during the wait, and they remain for the
// next read().
bool SerialPort::waitForData(int timeoutMs) {
    if (!m_port.isOpen())
        return false;
    if (m_port.bytesAvailable() > 0)
        return true;
    m_directRead = true;
    m_port.waitForReadyRead(timeoutMs);
    m_directRead = false;
    return m_port.isOpen() && m_port.bytesAvailable() > 0;
}

// Without attached packets the bytes are left in the port, where read() finds them.
void SerialPort::onReadyRead() {
    if (m_directRead || m_packets.isEmpty())
        return;
    QByteArray data = m_port.readAll();
    if (m_discardNull)
        data.replace('\0', QByteArray());
    if (data.isEmpty())
        return;
    const QString text = QString::fromLatin1(data);
    const auto packets = m_packets;  // a handler may detach
    // The loop runs over the copy, and the check against the live list skips a packet that an
    // earlier handler has detached, which may no longer exist.
    for (DataPacket* p : packets)
        if (m_packets.contains(p))
            p->feed(text);
}

void SerialPort::onError(QSerialPort::SerialPortError e) {
    // A read or resource error on an open line means the device went away (unplugged,
    // pseudo-terminal closed). Close outside Qt's notifier, once.
    if ((e != QSerialPort::ReadError && e != QSerialPort::ResourceError) || !m_port.isOpen() || m_closing)
        return;
    // Further errors are ignored until the queued close has run, so one loss is announced once.
    // The message is copied now because closing and clearing the error can reset it.
    m_closing = true;
    const QString why = m_port.errorString();
    // The zero timer fires once control is back in the event loop; with this as its context it
    // does not fire after the port is destroyed.
    QTimer::singleShot(0, this, [this, why] {
        m_closing = false;
        // Someone closed the port in the meantime, so there is no loss left to announce.
        if (!m_port.isOpen())
            return;
        m_port.close();
        m_port.clearError();
        emit portLost(why);
    });
}

// Null is ignored, and so is a second attach, which would otherwise feed the same text twice.
// Packets are fed in the order they were attached.
void SerialPort::attach(DataPacket* packet) {
    if (packet && !m_packets.contains(packet))
        m_packets.append(packet);
}

void SerialPort::detach(DataPacket* packet) { m_packets.removeAll(packet); }

void SerialPort::storeSettings(const QString& iniFile, const QString& section) const {
    IniFile ini(iniFile);
    ini.load();
    ini.setValue(section, QStringLiteral("Port"), m_settings.port);
    // 9600 is stored as BaudRate=9600 and an old CustomBaudRate is removed; 10400 is stored as
    // BaudRate=Custom with CustomBaudRate=10400.
    if (isStandardRate(m_settings.baudRate)) {
        ini.setValue(section, QStringLiteral("BaudRate"), QString::number(m_settings.baudRate));
        ini.removeKey(section, QStringLiteral("CustomBaudRate"));
    } else {
        ini.setValue(section, QStringLiteral("BaudRate"), QStringLiteral("Custom"));
        ini.setValue(section, QStringLiteral("CustomBaudRate"), QString::number(m_settings.baudRate));
    }
    ini.setValue(section, QStringLiteral("StopBits"), stopBitsText(m_settings.stopBits));
    ini.setValue(section, QStringLiteral("DataBits"), QString::number(m_settings.dataBits));
    ini.setValue(section, QStringLiteral("Parity"), parityText(m_settings.parity));
    ini.setValue(section, QStringLiteral("FlowControl"), flowText(m_settings.flowControl));
    if (!ini.save())
        throw SerialPortError(QStringLiteral("Não foi possível gravar %1.").arg(iniFile));
}

// The present settings are the base for missing keys. Going through setSettings means that a
// different Port in the file closes an open port.
void SerialPort::loadSettings(const QString& iniFile, const QString& section) {
    IniFile ini(iniFile);
    ini.load();
    setSettings(LeSerialSettings(ini, section, m_settings));
}

// Works on its own copy of s, so the caller's settings change only if it assigns the result.
SerialSettings LeSerialSettings(const IniFile& ini, const QString& section, SerialSettings s) {
    auto has = [&](const char* key) { return ini.hasKey(section, QLatin1String(key)); };
    auto get = [&](const char* key) { return ini.value(section, QLatin1String(key)).trimmed(); };
    // A missing key keeps the current value; an unknown one takes the default.
    if (has("Port"))
        s.port = get("Port");
    if (has("BaudRate")) {
        const QString v = get("BaudRate");
        bool ok = false;
        const int rate = v.toInt(&ok);
        // A custom rate that is missing, not a number or not positive keeps the current rate. A
        // non-standard number directly in BaudRate, such as 10400, gives 9600.
        if (same(v, "Custom")) {
            const int custom = get("CustomBaudRate").toInt(&ok);
            if (ok && custom > 0)
                s.baudRate = custom;
        } else {
            s.baudRate = ok && isStandardRate(rate) ? rate : 9600;
        }
    }
    if (has("StopBits")) {
        const QString v = get("StopBits");
        s.stopBits = v == QLatin1String("1.5") ? StopBits::OneAndHalf
                     : v == QLatin1String("2") ? StopBits::Two
                                               : StopBits::One;
    }
    if (has("DataBits")) {
        // Text that is no number converts to 0, which is out of range and so gives 8, as 9 does.
        const int bits = get("DataBits").toInt();
        s.dataBits = bits >= 5 && bits <= 8 ? bits : 8;
    }
    if (has("Parity")) {
        const QString v = get("Parity");
        s.parity = same(v, "Odd")     ? Parity::Odd
                   : same(v, "Even")  ? Parity::Even
                   : same(v, "Mark")  ? Parity::Mark
                   : same(v, "Space") ? Parity::Space
                                      : Parity::None;
    }
    if (has("FlowControl")) {
        const QString v = get("FlowControl");
        s.flowControl = same(v, "Hardware")   ? FlowControl::Hardware
                        : same(v, "Software") ? FlowControl::Software
                        : same(v, "None")     ? FlowControl::None
                                              : FlowControl::Custom;
    }
    return s;
}

}  // namespace devices
