// Product entry: the product field, internal labels and the industrial-container tare.
// The product-entry workflow fills these in; the screen calls them at its fixed points.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/TF_ControleParadaProducao.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

// For now the entry only looks the order up for the typed code and shows it.
void TF_ImpressaoEtiquetas::Edit2Exit() {
    ctx.codigo_produto_new = Edit2->text().trimmed();
    if (ctx.codigo_produto_new.isEmpty() || ctx.codigo_produto_new == QLatin1String("0"))
        return;
    LocalizaOrdemProducao(ctx.codigo_produto_new);
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->setIdTabelaPCP(ordemAtual());
    if (ordemAtual() == 0)
        return;
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
    // Lots of the product: its details, the slaughter-lot panel and the production lot.
    cmbPrioridadeOPClick();
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(ordemAtual());
    BuscaLote();
}

void TF_ImpressaoEtiquetas::Edit2Enter() {}

bool TF_ImpressaoEtiquetas::VerificaEtiquetasInternas() {
    emit operacaoIniciada(QStringLiteral("VerificaEtiquetasInternas"));
    return false;  // nothing to read
}
void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::SugereRecipienteIndustrial() {}
void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {}
