#include "host/StationFactory.h"

#include "access/StationScreenFactory.h"
#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "station/TF_ImpressaoEtiquetas.h"

namespace host {

void registerStationScreen() {
    acesso::setStationScreenFactory([](TF_ImpressaoEtiquetasLogin* login) -> QDialog* {
        // The login becomes the parent: it outlives the screen and frees it.
        return new TF_ImpressaoEtiquetas(login, nullptr);
    });
}

void unregisterStationScreen() {
    acesso::setStationScreenFactory({});
    // The library is finishing: the next load starts without a remembered line.
    station::ultimaLinhaSelecionada().clear();
}

}  // namespace host
