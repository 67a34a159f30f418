// Product-progress grid of lines worked in stages: one panel a product of the order
// for the process, with its boxes and a bar of the weight produced against the
// weight planned. A click on a panel enters that product.
#include "station/TF_ImpressaoEtiquetas.h"

#include "db/Services.h"
#include "station/EventHook.h"
#include "station/OrdemProducaoSql.h"
#include "ui/common/Guard.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>

namespace {

// Stops a widget from painting for as long as the guard lives. The destructor turns painting on
// again on every way out, also when a query throws; it does so without looking at the earlier
// state, so guards on the same widget should not be nested.
struct SuspendeDesenho {
    QWidget* w;
    explicit SuspendeDesenho(QWidget* alvo) : w(alvo) { w->setUpdatesEnabled(false); }
    ~SuspendeDesenho() { w->setUpdatesEnabled(true); }
};

// The label belongs to the widget given as parent, which deletes it; callers keep the pointer only
// to place it in the layout.
QLabel* texto(const char* nome, QWidget* pai, const QString& valor, const QString& estilo) {
    auto* l = new QLabel(valor, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setStyleSheet(estilo);
    return l;
}

}  // namespace

void TF_ImpressaoEtiquetas::montaGrade() {
    // The design bar of the panel is the template; each product gets its own.
    pbPercentual->setVisible(false);
    ctrlProdutos->setColumnCount(1);
    ctrlProdutos->horizontalHeader()->setVisible(false);
    ctrlProdutos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ctrlProdutos->setShowGrid(false);
    ctrlProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row n of the table stands for record n of Q_SaldoProducao. The query can be closed or
    // shorter by the time of the click, so the row is checked before the cursor is moved to it.
    ui::connectGuarded(ctrlProdutos, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (Q_SaldoProducao.active() && row >= 0 && row < Q_SaldoProducao.recordCount()) {
            Q_SaldoProducao.moveTo(row);
            ctrlProdutosClick();
        }
    });
    // The activated signal comes from a choice of the user only; setting the index from code does
    // not reload the grid.
    ui::connectGuarded(cmbItens, &QComboBox::activated, this, &TF_ImpressaoEtiquetas::cmbItensCloseUp);
    ui::connectGuarded(cmbClassificar, &QComboBox::activated, this, &TF_ImpressaoEtiquetas::cmbClassificarCloseUp);
}

// Reloads the query with the given filter and order, then rebuilds the panels. Painting of the
// table stays off until the whole method ends, so the user does not see the grid empty and fill
// again.
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos(double idTabelaPcp, double idProcessoProducao,
                                                           double filtraMinhaEstacao, const QString& vNomeTerminal,
                                                           TOrdemProdutosProcesso ordenacao) {
    // 1. the product shown now stays the current one
    QVariant lembrado;
    // The product code is remembered and not the row number, because another ordering or filter
    // can put the same product on another row.
    if (Q_SaldoProducao.active() && !Q_SaldoProducao.isEmpty())
        lembrado = Q_SaldoProducao.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value();

    // 2.-4. one ordering block live, the others dead; values survive the new text
    SuspendeDesenho suspende(ctrlProdutos);
    Q_SaldoProducao.close();
    // Every ordering block is switched off first, since the one chosen last time is still live in
    // the text; without this step two blocks could be live at once.
    db::AlternaTrechoSQL(Q_SaldoProducao, station::sql::blocosOrdenacao(), false);
    Q_SaldoProducao.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
    Q_SaldoProducao.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idProcessoProducao);
    Q_SaldoProducao.paramByName(QStringLiteral("FILTRO_MINHA_ESTACAO")).setAsFloat(filtraMinhaEstacao);
    Q_SaldoProducao.paramByName(QStringLiteral("NOME_COMPUTADOR")).setAsString(vNomeTerminal);
    // Keeps the index inside the list of blocks: with three blocks, 7 would become 2 and -1 would
    // become 0. The list must hold at least one block.
    const int bloco = qBound(0, int(ordenacao), int(station::sql::blocosOrdenacao().size()) - 1);
    db::AlternaTrechoSQL(Q_SaldoProducao, {station::sql::blocosOrdenacao().at(bloco)}, true);
    Q_SaldoProducao.open();
    if (lembrado.isValid())
        Q_SaldoProducao.locate(QStringLiteral("CODIGO_PRODUTO"), lembrado);
    // An empty result is closed, so the click handlers find the query inactive and preencheGrade
    // leaves the table without rows.
    if (Q_SaldoProducao.isEmpty())
        Q_SaldoProducao.close();
    preencheGrade();
}

// Takes the arguments from the screen. Without a login the process is 0; the index of cmbItens is
// itself the filter value; and a cmbClassificar with nothing chosen, index -1, counts as the first
// ordering.
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos() {
    const double processo = m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    atualizarGridProdutosProcessos(ordemAtual(), processo, cmbItens->currentIndex(), ctx.nomeTerminal,
                                   TOrdemProdutosProcesso(qMax(0, cmbClassificar->currentIndex())));
}

