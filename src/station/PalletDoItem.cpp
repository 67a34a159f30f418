/*
 * Manages the pallet that the boxes of the current item are put on: finding the open one, opening,
 * completing and taking back the previous one. RegistraCaixaPallet notes boxes handed to a worker,
 * and AbreBuscaPallet adds those still pending to the recorded ones and settles which pallet is
 * current. The amounts and palletCheio read the row that search left current, so they are as fresh
 * as its last call. The item and ativa(true) must come before the search. A pallet's situacao goes
 * from 'I' (open) to 'C' (closed) and back, or to 'E' when an empty one is given up.
 */
#include "station/PalletDoItem.h"

#include "db/Services.h"
#include "db/Transaction.h"
#include "station/Campos.h"
#include "station/NumberFormat.h"

#include <cmath>

using db::ParamType;

namespace station {

namespace {

// Open pallets of the item, first one first, with what they hold: the item's boxes still
// in production (count for "C", weight otherwise) plus this station's requests for them
// that no worker has recorded yet (pendentes_*: parallel comma lists).
QStringList sqlBuscaPallet() {
    // The balance is the programmed amount less recorded and pending ones: 40 programmed, 37
    // recorded and 2 pending give 39 produced and a balance of 1. The parallel lists are paired by
    // position through unnest. NOT EXISTS drops a pending box once it is in lote_entrada, or it
    // would count twice while its worker still runs. With pallet_distinto 1 a station sees only
    // pallets opened under its own terminal name.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.id_pallet, p.situacao,"),
        QStringLiteral("       nvl(i.quantidade_produzida_pallet, 0) quantidade_programada,"),
        QStringLiteral("       i.unidade_produzida_pallet,"),
        QStringLiteral("       nvl(r.quantidade_produzida, 0) + nvl(s.quantidade_pendente, 0) quantidade_produzida,"),
        QStringLiteral("       nvl(i.quantidade_produzida_pallet, 0) - nvl(r.quantidade_produzida, 0)"),
        QStringLiteral("         - nvl(s.quantidade_pendente, 0) saldo"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp"),
        QStringLiteral("  LEFT JOIN LATERAL (SELECT CASE WHEN i.unidade_produzida_pallet = 'C' THEN count(*)"),
        QStringLiteral("                                 ELSE sum(le.peso) END quantidade_produzida"),
        QStringLiteral("                       FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("                      WHERE le.id_pallet = p.id_pallet"),
        QStringLiteral("                        AND le.producao = 1) r ON true"),
        QStringLiteral("  LEFT JOIN LATERAL (SELECT CASE WHEN i.unidade_produzida_pallet = 'C'"),
        QStringLiteral("                                 THEN sum(CAST(pp.caixas AS numeric))"),
        QStringLiteral("                                 ELSE sum(CAST(pp.peso AS numeric)) END quantidade_pendente"),
        QStringLiteral("                       FROM unnest(string_to_array(:pendentes_pallet, ','),"),
        QStringLiteral("                                   string_to_array(:pendentes_caixa, ','),"),
        QStringLiteral("                                   string_to_array(:pendentes_qtd, ','),"),
        QStringLiteral("                                   string_to_array(:pendentes_peso, ','))"),
        QStringLiteral("                            pp(id_pallet, numero_caixa, caixas, peso)"),
        QStringLiteral("                      WHERE CAST(pp.id_pallet AS numeric) = p.id_pallet"),
        QStringLiteral("                        AND NOT EXISTS (SELECT 1 FROM kaldo_pcp.lote_entrada lp"),
        QStringLiteral("                                         WHERE lp.numero_caixa = pp.numero_caixa)) s ON true"),
        QStringLiteral(" WHERE p.situacao = 'I'"),
        QStringLiteral("   AND p.origem = 'P'"),
        QStringLiteral("   AND p.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND (nvl(i.pallet_distinto, 0) <> 1 OR p.nome_terminal = :nome_terminal)"),
        QStringLiteral(" ORDER BY p.id_pallet"),
    };
}

QStringList sqlBuscaPalletAnterior() {
    // The previous pallet is the one with the highest id below the given one, skipping those in
    // 'E'. With 118 in 'C', 119 in 'E' and 120 given, it is 118. Only recorded boxes count here,
    // not pending ones.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.id_pallet,"),
        QStringLiteral("       (SELECT CASE WHEN CAST(:unidade_produzida AS varchar) = 'C' THEN count(*)"),
        QStringLiteral("                    ELSE nvl(sum(le.peso), 0) END"),
        QStringLiteral("          FROM kaldo_pcp.lote_entrada le"),
        QStringLiteral("         WHERE le.id_pallet = p.id_pallet"),
        QStringLiteral("           AND le.producao = 1) quantidade_produzida"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral(" WHERE p.id_pallet = (SELECT max(a.id_pallet)"),
        QStringLiteral("                        FROM kaldo_pcp.pallet a"),
        QStringLiteral("                       WHERE a.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("                         AND a.origem = 'P'"),
        QStringLiteral("                         AND a.situacao <> 'E'"),
        QStringLiteral("                         AND a.id_pallet < :id_pallet"),
        QStringLiteral("                         AND (nvl(:pallet_distinto, 0) <> 1 OR a.nome_terminal = :nome_terminal))"),
    };
}

QStringList sqlLayoutPallet() {
    // The left join keeps the parameter row when the layout does not exist; ativo_homogeneo is 0
    // then.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.layout_pallet_homogeneo, nvl(l.ativo, 0) ativo_homogeneo"),
        QStringLiteral("  FROM kaldo_pcp.parametros p"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp l ON l.id_layout_exp = p.layout_pallet_homogeneo"),
        QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"),
    };
}

// Ids are held as doubles. Rounding to a whole number first avoids exponent text: 1234567 passed
// as a double would come out as 1.23457e+06.
QString textoId(double id) { return QString::number(qint64(std::llround(id))); }

}  // namespace

PalletDoItem::PalletDoItem() {
    Q_BuscaPallet.setSql(sqlBuscaPallet());
    Q_BuscaPallet.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real);
    Q_BuscaPallet.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);
    // The pending lists travel as text and are split and cast inside the statement.
    for (const char* nome : {"pendentes_pallet", "pendentes_caixa", "pendentes_qtd", "pendentes_peso"})
        Q_BuscaPallet.paramByName(QLatin1String(nome)).setType(ParamType::Text);

