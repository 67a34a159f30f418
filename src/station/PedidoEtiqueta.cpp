/*
 * Turns the values of a box into a label request, either for a new box or for a copy of one that
 * exists. For a new box, monta works out the weights, takes a number from the database sequence
 * when none was given, looks up the two layouts and then derives the movement and the dates. The
 * layout lookups try the order item first and the product's material second. For a copy, copia
 * fills the request from its argument alone and runs no query. No state survives a call: each
 * lookup opens its own local queries, so results depend on the arguments and the database.
 */
#include "station/PedidoEtiqueta.h"

#include "db/Query.h"
#include "db/Services.h"
#include "labels/BoxNumber.h"
#include "labels/NumberText.h"
#include "station/Campos.h"

#include <QDateTime>

#include <cmath>
#include <stdexcept>

using db::ParamType;

namespace station {

namespace {

// The layout joins are LEFT joins, so an item whose layout is missing still returns a row.
// layoutImpressao relies on this, because it treats the presence of a row as the order item's
// answer. The decode picks the reprocessing layout and its active flag together when the parameter
// is "S", and the normal pair otherwise.
QStringList sqlLayoutOrdem() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ decode(CAST(:layout_reprocesso AS varchar),'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp,"),
        QStringLiteral("       i.id_idioma, i.id_layout_exp_reprocesso,"),
        QStringLiteral("       decode(CAST(:layout_reprocesso AS varchar),'S', lr.ativo, l.ativo) ativo"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp l ON l.id_layout_exp = i.id_layout_exp"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp lr ON lr.id_layout_exp = i.id_layout_exp_reprocesso"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND i.id_tabela_pcp = :id_tabela_pcp"),
    };
}

// Inner joins throughout: a product without a material, or a material without a layout, gives no
// row at all rather than a row of nulls.
QStringList sqlLayout() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO"),
        QStringLiteral("  FROM KALDO_VEN.PRODUTO P"),
        QStringLiteral("  JOIN KALDO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KALDO_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"),
        QStringLiteral(" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
    };
}

// The item row comes back even when it has no secondary layout; ativo is then null, which is why
// the caller tests the flag and not only whether a row exists.
QStringList sqlLayoutSecundario() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ i.id_layout_exp_secundario, l.ativo"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp l ON l.id_layout_exp = i.id_layout_exp_secundario"),
        QStringLiteral(" WHERE p.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND i.id_tabela_pcp = :id_tabela_pcp"),
    };
}

// Orders without a goods receipt are filtered out here, so they give an empty result.
QStringList sqlRecepcaoOrigem() {
    return {
        QStringLiteral("SELECT ID_RECEPCAO_PRODUTO , ID_RECEPCAO_ITEM_RASTREADO "),
        QStringLiteral("  FROM KALDO_PCP.ORDEM_PRODUCAO P  "),
        QStringLiteral(" WHERE P.ID_TABELA_PCP = :ID_TABELA_PCP "),
        QStringLiteral("   AND ID_RECEPCAO_PRODUTO IS NOT NULL  "),
    };
}

// Rounded to three decimals, halves away from zero, on the decimal value (0.5005 is
// 0.501 though its binary value lies just below the half).
double r3(double x) { return labels::arredondaDecimal(x, 3); }

// An invalid date stays an invalid date-time instead of becoming midnight of some day, so an unset
// date remains recognisable in the request.
QDateTime inicioDoDia(const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime(); }

}  // namespace

// Returns the same lists the lookups execute, so a change to a statement shows up here without a
// second copy to maintain. The goods receipt statement is not among them.
QList<QStringList> PedidoEtiqueta::comandosDeLayout() {
    return {sqlLayoutOrdem(), sqlLayout(), sqlLayoutSecundario()};
}

