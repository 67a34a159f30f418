// Pallet assembly: every box of a palletised order item is booked to the pallet being
// assembled; a full pallet is closed (allocated to its address when the item says so),
// labelled and replaced by the next one. F4 closes the pallet by hand, F6 reopens the
// previous one while the new one is still empty.
//
// Several stations may work on one item. Opening happens under a lock on the item row,
// so two stations never open two pallets at once; closing changes "I" to "C" only
// while the pallet is still open, so a shared pallet is closed and labelled once.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/Campos.h"

#include "core/SilentStop.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "labels/TEtiqueta.h"
#include "station/NumberFormat.h"
#include "station/TelaEtiquetas.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

using db::ParamType;

namespace {

// Open pallets of the item, first one first, with what they hold: the item's boxes still
// in production (count for "C", weight otherwise) plus this station's requests for them
// that no worker has recorded yet (pendentes_*: parallel comma lists).
QStringList sqlBuscaPallet() {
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
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ p.layout_pallet_homogeneo, nvl(l.ativo, 0) ativo_homogeneo"),
        QStringLiteral("  FROM kaldo_pcp.parametros p"),
        QStringLiteral("  LEFT JOIN kaldo_ven.layout_exp l ON l.id_layout_exp = p.layout_pallet_homogeneo"),
        QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"),
    };
}

using station::coluna;
using station::numero;

QString textoId(double id) { return QString::number(qint64(std::llround(id))); }

const QString kSemLayout = QStringLiteral(
    "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!");

}  // namespace

// ---------------------------------------------------------------------------- set-up

void TF_ImpressaoEtiquetas::montaPallet() {
    Q_BuscaPallet.setSql(sqlBuscaPallet());
    Q_BuscaPallet.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real);
    Q_BuscaPallet.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);
    for (const char* nome : {"pendentes_pallet", "pendentes_caixa", "pendentes_qtd", "pendentes_peso"})
        Q_BuscaPallet.paramByName(QLatin1String(nome)).setType(ParamType::Text);
    Q_BuscaPallet.afterOpen = [this](db::Query&) { Q_BuscaPalletAfterOpen(); };

    Q_BuscaPalletAnterior.setSql(sqlBuscaPalletAnterior());
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("unidade_produzida")).setType(ParamType::Text);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("pallet_distinto")).setType(ParamType::Real);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);

    Q_LayoutPallet.setSql(sqlLayoutPallet());
    Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setType(ParamType::Real);

    Q_OrdemProducao.afterOpen = [this](db::Query&) { Q_OrdemProducaoAfterOpen(); };

    // The figures of the panel beside its buttons.
    b_pallet->setText(QStringLiteral("<F4>Encerrar"));
    b_reabrirpallet->setVisible(false);
    auto* grupo = PnlPallet->findChild<QGroupBox*>();
    auto* linha = grupo ? qobject_cast<QBoxLayout*>(grupo->layout()) : nullptr;
    auto* figuras = new QGridLayout;
    auto rotulo = [&](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, grupo ? static_cast<QWidget*>(grupo) : PnlPallet);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    lb_Pallet = rotulo("lb_Pallet", QStringLiteral("0"));
    lb_Pallet->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    lb_Programado = rotulo("lb_Programado", QStringLiteral("0"));
    lb_Produzido = rotulo("lb_Produzido", QStringLiteral("0"));
    lb_Saldo = rotulo("lb_Saldo", QStringLiteral("0"));
    lb_UndProgramado = rotulo("lb_UndProgramado", QStringLiteral("Cx"));
    lb_UndProduzido = rotulo("lb_UndProduzido", QStringLiteral("Cx"));
    lb_UndSaldo = rotulo("lb_UndSaldo", QStringLiteral("Cx"));
    for (QLabel* l : {lb_Programado, lb_Produzido, lb_Saldo})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figuras->addWidget(rotulo("lblPallet", QStringLiteral("Pallet")), 0, 0);
    figuras->addWidget(lb_Pallet, 1, 0);
    const QString titulos[] = {QStringLiteral("Programado"), QStringLiteral("Produzido"), QStringLiteral("Saldo")};
    QLabel* valores[] = {lb_Programado, lb_Produzido, lb_Saldo};
    QLabel* unidades[] = {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo};
    for (int i = 0; i < 3; ++i) {
        figuras->addWidget(rotulo("lblPalletTitulo", titulos[i]), 0, 1 + 2 * i, 1, 2);
        figuras->addWidget(valores[i], 1, 1 + 2 * i);
        figuras->addWidget(unidades[i], 1, 2 + 2 * i);
    }
    if (linha)
        linha->insertLayout(0, figuras, 1);
    else
        delete figuras;
}

