#pragma once

namespace labels {

class TGeraEtiquetaTesteira;

// Renders and prints one label from its layout (`ImprimirLayout`). Runs on the worker
// thread, inside the print lock, after the box has been recorded.
//
// Contract with the worker:
// - secundario false: the primary layout `idLayoutImpressao`; true: the secondary
//   layout `idLayoutImpressaoSecundaria`, asked only after the primary printed.
//   With no secondary layout (below 1 once cut to a whole number) answer true at
//   once, printing nothing.
// - true: the label was rendered and sent. The worker records the result in
//   etiquetaImpressa itself.
// - false: the label was not printed, and the renderer has already undone the box
//   itself, exactly once, with its motive (worker.DesfazGeracao("02-..." / "03-..." /
//   "04-Falha na impressão")) before returning, and shown its own message. The worker
//   never undoes after a false answer.
// - An exception means the same as false without the undo: the worker undoes the
//   box with "03-" + the error's message, shows the error and ends the run. A silent
//   stop (after the renderer's own message, e.g. a layout that does not exist) ends
//   the run without a further message; unless the renderer undid the box first, the
//   worker undoes it with "03-Operation aborted".
// worker.Impressaodll() may be set while rendering; the worker clears it afterwards.
class LabelRenderer {
public:
    virtual ~LabelRenderer() = default;
    virtual bool ImprimirLayout(TGeraEtiquetaTesteira& worker, bool secundario) = 0;
};

}  // namespace labels
