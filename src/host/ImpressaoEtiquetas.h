/* Entry points of the label station library (libImpressaoEtiquetas.so).
 *
 * Call order: DBSync once after loading and whenever the host's connection changes,
 * Ex_F_ImpressaoEtiquetasLogin as often as the station is to be opened, LibExit once,
 * last, before dlclose. Every call comes from the host's GUI thread.
 *
 * Widgets need a QApplication. The host should create its QApplication before it
 * loads the library: the library then builds its library-wide windows while loading.
 * Otherwise they are built on the first call; a host without any Qt application
 * object gets one made by the library (freed again by LibExit).
 *
 * No call lets an error escape into the host: errors are shown in the library's error
 * dialog (a plain error box before the first DBSync).
 */
#ifndef KALDO_IMPRESSAO_ETIQUETAS_H
#define KALDO_IMPRESSAO_ETIQUETAS_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

typedef struct pg_conn PGconn;

#define KALDO_STATION_EXPORT __attribute__((visibility("default")))

/* Adopts the host's open libpq connection (the host keeps owning it), reads and
 * consumes the host's parameter rows of kaldo.kaldo_session ("*BDE*NAME") and sets
 * the interface language. The two int arguments are ignored. */
KALDO_STATION_EXPORT void DBSync(int reserved1, PGconn* handle, int reserved2);

/* Opens the station login. Modal: checks the clocks of server and computer first
 * and returns when the login and the station screen have closed. Not modal: shows
 * the login and returns at once. The int argument is ignored. */
KALDO_STATION_EXPORT void Ex_F_ImpressaoEtiquetasLogin(int reserved, bool Modal);

/* Frees the library-wide objects; the host's connection stays open. Nothing may be
 * called afterwards (further calls do nothing). */
KALDO_STATION_EXPORT void LibExit(void);

typedef void (*DBSyncProc)(int, PGconn*, int);
typedef void (*LoginProc)(int, bool);
typedef void (*LibExitProc)(void);

#ifdef __cplusplus
}
#endif

#endif
