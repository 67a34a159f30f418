// Reversals, second copies, last-label reprint and pre-labels.
// The commands live with the corrections; the screen hands them what they need.
#include "station/TF_ImpressaoEtiquetas.h"

#include "corrections/EstornoEtiqueta.h"
#include "corrections/SegundaViaEtiqueta.h"
#include "devices/TcpClient.h"
#include "station/PedidoEtiqueta.h"
#include "db/Services.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "station/TelaEtiquetas.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QFrame>

#include <QToolButton>

// Connects the form's correction buttons to the commands in correcoes: a click emits
// operacaoIniciada, fills a station object and hands it to the matching command. That object mixes
// plain values, copied at the click, with callbacks that read or change the form when the command
// calls them. Reversals get theirs from estacaoEstorno, second copies and last-label reprints from
// estacaoCopia. Callbacks work on the live ctx, modo and produtoEmProducao, so they see changes
// made after the click while the copied values do not. They hold the form by pointer or reference,
// so the form must outlive them.
void TF_ImpressaoEtiquetas::B_EstornoClick() {
    emit operacaoIniciada(QStringLiteral("B_EstornoClick"));
    correcoes::EstacaoEstorno estacao = estacaoEstorno();
    correcoes::B_EstornoClick(estacao, B_Estorno->isEnabled());
}
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("b_EstornaUltimaEtiquetaClick"));
    correcoes::EstacaoEstorno estacao = estacaoEstorno();
    // The button state is read once, here, and travels as a plain bool; the copy commands get a
    // callback instead and can ask again later.
    correcoes::b_EstornaUltimaEtiquetaClick(estacao, b_EstornaUltimaEtiqueta->isEnabled());
}

