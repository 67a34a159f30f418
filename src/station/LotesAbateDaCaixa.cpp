/*
 * Manages the slaughter lots of the box being made: the rows entered for it, the lots its order
 * offers, the lots of the last box and the summary of a produced one. Q_LoteAbate starts as an
 * empty result that is filled row by row, and the totals and lists are taken by walking its
 * cursor. The other queries are closed, bound and reopened on demand. carregaDaOrdem has to open
 * Q_LoteAbate before suggestions or sums can have an effect.
 */
#include "station/LotesAbateDaCaixa.h"

#include "station/Campos.h"
#include "station/LoteSql.h"

using db::ParamType;

namespace station {

LotesAbateDaCaixa::LotesAbateDaCaixa() {
    Q_LoteAbate.setSql(sql::loteAbateVazio());
    // The rows are added later to a result with no table behind it, hence cached updates, set
    // before the first open.
    Q_LoteAbate.setCachedUpdates(true);

    Q_LoteAbateOrdemProducao.setSql(sql::loteAbateOrdemProducao());
    Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("sequencia")).setType(ParamType::Real);

    Q_UltimoLoteInformado.setSql(sql::ultimoLoteInformado());
    Q_UltimoLoteInformado.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_UltimoLoteInformado.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);

    Q_ResumoLote.setSql(sql::resumoLote());
    Q_ResumoLote.paramByName(QStringLiteral("id_lote_entrada")).setType(ParamType::Real);
    Q_ResumoLote.setCachedUpdates(true);

    Q_Rastreabilidade.setSql(sql::rastreabilidade());
    Q_Rastreabilidade.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setType(ParamType::Real);
    Q_Rastreabilidade.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);
}

void LotesAbateDaCaixa::reabreRastreabilidade(const QString& codigoProduto, const QVariant& idItemTabelaPcp) {
    Q_Rastreabilidade.close();
    db::Param& item = Q_Rastreabilidade.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"));
    bool numero = false;
    // Going through text makes a null or empty id fail the conversion and be bound as null.
    // Converting the variant directly would give 0, a real value to search for.
    const double id = idItemTabelaPcp.toString().trimmed().toDouble(&numero);
    if (numero)
        item.setAsFloat(id);
    else
        item.clear();
    Q_Rastreabilidade.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    Q_Rastreabilidade.open();
}

QString LotesAbateDaCaixa::figura(const char* coluna) const {
    // A query not yet opened and an item without a row both read as "0", so callers need not check
    // first.
    if (!Q_Rastreabilidade.active() || Q_Rastreabilidade.isEmpty())
        return QStringLiteral("0");
    return Q_Rastreabilidade.fieldByName(QString::fromLatin1(coluna)).asString();
}

void LotesAbateDaCaixa::carregaDaOrdem(double idTabelaPcp) {
    // Order id 0 skips the reload and leaves the previous list of lots in place, but the rows of
    // the box are emptied below in either case.
    if (idTabelaPcp != 0) {
        Q_LoteAbateOrdemProducao.close();
        Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
        Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("sequencia")).setAsFloat(0);
        Q_LoteAbateOrdemProducao.open();
    }
    Q_LoteAbate.close();
    Q_LoteAbate.open();
}

// Shares its query with carregaDaOrdem, so the list loaded there is replaced by this search.
// Sequence 0 would lift the filter and return the order's highest lot number.
std::optional<LotesAbateDaCaixa::LoteDaOrdem> LotesAbateDaCaixa::daOrdem(double idTabelaPcp, qint64 sequencia) {
    Q_LoteAbateOrdemProducao.close();
    Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
    Q_LoteAbateOrdemProducao.paramByName(QStringLiteral("sequencia")).setAsFloat(double(sequencia));
    Q_LoteAbateOrdemProducao.open();
    if (Q_LoteAbateOrdemProducao.isEmpty())
        return std::nullopt;
    return LoteDaOrdem{Q_LoteAbateOrdemProducao.fieldByName(QStringLiteral("id_lote_abate")).value(),
                       Q_LoteAbateOrdemProducao.fieldByName(QStringLiteral("numero_lote")).value()};
}

QList<LotesAbateDaCaixa::Ultimo> LotesAbateDaCaixa::ultimos(double idTabelaPcp,
                                                           std::optional<double> sequencialProduto) {
    Q_UltimoLoteInformado.close();
    Q_UltimoLoteInformado.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
    db::Param& produto = Q_UltimoLoteInformado.paramByName(QStringLiteral("sequencial_produto"));
    if (sequencialProduto)
        produto.setAsFloat(*sequencialProduto);
    else
        produto.clear();
    Q_UltimoLoteInformado.open();
    // The rows are copied out, so the caller can go on to change other queries without depending
    // on this cursor.
    QList<Ultimo> r;
    for (Q_UltimoLoteInformado.first(); !Q_UltimoLoteInformado.eof(); Q_UltimoLoteInformado.next())
        r.push_back({Q_UltimoLoteInformado.fieldByName(QStringLiteral("sequencia")).value(),
                     Q_UltimoLoteInformado.fieldByName(QStringLiteral("quantidade_peca")).value()});
    return r;
}