// ---------------------------------------------------------------------------- helpers

QString TF_ImpressaoEtiquetas::unidadePallet() const {
    return coluna(Q_OrdemProducao, QStringLiteral("unidade_produzida_pallet")).toString() == QLatin1String("Cx")
               ? QStringLiteral("Cx")
               : QStringLiteral("Kg");
}

QString TF_ImpressaoEtiquetas::formataPallet(double valor) const {
    if (unidadePallet() == QLatin1String("Cx"))
        return QString::number(qint64(std::llround(valor)));
    return station::FormataQuantidade(valor);
}

// A new pallet's stock location: the process's, else the line's production stock, else
// the item's.
double TF_ImpressaoEtiquetas::almoxarifadoPallet() const {
    if (!pnlProcesso->isHidden() && m_login) {
        const double processo = numero(m_login->processo(QStringLiteral("CODIGO_ALMOXARIFADO")));
        if (processo > 0)
            return processo;
    }
    const QVariant daLinha = linha(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
    if (!daLinha.isNull() && !daLinha.toString().trimmed().isEmpty())
        return daLinha.toDouble();
    return numero(coluna(Q_OrdemProducao, QStringLiteral("codigo_almoxarifado")));
}

// The pallet before idPallet, with every parameter bound on every search.
bool TF_ImpressaoEtiquetas::buscaPalletAnterior(double idPallet, double& id, double& produzido) {
    Q_BuscaPalletAnterior.close();
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("unidade_produzida"))
        .setAsString(unidadePallet() == QLatin1String("Cx") ? QStringLiteral("C") : QStringLiteral("K"));
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setValue(coluna(Q_OrdemProducao, QStringLiteral("id_item_tabela_pcp")));
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("id_pallet")).setAsFloat(idPallet);
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("pallet_distinto"))
        .setAsFloat(numero(coluna(Q_OrdemProducao, QStringLiteral("pallet_distinto"))));
    Q_BuscaPalletAnterior.paramByName(QStringLiteral("nome_terminal")).setAsString(ctx.nomeTerminal);
    Q_BuscaPalletAnterior.open();
    if (Q_BuscaPalletAnterior.isEmpty())
        return false;
    id = Q_BuscaPalletAnterior.fieldByName(QStringLiteral("id_pallet")).asFloat();
    produzido = Q_BuscaPalletAnterior.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
    return true;
}

void TF_ImpressaoEtiquetas::RegistraCaixaPallet(const labels::TGeraEtiquetaTesteira::Handle& worker, double idPallet,
                                                const QString& numeroCaixa, int caixas, double peso) {
    if (!worker || idPallet <= 0)
        return;
    m_caixasPallet.append(CaixaPallet{worker, idPallet, numeroCaixa, std::max(caixas, 1), peso});
}

void TF_ImpressaoEtiquetas::AbreBuscaPallet() {
    Q_BuscaPallet.close();
    if (PnlPallet->isHidden())
        return;
    // Requests whose worker ended are either recorded or gone; a box its worker undid
    // (the printer refused it) is gone already, though the worker still runs.
    QStringList pallets, caixas, qtds, pesos;
    for (auto it = m_caixasPallet.begin(); it != m_caixasPallet.end();) {
        auto w = it->worker.lock();
        if (!w || w->processoTerminado() || w->geracaoDesfeita()) {
            it = m_caixasPallet.erase(it);
            continue;
        }
        pallets << textoId(it->idPallet);
        caixas << it->numeroCaixa;
        qtds << QString::number(it->caixas);
        pesos << QString::number(it->peso, 'f', 3);
        ++it;
    }
    Q_BuscaPallet.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setValue(coluna(Q_OrdemProducao, QStringLiteral("id_item_tabela_pcp")));
    Q_BuscaPallet.paramByName(QStringLiteral("nome_terminal")).setAsString(ctx.nomeTerminal);
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_pallet")).setAsString(pallets.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_caixa")).setAsString(caixas.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_qtd")).setAsString(qtds.join(QLatin1Char(',')));
    Q_BuscaPallet.paramByName(QStringLiteral("pendentes_peso")).setAsString(pesos.join(QLatin1Char(',')));
    Q_BuscaPallet.open();
}

// Full only with a row for the pallet being assembled that holds production and has
// reached a programmed quantity: a missing row, an empty pallet or no programmed
// quantity never close a pallet.
bool TF_ImpressaoEtiquetas::palletCheio() const {
    if (!Q_BuscaPallet.active() || Q_BuscaPallet.isEmpty() || ctx.nId_Pallet <= 0)
        return false;
    if (Q_BuscaPallet.fieldByName(QStringLiteral("id_pallet")).asFloat() != ctx.nId_Pallet)
        return false;
    return Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_programada")).asFloat() > 0 &&
           Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_produzida")).asFloat() > 0 &&
           Q_BuscaPallet.fieldByName(QStringLiteral("saldo")).asFloat() <= 0;
}

