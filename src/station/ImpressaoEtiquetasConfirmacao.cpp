// The print confirmation: the weight request of a request-driven scale, the checks of
// the weighing, the hand-over to the label request and the re-arm for the next box.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "devices/DataPacket.h"
#include "devices/RotinaBalanca.h"
#include "devices/SerialPort.h"
#include "station/Lamp.h"
#include "station/ApoioTela.h"
#include "station/PesagemSql.h"
#include "station/ScaleConnections.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_MensagemPadrao.h"
#include "ui/common/TNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using station::numeroCampo;
using station::textoCampo;

// BitBtn3Click posts this event to the screen itself when a confirmation starts while the stop
// panel is visible. The number must differ from the other custom events the application uses.
const QEvent::Type TF_ImpressaoEtiquetas::EventoAvisoParada = QEvent::Type(QEvent::User + 1025);

using station::pecasDo;

// A shown weight read back; a text that is no number ("Aguardando pesagem...") is 0.
double TF_ImpressaoEtiquetas::numeroExibido(const QLabel* label) const {
    bool ok = false;
    const double v = m_formatoNumero.toDouble(label->text().trimmed(), &ok);
    return ok ? v : 0;
}

void TF_ImpressaoEtiquetas::AjustaSeparadorDecimal() {
    // Only the screen's own reading of numbers: the process locale stays as it is,
    // since label workers format numbers on other threads.
    if (m_formatoNumero != QLocale::c())
        m_formatoNumero = QLocale::c();
}

// ---------------------------------------------------------------------------- re-arm

void TF_ImpressaoEtiquetas::rearmePedido() {
    // Judged now; the button stays off until the pause is over.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
        !produtoEmProducao.campoVazio()) {
        // The timer's handler turns the button on again. A confirmation tried during the pause
        // finds the button off, sends no request and comes back here through finalizaConfirmacao.
        BitBtn3->setEnabled(false);
        TimerRearmePedido->start();
    }
    modo.retomaPesagem(station::ModoEstacao::Motivo::Confirmacao);
}

