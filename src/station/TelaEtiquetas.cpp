/*
 * Carries out the screen updates a label worker asks for: status bar, gauge, confirmation panel,
 * messages and query refreshes. Each label carries references to screen objects, and a step first
 * resolves its reference against what the screen owns now, doing nothing when there is no match.
 * Closing is one-way: once marked closed, the object no longer hands out the screen, so the
 * lookups that depend on it fail too.
 */
#include "station/TelaEtiquetas.h"

#include "db/Query.h"
#include "labels/ScreenCalls.h"
#include "station/TF_ImpressaoEtiquetas.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QFrame>
#include <QProgressBar>
#include <QStatusBar>

namespace station {

using labels::ScreenRef;
using labels::TEtiqueta;

TelaEtiquetas::TelaEtiquetas(TF_ImpressaoEtiquetas* tela) : m_tela(tela) {}

void TelaEtiquetas::fecha() { m_fechada = true; }

// The flag covers a screen that is closing but still exists; the QPointer covers one already
// destroyed.
bool TelaEtiquetas::fechada() const { return m_fechada || !m_tela; }

TF_ImpressaoEtiquetas* TelaEtiquetas::tela() const {
    // Steps run on the screen thread only: the screen cannot go away under them.
    Q_ASSERT(labels::screencalls::onScreenThread());
    return fechada() ? nullptr : m_tela.data();
}

// A widget reference counts only while the screen still owns such a widget (the
// quantity window's gauge dies with that window); it is compared, never followed,
// before that.
template <typename T>
T* TelaEtiquetas::widget(const ScreenRef& ref) const {
    TF_ImpressaoEtiquetas* t = tela();
    T* w = ref.as<T>();
    if (!t || !w)
        return nullptr;
    // The search goes through all descendants of type T and compares addresses, so a stale pointer
    // is never dereferenced.
    return t->findChildren<T*>().contains(w) ? w : nullptr;
}

db::Query* TelaEtiquetas::consulta(const ScreenRef& ref) const {
    TF_ImpressaoEtiquetas* t = tela();
    db::Query* q = ref.as<db::Query>();
    if (!t || !q)
        return nullptr;
    // Queries are matched against this fixed list. One that is not in it resolves to null and its
    // steps are silently skipped, so a new query the worker should refresh has to be added here.
    for (db::Query* propria : {&t->lotesAbate.rastreabilidade(), &t->producaoTerminal.resumo(), &t->palletDoItem.consulta(), &t->Q_SaldoProducao, &t->produtoEmProducao.etiquetasLidas(),
                               &t->lotesAbate.resumo()})
        if (q == propria)
            return q;
    return nullptr;
}

void TelaEtiquetas::reabre(const ScreenRef& ref) const {
    if (db::Query* q = consulta(ref)) {
        try {
            // No parameter is set here, so the query runs again with the values it already holds.
            q->close();
            q->open();
        } catch (...) {
            // a list that cannot be refreshed now is refreshed by the next label
        }
    }
}

void TelaEtiquetas::MostraTotalEtiquetas(const TEtiqueta& e) {
    if (auto* barra = widget<QStatusBar>(e.BarraStatus)) {
        barra->clearMessage();
        barra->showMessage(labels::textoTotalEtiquetas(e));
    }
}

void TelaEtiquetas::IniciaBarraProgresso(const TEtiqueta& e) {
    if (auto* gauge = widget<QProgressBar>(e.BarraProgressao)) {
        gauge->setMinimum(0);
        // With 5 labels the range is 0 to 5 and each AvancaBarraProgresso adds 1. QProgressBar
        // ignores a value above the maximum, so a sixth step changes nothing.
        gauge->setMaximum(e.qtdEtiquetas);
        gauge->setValue(0);
    }
}

void TelaEtiquetas::AvancaBarraProgresso(const TEtiqueta& e) {
    if (auto* gauge = widget<QProgressBar>(e.BarraProgressao))
        gauge->setValue(gauge->value() + 1);
}

void TelaEtiquetas::MostraContagem(const TEtiqueta& e) {
    if (auto* barra = widget<QStatusBar>(e.BarraStatus))
        barra->showMessage(labels::textoContagem(e));
}

void TelaEtiquetas::MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) {
    if (!tela())
        return;
    ExibeMensagemPadrao(mensagem, tamanhoFonte, disparaSomErro);
}