void TF_ImpressaoEtiquetas::fechaPalletCheio() {
    const double id = ctx.nId_Pallet;
    bool fechou = false;
    // A failing allocation leaves the pallet open: the error is shown, nothing else happens.
    if (!ui::guarded(this, [&] { fechou = ConcluirPallet(id); }))
        return;
    if (fechou)
        ui::guarded(this, [&] { ImprimeEtiquetaPallet(id); });
    habilitarPallet(1);
}

// ---------------------------------------------------------------------------- order list

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterOpen() {
    if (!Q_OrdemProducao.active() || Q_OrdemProducao.isEmpty() ||
        numero(coluna(Q_OrdemProducao, QStringLiteral("imprime_etiqueta_pallet"))) != 1) {
        habilitarPallet(0);
        ctx.nId_Pallet = 0;
        return;
    }
    if (numero(coluna(Q_OrdemProducao, QStringLiteral("id_layout_etiqueta_pallet"))) > 0) {
        habilitarPallet(1);
        return;
    }
    Q_LayoutPallet.close();
    Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
    Q_LayoutPallet.open();
    if (numero(coluna(Q_LayoutPallet, QStringLiteral("layout_pallet_homogeneo"))) > 0 &&
        numero(coluna(Q_LayoutPallet, QStringLiteral("ativo_homogeneo"))) != 0) {
        habilitarPallet(1);
        return;
    }
    // No pallet of another item stays behind the refused one.
    habilitarPallet(0);
    ExibeMensagemPadrao(kSemLayout, 15, false);
    Habilita_Desabilita_Botoes(false);
    core::silentStop();
}

// ---------------------------------------------------------------------------- panel

void TF_ImpressaoEtiquetas::habilitarPallet(int ativa) {
    if (ativa != 1) {
        PnlPallet->setVisible(false);
        Q_BuscaPallet.close();
        ctx.nId_Pallet = 0;
        ctx.nId_PalletAnterior = 0;
        return;
    }
    const int carga = ++m_cargaPallet;
    // 1.
    PnlPallet->setVisible(true);
    const QString unidade = unidadePallet();
    for (QLabel* l : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo})
        l->setText(unidade);
    const double programado = numero(coluna(Q_OrdemProducao, QStringLiteral("quantidade_produzida_pallet")));
    lb_Programado->setText(formataPallet(programado));
    // 2.
    const double almoxarifado = almoxarifadoPallet();
    // 3.
    ctx.nId_PalletAnterior = 0;
    b_reabrirpallet->setVisible(false);
    AbreBuscaPallet();
    if (carga != m_cargaPallet)
        return;  // its after-open step closed a full pallet and loaded the panel again

    if (!Q_BuscaPallet.isEmpty()) {
        // 4. (the after-open step took the pallet's id and figures)
        const double produzido = Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
        double anterior = 0, produzidoAnterior = 0;
        if (produzido > 0) {
            b_reabrirpallet->setVisible(false);
            ctx.nId_PalletAnterior = 0;
        } else if (buscaPalletAnterior(ctx.nId_Pallet, anterior, produzidoAnterior)) {
            if (ctx.Estorno && produzidoAnterior < programado) {
                // A reversal emptied this pallet: the previous one, not full, is taken back.
                db::Query volta;
                volta.setSql(QStringList{
                    QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.pallet SET situacao = 'I'"),
                    QStringLiteral(" WHERE id_pallet = :id_pallet AND situacao = 'C'"),
                });
                volta.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(anterior);
                volta.execSql();
                ctx.nId_Pallet = anterior;
                ctx.nId_PalletAnterior = 0;
                b_reabrirpallet->setVisible(false);
                AbreBuscaPallet();
            } else {
                ctx.nId_PalletAnterior = anterior;
                b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + textoId(anterior));
                b_reabrirpallet->setVisible(true);
            }
        }
    } else if (!ctx.codigo_produto_new.trimmed().isEmpty()) {
        // 5.
        ctx.nId_Pallet = AbrePallet(ctx.codigo_produto_new, almoxarifado,
                                    numero(coluna(Q_OrdemProducao, QStringLiteral("id_item_tabela_pcp"))));
        lb_Produzido->setText(formataPallet(0));
        lb_Saldo->setText(lb_Programado->text());
        // The row (ours, or the one another station opened first) and the previous pallet.
        AbreBuscaPallet();
        if (carga != m_cargaPallet)
            return;
    } else {
        ctx.nId_Pallet = 0;
        lb_Produzido->setText(formataPallet(0));
        lb_Saldo->setText(lb_Programado->text());
    }
    // 6.
    lb_Pallet->setText(textoId(ctx.nId_Pallet));
}

