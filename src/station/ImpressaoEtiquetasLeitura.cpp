// Reading codes into the product field: keystrokes (with internal labels and QR
// codes collected on the way), the keyboard-wedge reader and its 200 ms rule, GTIN-13
// lookup in barcode mode, the serial reader, and the order label of "Etiqueta O.P(F7)".
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "devices/CodigosLidos.h"
#include "devices/DataPacket.h"
#include "devices/SerialPort.h"
#include "station/EventHook.h"
#include "station/Lamp.h"
#include "station/ProdutoSql.h"
#include "station/ScaleConnections.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

using db::ParamType;
using station::KeyHook;
using station::podeFocar;

namespace {

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Leaving a field for another control of the screen; a window opening over the
// screen or a popup is no exit.
bool saidaParaOutroControle(QEvent* e) {
    const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
    return motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason;
}

}  // namespace

void TF_ImpressaoEtiquetas::ligaEventosProduto() {
    using ui::connectGuarded;
    // The product field: leaving it ends the entry, entering it remembers what it held.
    // Neither runs again from inside the entry (its messages, its own focus moves).
    new station::EventHook(Edit2, QEvent::FocusOut, [this](QEvent* e) {
        if (saidaParaOutroControle(e) && Edit2->isEnabled() && m_entradaProduto == 0)
            ui::guarded(this, [this] { Edit2Exit(); });
    });
    new station::EventHook(Edit2, QEvent::FocusIn, [this](QEvent* e) {
        if (saidaParaOutroControle(e) && m_entradaProduto == 0)
            ui::guarded(this, [this] { Edit2Enter(); });
    });
    new KeyHook(Edit2, [this](QKeyEvent* k) {
        bool usada = true;
        ui::guarded(this, [&] { usada = Edit2KeyDown(k) || Edit2KeyPress(k); });
        return usada;
    });
    // The entry's value of the field first, so that the change handler and whatever it
    // calls read the new text.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) { produtoEmProducao.defineCampo(t); });
    connectGuarded(Edit2, &QLineEdit::textChanged, this, &TF_ImpressaoEtiquetas::Edit2Change);
    // Only keystrokes start the wedge timer: a code the station writes into the field
    // itself (reader, GTIN, lookup, grid) is complete and must stay.
    connectGuarded(Edit2, &QLineEdit::textEdited, this, [this] {
        if (IdentificaProdutoPorBarra() && !TimerLeitorUSB->isActive())
            TimerLeitorUSB->start();
    });
    connectGuarded(TimerLeitorUSB, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::TimerLeitorUSBTimer);

    // The serial reader.
    connectGuarded(devices()->DataPacketLeitor, &devices::DataPacket::packet, this,
                   &TF_ImpressaoEtiquetas::DataPacketLeitorPacket);

    // The order label.
    new station::EventHook(edtEtiqueta, QEvent::FocusOut, [this](QEvent* e) {
        if (saidaParaOutroControle(e) && !m_saindoEtiqueta)
            ui::guarded(this, [this] { edtEtiquetaExit(); });
    });
    new KeyHook(edtEtiqueta, [this](QKeyEvent* k) {
        bool usada = true;
        ui::guarded(this, [&] { usada = edtEtiquetaKeyPress(k); });
        return usada;
    });
    TimerEtiquetaLida = new QTimer(this);
    TimerEtiquetaLida->setObjectName(QStringLiteral("TimerEtiquetaLida"));
    TimerEtiquetaLida->setInterval(4000);
    connectGuarded(TimerEtiquetaLida, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::TimerEtiquetaLidaTimer);

    // Industrial containers.
    connect(edtVaras, &QLineEdit::textChanged, this, [this](const QString& t) { produtoEmProducao.defineVaras(t); });
    new station::EventHook(edtVaras, QEvent::FocusIn, [this](QEvent* e) {
        if (saidaParaOutroControle(e))
            ui::guarded(this, [this] { edtVarasEnter(); });
    });
    new station::EventHook(edtVaras, QEvent::FocusOut, [this](QEvent* e) {
        if (saidaParaOutroControle(e) && !m_saindoVaras)
            ui::guarded(this, [this] { edtVarasExit(); });
    });
    new KeyHook(edtVaras, [this](QKeyEvent* k) {
        bool usada = true;
        ui::guarded(this, [&] { usada = edtVarasKeyDown(k) || edtVarasKeyPress(k); });
        return usada;
    });
    connectGuarded(cmbRecipienteIndustrial, &QComboBox::activated, this, [this](int i) {
        produtoEmProducao.moveRecipiente(i);
        cmbRecipienteIndustrialCloseUp();
    });
}