QList<LoteAbateCaixa> LotesAbateDaCaixa::lotes() {
    QList<LoteAbateCaixa> r;
    if (!Q_LoteAbate.active())
        return r;
    Q_LoteAbate.disableControls();
    for (Q_LoteAbate.first(); !Q_LoteAbate.eof(); Q_LoteAbate.next()) {
        const QVariant pecas = Q_LoteAbate.fieldByName(QStringLiteral("quantidade_peca")).value();
        // Rows with empty, zero or non-numeric pieces are left out. A missing lot id does not
        // exclude a row; it is passed on as an absent value.
        if (pecas.isNull() || pecas.toString().trimmed().isEmpty() || pecas.toDouble() == 0)
            continue;
        r.push_back({opcional(Q_LoteAbate.fieldByName(QStringLiteral("ID_LOTE_ABATE")).value()), pecas.toDouble(),
                     Q_LoteAbate.fieldByName(QStringLiteral("NUMERO_LOTE")).value(),
                     Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).value()});
    }
    Q_LoteAbate.enableControls();
    return r;
}

qint64 LotesAbateDaCaixa::pecasDaLinha() const {
    qint64 v = 0;
    // Text that inteiro does not accept counts as 0, so a half-filled row does not spoil the sum.
    return inteiro(Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString(), &v) ? v : 0;
}

qint64 LotesAbateDaCaixa::somaPecas() {
    qint64 soma = 0;
    // While a row is being edited the sum is 0, because the walk would move off that row. A result
    // of 0 therefore does not prove that there are no pieces.
    if (Q_LoteAbate.active() && Q_LoteAbate.state() == db::Query::EditState::Browse) {
        const int atual = Q_LoteAbate.recNo();
        Q_LoteAbate.disableControls();
        for (Q_LoteAbate.first(); !Q_LoteAbate.eof(); Q_LoteAbate.next())
            soma += pecasDaLinha();
        // Returns to the row that was current before the walk, which lotes() does not do.
        Q_LoteAbate.moveTo(atual);
        Q_LoteAbate.enableControls();
    }
    return soma;
}

void LotesAbateDaCaixa::removeSemPecas() {
    Q_LoteAbate.first();
    // next() is called only when nothing was deleted, since the following row takes the deleted
    // one's place. With pieces 5, 0, 3, deleting the 0 makes 3 current; a further next() would
    // skip it.
    while (!Q_LoteAbate.eof()) {
        if (Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asFloat() == 0)
            Q_LoteAbate.deleteRecord();
        else
            Q_LoteAbate.next();
    }
}

bool LotesAbateDaCaixa::LoteAbateNaEtiqueta(const QVariant& idOrdemVenda) {
    db::Query q;
    q.setSql(sql::loteAbateNaEtiqueta());
    db::Param& p = q.paramByName(QStringLiteral("id_ordem_venda")).setType(ParamType::Real);
    bool numero = false;
    const double id = idOrdemVenda.toString().trimmed().toDouble(&numero);
    if (numero)
        p.setAsFloat(id);
    q.open();
    // Only a flag of exactly 1 asks for the lot on the label; no row means no.
    return !q.isEmpty() && q.field(0).asFloat() == 1;
}

void LotesAbateDaCaixa::abreResumo() {
    // An open summary is left alone, so rows appended to it are kept; reabreResumo is the call
    // that reads it afresh.
    if (!Q_ResumoLote.active())
        Q_ResumoLote.open();
}

void LotesAbateDaCaixa::reabreResumo(std::optional<double> idLoteEntrada) {
    Q_ResumoLote.close();
    db::Param& p = Q_ResumoLote.paramByName(QStringLiteral("id_lote_entrada"));
    if (idLoteEntrada)
        p.setAsFloat(*idLoteEntrada);
    else
        p.clear();
    Q_ResumoLote.open();
}

void LotesAbateDaCaixa::acrescentaAoResumo(const LoteAbateCaixa& lote) {
    if (!Q_ResumoLote.active())
        return;
    Q_ResumoLote.append();
    // A lot without an id is stored as null and not as 0.
    Q_ResumoLote.fieldByName(QStringLiteral("ID_LOTE_ABATE"))
        .setValue(lote.idLoteAbate ? QVariant(*lote.idLoteAbate) : QVariant());
    Q_ResumoLote.fieldByName(QStringLiteral("NUMERO_LOTE")).setValue(lote.numeroLote);
    Q_ResumoLote.fieldByName(QStringLiteral("SEQUENCIA")).setValue(lote.sequencia);
    Q_ResumoLote.fieldByName(QStringLiteral("QUANTIDADE_PECA")).setValue(lote.quantidadePeca);
    Q_ResumoLote.post();
}

void LotesAbateDaCaixa::SugereUltimosLotes(double idTabelaPcp, std::optional<double> sequencialProduto) {
    using EditState = db::Query::EditState;
    // A current row without a sequence is taken as a blank entry line and removed, so that the
    // empty check below can pass.
    if (Q_LoteAbate.active() && Q_LoteAbate.state() == EditState::Browse && !Q_LoteAbate.isEmpty() &&
        Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).asString().trimmed().isEmpty())
        Q_LoteAbate.deleteRecord();
    // Suggestions go only into an empty list outside editing, so rows already entered are never
    // mixed with those of the last box.
    if (!Q_LoteAbate.active() || !Q_LoteAbate.isEmpty() || Q_LoteAbate.state() != EditState::Browse)
        return;
    for (const auto& ultimo : ultimos(idTabelaPcp, sequencialProduto)) {
        Q_LoteAbate.append();
        // Only sequence and pieces are carried over; the lot id and number of the last box are not
        // copied.
        Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).setValue(ultimo.sequencia);
        Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).setValue(ultimo.quantidadePeca);
        Q_LoteAbate.post();  // through the checks of the current order
    }
}

}  // namespace station
