#pragma once

// What the station is doing: producing, weighing or not, in a reversal, a second copy or
// a multiple-label run. Every change goes through a named step with its reason, so the
// question "why does the scale not start a label now" has one place to be answered.

#include <QString>

namespace station {

class ModoEstacao {
public:
    // Why weighing stops or goes on again.
    enum class Motivo {
        Inicio,            // the screen opened, or production started
        Linha,             // line or process changed, production not started
        EdicaoProduto,     // the product code is being typed
        ProdutoCarregado,  // a product entry ended
        EdicaoPecas,       // the piece count is being changed
        EdicaoData,        // the print date is being typed
        PesoPadrao,        // the standard weight replaces the scale
        Lote,              // the lot window is open
        LotesAbate,        // the slaughter lots of the box are being typed
        EtiquetasInternas, // the internal labels are being read
        Confirmacao,       // a confirmation ended: ready for the next box
        MultiplasEtiquetas,// the quantity window requests the labels
        Fechamento,        // the screen closes
        Estorno,           // a reversal owns the screen
        Copia,             // a second copy or a last-label reprint owns the screen
    };

    bool producao() const { return m_producao; }
    bool pesagemAtiva() const { return m_pesagemAtiva; }
    bool estorno() const { return m_estorno; }
    bool segundaVia() const { return m_segundaVia; }
    bool multiplasEtiquetas() const { return m_multiplas; }
    Motivo ultimoMotivo() const { return m_motivo; }

    // B_ProducaoClick: production on (the scale weighs once its devices are ready).
    void iniciaProducao();
    // Production off, with its corrections (screen shown again, line or process changed).
    void encerraProducao();
    void suspendePesagem(Motivo motivo);
    void retomaPesagem(Motivo motivo);
    // The scale routine's own view after it handled a reading.
    void sincronizaComBalanca(bool ativa) { m_pesagemAtiva = ativa; }

    void iniciaEstorno() { m_estorno = true; }
    void encerraEstorno() { m_estorno = false; }
    void iniciaSegundaVia() { m_segundaVia = true; }
    void encerraSegundaVia() { m_segundaVia = false; }
    void defineMultiplasEtiquetas(bool v) { m_multiplas = v; }

private:
    bool m_producao = false;
    bool m_pesagemAtiva = false;
    bool m_estorno = false;
    bool m_segundaVia = false;
    bool m_multiplas = false;
    Motivo m_motivo = Motivo::Inicio;
};

}  // namespace station
