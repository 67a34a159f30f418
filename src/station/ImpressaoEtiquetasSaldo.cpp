// Production balance: the label list of the terminal, the balance window, the closing
// of items and orders whose quantity is reached and the shelf decision of the next box.
// The weighing confirmation is filled in by its workflow; pallets: ImpressaoEtiquetasPallet.cpp.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "station/NumberFormat.h"
#include "station/SaldoProducaoSql.h"
#include "station/TF_ImpressaoEtiquetaSaldoProducao.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

using db::ParamType;

namespace {

// The label list as the operator reads it: weights with thousands and three decimals.
class ResumoModel : public QueryTableModel {
public:
    using QueryTableModel::QueryTableModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const bool peso = index.isValid() && fieldName(index.column()).compare(QLatin1String("PESO"), Qt::CaseInsensitive) == 0;
        if (peso && role == Qt::DisplayRole) {
            const QVariant v = value(index.row(), index.column());
            return v.isNull() ? QVariant() : QVariant(station::FormataQuantidade(v.toDouble()));
        }
        if (peso && role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QueryTableModel::data(index, role);
    }
};

}  // namespace

void TF_ImpressaoEtiquetas::montaSaldo() {
    Q_Resumo.setSql(station::sql::resumo());
    Q_Resumo.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_Resumo.paramByName(QStringLiteral("nome_terminal")).setType(ParamType::Text);
    Q_Resumo.paramByName(QStringLiteral("filtra_processo")).setType(ParamType::Real);
    Q_Resumo.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);
    // The label request shows the box being printed at the top of the list before
    // the worker records it; that row stays in the list.
    Q_Resumo.setCachedUpdates(true);

    Q_VerificaPrateleira.setSql(station::sql::verificaPrateleira());
    Q_VerificaPrateleira.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);
    Q_PrateleiraProduto.setSql(station::sql::prateleiraProduto());
    Q_PrateleiraProduto.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);

    // The list takes the place of the summary caption.
    auto* grupo = pnlResumo->findChild<QGroupBox*>();
    DBCtrlGrid1 = new QTableView(grupo);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    auto* modelo = new ResumoModel(DBCtrlGrid1);
    modelo->setColumns({QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO"), QStringLiteral("HORA"),
                        QStringLiteral("CODIGO_PRODUTO")},
                       {QStringLiteral("Etiqueta"), QStringLiteral("Peso"), QStringLiteral("Hora"),
                        QStringLiteral("Produto")});
    DBCtrlGrid1->setModel(modelo);
    DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);  // the keys stay with the product field
    DBCtrlGrid1->verticalHeader()->setVisible(false);
    DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(28);
    DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBCtrlGrid1->setMinimumHeight(170);
    if (grupo && grupo->layout()) {
        delete grupo->layout()->replaceWidget(lblResumo, DBCtrlGrid1);
        lblResumo->setVisible(false);
    }

    // The grid follows the query: reread after every open and when rows came or went,
    // and its selection shows the current row.
    auto segue = [this, modelo] {
        if (!Q_Resumo.active()) {
            modelo->clear();
            return;
        }
        if (modelo->rowCount() != Q_Resumo.recordCount())
            modelo->reload(Q_Resumo);
        QSignalBlocker bloqueio(DBCtrlGrid1->selectionModel());
        if (Q_Resumo.recNo() >= 0)
            DBCtrlGrid1->selectRow(Q_Resumo.recNo());
        else
            DBCtrlGrid1->clearSelection();
    };
    Q_Resumo.afterOpen = [modelo](db::Query& q) { modelo->reload(q); };
    Q_Resumo.onChange = segue;
    Q_Resumo.afterScroll = [this](db::Query& q) { Q_ResumoAfterScroll(q); };
    ui::connectGuarded(DBCtrlGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                       [this](const QModelIndex& atual) {
                           if (atual.isValid() && atual.row() != Q_Resumo.recNo())
                               Q_Resumo.moveTo(atual.row());
                       });

    ui::connectGuarded(B_SaldoProducao, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_SaldoProducaoClick);
}

