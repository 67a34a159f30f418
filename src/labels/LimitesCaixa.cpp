/*
 * Decides, inside the transaction that records or undoes a box, whether the box closes its order
 * item, which pallet it goes on and what an undo opens again. The item and pallet checks lock the
 * row first and count the recorded boxes in a second query, so the figures include what another
 * station committed during the wait. They hold only while the caller keeps that transaction open
 * up to its own insert or undo, because the locks end with it. A box that can no longer be taken
 * leaves as CaixaRecusada.
 */
#include "labels/LimitesCaixa.h"

#include "db/Query.h"
#include "labels/NumberText.h"
#include "labels/ValidacaoEtiquetaSql.h"

namespace labels {

using db::ParamType;
using db::Query;

namespace {

// Font sizes of the operator's texts, carried by CaixaRecusada.
constexpr int kFonteItem = 35;
constexpr int kFontePallet = 20;

// Binds a number, or a null when there is no value. The type is set before the value, so a null
// also goes out as a typed parameter. A plain double converts to the optional and is bound as a
// value.
void real(Query& q, const QString& nome, const std::optional<double>& v) {
    db::Param& p = q.paramByName(nome).setType(ParamType::Real);
    if (v)
        p.setAsFloat(*v);
    else
        p.clear();
}

// A pallet's row with its fresh counts. The defaults describe a pallet that was not found: existe
// is false, and the empty situacao makes temEspaco() false.
struct Pallet {
    bool existe = false;
    QString situacao;
    double item = 0;
    // In boxes or weight, as porCaixa says; 0 when the pallet has no item or the item no quantity.
    double programado = 0;
    bool porCaixa = true;  // "C": boxes; anything else: weight
    // At 1, the search for other pallets keeps to those of the box's own terminal.
    double distinto = 0;
    double caixas = 0;
    double peso = 0;

    double produzido() const { return porCaixa ? caixas : peso; }
    // Room for one more box: below the programmed quantity. A closed pallet keeps the
    // room its station counted in-flight boxes for; without a programmed quantity only
    // an open pallet takes boxes.
    bool temEspaco() const {
        // The box at hand is not in produzido(), and the comparison is strict: of 40 boxes
        // programmed, 39 recorded leave room and 40 do not. By weight the last box may pass the
        // quantity, since 498 of 500 leaves room whatever it weighs.
        if (situacao == QLatin1String("I"))
            return programado <= 0 || produzido() < programado;
        if (situacao == QLatin1String("C"))
            return programado > 0 && produzido() < programado;
        return false;
    }
};

// Locks the pallet and counts its boxes afresh (after the lock, so a box another
// station recorded meanwhile counts).
Pallet travaPallet(const QString& base, double id) {
    Pallet p;
    Query t(base);
    // The outer join keeps a pallet without an item: its programmed quantity comes as 0, which
    // means no limit while it is open and no room once it is closed.
    t.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ p.situacao, p.id_item_tabela_pcp,"),
        QStringLiteral("       nvl(i.quantidade_produzida_pallet, 0) programado, i.unidade_produzida_pallet,"),
        QStringLiteral("       nvl(i.pallet_distinto, 0) pallet_distinto"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp"),
        QStringLiteral(" WHERE p.id_pallet = :id_pallet"),
        QStringLiteral("   FOR UPDATE OF p"),
    });
    real(t, QStringLiteral("id_pallet"), id);
    t.open();
    if (t.isEmpty())
        return p;
    p.existe = true;
    p.situacao = t.fieldByName(QStringLiteral("situacao")).asString();
    p.item = t.fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat();
    p.programado = t.fieldByName(QStringLiteral("programado")).asFloat();
    p.porCaixa = t.fieldByName(QStringLiteral("unidade_produzida_pallet")).asString() == QLatin1String("C");
    p.distinto = t.fieldByName(QStringLiteral("pallet_distinto")).asFloat();

    Query c(base);
    // An aggregate without GROUP BY gives one row even for an empty pallet, so the fields are read
    // without an isEmpty() test.
    c.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ count(*) caixas, nvl(sum(le.peso), 0) peso"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral(" WHERE le.id_pallet = :id_pallet"),
        QStringLiteral("   AND le.producao = 1"),
    });
    real(c, QStringLiteral("id_pallet"), id);
    c.open();
    p.caixas = c.fieldByName(QStringLiteral("caixas")).asFloat();
    p.peso = c.fieldByName(QStringLiteral("peso")).asFloat();
    return p;
}

QString textoPallet(double id) { return shortestNumber(id); }

}  // namespace