void TF_ImpressaoEtiquetas::Q_BuscaPalletAfterOpen() {
    if (!Q_BuscaPallet.active() || Q_BuscaPallet.isEmpty())
        return;
    // The pallet being assembled, else the first open one (it may have been closed and
    // replaced by another station).
    if (ctx.nId_Pallet <= 0 || !Q_BuscaPallet.locate(QStringLiteral("id_pallet"), ctx.nId_Pallet))
        Q_BuscaPallet.first();
    ctx.nId_Pallet = Q_BuscaPallet.fieldByName(QStringLiteral("id_pallet")).asFloat();
    lb_Pallet->setText(textoId(ctx.nId_Pallet));
    // 1.
    const double produzido = Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
    lb_Produzido->setText(formataPallet(produzido));
    lb_Saldo->setText(formataPallet(Q_BuscaPallet.fieldByName(QStringLiteral("saldo")).asFloat()));
    // 2.
    double anterior = 0, produzidoAnterior = 0;
    if (produzido > 0 || !buscaPalletAnterior(ctx.nId_Pallet, anterior, produzidoAnterior)) {
        b_reabrirpallet->setVisible(false);
        ctx.nId_PalletAnterior = 0;
    } else {
        ctx.nId_PalletAnterior = anterior;
        b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + textoId(anterior));
        b_reabrirpallet->setVisible(true);
    }
    // 3.
    if (palletCheio())
        fechaPalletCheio();
}

bool TF_ImpressaoEtiquetas::PalletAntesDaCaixa() {
    if (PnlPallet->isHidden())
        return true;
    AbreBuscaPallet();  // a full pallet is closed, labelled and replaced here
    if (palletCheio())
        return false;   // it could not be closed: no box goes onto a full pallet
    if (Q_BuscaPallet.isEmpty())
        habilitarPallet(1);  // ours was closed elsewhere: the next one
    return true;
}

// ---------------------------------------------------------------------------- opening and closing

double TF_ImpressaoEtiquetas::AbrePallet(const QString& codigoProduto, double codigoAlmoxarifado,
                                         double idItemTabelaPcp) {
    double sequencial = 0;
    try {
        sequencial = numero(db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                           QStringLiteral("CODIGO_PRODUTO"), codigoProduto));
    } catch (const db::DbError&) {
        sequencial = 0;
    }
    db::Transaction transacao(Q_BuscaPallet.database());
    // One station at a time opens a pallet of the item; the one that waited finds the
    // other's pallet.
    db::Query trava;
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
    aberto.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(ctx.nomeTerminal);
    aberto.open();
    if (!aberto.fieldByName(QStringLiteral("id_pallet")).isNull()) {
        const double id = aberto.fieldByName(QStringLiteral("id_pallet")).asFloat();
        transacao.commit();
        return id;
    }

    const double id = db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_PALLET"));
    db::Query insere;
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
    if (codigoAlmoxarifado > 0)
        almox.setAsFloat(codigoAlmoxarifado);
    else
        almox.clear();
    insere.paramByName(QStringLiteral("desmontar_automatico"))
        .setType(ParamType::Real)
        .setValue(coluna(Q_Parametros, QStringLiteral("desmontar_pallet_ler_etq_exp")));
    insere.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(ParamType::Real).setAsFloat(idItemTabelaPcp);
    insere.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text).setAsString(ctx.nomeTerminal);
    insere.execSql();
    transacao.commit();
    return id;
}

bool TF_ImpressaoEtiquetas::ConcluirPallet(double nId_Pallet) {
    db::Transaction transacao(Q_BuscaPallet.database());
    db::Query pallet;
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
    if (pallet.isEmpty() || pallet.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("I")) {
        transacao.rollback();
        return false;
    }
    if (pallet.fieldByName(QStringLiteral("enderecar_automaticamente")).asFloat() == 1) {
        const QVariant endereco = pallet.fieldByName(QStringLiteral("id_endereco_almoxarifado")).value();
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
        aloca.open();
    }
    db::Query fecha;
    fecha.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG# 4902*/ kaldo_pcp.pallet SET situacao = 'C'"),
        QStringLiteral(" WHERE id_pallet = :id_pallet AND situacao = 'I'"),
    });
    fecha.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(nId_Pallet);
    fecha.execSql();
    const bool fechou = fecha.rowsAffected() == 1;
    transacao.commit();
    return fechou;
}

