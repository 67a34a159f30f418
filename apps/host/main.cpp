// kaldo-station: opens the operator's database connection, hands it to the label
// station library and shows the station login until the operator closes it.
#include "StationHost.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// Hands the exit code back, so that main can report and return in one statement and its local
// objects are still destroyed.
int failWith(const QString& message, int code) {
    std::fprintf(stderr, "kaldo-station: %s\n", qPrintable(message));
    return code;
}

}  // namespace

// Reads the options, then takes one StationHost through its steps in order. The first step that
// fails ends the program with the status of its group, and its reason comes from host.error().
int main(int argc, char** argv) {
    // The QApplication exists before the library loads, so the library builds its
    // windows while loading.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaldo-station"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Production-output label station.\n\n"
        "Connects to the plant database as the operator, then opens the station login.\n"
        "The connection follows libpq's usual means: --db, the PG* variables (PGHOST,\n"
        "PGPORT, PGDATABASE, PGUSER, PGSERVICE), the service file and the password file\n"
        "(~/.pgpass or PGPASSFILE). Never put a password on the command line.\n\n"
        "Exit status: 0 when the station was closed, 1 bad options, 2 database\n"
        "unreachable or not a plant database, 3 station library missing or unusable,\n"
        "4 the database connection was lost while the station was open."));
    parser.addHelpOption();
    QCommandLineOption dbOpt(QStringLiteral("db"),
                             QStringLiteral("libpq connection string or URI, e.g. \"dbname=kaldo_demo user=OPERADOR\"."),
                             QStringLiteral("conninfo"));
    QCommandLineOption libOpt(QStringLiteral("library"),
                              QStringLiteral("Path of libImpressaoEtiquetas.so (default: next to this program, "
                                             "then ../lib, then the build tree)."),
                              QStringLiteral("path"));
    QCommandLineOption langOpt(QStringLiteral("language"),
                               QStringLiteral("Interface language: 1 Portuguese, 2 Spanish, 3 English (default 1)."),
                               QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption serverOpt(QStringLiteral("server-name"),
                                 QStringLiteral("Server for the station's password checks, host[:port][/database] "
                                                "(default: the server of this connection)."),
                                 QStringLiteral("server"));
    QCommandLineOption companyOpt(QStringLiteral("company"),
                                  QStringLiteral("Company the session works for (default 1)."),
                                  QStringLiteral("code"), QStringLiteral("1"));
    parser.addOptions({dbOpt, libOpt, langOpt, serverOpt, companyOpt});
    // parse() only records an error, whereas process() would print it and exit by itself. That
    // keeps the message in this program's format, but leaves --help to be handled here as well.
    if (!parser.parse(QApplication::arguments()))
        return failWith(parser.errorText() + QStringLiteral(" (see --help)"), 1);
    // showHelp() ends the process, so nothing below runs after it.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return failWith(QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first()), 1);

    // An option that was not given yields its default: "1" for language and company, empty for the
    // rest. StationHost reads an empty library as a search of the usual places and an empty server
    // name as the server of its own connection.
    StationHost::Options opt;
    opt.conninfo = parser.value(dbOpt);
    opt.library = parser.value(libOpt);
    opt.language = parser.value(langOpt);
    opt.serverName = parser.value(serverOpt);
    opt.company = parser.value(companyOpt);

    // Declared after app, so it is destroyed while the QApplication still exists. On an early
    // return its destructor calls LibExit if that was resolved and closes the connection if one is
    // open.
    StationHost host(opt);
    // The library first: a host that cannot load it must not leave parameter rows
    // behind for the next station to pick up.
    if (!host.loadLibrary(QApplication::applicationDirPath()))
        return failWith(host.error(), 3);
    // The chain stops at the first failure, so error() holds that step's reason. The session calls
    // need the open connection, and the parameter rows come last, so a database that fails the
    // session setup gets none.
    if (!host.connect() || !host.prepareSession() || !host.writeParameters())
        return failWith(host.error(), 2);
    // Blocks while the modal login is open, and fails only when the connection is found lost.
    if (!host.runStation())
        return failWith(host.error(), 4);
    return 0;
}
