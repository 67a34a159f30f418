/*
 * Reads piece labels into the station's list, one code at a time. Hand typing, a keyboard reader
 * and a serial reader all end in the text of edtCodBarManual; leaving the field or receiving a
 * packet runs edtCodBarManualExit, which has validaCodigo check the code and append it to qEtq. A
 * refusal shows its message and then unwinds as a SilentStop, so no check needs a return value.
 * FormShow decides which input is open, and vIdItemTabelaPCP must be set before the first code,
 * since codes are compared with it. The list's afterPost handler is borrowed until destruction.
 */
#include "corrections/TF_ImpressaoEtiquetaConferencia.h"

#include "core/SilentStop.h"
#include "db/Query.h"
#include "db/Services.h"
#include "devices/DataPacket.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace {

// Positions of the code as a whole number; a position that is not one is an error
// for the error dialog, as any conversion fault.
qint64 inteiro(const QString& texto) {
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto).toStdString());
    return v;
}

// Does not return: silentStop throws after the message. The checks in validaCodigo rely on this,
// since nothing else after a failed test stops the code from being added.
void mensagem(const QString& texto) {
    ExibeMensagemPadrao(texto, 20, false);
    core::silentStop();
}

}  // namespace

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(db::Query& etiquetas, Estacao estacao,
                                                                 QWidget* parent)
    : TFilter5(parent), qEtq(etiquetas), m_estacao(std::move(estacao)) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    setWindowTitle(QStringLiteral("Etiquetas Lidas"));
    // Only the window's own buttons end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SpeedButton2->setText(QStringLiteral("&F5 - OK"));
    SpeedButton1->setText(QStringLiteral("&ESC - Cancela"));

    auto* g = new QGridLayout(ClientArea);
    edtCodBarManual = new QLineEdit(ClientArea);
    edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
    edtCodBarManual->setMaxLength(60);
    edtCodBarManual->setReadOnly(true);
    edtCodBarManual->setBackgroundRole(QPalette::Button);
    edtCodBarManual->installEventFilter(this);
    // setText does not emit textEdited, so the handler does not call itself, but it moves the
    // cursor to the end; hence the saved position.
    connect(edtCodBarManual, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString alto = t.toUpper();
        if (alto != t) {
            const int pos = edtCodBarManual->cursorPosition();
            edtCodBarManual->setText(alto);
            edtCodBarManual->setCursorPosition(pos);
        }
    });
    auto* rotulo = new QLabel(QStringLiteral("Etiqueta "), ClientArea);
    rotulo->setBuddy(edtCodBarManual);
    g->addWidget(rotulo, 0, 0);
    g->addWidget(edtCodBarManual, 0, 1, 1, 3);

    DTVEtq = new QTableView(ClientArea);
    DTVEtq->setObjectName(QStringLiteral("DTVEtq"));
    m_modelo = new QueryTableModel(DTVEtq);
    m_modelo->setColumns({QStringLiteral("CODBAR_ETIQUETA")}, {QStringLiteral("Código de Barras")});
    DTVEtq->setModel(m_modelo);
    DTVEtq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DTVEtq->horizontalHeader()->setStretchLastSection(true);
    DTVEtq->verticalHeader()->setVisible(false);
    DTVEtq->setMinimumSize(420, 260);
    g->addWidget(DTVEtq, 1, 0, 1, 4);

    lblLidas = new QLabel(QStringLiteral("000"), ClientArea);
    lblLidas->setObjectName(QStringLiteral("lblLidas"));
    lblLidas->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    g->addWidget(new QLabel(QStringLiteral("Lidas"), ClientArea), 2, 2, Qt::AlignRight);
    g->addWidget(lblLidas, 2, 3);

    ComPortLeitor = new devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new devices::DataPacket(this);
    ui::connectGuarded(DataPacketLeitor, &devices::DataPacket::packet, this,
                       &TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket);

    TimerLeitorUSB = new QTimer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(1000);
    ui::connectGuarded(TimerLeitorUSB, &QTimer::timeout, this, &TF_ImpressaoEtiquetaConferencia::TimerLeitorUSBTimer);

    resize(sizeHint().expandedTo(QSize(460, 420)));

    // Every post to the list refreshes the count, while the window lives.
    m_afterPostAnterior = qEtq.afterPost;
    // The earlier handler is replaced, not chained: it does not run while the window exists.
    qEtq.afterPost = [this](db::Query&) { qEtqAfterPost(); };
}

