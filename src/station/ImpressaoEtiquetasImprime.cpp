// The label request of the box on the screen: everything the screen knows about it
// goes into one TEtiqueta, a label worker takes it over and the screen gets ready
// for the next box at once. Also whether a product prints labels here and which
// layouts its labels use.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/Campos.h"
#include "station/PedidoEtiqueta.h"

#include "db/Services.h"
#include "labels/BoxNumber.h"
#include "labels/ValidacaoEtiqueta.h"
#include "labels/EtiquetaZPL.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "station/Lamp.h"
#include "station/TelaEtiquetas.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <stdexcept>

using db::ParamType;

namespace {

QStringList sqlChaveEtiqueta() {
    return {
        QStringLiteral("SELECT IMPRIMIR_ETIQUETA_PRODUCAO FROM KALDO_VEN.PRODUTO"),
        QStringLiteral("WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO"),
    };
}

// The subquery counts the processes of the line with the same AGRUPAR, the process itself
// included. A process alone in its group therefore gives 1, and a sibling exists only from 2 on; a
// null AGRUPAR equals nothing in SQL and gives 0.
QStringList sqlProcesso() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ lp.id_processo, lp.pesagem_entrada, lp.agrupar, lp.imprimir_etiqueta, lp.sequencia,"),
        QStringLiteral("       (SELECT count(*) FROM kaldo_pcp.linha_producao_processo ir"),
        QStringLiteral("         WHERE ir.id_linha_producao = lp.id_linha_producao"),
        QStringLiteral("           AND ir.agrupar = lp.agrupar) possui_processo_irmao"),
        QStringLiteral("  FROM kaldo_pcp.linha_producao_processo lp"),
        QStringLiteral(" WHERE lp.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND lp.id_processo = :id_processo"),
    };
}

using station::coluna;
using station::numero;

using station::opcional;

// Null gives an invalid date, a plain date passes as it is, and anything else goes through a
// date-time and loses its time of day.
QDate comoData(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

}  // namespace

void TF_ImpressaoEtiquetas::montaQueriesImprime() {
    Q_Processo.setSql(sqlProcesso());
    // The types are declared up front because the values set later may be null variants, as the
    // process is without a login, and these have no type of their own.
    Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_Processo.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);

    // These three objects are created once and handed to the worker of every label request.
    m_telaEtiquetas = std::make_shared<station::TelaEtiquetas>(this);
    validadorEtiqueta = std::make_shared<labels::ValidacaoEtiqueta>();
    renderizadorEtiqueta = std::make_shared<labels::EtiquetaZPL>();
}