double PedidoEtiqueta::layoutImpressao(const QString& codigoProduto, const QVariant& idTabelaPcp, QString* aviso) {
    db::Query Q_Layout_Ordem, Q_Layout;
    Q_Layout_Ordem.setSql(sqlLayoutOrdem());
    // The flag is fixed to "N", so this lookup takes id_layout_exp and never the reprocessing
    // layout, even when monta builds a request for a reprocessing lot.
    Q_Layout_Ordem.paramByName(QStringLiteral("layout_reprocesso")).setType(ParamType::Text).setAsString(QStringLiteral("N"));
    auto& produto = Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    auto& ordem = Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    // A null QString means that no product is present, which is how monta passes it; the parameter
    // is then cleared instead of being sent as text. The other lookups keep the same distinction.
    if (codigoProduto.isNull())
        produto.clear();
    else
        produto.setAsString(codigoProduto);
    ordem.setValue(idTabelaPcp);
    Q_Layout_Ordem.open();
    // A row for the order item settles the result, whatever its layout column holds. The material
    // is consulted only when the product is not in the order.
    if (!Q_Layout_Ordem.isEmpty())
        return numero(Q_Layout_Ordem.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).value());

    Q_Layout.setSql(sqlLayout());
    auto& codigo = Q_Layout.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);
    if (codigoProduto.isNull())
        codigo.clear();
    else
        codigo.setAsString(codigoProduto);
    Q_Layout.open();
    // An inactive layout only produces a message. Its id is still returned below, so a caller that
    // wants to stop must look at aviso. The text is written only when the caller passed a pointer,
    // and is left untouched otherwise.
    if (!Q_Layout.isEmpty() && numero(Q_Layout.fieldByName(QStringLiteral("Ativo")).value()) == 0 && aviso)
        *aviso = QStringLiteral("Layout (") + Q_Layout.fieldByName(QStringLiteral("id_Layout_exp")).asString() +
                 QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!");
    return numero(coluna(Q_Layout, QStringLiteral("ID_LAYOUT_EXP")));
}

double PedidoEtiqueta::layoutSecundario(const QString& codigoProduto, const QVariant& idTabelaPcp) {
    db::Query Q_Layout_Secundario;
    Q_Layout_Secundario.setSql(sqlLayoutSecundario());
    auto& produto = Q_Layout_Secundario.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    if (codigoProduto.isNull())
        produto.clear();
    else
        produto.setAsString(codigoProduto);
    Q_Layout_Secundario.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real).setValue(idTabelaPcp);
    Q_Layout_Secundario.open();
    // Only a flag equal to 1 lets the secondary layout through; no row, or another value, gives 0.
    if (!Q_Layout_Secundario.isEmpty() && numero(Q_Layout_Secundario.fieldByName(QStringLiteral("ativo")).value()) == 1)
        return numero(Q_Layout_Secundario.fieldByName(QStringLiteral("id_layout_exp_secundario")).value());
    return 0;
}

