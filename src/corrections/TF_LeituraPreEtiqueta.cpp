/*
 * Reads a pre-label code, cuts it into product, box number and piece count, checks the box against
 * the database and closes as accepted once the reading holds. The event filter drives it: leaving
 * the label field runs edtEtiquetaExit, leaving the count field runs edtQtdePecasExit, and both
 * can go on to btnConfirmarClick by themselves. They share FProduto, FNumeroCaixa, FQtdePecas and
 * vID_PreEtiqueta, where an id of 0 means that no reading has passed. The station takes part
 * through optional callbacks in m_estacao, each tested before it is called. A failed check ends in
 * recusa, so the steps after it do not run.
 */
#include "corrections/TF_LeituraPreEtiqueta.h"

#include "core/SilentStop.h"
#include "db/Query.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

// Shows the message, then leaves through core::silentStop and never returns. Callers therefore
// need no return after it and may rely on the refused condition being false from there on.
[[noreturn]] void recusa(const QString& texto) {
    ExibeMensagemPadrao(texto, 15, false);
    core::silentStop();
}

// A part of the code as a number; text that is none counts as 0.
double numero(const QString& texto) {
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Without decimals or exponent, so that a number can be compared with a text code: 12345 gives
// "12345".
QString inteiroTexto(double v) { return QString::number(v, 'f', 0); }

void fundo(QLineEdit* e, QPalette::ColorRole papel) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, e->palette().color(papel));
    e->setPalette(p);
}

}  // namespace

TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(Estacao estacao, QWidget* parent)
    : QDialog(parent), m_estacao(std::move(estacao)) {
    setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
    setWindowTitle(QStringLiteral("Leitura de Pré-Etiqueta"));
    // The title bar has no close button, so the user leaves by the buttons or Escape, which tell
    // the station about a cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* g = new QGridLayout(this);
    edtEtiqueta = new QLineEdit(this);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setMinimumWidth(320);
    auto* l1 = new QLabel(QStringLiteral("Pré-Etiqueta"), this);
    l1->setBuddy(edtEtiqueta);
    g->addWidget(l1, 0, 0);
    g->addWidget(edtEtiqueta, 0, 1);
    edtQtdePecas = new QLineEdit(this);
    edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
    auto* l2 = new QLabel(QStringLiteral("Quantidade Peças"), this);
    l2->setBuddy(edtQtdePecas);
    g->addWidget(l2, 1, 0);
    g->addWidget(edtQtdePecas, 1, 1);

    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setEnabled(false);
    // Enter must not press a button: FormKeyPress uses it to move on, even while a button has the
    // focus.
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    g->addLayout(botoes, 2, 0, 1, 2);

    ui::connectGuarded(btnConfirmar, &QPushButton::clicked, this, &TF_LeituraPreEtiqueta::btnConfirmarClick);
    ui::connectGuarded(btnCancelar, &QPushButton::clicked, this, &TF_LeituraPreEtiqueta::btnCancelarClick);
    // The window sees the keys before its controls.
    for (QWidget* w : {static_cast<QWidget*>(edtEtiqueta), static_cast<QWidget*>(edtQtdePecas),
                       static_cast<QWidget*>(btnConfirmar), static_cast<QWidget*>(btnCancelar)})
        w->installEventFilter(this);
}

void TF_LeituraPreEtiqueta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::guarded(this, [this] { FormShow(); });
}

void TF_LeituraPreEtiqueta::FormShow() {
    const bool comQuantidade = m_estacao.utilizaPreEtqQuantidade != 0;
    edtQtdePecas->setEnabled(comQuantidade);
    fundo(edtQtdePecas, comQuantidade ? QPalette::Base : QPalette::Button);
    if (edtEtiqueta->isEnabled())
        edtEtiqueta->setFocus();
}

// Read-only instead of disabled: the field can still take the focus, and leaving it still runs
// edtQtdePecasExit.
void TF_LeituraPreEtiqueta::habilitaCamposPrePesagem(bool prePesagem) {
    edtQtdePecas->setReadOnly(prePesagem);
    fundo(edtQtdePecas, prePesagem ? QPalette::Button : QPalette::Base);
}

