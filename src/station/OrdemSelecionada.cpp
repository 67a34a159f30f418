/*
 * Finds the orders a product can be made under on a line, offers them as a candidate list and
 * keeps track of the row picked. The lookup tries the scheduling query first and the priority
 * query second, and copies the order it settles on into members. The ids of the query that won
 * then go to key list 9, from which the candidate list is read. A caller therefore runs
 * localizaOrdem, preencheCandidatos and reabre in that order, and fechaBusca only after the ids
 * were handed over.
 */
#include "station/OrdemSelecionada.h"

#include "db/Services.h"
#include "station/OrdemProducaoSql.h"

using db::ParamType;

namespace station {

namespace {
// A closed query counts as one without rows.
bool semLinhas(const db::Query& q) { return !q.active() || q.isEmpty(); }
// A row is not enough: one whose order id reads as blank counts as no order found.
bool temOrdem(const db::Query& q) {
    return !semLinhas(q) && !q.fieldByName(QStringLiteral("id_tabela_pcp")).asString().trimmed().isEmpty();
}
}  // namespace

OrdemSelecionada::OrdemSelecionada() {
    Q_OrdemProducaoDefault.setSql(sql::ordemProducaoDefault());
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_empresa")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("data")).setType(ParamType::Date);

    Q_Prioridade_OP.setSql(sql::prioridadeOP());
    Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);

    Q_OrdemProducao.setSql(sql::ordemProducao());
    Q_OrdemProducao.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_OrdemProducao.paramByName(QStringLiteral("permite_selecionar_op")).setType(ParamType::Real);
    // The handler captures this, so it holds only while the object stays at its address.
    // aoMoverLinha is tested on each move and may be set later or left empty.
    Q_OrdemProducao.onChange = [this] {
        if (aoMoverLinha)
            aoMoverLinha();
    };

    Q_CodigoBarra.setSql(sql::codigoBarra());
    Q_CodigoBarra.paramByName(QStringLiteral("CODIGO_BARRA")).setType(ParamType::Text);
}

// ---------------------------------------------------------------------------- the list

void OrdemSelecionada::reabre(const QString& codigoProduto, double permiteSelecionarOp) {
    // Key list 9 must be filled before this point, since the statement takes its orders from
    // there.
    Q_OrdemProducao.close();
    Q_OrdemProducao.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    Q_OrdemProducao.paramByName(QStringLiteral("permite_selecionar_op")).setAsFloat(permiteSelecionarOp);
    Q_OrdemProducao.open();
}

void OrdemSelecionada::refaz(const QString& codigoProduto, double permiteSelecionarOp) {
    // A reopened list starts on its first row, which may be another order.
    const double ordem = ordemAtual();
    // Order and item are read before reabre, which replaces the rows they come from.
    const QString item = itemAtual().trimmed();
    reabre(codigoProduto, permiteSelecionarOp);
    if (vazia() || ordem <= 0)
        return;
    // Remembered because the search below moves the cursor and must return here when the pick is
    // gone.
    const int primeira = Q_OrdemProducao.recNo();
    bool achou = false;
    // Both ids must match, as an order can have several items. With rows 50/1, 50/2, 60/7 and the
    // pick 50/2, the loop ends after i = 1 with the cursor left on that row.
    for (int i = 0; i < Q_OrdemProducao.recordCount() && !achou; ++i) {
        Q_OrdemProducao.moveTo(i);
        achou = ordemAtual() == ordem && itemAtual().trimmed() == item;
    }
    if (!achou)
        Q_OrdemProducao.moveTo(primeira);
}

bool OrdemSelecionada::seleciona(int i) {
    // With 3 rows, 0 to 2 are accepted; a refused index leaves the cursor where it was.
    if (vazia() || i < 0 || i >= Q_OrdemProducao.recordCount())
        return false;
    Q_OrdemProducao.moveTo(i);
    return true;
}

bool OrdemSelecionada::localiza(double idTabelaPcp) {
    return !vazia() && Q_OrdemProducao.locate(QStringLiteral("id_tabela_pcp"), idTabelaPcp);
}