QString PedidoEtiqueta::proximoNumeroCaixa(const DadosPedido& d) {
    // Each call takes a new value from the sequence, so it belongs once per box. monta skips it
    // when the box already has a number.
    const qint64 n = qint64(db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_NUMERO_CAIXA")));
    return labels::montaNumeroCaixa(n, d.formatoNumeroCaixa, d.imprimeEmpresa, d.empresaEtiqueta, 9);
}

labels::TEtiqueta PedidoEtiqueta::monta(const DadosPedido& d, QString* aviso) {
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    // A pre-label switches on automatic production and hands over its id, its reading and its
    // pieces together; with id 0 these fields keep their defaults.
    if (d.preEtiquetaId > 0) {
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = d.preEtiquetaId;
        e.PreEtiquetasLeitura = d.preEtiquetaLeitura;
        e.PreEtiquetaQtdePecas = d.preEtiquetaPecas;
    }
    e.validaTesteira = true;
    e.imprimeTesteira = d.imprimeTesteira;
    e.pesoPadraoReal = d.pesagem.pesoPadraoReal;
    e.qtdEtiquetas = d.qtdEtiquetas;

    // weights; a lot returning raw material per piece labels each piece
    e.numeroLote = d.lote.numeroLote();
    const double tara = d.tara.taraEtiqueta();
    const int pecas = d.pesagem.pecasCampo;
    const double peso = d.pesagem.pesoLiquido;
    // The split needs all four conditions. With 10 net, 0.5 of taraAgregada and 3 pieces, each
    // label shows 3.333 net and 3.5 gross. Requiring more than one piece also keeps the divisor
    // from being zero.
    if (d.produto.presente && d.produto.retornoPorPeca && d.lote.retornoMateriaPrima && pecas > 1) {
        e.pesoLiquido = r3(peso / pecas);
        e.pesoBruto = r3((peso + d.tara.taraAgregada) / pecas);
        e.tara = r3(tara / pecas);
        e.taraEmbalagem = r3(d.tara.taraEmbalagem / pecas);
        e.taraCaixa = r3(d.tara.pesoEmbalagemExterna / pecas);
        e.qtdPC = 1;
        // The undivided weight is kept beside the rounded share, because the shares need not add
        // up to it: three labels of 3.333 make 9.999, not 10.
        e.pesoRetornoMateriaPrima = peso;
        e.etiquetaRetornoMateriaPrima = true;
        e.qtdeEtiquetaRetorno = e.qtdEtiquetas;
    } else {
        e.pesoLiquido = peso;
        // Gross adds taraAgregada, not the tare of the label: 20 net with 0.8 aggregated gives
        // 20.8 even if e.tara differs. Unlike the per-piece branch, nothing is rounded here.
        e.pesoBruto = peso + d.tara.taraAgregada;
        e.tara = tara;
        e.taraEmbalagem = d.tara.taraEmbalagem;
        e.taraCaixa = d.tara.pesoEmbalagemExterna;
        // Fractions are dropped rather than rounded, so a quantity of 2.9 becomes 2 pieces.
        e.qtdPC = int(std::trunc(d.pesagem.quantidade));
    }

    // box number
    e.numeroCaixa = d.numeroCaixa.isEmpty() ? proximoNumeroCaixa(d) : d.numeroCaixa;

    // shelf
    e.atualizaPrateleira = false;
    // Origins D and E depend on estocagemProducao, and M on estocagemMiudos. For another origin,
    // or with the matching parameter off, the shelf is not updated whatever controlaPrateleira
    // says.
    if (((d.origemLinha == QLatin1String("D") || d.origemLinha == QLatin1String("E")) && d.estocagemProducao) ||
        (d.origemLinha == QLatin1String("M") && d.estocagemMiudos))
        e.atualizaPrateleira = d.controlaPrateleira;
    e.tipoPrateleira = d.tipoPrateleira;

    // numbering, dates, product, language, layouts, printer
    e.imprimeCodigoFabricaCodBar = d.imprimeEmpresa;
    e.codigoFabricaCodBar = d.codigoFabrica;
    e.dataProducao = inicioDoDia(d.dataProducao);
    e.dataImpressa = inicioDoDia(d.dataImpressa);
    e.OrdemProducaoGenerica = d.ordemGenerica;
    e.utilizaRendimento = d.utilizaRendimento;
    e.origemProcessoLinha = d.origemLinha;
    e.operacaoProcessoTela = d.operacao;
    e.validaPeso = true;
    e.qtdPcMinima = d.produto.qtdMinimaPecas;
    e.qtdPcMaxima = d.produto.qtdMaximaPecas;
    e.unidadeMedidaProduto = d.produto.tipoUnidadeMedida;
    // A language chosen on the screen wins; 0 means none was chosen and falls back to the item's
    // language.
    e.idIdioma = d.idiomaTela != 0 ? d.idiomaTela : d.idiomaItem;
    const QString codigoProduto = d.produto.presente ? d.produto.codigoProduto : QString();
    // An order that is not set travels as a null QVariant, not as 0, so the lookups do not search
    // for an order numbered zero.
    const QVariant ordem = d.produto.idTabelaPcp ? QVariant(*d.produto.idTabelaPcp) : QVariant();
    e.idLayoutImpressao = layoutImpressao(codigoProduto, ordem, aviso);
    e.idLayoutImpressaoSecundaria = layoutSecundario(codigoProduto, ordem);
    e.portaImpressora = d.portaImpressora;

    // lot checks
    e.validaPesoMinimoMaximo = d.lote.validaPeso;
    // One setting drives both piece limits, and only the value 1 turns them on.
    e.validaQtdMinima = e.validaQtdMaxima = d.lote.validaQtdePeca == 1;
    e.pesoMinimo = d.pesagem.pesoMinimo;
    e.pesoMaximo = d.pesagem.pesoMaximo;
    e.codigoSif = d.sif;
    e.idParametroLote = d.lote.idParametroLote;
    e.tipoEmbalagem = 1;
    e.tipoMovimento = d.tipoMovimento;
    e.validaTara = true;
    e.idLinhaProducao = d.idLinhaProducao;

    // movement
    e.producao = 1;
    e.reimpressao = 0;
    e.reprocessamento = 0;
    e.reclassificacao = d.reclassifica ? 1 : 0;
    e.idLoteAnteriorRep.reset();
    // The lot's "RP" is tested first, so it decides the movement species even when d.reclassifica
    // is set; the reclassificacao flag above follows d.reclassifica alone. In both special cases
    // the movement type set earlier stays unless the optional one has a value.
    if (d.lote.operacao == QLatin1String("RP")) {
        e.especieMovimento = d.especieReprocessamento;
        if (d.tipoReprocessamento)
            e.tipoMovimento = *d.tipoReprocessamento;
    } else if (d.reclassifica || d.lote.operacao == QLatin1String("RC")) {
        e.especieMovimento = d.especieReclassificacao;
        if (d.tipoReclassificacao)
            e.tipoMovimento = *d.tipoReclassificacao;
    } else {
        e.especieMovimento = d.especieMovimento;
    }

    // dates of the product
    const DetalhesProduto& p = d.produto;
    if (d.origemTela != QLatin1String("T")) {
        // Validity is sought in order: the explicit date, the days in the product details, then
        // the days in the product table. Days count from the printed date, not the production
        // date: 10 March plus 30 days gives 9 April.
        if (p.dataValidade.isValid()) {
            e.dataValidade = inicioDoDia(p.dataValidade);
        } else if (p.diasValidade > 0) {
            e.dataValidade = inicioDoDia(d.dataImpressa.addDays(qint64(p.diasValidade)));
        } else {
            const QVariant dias = db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                                                 QStringLiteral("CODIGO_PRODUTO"), p.codigoProduto);
            // Only a null stops the request. A stored 0 is accepted and makes the validity equal
            // to the printed date.
            if (dias.isNull())
                throw std::runtime_error(QStringLiteral("O produto %1 não tem dias de validade: a data de validade "
                                                        "da etiqueta não pode ser calculada.")
                                             .arg(p.codigoProduto)
                                             .toStdString());
            e.dataValidade = inicioDoDia(d.dataImpressa.addDays(qint64(dias.toDouble())));
        }
        if (p.dataAbate.isValid())
            e.dataAbate = p.dataAbate;
        if (p.diasCongelamento > 0)
            e.dataCongelamento = d.dataImpressa.addDays(qint64(p.diasCongelamento));
        if (!p.sexo.isNull())
            e.sexo = p.sexo.toString();
    } else {
        // For origin "T" the days of the product details are used directly: an explicit validity
        // date is not read, the product table is not queried and 0 days gives the printed date.
        // Freezing date and sex are not filled either.
        e.dataValidade = inicioDoDia(d.dataImpressa.addDays(qint64(p.diasValidade)));
        if (p.dataAbate.isValid())
            e.dataAbate = p.dataAbate;
    }

    // identifiers
    e.idOrdemVenda = p.idOrdemVenda;
    e.sequencialPedido = p.sequencialPedido;
    e.idTabelaPcp = p.idTabelaPcp;
    e.idItemTabelaPcp = p.idItemTabelaPcp;
    if (d.idLocalProducao)
        e.idLocalProducao = *d.idLocalProducao;
    e.sequencialProduto = p.sequencialProduto;
    e.codigoProduto = p.codigoProduto;
    e.validaPcPrdRastreabilidade = d.utilizaControlePC;
    e.nomeTerminal = d.nomeTerminal;
    if (d.idPallet > 0)
        e.idPallet = d.idPallet;

    // slaughter lots
    if (d.lotesAbate) {
        // The flag and the list are set together, so a request never announces slaughter lots
        // without carrying a list.
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = d.lotesAbate;
    }

    // process of a line worked in stages
    if (d.comProcesso) {
        e.agruparProcesso = d.agruparProcesso;
        e.idProcesso = d.idProcesso;
        e.utilizaProcessoProducao = d.utilizaProcessoProducao;
    }

    // containers and rods
    if (d.comRecipiente) {
        e.idRecipienteIndustrial = d.idRecipienteIndustrial;
        e.pesoRecipiente = d.pesoRecipiente;
    }
    // The rod values are copied for every box, outside the container condition above.
    e.taraTotalVara = d.tara.taraTotalVara;
    e.qtdeVara = d.qtdeVara;

    // goods receipt the order consumes
    if (d.obrigaOrdemRecebimento) {
        db::Query qRecepcaoOrigem;
        qRecepcaoOrigem.setSql(sqlRecepcaoOrigem());
        qRecepcaoOrigem.paramByName(QStringLiteral("ID_TABELA_PCP"))
            .setType(ParamType::Real)
            .setValue(e.idTabelaPcp ? QVariant(*e.idTabelaPcp) : QVariant());
        qRecepcaoOrigem.open();
        e.idRecepcaoOrigem = opcional(coluna(qRecepcaoOrigem, QStringLiteral("ID_RECEPCAO_PRODUTO")));
        const double rastreado = numero(coluna(qRecepcaoOrigem, QStringLiteral("id_recepcao_item_rastreado")));
        // A tracked item of 0 counts as none, so the field is left unset instead of holding a zero
        // id.
        if (rastreado != 0)
            e.idRastreioOrigem = rastreado;
    }
    return e;
}

