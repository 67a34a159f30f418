/*
 * Asks a network printer for its host status over a short-lived connection and turns the reply
 * into a readiness verdict. The status board is read first, since what it remembers decides
 * whether the printer is asked and how a failed connection is judged. An answer replaces that
 * memory, while a broken exchange leaves it untouched.
 */
#include "labels/PrinterReadiness.h"

#include "labels/PrinterStatusBoard.h"
#include "labels/TcpPrinterLink.h"

#include <QLoggingCategory>

#include <unistd.h>

namespace labels {

namespace {
Q_LOGGING_CATEGORY(lcStatus, "kaldo.printer.status")
}

PrinterReadiness PrinterReadiness::check(const QString& port, const PrinterTimeouts& timeouts) {
    PrinterReadiness r;
    const auto address = tcplink::address(port);
    if (!address)
        return r;
    PrinterStatusBoard& board = printerStatusBoard();
    const PrinterStatusBoard::Support before = board.support(port);
    if (before == PrinterStatusBoard::Support::Silent)
        return r;
    QString error;
    const int fd = tcplink::connect(*address, timeouts.connectMs, error);
    if (fd < 0) {
        // A printer that cannot be reached is the label job's failure to report.
        qCInfo(lcStatus, "printer %s: %s", qPrintable(port), qPrintable(error));
        r.unreachable = true;
        // An Unknown printer that cannot be reached is not recorded at all, so it does not become
        // Silent and the next check asks it again.
        if (before == PrinterStatusBoard::Support::Answers) {
            r.text = estadoimpressora::naoResponde();
            board.notReady(port, r.text);
        }
        return r;
    }
    HostStatus status;
    const tcplink::Reply reply = tcplink::queryStatus(fd, timeouts.statusMs, status, error);
    ::close(fd);
    switch (reply) {
    case tcplink::Reply::Answered:
        board.answered(port, status);
        r.text = status.notReadyText();
        r.kind = r.text.isEmpty() ? Kind::Ready : Kind::NotReady;
        break;
    case tcplink::Reply::NoAnswer:
        qCInfo(lcStatus, "printer %s: %s", qPrintable(port), qPrintable(error));
        // silent() decides under the board's lock, so a printer another thread saw answer after
        // `before` was read still counts as not ready; an Unknown one becomes Silent and keeps
        // NoStatus.
        if (board.silent(port) == PrinterStatusBoard::Support::Answers) {
            r.kind = Kind::NotReady;
            r.text = estadoimpressora::naoResponde();
        }
        break;
    case tcplink::Reply::Broken:
        // The job's own connection will tell.
        qCInfo(lcStatus, "printer %s: %s", qPrintable(port), qPrintable(error));
        break;
    }
    return r;
}

QString mensagemImpressoraNaoPronta(const QString& port, const QString& estado) {
    return QStringLiteral("Problemas na impressora ") + port + QStringLiteral(": ") + estado + QStringLiteral("!");
}

}  // namespace labels
