#pragma once

#include <QStringList>

typedef struct pg_conn PGconn;

namespace db { class Database; }

namespace host {

// The host's connection parameters: rows of kaldo.kaldo_session named "*BDE*NAME"
// that this session wrote, taken out in one statement and returned in N_VALUE order
// as "NAME=C_VALUE" lines, so every set of rows serves one DBSync. Raises what the
// database raises (and then nothing was taken).
QStringList consumeHostParams(db::Database& database);

// LANGUAGE of a parameter list as 1..3; 1 when missing or not an integer.
int languageOf(const QStringList& params);

// DBSync: adopts the host's handle on the shared connection, routes unhandled errors
// to the error dialog, replaces the parameter list with the host's rows and sets the
// language. On a database error nothing after the adoption changes (previous list and
// language stay) and the error is raised. Builds the library-wide objects first when
// that has not happened yet; throws when it cannot.
void dbSync(PGconn* handle);

}  // namespace host
