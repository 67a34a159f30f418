#pragma once
// The second copy of a box label (a label read or typed in the label window, with a
// motive, under the company's copy limit) and the reprint of the station's last label.
// Both are confirmed by a user's password and need that user's right. They reach the
// station only through EstacaoCopia: values read when the command starts and the
// station's own routines as calls. The copy itself is printed by a label worker.
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace correcoes {

// The copy the station is asked to print, as the box's record gives it.
struct CopiaPedida {
    QString numeroCaixa;
    QString codigoProduto;
    std::optional<double> idLoteEntrada;
    std::optional<double> idMotivoSegundaVia;  // none for a reprint
    std::optional<double> limiteSegundaVia;    // copies the box may have; none for a reprint
    double idLayout = 0;
    double idLayoutSecundario = 0;             // 0 for none
    QVariant idIdiomaCaixa;                    // null when the item has none
};

enum class ComandoCopia { SegundaVia, UltimaEtiqueta };

struct EstacaoCopia {
    QWidget* dono = nullptr;          // owner of the windows and the messages
    QString usuarioLogin;             // the login's user, already in the reprint's password window
    QVariant empresaLinha;            // CODIGO_EMPRESA of the login's line
    double idTabelaPcp = 0;           // current order, 0 for none
    QString nomeTerminal;
    QString origem;                   // the station's Origem
    double quantidadeSegundaVia = 0;  // the most second copies a box may have
    bool comArquivoBalanca = false;   // the login names a scale file
    ContextoDetalhe detalhe;

    std::function<bool()> botaoHabilitado;      // the command's button
    std::function<void()> desligaSeparador;     // the scale's packet splitter off its port
    std::function<void()> religaSeparador;      // back on its port, confirm button off
    std::function<bool()> balancaAberta;        // the scale port
    std::function<bool()> balancaRedeAtiva;     // the network scale
    std::function<void()> suspendePesagem;
    std::function<void()> retomaPesagem;        // weighing on, the scale port's buffers emptied
    std::function<void()> fechaLeitor;          // the station's reader port, when open
    std::function<void(ComandoCopia)> defineModo;
    std::function<void()> voltaProducao;        // producao = true
    std::function<void(bool)> habilitaBotoes;   // Habilita_Desabilita_Botoes
    std::function<void()> restauraTela;         // buttons back, product and pieces locked
    std::function<void()> habilitaProducao;     // B_Producao on
    std::function<void()> fechaDetalhesProduto;
    std::function<void(const QString&)> defineNumeroCaixa;
    std::function<QString()> numeroCaixa;
    std::function<void(const CopiaPedida&)> imprime;  // the request, its worker kept
    // The station message window: text in its panel, or in its label line.
    std::function<void(const QString& texto, int tamanho, bool emLabel)> mensagem;
    // Answers the label window in place of the operator (tests); empty: shown modally.
    std::function<int(TF_ImpressaoEtiquetasDetalhe&)> mostraJanela;
};

extern const char* const kSemPermissaoSegundaVia;
extern const char* const kSemPermissaoReimpressao;

// The refusal of a box whose item and material name no label layout.
QString semLayoutConfigurado(const QString& numeroCaixa);
// The limit message of the second copy.
QString limiteSegundaViaAtingido(const QString& numeroCaixa, double limite);

void B_SegundaViaClick(EstacaoCopia& estacao);
void B_UltimaEtiquetaClick(EstacaoCopia& estacao);

}  // namespace correcoes
