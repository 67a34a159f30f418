/*
 * Reads what is needed to decide on reversing a box, and carries the reversal out. buscaCaixa,
 * buscaPalletDaCaixa and utilizaWorkflowProducao only query, while textoOrigem and
 * mensagemPreEtiquetaEstornada build texts for the operator and the database. estornaCaixa does
 * the work in one transaction: it locks the box, checks its state again, clears the links that
 * point to it, and lets the database package reverse it or record a request. Its result tells the
 * caller which of these happened.
 */
#include "corrections/EstornoCaixa.h"

#include "db/Query.h"
#include "db/Transaction.h"

namespace correcoes {

namespace {
// Numbers are read as floating point and cut to int. The columns passed here are made non-null by
// the SQL, through nvl or a CASE with an ELSE.
int inteiro(db::Query& q, const char* coluna) { return int(q.fieldByName(QLatin1String(coluna)).asFloat()); }
}

// The left joins keep a box in the result even when it has no product, table or layout. The layout
// comes from the table item, else from the material, and ativo follows the same choice: with no
// item layout and an inactive material layout it is 0, and with no layout at all it is 1. A box
// number that is not found gives nullopt.
std::optional<CaixaEstorno> buscaCaixa(db::Database& banco, const QString& numeroCaixa) {
    db::Query q(banco);
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ l.id_lote_entrada, l.id_lote_anterior, l.id_tabela_pcp, l.id_item_tabela_pcp,"),
        QStringLiteral("       l.id_item_pedido_lote, l.id_pallet, nvl(l.segunda_via, 0) segunda_via, nvl(l.estorno, 0) estorno,"),
        QStringLiteral("       l.reprocessamento, l.numero_caixa,"),
        QStringLiteral("       nvl(i.id_layout_exp, m.id_layout_exp) id_layout_exp, i.id_layout_exp_secundario, i.id_idioma,"),
        QStringLiteral("       nvl(t.origem, nvl(i.origem, pl.origem)) origem, p.codigo_produto, i.qtd_minima_pecas qtde_min_pecas,"),
        QStringLiteral("       i.qtd_maxima_pecas qtde_max_pecas, nvl(l.expedido, 0) expedido,"),
        QStringLiteral("       nvl(CASE WHEN i.id_layout_exp IS NOT NULL THEN li.ativo ELSE lm.ativo END, 1) ativo,"),
        QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM kaldo_pcp.producao_automatica pa"),
        QStringLiteral("                          WHERE pa.id_lote_entrada = l.id_lote_entrada) THEN 1 ELSE 0 END possui_pre_etiqueta,"),
        QStringLiteral("       nvl(p.utiliza_pre_pesagem, 0) utiliza_pre_pesagem, nvl(l.bloqueado, 0) bloqueado"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada l"),
        QStringLiteral("  LEFT JOIN kaldo_ven.produto p ON p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_mat.material m ON m.codigo_material = p.codigo_material"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = l.id_item_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp li ON li.id_layout_exp = i.id_layout_exp"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp lm ON lm.id_layout_exp = m.id_layout_exp"),
        QStringLiteral(" WHERE l.numero_caixa = :numero_caixa"),
    });
    // Bound as text, so a number such as 000123 keeps its leading zeros.
    q.paramByName(QStringLiteral("numero_caixa")).setType(db::ParamType::Text).setAsString(numeroCaixa);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    CaixaEstorno c;
    c.idLoteEntrada = q.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
    c.numeroCaixa = q.fieldByName(QStringLiteral("numero_caixa")).asString();
    c.idTabelaPcp = q.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
    c.idLayoutExp = q.fieldByName(QStringLiteral("id_layout_exp")).value();
    c.idLayoutExpSecundario = q.fieldByName(QStringLiteral("id_layout_exp_secundario")).value();
    c.idIdioma = q.fieldByName(QStringLiteral("id_idioma")).value();
    c.ativo = inteiro(q, "ativo");
    c.bloqueado = inteiro(q, "bloqueado");
    c.estorno = inteiro(q, "estorno");
    c.expedido = inteiro(q, "expedido");
    c.segundaVia = inteiro(q, "segunda_via");
    c.possuiPreEtiqueta = inteiro(q, "possui_pre_etiqueta");
    c.utilizaPrePesagem = inteiro(q, "utiliza_pre_pesagem");
    // textoOrigem compares whole strings, so a code padded with blanks would match none of its
    // letters.
    c.origem = q.fieldByName(QStringLiteral("origem")).asString().trimmed();
    c.codigoProduto = q.fieldByName(QStringLiteral("codigo_produto")).asString();
    return c;
}

