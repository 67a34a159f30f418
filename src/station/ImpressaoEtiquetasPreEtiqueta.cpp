// Pre-labels: a box packed on the line carries a pre-label; reading it loads the
// product, the piece count and, when the line says so, the order, and the next label
// request books the box against it.
#include "station/TF_ImpressaoEtiquetas.h"

#include "corrections/TF_LeituraPreEtiqueta.h"
#include "db/Query.h"
#include "db/Services.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <memory>

// Runs the pre-label window and carries its result into the station. While the window is open it
// reaches the station only through the callbacks in estacao; a product it reports goes through
// Edit2Exit like a typed one. After acceptance the label's id and text go to ctx, the order
// selector may be narrowed, and the piece count is set last. Both entry fields end up read-only,
// so product and pieces stay as read.
void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("btnLerPreEtiquetaClick"));
    // 1.-2.
    ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao = linha(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")).toDouble() == 1;
    if (!modo.pesagemAtiva()) {
        ExibeMensagemPadrao(QStringLiteral("Atenção! Pesagem não esta ativa! "), 15, false);
        return;
    }
    // 3.
    ctx.vPreEtiquetasID = 0;
    ctx.vPreEtiquetasQtdePecas = 0;
    ctx.vPreEtiquetasEtiqueta.clear();

    // 4.
    TF_LeituraPreEtiqueta::Estacao estacao;
    estacao.utilizaPreEtqQuantidade = linha(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")).toDouble();
    estacao.preEtiquetaIdAlfanumerico = linha(QStringLiteral("PRE_ETIQUETA_IDALFANUMERICO")).toDouble();
    estacao.preEtiquetaIdTabelaPcp = linha(QStringLiteral("PRE_ETIQUETA_ID_TABELA_PCP")).toDouble();
    // Without an open parameter query holding a row the option counts as off, and no field is
    // read.
    estacao.utilizaColetaAmostraLote =
        Q_Parametros.active() && !Q_Parametros.isEmpty() &&
        Q_Parametros.fieldByName(QStringLiteral("utiliza_coleta_amostra_lote")).asFloat() == 1;
    estacao.entraProduto = [this](const QString& codigo) {
        Edit2->setText(codigo);
        Edit2Exit();
    };
    estacao.ordemAtual = [this] { return ordemAtual(); };
    estacao.utilizaPrePesagem = [this] { return produtoEmProducao.vUtilizaPrePesagem; };
    estacao.defineUtilizaPrePesagem = [this](bool b) { produtoEmProducao.vUtilizaPrePesagem = b; };
    // Cancelling also sets vContinuar, which the plain exit after execModal does not touch.
    estacao.cancelado = [this] {
        ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        ctx.vContinuar = true;
    };
    // The window must live past the modal loop, since its id, label text and piece count are read
    // from it below.
    auto janela = std::make_unique<TF_LeituraPreEtiqueta>(std::move(estacao), this);
    janela->edtEtiqueta->clear();
    janela->edtQtdePecas->clear();
    janela->habilitaCamposPrePesagem(produtoEmProducao.vUtilizaPrePesagem);
    if (ui::execModal(janela.get()) != QDialog::Accepted) {
        // 6.
        ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        return;
    }
    // 5.1
    ctx.vPreEtiquetasID = janela->vID_PreEtiqueta;
    ctx.vPreEtiquetasEtiqueta = janela->edtEtiqueta->text();
    // 5.2 the order list reduced to the pre-label's order
    if (linha(QStringLiteral("PRE_ETIQUETA_ID_TABELA_PCP")).toDouble() == 1) {
        // The current item is kept as the old one first, because the new one is overwritten below
        // once the reopened list has a row.
        ordemSelecionada.id_item_tabela_pcp_old = ordemSelecionada.id_item_tabela_pcp_new;
        produtoEmProducao.codigo_produto_old = produtoEmProducao.codigo_produto_new;
        // Emptied before the insert, so that list 9 carries the ID_TABELA_PCP of this pre-label
        // and no leftovers.
        db::LimpaClausulaIn(9);
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG# 4902*/ ID_TABELA_PCP FROM KALDO_PCP.PRE_ETIQUETA"),
            QStringLiteral(" WHERE ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA"),
        });
        q.paramByName(QStringLiteral("ID_PRE_ETIQUETA")).setAsFloat(ctx.vPreEtiquetasID);
        q.open();
        if (!q.isEmpty()) {
            db::InsereClausulaIn(9, q.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
            ReabreOrdemProducao(produtoEmProducao.codigo_produto_new);
            ordemSelecionada.primeira();
            // The selector is moved and locked only when the reopened list holds an order;
            // otherwise it keeps its state.
            if (!ordemSelecionada.vazia()) {
                ordemSelecionada.id_item_tabela_pcp_new = ordemSelecionada.itemAtual();
                cmbPrioridadeOP->setCurrentIndex(cmbPrioridadeOP->findData(ordemSelecionada.ordemAtual()));
                cmbPrioridadeOP->setEnabled(false);
                ordemSelecionada.anunciaItem(true);
            }
        }
    }
    // 5.3 the pieces of the pre-label, fixed for this box
    TimerLeitorUSB->stop();
    // Text that is empty or not a whole number becomes 0, while " 12 " gives 12. The spin box also
    // keeps the value inside its own range, so the count stored in ctx is read back from the field
    // and not from the text.
    AdrockSpinEdit1->setValue(janela->FQtdePecas.trimmed().toInt());
    ctx.vPreEtiquetasQtdePecas = AdrockSpinEdit1->value();
    AdrockSpinEdit1Exit();
    AdrockSpinEdit1->setReadOnly(true);
    Edit2->setReadOnly(true);
}
