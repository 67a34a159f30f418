#pragma once

#include "labels/LabelRenderer.h"
#include "labels/RenderizaLayout.h"
#include "labels/TEtiqueta.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace labels {

// What layout rendering uses of the label worker it prints for.
class RenderJob {
public:
    virtual ~RenderJob() = default;
    virtual const TEtiqueta& etiqueta() const = 0;
    virtual QString dataBaseNameThread() const = 0;
    // The operator's message, on the screen thread; returns once it was closed.
    virtual void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) = 0;
    // Takes the box of the label in progress out of production with its motive.
    virtual bool DesfazGeracao(const QString& motivo) = 0;
    virtual void setImpressaodll(bool v) = 0;
};

// Renders a label from its layout and sends it to the printer (`ImprimirLayout`):
// field layouts through a temporary file, template layouts (ZPL per printer
// resolution) as text. A label that is not printed is reported to the operator
// and, for the primary layout, its box is undone before false is returned:
//   "02-" + message  the layout's data statement found nothing for the box;
//   "03-" + message  the layout could not be rendered (or does not exist);
//   "04-Falha na impressão"  the printer did not take the label.
// When only the secondary layout fails the box keeps its primary label.
// A layout that does not exist ends the worker's run (core::SilentStop).
class EtiquetaZPL : public LabelRenderer {
public:
    bool ImprimirLayout(TGeraEtiquetaTesteira& worker, bool secundario) override;
    bool ImprimirLayout(RenderJob& job, bool secundario);

    // The clock of temporary file names; none is the local clock.
    std::function<QDateTime()> relogio;

private:
    bool imprimeCampos(RenderJob& job, const CabecalhoLayout& cab, bool secundario);
    bool imprimeModelo(RenderJob& job, const CabecalhoLayout& cab, bool secundario);
};

}  // namespace labels
