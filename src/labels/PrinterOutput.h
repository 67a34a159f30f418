#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace labels {

// How long a printer may take: to accept the connection, and to take the data (no
// progress for that long while writing, or no end of the job after the last byte).
// Installation settings KALDO_PRINTER_CONNECT_MS and KALDO_PRINTER_WRITE_MS,
// 5000 each by default.
struct PrinterTimeouts {
    int connectMs = 5000;
    int writeMs = 5000;
    static PrinterTimeouts fromSettings();
};

// One output towards a printer, used as open, write, finish, close. A failed step
// leaves the output to be closed all the same; closing an output whose job did not
// finish abandons the job instead of printing part of it. Not thread-safe: callers
// hold the print lock.
class PrinterOutput {
public:
    virtual ~PrinterOutput() = default;
    PrinterOutput(const PrinterOutput&) = delete;
    PrinterOutput& operator=(const PrinterOutput&) = delete;

    virtual bool open() = 0;
    virtual bool write(const QByteArray& data) = 0;
    // After the last write: the printer or spooler has the whole job. A failure here
    // is a failure to send.
    virtual bool finish() { return true; }
    // Releases the output; false when releasing it failed.
    virtual bool close() = 0;

    // What went wrong, for the log (system or spooler text).
    QString error() const { return m_error; }
    // Bytes of the job the printer side has taken since open().
    qsizetype sent() const { return m_sent; }
    // The job failed after the printer took bytes of it and then stopped answering
    // (frozen, not draining): neither refused nor confirmed, it may still come out.
    bool unconfirmed() const { return m_unconfirmed; }

protected:
    PrinterOutput() = default;
    QString m_error;
    qsizetype m_sent = 0;
    bool m_unconfirmed = false;
};

// The output a port name opens: "tcp://host:port" a raw network printer; "LPTn" the
// device of installation setting KALDO_LPT<n>, else /dev/usb/lp<n-1>; "COMn" the
// serial device the scales use for that name; anything else a file, relative to the
// current folder unless absolute (created or truncated).
std::unique_ptr<PrinterOutput> portOutput(const QString& portName, const PrinterTimeouts& timeouts);

// The device of a parallel port name ("LPT2"); empty when the name is no such port.
QString lptDevicePath(const QString& portName);

}  // namespace labels