// Builds one panel for each record, in record order, and leaves the query on the record where it
// found it. Going through zero rows first drops the old panels, which belong to the table, instead
// of leaving them under new data.
void TF_ImpressaoEtiquetas::preencheGrade() {
    ctrlProdutos->setRowCount(0);
    if (!Q_SaldoProducao.active() || Q_SaldoProducao.isEmpty()) {
        ctrlProdutos->setRowCount(0);
        return;
    }
    // The loop below moves the cursor, so the position is kept here. The same number later serves
    // as record position and as table row, which works because both count alike.
    const int atual = Q_SaldoProducao.recNo();
    ctrlProdutos->setRowCount(Q_SaldoProducao.recordCount());
    Q_SaldoProducao.disableControls();
    int row = 0;
    // The row counter advances together with the cursor; the click handlers rely on this match to
    // get from a panel back to its record.
    for (Q_SaldoProducao.first(); !Q_SaldoProducao.eof(); Q_SaldoProducao.next(), ++row) {
        auto* painel = new QFrame;
        painel->setObjectName(QStringLiteral("Panel11"));
        painel->setProperty("CODIGO_PRODUTO", Q_SaldoProducao.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
        auto* g = new QGridLayout(painel);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(1);
        auto* txtProduto = texto("txtProduto", painel, Q_SaldoProducao.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                 QStringLiteral("font-size: 10pt; font-weight: 600;"));
        auto* txtCodProduto = texto("txtCodProduto", painel,
                                    Q_SaldoProducao.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                    QStringLiteral("font-size: 9pt; color: #44546a;"));
        auto* txtQuantidade = texto("txtQuantidade", painel,
                                    Q_SaldoProducao.fieldByName(QStringLiteral("CAIXAS")).asString() + QStringLiteral(" CX"),
                                    QStringLiteral("font-size: 9pt; font-weight: 600;"));
        // The bar stops at full; the caption keeps the real figures.
        const double percentual = Q_SaldoProducao.fieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat();
        auto* barra = new QProgressBar(painel);
        barra->setObjectName(QStringLiteral("pbPercentual"));
        barra->setRange(0, 100);
        // A product at 130 percent fills the bar to 100, a negative figure gives 0, and the
        // conversion to int cuts decimals, so 99.7 shows as 99.
        barra->setValue(int(qBound(0.0, percentual, 100.0)));
        barra->setTextVisible(false);
        barra->setFixedHeight(20);
        auto* txtPercentual = texto("txtPercentual", painel,
                                    Q_SaldoProducao.fieldByName(QStringLiteral("DESCRICAO_PERCENTUAL")).asString(),
                                    QStringLiteral("font-size: 9pt; font-weight: 700; background: transparent;"));
        txtPercentual->setAlignment(Qt::AlignCenter);
        g->addWidget(txtProduto, 0, 0);
        g->addWidget(txtCodProduto, 0, 1);
        g->addWidget(txtQuantidade, 0, 2);
        g->addWidget(barra, 1, 0, 1, 3);
        // The caption takes the same cells as the bar. It was created after the bar, so it lies on
        // top, and its transparent background lets the bar show through.
        g->addWidget(txtPercentual, 1, 0, 1, 3);
        g->setColumnStretch(0, 1);
        // The hook goes on the panel and on its five children, so a click is caught whichever of
        // them receives it.
        for (QWidget* w : {static_cast<QWidget*>(painel), static_cast<QWidget*>(txtProduto),
                           static_cast<QWidget*>(txtCodProduto), static_cast<QWidget*>(txtQuantidade),
                           static_cast<QWidget*>(barra), static_cast<QWidget*>(txtPercentual)}) {
            // Queued: the entry refreshes the grid, which frees the clicked panel.
            new station::EventHook(w, QEvent::MouseButtonRelease, [this, row](QEvent*) {
                QMetaObject::invokeMethod(this, [this, row] { ui::guarded(this, [this, row] {
                    // This runs later than the click, and the grid may have been reloaded in
                    // between with fewer records or none, so the captured row is checked again.
                    if (!Q_SaldoProducao.active() || row >= Q_SaldoProducao.recordCount())
                        return;
                    Q_SaldoProducao.moveTo(row);
                    ctrlProdutos->selectRow(row);
                    ctrlProdutosClick();
                }); }, Qt::QueuedConnection);
            });
        }
        ctrlProdutos->setCellWidget(row, 0, painel);
        ctrlProdutos->setRowHeight(row, 50);
    }
    // Brings the cursor back to the record that was current before the loop; without it the query
    // would stay at its end and a later read would miss the product.
    Q_SaldoProducao.moveTo(atual);
    Q_SaldoProducao.enableControls();
    ctrlProdutos->selectRow(atual);
}

// Enters the product of the current record as if it had been typed. Callers move Q_SaldoProducao
// to the wanted row first. While the product field is disabled the click does nothing.
void TF_ImpressaoEtiquetas::ctrlProdutosClick() {
    emit operacaoIniciada(QStringLiteral("ctrlProdutosClick"));
    if (!Edit2->isEnabled() || !Q_SaldoProducao.active() || Q_SaldoProducao.isEmpty())
        return;
    // Changing the text already runs Edit2Change, which suspends weighing and clears the scale
    // buffer; Edit2Exit then completes the entry.
    Edit2->setText(Q_SaldoProducao.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    Edit2Exit();
}

void TF_ImpressaoEtiquetas::cmbItensCloseUp() {
    // With the panel hidden no query is run. The choice is not lost, because the next reload reads
    // the index of the combo again.
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
}

void TF_ImpressaoEtiquetas::cmbClassificarCloseUp() {
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
}