// Puts the station's handler back; a later post would otherwise call into a destroyed window. The
// port is closed here too, for a window destroyed without passing through done.
TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia() {
    qEtq.afterPost = m_afterPostAnterior;
    devices::FechaPorta(ComPortLeitor);
}

// Chooses the input from the terminal's parameters. Without a serial port the field is open for
// typing. With reader type S the text comes from packets and the field is read-only. With another
// type the field is writable, because a keyboard reader types into it, but it keeps the button
// colour.
void TF_ImpressaoEtiquetaConferencia::FormShow() {
    vConfirmado = 0;
    parametroPeriferico = devices::CarregaParametrosPeriferico(
        m_estacao.codigoEmpresa, m_estacao.nomeTerminal.isEmpty() ? db::ObtemNomeTerminal() : m_estacao.nomeTerminal, 0);
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        edtCodBarManual->setReadOnly(false);
        edtCodBarManual->setBackgroundRole(QPalette::Base);
    } else {
        const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
        if (serial) {
            try {
                devices::AbrePortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
            } catch (...) {
                // A reader that cannot be opened leaves the window usable by hand.
            }
        }
        edtCodBarManual->setReadOnly(serial);
        edtCodBarManual->setBackgroundRole(QPalette::Button);
    }
    PlayerOK1File = ui::okSoundFile();
    PlayerOK1Enabled = !PlayerOK1File.isEmpty() && QFileInfo(PlayerOK1File).isFile();
    // Pending window messages run once the window is up, not in the middle of its show.
    m_mostrando = true;
    AtualizaResumoEtiquetas();
    m_mostrando = false;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TF_ImpressaoEtiquetaConferencia::FormActivate() { QApplication::processEvents(); }

bool TF_ImpressaoEtiquetaConferencia::FormKeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_F5) {
        SpeedButton2Click();
        return true;
    }
    // Esc closes at once: no question and the pieces stay as they were.
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

// QDialog's accept and reject both end here, so timer, sound and port are shut down whichever of
// them closes the window.
void TF_ImpressaoEtiquetaConferencia::done(int r) {
    FormClose();
    TFilter5::done(r);
}

void TF_ImpressaoEtiquetaConferencia::FormClose() {
    PlayerOK1Enabled = false;
    TimerLeitorUSB->stop();
    devices::FechaPorta(ComPortLeitor);
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton2Click() {
    vConfirmado = 1;
    TFilter5::SpeedButton2Click();
}

// Asks just when there are labels to lose. Answering no keeps the window open; yes has the station
// zero its pieces. The rows of qEtq are not deleted here.
void TF_ImpressaoEtiquetaConferencia::SpeedButton1Click() {
    if (qEtq.active() && !qEtq.isEmpty()) {
        if (!ui::question(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"),
                          windowTitle(), this))
            return;
        if (m_estacao.zeraPecas)
            m_estacao.zeraPecas();
    }
    TFilter5::SpeedButton1Click();
}

// Sees the field's events before the field does. A consumed key stops here, while a focus loss is
// checked and then still passed on, because QLineEdit needs it for its own state.
bool TF_ImpressaoEtiquetaConferencia::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtCodBarManual) {
        if (event->type() == QEvent::KeyPress) {
            bool consumido = false;
            ui::guarded(this, [&] { consumido = edtCodBarManualKeyPress(static_cast<QKeyEvent*>(event)); });
            if (consumido)
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            ui::guarded(this, [this] { edtCodBarManualExit(); });
        }
    }
    return TFilter5::eventFilter(watched, event);
}

