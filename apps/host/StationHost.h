#pragma once

#include "host/ImpressaoEtiquetas.h"

#include <QString>

// Drives the station library the way the suite's host does: its own database
// connection, the parameter rows, then DBSync, the modal login and LibExit.
class StationHost {
public:
    struct Options {
        QString conninfo;    // libpq conninfo or URI; empty: PG* variables, service file, .pgpass
        QString library;     // path of libImpressaoEtiquetas.so; empty: the usual places
        QString language = QStringLiteral("1");
        QString serverName;  // empty: derived from the connection
        QString company = QStringLiteral("1");
    };

    explicit StationHost(Options options);
    ~StationHost();
    StationHost(const StationHost&) = delete;
    StationHost& operator=(const StationHost&) = delete;

    // Each step returns false with a one-line reason in error().
    bool loadLibrary(const QString& programDir);
    bool connect();
    bool prepareSession();
    bool writeParameters();
    // DBSync, the modal login, LibExit. False when the connection was lost.
    bool runStation();

    QString error() const { return m_error; }
    QString libraryPath() const { return m_libraryPath; }

    // Where the library is looked for when no path is given, in order.
    static QStringList libraryCandidates(const QString& programDir);

private:
    bool fail(const QString& message);
    bool exec(const char* sql, const QList<QByteArray>& params);

    Options m_opt;
    QString m_error;
    QString m_libraryPath;
    void* m_lib = nullptr;
    DBSyncProc m_dbSync = nullptr;
    LoginProc m_login = nullptr;
    LibExitProc m_libExit = nullptr;
    PGconn* m_conn = nullptr;
    bool m_exited = false;
};
