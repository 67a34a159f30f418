// floor-view: the supervisor's live view of the floor, a read-only web page over the
// plant database (and the same figures as JSON for plant IT).
#include "FloorDb.h"
#include "FloorRoutes.h"
#include "FloorServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <cstdio>
#include <cstring>

namespace {

const char* kHelp =
    "Usage: floor-view [--listen ADDRESS:PORT] [--db CONNINFO] [--empresa N]\n"
    "\n"
    "The supervisor's live view of the floor: lines, stations, boxes, refusals and\n"
    "stoppages, as a page that refreshes itself every 2 s and as JSON:\n"
    "  /                               the page\n"
    "  /api/lines                      lines with the shift's boxes, kilos and boxes per hour\n"
    "  /api/lines/{id}/stations        the stations of a line and their last box\n"
    "  /api/orders/{id}/items          an order's items: programmed, produced, balance\n"
    "  /api/refusals?since=DATE&limit=N  boxes refused or undone since DATE (default: shift start)\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8088; port 0 takes a free one)\n"
    "  --db CONNINFO          libpq keywords laid over the defaults, e.g. \"host=db1 dbname=kaldo\";\n"
    "                         the role is KALDO_VIEWER unless CONNINFO names another user.\n"
    "                         Password: PGPASSFILE/.pgpass or the service file, never the command line.\n"
    "  --empresa N            the company whose lines are shown (default 1)\n"
    "\n"
    "It reads only; a database that is down shows \"Sem conexão com o banco de dados\" on the\n"
    "page until it is back. It prints its address on its first line of output.\n";

// Writes the reason to stderr and ends the process with status 2, which sets bad options apart
// from the 1 returned when the port cannot be opened. Because it never returns, the checks in main
// need no return after calling it.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "floor-view: %s (see --help)\n", why);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString listen = QStringLiteral("127.0.0.1:8088");
    QByteArray conninfo;
    qint64 empresa = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the argument after the current option and moves the loop's own i past it, so the
        // value is not read again as an option. With "--db host=db1 --empresa 2", the call at i =
        // 1 returns args[2] and the loop goes on at 3.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                usage(qPrintable(a + QStringLiteral(" needs a value")));
            return args[++i];
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == QLatin1String("--listen")) {
            listen = value();
        } else if (a == QLatin1String("--db")) {
            conninfo = value().toUtf8();
        } else if (a == QLatin1String("--empresa")) {
            bool ok = false;
            // ok turns false for text that is not a number and for one too large for 64 bits; zero
            // and negative codes convert well and are refused by the second half of the test.
            empresa = value().toLongLong(&ok);
            if (!ok || empresa <= 0)
                usage("--empresa needs a positive company code");
        } else {
            usage(qPrintable(QStringLiteral("unknown option ") + a));
        }
    }
    // ADDRESS:PORT, with [v6]:PORT for IPv6 addresses.
    static const QRegularExpression form(QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:]+)):([0-9]{1,5})$"));
    // Group 1 is an address in brackets, group 2 one without colons, group 3 the port.
    // "[::1]:8088" gives "::1" and 8088, while "::1:8088" does not match, since nothing would tell
    // where the address ends.
    const auto m = form.match(listen);
    if (!m.hasMatch())
        usage("--listen needs ADDRESS:PORT, e.g. 127.0.0.1:8088 or 0.0.0.0:8088");
    // Only numeric addresses are parsed, with no name lookup, so a host name passes the pattern
    // but leaves the address null.
    const QHostAddress address(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    // Five digits reach 99999, so the range is tested before the cast to quint16 further down,
    // where 70000 would wrap to 4464.
    const uint port = m.captured(3).toUInt();
    if (address.isNull() || port > 65535)
        usage("--listen needs a numeric address and a port up to 65535");

    // Each object is built on the one before it and they are destroyed in reverse, so keep this
    // order of declaration.
    floorview::FloorDb db(conninfo);
    floorview::FloorRoutes routes(db, empresa);
    floorview::FloorServer server(routes);
    // The parent owns the socket server, so it is not deleted here, not even on the failed listen.
    auto* tcp = new QTcpServer(&server);
    if (!tcp->listen(address, quint16(port))) {
        std::fprintf(stderr, "floor-view: cannot listen on %s: %s\n", qPrintable(listen),
                     qPrintable(tcp->errorString()));
        return 1;
    }
    server.bind(tcp);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    // Prints the port really opened, which differs from the one asked for when that was 0. The
    // flush matters when stdout is a pipe: the line would otherwise sit in the buffer while the
    // event loop runs.
    std::printf("floor-view: listening on http://%s:%u/\n", qPrintable(host), unsigned(tcp->serverPort()));
    std::fflush(stdout);
    // A first look at the database, so that a wrong role or password shows at once;
    // the server keeps running either way and connects when the database answers.
    try {
        routes.snapshot();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor-view: %s: %s\n", floorview::FloorRoutes::noDatabaseText(), e.what());
    }
    return app.exec();
}