    Q_BuscaPalletAnterior.setSql(sqlBuscaPalletAnterior());
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("unidade_produzida")).setType(ParamType::Text);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("pallet_distinto")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);

    Q_LayoutPallet.setSql(sqlLayoutPallet());
    Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setType(ParamType::Real);
}

void PalletDoItem::defineItem(const ItemOrdem& item) {
    m_item = item;
    // This only switches off. An item that does print pallet labels leaves the state as it was, so
    // turning on is up to a call of ativa. While active, the old pallet id stays until the next
    // search, which replaces it if it is not among the new item's open pallets.
    if (!item.valido() || !item.imprimeEtiquetaPallet)
        ativa(false);
}

void PalletDoItem::ativa(bool ativo) {
    m_ativo = ativo;
    if (!ativo) {
        // With the query closed, temAberto and palletCheio answer false at once.
        Q_BuscaPallet.close();
        esquece();
    }
}

double PalletDoItem::layoutHomogeneo(double codigoEmpresa) {
    // The row is read once and kept, so codigoEmpresa matters only on the call that opens the
    // query.
    if (!Q_LayoutPallet.active()) {
        Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
        Q_LayoutPallet.open();
    }
    return numero(coluna(Q_LayoutPallet, QStringLiteral("layout_pallet_homogeneo")));
}

bool PalletDoItem::temLayout(double codigoEmpresa) {
    // The item's own layout is enough, whether or not the company has one.
    if (m_item.idLayoutEtiquetaPallet > 0)
        return true;
    // Read again even when open, so a layout switched on or off since the last read is noticed.
    // layoutHomogeneo then returns the value of this reading.
    Q_LayoutPallet.close();
    Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    Q_LayoutPallet.open();
    return numero(coluna(Q_LayoutPallet, QStringLiteral("layout_pallet_homogeneo"))) > 0 &&
           numero(coluna(Q_LayoutPallet, QStringLiteral("ativo_homogeneo"))) != 0;
}

