// Order selection and the product-progress grid of lines worked in stages.
// The order workflow fills these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::AbreOrdemProducao() {}
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos() {}
