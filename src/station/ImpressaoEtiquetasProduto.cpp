// Product entry: internal labels and the industrial-container tare.
// The product-entry workflow fills these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

bool TF_ImpressaoEtiquetas::VerificaEtiquetasInternas() {
    emit operacaoIniciada(QStringLiteral("VerificaEtiquetasInternas"));
    return false;  // nothing to read
}
void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::SugereRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {}