QString PalletDoItem::unidade() const {
    // Whatever is not exactly "Cx", empty text included, is treated as weight.
    return m_item.unidadeProduzidaPallet == QLatin1String("Cx") ? QStringLiteral("Cx") : QStringLiteral("Kg");
}

QString PalletDoItem::formata(double valor) const {
    // Boxes are shown as whole numbers, 12.0 as "12"; weights go through FormataQuantidade.
    if (unidade() == QLatin1String("Cx"))
        return QString::number(qint64(std::llround(valor)));
    return FormataQuantidade(valor);
}

bool PalletDoItem::buscaPalletAnterior(double idPallet, double& id, double& produzido) {
    Q_BuscaPalletAnterior.close();
    // The statement tests for 'C' and sums weight for anything else, so the item's "Cx" has to be
    // translated here.
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("unidade_produzida"))
        .setAsString(unidade() == QLatin1String("Cx") ? QStringLiteral("C") : QStringLiteral("K"));
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(m_item.idItemTabelaPcp);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_pallet")).setAsFloat(idPallet);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("pallet_distinto")).setAsFloat(m_item.palletDistinto);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("nome_terminal")).setAsString(m_nomeTerminal);
    Q_BuscaPalletAnterior.open();
    // Without a previous pallet, id and produzido keep what the caller put in them.
    if (Q_BuscaPalletAnterior.isEmpty())
        return false;
    id = Q_BuscaPalletAnterior.fieldByName(QStringLiteral("id_pallet")).asFloat();
    produzido = Q_BuscaPalletAnterior.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
    return true;
}

void PalletDoItem::RegistraCaixaPallet(const labels::TGeraEtiquetaTesteira::Handle& worker, double idPallet,
                                       const QString& numeroCaixa, int caixas, double peso) {
    // Without a worker nothing could tell when the request ends, and without a pallet it would
    // belong to none, so neither is noted.
    if (!worker || idPallet <= 0)
        return;
    // A request counts as at least one box: caixas 0 is stored as 1. The list does not keep the
    // worker alive; AbreBuscaPallet has to lock the handle to reach it.
    m_caixasPallet.append(CaixaPallet{worker, idPallet, numeroCaixa, std::max(caixas, 1), peso});
}

bool PalletDoItem::AbreBuscaPallet() {
    // Closed before the check, so an inactive object never shows the amounts of an earlier search.
    Q_BuscaPallet.close();
    if (!m_ativo)
        return false;
    // Requests whose worker ended are either recorded or gone; a box its worker undid
    // (the printer refused it) is gone already, though the worker still runs.
    QStringList pallets, caixas, qtds, pesos;
    for (auto it = m_caixasPallet.begin(); it != m_caixasPallet.end();) {
        // The locked handle keeps the worker alive while its state is read.
        auto w = it->worker.lock();
        if (!w || w->processoTerminado() || w->geracaoDesfeita()) {
            // erase returns the following element, so the loop must not advance again in this
            // branch.
            it = m_caixasPallet.erase(it);
            continue;
        }
        // Each remaining request adds one entry to all four lists, keeping them the same length.
        // Two boxes of pallet 81 give "81,81" beside their two box numbers. A box number must not
        // contain a comma, which would shift the pairing.
        pallets << textoId(it->idPallet);
        caixas << it->numeroCaixa;
        qtds << QString::number(it->caixas);
        // Three fixed decimals with a point, 12.5 as "12.500"; a decimal comma would be taken for
        // a separator when the list is split.
        pesos << QString::number(it->peso, 'f', 3);
        ++it;
    }
    Q_BuscaPallet.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(m_item.idItemTabelaPcp);
    Q_BuscaPallet.paramByName(QStringLiteral("nome_terminal")).setAsString(m_nomeTerminal);
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_pallet")).setAsString(pallets.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_caixa")).setAsString(caixas.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_qtd")).setAsString(qtds.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_peso")).setAsString(pesos.join(QLatin1Char(',')));
    Q_BuscaPallet.open();
    // No open pallet: m_idPallet keeps its old value, but palletCheio answers false because
    // temAberto does.
    if (Q_BuscaPallet.isEmpty())
        return false;
    // The pallet being assembled, else the first open one (it may have been closed and
    // replaced by another station).
    if (m_idPallet <= 0 || !Q_BuscaPallet.locate(QStringLiteral("id_pallet"), m_idPallet))
        Q_BuscaPallet.first();
    // Takes the id from the row the cursor is on, so that the current pallet and the amounts read
    // from the query belong together.
    m_idPallet = Q_BuscaPallet.fieldByName(QStringLiteral("id_pallet")).asFloat();
    return true;
}