bool LimitesCaixa::ItemNoRegistro(const TEtiqueta& e) const {
    Query t(m_base);
    // The limit includes the tolerance as a percentage: 100 to produce with a tolerance of 5 gives
    // 105. A null tolerance counts as 0, while a null quantity stays null and is picked out below.
    t.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ i.situacao,"),
        QStringLiteral("       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   FOR UPDATE"),
    });
    real(t, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
    t.open();
    if (t.isEmpty())
        return false;
    const QString situacao = t.fieldByName(QStringLiteral("situacao")).asString();
    if (situacao == QLatin1String("C"))
        throw CaixaRecusada(QStringLiteral("Item já concluído!"), kFonteItem);
    if (situacao == QLatin1String("P"))
        throw CaixaRecusada(QStringLiteral("Item em Pausa!"), kFonteItem);
    // In any other situation, or without a programmed quantity, the box is neither refused nor
    // made to close the item.
    if (situacao != QLatin1String("A") || t.fieldByName(QStringLiteral("quantidade_produzir")).isNull())
        return false;
    const double programado = t.fieldByName(QStringLiteral("quantidade_produzir")).asFloat();

    // Counted once the lock is held: a statement of its own sees what the station that
    // held the lock before has committed.
    Query c(m_base);
    // Boxes are matched by product code, so those recorded under another sequencial_produto with
    // the same code count too.
    c.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ COUNT(1) quantidade, nvl(SUM(l.peso), 0) peso"),
        QStringLiteral("  FROM kaldo_ven.produto p, kaldo_pcp.lote_entrada l"),
        QStringLiteral(" WHERE p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("   AND l.id_tabela_pcp = :id_tabela_pcp"),
        QStringLiteral("   AND p.codigo_produto = :codigo_produto"),
        QStringLiteral("   AND l.id_item_tabela_pcp = :id_item_tabela_pcp"),
    });
    real(c, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
    c.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text).setAsString(e.codigoProduto);
    real(c, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
    c.open();
    const double caixas = c.fieldByName(QStringLiteral("quantidade")).asFloat();
    // The first box of an item never closes it.
    if (caixas <= 0)
        return false;
    // This box is not inserted yet, so its own share is added to the recorded total. Unit "U"
    // counts labels, where a return label stands for its qtdEtiquetas and any other for 1; every
    // other unit goes by weight.
    const bool retorno = e.etiquetaRetornoMateriaPrima;
    double produzido;
    if (e.unidadeMedidaProduto.trimmed().toUpper() != QLatin1String("U"))
        produzido = c.fieldByName(QStringLiteral("peso")).asFloat() + (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido);
    else
        produzido = caixas + (retorno ? e.qtdEtiquetas : 1);
    // Reaching the limit leaves the item open. With a limit of 105 units, the box after 104 makes
    // 105 and answers false; the one after 105 makes 106 and answers true.
    return programado < produzido;
}

// Relies on the row lock from ItemNoRegistro(): while it is held, no other station can judge the
// item between the count and this update.
void LimitesCaixa::FechaItem(const TEtiqueta& e) const {
    Query u(m_base);
    u.setSql(sql::encerraItem());
    real(u, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
    real(u, QStringLiteral("sequencial_produto"), e.sequencialProduto);
    u.execSql();
}

bool LimitesCaixa::PalletNoRegistro(TEtiqueta& e) const {
    // Read without a test, so idPallet must hold a value: a box without a pallet must not come
    // this way.
    const double pedido = *e.idPallet;
    const Pallet p = travaPallet(m_base, pedido);
    // A pallet the plant does not know holds nothing to overfill.
    if (!p.existe || p.temEspaco())
        return false;

    // The item's first open pallet other than this one (the station that closed this
    // one has opened it).
    if (p.item > 0) {
        Query o(m_base);
        o.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #8214*/ min(p.id_pallet) id_pallet"),
            QStringLiteral("  FROM kaldo_pcp.pallet p"),
            QStringLiteral(" WHERE p.id_item_tabela_pcp = :id_item_tabela_pcp"),
            QStringLiteral("   AND p.situacao = 'I'"),
            QStringLiteral("   AND p.origem = 'P'"),
            QStringLiteral("   AND p.id_pallet <> :id_pallet"),
            QStringLiteral("   AND (:pallet_distinto <> 1 OR p.nome_terminal = :nome_terminal)"),
        });
        real(o, QStringLiteral("id_item_tabela_pcp"), p.item);
        real(o, QStringLiteral("id_pallet"), pedido);
        real(o, QStringLiteral("pallet_distinto"), p.distinto);
        o.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(e.nomeTerminal);
        o.open();
        // min() gives a row even when no pallet matches, with a null id, so isEmpty() would not
        // tell.
        if (!o.fieldByName(QStringLiteral("id_pallet")).isNull()) {
            const double outro = o.fieldByName(QStringLiteral("id_pallet")).asFloat();
            // The search took no lock, so the pallet it found may have been filled or closed
            // since; it is locked and counted before the box moves. idPallet changes only once
            // there is room, so a refused box keeps the pallet it came with.
            if (travaPallet(m_base, outro).temEspaco()) {
                e.idPallet = outro;
                return true;
            }
        }
    }
    throw CaixaRecusada(QStringLiteral("O Pallet ") + textoPallet(pedido) +
                            QStringLiteral(" já está completo ou encerrado e não há outro pallet aberto do item com "
                                           "espaço para esta caixa! A caixa não foi gravada: pese-a novamente."),
                        kFontePallet);
}

