/*
 * Shows a caught exception in a modal window and keeps two texts: the operator's in Memo1 and the
 * original in sMensagemTecnica. Translate() sorts the errors: a SilentStop shows nothing, a lost
 * connection is shown directly, a CTB_ONLINE text goes to contabilizacaoOnline(), and the rest
 * pass through a translating query. showTranslated() then fills, sizes and centres the window
 * before it blocks in execModal(). sMensagemTecnica has to be set before that call, because the
 * copy command reads it while the window is open.
 */
#include "ui/common/TF_Erro.h"

#include "ui/common/FormParts.h"
#include "core/SilentStop.h"
#include "db/Database.h"
#include "db/Query.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

TF_Erro* F_Erro = nullptr;

namespace {
// Also the lower bound of the size that ajustaAoTexto() computes, so a short text does not shrink
// the window below it.
const QSize kTamanhoInicial(560, 240);
}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Erro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral(
        "TF_Erro { background: white; }"
        "#frame { background: white; border: 1px solid #b0b0b0; }"
        "#header { background: #b3261e; color: white; font-weight: 600; padding: 6px 10px; }"
        "QPlainTextEdit { border: none; background: white; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 10);
    layout->setSpacing(8);
    // The window is frameless and has no title bar; this label stands in for it.
    auto* header = new QLabel(QStringLiteral("Erro"), frame);
    header->setObjectName(QStringLiteral("header"));
    layout->addWidget(header);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(14, 6, 14, 0);
    body->setSpacing(14);
    auto* icon = new QLabel(frame);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    body->addWidget(icon);

    Memo1 = new QPlainTextEdit(frame);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumSize(460, 140);
    QFont f = Memo1->font();
    f.setPointSize(f.pointSize() + 3);
    Memo1->setFont(f);
    // Replaces the editor's built-in menu with a signal, which opens PopupMenu1 below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    body->addWidget(Memo1, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(14, 0, 14, 0);
    buttons->addStretch(1);
    SpeedButton1 = new QToolButton(frame);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setMinimumWidth(100);
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(Fechar1);  // Enter closes while the dialog is open
    addAction(Copiarinformaestcnicas1);

    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { accept(); });
    ui::connectGuarded(Fechar1, &QAction::triggered, this, [this] { accept(); });
    ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
    resize(kTamanhoInicial);
}