bool PalletDoItem::temAberto() const { return Q_BuscaPallet.active() && !Q_BuscaPallet.isEmpty(); }

// Includes the pending boxes as they stood at the last search.
double PalletDoItem::produzido() const { return numeroCampo(Q_BuscaPallet, QStringLiteral("quantidade_produzida")); }

// Goes below zero when more was produced than programmed: 40 programmed and 41 produced give -1.
double PalletDoItem::saldo() const { return numeroCampo(Q_BuscaPallet, QStringLiteral("saldo")); }

bool PalletDoItem::palletCheio() const {
    if (!temAberto() || m_idPallet <= 0)
        return false;
    // The cursor may be on another pallet than the current one, whose amounts would then decide
    // wrongly.
    if (Q_BuscaPallet.fieldByName(QStringLiteral("id_pallet")).asFloat() != m_idPallet)
        return false;
    // A programmed amount of 0 means no limit. Without this test, 0 programmed and 5 produced
    // would give a balance of -5 and report a full pallet. With 40 programmed, 39 produced is not
    // full and 40 is.
    return Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_programada")).asFloat() > 0 &&
           Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_produzida")).asFloat() > 0 &&
           Q_BuscaPallet.fieldByName(QStringLiteral("saldo")).asFloat() <= 0;
}

// Returns the id of the item's open pallet, creating one only if there is none. It does not make
// that pallet current; m_idPallet changes with the next AbreBuscaPallet.
double PalletDoItem::AbrePallet(const QString& codigoProduto, double codigoAlmoxarifado, double idItemTabelaPcp,
                                const QVariant& desmontarAutomatico) {
    double sequencial = 0;
    try {
        sequencial = numero(db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                           QStringLiteral("CODIGO_PRODUTO"), codigoProduto));
    } catch (const db::DbError&) {
        // A failed product lookup does not stop the pallet from being opened; it is stored with
        // sequence 0. The lookup stands before the transaction, so its failure happens outside it.
        sequencial = 0;
    }
    db::Transaction transacao(Q_BuscaPallet.database());
    // One station at a time opens a pallet of the item; the one that waited finds the
    // other's pallet.
    db::Query trava;
    // The row lock lasts until the transaction ends, so the check for an open pallet and the
    // insert below act as one step. pallet_distinto is read under the same lock rather than taken
    // from m_item.
    trava.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ nvl(i.pallet_distinto, 0) pallet_distinto"),
        QStringLiteral("  FROM kaldo_pcp.item_tabela_pcp i"),
        QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   FOR UPDATE"),
    });
    trava.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real).setAsFloat(idItemTabelaPcp);
    trava.open();
    const double distinto = numero(coluna(trava, QStringLiteral("pallet_distinto")));

    db::Query aberto;
    aberto.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ min(p.id_pallet) id_pallet"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral(" WHERE p.id_item_tabela_pcp = :id_item_tabela_pcp"),
        QStringLiteral("   AND p.situacao = 'I'"),
        QStringLiteral("   AND p.origem = 'P'"),
        QStringLiteral("   AND (:pallet_distinto <> 1 OR p.nome_terminal = :nome_terminal)"),
    });
    aberto.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real).setAsFloat(idItemTabelaPcp);
    aberto.paramByName(QStringLiteral("pallet_distinto")).setType(ParamType::Real).setAsFloat(distinto);
    aberto.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(m_nomeTerminal);
    aberto.open();
    // min() without grouping returns one row even when no pallet matches, so the test is for null
    // and not for an empty result.
    if (!aberto.fieldByName(QStringLiteral("id_pallet")).isNull()) {
        const double id = aberto.fieldByName(QStringLiteral("id_pallet")).asFloat();
        // Nothing was written; the commit releases the item for the next station.
        transacao.commit();
        return id;
    }

    // Drawn after the check, so that a call which finds an open pallet uses up no number.
    const double id = db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_PALLET"));
    db::Query insere;
    // situacao 'I', origem 'P', the item and the terminal name are what sqlBuscaPallet filters on.
    // If one of them changes here, the search no longer finds the new pallet.
    insere.setSql(QStringList{
        QStringLiteral("INSERT /*PRG# 4902*/ INTO kaldo_pcp.pallet"),
        QStringLiteral("       (id_pallet, sequencial_produto, data_abertura, usuario_abertura, situacao,"),
        QStringLiteral("        codigo_almoxarifado, codigo_cliente, id_camara, id_ordem_venda, id_destino_abate,"),
        QStringLiteral("        desmontar_automatico, tipo, tara_pallet, tara_rack, tara_strech, tara_cantoneira,"),
        QStringLiteral("        id_item_tabela_pcp, origem, nome_terminal)"),
        QStringLiteral("VALUES (:id_pallet, :sequencial_produto, sysdate(), trim(user), 'I',"),
        QStringLiteral("        :codigo_almoxarifado, null, null, null, null,"),
        QStringLiteral("        :desmontar_automatico, 'N', 0, 0, 0, 0,"),
        QStringLiteral("        :id_item_tabela_pcp, 'P', :nome_terminal)"),
    });
    insere.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(id);
    insere.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real).setAsFloat(sequencial);
    auto& almox = insere.paramByName(QStringLiteral("codigo_almoxarifado")).setType(ParamType::Real);
    // A warehouse of 0 or less means none and is stored as null.
    if (codigoAlmoxarifado > 0)
        almox.setAsFloat(codigoAlmoxarifado);
    else
        almox.clear();
    insere.paramByName(QStringLiteral("desmontar_automatico"))
        .setType(ParamType::Real)
        .setValue(desmontarAutomatico);
    insere.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real).setAsFloat(idItemTabelaPcp);
    insere.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(m_nomeTerminal);
    insere.execSql();
    transacao.commit();
    return id;
}

