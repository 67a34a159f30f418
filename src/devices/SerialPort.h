#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace devices {

class DataPacket;

// A failure of the serial port itself (missing device, busy, lost, refused setting).
// Kept apart from other errors so callers can treat a bad port as "no data".
class SerialPortError : public std::runtime_error {
public:
    explicit SerialPortError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };
// Custom: none of the standard handshakes (read from an INI value the port does not know).
enum class FlowControl { Hardware, Software, None, Custom };

// The basic settings of a port, as kept in PORT.INI.
struct SerialSettings {
    QString port = QStringLiteral("COM1");
    int baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;
    bool operator==(const SerialSettings&) const = default;
};

class IniFile;
// The settings of `section` read over `atual`: a missing key keeps the current
// value, an unknown one takes the default.
SerialSettings LeSerialSettings(const IniFile& ini, const QString& section, SerialSettings atual);

// The device a port name stands for: an absolute path is used as it is; "COMn" maps
// through the installation setting KALDO_COM<n>, else the pattern KALDO_COM_PATTERN
// ("{n}" = n, "{n-1}" = n - 1), else /dev/ttyS(n-1). Other names are taken as device
// names under /dev.
QString SerialDevicePath(const QString& portName);

// A serial port with the settings the station's devices use. Received bytes go to
// the attached packet splitters when there are any; otherwise they stay buffered
// for read(). Runs on the thread that owns it.
class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Port name as configured ("COM3" or a device path).
    QString port() const { return m_settings.port; }
    void setPort(const QString& name);
    int baudRate() const { return m_settings.baudRate; }
    void setBaudRate(int rate);
    int dataBits() const { return m_settings.dataBits; }
    void setDataBits(int bits);
    StopBits stopBits() const { return m_settings.stopBits; }
    void setStopBits(StopBits s);
    Parity parity() const { return m_settings.parity; }
    void setParity(Parity p);
    FlowControl flowControl() const { return m_settings.flowControl; }
    void setFlowControl(FlowControl f);
    // Drops NUL characters from what is received (barcode readers pad with them).
    bool discardNull() const { return m_discardNull; }
    void setDiscardNull(bool on) { m_discardNull = on; }

    SerialSettings settings() const { return m_settings; }
    void setSettings(const SerialSettings& s);

    // Throws SerialPortError when the device is missing or busy.
    void open();
    // Settings the open device refused (names of the PORT.INI keys); it keeps
    // working with the rest.
    QStringList refusedSettings() const { return m_refused; }
    void close();
    bool connected() const { return m_port.isOpen(); }
    // Empties the input and output buffers (what is pending in the device and here).
    void clearBuffers();
    // Writes the text (one byte per character) and waits briefly for it to leave.
    qint64 write(const QByteArray& data);
    qint64 writeString(const QString& text) { return write(text.toLatin1()); }
    // Up to n characters of what has arrived; waits up to timeoutMs for the first
    // byte when nothing is there. Empty when nothing came. SerialPortError when the
    // port is closed or failed.
    QString read(int n, int timeoutMs = 0);
    // Waits up to timeoutMs until something can be read; true when it can.
    bool waitForData(int timeoutMs);

    // Stores / loads the basic settings in an INI file under `section`.
    void storeSettings(const QString& iniFile, const QString& section) const;
    void loadSettings(const QString& iniFile, const QString& section);

    // Packet splitters fed by this port (called by DataPacket::setComPort).
    void attach(DataPacket* packet);
    void detach(DataPacket* packet);

signals:
    // The device failed while open (unplugged, pseudo-terminal closed); the port is
    // closed by the time this is emitted.
    void portLost(const QString& message);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError e);
    void applySettings();

    SerialSettings m_settings;
    bool m_discardNull = false;
    bool m_directRead = false;
    bool m_closing = false;
    QStringList m_refused;
    QSerialPort m_port;
    QList<DataPacket*> m_packets;
};

}  // namespace devices