// Gives the end of a sentence, with its leading space, naming the sector that must reverse the
// box. A box of origin M at a station of origin P yields the Miúdos text. Equal origins, or a code
// outside the five on either side, yield an empty string, which means there is no objection.
QString textoOrigem(const QString& origemCaixa, const QString& origemEstacao) {
    static const QStringList origens{QStringLiteral("M"), QStringLiteral("P"), QStringLiteral("E"),
                                     QStringLiteral("I"), QStringLiteral("T")};
    if (origemCaixa == origemEstacao || !origens.contains(origemCaixa) || !origens.contains(origemEstacao))
        return {};
    if (origemCaixa == QLatin1String("M"))
        return QStringLiteral(" deverá ser estornada pelo Miúdos!");
    if (origemCaixa == QLatin1String("P"))
        return QStringLiteral(" deverá ser estornada pela Desossa!");
    if (origemCaixa == QLatin1String("E"))
        return QStringLiteral(" deverá ser estornada pelo Embutidos!");
    if (origemCaixa == QLatin1String("I"))
        return QStringLiteral(" deverá ser estornada pelo Industrializados!");
    // Only T is left here, since the check at the top has ruled out unknown codes.
    return QStringLiteral(" deverá ser estornada pelo Tendal!");
}

// A box that is on no pallet finds no row, because of the inner join, and returns the default
// PalletDaCaixa. The count covers the boxes of the whole pallet and treats a null producao as 1:
// boxes with 1, null and 0 count as 2.
PalletDaCaixa buscaPalletDaCaixa(db::Database& banco, const QString& numeroCaixa) {
    db::Query q(banco);
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ p.situacao, p.id_pallet,"),
        QStringLiteral("       (SELECT count(*) FROM kaldo_pcp.lote_entrada x"),
        QStringLiteral("         WHERE x.id_pallet = p.id_pallet AND nvl(x.producao, 1) = 1) qtde"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  JOIN kaldo_pcp.lote_entrada l ON l.id_pallet = p.id_pallet"),
        QStringLiteral(" WHERE l.numero_caixa = :numero_caixa"),
    });
    q.paramByName(QStringLiteral("numero_caixa")).setType(db::ParamType::Text).setAsString(numeroCaixa);
    q.open();
    PalletDaCaixa p;
    if (q.isEmpty())
        return p;
    p.idPallet = q.fieldByName(QStringLiteral("id_pallet")).asFloat();
    p.situacao = q.fieldByName(QStringLiteral("situacao")).asString().trimmed();
    p.qtde = int(q.fieldByName(QStringLiteral("qtde")).asFloat());
    return p;
}

QString mensagemPreEtiquetaEstornada(const QString& descricaoMotivo) {
    return QStringLiteral("REGISTRO ESTORNADO - < ") + descricaoMotivo + QStringLiteral(" > ");
}

// The package function gives a boolean, which the CASE turns into 1 or 0 so it can be read as a
// number.
bool utilizaWorkflowProducao(db::Database& banco) {
    db::Query q(banco);
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ CASE WHEN pkg_lote_entrada.utiliza_wf_producao() THEN 1 ELSE 0 END wf FROM dual"));
    q.open();
    return q.fieldByName(QStringLiteral("wf")).asFloat() != 0;
}