QList<ItemOrdem> OrdemSelecionada::itens() {
    QList<ItemOrdem> r;
    if (vazia())
        return r;
    // The walk uses the list's own cursor, so the row is put back before the controls are enabled
    // again.
    const int atual = Q_OrdemProducao.recNo();
    Q_OrdemProducao.disableControls();
    for (Q_OrdemProducao.first(); !Q_OrdemProducao.eof(); Q_OrdemProducao.next())
        r.append(ItemOrdem::daLinha(Q_OrdemProducao));
    Q_OrdemProducao.moveTo(atual);
    Q_OrdemProducao.enableControls();
    return r;
}

double OrdemSelecionada::ordemAtual() const {
    if (vazia())
        return 0;
    return Q_OrdemProducao.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
}

QString OrdemSelecionada::itemAtual() const {
    if (vazia())
        return {};
    return Q_OrdemProducao.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString();
}

void OrdemSelecionada::anunciaItem(bool sempre) {
    // sempre is only passed on; whether the item repeats the last one told is for the receiver to
    // judge.
    if (aoMudarItem)
        aoMudarItem(item(), sempre);
}

// ---------------------------------------------------------------------------- the lookup

void OrdemSelecionada::copia(const db::Query& q) {
    // Reads the current row, so callers check temOrdem first. Of the label date only its presence
    // is kept.
    m_generica = q.fieldByName(QStringLiteral("generica")).asFloat();
    m_idTabelaPcp = q.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
    m_dataEtiquetaInformada = !q.fieldByName(QStringLiteral("data_etiqueta")).isNull();
}

OrdemSelecionada::Fonte OrdemSelecionada::localizaOrdem(const Consulta& c) {
    Q_Prioridade_OP.close();
    Q_OrdemProducaoDefault.close();
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(c.codigoEmpresa);
    // "0" makes the statement accept any product.
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(c.comProduto ? c.codigoProduto : QStringLiteral("0"));
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(c.idLinhaProducao);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_processo")).setAsFloat(c.idProcesso);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("data")).setAsDate(c.dia);
    Q_OrdemProducaoDefault.open();
    // For industrializados the scheduling is read but not adopted, so the priority query decides.
    if (temOrdem(Q_OrdemProducaoDefault) && !c.industrializados) {
        copia(Q_OrdemProducaoDefault);
        return Fonte::Programacao;
    }
    if (prioridade(c.codigoProduto, c.idLinhaProducao, c.idProcesso))
        return Fonte::Prioridade;
    // Nothing was copied: after iniciaBusca the order id is still -1.
    return Fonte::Nenhuma;
}

bool OrdemSelecionada::prioridade(const QString& codigoProduto, double idLinhaProducao, double idProcesso) {
    Q_Prioridade_OP.close();
    Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setAsFloat(idProcesso);
    Q_Prioridade_OP.open();
    if (!temOrdem(Q_Prioridade_OP))
        return false;
    copia(Q_Prioridade_OP);
    return true;
}

QString OrdemSelecionada::idItemPrioridade() const {
    return semLinhas(Q_Prioridade_OP) ? QString()
                                      : Q_Prioridade_OP.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString();
}

void OrdemSelecionada::preencheCandidatos(Fonte fonte) {
    // Nenhuma also takes the priority query, which has no usable order then.
    db::Query* q = fonte == Fonte::Programacao ? &Q_OrdemProducaoDefault : &Q_Prioridade_OP;
    QVector<QVariant> ordens;
    if (q->active()) {
        q->disableControls();
        for (q->first(); !q->eof(); q->next())
            ordens << q->fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
        // Back to the first row, which idItemPrioridade reads.
        q->first();
        q->enableControls();
    }
    db::GravaClausulaIn(9, ordens);
}

QString OrdemSelecionada::produtoDoCodigo(const QString& texto) {
    Q_CodigoBarra.close();
    Q_CodigoBarra.paramByName(QStringLiteral("CODIGO_BARRA")).setAsString(texto);
    Q_CodigoBarra.open();
    return Q_CodigoBarra.isEmpty() ? texto : Q_CodigoBarra.fieldByName(QStringLiteral("codigo_produto")).asString();
}

bool OrdemSelecionada::nadaEncontrado() const {
    return semLinhas(Q_OrdemProducaoDefault) && semLinhas(Q_OrdemProducao) && semLinhas(Q_Prioridade_OP);
}

void OrdemSelecionada::fechaBusca() {
    // The copied order data stays; idItemPrioridade returns empty text from here on.
    Q_Prioridade_OP.close();
    Q_OrdemProducaoDefault.close();
}

}  // namespace station