// Arms the screen for the next request. The waiting text is no number, so numeroExibido reads the
// gross weight as 0 until an answer replaces it.
void TF_ImpressaoEtiquetas::TimerRearmePedidoTimer() {
    BitBtn3->setEnabled(true);
    LedConfirma->setOn(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
}

// Ends a confirmation that did not run to its end. Unlike finalizaConfirmacao it neither clears
// the product field nor starts reading a pre-label, so the entry stays for another try.
void TF_ImpressaoEtiquetas::saidaAntecipada() {
    LimpaBufferBalanca();
    rearmePedido();
}

void TF_ImpressaoEtiquetas::finalizaConfirmacao() {
    // 6.
    LimpaBufferBalanca();
    rearmePedido();
    modo.retomaPesagem(station::ModoEstacao::Motivo::Confirmacao);
    // 7.
    if (numeroCampo(Q_Parametros, QStringLiteral("confirmar_produto_saida_prod")) == 1)
        Edit2->clear();
    if (ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao)
        btnLerPreEtiquetaClick();
}

// ---------------------------------------------------------------------------- confirm

void TF_ImpressaoEtiquetas::refazOrdemProduto() {
    // The operator's pick is kept while the refreshed list still holds it: a reopened
    // list starts on its first row, which may be another order.
    ordemSelecionada.refaz(produtoEmProducao.codigo_produto_new, linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble());
    // The list has to be filled again before the index is restored, since the index refers to the
    // new entries.
    preencheOrdens();
    if (!ordemSelecionada.vazia()) {
        // With signals blocked, putting the index back is not taken for a new choice by the
        // operator.
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(ordemSelecionada.atual());
        ordemSelecionada.id_item_tabela_pcp_new = itemAtual();
    }
    // The pick is back: pallets follow it only if the refreshed list lost it.
    ordemSelecionada.anunciaItem();
    // Without a valid order the details are opened with order 0, so a negative id is not passed
    // on.
    const double idOrdem = ordemAtual();
    produtoEmProducao.AbreDetalhesProduto(idOrdem > 0 ? idOrdem : 0, ordemSelecionada.id_item_tabela_pcp_new, produtoEmProducao.codigo_produto_new, ctx.Origem);
}

// Runs the checks in order. False means the confirmation is over and the scale already re-armed.
// True does not yet mean accepted: a date outside the window or a weight outside the band only
// clears ctx.validou, and BitBtn3Click then skips the label but still finishes normally.
bool TF_ImpressaoEtiquetas::validaConfirmacao() {
    // Common way out for a refused check: clears the flag, shows the message, moves the focus if
    // asked, re-arms and yields the false that the caller returns.
    auto falha = [this](const QString& texto, int fonte, bool focaProduto) {
        ctx.validou = false;
        ExibeMensagemPadrao(texto, fonte, true);
        if (focaProduto && station::podeFocar(Edit2))
            Edit2->setFocus();
        saidaAntecipada();
        return false;
    };

    // 5.1 internal labels
    if (produtoEmProducao.numero(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1 &&
        !produtoEmProducao.temEtiquetasLidas())
        return falha(QStringLiteral("É necessário informar as etiquetas Internas <F3> "), 18, true);

    // 5.2 slaughter lots
    if (produtoEmProducao.numero(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 && pnlLoteAbate->isVisible()) {
        lotesAbate.primeira();
        AdrockSpinEdit1->setValue(0);
        if (lotesAbate.vazia())
            return falha(QStringLiteral("É necessário confirmar os Lotes <F3> "), 18, true);
        lotesAbate.removeSemPecas();
    }

    // 5.3 finished item
    if (ordemSelecionada.id_item_tabela_pcp_new.trimmed().isEmpty() || ordemSelecionada.id_item_tabela_pcp_old.trimmed().isEmpty()) {
        // The database is asked only when the new or the old item id is blank. The lookup uses the
        // old id, and status "C" refuses the item as finished.
        db::Query q;
        q.setSql(station::sql::situacaoItem());
        q.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsString(ordemSelecionada.id_item_tabela_pcp_old.trimmed());
        q.open();
        if (textoCampo(q, QStringLiteral("situacao")) == QLatin1String("C"))
            return falha(QStringLiteral("Item já concluído!"), 18, true);
    }

    // 5.4 order
    if (ordemSelecionada.idTabelaPcp() <= 0)
        return falha(QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo "
                                    "controle de Produção"),
                     18, true);

    // 5.5
    ctx.validou = true;
    // Off while the label is prepared; the later steps or the re-arm decide when it comes on
    // again.
    BitBtn3->setEnabled(false);
    VerificaPrateleira();

    // 5.6 production-days window of the print date
    {
        db::Query q;
        q.setSql(station::sql::diasLimiteProducao());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaLinha());
        q.open();
        // A limit of 0 is treated as not configured, not as a window of one day.
        const int limite = int(numeroCampo(q, QStringLiteral("DIAS_LIMITE_PRODUCAO")));
        if (limite == 0) {
            ui::messageBox(QMessageBox::Warning,
                           QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de "
                                          "parâmetro de produção, aba Pesagem Desossa"),
                           QMessageBox::Ok | QMessageBox::Cancel, QString(), this);
            if (station::podeFocar(AdrockDateTimeEdit1))
                AdrockDateTimeEdit1->setFocus();
            ctx.validou = false;
            saidaAntecipada();
            // Leaves by an exception that the operator is not shown again here; the re-arm
            // therefore comes first, and the guard in BitBtn3Click still releases the
            // confirmation.
            core::silentStop();
        }
        // The window is centred on the server's date, not the terminal's, and both ends are
        // allowed: with a limit of 3 on the 10th, print dates from the 7th to the 13th pass.
        const QDate hoje = db::DataHoraServidor().date();
        const QDate data = AdrockDateTimeEdit1->date();
        const QDate de = hoje.addDays(-limite), ate = hoje.addDays(limite);
        if (data < de || data > ate) {
            const QString formato = QStringLiteral("dd/MM/yyyy");
            ui::messageBox(QMessageBox::Warning,
                           QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ") +
                               de.toString(formato) + QStringLiteral(" e ") + ate.toString(formato) +
                               QStringLiteral(" conforme limite de ") + QString::number(limite) +
                               QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!"),
                           QMessageBox::Ok | QMessageBox::Cancel, QString(), this);
            if (station::podeFocar(AdrockDateTimeEdit1))
                AdrockDateTimeEdit1->setFocus();
            // The method does not return here, so the checks below still run; the cleared flag
            // keeps the label from being requested.
            ctx.validou = false;
        }
    }

    // 5.7
    ctx.p_data = AdrockDateTimeEdit1->date();
    // Pieces and net weight are fixed here for the rest of the confirmation. The weight is the one
    // shown on the screen, and a text that is no number counts as 0.
    ctx.p_quantidade = pecasDo(AdrockSpinEdit1);
    ctx.Peso_Gravar = numeroExibido(lblPesoLiq);

    // 5.8 negative weight
    station::Pesagem::Leitura leitura;
    // The first pass knows only weight and pieces. Step 5.11 adds the standard weight and its band
    // to the same reading and checks it again.
    leitura.liquido = ctx.Peso_Gravar;
    leitura.pecas = ctx.p_quantidade;
    if (const auto r = station::Pesagem::confere(leitura); !r.aceita)
        return falha(r.recusa, r.fonte, false);

    // 5.9 pre-label
    if (produtoEmProducao.vUtilizaPrePesagem && ctx.vPreEtiquetasID == 0)
        return falha(QStringLiteral("É Necessário ler a Pré-Etiqueta!"), 18, false);

    // 5.10
    pesagem.defineTaraLida(numeroExibido(lblTara));

    // 5.11 variable standard weight: the scale weight within the band about the standard
    if (cbPesoPadraoVariavel->isChecked()) {
        leitura.pesoPadraoVariavel = true;
        leitura.padrao = produtoEmProducao.numero(QStringLiteral("peso_liquido"));
        leitura.variacaoMinima = produtoEmProducao.numero(QStringLiteral("variacao_peso_padrao_minimo"));
        leitura.variacaoMaxima = produtoEmProducao.numero(QStringLiteral("variacao_peso_padrao_maximo"));
        QString produto = produtoEmProducao.texto(QStringLiteral("CODIGO_PRODUTO"));
        if (produto.isEmpty())
            produto = produtoEmProducao.codigo_produto_new;
        // The standard weight is looked up by the code of the opened product details, or by the
        // code entered when the details give none.
        leitura.pesoPadraoProduto = station::Pesagem::PesoPadraoProduto(produto);
        const auto r = station::Pesagem::confere(leitura);
        if (r.foraDaFaixa) {
            ExibeMensagemPadrao(r.recusa, r.fonte, true);
            ctx.validou = false;
            if (CheckBox5->isEnabled() && CheckBox5->isVisible() && CheckBox5->isChecked() &&
                station::podeFocar(ndtPesoPadrao))
                ndtPesoPadrao->setFocus();
        } else {
            // Within the band the weight to be saved is replaced by the one the check returns, so
            // this must follow step 5.7, which took it from the screen.
            ctx.vPesoPadraoReal = r.pesagem.pesoPadraoReal;
            ctx.Peso_Gravar = r.pesagem.pesoLiquido;
        }
    }
    return true;
}

