/*
 * Lists files from a result set owned by the caller and sends the ticked ones to the port in
 * sPorta. The sending itself is done by labels::EnvioGrf, which gets the rows, the query for a
 * file's content and a list to collect result lines. Those lines go to Memo1 and the grid is
 * reloaded afterwards, whether sending finishes or is broken off by an exception. The caller sets
 * sPorta before the window is shown.
 */
#include "station/TF_ImpressaoEtiquetaInternaGRF_Enviar.h"

#include "core/SilentStop.h"
#include "db/Services.h"
#include "labels/EnvioGrf.h"
#include "ui/common/CheckQueryModel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(db::Query& itens, QWidget* parent)
    : TF_Single_Form5(parent), m_itens(itens) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    Q_ArqGRF.setSql(labels::EnvioGrf::sqlArquivo());

    btnConfirmar = insertToolButton(B_Sair, QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                                    QStringLiteral("Envia .GRF para a Impressora"), QStyle::SP_ArrowRight);
    ui::connectGuarded(btnConfirmar, &QToolButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick);
    // "&Enviar" and "&Sair" side by side from the left, as in the package window.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w && !qobject_cast<QToolButton*>(w))
            a->setVisible(false);
    }

    lblPorta = new QLabel(ClientArea);
    lblPorta->setObjectName(QStringLiteral("lblPorta"));
    grdArquivos = new QTableView(ClientArea);
    grdArquivos->setObjectName(QStringLiteral("grdArquivos"));
    grdArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdArquivos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdArquivos->verticalHeader()->hide();
    grdArquivos->setAlternatingRowColors(true);
    m_modelo = new CheckQueryModel(
        m_itens, QStringLiteral("SELECIONADO"),
        {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("ID_ARQUIVOS_GRF"), QStringLiteral("DESCRICAO_PACOTE"),
         QStringLiteral("STATUS")},
        {QStringLiteral("Arquivo GRF"), QStringLiteral("ID"), QStringLiteral("Pacote"), QStringLiteral("Status")}, this);
    grdArquivos->setModel(m_modelo);
    grdArquivos->horizontalHeader()->setStretchLastSection(true);
    Memo1 = new QPlainTextEdit(ClientArea);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Beyond 1000 lines the oldest are dropped: of 1200 result lines, the last 1000 remain
    // visible.
    Memo1->setMaximumBlockCount(1000);

    auto* raiz = new QVBoxLayout(ClientArea);
    raiz->addWidget(lblPorta);
    raiz->addWidget(grdArquivos, 3);
    raiz->addWidget(Memo1, 2);
    resize(640, 440);
}

// The label takes its text from sPorta here and nowhere else, so a later change of the port would
// not show.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::FormShow() {
    lblPorta->setText(QStringLiteral("Porta: ") + sPorta);
    m_modelo->reload();
    grdArquivos->resizeColumnsToContents();
    grdArquivos->horizontalHeader()->setStretchLastSection(true);
}

// Results of the previous run are cleared first, so they are gone even when nothing is ticked and
// the handler stops with the warning.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick() {
    Memo1->clear();
    if (!labels::EnvioGrf::algumMarcado(m_itens)) {
        ui::warning(QStringLiteral("É Necessário selecionar ao menos um arquivo!"), QString(), this);
        core::silentStop();
    }
    const QString estacao = db::ObtemNomeTerminal();
    // The callback lets the sender report an error in a message box over this window without
    // knowing the window itself.
    labels::EnvioGrf envio(sPorta, estacao, [this](const QString& texto) { ui::error(texto, QString(), this); });
    // Declared outside the try block so that the lines gathered before an exception can still be
    // shown in the catch branch.
    QStringList linhas;
    int falhas = 0;
    try {
        falhas = envio.enviaMarcados(m_itens, Q_ArqGRF, linhas);
    } catch (...) {
        Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
        m_modelo->reload();
        // Passed on after the partial results are displayed, so the closing message below is not
        // reached and the caller of the handler still gets the original exception.
        throw;
    }
    Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
    m_modelo->reload();
    // One or more failures select the warning; only a count of 0 gives the plain completion
    // message.
    if (falhas > 0)
        ui::warning(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"), QString(),
                    this);
    else
        ui::information(QStringLiteral("Procedimento de Envio concluído!"), QString(), this);
}
