// The pieces field: entering it without a product, changing it, Enter, and leaving it
// with the piece range of the order item.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "core/SilentStop.h"
#include "station/ApoioTela.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using station::numeroCampo;
using station::pecasDo;

// Focus goes back to Edit2 while there is no product, because the limits and the tare checked on
// leaving this field belong to a product.
void TF_ImpressaoEtiquetas::AdrockSpinEdit1Enter() {
    if (!produtoEmProducao.campoVazio())
        return;
    ExibeMensagemPadrao(QStringLiteral("Operação não permitida!\nInforme o produto que será produzido."), 15, false);
    if (station::podeFocar(Edit2))
        Edit2->setFocus();
}

// The suspension carries its own reason, EdicaoPecas, and AdrockSpinEdit1Exit gives back that same
// reason; the two must stay paired.
void TF_ImpressaoEtiquetas::AdrockSpinEdit1Change() {
    // A new count means a new tare: no reading counts until the field is left.
    modo.suspendePesagem(station::ModoEstacao::Motivo::EdicaoPecas);
    BitBtn3->setEnabled(false);
    LimpaBufferBalanca();
    // A product code can be set while its details are closed. They are reopened here, since the
    // exit step reads the piece limits through produtoEmProducao.
    if (!produtoEmProducao.aberto() && !produtoEmProducao.codigo_produto_new.isEmpty())
        produtoEmProducao.reabreDetalhes();
}

bool TF_ImpressaoEtiquetas::AdrockSpinEdit1KeyDown(QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Recorded before the focus moves: Qt runs focus handlers inside setFocus, so they already see
    // which key was pressed.
    ctx.teclaPressionada = key->key();
    if (station::podeFocar(Edit2))
        Edit2->setFocus();
    return true;
}

bool TF_ImpressaoEtiquetas::AdrockSpinEdit1KeyPress(QKeyEvent* key) {
    if (key->text() != QLatin1String("\r"))
        return false;
    // The text "\r" does not tell Return from keypad Enter, so Key_Return is recorded for both.
    ctx.teclaPressionada = Qt::Key_Return;
    if (station::podeFocar(Edit2))
        Edit2->setFocus();
    return true;
}

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Exit() {
    if (produtoEmProducao.campoVazio())
        return;
    const double minimo = produtoEmProducao.numero(QStringLiteral("qtd_minima_pecas"));
    const double maximo = produtoEmProducao.numero(QStringLiteral("qtd_maxima_pecas"));
    // The tare is updated before the range test, so a count refused below has already gone through
    // it.
    Atualiza_Tara();
    const int pecas = pecasDo(AdrockSpinEdit1);

    // Zero passes whatever the minimum. With limits 10 to 20, counts 0, 10 and 20 are accepted,
    // while 9 and 21 go on to the lot's check. If the lot's validaQtdePeca is not 1, an outside
    // count stays without a message, but the standard weight and b_Liga are not touched.
    if ((pecas >= minimo && pecas <= maximo) || pecas == 0) {
        if (CheckBox5->isChecked())
            mostraPesoPadrao();
        if (CheckBox2->isChecked() && !ctx.parametrizado)
            b_Liga->setChecked(true);
    } else if (loteDaCaixa.lote().validaQtdePeca == 1) {
        // Without the message window the refusal still takes effect; just the explanation is
        // skipped.
        if (F_ImpressaoEtiquetasMensagem) {
            TF_ImpressaoEtiquetasMensagem* m = F_ImpressaoEtiquetasMensagem;
            m->Panel1->clear();
            m->Label1->clear();
            TF_ImpressaoEtiquetasMensagem::setFontColor(m->Panel1, Qt::red, 13);
            TF_ImpressaoEtiquetasMensagem::setFontColor(m->Label1, Qt::red, 13);
            m->Label1->setText(QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em "
                                              "Programação de Produção - Detalhes Programação de Produção - Aba - "
                                              "Produtos a Produzir (") +
                               QString::number(minimo) + QStringLiteral(" a ") + QString::number(maximo) +
                               QStringLiteral(") !"));
            m->SpeedButton1->setVisible(true);
            m->SpeedButton2->setVisible(false);
            m->SpeedButton3->setVisible(false);
            ui::execModal(m);
        }
        // With a nonzero LOTE_ABATE_ETIQUETA the count falls back to 0, which the range test
        // accepts. Otherwise the typed count stays and the operator is returned to the field.
        if (produtoEmProducao.numero(QStringLiteral("LOTE_ABATE_ETIQUETA")) != 0)
            AdrockSpinEdit1->setValue(0);
        else if (station::podeFocar(AdrockSpinEdit1))
            AdrockSpinEdit1->setFocus();
        core::silentStop();
    }

    // Lifts the suspension set by AdrockSpinEdit1Change, provided arquivoBalanca() is empty;
    // otherwise this method leaves that reason in force.
    if (arquivoBalanca().isEmpty())
        modo.retomaPesagem(station::ModoEstacao::Motivo::EdicaoPecas);
}
