#pragma once

namespace labels {

class TGeraEtiquetaTesteira;

// The checks a label passes before it is recorded (`ValidaEtiqueta`). Runs on the
// worker thread, inside the print lock, for every label of a request whose
// `validaTesteira` is set.
class LabelValidator {
public:
    virtual ~LabelValidator() = default;
    // Checks the worker's label in progress (worker.etiqueta()). A failing check
    // calls worker.setValidouEtq(false) and, when it has a text, shows it with
    // worker.MostraMensagem(...). It may change the request's return weight and
    // count. An exception ends the run (shown through the error dialog); nothing
    // is recorded at this point.
    virtual void ValidaEtiqueta(TGeraEtiquetaTesteira& worker) = 0;
};

}  // namespace labels
