// Reversals, second copies, last-label reprint and pre-labels.
// The reversal commands live with the corrections; the screen hands them what they need.
#include "station/TF_ImpressaoEtiquetas.h"

#include "corrections/EstornoEtiqueta.h"
#include "db/Services.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QFrame>

#include <QToolButton>

void TF_ImpressaoEtiquetas::B_EstornoClick() {
    emit operacaoIniciada(QStringLiteral("B_EstornoClick"));
    correcoes::EstacaoEstorno estacao = estacaoEstorno();
    correcoes::B_EstornoClick(estacao, B_Estorno->isEnabled());
}
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("b_EstornaUltimaEtiquetaClick"));
    correcoes::EstacaoEstorno estacao = estacaoEstorno();
    correcoes::b_EstornaUltimaEtiquetaClick(estacao, b_EstornaUltimaEtiqueta->isEnabled());
}

// What the reversal commands read of this screen, and the screen's routines they call.
correcoes::EstacaoEstorno TF_ImpressaoEtiquetas::estacaoEstorno() {
    correcoes::EstacaoEstorno e;
    e.dono = this;
    e.formaLeitura = m_login ? m_login->formaLeitura() : QString();
    e.origem = ctx.Origem;
    e.empresaLinha = linha(QStringLiteral("CODIGO_EMPRESA"));
    e.idMotivoEstorno = Q_Parametros.active() && !Q_Parametros.isEmpty()
                            ? Q_Parametros.fieldByName(QStringLiteral("id_motivo_estorno")).value()
                            : QVariant();
    e.itemImprimePallet = ordemSelecionada.item().imprimeEtiquetaPallet;
    e.esteiraAutomatizada = linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toDouble() == 1;
    e.detalhe.nomeTerminal = ctx.nomeTerminal;
    e.detalhe.limiteTempoEstorno = Q_Parametros.active() && !Q_Parametros.isEmpty()
                                       ? Q_Parametros.fieldByName(QStringLiteral("limite_tempo_estorno_etiqueta")).asFloat()
                                       : 5;
    e.detalhe.utilizaPrePesagem = produtoEmProducao.vUtilizaPrePesagem;
    e.detalhe.esteiraAutomatizada = e.esteiraAutomatizada;
    e.detalhe.estacaoEmCorrecao = true;
    e.ultimaCaixa = [this] {
        db::Query& resumo = producaoTerminal.resumo();
        if (!resumo.active() || resumo.isEmpty())
            return QString();
        return resumo.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString();
    };
    e.preparar = [this] {
        if (m_devices->balancaAberta() || m_devices->conexaoAtiva())
            modo.suspendePesagem(station::ModoEstacao::Motivo::Estorno);
        if (m_devices->leitorAberto())
            m_devices->fechaLeitor();
        modo.iniciaEstorno();
        Habilita_Desabilita_Botoes(false);
    };
    e.restaurar = [this](bool ajustaData) {
        modo.encerraEstorno();
        modo.iniciaProducao();
        Habilita_Desabilita_Botoes(true);
        Edit2->setEnabled(false);
        corCampo(Edit2, false);
        SpeedButton1->setEnabled(false);
        AdrockSpinEdit1->setEnabled(false);
        corCampo(AdrockSpinEdit1, false);
        const QString origemLinha = m_login ? m_login->origem() : QString();
        if (ctx.replicar == 0 && origemLinha != QLatin1String("D") && origemLinha != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            LedConfirma->setOn(false);
        }
        if (ajustaData)
            AjustaDataImpressao();
    };
    e.ajustaDataImpressao = [this] { AjustaDataImpressao(); };
    e.defineUtilizaPrePesagem = [this](bool v) { produtoEmProducao.vUtilizaPrePesagem = v; };
    e.defineIdiomaPadrao = [this](double v) { produtoEmProducao.idioma_padrao = v; };
    e.defineNumeroCaixa = [this](const QString& n) { ctx.numero_caixa = n; };
    e.imprimeEtiquetaPallet = [this](double id) { ImprimeEtiquetaPallet(id); };
    e.habilitarPallet = [this] { habilitarPallet(1); };
    e.atualizar = [this] {
        BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
        if (!pnlProcesso->isHidden())
            atualizarGridProdutosProcessos();
        AbreBuscaPallet();
    };
    e.mensagem = [this](const QString& texto, bool vermelho, int tamanho) {
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(texto, vermelho, tamanho, false);
    };
    e.mensagemPadrao = [](const QString& texto) { ExibeMensagemPadrao(texto, 15, false); };
    return e;
}
void TF_ImpressaoEtiquetas::B_SegundaViaClick() {
    emit operacaoIniciada(QStringLiteral("B_SegundaViaClick"));
    if (!B_SegundaVia->isEnabled())
        return;
}
void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("B_UltimaEtiquetaClick"));
    if (!B_UltimaEtiqueta->isEnabled())
        return;
}