void TelaEtiquetas::ReabreRastreabilidade(const TEtiqueta& e) { reabre(e.Q_Rastreabilidade); }

void TelaEtiquetas::ReabreResumo(const TEtiqueta& e) { reabre(e.Q_Resumo); }

void TelaEtiquetas::ReabreBuscaPallet(const TEtiqueta& e) {
    db::Query* q = consulta(e.Q_BuscaPallet);
    if (!q)
        return;
    try {
        // The screen binds the item, the station and its boxes not recorded yet.
        if (TF_ImpressaoEtiquetas* t = tela(); t && q == &t->palletDoItem.consulta()) {
            t->AbreBuscaPallet();
        } else {
            q->close();
            q->open();
        }
    } catch (...) {
        ExibeMensagemPadrao(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20, true);
    }
}

void TelaEtiquetas::ReabreSaldoProducao(const TEtiqueta& e) {
    db::Query* q = consulta(e.Q_SaldoProducao);
    if (!q)
        return;
    try {
        QString produto;
        // Reopening loses the current row, so its product code is kept and located again
        // afterwards. The code is read only when there is a row to read it from.
        const bool tinha = q->active() && !q->isEmpty();
        if (tinha)
            produto = q->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
        q->close();
        q->open();
        if (tinha)
            q->locate(QStringLiteral("CODIGO_PRODUTO"), produto);
        // A result without rows leaves the query closed rather than open and empty before the grid
        // is filled.
        if (q->isEmpty())
            q->close();
    } catch (...) {
        // the grid keeps what it showed
    }
    if (TF_ImpressaoEtiquetas* t = tela())
        t->preencheGrade();
}

void TelaEtiquetas::MostraConfirmacao(const TEtiqueta& e) {
    if (auto* painel = widget<QFrame>(e.pnlConfirmaPesagem)) {
        painel->setVisible(true);
        // repaint() draws the panel at once instead of waiting for the event loop to get to it.
        painel->repaint();
    }
}

void TelaEtiquetas::OcultaConfirmacao(const TEtiqueta& e) {
    if (auto* painel = widget<QFrame>(e.pnlConfirmaPesagem))
        painel->setVisible(false);
}

// Tells two cases apart: nullopt means the query is not the screen's or is not open, an empty
// vector means it is open but has no rows.
std::optional<std::vector<double>> TelaEtiquetas::LeEtiquetasInternas(const TEtiqueta& e) {
    db::Query* q = consulta(e.Q_EtiquetaInterna);
    if (!q || !q->active())
        return std::nullopt;
    std::vector<double> ids;
    // The loop below moves the cursor to the end, so the row number is kept. The cursor goes back
    // before the controls are enabled again; a negative number means there is no row to return to.
    const int atual = q->recNo();
    q->disableControls();
    for (q->first(); !q->eof(); q->next())
        ids.push_back(q->fieldByName(QStringLiteral("ID")).asFloat());
    if (atual >= 0)
        q->moveTo(atual);
    q->enableControls();
    return ids;
}

void TelaEtiquetas::ReabreEtiquetasInternas(const TEtiqueta& e) {
    // Unlike reabre(), nothing is caught here: a failed reopening reaches the caller.
    if (db::Query* q = consulta(e.Q_EtiquetaInterna)) {
        q->close();
        q->open();
    }
}

void TelaEtiquetas::RecarregaPallet(const TEtiqueta& e) {
    TF_ImpressaoEtiquetas* t = tela();
    // consulta() gives null for an unknown reference, which cannot equal the address of the pallet
    // query, so one comparison covers both a foreign query and a different one.
    if (!t || consulta(e.Q_BuscaPallet) != &t->palletDoItem.consulta())
        return;
    // The panel follows the pallet the box went onto, or opens the next one.
    ui::guarded(t, [t] { t->habilitarPallet(1); });
}

}  // namespace station
