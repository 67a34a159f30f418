/*
 * Fills label requests from the plant database with SELECTs alone, and keeps no state between
 * calls. A recorded box is read by its number and mapped field by field to a request. A sample
 * starts from an id found with max(), turns it into a box number and goes through that same
 * mapping, so both kinds of request agree. What is still unset is then filled with fixed values.
 * The two lookups at the end find the company of a line and the printer resolution of a terminal.
 */
#include "PedidoAmostra.h"

#include "db/Query.h"

using labels::TEtiqueta;

namespace {

// Keeps NULL apart from 0: the sample request tests for a missing pallet and must not take an
// absent one for number 0.
std::optional<double> numero(const db::Field& f) {
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

// NULL becomes an invalid QDateTime, not some default day.
QDateTime dataHora(const db::Field& f) { return f.isNull() ? QDateTime() : f.asDateTime(); }

// Returns the first column of the first row. A max() over no rows still gives one row holding
// NULL, so "nothing found" usually arrives through numero() and not through isEmpty(). The layout
// is bound only when the SQL names it, which lets queries without that parameter use the same
// helper.
std::optional<double> maiorId(const QString& sql, double idLayout = 0) {
    db::Query q;
    q.setSql(sql);
    if (q.paramNames().contains(QStringLiteral("id_layout"), Qt::CaseInsensitive))
        q.paramByName(QStringLiteral("id_layout")).setAsFloat(idLayout);
    q.open();
    return q.isEmpty() ? std::nullopt : numero(q.field(0));
}

}  // namespace

// The outer joins keep a box whose product, line or lot is missing; an inner join would make it
// look unrecorded. Only the first row is read.
std::optional<TEtiqueta> PedidoAmostra::daCaixa(const QString& numeroCaixa) {
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT le.id_lote_entrada, le.numero_caixa, le.data_producao, le.data_impressa, le.data_validade,"),
        QStringLiteral("       le.data_abate, le.sequencial_produto, p.codigo_produto, le.peso, le.tara_total, le.tara_caixa,"),
        QStringLiteral("       le.tara_embalagem, le.quantidade, le.id_idioma, le.id_pallet, le.id_tabela_pcp,"),
        QStringLiteral("       le.id_item_tabela_pcp, le.id_linha_producao, lp.codigo_fabrica, le.nome_terminal,"),
        QStringLiteral("       pl.numero_lote, le.codigo_sif, le.id_parametro_lote"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("  LEFT JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = le.id_linha_producao"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote"),
        QStringLiteral(" WHERE le.numero_caixa = :numero_caixa"),
    });
    q.paramByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Reads by column name, so the SELECT list can be reordered freely, but a column renamed there
    // must be renamed below too.
    const auto f = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)); };
    TEtiqueta e;
    e.idLoteEntrada = numero(f("id_lote_entrada"));
    e.numeroCaixa = f("numero_caixa").asString();
    e.dataProducao = dataHora(f("data_producao"));
    // A box without a printing date takes its production date, which may itself be invalid.
    e.dataImpressa = f("data_impressa").isNull() ? e.dataProducao : dataHora(f("data_impressa"));
    e.dataValidade = dataHora(f("data_validade"));
    // Left unset on NULL, so that amostra() can tell that the date is missing and supply one.
    if (!f("data_abate").isNull())
        e.dataAbate = f("data_abate").asDate();
    e.sequencialProduto = f("sequencial_produto").asFloat();
    e.codigoProduto = f("codigo_produto").asString();
    e.pesoLiquido = f("peso").asFloat();
    e.tara = f("tara_total").asFloat();
    // Gross weight is not read but derived from net plus total tare: 12.345 + 0.655 = 13.0. The
    // box and packaging tares below are carried along and not added again.
    e.pesoBruto = e.pesoLiquido + e.tara;
    e.taraCaixa = f("tara_caixa").asFloat();
    e.taraEmbalagem = f("tara_embalagem").asFloat();
    e.qtdPC = qint32(f("quantidade").asFloat());
    e.idIdioma = numero(f("id_idioma"));
    e.idPallet = numero(f("id_pallet"));
    e.idTabelaPcp = numero(f("id_tabela_pcp"));
    e.idItemTabelaPcp = numero(f("id_item_tabela_pcp"));
    e.idLinhaProducao = f("id_linha_producao").asFloat();
    e.codigoFabricaCodBar = f("codigo_fabrica").asString();
    e.nomeTerminal = f("nome_terminal").asString();
    e.numeroLote = f("numero_lote").asFloat();
    e.codigoSif = f("codigo_sif").asString();
    e.idParametroLote = f("id_parametro_lote").asFloat();
    return e;
}

