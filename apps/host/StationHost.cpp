#include "StationHost.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <utility>

namespace {

QString firstLine(const char* text) {
    return QString::fromUtf8(text).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

StationHost::StationHost(Options options) : m_opt(std::move(options)) {}

StationHost::~StationHost() {
    // A library that was loaded is always finished, also when the database failed.
    if (m_libExit && !m_exited)
        m_libExit();
    if (m_conn)
        PQfinish(m_conn);
    // The library stays mapped: Qt keeps references into it (meta-types, plugins)
    // until the process ends, and LibExit has already freed what it made.
}

bool StationHost::fail(const QString& message) {
    m_error = message;
    return false;
}

QStringList StationHost::libraryCandidates(const QString& programDir) {
    const QString name = QStringLiteral("libImpressaoEtiquetas.so");
    QStringList out;
    out << QDir(programDir).filePath(name);
    out << QDir::cleanPath(programDir + QStringLiteral("/../") + QStringLiteral(KALDO_STATION_INSTALL_LIBDIR) +
                           QLatin1Char('/') + name);
    out << QStringLiteral(KALDO_STATION_BUILD_LIBRARY);
    return out;
}

bool StationHost::loadLibrary(const QString& programDir) {
    if (!m_opt.library.isEmpty()) {
        m_libraryPath = QFileInfo(m_opt.library).absoluteFilePath();
        if (!QFileInfo::exists(m_libraryPath))
            return fail(QStringLiteral("station library not found: %1").arg(m_libraryPath));
    } else {
        for (const QString& c : libraryCandidates(programDir)) {
            if (QFileInfo::exists(c)) {
                m_libraryPath = c;
                break;
            }
        }
        if (m_libraryPath.isEmpty())
            return fail(QStringLiteral("station library libImpressaoEtiquetas.so not found (looked in: %1); "
                                       "give its path with --library")
                            .arg(libraryCandidates(programDir).join(QStringLiteral(", "))));
    }
    m_lib = dlopen(QFile::encodeName(m_libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_lib)
        return fail(QStringLiteral("cannot load the station library: %1").arg(firstLine(dlerror())));

    m_dbSync = reinterpret_cast<DBSyncProc>(dlsym(m_lib, "DBSync"));
    m_login = reinterpret_cast<LoginProc>(dlsym(m_lib, "Ex_F_ImpressaoEtiquetasLogin"));
    m_libExit = reinterpret_cast<LibExitProc>(dlsym(m_lib, "LibExit"));
    QStringList missing;
    if (!m_dbSync) missing << QStringLiteral("DBSync");
    if (!m_login) missing << QStringLiteral("Ex_F_ImpressaoEtiquetasLogin");
    if (!m_libExit) missing << QStringLiteral("LibExit");
    if (!missing.isEmpty())
        return fail(QStringLiteral("%1 is not the station library: it does not export %2")
                        .arg(m_libraryPath, missing.join(QStringLiteral(", "))));
    return true;
}

bool StationHost::connect() {
    // The conninfo may be a URI or "key=value" text; libpq fills the rest from PG*
    // variables, the service file and the password file.
    const QByteArray info = m_opt.conninfo.toUtf8();
    const char* keys[] = {"dbname", "fallback_application_name", nullptr};
    const char* values[] = {info.isEmpty() ? nullptr : info.constData(), "kaldo-station", nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        QString why = firstLine(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        return fail(QStringLiteral("cannot connect to the database: %1").arg(why));
    }
    return true;
}

bool StationHost::exec(const char* sql, const QList<QByteArray>& params) {
    QVector<const char*> values;
    for (const QByteArray& p : params)
        values << p.constData();
    PGresult* r = PQexecParams(m_conn, sql, int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    const QString why = firstLine(PQresultErrorMessage(r));
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        return fail(why.isEmpty() ? firstLine(PQerrorMessage(m_conn)) : why);
    return true;
}

bool StationHost::prepareSession() {
    // What the suite does on every connection it opens: its date and number formats
    // and the company the session works for.
    bool ok = false;
    double company = m_opt.company.toDouble(&ok);
    if (!ok)
        company = 1;
    if (!exec("select kaldo.set_nls_parameters()", {}) ||
        !exec("select pkg_kaldo.set_empresa($1)", {QByteArray::number(company, 'g', 15)}))
        return fail(QStringLiteral("the database is not a plant database: %1").arg(m_error));
    return true;
}

bool StationHost::writeParameters() {
    // The server as the library's own connections must reach it. "SERVER NAME" says
    // host:port/database; a socket folder cannot be written so, and then the libpq
    // keywords travel instead.
    QList<QPair<QString, QString>> rows;
    rows << qMakePair(QStringLiteral("LANGUAGE"), m_opt.language);
    const QString host = QString::fromUtf8(PQhost(m_conn));
    const bool socket = host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'));
    QString server = m_opt.serverName;
    if (server.isEmpty() && !socket)
        server = QStringLiteral("%1:%2/%3").arg(host, QString::fromUtf8(PQport(m_conn)), QString::fromUtf8(PQdb(m_conn)));
    rows << qMakePair(QStringLiteral("SERVER NAME"), server);
    rows << qMakePair(QStringLiteral("DEFAULT COMPANY"), m_opt.company);
    if (m_opt.serverName.isEmpty() && socket) {
        rows << qMakePair(QStringLiteral("host"), host);
        rows << qMakePair(QStringLiteral("port"), QString::fromUtf8(PQport(m_conn)));
        rows << qMakePair(QStringLiteral("dbname"), QString::fromUtf8(PQdb(m_conn)));
    }
    // Never a password: the library's own connections ask the operator for theirs.
    QString sql = QStringLiteral("insert into kaldo.kaldo_session (name, c_value, n_value) values ");
    QList<QByteArray> params;
    for (int i = 0; i < rows.size(); ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += QStringLiteral("($%1, $%2, %3)").arg(2 * i + 1).arg(2 * i + 2).arg(i + 1);
        params << ("*BDE*" + rows[i].first.toUtf8()) << rows[i].second.toUtf8();
    }
    if (!exec(sql.toUtf8().constData(), params))
        return fail(QStringLiteral("cannot hand the parameters to the station: %1").arg(m_error));
    return true;
}

bool StationHost::runStation() {
    // The operator's stored password opened our connection; it must not answer the
    // password checks the station makes with connections of its own.
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", QByteArrayLiteral("/nonexistent/kaldo-station/pgpass"));

    m_dbSync(0, m_conn, 0);
    if (PQstatus(m_conn) == CONNECTION_OK)
        m_login(0, true);
    m_libExit();
    m_exited = true;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return fail(QStringLiteral("the database connection was lost"));
    return true;
}
