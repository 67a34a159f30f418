// The label request of the box on the screen: everything the screen knows about it
// goes into one TEtiqueta, a label worker takes it over and the screen gets ready
// for the next box at once. Also whether a product prints labels here and which
// layouts its labels use.
#include "station/TF_ImpressaoEtiquetas.h"

#include "db/Services.h"
#include "labels/BoxNumber.h"
#include "labels/ValidacaoEtiqueta.h"
#include "labels/EtiquetaZPL.h"
#include "labels/NumberText.h"
#include "station/TF_ImpressaoEtiquetaQuantidade.h"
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

QStringList sqlLayout() {
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO"),
        QStringLiteral("  FROM KALDO_VEN.PRODUTO P"),
        QStringLiteral("  JOIN KALDO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KALDO_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"),
        QStringLiteral(" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
    };
}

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

// A column of the current row; null when the query is closed, empty or lacks it.
QVariant coluna(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return {};
    return q.fieldByName(nome).value();
}

double numero(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

std::optional<double> opcional(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QDateTime inicioDoDia(const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime(); }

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
    Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_Processo.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);

    Q_Layout_Ordem.setSql(sqlLayoutOrdem());
    Q_Layout_Ordem.paramByName(QStringLiteral("layout_reprocesso")).setType(ParamType::Text);
    Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);

    Q_Layout.setSql(sqlLayout());
    Q_Layout.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);

    Q_Layout_Secundario.setSql(sqlLayoutSecundario());
    Q_Layout_Secundario.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_Layout_Secundario.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);

    qRecepcaoOrigem.setSql(sqlRecepcaoOrigem());
    qRecepcaoOrigem.paramByName(QStringLiteral("ID_TABELA_PCP")).setType(ParamType::Real);

    m_telaEtiquetas = std::make_shared<station::TelaEtiquetas>(this);
    validadorEtiqueta = std::make_shared<labels::ValidacaoEtiqueta>();
    renderizadorEtiqueta = std::make_shared<labels::EtiquetaZPL>();
}

bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString& codigoProduto) {
    db::Query chave;
    chave.setSql(sqlChaveEtiqueta());
    chave.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text).setAsString(codigoProduto);
    chave.open();
    if (chave.isEmpty() || numero(chave.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA_PRODUCAO")).value()) != 1)
        return false;
    if (pnlProcesso->isHidden())
        return true;
    Q_Processo.close();
    Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setValue(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Processo.paramByName(QStringLiteral("id_processo"))
        .setValue(m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")) : QVariant());
    Q_Processo.open();
    if (Q_Processo.isEmpty())
        return true;
    return numero(Q_Processo.fieldByName(QStringLiteral("IMPRIMIR_ETIQUETA")).value()) == 1;
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressao() {
    Q_Layout_Ordem.close();
    Q_Layout.close();
    Q_Layout_Ordem.paramByName(QStringLiteral("layout_reprocesso")).setAsString(QStringLiteral("N"));
    const bool detalhes = Q_DetalhesProduto.active();
    auto& produto = Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto"));
    auto& ordem = Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp"));
    if (detalhes) {
        produto.setValue(coluna(Q_DetalhesProduto, QStringLiteral("codigo_produto")));
        ordem.setValue(coluna(Q_DetalhesProduto, QStringLiteral("id_tabela_pcp")));
    } else {
        produto.clear();
        ordem.clear();
    }
    Q_Layout_Ordem.open();

    if (Q_Layout_Ordem.isEmpty()) {
        auto& codigo = Q_Layout.paramByName(QStringLiteral("CODIGO_PRODUTO"));
        if (detalhes)
            codigo.setValue(coluna(Q_DetalhesProduto, QStringLiteral("codigo_produto")));
        else
            codigo.clear();
        Q_Layout.open();
        if (!Q_Layout.isEmpty() && numero(Q_Layout.fieldByName(QStringLiteral("Ativo")).value()) == 0) {
            if (F_ImpressaoEtiquetasMensagem)
                F_ImpressaoEtiquetasMensagem->Mostra(
                    QStringLiteral("Layout (") + Q_Layout.fieldByName(QStringLiteral("id_Layout_exp")).asString() +
                        QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!"),
                    true, 0, false);
        }
    }
    if (!Q_Layout_Ordem.isEmpty())
        return numero(Q_Layout_Ordem.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).value());
    return numero(coluna(Q_Layout, QStringLiteral("ID_LAYOUT_EXP")));
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario() {
    Q_Layout_Secundario.close();
    Q_Layout_Secundario.paramByName(QStringLiteral("codigo_produto"))
        .setValue(coluna(Q_DetalhesProduto, QStringLiteral("CODIGO_PRODUTO")));
    Q_Layout_Secundario.paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(coluna(Q_DetalhesProduto, QStringLiteral("id_tabela_pcp")));
    Q_Layout_Secundario.open();
    if (!Q_Layout_Secundario.isEmpty() && numero(Q_Layout_Secundario.fieldByName(QStringLiteral("ativo")).value()) == 1)
        return numero(Q_Layout_Secundario.fieldByName(QStringLiteral("id_layout_exp_secundario")).value());
    return 0;
}

void TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, QString& numero_) {
    // 1. nothing to label without a product
    if (Edit2->text().trimmed().isEmpty())
        return;
    if (ctx.utiliza_rendimento.isNull() || !ctx.utiliza_rendimento.isValid()) {
        const QVariant v = db::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        ctx.utiliza_rendimento = v.isNull() ? QVariant(0) : v;
    }

    // 2. the request
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    if (ctx.vPreEtiquetasID > 0) {
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = ctx.vPreEtiquetasID;
        e.PreEtiquetasLeitura = ctx.vPreEtiquetasEtiqueta;
        e.PreEtiquetaQtdePecas = ctx.vPreEtiquetasQtdePecas;
    }
    e.validaTesteira = true;
    e.imprimeTesteira = ImprimirEtiqueta(Edit2->text());
    e.pesoPadraoReal = ctx.vPesoPadraoReal;
    e.qtdEtiquetas = qtdEtq;

    // 3. weights; the lot parameter is read first, the per-piece return depends on it
    const double codigoEmpresaLinha = linha(QStringLiteral("codigo_empresa")).isNull()
                                          ? double(db::EmpresaAtual())
                                          : linha(QStringLiteral("codigo_empresa")).toDouble();
    bool okLote = false;
    const double numeroLote = Label22->text().trimmed().toDouble(&okLote);
    e.numeroLote = okLote ? numeroLote : 0;
    Q_ParametroLote.close();
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresaLinha);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setAsFloat(e.numeroLote);
    Q_ParametroLote.open();

    const double tara = r3(r3(r3(r3(ctx.p_tara) - r3(ctx.p_pesoCarretilha)) - r3(ctx.p_pesoGancheira)) -
                           r3(ctx.peso_embalagem_agregado)) +
                        r3(ctx.taraAgregada);
    const int pecas = AdrockSpinEdit1->value();
    const bool retornoPorPeca = Q_DetalhesProduto.active() &&
                                numero(coluna(Q_DetalhesProduto, QStringLiteral("retorno_mp_etiqueta_por_peca"))) == 1 &&
                                numero(coluna(Q_ParametroLote, QStringLiteral("retorno_materia_prima"))) == 1 &&
                                pecas > 1;
    if (retornoPorPeca) {
        e.pesoLiquido = r3(ctx.Peso_Gravar / pecas);
        e.pesoBruto = r3((ctx.Peso_Gravar + ctx.taraAgregada) / pecas);
        e.tara = r3(tara / pecas);
        e.taraEmbalagem = r3(ctx.tara_embalagem / pecas);
        e.taraCaixa = r3(ctx.peso_embalagem_externa / pecas);
        e.qtdPC = 1;
        e.pesoRetornoMateriaPrima = ctx.Peso_Gravar;
        e.etiquetaRetornoMateriaPrima = true;
        e.qtdeEtiquetaRetorno = e.qtdEtiquetas;
    } else {
        e.pesoLiquido = ctx.Peso_Gravar;
        e.pesoBruto = ctx.Peso_Gravar + ctx.taraAgregada;
        e.tara = tara;
        e.taraEmbalagem = ctx.tara_embalagem;
        e.taraCaixa = ctx.peso_embalagem_externa;
        e.qtdPC = int(std::trunc(ctx.p_quantidade));
    }

    // 4. box number
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresaLinha);
    Q_ParametroNumeroEtiqueta.open();
    const bool imprimeEmpresa = numero(coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("imprime_empresa"))) == 1;
    if (!numeroCaixa.isEmpty()) {
        e.numeroCaixa = numeroCaixa;
    } else {
        const qint64 n = qint64(db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_NUMERO_CAIXA")));
        e.numeroCaixa = labels::montaNumeroCaixa(
            n, coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("formato_numero_caixa")).toString(), imprimeEmpresa,
            ctx.vEmpresaEtiqueta, 9);
    }
    numero_ = e.numeroCaixa;

    // 5. production date
    AplicaDataProducao();

    // 6. shelf
    const QString origem = m_login ? m_login->origem() : QString();
    e.atualizaPrateleira = false;
    if (((origem == QLatin1String("D") || origem == QLatin1String("E")) &&
         numero(coluna(Q_Parametros, QStringLiteral("utiliza_estocagem_producao"))) == 1) ||
        (origem == QLatin1String("M") && numero(coluna(Q_Parametros, QStringLiteral("utiliza_estocagem_miudos"))) == 1))
        e.atualizaPrateleira = ctx.controla_prateleira;
    e.tipoPrateleira = ctx.tipo_prateleira;

    // 7. numbering, dates, product, language, layouts, printer
    e.imprimeCodigoFabricaCodBar = imprimeEmpresa;
    e.codigoFabricaCodBar = linha(QStringLiteral("codigo_fabrica")).toString();
    e.dataProducao = inicioDoDia(comoData(ctx.data_producao));
    e.dataImpressa = inicioDoDia(ctx.p_data);
    e.OrdemProducaoGenerica = ctx.generica == 0;
    e.utilizaRendimento = ctx.utiliza_rendimento.toDouble() == 1;
    e.origemProcessoLinha = origem;
    e.operacaoProcessoTela = ctx.Operacao;
    e.validaPeso = true;
    e.qtdPcMinima = int(numero(coluna(Q_DetalhesProduto, QStringLiteral("qtd_minima_pecas"))));
    e.qtdPcMaxima = int(numero(coluna(Q_DetalhesProduto, QStringLiteral("qtd_maxima_pecas"))));
    e.unidadeMedidaProduto = coluna(Q_DetalhesProduto, QStringLiteral("tipo_unidade_medida")).toString();
    e.idIdioma = ctx.idioma != 0 ? ctx.idioma : ctx.idioma_padrao;
    e.idLayoutImpressao = buscaLayoutImpressao();
    e.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
    e.portaImpressora = m_login ? m_login->portaImpressora() : QString();

    // 8. lot checks
    e.validaPesoMinimoMaximo = numero(coluna(Q_ParametroLote, QStringLiteral("valida_peso"))) == 1;
    ctx.validaPesoMinimoMaximo = e.validaPesoMinimoMaximo;
    e.validaQtdMinima = e.validaQtdMaxima = ctx.valida_qtde_peca == 1;
    e.pesoMinimo = ctx.peso_minimo;
    e.pesoMaximo = ctx.peso_maximo;
    e.codigoSif = coluna(Q_ParametroNumeroEtiqueta, QStringLiteral("sif")).toString();
    e.idParametroLote = ctx.parametro_lote;
    e.tipoEmbalagem = 1;
    e.tipoMovimento = ctx.tipo_movimento;
    e.validaTara = true;
    e.idLinhaProducao = numero(linha(QStringLiteral("id_Linha_Producao")));

    // 9. movement
    e.producao = 1;
    e.reimpressao = 0;
    e.reprocessamento = 0;
    e.reclassificacao = ctx.reclassifica ? 1 : 0;
    e.idLoteAnteriorRep.reset();
    if (ctx.v_especieReprocessamento.isEmpty())
        ctx.v_especieReprocessamento = QStringLiteral("REP");
    if (ctx.v_especieReclassificacao.isEmpty())
        ctx.v_especieReclassificacao = QStringLiteral("RCL");
    // Q_Parametros gives its movement types as text, empty when there is none.
    auto tipoParametro = [this](const QString& nome) -> std::optional<double> {
        const QString v = coluna(Q_Parametros, nome).toString().trimmed();
        if (v.isEmpty())
            return std::nullopt;
        return v.toDouble();
    };
    if (ctx.operacao_lote == QLatin1String("RP")) {
        e.especieMovimento = ctx.v_especieReprocessamento;
        if (auto t = tipoParametro(QStringLiteral("REPROCESSAMENTO")))
            e.tipoMovimento = *t;
    } else if (ctx.reclassifica || ctx.operacao_lote == QLatin1String("RC")) {
        e.especieMovimento = ctx.v_especieReclassificacao;
        if (auto t = tipoParametro(QStringLiteral("RECLASSIFICACAO")))
            e.tipoMovimento = *t;
    } else {
        e.especieMovimento = ctx.v_especieMovimento;
    }

    // 10. dates of the product
    const QString codigoProduto = coluna(Q_DetalhesProduto, QStringLiteral("codigo_produto")).toString();
    const double diasValidade = numero(coluna(Q_DetalhesProduto, QStringLiteral("dias_validade")));
    if (ctx.Origem != QLatin1String("T")) {
        const QVariant validade = coluna(Q_DetalhesProduto, QStringLiteral("data_validade"));
        if (!validade.isNull()) {
            e.dataValidade = inicioDoDia(comoData(validade));
        } else if (diasValidade > 0) {
            e.dataValidade = inicioDoDia(ctx.p_data.addDays(qint64(diasValidade)));
        } else {
            const QVariant dias = db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                                                 QStringLiteral("CODIGO_PRODUTO"), codigoProduto);
            if (dias.isNull())
                throw std::runtime_error(QStringLiteral("O produto %1 não tem dias de validade: a data de validade "
                                                        "da etiqueta não pode ser calculada.")
                                             .arg(codigoProduto)
                                             .toStdString());
            e.dataValidade = inicioDoDia(ctx.p_data.addDays(qint64(dias.toDouble())));
        }
        const QVariant abate = coluna(Q_DetalhesProduto, QStringLiteral("data_abate"));
        if (!abate.isNull())
            e.dataAbate = comoData(abate);
        const double diasCongelamento = numero(coluna(Q_DetalhesProduto, QStringLiteral("dias_congelamento")));
        if (diasCongelamento > 0)
            e.dataCongelamento = ctx.p_data.addDays(qint64(diasCongelamento));
        const QVariant sexo = coluna(Q_DetalhesProduto, QStringLiteral("sexo"));
        if (!sexo.isNull())
            e.sexo = sexo.toString();
    } else {
        e.dataValidade = inicioDoDia(ctx.p_data.addDays(qint64(diasValidade)));
        const QVariant abate = coluna(Q_DetalhesProduto, QStringLiteral("data_abate"));
        if (!abate.isNull())
            e.dataAbate = comoData(abate);
    }

    // 11. identifiers and the lists the worker refreshes
    e.idOrdemVenda = opcional(coluna(Q_DetalhesProduto, QStringLiteral("ID_ORDEM_VENDA")));
    e.sequencialPedido = opcional(coluna(Q_DetalhesProduto, QStringLiteral("SEQUENCIAL_PEDIDO")));
    e.idTabelaPcp = opcional(coluna(Q_DetalhesProduto, QStringLiteral("ID_TABELA_PCP")));
    e.idItemTabelaPcp = opcional(coluna(Q_DetalhesProduto, QStringLiteral("ID_ITEM_TABELA_PCP")));
    if (m_login && m_login->usandoLocalProducao())
        e.idLocalProducao = qint32(m_login->idLocalProducao());
    e.sequencialProduto = numero(coluna(Q_DetalhesProduto, QStringLiteral("sequencial_produto")));
    e.codigoProduto = codigoProduto;
    e.validaPcPrdRastreabilidade = ctx.utilizaControlePC;
    e.nomeTerminal = ctx.nomeTerminal;
    if (ctx.utilizaControlePC)
        e.Q_Rastreabilidade = &Q_Rastreabilidade;
    e.Q_Resumo = &Q_Resumo;
    if (numero(coluna(Q_OrdemProducao, QStringLiteral("imprime_etiqueta_pallet"))) == 1) {
        // Pallet progress is refreshed once the pallet workflow gave it its statement.
        if (!Q_BuscaPallet.sql().isEmpty())
            e.Q_BuscaPallet = &Q_BuscaPallet;
        if (ctx.nId_Pallet > 0)
            e.idPallet = ctx.nId_Pallet;
    }

    // 12. progress of a multiple-label run
    if (ctx.replicar == 1 && F_ImpressaoEtiquetaQuantidade) {
        e.BarraProgressao = F_ImpressaoEtiquetaQuantidade->Gauge1;
        e.BarraStatus = F_ImpressaoEtiquetaQuantidade->BarEtiquetas;
    }

    // 13. slaughter lots of the box
    if (numero(coluna(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && !pnlLoteAbate->isHidden()) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate.emplace();
        if (Q_LoteAbate.active()) {
            Q_LoteAbate.disableControls();
            for (Q_LoteAbate.first(); !Q_LoteAbate.eof(); Q_LoteAbate.next()) {
                const QVariant pecasLote = Q_LoteAbate.fieldByName(QStringLiteral("quantidade_peca")).value();
                if (pecasLote.isNull() || pecasLote.toString().trimmed().isEmpty() || pecasLote.toDouble() == 0)
                    continue;
                e.listaLoteAbate->push_back(
                    {opcional(Q_LoteAbate.fieldByName(QStringLiteral("ID_LOTE_ABATE")).value()), pecasLote.toDouble()});
                if (Q_ResumoLote.active()) {
                    Q_ResumoLote.append();
                    for (const char* nome : {"ID_LOTE_ABATE", "NUMERO_LOTE", "SEQUENCIA", "QUANTIDADE_PECA"})
                        Q_ResumoLote.fieldByName(QLatin1String(nome))
                            .setValue(Q_LoteAbate.fieldByName(QLatin1String(nome)).value());
                    Q_ResumoLote.post();
                }
            }
            Q_LoteAbate.enableControls();
        }
        AdrockSpinEdit1->setValue(0);
    }

    // 14. process of a line worked in stages
    if (!pnlProcesso->isHidden()) {
        Q_Processo.close();
        Q_Processo.paramByName(QStringLiteral("id_linha_producao")).setValue(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_Processo.paramByName(QStringLiteral("id_processo"))
            .setValue(m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")) : QVariant());
        Q_Processo.open();
        e.agruparProcesso = coluna(Q_Processo, QStringLiteral("AGRUPAR")).toString();
        e.idProcesso = numero(coluna(Q_Processo, QStringLiteral("ID_PROCESSO")));
        e.utilizaProcessoProducao = numero(coluna(Q_Processo, QStringLiteral("POSSUI_PROCESSO_IRMAO"))) > 1;
        e.Q_SaldoProducao = &Q_SaldoProducao;
        edtEtiqueta->clear();
    }

    // 15. confirmation panel, containers, internal labels
    if (TimerEtiquetaLida)
        e.TimerConfirmaPesagem = TimerEtiquetaLida;
    e.pnlConfirmaPesagem = pnlEtiquetaExpedida;
    if (!pnlTaraRecipienteIndustrial->isHidden()) {
        e.idRecipienteIndustrial = numero(coluna(Q_RecipienteIndustrial, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")));
        e.pesoRecipiente = numero(coluna(Q_RecipienteIndustrial, QStringLiteral("PESO")));
    }
    e.taraTotalVara = ctx.vTaraTotalVara;
    e.qtdeVara = edtVaras->text().trimmed().toDouble();
    e.Q_EtiquetaInterna = &qEtq;
    // The labels of this box are those read by now: the operator may read the next
    // box's while this one waits for its worker.
    if (m_telaEtiquetas)
        e.idsEtiquetasInternas = m_telaEtiquetas->LeEtiquetasInternas(e);

    // 16. goods receipt the order consumes
    if (numero(linha(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1) {
        qRecepcaoOrigem.close();
        qRecepcaoOrigem.paramByName(QStringLiteral("ID_TABELA_PCP"))
            .setValue(e.idTabelaPcp ? QVariant(*e.idTabelaPcp) : QVariant());
        qRecepcaoOrigem.open();
        e.idRecepcaoOrigem = opcional(coluna(qRecepcaoOrigem, QStringLiteral("ID_RECEPCAO_PRODUTO")));
        const double rastreado = numero(coluna(qRecepcaoOrigem, QStringLiteral("id_recepcao_item_rastreado")));
        if (rastreado != 0)
            e.idRastreioOrigem = rastreado;
    }

    // 17.
    if (e.PreEtiquetaID > 0)
        Edit2->setReadOnly(false);

    // 18. the worker takes the request over and starts
    const double pesoLiquido = e.pesoLiquido;
    const QString caixa = e.numeroCaixa;
    const std::optional<double> pallet = e.idPallet;
    const int caixasPedidas = std::max(e.qtdEtiquetas, 1);
    labels::LabelWorkerParts partes{validadorEtiqueta, renderizadorEtiqueta, m_telaEtiquetas, {}};
    v_gera_etiqueta = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, std::move(partes));
    // The pallet counts the box from now on, not only once the worker recorded it.
    if (pallet)
        RegistraCaixaPallet(v_gera_etiqueta, *pallet, caixa, caixasPedidas, pesoLiquido * caixasPedidas);

    // 19. ready for the next box
    ctx.validou = false;
    ctx.vProdutoExigeLeituraEtiqueta = numero(coluna(Q_DetalhesProduto, QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
    if (ctx.vProdutoExigeLeituraEtiqueta) {
        ctx.etiquetaInterna.clear();
        ctx.codigoProtudoEtiquetaInterna.clear();
        ctx.codigoProtudoEtiquetaInternaOLD.clear();
    }
    // The labels read went with the request: the list starts empty for the next box.
    if (qEtq.active())
        abreEtiquetasLidas();
    try {
        BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
        // The box just handed over heads the list until its row is recorded.
        if (Q_Resumo.active()) {
            Q_Resumo.setCachedUpdates(true);
            Q_Resumo.first();
            Q_Resumo.insert();
            Q_Resumo.fieldByName(QStringLiteral("numero_caixa")).setValue(caixa);
            Q_Resumo.fieldByName(QStringLiteral("peso")).setValue(pesoLiquido);
            Q_Resumo.post();
        }
    } catch (const std::exception&) {
        ctx.validou = false;
    }
    ctx.segunda_via = false;
    ctx.numero_caixa.clear();
    ctx.habilita_botao = 0;
    if (LedConfirma)
        LedConfirma->setOn(false);
    if (ctx.replicar == 1) {
        if (!ctx.clausula_in.isEmpty())
            ctx.clausula_in += QStringLiteral(" , ");
        ctx.clausula_in += QLatin1Char('\'') + caixa + QLatin1Char('\'');
    }
    if (isVisible() && Edit2->isEnabled())
        Edit2->setFocus();
    BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
    AjustaDataImpressao();
    ctx.vPreEtiquetasID = 0;
}