// Tries the sources from the most fitting to the least and returns a request even when the tables
// are empty.
TEtiqueta PedidoAmostra::amostra(double idLayout) {
    // The newest boxes are found through indexes: a plant has millions of them.
    std::optional<double> caixa = maiorId(QStringLiteral(
        "SELECT max(le.id_lote_entrada) FROM kaldo_pcp.lote_entrada le"
        " WHERE le.id_item_tabela_pcp IN (SELECT i.id_item_tabela_pcp FROM kaldo_pcp.item_tabela_pcp i"
        "                                  WHERE i.id_layout_exp = :id_layout OR i.id_layout_exp_secundario = :id_layout)"),
        idLayout);
    // Reached when no recorded box belongs to an item that uses the layout, be it as main or as
    // secondary one.
    if (!caixa)
        caixa = maiorId(QStringLiteral("SELECT max(id_lote_entrada) FROM kaldo_pcp.lote_entrada"));
    TEtiqueta e;
    // The search gives an id while daCaixa() wants the printed number, hence this extra query. If
    // either finds nothing, e stays blank and the made-up values apply.
    if (caixa) {
        db::Query q;
        q.setSql(QStringLiteral("SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = :id"));
        q.paramByName(QStringLiteral("id")).setAsFloat(*caixa);
        q.open();
        if (!q.isEmpty())
            if (auto d = daCaixa(q.field(0).asString()))
                e = *d;
    }
    // An empty number is the sign that no box was loaded. The made-up weights add up as real ones
    // do, and the dates start at midnight today, with validity 30 days later.
    if (e.numeroCaixa.isEmpty()) {
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        e.numeroCaixa = QStringLiteral("0000000014567");
        e.codigoProduto = QStringLiteral("1001");
        e.sequencialProduto = 1001;
        e.pesoLiquido = 12.345;
        e.tara = 0.655;
        e.pesoBruto = 13.0;
        e.qtdPC = 4;
        e.dataProducao = e.dataImpressa = hoje;
        e.dataValidade = hoje.addDays(30);
        e.idLinhaProducao = 1;
        e.numeroLote = 1;
    }
    // Also serves a real box that is on no pallet. The 1 below remains for a plant without
    // pallets.
    if (!e.idPallet)
        e.idPallet = maiorId(QStringLiteral("SELECT max(id_pallet) FROM kaldo_pcp.pallet"));
    if (!e.idPallet)
        e.idPallet = 1;
    // Values no box holds.
    if (!e.dataAbate)
        e.dataAbate = e.dataProducao.date();
    // daCaixa() fills neither this field nor those below, so they get fixed values for real boxes
    // too.
    if (e.cracha.isEmpty())
        e.cracha = QStringLiteral("000001");
    if (!e.idCarcacaPesagem)
        e.idCarcacaPesagem = 1;
    if (!e.idGancheira)
        e.idGancheira = 1;
    // This one is a plain number, so 0 stands for "not set".
    if (e.banda == 0)
        e.banda = 1;
    if (e.rastreabilidade.isEmpty())
        e.rastreabilidade = QStringLiteral("RASTREABILIDADE");
    return e;
}

// An unknown line and a line with a NULL company give the same empty result.
std::optional<int> PedidoAmostra::empresaDaLinha(double idLinhaProducao) {
    db::Query q;
    q.setSql(QStringLiteral("SELECT codigo_empresa FROM kaldo_pcp.linha_producao WHERE id_linha_producao = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(idLinhaProducao);
    q.open();
    if (q.isEmpty() || q.field(0).isNull())
        return std::nullopt;
    return int(q.field(0).asFloat());
}

// Both company and terminal name must match.
QString PedidoAmostra::resolucaoDoTerminal(const QString& terminal, int empresa) {
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT b.resolucao_impressora_zebra FROM kaldo_pcp.parametro_balanca b"),
        QStringLiteral(" WHERE b.codigo_empresa = :codigo_empresa AND b.estacao = :estacao"),
    });
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("estacao")).setAsString(terminal);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}
