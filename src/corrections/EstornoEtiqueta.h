#pragma once
// The two reversal commands of the station: the general reversal (a label read or
// typed in the label window) and the reversal of the station's last box. They reach
// the station only through EstacaoEstorno: values read when the command starts and the
// station's own routines as calls.
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace correcoes {

struct EstacaoEstorno {
    QWidget* dono = nullptr;             // owner of the label window and the messages
    QString formaLeitura;                // FORMA_LEITURA of the operator's reversal rights
    QString origem;                      // the station's Origem
    QVariant empresaLinha;               // CODIGO_EMPRESA of the login's line
    QVariant idMotivoEstorno;            // id_motivo_estorno of the parameters
    bool itemImprimePallet = false;      // imprime_etiqueta_pallet of the current order item
    bool esteiraAutomatizada = false;    // the line's UTILIZA_ESTEIRA_AUTOMATIZADA = 1
    ContextoDetalhe detalhe;
    // Box number of the newest label of this station and order (Q_Resumo's current
    // row); empty when the list is closed or empty.
    std::function<QString()> ultimaCaixa;

    std::function<void()> preparar;                       // weighing off, reader closed, Estorno, buttons off
    std::function<void(bool ajustaData)> restaurar;       // back to production with its button states
    std::function<void()> ajustaDataImpressao;
    std::function<void(bool)> defineUtilizaPrePesagem;    // vUtilizaPrePesagem of the box
    std::function<void(double)> defineIdiomaPadrao;
    std::function<void(const QString& numero)> defineNumeroCaixa;
    std::function<void(double idPallet)> imprimeEtiquetaPallet;
    std::function<void()> habilitarPallet;
    std::function<void()> atualizar;                      // summary, product grid, pallets
    std::function<void(const QString& texto, bool vermelho, int tamanho)> mensagem;
    std::function<void(const QString& texto)> mensagemPadrao;  // the standard message, size 15
    // Answers the label window in place of the operator (tests); empty: shown modally.
    std::function<int(TF_ImpressaoEtiquetasDetalhe&)> mostraJanela;
};

extern const char* const kSemPermissaoEstorno;

void B_EstornoClick(EstacaoEstorno& estacao, bool botaoHabilitado);
void b_EstornaUltimaEtiquetaClick(EstacaoEstorno& estacao, bool botaoHabilitado);

}  // namespace correcoes
