/*
 * Offers graphic packages for ticking and hands the files of the ticked ones to a second window
 * that sends them. Data passes through two key lists in KALDO.CLAUSULA_IN: list 99 names the
 * layouts, read when the window is shown to tick their packages in advance, and list 1 is filled
 * here with the ticked packages to select their files. Ticks live in the SELECIONADO column of
 * Q_Grf, and the grid is reloaded after each bulk change to it. List 99 has to be filled before
 * FormShow, since this class only reads it and empties it on leaving.
 */
#include "station/TF_ImpressaoEtiquetaInternaGRF.h"

#include "core/SilentStop.h"
#include "db/Services.h"
#include "labels/ImpressoraSaida.h"
#include "labels/PortaGrf.h"
#include "station/TF_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "station/TF_PortaImpressao.h"
#include "ui/common/CheckQueryModel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kSelecionado = QStringLiteral("SELECIONADO");

QTableView* grade(const char* nome, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

QPushButton* botao(const char* nome, const QString& texto, const QString& dica, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    return b;
}

}  // namespace

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
    setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));

    // SELECIONADO is a constant 0 in the SELECT, not a table column, so every opening starts with
    // nothing ticked and a tick exists only in the fetched rows.
    Q_Grf.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ 0 SELECIONADO,"), QStringLiteral("       P.*"),
                             QStringLiteral("  FROM KALDO_PCP.PACOTE_GRF P"),
                             QStringLiteral(" ORDER BY P.ID_PACOTE_GRF")});
    Q_Grf.setCachedUpdates(true);
    Q_Layout.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ LE.ID_LAYOUT_EXP, LE.DESCRICAO"),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP LE"),
        QStringLiteral(" WHERE LE.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM KALDO.CLAUSULA_IN C WHERE C.CHAVE = 99)"),
        QStringLiteral(" ORDER BY LE.ID_LAYOUT_EXP ASC")});
    // A package linked to two of the listed layouts comes back twice, as there is no DISTINCT;
    // marcaPacotesDosLayouts absorbs the repeats.
    Q_ExpGRF.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ EXG.ID_PACOTE_GRF"),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP_GRF EXG"),
        QStringLiteral(" WHERE EXG.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM KALDO.CLAUSULA_IN C WHERE C.CHAVE = 99)"),
        QStringLiteral(" ORDER BY EXG.ID_PACOTE_GRF")});
    // Files start ticked, with 1 as the constant. The lpad call makes STATUS a text of 254 blanks,
    // which gives the column its width. The join yields rows for files only, so a package without
    // files adds nothing to the result.
    Q_GrfItem.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, lpad(' ', 254) status,"),
        QStringLiteral("       P.DESCRICAO DESCRICAO_PACOTE"),
        QStringLiteral("  FROM KALDO_PCP.ARQUIVOS_GRF G, KALDO_PCP.PACOTE_GRF P"),
        QStringLiteral(" WHERE G.ID_PACOTE_GRF = P.ID_PACOTE_GRF"),
        QStringLiteral("   AND P.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM KALDO.CLAUSULA_IN C WHERE C.CHAVE = 1)"),
        QStringLiteral(" ORDER BY P.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF")});
    Q_GrfItem.setCachedUpdates(true);

    // "&Arquivos", "&Porta" and "&Sair" side by side from the left.
    btnConfirmar = insertToolButton(B_Sair, QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                                    QStringLiteral("Envia .GRF para a Impressora"), QStyle::SP_ArrowRight);
    btnPorta = insertToolButton(B_Sair, QStringLiteral("btnPorta"), QStringLiteral("&Porta"),
                                QStringLiteral("Porta Impressora"), QStyle::SP_DriveNetIcon);
    // A widget placed in a QToolBar is shown and hidden through its action, so the action is what
    // gets hidden here. Entries that are not tool buttons disappear; an action without a widget is
    // left alone.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w && !qobject_cast<QToolButton*>(w))
            a->setVisible(false);
    }
    ui::connectGuarded(btnConfirmar, &QToolButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick);
    ui::connectGuarded(btnPorta, &QToolButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::btnPortaClick);

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsPacotes = new QWidget(PageControl1);
    tsPacotes->setObjectName(QStringLiteral("tsPacotes"));
    grdPacotes = grade("grdPacotes", tsPacotes);
    // This model is bound to Q_Grf from the start and reloads without an argument, whereas the
    // layouts model is handed its query on each reload.
    m_modeloPacotes = new CheckQueryModel(Q_Grf, kSelecionado, {QStringLiteral("ID_PACOTE_GRF"), QStringLiteral("DESCRICAO")},
                                          {QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")}, this);
    grdPacotes->setModel(m_modeloPacotes);
    b_SelecionarTodos = botao("b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                              QStringLiteral("Selecionar Todos"), tsPacotes);
    b_DesmarcarTodos = botao("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                             QStringLiteral("Desmarcar Todos"), tsPacotes);
    b_InverterSelecao = botao("b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                              QStringLiteral("Inverter Seleção"), tsPacotes);
    ui::connectGuarded(b_SelecionarTodos, &QPushButton::clicked, this,
                       &TF_ImpressaoEtiquetaInternaGRF::b_SelecionarTodosClick);
    ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this,
                       &TF_ImpressaoEtiquetaInternaGRF::b_DesmarcarTodosClick);
    ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this,
                       &TF_ImpressaoEtiquetaInternaGRF::b_InverterSelecaoClick);
    auto* vp = new QVBoxLayout(tsPacotes);
    vp->addWidget(grdPacotes);
    auto* hb = new QHBoxLayout;
    hb->addWidget(b_SelecionarTodos);
    hb->addWidget(b_DesmarcarTodos);
    hb->addWidget(b_InverterSelecao);
    hb->addStretch();
    vp->addLayout(hb);
    PageControl1->addTab(tsPacotes, QStringLiteral("Pacotes"));

    tsLayouts = new QWidget(PageControl1);
    tsLayouts->setObjectName(QStringLiteral("tsLayouts"));
    grdLayouts = grade("grdLayouts", tsLayouts);
    m_modeloLayouts = new QueryTableModel(this);
    m_modeloLayouts->setColumns({QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("DESCRICAO")},
                                {QStringLiteral("Código"), QStringLiteral("Descrição")});
    grdLayouts->setModel(m_modeloLayouts);
    auto* vl = new QVBoxLayout(tsLayouts);
    vl->addWidget(grdLayouts);
    PageControl1->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));

    auto* raiz = new QVBoxLayout(ClientArea);
    raiz->addWidget(PageControl1);
    resize(560, 420);
}

