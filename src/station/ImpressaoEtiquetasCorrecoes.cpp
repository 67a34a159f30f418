// Reversals, second copies, last-label reprint and pre-labels.
// The correction workflows fill these in; each checks its own button first.
#include "station/TF_ImpressaoEtiquetas.h"

#include <QToolButton>

void TF_ImpressaoEtiquetas::B_EstornoClick() {
    emit operacaoIniciada(QStringLiteral("B_EstornoClick"));
    if (!B_Estorno->isEnabled())
        return;
}
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("b_EstornaUltimaEtiquetaClick"));
}
void TF_ImpressaoEtiquetas::B_SegundaViaClick() {
    emit operacaoIniciada(QStringLiteral("B_SegundaViaClick"));
    if (!B_SegundaVia->isEnabled())
        return;
}
void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("B_UltimaEtiquetaClick"));
    if (!B_UltimaEtiqueta->isEnabled())
        return;
}
