// Stand-in for the label request until its workflow is merged: only tells who listens.
#include "station/TF_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString&, QString& numero) {
    numero.clear();
    emit etiquetaSolicitada(qtdEtq);
}
