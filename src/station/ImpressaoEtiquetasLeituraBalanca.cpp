// Scale readings at the station: packets of the serial scale, frames of the network
// scale, the scale file, the weights shown and what a stable weight sets off.
// The decoding itself is the reading engine's (devices::RotinaBalanca); the screen
// hands it what arrived and the screen's state, and acts on each result in turn.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "devices/DataPacket.h"
#include "devices/RotinaBalanca.h"
#include "devices/TcpClient.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"
#include "ui/common/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

devices::TaraPesagem taraDa(const TF_ImpressaoEtiquetas& t) {
    devices::TaraPesagem tara;
    tara.p_tara = t.pesagem.tara().tara;
    tara.taraAgregada = t.pesagem.tara().taraAgregada;
    tara.vUtilizaEmbalagemPlastica = t.pesagem.utilizaEmbalagemPlastica();
    return tara;
}

devices::ContextoPesagem contexto(TF_ImpressaoEtiquetas& t) {
    devices::ContextoPesagem c;
    c.produtoExibido = t.produtoExibido();
    c.produtoAberto = t.produtoEmProducao.aberto();
    c.produtoInformado = !t.produtoEmProducao.campoVazio();
    if (t.produtoEmProducao.presente())
        c.limite_peso = t.produtoEmProducao.numero(QStringLiteral("limite_peso"));
    c.validaPesoMinimoMaximo = t.loteDaCaixa.lote().validaPeso;
    c.tara = taraDa(t);
    c.pesagemAutomatica = t.CheckBox2->isChecked();
    c.pesoPadrao = t.CheckBox5->isChecked();
    c.arquivoBalanca = !t.arquivoBalanca().isEmpty();
    c.v_origem = t.login() ? t.login()->origem() : QString();
    // The scale file refreshes the tare before each reading it takes (frames never do).
    if (c.arquivoBalanca) {
        TF_ImpressaoEtiquetas* tela = &t;
        c.Atualiza_Tara = [tela] {
            tela->Atualiza_Tara();
            return taraDa(*tela);
        };
    }
    return c;
}

// The engine works on a copy of the two flags the rest of the station also changes.
devices::RotinaBalanca& rotina(TF_ImpressaoEtiquetas& t) {
    t.rotinaBalanca->estado().pesagemAtiva = t.modo.pesagemAtiva();
    t.rotinaBalanca->estado().Nova_Pesagem = t.ctx.Nova_Pesagem;
    return *t.rotinaBalanca;
}

}  // namespace

QString TF_ImpressaoEtiquetas::arquivoBalanca() const { return m_login ? m_login->arquivoBalanca() : QString(); }

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(const QString& pacote) {
    AjustaSeparadorDecimal();
    MostraLeitura(rotina(*this).ComDataPacketBalancaPacket(pacote, contexto(*this)));
}

void TF_ImpressaoEtiquetas::ssClientBalancaRead() {
    const QByteArray dados = m_devices->ssClientBalanca->receiveBuf();
    AjustaSeparadorDecimal();
    // Every complete frame of the read, oldest first, each acted on before the next:
    // a backlog never leaves the screen behind the scale.
    const QStringList quadros = rotinaBalanca->quadrosRede(dados, contexto(*this));
    for (const QString& quadro : quadros) {
        if (!rotinaBalanca)
            return;  // the screen went away while a reading was handled
        MostraLeitura(rotina(*this).LeituraRede(quadro, contexto(*this)));
    }
}

void TF_ImpressaoEtiquetas::TimerEsperaBalancaTimer() {
    MostraLeitura(rotina(*this).LeituraPendente(contexto(*this)));
}

void TF_ImpressaoEtiquetas::MostraLeitura(const devices::ResultadoLeitura& r) {
    modo.sincronizaComBalanca(rotinaBalanca->estado().pesagemAtiva);
    ctx.Nova_Pesagem = rotinaBalanca->estado().Nova_Pesagem;
    if (r.exibePeso) {
        lblPesoBruto->setText(r.textoBruto);
        lblPesoLiq->setText(r.textoLiquido);
    }
    if (r.confirmacao) {
        // With the product field emptied and locked (after a reversal, a second copy or
        // a reprint, until production starts again) F5 has nothing it could print: a
        // weight on the scale does not offer it.
        const bool semProduto = !Edit2->isEnabled() && Edit2->text().trimmed().isEmpty();
        const bool confirma = *r.confirmacao && !semProduto;
        LedConfirma->setOn(confirma);
        BitBtn3->setEnabled(confirma);
    }
    if (r.esperaMs > 0)
        TimerEsperaBalanca->start(r.esperaMs);
    if (!r.erro.isEmpty())
        ui::error(r.erro, QString(), this);
    const bool automatica = CheckBox2->isChecked();
    if (r.confirmaPesagemEstavel)
        ConfirmaPesagemEstavel();
    // A request-driven scale's answer is confirmed at once, unless the automatic
    // weighing just did it.
    if (r.confirmarPedido && !(r.confirmaPesagemEstavel && automatica))
        BitBtn3Click(m_devices->ComDataPacketBalanca);
}

// ---------------------------------------------------------------------------- scale file

void TF_ImpressaoEtiquetas::Liga() {
    Timer2->start();
    MostraLeitura(rotina(*this).Liga(arquivoBalanca()));
}

void TF_ImpressaoEtiquetas::Desliga() { Timer2->stop(); }

void TF_ImpressaoEtiquetas::Timer2Timer() {
    // A tick delivered while a dialog of the previous one is open is skipped.
    if (m_lendoArquivo)
        return;
    m_lendoArquivo = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_lendoArquivo};
    MostraLeitura(rotina(*this).Timer2Timer(arquivoBalanca(), contexto(*this)));
}

// ---------------------------------------------------------------------------- stable weight

void TF_ImpressaoEtiquetas::ConfirmaPesagemEstavel() {
    const bool automatica = CheckBox2->isChecked();
    if (automatica)
        b_Liga->setChecked(false);
    const bool verifica = ctx.Origem != QLatin1String("T") && ordemSelecionada.generica() == 0;
    if (verifica)
        VerificaQuantidadeProduzida();
    if (automatica) {
        // The confirmation it starts does not check the quantity a second time.
        m_quantidadeVerificada = verifica;
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{m_quantidadeVerificada};
        BitBtn3Click();
        if (ctx.parametrizado)
            b_Liga->setChecked(true);
    }
}
