#pragma once

#include <QString>

// Where printer-sim listens for state commands when the caller names no socket, and
// where printer-sim-ctl sends them: a folder only this user may enter, under
// XDG_RUNTIME_DIR when the session has one, else /tmp/kaldo-<uid>. Empty with the
// reason when the folder cannot be made private.
QString socketControlePadrao(QString* erro = nullptr);