// A QR text arrives as single keys. The = starts the collection and clears what came before it,
// digits are gathered up to 22, and & ends it. For x=0000004711000008150001& the field ends up
// holding the 22 digits after the =. While digits are collected other keys are consumed, but Enter
// is let through.
bool TF_ImpressaoEtiquetaConferencia::edtCodBarManualKeyPress(QKeyEvent* key) {
    // The second runs from the first key and later keys do not extend it, so a plain code must be
    // complete before it runs out.
    if (parametroPeriferico.TipoLeitor != QLatin1String("S") && !TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();
    const QString t = key->text();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (t == QLatin1String("=") && v_QRCODE.isEmpty()) {
        v_lerQRCODE = true;
        v_QRCODE.clear();
        edtCodBarManual->clear();
        return true;
    }
    if (t == QLatin1String("&"))
        v_lerQRCODE = false;
    else if (v_lerQRCODE && t.size() == 1 && t.at(0).isDigit() && v_QRCODE.size() < 22)
        v_QRCODE += t;
    if (v_QRCODE.size() == 22) {
        edtCodBarManual->setText(v_QRCODE);
        return !enter;
    }
    // While the QR code's digits are collected the field shows only them.
    if (v_lerQRCODE && !enter) {
        edtCodBarManual->setText(v_QRCODE);
        return true;
    }
    return false;
}

// Clears text that was not completed in time. The timer repeats by default, so it is stopped here
// and starts again with the next key.
void TF_ImpressaoEtiquetaConferencia::TimerLeitorUSBTimer() {
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        edtCodBarManual->clear();
    TimerLeitorUSB->stop();
}

void TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket(const QString& pacote) {
    if (pacote.isEmpty())
        return;
    const QString valor = db::ValorAposIgual(pacote);
    edtCodBarManual->setText(valor.isEmpty() ? pacote : valor);
    const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
    if (serial)
        ComPortLeitor->setDiscardNull(true);
    // The destructor runs on every exit, also when the check throws. Bytes that arrived meanwhile,
    // for example while a message was open, are dropped so they are not read as the next code. An
    // exception leaving a destructor would end the program, hence the catch.
    struct Libera {
        devices::SerialPort* p;
        bool serial;
        ~Libera() {
            if (!serial)
                return;
            try {
                if (p->connected())
                    p->clearBuffers();
            } catch (...) {
            }
            p->setDiscardNull(false);
        }
    } libera{ComPortLeitor, serial};
    edtCodBarManualExit();
}

void TF_ImpressaoEtiquetaConferencia::edtCodBarManualExit() {
    // A message window taking the focus leaves the field once more: that is no new code.
    if (m_validando)
        return;
    // Cleared before the empty test, so leaving an empty field also ends a half-read QR code.
    v_QRCODE.clear();
    v_lerQRCODE = false;
    const QString codigo = edtCodBarManual->text().trimmed();
    if (codigo.isEmpty())
        return;
    m_validando = true;
    // Whatever the outcome, the field is ready for the next piece.
    struct Fim {
        TF_ImpressaoEtiquetaConferencia* w;
        // The field is emptied before AtualizaResumoEtiquetas, which processes pending events, so
        // a focus loss delivered there finds no code and returns. Errors are swallowed because
        // this may run while another exception is on its way out.
        ~Fim() {
            w->m_validando = false;
            try {
                w->TimerLeitorUSB->stop();
                w->edtCodBarManual->clear();
                w->AtualizaResumoEtiquetas();
                if (w->m_estacao.esqueceDigitosLidos)
                    w->m_estacao.esqueceDigitosLidos();
                if (w->isVisible() && w->edtCodBarManual->isEnabled() && !w->edtCodBarManual->hasFocus())
                    w->edtCodBarManual->setFocus();
            } catch (...) {
            }
        }
    } fim{this};
    // A refusal was told to the operator; the window stays open with its list.
    try {
        // A SilentStop ends here; the conversion error from inteiro travels on to the guard around
        // the caller.
        validaCodigo(codigo);
    } catch (const core::SilentStop&) {
    }
}

// The checks run in a fixed order and the first failure ends the call; the row is added when all
// have passed. A code is 10 + 8 + 4 positions: 0000004711 00000815 0001 gives item 4711 and
// product 815. Ten digits can exceed 32 bits, hence qint64, yet a double still holds them exactly.
void TF_ImpressaoEtiquetaConferencia::validaCodigo(const QString& codigo) {
    const auto jaLida = [this, &codigo] {
        if (!qEtq.active() || qEtq.isEmpty())
            return false;
        const int atual = qEtq.recNo();
        qEtq.disableControls();
        bool achou = false;
        for (qEtq.first(); !qEtq.eof(); qEtq.next())
            if (qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).asString() == codigo) {
                achou = true;
                break;
            }
        qEtq.moveTo(atual);
        qEtq.enableControls();
        return achou;
    };

    // 1.-2.
    if (codigo.size() != 22)
        mensagem(QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!"));
    if (jaLida())
        mensagem(QStringLiteral("Etiqueta já Lida!"));
    // 3.
    const qint64 item = inteiro(codigo.mid(0, 10));
    const qint64 produto = inteiro(codigo.mid(10, 8));
    inteiro(codigo.mid(18, 4));
    // 4. the list holds the pieces of one product
    if (qEtq.active() && !qEtq.isEmpty()) {
        // One row stands for the whole list, as a different product is refused before it is added.
        // A stored product of 0 sets no restriction.
        const double atual = qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asFloat();
        if (atual > 0 && double(produto) != atual)
            mensagem(QStringLiteral("Etiqueta pertence ao produto (") + codigo.mid(10, 8) +
                     QStringLiteral("), diferente do produto da produção!"));
    }
    // 5.
    if (double(item) != vIdItemTabelaPCP)
        mensagem(QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !"));
    // 6.
    db::Query q;
    // LEFT JOIN keeps a label that is in no box yet; an inner join would drop it and it would be
    // reported as not found.
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ EI.*, LE.NUMERO_CAIXA"),
        QStringLiteral("  FROM KALDO_PCP.ETIQUETA_INTERNA EI"),
        QStringLiteral("  LEFT JOIN KALDO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = EI.ID_LOTE_ENTRADA"),
        QStringLiteral(" WHERE EI.CODIGO_BARRA = :codigo_barra"),
    });
    q.paramByName(QStringLiteral("codigo_barra")).setAsString(codigo);
    q.open();
    if (q.isEmpty())
        mensagem(QStringLiteral("Etiqueta Interna não encontrada!"));
    // Null or 0 means the label is still free; another value names the box that holds it.
    const auto caixa = q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA"));
    if (!caixa.isNull() && caixa.asFloat() != 0)
        mensagem(QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") +
                 q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString() + QStringLiteral(")!"));
    // 7.
    if (jaLida())
        mensagem(QStringLiteral("Etiqueta já Lida!"));
    if (!qEtq.active())
        qEtq.open();
    qEtq.append();
    // The trimmed code: a reader's line end would otherwise stay in the list.
    qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(codigo);
    qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(double(produto));
    qEtq.fieldByName(QStringLiteral("ID")).setAsFloat(q.fieldByName(QStringLiteral("ID_ETIQUETA_INTERNA")).asFloat());
    qEtq.post();
    // The row is already posted, so a sound failure must not look like a refused label.
    try {
        if (PlayerOK1Enabled)
            ui::soundPlayer()->play(PlayerOK1File);
        else
            ui::soundPlayer()->beep();
    } catch (...) {
    }
}

void TF_ImpressaoEtiquetaConferencia::qEtqAfterPost() { AtualizaResumoEtiquetas(); }

// Pads to three digits: 7 shows as 007, 1234 stays 1234. A closed list counts as 0. Pending events
// are processed so the screen follows at once, which means other handlers may run inside this
// call.
void TF_ImpressaoEtiquetaConferencia::AtualizaResumoEtiquetas() {
    const int lidas = qEtq.active() ? qEtq.recordCount() : 0;
    lblLidas->setText(QStringLiteral("%1").arg(lidas, 3, 10, QLatin1Char('0')));
    m_modelo->reload(qEtq);
    if (!m_mostrando)
        QApplication::processEvents();
}
