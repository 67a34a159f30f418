// Production stoppages: the screen starts the stoppage window and hands it the line,
// the order and its activity notice; the window does the rest.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/TF_ControleParadaProducao.h"

#include <QFrame>

void TF_ImpressaoEtiquetas::gerenciarParada() {
    if (!F_ControleParadaProducao)
        return;
    // A confirmation that starts while the stop panel shows posts this notice.
    F_ControleParadaProducao->contaComoAtividade(EventoAvisoParada);
    F_ControleParadaProducao->gerenciarParada(TPrograma::SaidaProducao,
                                              linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
}

void TF_ImpressaoEtiquetas::b_pararClick() {
    emit operacaoIniciada(QStringLiteral("b_pararClick"));
    if (!F_ControleParadaProducao || pnlParar->isHidden() || !F_ControleParadaProducao->controleIniciado())
        return;
    F_ControleParadaProducao->setIdTabelaPCP(ordemAtual());
    F_ControleParadaProducao->ativaParadaProducao();
}
