#include "host/StationFactory.h"

#if __has_include("access/StationScreenFactory.h")
#include "access/StationScreenFactory.h"
#define HOST_HAS_FACTORY 1
#endif
#if defined(HOST_HAS_FACTORY) && __has_include("station/TF_ImpressaoEtiquetas.h")
#include "station/TF_ImpressaoEtiquetas.h"
#define HOST_HAS_STATION 1
#endif

namespace host {

void registerStationScreen() {
#ifdef HOST_HAS_STATION
    access::setStationScreenFactory([](TF_ImpressaoEtiquetasLogin* login) -> QDialog* {
        // The login becomes the parent: it outlives the screen and frees it.
        return new TF_ImpressaoEtiquetas(login, nullptr);
    });
#endif
}

void unregisterStationScreen() {
#ifdef HOST_HAS_FACTORY
    access::setStationScreenFactory({});
#endif
}

bool hasStationScreen() {
#ifdef HOST_HAS_STATION
    return true;
#else
    return false;
#endif
}

}  // namespace host
