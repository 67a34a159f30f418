#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace labels {

// How long a printer may take: to accept the connection, and to take the data (no
// progress for that long while writing, or the bytes not acknowledged that long after
// the last one). A network printer that keeps its connection open has printed a job
// once it acknowledged every byte and did not reset the connection within the grace
// time; its status answers a query within statusMs. Installation settings
// KALDO_PRINTER_CONNECT_MS, KALDO_PRINTER_WRITE_MS (5000 each by default),
// KALDO_PRINTER_GRACE_MS (200) and KALDO_PRINTER_STATUS_MS (500).
struct PrinterTimeouts {
    int connectMs = 5000;
    int writeMs = 5000;
    int graceMs = 200;
    int statusMs = 500;
    static PrinterTimeouts fromSettings();
};

// How a job on an output ended, where the caller must tell the cases apart.
enum class PrinterFault {
    None,
    NotOpened,    // no connection (refused, unreachable, no such device)
    Reset,        // the printer cut the connection
    Unconfirmed,  // bytes left us but the printer never acknowledged them all: the
                  // label may still come out
    NotReady,     // the printer reported a state in which it does not print (the
                  // state's text in printerState()); what it held of ours is cancelled
    Failed,       // any other failure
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
    // Which kind of failure it was (None while all went well).
    PrinterFault fault() const { return m_fault; }
    // The printer's state text with PrinterFault::NotReady.
    QString printerState() const { return m_printerState; }

protected:
    PrinterOutput() = default;
    QString m_error;
    PrinterFault m_fault = PrinterFault::None;
    QString m_printerState;
};

// The output a port name opens: "tcp://host:port" a raw network printer; "LPTn" the
// device of installation setting KALDO_LPT<n>, else /dev/usb/lp<n-1>; "COMn" the
// serial device the scales use for that name; anything else a file, relative to the
// current folder unless absolute (created or truncated).
std::unique_ptr<PrinterOutput> portOutput(const QString& portName, const PrinterTimeouts& timeouts);

// The device of a parallel port name ("LPT2"); empty when the name is no such port.
QString lptDevicePath(const QString& portName);

}  // namespace labels