// Closes an open pallet, first allocating an address when the item asks for it. True means that
// this call closed it. The current pallet id is left alone.
bool PalletDoItem::ConcluirPallet(double nId_Pallet) {
    db::Transaction transacao(Q_BuscaPallet.database());
    db::Query pallet;
    // OF p limits the lock to the pallet row; the item row stays free for AbrePallet on other
    // stations.
    pallet.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ p.situacao, nvl(i.enderecar_automaticamente, 0) enderecar_automaticamente,"),
        QStringLiteral("       i.id_endereco_almoxarifado"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp"),
        QStringLiteral(" WHERE p.id_pallet = :id_pallet"),
        QStringLiteral("   FOR UPDATE OF p"),
    });
    pallet.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(nId_Pallet);
    pallet.open();
    // A station that waited for the lock finds the state already changed and leaves here, so the
    // address is not allocated a second time.
    if (pallet.isEmpty() || pallet.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("I")) {
        transacao.rollback();
        return false;
    }
    // A pallet without an item row gives 0 through nvl and skips the allocation.
    if (pallet.fieldByName(QStringLiteral("enderecar_automaticamente")).asFloat() == 1) {
        const QVariant endereco = pallet.fieldByName(QStringLiteral("id_endereco_almoxarifado")).value();
        // The item holds only the address; its id_camara has to be looked up for the call below.
        const QVariant camara = db::BuscaValor(QStringLiteral("KALDO_MAT.ENDERECO_ALMOXARIFADO"),
                                               QStringLiteral("ID_CAMARA"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO"),
                                               endereco);
        db::Query aloca;
        aloca.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4902*/ pkg_pallet.alocar_pallet(:id_pallet, :id_endereco, :id_camara) FROM dual"),
        });
        aloca.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(nId_Pallet);
        aloca.paramByName(QStringLiteral("id_endereco")).setType(ParamType::Real).setValue(endereco);
        aloca.paramByName(QStringLiteral("id_camara")).setType(ParamType::Real).setValue(camara);
        // Opening the select is what runs the function, while the pallet is still in 'I'.
        aloca.open();
    }
    db::Query fecha;
    fecha.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.pallet SET situacao = 'C'"),
        QStringLiteral(" WHERE id_pallet = :id_pallet AND situacao = 'I'"),
    });
    fecha.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(nId_Pallet);
    fecha.execSql();
    // The update repeats the state condition, so 1 affected row means open to closed and 0 means
    // nothing changed.
    const bool fechou = fecha.rowsAffected() == 1;
    transacao.commit();
    return fechou;
}