// The order matters: Q_Grf must be open before packages can be ticked, and its model is reloaded
// only after the ticking, so that the grid shows it. Closing first makes both queries run again,
// which discards ticks from an earlier showing and picks up the current content of list 99.
void TF_ImpressaoEtiquetaInternaGRF::FormShow() {
    Q_Grf.close();
    Q_Grf.open();
    Q_Layout.close();
    Q_Layout.open();
    m_modeloLayouts->reload(Q_Layout);
    btnConfirmar->setEnabled(!Q_Grf.isEmpty());
    marcaPacotesDosLayouts();
    Q_Grf.first();
    m_modeloPacotes->reload();
    grdPacotes->resizeColumnsToContents();
    grdPacotes->horizontalHeader()->setStretchLastSection(true);
    grdLayouts->resizeColumnsToContents();
    PageControl1->setCurrentWidget(tsPacotes);
}

// Gathers the linked ids in a set, then walks the packages once and ticks those found in it. With
// links 3, 3, 9 and packages 3 and 5, the set holds 3 and 9: package 3 is ticked once, 5 stays as
// it was and 9 matches no row. Nothing is unticked here, which relies on the fresh zeros of a
// reopened Q_Grf. The grid model is not reloaded either; FormShow does that afterwards.
void TF_ImpressaoEtiquetaInternaGRF::marcaPacotesDosLayouts() {
    // Every package whose id is among the linked ids: a layout list may name a package
    // twice (two layouts need it) or one that is gone, and the others must still be ticked.
    Q_ExpGRF.close();
    Q_ExpGRF.open();
    QSet<QString> ligados;
    for (Q_ExpGRF.first(); !Q_ExpGRF.eof(); Q_ExpGRF.next())
        ligados.insert(Q_ExpGRF.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asString());
    Q_ExpGRF.close();
    Q_Grf.disableControls();
    for (Q_Grf.first(); !Q_Grf.eof(); Q_Grf.next()) {
        if (!ligados.contains(Q_Grf.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asString()))
            continue;
        Q_Grf.edit();
        Q_Grf.fieldByName(kSelecionado).setValue(1);
        Q_Grf.post();
    }
    Q_Grf.first();
    Q_Grf.enableControls();
}