// ---------------------------------------------------------------------------- F4, F6

void TF_ImpressaoEtiquetas::b_palletClick() {
    emit operacaoIniciada(QStringLiteral("b_palletClick"));
    if (PnlPallet->isHidden())
        return;
    AbreBuscaPallet();
    if (Q_BuscaPallet.isEmpty() ||
        Q_BuscaPallet.fieldByName(QStringLiteral("quantidade_produzida")).asFloat() <= 0) {
        ExibeMensagemPadrao(
            QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"), 15,
            false);
        return;
    }
    if (!ui::question(QStringLiteral("Deseja encerrar o Pallet: ") + lb_Pallet->text() +
                      QStringLiteral(" e emitir a etiqueta do mesmo?")))
        return;
    const double id = ctx.nId_Pallet;
    if (ConcluirPallet(id))
        ui::guarded(this, [&] { ImprimeEtiquetaPallet(id); });
    habilitarPallet(1);
}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick() {
    emit operacaoIniciada(QStringLiteral("b_reabrirpalletClick"));
    if (PnlPallet->isHidden() || ctx.nId_PalletAnterior <= 0)
        return;
    const double atual = ctx.nId_Pallet;
    const double anterior = ctx.nId_PalletAnterior;
    if (!ui::question(QStringLiteral("Deseja reabrir o Pallet: ") + textoId(anterior) + QStringLiteral(" ?")))
        return;
    bool reabriu = false;
    {
        db::Transaction transacao(Q_BuscaPallet.database());
        db::Query estado;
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
    if (!reabriu) {
        ExibeMensagemPadrao(QStringLiteral("Não é possível reabrir o Pallet: ") + textoId(anterior) +
                                QStringLiteral("! O pallet atual já recebeu produção ou o anterior não está encerrado."),
                            15, false);
        habilitarPallet(1);
        return;
    }
    lb_Pallet->setText(textoId(anterior));
    ctx.nId_Pallet = anterior;
    ctx.nId_PalletAnterior = 0;
    b_reabrirpallet->setVisible(false);
    AbreBuscaPallet();
}

// ---------------------------------------------------------------------------- pallet label

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double id_pallet) {
    // 1. the item's pallet layout, else the homogeneous one of the parameters
    const double empresa = empresaLinha();
    if (!Q_LayoutPallet.active()) {
        Q_LayoutPallet.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
        Q_LayoutPallet.open();
    }
    // The pallet's own item: a reversal may reprint a pallet of another item.
    db::Query doItem;
    doItem.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ i.id_layout_etiqueta_pallet"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp"),
        QStringLiteral(" WHERE p.id_pallet = :id_pallet"),
    });
    doItem.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(id_pallet);
    doItem.open();
    double layout = numero(coluna(doItem, QStringLiteral("id_layout_etiqueta_pallet")));
    if (layout <= 0)
        layout = numero(coluna(Q_LayoutPallet, QStringLiteral("layout_pallet_homogeneo")));

    // 2. the layout must be active
    db::Query Q_Arquivos;
    Q_Arquivos.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ l.id_layout_exp, l.descricao, l.ativo"),
        QStringLiteral("  FROM kaldo_ven.layout_exp l"),
        QStringLiteral(" WHERE l.id_layout_exp = :id_layout_exp"),
    });
    Q_Arquivos.paramByName(QStringLiteral("id_layout_exp")).setType(ParamType::Real).setAsFloat(layout);
    Q_Arquivos.open();
    if (!Q_Arquivos.isEmpty() && numero(Q_Arquivos.fieldByName(QStringLiteral("ativo")).value()) == 0)
        throw std::runtime_error((QStringLiteral("O Layout (") + textoId(layout) +
                                  QStringLiteral(") encontra-se inativo! Por favor, verifique! "))
                                     .toStdString());

    // 3. a label of the pallet, no box
    labels::TEtiqueta e;
    e.imprimeTesteira = true;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 1;
    e.sqlFixaImpressao.clear();
    e.portaImpressora = m_login ? m_login->portaImpressora().trimmed() : QString();
    e.idLinhaProducao = numero(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    e.idLayoutImpressao = layout;
    e.idPallet = id_pallet;
    e.codigoEmpresa = empresa;
    e.numeroCaixa = QStringLiteral("ISENTO");

    // 4.
    labels::LabelWorkerParts partes{validadorEtiqueta, renderizadorEtiqueta, m_telaEtiquetas, {}};
    v_gera_etiqueta_pallet = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, std::move(partes));
}
