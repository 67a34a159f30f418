#include "host/StationFactory.h"

#include "access/StationScreenFactory.h"
#include "station/TF_ImpressaoEtiquetas.h"

namespace host {

void registerStationScreen() {
    acesso::setStationScreenFactory([](TF_ImpressaoEtiquetasLogin* login) -> QDialog* {
        // The login becomes the parent: it outlives the screen and frees it.
        return new TF_ImpressaoEtiquetas(login, nullptr);
    });
}

void unregisterStationScreen() { acesso::setStationScreenFactory({}); }

}  // namespace host