// ---------------------------------------------------------------------------- keystrokes

bool TF_ImpressaoEtiquetas::Edit2KeyDown(QKeyEvent* key) {
    ctx.teclaPressionada = key->key();
    if (ehEnter(key) && IdentificaProdutoPorBarra()) {
        LeBarraGTIN(produtoEmProducao.codigoEAN13Lido);
        TimerLeitorUSB->stop();
    }
    return false;
}

bool TF_ImpressaoEtiquetas::Edit2KeyPress(QKeyEvent* key) {
    // Keys that type nothing (arrows, function keys) are the field's own business.
    const QString texto = key->text();
    if (texto.isEmpty() && !ehEnter(key))
        return false;
    const QChar c = texto.isEmpty() ? QChar(u'\r') : texto.at(0);
    const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');

    // In barcode mode only digits reach the field; they make up the GTIN.
    if (IdentificaProdutoPorBarra()) {
        if (!digito)
            return true;
        produtoEmProducao.codigoEAN13Lido += c;
    }
    // A QR code comes between "=" and "&".
    if (c == QLatin1Char('=') && produtoEmProducao.codigoProtudoEtiquetaInterna.isEmpty()) {
        produtoEmProducao.v_lerQRCODE = true;
        produtoEmProducao.v_utilizaQRCODE = true;
    } else if (c == QLatin1Char('&')) {
        produtoEmProducao.v_lerQRCODE = false;
    }
    if (digito && (produtoEmProducao.v_lerQRCODE || !produtoEmProducao.v_utilizaQRCODE))
        produtoEmProducao.codigoProtudoEtiquetaInterna += c;

    if (!ehEnter(key))
        return false;
    // An internal label: its product is entered, unless the box already holds
    // labels of another product.
    if (const auto interna = devices::DecodificaEtiquetaInterna(produtoEmProducao.codigoProtudoEtiquetaInterna)) {
        const QString produto = QString::number(interna->codigoProduto);
        if (!produtoEmProducao.etiquetaInterna.isEmpty() && produtoEmProducao.etiquetaInterna.first().CODIGO_PRODUTO != interna->codigoProduto) {
            ExibeMensagemPadrao(QStringLiteral("Etiqueta pertence ao produto (") + produto +
                                    QStringLiteral("), diferente do produto da produção!"),
                                20, false);
            Edit2->setText(QString::number(produtoEmProducao.etiquetaInterna.first().CODIGO_PRODUTO, 'f', 0));
            produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
            return true;
        }
        Edit2->setText(produto);
        Edit2Exit();
        produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
        return true;
    }
    if (podeFocar(AdrockSpinEdit1))
        AdrockSpinEdit1->setFocus();
    else
        Edit2Exit();
    return true;
}

