// Production lot and slaughter-lot traceability of the box.
// The lot workflow fills these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

#include <QToolButton>

void TF_ImpressaoEtiquetas::BuscaLote() {}
void TF_ImpressaoEtiquetas::AjustaPainelLoteAbate() {}
void TF_ImpressaoEtiquetas::CarregaLotesAbateOP(double) {}
void TF_ImpressaoEtiquetas::SugereUltimosLotes() { emit operacaoIniciada(QStringLiteral("SugereUltimosLotes")); }
void TF_ImpressaoEtiquetas::b_confirmaLoteClick() { emit operacaoIniciada(QStringLiteral("b_confirmaLoteClick")); }
void TF_ImpressaoEtiquetas::B_LoteClick() {
    emit operacaoIniciada(QStringLiteral("B_LoteClick"));
    if (!B_Lote->isEnabled())
        return;
}
void TF_ImpressaoEtiquetas::LoteAbateTecla(int) { emit operacaoIniciada(QStringLiteral("LoteAbateTecla")); }
void TF_ImpressaoEtiquetas::Q_ResumoAfterScroll() {}
