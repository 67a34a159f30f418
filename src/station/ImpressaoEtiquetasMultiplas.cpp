// Multiple labels of one weighing: what the quantity window may ask of the station.
// The window sees the company, the mode flag, the last worker and the label request,
// nothing else of the screen.
#include "station/TF_ImpressaoEtiquetas.h"

#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"

void TF_ImpressaoEtiquetas::ligaQuantidade() {
    if (!F_ImpressaoEtiquetaQuantidade)
        return;
    TF_ImpressaoEtiquetaQuantidade::Estacao e;
    e.codigoEmpresa = [this] { return Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).value(); };
    e.multiplasEtiquetas = [this](bool aberta) { modo.defineMultiplasEtiquetas(aberta); };
    e.trabalho = [this] { return v_gera_etiqueta; };
    e.esqueceTrabalho = [this] { v_gera_etiqueta.reset(); };
    e.ImprimeEtiqueta = [this](int quantidade) {
        QString numero;
        ImprimeEtiqueta(quantidade, QString(), numero);
    };
    F_ImpressaoEtiquetaQuantidade->setEstacao(std::move(e));
}
