#include "ui/common/TF_MensagemPadrao.h"

#include "ui/common/FormParts.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"
#include "ui/common/QuebraLinha.h"
#include "ui/common/TamanhoTexto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblMsg, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnSim = new QPushButton(QStringLiteral("&Sim"), this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = new QPushButton(QStringLiteral("&Não"), this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    for (QPushButton* b : {btnSim, btnNao, btnOk}) {
        b->setMinimumSize(110, 34);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    ui::connectGuarded(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    ui::connectGuarded(btnSim, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    ui::connectGuarded(btnNao, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TF_MensagemPadrao::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Sized to its text before it shows, never while it is being shown.
        ui::ajustaAoTexto(this, {{lblMsg, QSize(420, 1)}});
        ui::centreOnScreen(this);
    }
    QDialog::setVisible(visible);
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The sound plays without waiting; the window's own loop paints the text meanwhile.
    // (Running pending window messages here, in the middle of the show, can leave the
    // window at the size it was created with on a real display.)
    if (DisparaSomErro)
        ui::playErrorSound();
}

namespace {
void exibe(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    auto window = std::make_unique<TF_MensagemPadrao>(QApplication::activeWindow());
    QFont f = window->lblMsg->font();
    if (tamanhoFonte > 0)
        f.setPointSize(tamanhoFonte);
    window->lblMsg->setFont(f);
    // The owner's style sheet (the station screen sizes all its text) must not win.
    window->lblMsg->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(f.pointSize()));
    window->lblMsg->setText(texto.trimmed());
    window->DisparaSomErro = disparaSomErro;
    window->btnSim->hide();
    window->btnNao->hide();
    window->btnOk->show();
    ui::execModal(window.get());
}
}  // namespace

void ExibeMensagemPadrao(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) {
    const QString texto = ui::quebrasDeLinha(mensagem);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // A worker's message: shown by the screen thread while the worker waits.
        QMetaObject::invokeMethod(
            app, [=] { ui::guarded(nullptr, [&] { exibe(texto, tamanhoFonte, disparaSomErro); }); },
            Qt::BlockingQueuedConnection);
        return;
    }
    exibe(texto, tamanhoFonte, disparaSomErro);
}