// Returns false when the confirmation ended inside (multiple labels).
bool TF_ImpressaoEtiquetas::confirmaValidada() {
    // 5.12.1 the piece range once more
    try {
        AdrockSpinEdit1Exit();
    } catch (const core::SilentStop&) {
        // The exception passes BitBtn3Click by without reaching finalizaConfirmacao, so the re-arm
        // has to be done before it is thrown on.
        saidaAntecipada();
        throw;
    }
    // A confirmation from the keyboard closes a reached item as the automatic one does.
    if (ctx.Origem != QLatin1String("T") && ordemSelecionada.generica() == 0 && !m_quantidadeVerificada)
        VerificaQuantidadeProduzida();

    // 5.12.2
    if (ctx.parametrizado && rotinaBalanca) {
        // Clears the three kept weights and both new-weighing flags, the screen's and the
        // engine's, so that the next box does not start on this one's readings.
        auto& e = rotinaBalanca->estado();
        e.nPeso1 = e.nPeso2 = e.nPeso3 = 0;
        ctx.Nova_Pesagem = false;
        e.Nova_Pesagem = false;
    } else if (ctx.parametrizado) {
        ctx.Nova_Pesagem = false;
    }
    // 5.12.3
    if (ctx.Origem == QLatin1String("T")) {
        // Validation turned the button off; for origin "T" it comes back before the label is
        // requested.
        BitBtn3->setEnabled(true);
        LedConfirma->setOn(true);
    }

    // 5.12.4 multiple labels: the quantity window requests them
    if (ctx.replicar == 1) {
        b_Liga->setEnabled(false);
        LedConfirma->setOn(false);
        Timer2->stop();
        // Remembered before suspending, so that a weighing already stopped is not started by
        // closing the window.
        const bool ativa = modo.pesagemAtiva();
        modo.suspendePesagem(station::ModoEstacao::Motivo::MultiplasEtiquetas);
        ctx.peso_bruto_repl = numeroExibido(lblPesoBruto);
        ctx.peso_liq_repl = numeroExibido(lblPesoLiq);
        ctx.tara_repl = numeroExibido(lblTara);
        // Weight and tare are captured before the window opens and dropped when it closes, so they
        // are valid only while it runs.
        m_pesagemMultipla = pesagemValidada();
        m_taraMultipla = taraDaCaixa();
        // Undoes the multiple-label state. It runs after a normal close and before an exception is
        // passed on, so the replication values do not reach the next box.
        auto depois = [&] {
            m_pesagemMultipla.reset();
            m_taraMultipla.reset();
            BitBtn3->setEnabled(false);
            LedConfirma->setOn(false);
            ctx.clausula_in.clear();
            ctx.replicar = 0;
            ctx.peso_bruto_repl = ctx.peso_liq_repl = ctx.tara_repl = 0;
            CheckBox1->setChecked(false);
            if (ativa)
                modo.retomaPesagem(station::ModoEstacao::Motivo::MultiplasEtiquetas);
        };
        try {
            // The window is created once and reused; connecting it in the same place keeps its
            // signals from being connected twice.
            if (!F_ImpressaoEtiquetaQuantidade) {
                F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(this);
                ligaQuantidade();
            }
            ui::execModal(F_ImpressaoEtiquetaQuantidade);
        } catch (...) {
            depois();
            throw;
        }
        depois();
        if (!CheckBox2->isChecked() && ctx.parametrizado && !arquivoBalanca().isEmpty()) {
            b_Liga->setEnabled(true);
            // Setting a checked button to checked again signals nothing, so it is switched off
            // first to make the second call a real change.
            b_Liga->setChecked(false);
            b_Liga->setChecked(true);
        }
        if (CheckBox5->isChecked() && ctx.parametrizado) {
            b_Liga->setChecked(true);
            ndtPesoPadraoExit();
        }
        // False tells BitBtn3Click to stop here: the quantity window has dealt with the labels and
        // the re-arm is done.
        saidaAntecipada();
        return false;
    }

    // 5.12.5 a full pallet is closed and labelled; the box goes onto the pallet read now
    if (ordemSelecionada.item().imprimeEtiquetaPallet && !PalletAntesDaCaixa()) {
        saidaAntecipada();
        return false;
    }

    // 5.12.6 the label request: one label, or one a piece for a per-piece return
    const int pecas = pecasDo(AdrockSpinEdit1);
    const bool porPeca = produtoEmProducao.aberto() &&
                         produtoEmProducao.numero(QStringLiteral("retorno_mp_etiqueta_por_peca")) == 1;
    // With the per-piece setting, 5 pieces give 5 labels and 0 or 1 piece gives 1; without it 5
    // pieces still give one label.
    const int qtdEtq = porPeca && pecas > 1 ? pecas : 1;
    emit etiquetaSolicitada(qtdEtq);
    QString numero;
    ImprimeEtiqueta(qtdEtq, QString(), numero);

    // 5.12.7 the scale state starts afresh
    if (!CheckBox2->isChecked() && !CheckBox5->isChecked()) {
        // Off and on again, as after multiple labels, so that the change is signalled even when
        // the button was already checked.
        b_Liga->setChecked(false);
        b_Liga->setChecked(true);
    }
    // 5.12.8
    if (parametroPeriferico.Balanca == QLatin1String("LIDER") && arquivoBalanca().isEmpty() &&
        !CheckBox5->isChecked()) {
        if (!CheckBox2->isChecked())
            LimpaBufferBalanca();
        BitBtn3->setEnabled(false);
        LedConfirma->setOn(false);
    }
    // 5.12.9 standard weight: ready for the next box at once
    if (CheckBox5->isChecked() && ctx.parametrizado) {
        // No reading is awaited with a standard weight, so the weighing is confirmed as stable and
        // the button turned on at once.
        b_Liga->setChecked(true);
        ConfirmaPesagemEstavel();
        LedConfirma->setOn(true);
        BitBtn3->setEnabled(true);
        ndtPesoPadraoExit();
    } else if (station::podeFocar(Edit2)) {
        Edit2->setFocus();
    }
    return true;
}