// Decides in two steps whether a product prints its label here. The product's own key must be 1;
// on a line worked in stages, the IMPRIMIR_ETIQUETA of the current process must be 1 as well.
bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString& codigoProduto) {
    db::Query chave;
    chave.setSql(sqlChaveEtiqueta());
    chave.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text).setAsString(codigoProduto);
    chave.open();
    // An unknown product code counts as one that prints nothing.
    if (chave.isEmpty() || numero(chave.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA_PRODUCAO")).value()) != 1)
        return false;
    // isHidden looks at the panel's own state and not at the window's, so the answer is the same
    // while the screen itself is not showing.
    if (pnlProcesso->isHidden())
        return true;
    Q_Processo.close();
    Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setValue(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Processo.paramByName(QStringLiteral("id_processo"))
        .setValue(m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")) : QVariant());
    Q_Processo.open();
    // A process with no record on this line does not block the label. Without a login the process
    // id is null, which matches no row in SQL, so that case ends here too and gives true.
    if (Q_Processo.isEmpty())
        return true;
    return numero(Q_Processo.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA")).value()) == 1;
}

// Without open product details the lookup still runs, with an empty code and a null order. A
// notice from the lookup is only displayed; the layout is returned whatever it says.
double TF_ImpressaoEtiquetas::buscaLayoutImpressao() {
    const bool detalhes = produtoEmProducao.aberto();
    QString aviso;
    const double layout = station::PedidoEtiqueta::layoutImpressao(
        detalhes ? produtoEmProducao.valor(QStringLiteral("codigo_produto")).toString() : QString(),
        detalhes ? produtoEmProducao.valor(QStringLiteral("id_tabela_pcp")) : QVariant(), &aviso);
    if (!aviso.isEmpty() && F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem->Mostra(aviso, true, 0, false);
    return layout;
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario() {
    return station::PedidoEtiqueta::layoutSecundario(
        produtoEmProducao.valor(QStringLiteral("CODIGO_PRODUTO")).toString(),
        produtoEmProducao.valor(QStringLiteral("id_tabela_pcp")));
}

// Works in three phases: collect the values of the box into DadosPedido, let PedidoEtiqueta build
// the request from them and attach the screen's objects, then hand it to a worker and reset the
// entry. The order matters, since the reset clears values the request must already hold. With an
// empty product field it returns at once and numero_ stays as the caller passed it.
void TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, QString& numero_) {
    // 1. nothing to label without a product
    if (produtoEmProducao.campoVazio())
        return;
    // Read from the configuration once and kept in ctx. A missing setting is stored as 0, not as
    // null, so it is not looked up again for each box.
    if (ctx.utiliza_rendimento.isNull() || !ctx.utiliza_rendimento.isValid()) {
        const QVariant v = db::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        ctx.utiliza_rendimento = v.isNull() ? QVariant(0) : v;
    }

    // 2. the values of the box, from the workflows that keep them
    station::DadosPedido d;
    d.qtdEtiquetas = qtdEtq;
    d.numeroCaixa = numeroCaixa;
    d.produto = produtoEmProducao.detalhes();
    // A line without a company of its own uses the current one. This has to be settled first: the
    // lot and the numbering parameters below are both fetched for this company.
    d.codigoEmpresa = linha(QStringLiteral("codigo_empresa")).isNull() ? double(db::EmpresaAtual())
                                                                       : linha(QStringLiteral("codigo_empresa")).toDouble();
    d.lote = loteDaCaixa.releParaPedido(d.codigoEmpresa);
    d.tara = taraDaCaixa();
    d.pesagem = pesagemValidada();
    // A portioned label in the field is no product code: its decoded product is asked.
    d.imprimeTesteira = ImprimirEtiqueta(produtoEmProducao.leituraEtiquetaPorcionado ? produtoEmProducao.codigo_produto_new : produtoEmProducao.campo());
    d.preEtiquetaId = ctx.vPreEtiquetasID;
    d.preEtiquetaLeitura = ctx.vPreEtiquetasEtiqueta;
    d.preEtiquetaPecas = ctx.vPreEtiquetasQtdePecas;

    // the numbering of the company
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(d.codigoEmpresa);
    Q_ParametroNumeroEtiqueta.open();
    d.imprimeEmpresa = numero(coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("imprime_empresa"))) == 1;
    d.formatoNumeroCaixa = coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("formato_numero_caixa")).toString();
    d.sif = coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("sif")).toString();
    d.empresaEtiqueta = ctx.vEmpresaEtiqueta;

    // the production day as the request goes out
    AplicaDataProducao();
    // Read only after AplicaDataProducao has run, so that the request carries the day as it stands
    // now.
    d.dataProducao = comoData(ctx.data_producao);
    d.dataImpressa = ctx.p_data;

    // the line, the station and the parameters
    d.origemLinha = m_login ? m_login->origem() : QString();
    d.origemTela = ctx.Origem;
    d.operacao = ctx.Operacao;
    d.nomeTerminal = ctx.nomeTerminal;
    d.codigoFabrica = linha(QStringLiteral("codigo_fabrica")).toString();
    d.idLinhaProducao = numero(linha(QStringLiteral("id_Linha_Producao")));
    d.obrigaOrdemRecebimento = numero(linha(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1;
    d.portaImpressora = m_login ? m_login->portaImpressora() : QString();
    if (m_login && m_login->usandoLocalProducao())
        d.idLocalProducao = qint32(m_login->idLocalProducao());
    d.idiomaTela = ctx.idioma;
    d.idiomaItem = produtoEmProducao.idioma_padrao;
    d.ordemGenerica = ordemSelecionada.generica() == 0;
    d.utilizaRendimento = ctx.utiliza_rendimento.toDouble() == 1;
    d.utilizaControlePC = produtoEmProducao.utilizaControlePC;
    d.reclassifica = ctx.reclassifica;
    d.estocagemProducao = numero(coluna(Q_Parametros, QStringLiteral("utiliza_estocagem_producao"))) == 1;
    d.estocagemMiudos = numero(coluna(Q_Parametros, QStringLiteral("utiliza_estocagem_miudos"))) == 1;
    d.controlaPrateleira = producaoTerminal.controlaPrateleira();
    d.tipoPrateleira = producaoTerminal.tipoPrateleira();
    d.tipoMovimento = ctx.tipo_movimento;
    // The default is written into ctx and not just into the request, so it stays in force for the
    // boxes that follow.
    if (ctx.v_especieReprocessamento.isEmpty())
        ctx.v_especieReprocessamento = QStringLiteral("REP");
    if (ctx.v_especieReclassificacao.isEmpty())
        ctx.v_especieReclassificacao = QStringLiteral("RCL");
    d.especieMovimento = ctx.v_especieMovimento;
    d.especieReprocessamento = ctx.v_especieReprocessamento;
    d.especieReclassificacao = ctx.v_especieReclassificacao;
    // Q_Parametros gives its movement types as text, empty when there is none.
    auto tipoParametro = [this](const QString& nome) -> std::optional<double> {
        // Blanks count as no type at all, which keeps a missing type apart from type 0: " 12 "
        // gives 12, while "  " gives no value.
        const QString v = coluna(Q_Parametros, nome).toString().trimmed();
        if (v.isEmpty())
            return std::nullopt;
        return v.toDouble();
    };
    d.tipoReprocessamento = tipoParametro(QStringLiteral("REPROCESSAMENTO"));
    d.tipoReclassificacao = tipoParametro(QStringLiteral("RECLASSIFICACAO"));

    // the pallet of the item
    const bool itemComPallet = ordemSelecionada.item().imprimeEtiquetaPallet;
    // The pallet goes into the request only when the item prints pallet labels and a pallet is
    // already known, meaning an id above 0.
    if (itemComPallet && palletDoItem.idPallet() > 0)
        d.idPallet = palletDoItem.idPallet();

    // slaughter lots of the box
    const bool comLotesAbate = d.produto.loteAbateEtiqueta && !pnlLoteAbate->isHidden();
    if (comLotesAbate) {
        // The list is created even if no lot follows, so a box with lots in use but none read
        // differs from one where lots do not apply.
        d.lotesAbate.emplace();
        for (const station::LoteAbateCaixa& lote : lotesAbate.lotes()) {
            d.lotesAbate->push_back({lote.idLoteAbate, lote.quantidadePeca});
            // The same pass also adds each lot to the running summary, so this loop must run once
            // per box and no more.
            lotesAbate.acrescentaAoResumo(lote);
        }
        AdrockSpinEdit1->setValue(0);
    }

    // process of a line worked in stages
    if (!pnlProcesso->isHidden()) {
        // Opened again here, because ImprimirEtiqueta returns before opening it when the product
        // itself prints no label, and the query could then still hold an earlier process.
        Q_Processo.close();
        Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setValue(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_Processo.paramByName(QStringLiteral("id_processo"))
            .setValue(m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")) : QVariant());
        Q_Processo.open();
        d.comProcesso = true;
        d.agruparProcesso = coluna(Q_Processo, QStringLiteral("AGRUPAR")).toString();
        d.idProcesso = numero(coluna(Q_Processo, QStringLiteral("ID_PROCESSO")));
        // The count includes the process itself: 1 means it stands alone in its group and gives
        // false, 2 means it has a sibling and gives true.
        d.utilizaProcessoProducao = numero(coluna(Q_Processo, QStringLiteral("POSSUI_PROCESSO_IRMAO"))) > 1;
        edtEtiqueta->clear();
    }

    // containers and rods
    if (!pnlTaraRecipienteIndustrial->isHidden()) {
        d.comRecipiente = true;
        d.idRecipienteIndustrial = produtoEmProducao.idRecipiente();
        d.pesoRecipiente = produtoEmProducao.pesoRecipiente();
    }
    d.qtdeVara = produtoEmProducao.qtdeVara();

    // 3. the request, and what the screen links to it
    QString aviso;
    labels::TEtiqueta e = station::PedidoEtiqueta::monta(d, &aviso);
    // A notice does not hold the label back; the request goes on after it is shown.
    if (!aviso.isEmpty() && F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem->Mostra(aviso, true, 0, false);
    // The caller gets the number the built request carries, not the one it passed in.
    numero_ = e.numeroCaixa;
    if (produtoEmProducao.utilizaControlePC)
        e.Q_Rastreabilidade = &lotesAbate.rastreabilidade();
    // The request receives addresses and not copies here, as with the other queries, bars and
    // timer attached around it; the objects still belong to the screen and its workflows and have
    // to outlive their use through the request.
    e.Q_Resumo = &producaoTerminal.resumo();
    // Pallet progress is refreshed once the pallet workflow gave it its statement.
    if (itemComPallet)
        e.Q_BuscaPallet = &palletDoItem.consulta();
    // When a box is being replicated, progress is reported on the bars of the quantity window,
    // provided that window exists.
    if (ctx.replicar == 1 && F_ImpressaoEtiquetaQuantidade) {
        e.BarraProgressao = F_ImpressaoEtiquetaQuantidade->Gauge1;
        e.BarraStatus = F_ImpressaoEtiquetaQuantidade->BarEtiquetas;
    }
    if (d.comProcesso)
        e.Q_SaldoProducao = &Q_SaldoProducao;
    if (TimerEtiquetaLida)
        e.TimerConfirmaPesagem = TimerEtiquetaLida;
    e.pnlConfirmaPesagem = pnlEtiquetaExpedida;
    e.Q_EtiquetaInterna = &produtoEmProducao.etiquetasLidas();
    // The labels of this box are those read by now: the operator may read the next
    // box's while this one waits for its worker.
    if (m_telaEtiquetas)
        e.idsEtiquetasInternas = m_telaEtiquetas->LeEtiquetasInternas(e);

    // 17.
    if (e.PreEtiquetaID > 0)
        Edit2->setReadOnly(false);

    // 18. the worker takes the request over and starts
    const double pesoLiquido = e.pesoLiquido;
    // Copied out before the request is moved into the worker: after std::move the content of e can
    // no longer be relied on, while the pallet, the summary and the replication list still need
    // these values.
    const QString caixa = e.numeroCaixa;
    const std::optional<double> pallet = e.idPallet;
    // A request for 0 labels still stands for one box. For 3 labels at a net weight of 12.5, the
    // pallet is given 3 boxes and 37.5 in total.
    const int caixasPedidas = std::max(e.qtdEtiquetas, 1);
    labels::LabelWorkerParts partes{validadorEtiqueta, renderizadorEtiqueta, m_telaEtiquetas, {}};
    // From here on the request belongs to the worker, and the screen must not touch e again.
    v_gera_etiqueta = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, std::move(partes));
    // The pallet counts the box from now on, not only once the worker recorded it.
    if (pallet)
        palletDoItem.RegistraCaixaPallet(v_gera_etiqueta, *pallet, caixa, caixasPedidas, pesoLiquido * caixasPedidas);

    // 19. ready for the next box
    ctx.validou = false;
    // Set from the product details collected in d, which is still whole because only e was moved.
    // It tells whether the next box of this product needs its inner labels read.
    produtoEmProducao.vProdutoExigeLeituraEtiqueta = d.produto.exigeEtiquetaInterna;
    if (produtoEmProducao.vProdutoExigeLeituraEtiqueta) {
        // VerificaEtiquetasInternas takes exactly 22 collected digits as a label waiting to be
        // read. Digits left from this box would be put in front of the next scan and spoil that
        // length.
        produtoEmProducao.etiquetaInterna.clear();
        produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
        produtoEmProducao.codigoProtudoEtiquetaInternaOLD.clear();
    }
    // The labels read went with the request: the list starts empty for the next box.
    if (produtoEmProducao.etiquetasLidas().active())
        produtoEmProducao.abreEtiquetasLidas();
    try {
        // The summary is reloaded before the box is put at its head. If the reload fails, the box
        // is simply not anticipated and the reset goes on, because the worker already has the
        // request and a display error must not stop the rest.
        BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
        // The box just handed over heads the list until its row is recorded.
        producaoTerminal.antecipaCaixa(caixa, pesoLiquido);
    } catch (const std::exception&) {
        ctx.validou = false;
    }
    modo.encerraSegundaVia();
    ctx.numero_caixa.clear();
    ctx.habilita_botao = 0;
    if (LedConfirma)
        LedConfirma->setOn(false);
    // Collects the numbers of the replicated boxes. It uses the local copy, since ctx.numero_caixa
    // has just been cleared, and skips a box without a number.
    if (ctx.replicar == 1 && !caixa.isEmpty())
        ctx.clausula_in.append(caixa);
    if (isVisible() && Edit2->isEnabled())
        Edit2->setFocus();
    BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
    AjustaDataImpressao();
    // A pre-label counts for one box. Its id was copied into the request above, and 0 keeps the
    // next box from carrying it too.
    ctx.vPreEtiquetasID = 0;
}
