/*
 * Builds a dialog over a result set that belongs to the caller: an input line for a code, a grid
 * with the single column CODBAR_ETIQUETA and a zero-padded counter. Neither grid nor counter is
 * refreshed anywhere but in AtualizaResumoEtiquetas, so code that changes the rows has to call it
 * again. The outcome is left in vConfirmado, which FormShow resets and the F5 path sets.
 */
#include "station/TF_ImpressaoEtiquetaConferencia.h"

#include "db/Query.h"
#include "ui/common/QueryTableModel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(db::Query& etiquetas, QWidget* parent)
    : TFilter5(parent), qEtq(etiquetas) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    setWindowTitle(QStringLiteral("Etiquetas Lidas"));
    // Only the window's own buttons end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SpeedButton2->setText(QStringLiteral("&F5 - OK"));
    SpeedButton1->setText(QStringLiteral("&ESC - Cancela"));

    auto* g = new QGridLayout(ClientArea);
    edtCodBarManual = new QLineEdit(ClientArea);
    edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
    edtCodBarManual->setMaxLength(60);
    auto* rotulo = new QLabel(QStringLiteral("Etiqueta "), ClientArea);
    rotulo->setBuddy(edtCodBarManual);
    g->addWidget(rotulo, 0, 0);
    g->addWidget(edtCodBarManual, 0, 1, 1, 3);

    DTVEtq = new QTableView(ClientArea);
    DTVEtq->setObjectName(QStringLiteral("DTVEtq"));
    m_modelo = new QueryTableModel(DTVEtq);
    m_modelo->setColumns({QStringLiteral("CODBAR_ETIQUETA")}, {QStringLiteral("Código de Barras")});
    DTVEtq->setModel(m_modelo);
    DTVEtq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DTVEtq->horizontalHeader()->setStretchLastSection(true);
    DTVEtq->verticalHeader()->setVisible(false);
    DTVEtq->setMinimumSize(420, 260);
    g->addWidget(DTVEtq, 1, 0, 1, 4);

    lblLidas = new QLabel(QStringLiteral("000"), ClientArea);
    lblLidas->setObjectName(QStringLiteral("lblLidas"));
    lblLidas->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    g->addWidget(new QLabel(QStringLiteral("Lidas"), ClientArea), 2, 2, Qt::AlignRight);
    g->addWidget(lblLidas, 2, 3);
}

void TF_ImpressaoEtiquetaConferencia::FormShow() {
    // Cleared on each showing, so a confirmation from an earlier one is not taken for a new one.
    vConfirmado = 0;
    AtualizaResumoEtiquetas();
}

// The result tells whether the key was handled here: true for F5 and Escape, false for every other
// key.
bool TF_ImpressaoEtiquetaConferencia::FormKeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_F5) {
        SpeedButton2Click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton2Click() {
    // Set before the base handler runs, so the flag already reads 1 in whatever that handler
    // triggers.
    vConfirmado = 1;
    TFilter5::SpeedButton2Click();
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton1Click() { TFilter5::SpeedButton1Click(); }

void TF_ImpressaoEtiquetaConferencia::edtCodBarManualExit() {}

void TF_ImpressaoEtiquetaConferencia::AtualizaResumoEtiquetas() {
    // A result set that is not open counts as 0, without asking it for its record count.
    const int lidas = qEtq.active() ? qEtq.recordCount() : 0;
    // Three is a minimum width: 7 gives "007", while 1234 is shown in full.
    lblLidas->setText(QStringLiteral("%1").arg(lidas, 3, 10, QLatin1Char('0')));
    m_modelo->reload(qEtq);
}
