// Production balance: the label list of the terminal, the balance window, the closing
// of items and orders whose quantity is reached and the shelf decision of the next box.
// The weighing confirmation is filled in by its workflow; pallets: ImpressaoEtiquetasPallet.cpp.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "db/Services.h"
#include "station/NumberFormat.h"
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
    db::Query& Q_Resumo = producaoTerminal.resumo();
    // The label request shows the box being printed at the top of the list before
    // the worker records it; that row stays in the list.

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
    auto segue = [this, modelo, &Q_Resumo] {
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
                       [this, &Q_Resumo](const QModelIndex& atual) {
                           if (atual.isValid() && atual.row() != Q_Resumo.recNo())
                               Q_Resumo.moveTo(atual.row());
                       });

    ui::connectGuarded(B_SaldoProducao, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_SaldoProducaoClick);
}

// ---------------------------------------------------------------------------- label list

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString& NomeUser, double vIdOp) {
    Q_UNUSED(NomeUser);  // the list is the terminal's, whoever is logged in
    const bool porProcesso = !pnlProcesso->isHidden();
    const double processo = porProcesso && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    producaoTerminal.BuscaResumoProducao(vIdOp, ctx.nomeTerminal, porProcesso, processo);
}

// ---------------------------------------------------------------------------- balance window

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick() {
    emit operacaoIniciada(QStringLiteral("B_SaldoProducaoClick"));
    if (!B_SaldoProducao->isEnabled() || !F_ImpressaoEtiquetaSaldoProducao)
        return;
    if (produtoEmProducao.campoVazio() || !produtoEmProducao.aberto())
        return;
    if (F_ImpressaoEtiquetaSaldoProducao->isVisible()) {
        F_ImpressaoEtiquetaSaldoProducao->raise();
        return;
    }
    F_ImpressaoEtiquetaSaldoProducao->show();
}

// ---------------------------------------------------------------------------- closing items and orders

void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {
    if (produtoEmProducao.campoVazio())
        return;
    if (!produtoEmProducao.presente() || produtoEmProducao.valor(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull())
        return;  // a product outside any order item has nothing to close

    producaoTerminal.VerificaQuantidadeProduzida(
        produtoEmProducao.numero(QStringLiteral("ID_ITEM_TABELA_PCP")),
        produtoEmProducao.valor(QStringLiteral("CODIGO_PRODUTO")).toString(), ordemAtual());
}

// ---------------------------------------------------------------------------- shelves

void TF_ImpressaoEtiquetas::VerificaPrateleira() {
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
    producaoTerminal.VerificaPrateleira(armazena, produtoEmProducao.codigo_produto_new);
}