// Entry point for the button and for packets from the scale. A request-driven scale passes here
// twice: the first call sends the request and returns, and the second, sent by the packet
// separator with the answer, validates and prints.
void TF_ImpressaoEtiquetas::BitBtn3Click(QObject* Sender) {
    emit operacaoIniciada(QStringLiteral("BitBtn3Click"));
    // A packet or tick delivered while one of its dialogs is open finds it running.
    if (m_confirmando)
        return;
    m_confirmando = true;
    // Released by a destructor because the method has several returns and the calls below may
    // throw; a flag left set would block all later confirmations.
    struct Fim {
        TF_ImpressaoEtiquetas* t;
        ~Fim() {
            t->ctx.vContinuar = true;
            t->m_confirmando = false;
        }
    } fim{this};
    // A product entry lost with the database session is entered again first.
    RestauraSessao();
    const bool doSeparador = Sender && m_devices && Sender == m_devices->ComDataPacketBalanca;

    // 1. a request-driven scale is asked for its weight; its answer confirms
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !doSeparador && !CheckBox5->isChecked()) {
        // The button is off during the re-arm pause or when the scale is not armed: no request is
        // sent, and the cycle is just closed.
        if (!BitBtn3->isEnabled()) {
            finalizaConfirmacao();
            return;
        }
        ctx.Nova_Pesagem = true;
        if (m_devices && m_devices->balancaAberta() && m_devices->ComPortBalanca)
            m_devices->ComPortBalanca->write(QByteArray(1, char(parametroPeriferico.ComandoLeituraPrix)));
        // The product stays until the answer came back and was confirmed.
        return;
    }

    // 2.
    if (pnlParar && pnlParar->isVisible())
        QCoreApplication::postEvent(this, new QEvent(EventoAvisoParada));
    // Cleared for each box, since validation sets it only when the variable standard weight is in
    // use and within its band.
    ctx.vPesoPadraoReal = 0;
    // While the lot confirmation can take the focus, the button is turned off, which makes the
    // test below skip validation and printing.
    if (station::podeFocar(b_confirmaLote))
        BitBtn3->setEnabled(false);

    // 3.
    {
        if (BitBtn3->isEnabled() && !produtoEmProducao.campoVazio()) {
            // 4.
            refazOrdemProduto();
            // 5.
            if (!validaConfirmacao())
                return;
            if (ctx.validou && !confirmaValidada())
                return;
            // 5.13
            BuscaLote();
            // After a portioned-label reading the whole entry is reset: product, pieces, item,
            // date options and weights. The next box then starts from a new reading instead of the
            // last product.
            if (produtoEmProducao.leituraEtiquetaPorcionado) {
                Edit2->clear();
                if (station::podeFocar(Edit2))
                    Edit2->setFocus();
                AdrockSpinEdit1->setValue(0);
                produtoEmProducao.codigo_produto_old.clear();
                produtoEmProducao.codigo_produto_new.clear();
                ordemSelecionada.id_item_tabela_pcp_new.clear();
                corCampo(AdrockSpinEdit1, true);
                AdrockSpinEdit1->setStyleSheet(QStringLiteral("color: black;"));
                AdrockSpinEdit1->setReadOnly(false);
                Checkbox_Data->setEnabled(true);
                Checkbox_Data->setChecked(false);
                for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiq})
                    l->setText(QStringLiteral("0.000"));
                BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
                cbDataFixa->setChecked(false);
            }
        }
    }
    // Also reached when the button was off, no product was entered or validation left ctx.validou
    // false, so the scale is re-armed in those cases too.
    finalizaConfirmacao();
}