// Runs through all packages and stores what novo returns for the current value of each row. As
// novo is a plain function pointer, only lambdas without captures can be passed. The cursor ends
// on the first package, not on the row that was current before.
void TF_ImpressaoEtiquetaInternaGRF::marcaTodos(int (*novo)(int atual)) {
    Q_Grf.disableControls();
    for (Q_Grf.first(); !Q_Grf.eof(); Q_Grf.next()) {
        Q_Grf.edit();
        Q_Grf.fieldByName(kSelecionado).setValue(novo(int(Q_Grf.fieldByName(kSelecionado).asInteger())));
        Q_Grf.post();
    }
    Q_Grf.first();
    Q_Grf.enableControls();
    m_modeloPacotes->reload();
}

void TF_ImpressaoEtiquetaInternaGRF::b_SelecionarTodosClick() {
    marcaTodos([](int) { return 1; });
}

void TF_ImpressaoEtiquetaInternaGRF::b_DesmarcarTodosClick() {
    marcaTodos([](int) { return 0; });
}

void TF_ImpressaoEtiquetaInternaGRF::b_InverterSelecaoClick() {
    // Any value other than 0 counts as ticked and becomes 0, so the result is always 0 or 1.
    marcaTodos([](int atual) { return atual == 0 ? 1 : 0; });
}

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick() {
    auto porta = std::make_unique<TF_PortaImpressao>(this);
    ui::execModal(porta.get());
}

// Checks the port, writes the ticked packages to key list 1, reads their files and opens the
// sending window. No return follows the failed checks: the steps after them count on
// core::silentStop leaving the handler.
void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick() {
    // Emptied before anything else, so packages ticked in an earlier run cannot stay in the list
    // and bring their files along.
    db::LimpaClausulaIn(1);
    if (!labels::PortaGrf::existe()) {
        ui::error(QStringLiteral("A porta de impressão não foi selecionada!"), QString(), this);
        core::silentStop();
    }
    QString porta;
    try {
        // Reading the stored port can still fail after the existence check; the message of that
        // error is shown and the handler ends before any key is written.
        porta = labels::PortaGrf::le();
    } catch (const labels::ImpressoraErro& e) {
        ui::error(e.message(), QString(), this);
        core::silentStop();
    }

    Q_Grf.disableControls();
    for (Q_Grf.first(); !Q_Grf.eof(); Q_Grf.next())
        if (Q_Grf.fieldByName(kSelecionado).asInteger() == 1)
            db::InsereClausulaIn(1, Q_Grf.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat());
    Q_Grf.first();
    Q_Grf.enableControls();
    // The query reads list 1 when it is opened, so it has to be reopened after the inserts. This
    // also replaces the ticks and status texts of the previous sending with fresh ones.
    Q_GrfItem.close();
    Q_GrfItem.open();
    // Empty in two cases: no package is ticked, or none of the ticked ones has a file.
    if (Q_GrfItem.isEmpty()) {
        ui::warning(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"), QString(), this);
        core::silentStop();
    }

    // The window works directly on Q_GrfItem, a member of this form, and is destroyed when the
    // handler ends, so the reference stays valid throughout. The port must be assigned before
    // execModal because the window reads it when it is shown.
    auto envio = std::make_unique<TF_ImpressaoEtiquetaInternaGRF_Enviar>(Q_GrfItem, this);
    envio->sPorta = porta;
    ui::execModal(envio.get());
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick() {
    // Empties the layout list before closing; the next showing ticks no packages unless the list
    // has been filled again by then.
    db::LimpaClausulaIn(99);
    close();
}