// The refusals come before the first update and roll back, which also frees the lock on the box.
// Past them, the updates and the package call share one commit, so the links are not cleared
// without the package having run.
ResultadoEstorno estornaCaixa(db::Database& banco, const PedidoEstorno& pedido, QString* numeroCaixa) {
    db::Transaction transacao(banco);
    // Binds the box id in each statement below; the name passed must be the one written in that
    // statement's SQL.
    auto comId = [&](db::Query& q, const char* nome) {
        q.paramByName(QLatin1String(nome)).setType(db::ParamType::Real).setAsFloat(pedido.idLoteEntrada);
    };

    // Another station may have reversed or shipped the box since it was read.
    db::Query registro(banco);
    // FOR UPDATE locks the row until the transaction ends, so the flags tested below still hold
    // when the package runs. A second station reversing the same box waits here.
    registro.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ l.numero_caixa, nvl(l.estorno, 0) estorno, nvl(l.expedido, 0) expedido,"),
        QStringLiteral("       CASE WHEN pkg_lote_entrada.utiliza_wf_producao() AND EXISTS"),
        QStringLiteral("            (SELECT 1 FROM kaldo_pcp.solicitacao_estorno_producao s"),
        QStringLiteral("              WHERE s.id_lote_entrada = l.id_lote_entrada AND s.situacao = 'P') THEN 1 ELSE 0 END pendente"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada l WHERE l.id_lote_entrada = :id_lote_entrada FOR UPDATE"),
    });
    comId(registro, "id_lote_entrada");
    registro.open();
    if (registro.isEmpty()) {
        transacao.rollback();
        return ResultadoEstorno::Inexistente;
    }
    // Filled before the state checks, so the caller can name the box in those refusals too. It
    // stays untouched when the box does not exist, and the caller may pass null.
    if (numeroCaixa)
        *numeroCaixa = registro.fieldByName(QStringLiteral("numero_caixa")).asString();
    // The order decides the answer when several states apply: a box both reversed and shipped is
    // reported as JaEstornado.
    if (registro.fieldByName(QStringLiteral("estorno")).asFloat() != 0) {
        transacao.rollback();
        return ResultadoEstorno::JaEstornado;
    }
    if (registro.fieldByName(QStringLiteral("expedido")).asFloat() != 0) {
        transacao.rollback();
        return ResultadoEstorno::Expedido;
    }
    // A request already waiting for approval is a refusal the operator is told about,
    // not an error; the package refuses it all the same.
    if (registro.fieldByName(QStringLiteral("pendente")).asFloat() != 0) {
        transacao.rollback();
        return ResultadoEstorno::JaSolicitado;
    }

    db::Query prateleira(banco);
    // The shelf position itself remains; it just no longer holds this box.
    prateleira.setSql(QStringList{
        QStringLiteral(" UPDATE /*PRG# 4902*/ kaldo_pcp.item_prateleira "),
        QStringLiteral("SET id_lote_entrada = null"),
        QStringLiteral(" WHERE id_lote_entrada = :id_lote_entrada"),
    });
    comId(prateleira, "id_lote_entrada");
    prateleira.execSql();

    db::Query processos(banco);
    processos.setSql(QStringLiteral(
        "SELECT /*PRG# 4902*/ pkg_lote_entrada.apagar_processos_fabricacao(:ID_LOTE_ENTRADA) FROM dual"));
    comId(processos, "ID_LOTE_ENTRADA");
    // Run for the function's effect alone: its return value is not read.
    processos.execSql();

    // Clearing the id frees the pre-label from this box, so buscaCaixa no longer finds
    // possui_pre_etiqueta set for it. The reason for the reversal stays on the pre-label's own row
    // as mensagem_erro.
    if (pedido.liberaPreEtiqueta) {
        db::Query pre(banco);
        pre.setSql(QStringList{
            QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.producao_automatica"),
            QStringLiteral("   SET id_lote_entrada = null, mensagem_erro = :mensagem_erro"),
            QStringLiteral(" WHERE id_lote_entrada = :id_lote_entrada"),
        });
        pre.paramByName(QStringLiteral("mensagem_erro"))
            .setType(db::ParamType::Text)
            .setAsString(mensagemPreEtiquetaEstornada(pedido.descricaoMotivo));
        comId(pre, "id_lote_entrada");
        pre.execSql();
    }

    db::Query internas(banco);
    internas.setSql(QStringLiteral(
        "UPDATE /*PRG# 4902*/ kaldo_pcp.etiqueta_interna SET id_lote_entrada = null WHERE id_lote_entrada = :id_lote_entrada"));
    comId(internas, "id_lote_entrada");
    internas.execSql();

    db::Query estorna(banco);
    // Called last, once the shelf, process and label links are gone. The function both acts and
    // answers, so it is opened as a query and its text is read before the commit.
    estorna.setSql(QStringLiteral(
        "SELECT /*PRG# 4902*/ pkg_lote_entrada.estorna_lote_entrada(:id_lote_entrada, :id_motivo_estorno) resultado FROM dual"));
    comId(estorna, "id_lote_entrada");
    estorna.paramByName(QStringLiteral("id_motivo_estorno")).setType(db::ParamType::Real).setAsFloat(pedido.idMotivo);
    estorna.open();
    const QString resultado = estorna.fieldByName(QStringLiteral("resultado")).asString();
    transacao.commit();
    // The text SOLICITADO means that the package recorded a request for approval; other answers
    // are reported as a completed reversal.
    return resultado == QLatin1String("SOLICITADO") ? ResultadoEstorno::Solicitado : ResultadoEstorno::Estornado;
}

}  // namespace correcoes
