// Production start, the button states of idle and production, and the function keys.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "access/LoginContext.h"
#include "station/Lamp.h"
#include "station/ScaleConnections.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using station::AoFinal;
using station::podeFocar;

// Takes the station into and out of production and routes the function keys. B_ProducaoClick
// resets the operation, opens the scale and reader where the terminal has serial ports, and
// unlocks product entry. Habilita_Desabilita_Botoes sets many of the same fields for either state,
// and FormKeyDown calls the click handlers directly. B_Producao itself marks the state: disabled
// once production has started, enabled again when the station goes idle.
void TF_ImpressaoEtiquetas::HabilitaEstornoPorDireito() {
    const QString direito = m_login ? m_login->tipoPermissaoEstorno() : QString();
    // Right "T" enables both reversal buttons, "U" only the one for the last label; another value,
    // or no login, enables neither.
    B_Estorno->setEnabled(direito == QLatin1String("T"));
    b_EstornaUltimaEtiqueta->setEnabled(direito == QLatin1String("T") || direito == QLatin1String("U"));
}

void TF_ImpressaoEtiquetas::B_ProducaoClick() {
    emit operacaoIniciada(QStringLiteral("B_ProducaoClick"));
    // The splitter stays off the port while production starts, so no packet arrives
    // half-way; it goes back to the scale port whatever happens.
    m_devices->desligaSeparador();
    // Runs on every way out, including the early return just below, so BitBtn3 also ends up
    // disabled when production was already running.
    AoFinal fim{[this] {
        BitBtn3->setEnabled(false);
        m_devices->religaSeparador();
    }};

    // F1 calls this method without going through the button, so the disabled state has to be
    // tested here to stop a second start.
    if (!B_Producao->isEnabled())
        return;

    if (!CheckBox2->isChecked()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }

    ctx.Operacao = QStringLiteral("PR");
    modo.iniciaProducao();
    // Back from a reprint or a reprocessing: none of the special operations goes on.
    if (ctx.reimpressao || ctx.reprocessa) {
        ctx.reimpressao = ctx.reprocessa = ctx.reclassifica = ctx.ultima_etiqueta = false;
        modo.encerraSegundaVia();
        modo.encerraEstorno();
    }
    // With the item emptied, entradaProduto sees a change as soon as its lookup sets an item, so
    // even the same product code is loaded again in full.
    produtoEmProducao.codigo_produto_new.clear();
    ordemSelecionada.id_item_tabela_pcp_new.clear();
    BuscaLote();
    CriaListaBalancas();

    // Needs the scale list built just above: the parameters are those of the scale selected in it,
    // or of id 0 when nothing is selected.
    parametroPeriferico = CarregaParametros(cmbBalanca->currentData().toDouble());
    // A terminal without serial ports skips the devices altogether; elsewhere a scale or reader
    // that is already open is not connected again.
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        ConfiguraObjBalanca();
        if (!m_devices->balancaAberta())
            ConectaBalanca(parametroPeriferico);
        if (!m_devices->leitorAberto())
            ConectaLeitor();
    }

    ctx.Nova_Pesagem = true;
    modo.retomaPesagem(station::ModoEstacao::Motivo::Inicio);

    Edit2->setEnabled(true);
    // The field accepts entries either way; only its colour depends on whether products are
    // identified by barcode.
    corCampo(Edit2, !IdentificaProdutoPorBarra());
    SpeedButton1->setEnabled(true);
    // Pieces are typed only when the line asks for them and the product does not take its count
    // from internal labels.
    const bool pecas = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() == 1 && !produtoEmProducao.vProdutoExigeLeituraEtiqueta;
    AdrockSpinEdit1->setEnabled(pecas);
    corCampo(AdrockSpinEdit1, pecas);
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
    HabilitaEstornoPorDireito();

    if (podeFocar(Edit2))
        Edit2->setFocus();
    B_Producao->setEnabled(false);
    edtEtiqueta->setEnabled(true);
    corCampo(edtEtiqueta, true);

    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();

    // Product details still loaded from before put the screen straight into the waiting state that
    // concluiEntrada shows after an entry.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !produtoEmProducao.campoVazio()) {
        LedConfirma->setOn(true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
    }
    AtualizaBotaoPreEtiqueta();
}

void TF_ImpressaoEtiquetas::btnProdutoClick() {
    emit operacaoIniciada(QStringLiteral("btnProdutoClick"));
    if (podeFocar(Edit2) && !focado(Edit2))
        Edit2->setFocus();
}

