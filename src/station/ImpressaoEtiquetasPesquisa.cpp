// Product lookup of the station ("Pesquisa Produto"): the products the station may
// produce now, searched by a word in any column.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/OrdemProducaoSql.h"
#include "ui/common/TF_MensagemPadrao.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <QLineEdit>
#include <QTimer>

#include <memory>

// Lets the operator pick a product from the global search and sends the chosen code down the same
// path as a typed one. The text goes into Edit2 and Edit2Exit runs the whole product entry on it.
// A cancelled search leaves the field as it was.
void TF_ImpressaoEtiquetas::SpeedButton1Click() {
    emit operacaoIniciada(QStringLiteral("SpeedButton1Click"));
    // A pre-label names the product itself.
    if (ctx.vPreEtiquetasID > 0) {
        ExibeMensagemPadrao(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"), 15, false);
        return;
    }
    Edit2->setFocus();

    // Holds a window only when the shared one does not exist; declared out here so that it
    // outlives the if block and is freed on return.
    std::unique_ptr<TF_PesquisaGlobal5> propria;
    TF_PesquisaGlobal5* pesquisa = F_PesquisaGlobal5;
    if (!pesquisa) {
        propria = std::make_unique<TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const bool comProcesso = !pnlProcesso->isHidden();
    const QVariantMap parametros{
        {QStringLiteral("codigo_empresa"), empresaLinha()},
        {QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble()},
        {QStringLiteral("filtra_processo"), comProcesso ? 1.0 : 0.0},
        {QStringLiteral("id_processo"),
         comProcesso && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0.0},
    };
    QVariant codigo;
    if (!pesquisa->Open(station::sql::pesquisaProduto().join(QLatin1Char('\n')), 1, 2, 1, pgWordSearch,
                        QStringLiteral("Prioridade Produção"), codigo, parametros))
        return;
    Edit2->setText(codigo.toString());
    if (TimerLeitorUSB)
        TimerLeitorUSB->stop();
    // Setting the text from code does not make the field lose focus, so the entry is run by hand.
    Edit2Exit();
}