labels::TEtiqueta PedidoEtiqueta::copia(const DadosCopia& d) {
    // Every field not set here keeps its empty value: no validation, no record, no
    // slaughter lots, no shelf, no screen links.
    labels::TEtiqueta e;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.atualizaPrateleira = false;
    e.usaSpoolImpressora = false;
    e.idLoteEntrada = d.idLoteEntrada;
    e.idMotivoSegundaVia = d.idMotivoSegundaVia;
    e.limiteSegundaVia = d.limiteSegundaVia;
    e.nomeTerminal = d.nomeTerminal;
    e.imprimeTesteira = d.imprimeTesteira;
    e.seta2ViaImpressa = true;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = d.numeroCaixa;
    e.portaImpressora = d.portaImpressora.trimmed();
    e.idLayoutImpressao = d.idLayout;
    e.idLayoutImpressaoSecundaria = d.idLayoutSecundario;
    // A copy names no line: the layout's company comes from here, so the copy reads as
    // the label it copies.
    if (!d.empresa.isNull() && !d.empresa.toString().trimmed().isEmpty())
        e.codigoEmpresa = d.empresa.toDouble();
    // The station's language wins; else the item's; else the station's (0).
    const bool idiomaDaCaixa = !d.idiomaCaixa.isNull() && !d.idiomaCaixa.toString().trimmed().isEmpty();
    // With the screen language at 0 and the box's at 2, the copy uses 2; with the screen at 3 it
    // uses 3. A blank box language is treated like null, so it is not converted to a number.
    if (d.idiomaTela != 0 || !idiomaDaCaixa)
        e.idIdioma = d.idiomaTela;
    else
        e.idIdioma = d.idiomaCaixa.toDouble();
    return e;
}

}  // namespace station
