#pragma once

#include <functional>

class QDialog;
class TF_ImpressaoEtiquetasLogin;

namespace acesso {

// Builds the station screen for a confirmed login. The host sets it at start-up; the
// screen it returns should implement StationScreenView. The login owns the screen
// (it becomes the screen's parent when the factory gave none) and frees it when it closes.
using StationScreenFactory = std::function<QDialog*(TF_ImpressaoEtiquetasLogin* login)>;

void setStationScreenFactory(StationScreenFactory factory);
// The factory in use; without one set, an empty single-record window.
QDialog* createStationScreen(TF_ImpressaoEtiquetasLogin* login);

}  // namespace acesso