// Swaps back to the previous pallet: the current one, if empty, goes to 'E' and the previous one
// from 'C' to 'I'. If either condition fails, neither pallet changes.
bool PalletDoItem::reabreAnterior() {
    // Local copies, because the members must change only after the swap is committed.
    const double atual = m_idPallet;
    const double anterior = m_idPalletAnterior;
    if (anterior <= 0)
        return false;
    bool reabriu = false;
    {
        db::Transaction transacao(Q_BuscaPallet.database());
        db::Query estado;
        // Both rows are locked in one statement, so neither state can change between this check
        // and the update.
        estado.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4902*/ p.id_pallet, p.situacao,"),
            QStringLiteral("       (SELECT count(*) FROM kaldo_pcp.lote_entrada le"),
            QStringLiteral("         WHERE le.id_pallet = p.id_pallet AND le.producao = 1) caixas"),
            QStringLiteral("  FROM kaldo_pcp.pallet p"),
            QStringLiteral(" WHERE p.id_pallet IN (:atual, :anterior)"),
            QStringLiteral("   FOR UPDATE OF p"),
        });
        estado.paramByName(QStringLiteral("atual")).setType(ParamType::Real).setAsFloat(atual);
        estado.paramByName(QStringLiteral("anterior")).setType(ParamType::Real).setAsFloat(anterior);
        estado.open();
        // Both start as false, so a pallet whose row is not returned also prevents the swap.
        bool atualVazio = false, anteriorFechado = false;
        for (estado.first(); !estado.eof(); estado.next()) {
            const double id = estado.fieldByName(QStringLiteral("id_pallet")).asFloat();
            const QString situacao = estado.fieldByName(QStringLiteral("situacao")).asString();
            if (id == atual)
                atualVazio = situacao == QLatin1String("I") &&
                             estado.fieldByName(QStringLiteral("caixas")).asFloat() == 0;
            else if (id == anterior)
                anteriorFechado = situacao == QLatin1String("C");
        }
        // Boxes handed to a worker but not recorded yet belong to the current pallet too.
        for (const CaixaPallet& c : m_caixasPallet) {
            auto w = c.worker.lock();
            if (c.idPallet == atual && w && !w->processoTerminado())
                atualVazio = false;
        }
        if (atualVazio && anteriorFechado) {
            db::Query troca;
            // One update moves both rows: with 81 current and 80 previous, decode gives 81 'E' and
            // 80 'I'. From then on sqlBuscaPallet finds 80, and sqlBuscaPalletAnterior skips 81.
            troca.setSql(QStringList{
                QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.pallet"),
                QStringLiteral("   SET situacao = decode(id_pallet, :atual, 'E', 'I')"),
                QStringLiteral(" WHERE id_pallet IN (:atual, :anterior)"),
            });
            troca.paramByName(QStringLiteral("atual")).setType(ParamType::Real).setAsFloat(atual);
            troca.paramByName(QStringLiteral("anterior")).setType(ParamType::Real).setAsFloat(anterior);
            troca.execSql();
            transacao.commit();
            reabriu = true;
        } else {
            transacao.rollback();
        }
    }
    if (!reabriu)
        return false;
    m_idPallet = anterior;
    // Cleared so that a second call returns at once instead of swapping with the same pallet
    // again.
    m_idPalletAnterior = 0;
    return true;
}

// Makes the given pallet current again without looking at the one being left, which keeps its
// state, unlike in reabreAnterior.
void PalletDoItem::retomaAnterior(double anterior) {
    db::Query volta;
    // Only a pallet in 'C' is reopened; one given up as 'E' stays so.
    volta.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.pallet SET situacao = 'I'"),
        QStringLiteral(" WHERE id_pallet = :id_pallet AND situacao = 'C'"),
    });
    volta.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(anterior);
    volta.execSql();
    // Set whatever the update matched. If the pallet is not open, the next AbreBuscaPallet falls
    // back to the first open one.
    m_idPallet = anterior;
    m_idPalletAnterior = 0;
}

}  // namespace station