bool TF_LeituraPreEtiqueta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        bool consumido = false;
        ui::guarded(this, [&] { consumido = FormKeyPress(static_cast<QKeyEvent*>(event)); });
        if (consumido)
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == edtEtiqueta)
            ui::guarded(this, [this] { edtEtiquetaExit(); });
        else if (watched == edtQtdePecas)
            ui::guarded(this, [this] { edtQtdePecasExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Enter moves the focus, and the FocusOut this causes starts the exit method of the field. A
// reader that ends its code with Enter thus starts the check without a click. Escape goes through
// btnCancelarClick because the dialog's own handling would not call the station's cancelado.
bool TF_LeituraPreEtiqueta::FormKeyPress(QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        btnCancelarClick();
        return true;
    }
    return false;
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit() {
    // A message taking the focus leaves the field again: no new reading.
    if (m_lendo)
        return;
    const QString texto = edtEtiqueta->text();
    if (texto.trimmed().isEmpty())
        return;
    m_lendo = true;
    // Fim clears m_lendo on the early returns and also when an exception unwinds the method.
    // Otherwise one refused label would block the readings after it.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_lendo};

    // A new reading starts from nothing: what an earlier code left must not be
    // confirmed under this one.
    vID_PreEtiqueta = 0;
    btnConfirmar->setEnabled(false);
    // 1. the parts cut from the text as read
    FProduto = texto.mid(0, 9);
    // Positions count from 0: product 0-8, box 9-18, three characters skipped, count 22-23.
    // "000012345" "0000067890" "XXX" "12" gives product 000012345, box 0000067890 and 12 pieces. A
    // short text gives short or empty parts, not an error; without a box number the method ends
    // quietly at step 3 with Confirm disabled.
    FNumeroCaixa = texto.mid(9, 10);
    FQtdePecas = texto.mid(22, 2);
    // 2.
    if (m_estacao.preEtiquetaIdAlfanumerico == 1) {
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, PE.ID_PRE_ETIQUETA"),
            QStringLiteral("  FROM KALDO_PCP.PRE_ETIQUETA PE"),
            QStringLiteral("  JOIN KALDO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO"),
            QStringLiteral(" WHERE PE.ID_ALFA = :id_alfa"),
        });
        // The alphanumeric id is inside the box part: "00ABC1234X" gives "ABC1234". A row found
        // replaces both parts with the stored product and numeric id; without one the cut parts
        // stay and step 4 searches with them.
        q.paramByName(QStringLiteral("id_alfa")).setAsString(FNumeroCaixa.mid(2, 7).trimmed());
        q.open();
        if (!q.isEmpty()) {
            FProduto = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
            FNumeroCaixa = q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).asString();
        }
    }
    // 3.
    if (FProduto.trimmed().isEmpty() || FNumeroCaixa.trimmed().isEmpty())
        return;
    // 4.
    db::Query q;
    // Id and product must match together, so a valid box number read with another product counts
    // as not existing.
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ PE.ID_PRE_ETIQUETA, PE.ID_LINHA_PRODUCAO, PE.PECAS, PE.AMOSTRA,"),
        QStringLiteral("       PE.DATA_COLETA_AMOSTRA, PE.ID_TABELA_PCP, P.CODIGO_PRODUTO,"),
        QStringLiteral("       NVL(P.UTILIZA_PRE_PESAGEM, 0) UTILIZA_PRE_PESAGEM"),
        QStringLiteral("  FROM KALDO_PCP.PRE_ETIQUETA PE"),
        QStringLiteral("  JOIN KALDO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE PE.ID_PRE_ETIQUETA = :id_pre_etiqueta"),
        QStringLiteral("   AND P.CODIGO_PRODUTO = :codigo_produto"),
    });
    // The number drops the leading zeros: "0000067890" searches for 67890, and product "000012345"
    // below becomes "12345".
    q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numero(FNumeroCaixa));
    // The product codes are text; the code carries the number.
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(inteiroTexto(numero(FProduto)));
    q.open();
    if (q.isEmpty())
        recusa(QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"));
    // 5.
    if (m_estacao.utilizaColetaAmostraLote && q.fieldByName(QStringLiteral("AMOSTRA")).asString() == QLatin1String("S") &&
        q.fieldByName(QStringLiteral("DATA_COLETA_AMOSTRA")).isNull())
        recusa(QStringLiteral("Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de "
                              "Amostra!"));
    // 6.
    const bool prePesagem = q.fieldByName(QStringLiteral("UTILIZA_PRE_PESAGEM")).asFloat() == 1;
    if (m_estacao.defineUtilizaPrePesagem)
        m_estacao.defineUtilizaPrePesagem(prePesagem);
    // Must come before step 9, which tests the read-only state to decide where the count comes
    // from. It runs for each box found, so an ordinary label unlocks the field again.
    habilitaCamposPrePesagem(prePesagem);
    // 7.
    if (m_estacao.entraProduto) {
        m_estacao.entraProduto(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
        // The product entry moves the station's focus; the reading goes on here.
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
    // 8.
    const auto ordemCampo = q.fieldByName(QStringLiteral("ID_TABELA_PCP"));
    const double ordem = ordemCampo.isNull() ? 0 : ordemCampo.asFloat();
    // Asked after the product entry, so the comparison uses the order the station has at that
    // point.
    const double ordemAtual = m_estacao.ordemAtual ? m_estacao.ordemAtual() : 0;
    // A label without an order counts as 0 and passes. With the setting at 0, a label of order 500
    // is refused while the station is on 480 or on none.
    if (m_estacao.preEtiquetaIdTabelaPcp == 0 && ordem != 0 && ordem != ordemAtual)
        recusa(QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ") + inteiroTexto(ordem));
    // 9. (the id is kept once step 10 let it through)
    const double id = q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).asFloat();
    if (edtQtdePecas->isReadOnly())
        edtQtdePecas->setText(q.fieldByName(QStringLiteral("PECAS")).asString());
    // 10.
    db::Query usada;
    // A production row without an entry lot does not make the box used.
    usada.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM KALDO_PCP.PRODUCAO_AUTOMATICA"),
        QStringLiteral(" WHERE ID_PRE_ETIQUETA = :id_pre_etiqueta AND ID_LOTE_ENTRADA IS NOT NULL"),
    });
    usada.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numero(FNumeroCaixa));
    usada.open();
    if (!usada.isEmpty())
        recusa(QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"));
    // From here on btnConfirmarClick accepts the reading; a return or refusal above leaves the id
    // at 0.
    vID_PreEtiqueta = id;
    // 11.
    if (m_estacao.utilizaPreEtqQuantidade != 1) {
        // The count comes from the code itself and the dialog confirms at once. Field and
        // FQtdePecas are made equal first, so btnConfirmarClick finds no pending count to take
        // over. A code that ends before position 22 has no count and is refused there.
        edtQtdePecas->setText(FQtdePecas);
        AtualizaBotaoConfirmar();
        btnConfirmarClick();
    } else {
        edtQtdePecas->setFocus();
        AtualizaBotaoConfirmar();
    }
}

