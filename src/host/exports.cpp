// The library's exported entry points. Only this file is compiled into the shared
// library itself; everything else comes from the module archives, whose symbols stay
// hidden. No exception may cross into the host (see host/Entries.h).
#include "host/ImpressaoEtiquetas.h"

#include "host/Entries.h"

namespace {

// Start-up while the library loads, when the host already has its QApplication;
// otherwise the first entry-point call does it (host/Lifecycle.h).
__attribute__((constructor)) void onLoad() { host::onLibraryLoad(); }

}  // namespace

extern "C" {

void DBSync(int, PGconn* handle, int) { host::callDBSync(handle); }

void Ex_F_ImpressaoEtiquetasLogin(int, bool Modal) { host::callLogin(Modal); }

void LibExit(void) { host::callLibExit(); }

}  // extern "C"