void LimitesCaixa::ReabreItem(const TEtiqueta& e) const {
    // The condition on 'C' makes this do nothing to an open or paused item, so an undo does not
    // lift a pause. Which box closed the item is not looked at: that is for the caller to know.
    Query u(m_base);
    u.setSql(QStringList{
        QStringLiteral(" update /*PRG #8214*/ kaldo_pcp.item_tabela_pcp "),
        QStringLiteral("    set situacao = 'A' "),
        QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp "),
        QStringLiteral("    and situacao = 'C' "),
    });
    real(u, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
    u.execSql();
}

void LimitesCaixa::ReabrePalletIncompleto(const TEtiqueta& e) const {
    if (!e.idPallet)
        return;
    const double id = *e.idPallet;
    // The undone box must no longer count in lote_entrada at this point, because its share is
    // added again below to picture the pallet as it was closed.
    const Pallet p = travaPallet(m_base, id);
    // The item is required because the pallets opened later are found through it.
    if (!p.existe || p.situacao != QLatin1String("C") || !p.temEspaco() || p.item <= 0)
        return;
    // Only a pallet this box would have filled was closed counting it; one closed by
    // hand short of its quantity stays closed.
    const double comEla = p.porCaixa ? p.caixas + 1 : p.peso + e.pesoLiquido;
    // With 40 boxes programmed, a pallet closed at 39 makes 40 with this box and goes on to be
    // reopened; one closed at 30 makes 31 and stays closed.
    if (comEla < p.programado)
        return;
    // Looks for boxes on the open pallets that the update below would give up. The conditions on
    // item, origin, id and terminal must stay the same in both statements, or a pallet holding
    // boxes could be set to 'E'.
    Query seguintes(m_base);
    seguintes.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ count(*) caixas"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  JOIN kaldo_pcp.lote_entrada le ON le.id_pallet = p.id_pallet AND le.producao = 1"),
        QStringLiteral(" WHERE p.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND p.situacao = 'I'"),
        QStringLiteral("   AND p.origem = 'P'"),
        QStringLiteral("   AND p.id_pallet > :id_pallet"),
        QStringLiteral("   AND (:pallet_distinto <> 1 OR p.nome_terminal = :nome_terminal)"),
    });
    real(seguintes, QStringLiteral("id_item_tabela_pcp"), p.item);
    real(seguintes, QStringLiteral("id_pallet"), id);
    real(seguintes, QStringLiteral("pallet_distinto"), p.distinto);
    seguintes.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(e.nomeTerminal);
    seguintes.open();
    if (seguintes.fieldByName(QStringLiteral("caixas")).asFloat() > 0)
        return;
    // One statement makes both changes, so the item is not left with two open pallets or none in
    // between. If pallet 10 was closed and an empty 11 opened after it, 10 becomes 'I' and 11
    // becomes 'E'. The terminal limits only the later pallets; the box's own is found by its id,
    // item and origin.
    Query troca(m_base);
    troca.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG #8214*/ kaldo_pcp.pallet"),
        QStringLiteral("   SET situacao = decode(id_pallet, :id_pallet, 'I', 'E')"),
        QStringLiteral(" WHERE id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND origem = 'P'"),
        QStringLiteral("   AND ( id_pallet = :id_pallet"),
        QStringLiteral("      OR ( situacao = 'I' AND id_pallet > :id_pallet"),
        QStringLiteral("           AND (:pallet_distinto <> 1 OR nome_terminal = :nome_terminal) ) )"),
    });
    real(troca, QStringLiteral("id_item_tabela_pcp"), p.item);
    real(troca, QStringLiteral("id_pallet"), id);
    real(troca, QStringLiteral("pallet_distinto"), p.distinto);
    troca.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(e.nomeTerminal);
    troca.execSql();
}

// Takes no lock, so the answer holds for the moment of reading. A pallet given up as 'E' counts as
// closed too; only 'I' holds the label back.
bool LimitesCaixa::PalletEncerrado(double idPallet) const {
    Query q(m_base);
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ p.situacao FROM kaldo_pcp.pallet p WHERE p.id_pallet = :id_pallet"),
    });
    real(q, QStringLiteral("id_pallet"), idPallet);
    q.open();
    // A pallet the label does not know of is left to the label to report.
    return q.isEmpty() || q.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("I");
}

}  // namespace labels
