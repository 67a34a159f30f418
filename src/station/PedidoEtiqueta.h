#pragma once

// The label request of a box, built from values: the order item, the product's
// details, the lot, the tare, the validated weighing and what the line and the mode
// say. It holds nothing between two boxes; the box cycle, the pallet label, the
// reversal, the second copy, the reprint and the quantity runs build their requests
// with it. Screen links (grids, progress bars, panels) are the caller's to add.

#include "labels/TEtiqueta.h"
#include "station/Valores.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace station {

struct DadosPedido {
    int qtdEtiquetas = 1;
    QString numeroCaixa;              // given (a second copy); empty: the next of the sequence

    // the values of the workflows
    DetalhesProduto produto;
    LoteCaixa lote;
    TaraDaCaixa tara;
    PesagemValidada pesagem;
    bool imprimeTesteira = false;     // the product prints labels at this station

    // the line and the station
    double codigoEmpresa = 0;         // of the line
    QString codigoFabrica;
    QString empresaEtiqueta;          // plant code of the box number
    double idLinhaProducao = 0;
    QString origemLinha;              // the login's origin of the line
    QString origemTela;               // "T" and the others of the screen
    QString operacao;                 // operation of the screen ("PR")
    QString nomeTerminal;
    QString portaImpressora;
    std::optional<qint32> idLocalProducao;
    double idiomaTela = 0, idiomaItem = 0;
    bool utilizaRendimento = false;
    bool utilizaControlePC = false;
    bool ordemGenerica = false;
    bool reclassifica = false;
    bool obrigaOrdemRecebimento = false;  // the line asks for the goods receipt of the order

    // numbering of the labels of the company
    QString formatoNumeroCaixa;
    bool imprimeEmpresa = false;
    QString sif;

    // production parameters
    bool estocagemProducao = false, estocagemMiudos = false;
    bool controlaPrateleira = false;
    QString tipoPrateleira;
    double tipoMovimento = 0;
    QString especieMovimento, especieReprocessamento, especieReclassificacao;
    std::optional<double> tipoReprocessamento, tipoReclassificacao;

    // dates
    QDate dataProducao, dataImpressa;

    // pre-label being used, 0 for none
    double preEtiquetaId = 0;
    QString preEtiquetaLeitura;
    double preEtiquetaPecas = 0;

    // slaughter lots of the box, when its label carries them
    labels::ListaLoteAbate lotesAbate;

    // the process of a line worked in stages
    bool comProcesso = false;
    QString agruparProcesso;
    double idProcesso = 0;
    bool utilizaProcessoProducao = false;

    // containers and rods
    bool comRecipiente = false;
    double idRecipienteIndustrial = 0, pesoRecipiente = 0;
    double qtdeVara = 0;

    // the pallet the box goes on, 0 for none
    double idPallet = 0;
};

// A copy of a box that exists (second copy, last-label reprint): printed again under
// its own number and layouts, neither checked nor recorded again.
struct DadosCopia {
    QString numeroCaixa;
    std::optional<double> idLoteEntrada;       // the box's record, named by the copy's history
    std::optional<double> idMotivoSegundaVia;  // none for a reprint
    std::optional<double> limiteSegundaVia;    // copies the box may have; none for a reprint
    bool imprimeTesteira = false;              // the product prints labels at this station
    QString nomeTerminal;
    QString portaImpressora;
    double idLayout = 0, idLayoutSecundario = 0;
    double idiomaTela = 0;
    QVariant idiomaCaixa;                      // language of the box's order item; null when none
    QVariant empresa;                          // the line's company, which the box's label names
};

class PedidoEtiqueta {
public:
    // The request of a copy: one label, marked as a second copy.
    static labels::TEtiqueta copia(const DadosCopia& d);

    // The request of the box; throws when the product has no validity days to date it.
    // aviso gets the text for the operator when the product's layout is inactive.
    static labels::TEtiqueta monta(const DadosPedido& d, QString* aviso = nullptr);

    // buscaLayoutImpressao: the layout of the order item, else that of the product's
    // material; aviso gets the text for an inactive material layout.
    static double layoutImpressao(const QString& codigoProduto, const QVariant& idTabelaPcp, QString* aviso = nullptr);
    // buscaLayoutImpressaoSecundario: the active secondary layout of the item, 0 for none.
    static double layoutSecundario(const QString& codigoProduto, const QVariant& idTabelaPcp);
    // The statements of the layout lookups: of the order item, of the material, secondary.
    static QList<QStringList> comandosDeLayout();
    // The next box number of the sequence in the company's format.
    static QString proximoNumeroCaixa(const DadosPedido& d);
};

}  // namespace station
