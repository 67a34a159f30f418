#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <typeinfo>
#include <vector>

namespace labels {

// A screen object a request names (a query, a gauge, a status bar, a panel, a timer).
// The request only carries it: the worker hands it back to the screen steps, which
// run on the screen thread and are the only code that looks behind it. Never owned.
class ScreenRef {
public:
    ScreenRef() = default;
    template <typename T>
    ScreenRef(T* object) : m_object(object), m_type(object ? &typeid(T) : nullptr) {}

    // The object when it is of type T, else null.
    template <typename T>
    T* as() const {
        return m_type && *m_type == typeid(T) ? static_cast<T*>(m_object) : nullptr;
    }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const ScreenRef& o) const { return m_object == o.m_object; }

private:
    void* m_object = nullptr;
    const std::type_info* m_type = nullptr;
};

// One slaughter lot of a box and the pieces of the box that came from it.
struct TLoteAbate {
    std::optional<double> idLoteAbate;
    std::optional<double> quantidadePeca;
};

// Slaughter lots of a box; a request either has a list (possibly empty) or none.
using ListaLoteAbate = std::optional<std::vector<TLoteAbate>>;

// The label request: everything a requester knows about the labels it wants. A plain
// value: the worker takes its own copy (the slaughter-lot list moves with it), so the
// requester may reuse its instance at once. Fields a requester does not set keep
// their empty value: false, 0, empty text, no reference, no value.
// Dates are QDateTime for date-times and QDate for the optional plain dates.
struct TEtiqueta {
    ScreenRef BarraProgressao;
    ScreenRef BarraStatus;
    ScreenRef Q_Rastreabilidade;
    ScreenRef Q_Resumo;
    ScreenRef Q_BuscaPallet;
    ScreenRef Q_SaldoProducao;
    qint32 iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    std::optional<double> idMotivoSegundaVia;
    // The most second copies the box may have, checked again when the copy is marked;
    // none for a copy that no limit holds (the last-label reprint).
    std::optional<double> limiteSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    qint32 qtdEtiquetas = 0;
    bool validaQtdMinima = false;
    qint32 qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    qint32 qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    std::optional<double> idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    qint32 qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    QDateTime dataProducao;
    QDateTime dataImpressa;
    bool validarDataValidade = false;
    QDateTime dataValidade;
    std::optional<QDate> dataAbate;
    std::optional<QDate> dataCongelamento;
    std::optional<QString> sexo;
    qint32 producao = 0;
    qint32 reimpressao = 0;
    qint32 reprocessamento = 0;
    qint32 reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;  // "ISENTO" (any case): the request takes no box number
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    std::optional<qint32> idLocalProducao;
    std::optional<double> tipoEmbalagem;
    std::optional<double> idOrdemVenda;
    std::optional<double> sequencialPedido;
    std::optional<double> idTabelaPcp;
    std::optional<double> idItemTabelaPcp;
    std::optional<double> idLoteAnteriorRep;
    QString cracha;
    std::optional<double> idCarcacaPesagem;
    std::optional<double> idLoteEntrada;
    qint32 banda = 0;
    double idLinhaProducao = 0;
    std::optional<double> codigoEmpresa;
    bool validaIdiomaProduto = false;
    std::optional<double> idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QString sqlFixaImpressao;
    QVariant codigoCliente;  // null: no value
    std::optional<QString> codigoProdutoSimilar;
    std::optional<double> sequencialProdutoSimilar;
    std::optional<double> idPallet;
    std::optional<double> idGancheira;
    qint16 atualizaLoteAbate = 0;
    QString nomeTerminal;
    ListaLoteAbate listaLoteAbate;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    ScreenRef pnlConfirmaPesagem;
    ScreenRef TimerConfirmaPesagem;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    ScreenRef Q_EtiquetaInterna;
    // The ids of the internal labels read for this box, taken when the request is
    // made; none: the worker reads them from Q_EtiquetaInterna.
    std::optional<std::vector<double>> idsEtiquetasInternas;
    QString rastreabilidade;
    ScreenRef Q_ParametrosAdicionais;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    QString dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;
    std::optional<double> idRecepcaoOrigem;
    std::optional<double> idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};

}  // namespace labels
