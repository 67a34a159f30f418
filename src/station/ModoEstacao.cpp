/*
 * Switches the production and weighing flags independently: ending production also clears a
 * reversal, but leaves weighing and its last reason untouched.
 */
#include "station/ModoEstacao.h"

namespace station {

void ModoEstacao::iniciaProducao() {
    m_producao = true;
}

void ModoEstacao::encerraProducao() {
    m_producao = m_estorno = false;
}

void ModoEstacao::suspendePesagem(Motivo motivo) {
    m_pesagemAtiva = false;
    m_motivo = motivo;
}

void ModoEstacao::retomaPesagem(Motivo motivo) {
    m_pesagemAtiva = true;
    m_motivo = motivo;
}

}  // namespace station
