// Production stoppages. The stoppage workflow fills these in.
#include "station/TF_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::gerenciarParada() {}
void TF_ImpressaoEtiquetas::b_pararClick() { emit operacaoIniciada(QStringLiteral("b_pararClick")); }