// True opens the fields for production, false empties and locks them for idle. The idle branch
// also sets AbortaProcesso, which entradaProduto tests after its lookup: when it is set, the
// general "no active order" error is not shown on top of the message already given.
void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(bool situacao) {
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    const QString origemLinha = m_login ? m_login->origem() : QString();
    if (situacao) {
        Edit2->setEnabled(true);
        corCampo(Edit2, !IdentificaProdutoPorBarra());
        SpeedButton1->setEnabled(true);
        const bool pecas =
            linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() == 1 && !produtoEmProducao.vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setEnabled(pecas);
        corCampo(AdrockSpinEdit1, pecas);
        BitBtn3->setEnabled(true);
        B_Lote->setEnabled(true);
        HabilitaEstornoPorDireito();
        B_UltimaEtiqueta->setEnabled(true);
        ctx.AbortaProcesso = false;
    } else {
        Edit2->clear();
        Edit2->setEnabled(false);
        corCampo(Edit2, false);
        SpeedButton1->setEnabled(false);
        AdrockSpinEdit1->clear();
        AdrockSpinEdit1->setValue(0);
        AdrockSpinEdit1->setEnabled(false);
        corCampo(AdrockSpinEdit1, false);
        Label5->clear();
        // While replicating, or on lines of origin "D" or "E", the weighing button and the lamp
        // keep their state when the rest goes idle.
        if (ctx.replicar == 0 && origemLinha != QLatin1String("D") && origemLinha != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            LedConfirma->setOn(false);
        }
        B_Lote->setEnabled(false);
        B_Estorno->setEnabled(false);
        b_EstornaUltimaEtiqueta->setEnabled(false);
        B_Producao->setEnabled(true);
        B_UltimaEtiqueta->setEnabled(false);
        edtEtiqueta->setEnabled(true);
        corCampo(edtEtiqueta, true);
        ctx.AbortaProcesso = true;
    }
}

// Returns true when the key was dealt with here and false when it was not. Handlers are called
// directly, so a disabled button does not block its key by itself; the test must be here, as for
// the tare, or in the handler, as in B_ProducaoClick.
bool TF_ImpressaoEtiquetas::FormKeyDown(QKeyEvent* e) {
    const int key = e->key();
    // The comparison wants Alt alone: Ctrl+Alt+F9 does not count and acts like plain F9. The
    // keypad flag is removed first so that it cannot spoil the match.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool soAlt = mods == Qt::AltModifier;
    ctx.teclaPressionada = key;
    const bool loteFocado = focado(dbeNumeroLote) || focado(dbeQuantidadePecas);

    switch (key) {
    case Qt::Key_F1:
        B_ProducaoClick();
        return true;
    case Qt::Key_F2:
        btnProdutoClick();
        return true;
    case Qt::Key_F4:
        if (!PnlPallet->isHidden()) {
            if (!b_pallet->isHidden())
                b_palletClick();
            return true;
        }
        return false;
    case Qt::Key_F5:
        // Confirming the lot comes before weighing whenever its button can take the focus.
        if (podeFocar(b_confirmaLote))
            b_confirmaLoteClick();
        else
            BitBtn3Click();
        return true;
    case Qt::Key_F6:
        // With the tare button disabled, Alt+F6 goes on to the pallet test like plain F6.
        if (soAlt && B_Tara->isEnabled()) {
            B_TaraClick();
            return true;
        }
        if (!PnlPallet->isHidden()) {
            if (!b_reabrirpallet->isHidden())
                b_reabrirpalletClick();
            return true;
        }
        return false;
    case Qt::Key_F7:
        if (!pnlEtiqueta->isHidden()) {
            edtEtiqueta->setFocus();
            return true;
        }
        return false;
    case Qt::Key_F10:
        B_SegundaViaClick();
        return true;
    case Qt::Key_F11:
        if (soAlt && b_EstornaUltimaEtiqueta->isEnabled())
            b_EstornaUltimaEtiquetaClick();
        else
            B_EstornoClick();
        return true;
    case Qt::Key_F8:
        B_UltimaEtiquetaClick();
        return true;
    case Qt::Key_F3:
        // With the slaughter-lot panel shown, F3 suggests the latest lots and swaps between lot
        // number and pieces, starting at the lot number. Without the panel it goes to the piece
        // field, unless the product's count comes from internal labels.
        if (!pnlLoteAbate->isHidden()) {
            SugereUltimosLotes();
            if (focado(dbeQuantidadePecas))
                dbeNumeroLote->setFocus();
            else if (focado(dbeNumeroLote))
                dbeQuantidadePecas->setFocus();
            else
                dbeNumeroLote->setFocus();
        } else if (!VerificaEtiquetasInternas(true)) {
            AdrockSpinEdit1->setFocus();
        }
        return true;
    case Qt::Key_F9:
        if (soAlt)
            B_LoteClick();
        else
            btnLerPreEtiquetaClick();
        return true;
    case Qt::Key_F12:
        // Inside the two lot fields F12 is left unhandled, so it cannot trigger a stop while a lot
        // is being typed.
        if (!loteFocado && !pnlParar->isHidden()) {
            b_pararClick();
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (focado(dbeQuantidadePecas)) {
            dbeNumeroLote->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (focado(dbeNumeroLote)) {
            dbeQuantidadePecas->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The vertical arrows belong to the lot entry only while one of its fields has the focus;
        // elsewhere they are reported as unhandled.
        if (loteFocado) {
            LoteAbateTecla(key);
            return true;
        }
        return false;
    default:
        return false;
    }
}
