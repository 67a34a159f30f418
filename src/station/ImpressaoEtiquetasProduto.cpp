// Product entry: the product field, internal labels and the industrial-container tare.
// The product-entry workflow fills these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "station/TF_ControleParadaProducao.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

// For now the entry looks the order up for the typed code, shows it and loads the
// product's row of it.
void TF_ImpressaoEtiquetas::Edit2Exit() {
    ctx.codigo_produto_new = Edit2->text().trimmed();
    if (ctx.codigo_produto_new.isEmpty() || ctx.codigo_produto_new == QLatin1String("0")) {
        B_SaldoProducao->setEnabled(false);
        return;
    }
    LocalizaOrdemProducao(ctx.codigo_produto_new);
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->setIdTabelaPCP(ordemAtual());
    if (ordemAtual() == 0) {
        B_SaldoProducao->setEnabled(false);
        return;
    }
    // The product's row in the order; one found has a balance to show, except on lines
    // of origin "T".
    const QString item = Q_OrdemProducao.active() && !Q_OrdemProducao.isEmpty()
                             ? Q_OrdemProducao.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString()
                             : QString();
    AbreDetalhesProduto(ordemAtual(), item, ctx.codigo_produto_new);
    B_SaldoProducao->setEnabled(!Q_DetalhesProduto.isEmpty() && !(m_login && m_login->origem() == QLatin1String("T")));
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
}

void TF_ImpressaoEtiquetas::Edit2Enter() {}

bool TF_ImpressaoEtiquetas::VerificaEtiquetasInternas() {
    emit operacaoIniciada(QStringLiteral("VerificaEtiquetasInternas"));
    return false;  // nothing to read
}
void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::SugereRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {}