void TF_ImpressaoEtiquetas::Edit2Change() {
    modo.suspendePesagem(station::ModoEstacao::Motivo::EdicaoProduto);
    cbDataFixa->setChecked(false);
    if (parametroPeriferico.trocarProdBalancaZerada == 1) {
        BitBtn3->setEnabled(false);
        LedConfirma->setOn(false);
        ctx.Nova_Pesagem = false;
    }
    LimpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer() {
    // A scan ends with Enter within 200 ms of its first character; anything slower
    // was typed by hand and is thrown away, with what was collected from it.
    if (IdentificaProdutoPorBarra()) {
        produtoEmProducao.codigo_produto_old.clear();
        produtoEmProducao.codigoEAN13LidoOld.clear();
        produtoEmProducao.codigoEAN13Lido.clear();
        produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
        Edit2->clear();
    }
    TimerLeitorUSB->stop();
}

// ---------------------------------------------------------------------------- GTIN-13

void TF_ImpressaoEtiquetas::LeBarraGTIN(const QString& codigo) {
    if (codigo.isEmpty())
        return;
    struct Fim {
        QString& lido;
        ~Fim() { lido.clear(); }
    } fim{produtoEmProducao.codigoEAN13Lido};

    db::Query q;
    q.setSql(station::sql::produtoGtin13());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
    q.paramByName(QStringLiteral("codigo_ean")).setAsString(codigo);
    q.open();
    if (!q.isEmpty()) {
        if (Edit2->text().trimmed().isEmpty())
            produtoEmProducao.codigoEAN13LidoOld.clear();
        Edit2->setText(q.fieldByName(QStringLiteral("codigo_produto")).asString());
        if (produtoEmProducao.codigoEAN13LidoOld != codigo)
            produtoEmProducao.codigoEAN13LidoOld.clear();
        produtoEmProducao.codigoEAN13Lido = codigo;
        Edit2Exit();
        produtoEmProducao.codigoEAN13LidoOld = codigo;
        return;
    }
    Edit2->clear();
    paraPesagem();
    MensagemEstacao(QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."), 15);
    Label17->clear();
    mostraLote(QString());
    Label16->clear();
    Edit2Exit();
    if (podeFocar(Edit2))
        Edit2->setFocus();
    produtoEmProducao.codigoEAN13LidoOld.clear();
}

// ---------------------------------------------------------------------------- serial reader

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString& pacote) {
    b_Liga->setChecked(false);
    Edit2->clear();
    Label5->clear();
    AdrockSpinEdit1->setValue(0);
    produtoEmProducao.DadosEntrada = pacote.trimmed();
    struct Fim {
        QString& dados;
        ~Fim() { dados.clear(); }
    } fim{produtoEmProducao.DadosEntrada};
    if (produtoEmProducao.DadosEntrada.isEmpty())
        return;
    // Readers pad with NULs; the reader's own port drops them while the code is used.
    devices::SerialPort* porta = devices()->ComPortLeitor;
    porta->setDiscardNull(true);
    struct Libera {
        devices::SerialPort* p;
        ~Libera() {
            try {
                if (p->connected())
                    p->clearBuffers();
            } catch (...) {
            }
            p->setDiscardNull(false);
        }
    } libera{porta};
    RecebePacoteLeitor();
}

void TF_ImpressaoEtiquetas::RecebePacoteLeitor() {
    if (produtoEmProducao.DadosEntrada.isEmpty() || !Edit2->isEnabled())
        return;
    if (IdentificaProdutoPorBarra()) {
        produtoEmProducao.codigo_produto_old.clear();
        LeBarraGTIN(produtoEmProducao.DadosEntrada);
        TimerLeitorUSB->stop();
    } else {
        Edit2->setText(produtoEmProducao.DadosEntrada.trimmed());
        Edit2Exit();
    }
}

// ---------------------------------------------------------------------------- order label

bool TF_ImpressaoEtiquetas::edtEtiquetaKeyPress(QKeyEvent* key) {
    if (!ehEnter(key))
        return false;
    // Enter hands over to the product field; leaving this one reads the label.
    if (podeFocar(Edit2))
        Edit2->setFocus();
    else
        edtEtiquetaExit();
    return true;
}

void TF_ImpressaoEtiquetas::edtEtiquetaExit() {
    const QString texto = edtEtiqueta->text().trimmed();
    if (texto.isEmpty())
        return;
    QScopedValueRollback<bool> saindo(m_saindoEtiqueta, true);
    auto naoLocalizada = [this] {
        ExibeMensagemPadrao(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"), 15, false);
        Habilita_Desabilita_Botoes(false);
        edtEtiqueta->clear();
    };

    // 1. kind, order and product of the label
    const devices::EtiquetaOrdem etiqueta = devices::DivideEtiquetaOrdem(texto);
    const auto numero = devices::NumeroOrdem(etiqueta.ordem);
    if (!numero) {
        naoLocalizada();
        return;
    }

    // 2./3. what the order makes at this process
    const auto achada = produtoEmProducao.buscaOP(
        *numero, m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0, etiqueta.tipo,
        etiqueta.codigoProduto);
    if (!achada) {
        naoLocalizada();
        return;
    }

    // 4. the product enters
    double ordem = *numero;
    if (Edit2->isEnabled()) {
        ordem = achada->idTabelaPcp;
        QString produto = achada->codigoProduto;
        if (achada->processoAgrupado) {
            // Grouped processes make the product whose sheet uses this one as raw material.
            db::Query q;
            q.setSql(station::sql::produtoDaFichaTecnica());
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(produto);
            q.open();
            produto = q.isEmpty() ? QString() : q.field(0).asString();
        }
        if (Edit2->text() != produto) {
            Edit2->setText(produto);
            Edit2Exit();
        }
    }

    // 5. the order of the label is the one worked on
    if (!ordemSelecionada.localiza(ordem)) {
        naoLocalizada();
        return;
    }
    {
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(ordemSelecionada.atual());
    }
    edtEtiqueta->clear();
}

void TF_ImpressaoEtiquetas::TimerEtiquetaLidaTimer() {
    pnlEtiquetaExpedida->setVisible(false);
    TimerEtiquetaLida->stop();
}
