#pragma once

typedef struct pg_conn PGconn;

namespace host {

// The entry points as the host calls them: nothing escapes. A silent stop ends the
// call quietly; any other error goes to the error handler (the error dialog after
// DBSync, a plain error box before it, standard error when there are no windows).
// The exported C functions only forward here.
void callDBSync(PGconn* handle) noexcept;
void callLogin(bool modal) noexcept;
void callLibExit() noexcept;

// Start-up while the library is being loaded (only when the host's QApplication
// already exists).
void onLibraryLoad() noexcept;

}  // namespace host