// What the reversal commands read of this screen, and the screen's routines they call.
correcoes::EstacaoEstorno TF_ImpressaoEtiquetas::estacaoEstorno() {
    correcoes::EstacaoEstorno e;
    e.dono = this;
    // Without a login the reading mode is an empty string, so the command still gets a usable
    // value.
    e.formaLeitura = m_login ? m_login->formaLeitura() : QString();
    e.origem = ctx.Origem;
    e.empresaLinha = linha(QStringLiteral("CODIGO_EMPRESA"));
    // With the parameters closed or empty this stays an invalid QVariant, which keeps "no reason
    // configured" distinct from a reason numbered 0.
    e.idMotivoEstorno = Q_Parametros.active() && !Q_Parametros.isEmpty()
                            ? Q_Parametros.fieldByName(QStringLiteral("id_motivo_estorno")).value()
                            : QVariant();
    e.itemImprimePallet = ordemSelecionada.item().imprimeEtiquetaPallet;
    // A missing or non-numeric value converts to 0 and therefore counts as no automated conveyor;
    // only exactly 1 turns it on.
    e.esteiraAutomatizada = linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toDouble() == 1;
    e.detalhe.nomeTerminal = ctx.nomeTerminal;
    // Falls back to 5 when no parameter row is loaded. A row that holds 0 is passed on as 0, since
    // the fallback depends on the row and not on the value.
    e.detalhe.limiteTempoEstorno = Q_Parametros.active() && !Q_Parametros.isEmpty()
                                       ? Q_Parametros.fieldByName(QStringLiteral("limite_tempo_estorno_etiqueta")).asFloat()
                                       : 5;
    e.detalhe.utilizaPrePesagem = produtoEmProducao.vUtilizaPrePesagem;
    e.detalhe.esteiraAutomatizada = e.esteiraAutomatizada;
    e.detalhe.estacaoEmCorrecao = true;
    // Reads the production summary at the moment of the call, so a box produced after the click is
    // seen once the summary holds it. An empty string means there is no last box to offer.
    e.ultimaCaixa = [this] {
        db::Query& resumo = producaoTerminal.resumo();
        if (!resumo.active() || resumo.isEmpty())
            return QString();
        return resumo.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString();
    };
    // The fields the reversal locks must not hand the keyboard on to the next field:
    // its enter check ("Informe o produto...") would open before the label window.
    auto soltaTeclado = [this] {
        if (QWidget* f = focusWidget(); f && f->window() == this)
            f->clearFocus();
    };
    e.preparar = [this, soltaTeclado] {
        // Has to run before the fields are disabled: Qt moves the focus onward when the focused
        // widget is disabled, and that move is what would trigger the next field's check.
        soltaTeclado();
        // Either an open scale or an active connection is enough to suspend weighing, because both
        // can deliver weights while the reversal is running.
        if (m_devices->balancaAberta() || m_devices->conexaoAtiva())
            modo.suspendePesagem(station::ModoEstacao::Motivo::Estorno);
        if (m_devices->leitorAberto())
            m_devices->fechaLeitor();
        modo.iniciaEstorno();
        Habilita_Desabilita_Botoes(false);
    };
    // Counterpart of preparar: leaves reversal mode, enters production mode and only then sets the
    // controls. ajustaData lets the command choose whether the print date is worked out again.
    e.restaurar = [this, soltaTeclado](bool ajustaData) {
        soltaTeclado();
        modo.encerraEstorno();
        modo.iniciaProducao();
        Habilita_Desabilita_Botoes(true);
        // The general enabling comes first and these fields are locked after it; in the opposite
        // order Habilita_Desabilita_Botoes(true) could undo the locks.
        Edit2->setEnabled(false);
        corCampo(Edit2, false);
        SpeedButton1->setEnabled(false);
        AdrockSpinEdit1->setEnabled(false);
        corCampo(AdrockSpinEdit1, false);
        const QString origemLinha = m_login ? m_login->origem() : QString();
        // Confirmation stays as the general enabling left it when replicar is not 0 or the line's
        // origin is D or E. With replicar 0 and origin T, or with no login, the button is disabled
        // and its lamp goes off.
        if (ctx.replicar == 0 && origemLinha != QLatin1String("D") && origemLinha != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            LedConfirma->setOn(false);
        }
        if (ajustaData)
            AjustaDataImpressao();
    };
    e.ajustaDataImpressao = [this] { AjustaDataImpressao(); };
    // Writes back to the form's product state; e.detalhe.utilizaPrePesagem was copied earlier and
    // does not follow this change.
    e.defineUtilizaPrePesagem = [this](bool v) { produtoEmProducao.vUtilizaPrePesagem = v; };
    e.defineIdiomaPadrao = [this](double v) { produtoEmProducao.idioma_padrao = v; };
    e.defineNumeroCaixa = [this](const QString& n) { ctx.numero_caixa = n; };
    e.imprimeEtiquetaPallet = [this](double id) { ImprimeEtiquetaPallet(id); };
    e.habilitarPallet = [this] { habilitarPallet(1); };
    e.atualizar = [this] {
        BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
        // isHidden() is true only if the panel itself was hidden, so the grid is still refreshed
        // when the panel is merely out of sight because a parent is not shown.
        if (!pnlProcesso->isHidden())
            atualizarGridProdutosProcessos();
        AbreBuscaPallet();
    };
    e.mensagem = [this](const QString& texto, bool vermelho, int tamanho) {
        // The message is dropped quietly if the message form does not exist.
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(texto, vermelho, tamanho, false);
    };
    e.mensagemPadrao = [](const QString& texto) { ExibeMensagemPadrao(texto, 15, false); };
    return e;
}
namespace {

// What the second copy and the last-label reprint read of the screen, and the screen's
// routines they call. corCampo greys a field as the screen does it.
correcoes::EstacaoCopia estacaoCopia(TF_ImpressaoEtiquetas& t, QToolButton* botao,
                                     std::function<void(QWidget*, bool)> corCampo) {
    // Both pointers are captured by the callbacks below. login is tested for null wherever it is
    // used, dev is not, so the form must have its devices before a copy command starts.
    acesso::LoginContext* login = t.login();
    station::ScaleConnections* dev = t.devices();
    correcoes::EstacaoCopia e;
    e.dono = &t;
    e.usuarioLogin = login ? login->usuario() : QString();
    e.empresaLinha = t.linha(QStringLiteral("CODIGO_EMPRESA"));
    e.idTabelaPcp = t.ordemAtual();
    e.nomeTerminal = t.ctx.nomeTerminal;
    e.origem = t.ctx.Origem;
    // Falls back to 0 without a parameter row, unlike the reversal time limit below, which falls
    // back to 5.
    e.quantidadeSegundaVia = t.Q_Parametros.active() && !t.Q_Parametros.isEmpty()
                                 ? t.Q_Parametros.fieldByName(QStringLiteral("quantidade_segunda_via")).asFloat()
                                 : 0;
    e.comArquivoBalanca = !t.arquivoBalanca().isEmpty();
    e.detalhe.nomeTerminal = t.ctx.nomeTerminal;
    e.detalhe.limiteTempoEstorno = t.Q_Parametros.active() && !t.Q_Parametros.isEmpty()
                                       ? t.Q_Parametros.fieldByName(QStringLiteral("limite_tempo_estorno_etiqueta")).asFloat()
                                       : 5;
    e.detalhe.utilizaPrePesagem = t.produtoEmProducao.vUtilizaPrePesagem;
    e.detalhe.esteiraAutomatizada = t.linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toDouble() == 1;
    e.detalhe.estacaoEmCorrecao = true;

    e.botaoHabilitado = [botao] { return botao->isEnabled(); };
    e.desligaSeparador = [dev] { dev->desligaSeparador(); };
    e.religaSeparador = [&t, dev] {
        dev->religaSeparador();
        t.BitBtn3->setEnabled(false);
        // Its lamp goes with it: on a deboning line a weighing before the command may
        // have lit it, and nothing can be confirmed until production starts again.
        t.LedConfirma->setOn(false);
    };
    e.balancaAberta = [dev] { return dev->balancaAberta(); };
    // ssClientBalanca may be null; that counts as no active network scale.
    e.balancaRedeAtiva = [dev] { return dev->ssClientBalanca && dev->ssClientBalanca->active(); };
    e.suspendePesagem = [&t] { t.modo.suspendePesagem(station::ModoEstacao::Motivo::Copia); };
    // Lifts only the Copia reason, the same one suspendePesagem sets, so the two must stay paired.
    // Clearing the buffer afterwards keeps weights that arrived during the copy from being taken
    // as new ones.
    e.retomaPesagem = [&t, dev] {
        t.modo.retomaPesagem(station::ModoEstacao::Motivo::Copia);
        if (dev->balancaAberta())
            dev->limpaBufferBalanca();
    };
    e.fechaLeitor = [dev] {
        if (dev->leitorAberto())
            dev->fechaLeitor();
    };
    // Clears the production and reprocessing flags first, then sets one of two exclusive states.
    // SegundaVia gives second-copy mode on and ultima_etiqueta false; the other branch gives
    // second-copy mode off and ultima_etiqueta true.
    e.defineModo = [&t](correcoes::ComandoCopia c) {
        t.modo.encerraProducao();  // producao and Estorno off
        t.ctx.reimpressao = t.ctx.reprocessa = t.ctx.reclassifica = false;
        if (c == correcoes::ComandoCopia::SegundaVia) {
            t.modo.iniciaSegundaVia();
            t.ctx.ultima_etiqueta = false;
        } else {
            t.modo.encerraSegundaVia();
            t.ctx.ultima_etiqueta = true;
        }
    };
    e.voltaProducao = [&t] { t.modo.iniciaProducao(); };
    e.habilitaBotoes = [&t](bool v) { t.Habilita_Desabilita_Botoes(v); };
    // Same end state as the reversal's restaurar, but it touches only the controls: the return to
    // production mode is the separate voltaProducao callback.
    e.restauraTela = [&t, login, corCampo] {
        t.Habilita_Desabilita_Botoes(true);
        t.Edit2->setEnabled(false);
        corCampo(t.Edit2, false);
        t.SpeedButton1->setEnabled(false);
        t.AdrockSpinEdit1->setEnabled(false);
        corCampo(t.AdrockSpinEdit1, false);
        const QString origemLinha = login ? login->origem() : QString();
        if (t.ctx.replicar == 0 && origemLinha != QLatin1String("D") && origemLinha != QLatin1String("E")) {
            t.BitBtn3->setEnabled(false);
            t.LedConfirma->setOn(false);
        }
    };
    e.habilitaProducao = [&t] { t.B_Producao->setEnabled(true); };
    e.fechaDetalhesProduto = [&t] { t.produtoEmProducao.consultaDetalhes().close(); };
    e.defineNumeroCaixa = [&t](const QString& n) { t.ctx.numero_caixa = n; };
    // Returns the live value, so a number stored through defineNumeroCaixa is what the command
    // reads back.
    e.numeroCaixa = [&t] { return t.ctx.numero_caixa; };
    // Joins two sources into one request: box, lot, reason, limit and layouts come from the
    // command, while terminal, printer port, screen language and company come from the form.
    e.imprime = [&t, login](const correcoes::CopiaPedida& p) {
        station::DadosCopia d;
        d.numeroCaixa = p.numeroCaixa;
        d.idLoteEntrada = p.idLoteEntrada;
        d.idMotivoSegundaVia = p.idMotivoSegundaVia;
        d.limiteSegundaVia = p.limiteSegundaVia;
        d.imprimeTesteira = t.ImprimirEtiqueta(p.codigoProduto);
        d.nomeTerminal = t.ctx.nomeTerminal;
        d.portaImpressora = login ? login->portaImpressora() : QString();
        d.idLayout = p.idLayout;
        d.idLayoutSecundario = p.idLayoutSecundario;
        d.idiomaTela = t.ctx.idioma;
        d.idiomaCaixa = p.idIdiomaCaixa;
        d.empresa = t.linha(QStringLiteral("CODIGO_EMPRESA"));
        labels::LabelWorkerParts partes{t.validadorEtiqueta, t.renderizadorEtiqueta, t.telaEtiquetas(), {}};
        // partes is moved into the call and must not be used after it. The result is kept in the
        // form's v_gera_etiqueta, replacing the previous one.
        t.v_gera_etiqueta =
            labels::TGeraEtiquetaTesteira::CriarEtq(station::PedidoEtiqueta::copia(d), false, std::move(partes));
    };
    e.mensagem = [&t](const QString& texto, int tamanho, bool emLabel) {
        // The second argument is fixed to true here, whereas the reversal's mensagem lets the
        // command choose the red display.
        if (t.F_ImpressaoEtiquetasMensagem)
            t.F_ImpressaoEtiquetasMensagem->Mostra(texto, true, tamanho, false, emLabel);
    };
    return e;
}

}  // namespace

void TF_ImpressaoEtiquetas::B_SegundaViaClick() {
    emit operacaoIniciada(QStringLiteral("B_SegundaViaClick"));
    // corCampo is wrapped with this form because estacaoCopia is a free function and calls it
    // without an object.
    correcoes::EstacaoCopia estacao =
        estacaoCopia(*this, B_SegundaVia, [this](QWidget* w, bool branco) { corCampo(w, branco); });
    correcoes::B_SegundaViaClick(estacao);
}
void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick() {
    emit operacaoIniciada(QStringLiteral("B_UltimaEtiquetaClick"));
    correcoes::EstacaoCopia estacao =
        estacaoCopia(*this, B_UltimaEtiqueta, [this](QWidget* w, bool branco) { corCampo(w, branco); });
    correcoes::B_UltimaEtiquetaClick(estacao);
}