// ---------------------------------------------------------------------------- label list

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString& NomeUser, double vIdOp) {
    Q_UNUSED(NomeUser);  // the list is the terminal's, whoever is logged in
    Q_Resumo.close();
    Q_Resumo.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(vIdOp);
    Q_Resumo.paramByName(QStringLiteral("nome_terminal")).setAsString(ctx.nomeTerminal);
    const bool porProcesso = !pnlProcesso->isHidden();
    const double processo = porProcesso && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    Q_Resumo.paramByName(QStringLiteral("filtra_processo")).setAsFloat(porProcesso ? 1 : 0);
    Q_Resumo.paramByName(QStringLiteral("id_processo")).setAsFloat(porProcesso ? processo : 0);
    Q_Resumo.open();
}

// ---------------------------------------------------------------------------- balance window

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick() {
    emit operacaoIniciada(QStringLiteral("B_SaldoProducaoClick"));
    if (!B_SaldoProducao->isEnabled() || !F_ImpressaoEtiquetaSaldoProducao)
        return;
    if (Edit2->text().trimmed().isEmpty() || !Q_DetalhesProduto.active())
        return;
    if (F_ImpressaoEtiquetaSaldoProducao->isVisible()) {
        F_ImpressaoEtiquetaSaldoProducao->raise();
        return;
    }
    F_ImpressaoEtiquetaSaldoProducao->show();
}

// ---------------------------------------------------------------------------- closing items and orders

void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {
    if (Edit2->text().trimmed().isEmpty())
        return;
    if (!Q_DetalhesProduto.active() || Q_DetalhesProduto.isEmpty() ||
        Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull())
        return;  // a product outside any order item has nothing to close

    // 1. the item's quantity against what its recorded boxes make; the box being
    //    weighed is not among them yet
    db::Query q;
    q.setSql(station::sql::quantidadeProduzida());
    q.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    q.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    q.open();
    if (q.isEmpty())
        return;
    // Generic orders (no programming date) are planned without quantities to reach:
    // the station never closes them, whichever order the selector shows.
    if (q.fieldByName(QStringLiteral("data_programacao")).isNull())
        return;
    const double aProduzir = q.fieldByName(QStringLiteral("quantidade_produzir")).asFloat();
    const double produzido = q.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
    const bool atingida = !(aProduzir > produzido);
    const double ordem = ordemAtual();
    if (!atingida && ordem == 0)
        return;

    // 2. and 3. the item closed and the order handed to the database together: an
    // item is never left closed under an order that failed to be looked at.
    db::Transaction transacao(Q_DetalhesProduto.database());
    if (atingida) {
        db::Query item;
        item.setSql(station::sql::encerraItem());
        item.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
            .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
        item.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
            .setAsFloat(q.fieldByName(QStringLiteral("sequencial_produto")).asFloat());
        item.execSql();
    }
    if (ordem != 0) {
        db::Query encerra;
        encerra.setSql(station::sql::encerraOrdem());
        encerra.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
        encerra.execSql();
    }
    transacao.commit();
}

// ---------------------------------------------------------------------------- shelves

void TF_ImpressaoEtiquetas::VerificaPrateleira() {
    ctx.controla_prateleira = false;

    // Production of deboning and sausages, or of offal, is stored when the company says so.
    const QString origemLinha = m_login ? m_login->origem() : QString();
    auto parametro = [this](const char* coluna) {
        return Q_Parametros.active() && !Q_Parametros.isEmpty() &&
               Q_Parametros.fieldByName(QString::fromLatin1(coluna)).asFloat() == 1;
    };
    const bool armazena =
        ((origemLinha == QLatin1String("D") || origemLinha == QLatin1String("E")) &&
         parametro("utiliza_estocagem_producao")) ||
        (origemLinha == QLatin1String("M") && parametro("utiliza_estocagem_miudos"));
    if (!armazena)
        return;

    const QVariant produto = db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                            QStringLiteral("CODIGO_PRODUTO"), ctx.codigo_produto_new);
    auto abre = [&produto](db::Query& q) {
        q.close();
        db::Param& p = q.paramByName(QStringLiteral("sequencial_produto"));
        if (produto.isNull())
            p.clear();
        else
            p.setAsFloat(produto.toDouble());
        q.open();
    };
    abre(Q_VerificaPrateleira);
    if (Q_VerificaPrateleira.isEmpty())
        return;  // the product has no shelf of its own

    ctx.controla_prateleira = true;
    abre(Q_PrateleiraProduto);
    ctx.tipo_prateleira = Q_PrateleiraProduto.isEmpty() ? QStringLiteral("A") : QStringLiteral("P");
}