QString TF_Erro::messageOf(const std::exception& e) {
    if (auto* dbe = dynamic_cast<const db::DbError*>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

void TF_Erro::Translate(QObject* sender, const std::exception& e) {
    if (dynamic_cast<const core::SilentStop*>(&e))
        return;
    const QString message = messageOf(e);
    try {
        if (auto* lost = dynamic_cast<const db::ConnectionLost*>(&e)) {
            // Nothing to ask the database: the operator gets the plain text, support
            // the driver's words.
            sMensagemTecnica = lost->driverText();
            showTranslated(lost->message());
            return;
        }
        if (message.contains(QStringLiteral("CTB_ONLINE"))) {
            contabilizacaoOnline();
            return;
        }
        sMensagemTecnica = message;
        // Starts as the original text, so a failed query, an empty result or a blank translation
        // leaves that text to be shown.
        QString shown = message;
        // When the database cannot translate (connection gone, package missing) the
        // operator still sees the error's own text.
        try {
            db::Query q(databaseName);
            q.addLine(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
            // The message is bound as a parameter, so quotes inside it do not end a literal in the
            // SQL.
            q.paramByName(QStringLiteral("1")).setAsString(message);
            q.open();
            if (!q.isEmpty() && !q.fieldByName(QStringLiteral("mensagem")).asString().trimmed().isEmpty())
                shown = q.fieldByName(QStringLiteral("mensagem")).asString();
        } catch (...) {
        }
        // Stands outside the inner try on purpose: a failure to show the window is logged below
        // rather than swallowed by the empty catch.
        showTranslated(shown);
    } catch (const std::exception& again) {
        qWarning("error dialog failed: %s (original: %s)", again.what(), e.what());
    } catch (...) {
        qWarning("error dialog failed (original: %s)", e.what());
    }
}

void TF_Erro::showTranslated(const QString& message) {
    // Refilling Memo1 now would replace the text being read. The second window is not visible yet,
    // so the recursive call goes straight on to show it, and it can live on the stack because the
    // call returns after it closes.
    if (isVisible()) {
        // Another error while this one is on screen: show it in a window of its own.
        TF_Erro other(parentWidget());
        other.databaseName = databaseName;
        other.sMensagemTecnica = sMensagemTecnica;
        other.showTranslated(message);
        return;
    }
    Memo1->setPlainText(message);
    ajustaAoTexto();
    // Centring comes after the resize, because the position depends on the final size.
    ui::centreOnScreen(this);
    SpeedButton1->setFocus();
    ui::execModal(this);
}

// A long text makes the window taller (and then wider), up to the screen, before it
// shows; beyond that the text scrolls.
void TF_Erro::ajustaAoTexto() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect tela = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // A window not shown yet may lack its style sheet and fonts; polishing it and activating the
    // layout make the measurements below match what will be painted.
    ensurePolished();
    layout()->activate();
    const QFontMetrics fm(Memo1->font());
    // With a document margin of 4 and a frame width of 0 this gives 8 + 0 + 24 = 32 pixels.
    const int margemTexto = 2 * int(Memo1->document()->documentMargin()) + 2 * Memo1->frameWidth() + 24;
    // Measures the wrapped text in a rectangle so tall that its height sets no practical limit.
    auto alturaTexto = [&](int largura) {
        return fm.boundingRect(QRect(0, 0, largura - margemTexto, 1 << 20), Qt::TextWordWrap,
                               Memo1->toPlainText()).height() + margemTexto;
    };
    // What the window adds around the text area.
    const QSize borda = (minimumSizeHint() - Memo1->minimumSize()).expandedTo(QSize(0, 0));
    // If the window adds 30 pixels in width, the start is max(460, 560 - 30) = 530.
    int largura = std::max(Memo1->minimumWidth(), kTamanhoInicial.width() - borda.width());
    // The limit is never below the starting width, even on a narrow screen.
    const int larguraMaxima = std::max(largura, tela.width() - borda.width());
    const int alturaMaxima = tela.height() - borda.height();
    // Wider lines wrap less and need less height. From 530 the width goes to 610, 690 and so on,
    // with the last step cut to the limit, until the text fits or the limit is reached.
    while (alturaTexto(largura) > alturaMaxima && largura < larguraMaxima)
        largura = std::min(larguraMaxima, largura + 80);
    // With 100 pixels of surroundings and a screen 1000 high, the range is 140 to 900: a text of
    // 50 gets 140, one of 300 gets 300, and one of 1200 gets 900 and scrolls.
    const int altura = std::min(alturaMaxima, std::max(kTamanhoInicial.height() - borda.height(), alturaTexto(largura)));
    resize(QSize(largura, altura) + borda);
}

void TF_Erro::contabilizacaoOnline() {
    auto run = [this](const QString& line) {
        db::Query q(databaseName);
        q.addLine(line);
        q.execSql();
    };
    // Keeps the first failure while the later stages still run; failures after it are dropped,
    // since the first is closest to the cause.
    std::exception_ptr failure;
    // Record the inconsistencies of the failed movement.
    try {
        run(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        auto window = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(nullptr, databaseName);
        // Closing and opening again makes the query read the rows just recorded; refresh() follows
        // so that the window shows them, and without rows no window opens.
        window->Q_Inconsistencia.close();
        window->Q_Inconsistencia.open();
        window->refresh();
        if (!window->Q_Inconsistencia.isEmpty())
            ui::execModal(window.get());
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The reset runs whatever happened above: the package state and the table are
    // emptied for the next movement.
    try {
        run(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"));
        run(QStringLiteral("DELETE FROM kaldo_fis.inconsistencia_contabilizacao"));
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            const QString m = messageOf(e);
            // Translate() would send a CTB_ONLINE text back to this method, which could repeat
            // without end, so such a text is shown directly, untranslated.
            if (!m.contains(QStringLiteral("CTB_ONLINE")))
                Translate(this, e);
            else
                sMensagemTecnica = m, showTranslated(m);
        }
    }
}

// Takes the shown text from Memo1, so the copy matches what the operator sees. A message with line
// breaks makes the result longer than five lines.
QString TF_Erro::informacoesTecnicas() const {
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
        .join(QLatin1Char('\n'));
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(informacoesTecnicas());
}