void TF_LeituraPreEtiqueta::edtQtdePecasExit() {
    // After acceptance the hidden dialog may still lose the focus, which must neither refuse the
    // count nor confirm again.
    if (result() == QDialog::Accepted && !isVisible())
        return;
    const QString t = edtQtdePecas->text().trimmed();
    // A read-only count was not typed by the user and is not tested. Other texts worth 0, such as
    // "00", pass here but keep Confirm disabled.
    if (!edtQtdePecas->isReadOnly() && (t.isEmpty() || t == QLatin1String("0")))
        recusa(QStringLiteral("A quantidade de peças não pode ser zero."));
    FQtdePecas = edtQtdePecas->text();
    AtualizaBotaoConfirmar();
    // With pre-weighing, leaving the field confirms. FQtdePecas already equals the field, so
    // btnConfirmarClick does not call back here.
    if (m_estacao.utilizaPrePesagem && m_estacao.utilizaPrePesagem())
        btnConfirmarClick();
}

void TF_LeituraPreEtiqueta::AtualizaBotaoConfirmar() {
    // The id is not tested here; btnConfirmarClick does that.
    btnConfirmar->setEnabled(!FNumeroCaixa.trimmed().isEmpty() && numero(FProduto) > 0 && numero(FQtdePecas) > 0);
}

void TF_LeituraPreEtiqueta::btnConfirmarClick() {
    // A count typed and not yet left is taken first, as leaving the field would.
    if (edtQtdePecas->isEnabled() && !edtQtdePecas->isReadOnly() && edtQtdePecas->text() != FQtdePecas &&
        !FNumeroCaixa.trimmed().isEmpty())
        edtQtdePecasExit();
    // Repeated here because the exit methods call this directly, whatever the state of the button.
    if (FNumeroCaixa.trimmed().isEmpty() || vID_PreEtiqueta <= 0)
        recusa(QStringLiteral("A leitura da Pré-Etiqueta não foi realizada."));
    if (FQtdePecas.trimmed().isEmpty())
        recusa(QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada."));
    accept();
}

void TF_LeituraPreEtiqueta::btnCancelarClick() {
    // The station is told before the dialog closes.
    if (m_estacao.cancelado)
        m_estacao.cancelado();
    reject();
}
