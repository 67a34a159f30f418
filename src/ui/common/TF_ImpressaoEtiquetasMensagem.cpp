#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"

#include "ui/common/FormParts.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"
#include "ui/common/QuebraLinha.h"
#include "ui/common/TamanhoTexto.h"
#include "ui/common/KeyPreview.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QSize kMinimoPanel1(560, 140);
}  // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral(
        "#frame { background: white; border: 2px solid #8a8a8a; }"
        "#Panel1 { background: white; padding: 16px; }"
        "QToolButton { min-width: 120px; min-height: 40px; font-size: 14pt; font-weight: 600; "
        "  border: 1px solid #9a9a9a; border-radius: 3px; background: #f3f3f3; }"));
    arquivoSom = ui::errorSoundFile();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 14);
    layout->setSpacing(10);

    Panel1 = new QLabel(frame);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    Panel1->setMinimumSize(kMinimoPanel1);
    layout->addWidget(Panel1, 1);

    Label1 = new QLabel(frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto make = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(frame);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // No answer holds the focus: a scanner's trailing Enter or a stray key must
        // not answer a question. The mouse, Alt+letter and Esc do.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    SpeedButton2 = make("SpeedButton2", QStringLiteral("&Sim"), QStyle::SP_DialogYesButton);
    SpeedButton3 = make("SpeedButton3", QStringLiteral("&Não"), QStyle::SP_DialogNoButton);
    SpeedButton1 = make("SpeedButton1", QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click() {
    resultado = 1;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click() {
    ui::takeFocusAway(this);
    resultado = 6;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click() {
    ui::takeFocusAway(this);
    resultado = 7;
    done(QDialog::Rejected);
}

// Esc, and closing the window by any other way, answer "&Não".
void TF_ImpressaoEtiquetasMensagem::reject() {
    resultado = 7;
    QDialog::reject();
}

void TF_ImpressaoEtiquetasMensagem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ui::guarded(this, [this] { SpeedButton3Click(); });
        return;
    }
    // Enter answers nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void TF_ImpressaoEtiquetasMensagem::setFontColor(QWidget* w, const QColor& color, int pointSize) {
    QFont f = w->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(true);
    w->setFont(f);
    // Style sheets of the window's owner (the station screen sizes all its text) would
    // otherwise win over the font: the message's own size is set the same way.
    w->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold;").arg(f.pointSize()));
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

bool TF_ImpressaoEtiquetasMensagem::Mostra(const QString& texto, bool erro, int tamanhoFonte, bool pergunta,
                                           bool emLabel) {
    const QColor cor = erro ? QColor(Qt::red) : QColor(Qt::blue);
    Label1->clear();
    Panel1->clear();
    QLabel* alvo = emLabel ? Label1 : Panel1;
    setFontColor(alvo, cor, tamanhoFonte);
    alvo->setText(ui::quebrasDeLinha(texto));
    SpeedButton1->setVisible(!pergunta);
    SpeedButton2->setVisible(pergunta);
    SpeedButton3->setVisible(pergunta);
    return ui::execModal(this) == QDialog::Accepted;
}

void TF_ImpressaoEtiquetasMensagem::setVisible(bool visible) {
    if (visible && !isVisible()) {
        resultado = 0;
        Label1->setVisible(!Label1->text().isEmpty());
        // Sized to its text before it shows, never while it is being shown.
        ui::ajustaAoTexto(this, {{Panel1, kMinimoPanel1}, {Label1, QSize(1, 1)}});
        ui::centreOnScreen(this);
    }
    QDialog::setVisible(visible);
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window itself holds the keyboard, no control of it.
    setFocus(Qt::OtherFocusReason);
    // The sound plays without waiting; the window's own loop paints the text meanwhile.
    // (Running pending window messages here, in the middle of the show, can leave the
    // window at the size it was created with on a real display.)
    ui::playErrorSound(arquivoSom);
}
