/*
 * Takes a quantity from the operator and hands it to the station, whose worker prints the labels.
 * The station is reached through optional callbacks in m_estacao, and the worker is fetched
 * through trabalho whenever it is needed. FormShow switches multiple-label mode on and loads the
 * company's maximum; encerraFechamento switches the mode off. A close during a run asks the worker
 * to end and waits on the m_espera timer instead of blocking, with m_fechando holding off new
 * prints and further closes.
 */
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"

#include "core/SilentStop.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"
#include "ui/common/TNumEdit.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCR = QStringLiteral("\r");

QStringList sqlParametros() {
    return {
        QStringLiteral("SELECT /* 6447 */ P.QUANTIDADE_MAX_ETIQ_MULTIPLA"),
        QStringLiteral("  FROM KALDO_PCP.PARAMETROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
}

QFont tamanho(QFont f, int pontos, bool negrito = true) {
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// How long a close waits between looks at the worker it asked to stop.
constexpr int kEsperaMs = 50;

}  // namespace

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget* parent) : TFilter5(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));

    SpeedButton2->setText(QStringLiteral("&Imprimir"));
    SpeedButton1->setText(QStringLiteral("&Cancela"));
    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Sair do programa"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Tab reaches the button but a click does not take the focus, so clicking Sair does not itself
    // leave nedQtdEtq and start its check.
    B_Sair->setFocusPolicy(Qt::TabFocus);
    ToolBar1->addWidget(B_Sair);
    for (QToolButton* b : {SpeedButton2, SpeedButton1, B_Sair})
        b->setFont(tamanho(b->font(), 14));
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    // The hidden menu: Enter prints, Esc cancels the run (it does not close the window).
    Imprimir1 = new QAction(QStringLiteral("Imprimir"), this);
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    Imprimir1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {Imprimir1, Cancela1}) {
        // Adding the action to the window makes its shortcuts work without a visible menu,
        // whichever child has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    ui::connectGuarded(Imprimir1, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { SpeedButton1Click(); });

    // Read from a metre away: a large quantity, a thick gauge, a large count.
    auto* corpo = new QVBoxLayout(ClientArea);
    corpo->setContentsMargins(16, 12, 16, 8);
    corpo->setSpacing(10);
    auto* linha = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Quantidade"), ClientArea);
    rotulo->setObjectName(QStringLiteral("Label1"));
    rotulo->setFont(tamanho(rotulo->font(), 22));
    nedQtdEtq = new TNumEdit(ClientArea);
    nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
    nedQtdEtq->setDecimals(0);
    nedQtdEtq->setShowSeparator(false);
    nedQtdEtq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nedQtdEtq->setFont(tamanho(nedQtdEtq->font(), 40));
    nedQtdEtq->setMinimumWidth(220);
    rotulo->setBuddy(nedQtdEtq);
    linha->addWidget(rotulo);
    linha->addWidget(nedQtdEtq, 1);
    corpo->addLayout(linha);

    Label2 = new QLabel(ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tamanho(Label2->font(), 16));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setMinimumHeight(40);
    corpo->addWidget(Label2);

    Gauge1 = new QProgressBar(ClientArea);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // One empty step: a range of 0 to 0 would show Qt's busy animation instead.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setMinimumHeight(44);
    Gauge1->setFont(tamanho(Gauge1->font(), 16));
    Gauge1->setAlignment(Qt::AlignCenter);
    corpo->addWidget(Gauge1);

    BarEtiquetas = new QStatusBar(this);
    BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
    BarEtiquetas->setSizeGripEnabled(false);
    BarEtiquetas->setFont(tamanho(BarEtiquetas->font(), 16));
    MainLayout->addWidget(BarEtiquetas);

    // While hidden or closing, the window does not complain about a quantity the operator is
    // giving up.
    connect(nedQtdEtq, &QLineEdit::editingFinished, this, [this] {
        // The check's own message takes the focus away: that is no second leave.
        if (!m_verificando && isVisible() && !m_fechando)
            ui::guarded(this, [this] { nedQtdEtqExit(); });
    });

    Q_Parametros.setSql(sqlParametros());
    Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA")).setType(db::ParamType::Integer);
    // FormShow reads m_maximo right after open, so it has to be filled from this hook.
    Q_Parametros.afterOpen = [this](db::Query&) { Q_ParametrosAfterOpen(); };

    m_espera = new QTimer(this);
    m_espera->setInterval(kEsperaMs);
    // No worker and a finished worker both end the wait. The timer is stopped before the close
    // goes on, so it does not tick again meanwhile.
    connect(m_espera, &QTimer::timeout, this, [this] {
        auto w = trabalho();
        if (w && !w->processoTerminado())
            return;
        m_espera->stop();
        encerraFechamento();
    });
    // The sizes again as the window's own style: the station screen's style sheet, which
    // sizes all its text, would otherwise win over the fonts above.
    setStyleSheet(QStringLiteral(
        "#Label1 { font-size: 22pt; font-weight: bold; }"
        "#nedQtdEtq { font-size: 40pt; font-weight: bold; }"
        "#Label2, #Gauge1, #BarEtiquetas { font-size: 16pt; font-weight: bold; }"
        "#SpeedButton2, #SpeedButton1, #B_Sair { font-size: 14pt; font-weight: bold; }"));
    resize(sizeHint().expandedTo(QSize(560, 300)));
}

TF_ImpressaoEtiquetaQuantidade::~TF_ImpressaoEtiquetaQuantidade() = default;

// Null when the station gave no callback or has no worker, so callers test the handle before use.
// It is asked for afresh on each call, not kept here.
labels::TGeraEtiquetaTesteira::Handle TF_ImpressaoEtiquetaQuantidade::trabalho() const {
    return m_estacao.trabalho ? m_estacao.trabalho() : nullptr;
}

// FormShow calls this itself before open. A missing company binds null; no row equals null, so the
// result is empty, m_maximo becomes 0 and no limit applies.
void TF_ImpressaoEtiquetaQuantidade::Q_ParametrosBeforeOpen() {
    const QVariant empresa = m_estacao.codigoEmpresa ? m_estacao.codigoEmpresa() : QVariant();
    auto& p = Q_Parametros.paramByName(QStringLiteral("CODIGO_EMPRESA"));
    if (empresa.isNull() || !empresa.isValid())
        p.setValue(QVariant());
    else
        p.setAsInteger(qint64(empresa.toDouble()));
}

// 0 stands for no limit, whether the company has no row or the column holds 0.
void TF_ImpressaoEtiquetaQuantidade::Q_ParametrosAfterOpen() {
    m_maximo = Q_Parametros.isEmpty() ? 0
                                      : Q_Parametros.fieldByName(QStringLiteral("QUANTIDADE_MAX_ETIQ_MULTIPLA")).asFloat();
}

// Resets what a previous show may have left. Closing Q_Parametros first makes open read anew for
// the current company. A maximum of 20 is offered as 20 in the field; without a maximum the field
// keeps its earlier content.
void TF_ImpressaoEtiquetaQuantidade::FormShow() {
    m_fechando = false;
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(true);
    if (m_estacao.multiplasEtiquetas)
        m_estacao.multiplasEtiquetas(true);
    Q_Parametros.close();
    Q_ParametrosBeforeOpen();
    Q_Parametros.open();
    if (m_maximo != 0)
        nedQtdEtq->setValue(m_maximo);
    nedQtdEtq->setFocus();
    nedQtdEtq->selectAll();
}

// Returns just for an acceptable quantity: with a maximum of 20, 20 passes and 21 shows the
// message and then throws through silentStop. Callers therefore need no result, and
// SpeedButton2Click prints nothing after a refusal.
void TF_ImpressaoEtiquetaQuantidade::verificaMaximo() {
    if (m_maximo == 0 || nedQtdEtq->Value() <= m_maximo)
        return;
    m_verificando = true;
    ExibeMensagemPadrao(QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") +
                            QString::number(m_maximo, 'f', 0) + QStringLiteral("!") + kCR +
                            QStringLiteral("Este parâmetro está definido na guia Etiquetas."),
                        15, true);
    m_verificando = false;
    if (isVisible()) {
        nedQtdEtq->setFocus();
        nedQtdEtq->selectAll();
    }
    core::silentStop();
}

void TF_ImpressaoEtiquetaQuantidade::nedQtdEtqExit() { verificaMaximo(); }

// Reached from the button and, through Imprimir1, from Enter. The checks come before anything
// changes: limit, running worker, then a quantity above 0.
void TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click() {
    if (m_fechando)
        return;
    verificaMaximo();
    const auto w = trabalho();
    // One run at a time; the handle of a finished worker does not block the next.
    if (w && !w->processoTerminado()) {
        ExibeMensagemPadrao(QStringLiteral("Processo em andamento !!!") + kCR + kCR + QStringLiteral("Aguarde o encerramento"),
                            25, true);
        core::silentStop();
    }
    const double quantidade = nedQtdEtq->Value();
    // Written as a negation so that NaN is refused along with 0 and negatives.
    if (!(quantidade > 0)) {
        ExibeMensagemPadrao(QStringLiteral("Informe a quantidade de Etiquetas!"), 25, true);
        if (isVisible())
            nedQtdEtq->setFocus();
        core::silentStop();
    }
    Label2->setText(QStringLiteral("Processando Impressão de Etiquetas..."));
    qtde_etiquetas = int(std::trunc(quantidade));
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(true);
    if (m_estacao.ImprimeEtiqueta)
        m_estacao.ImprimeEtiqueta(qtde_etiquetas);
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click() {
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(false);
    // Terminate is a request: until processoTerminado is true a new print is still refused. Esc
    // comes here through Cancela1 even while the button is disabled; without a worker nothing is
    // cancelled.
    if (const auto w = trabalho()) {
        w->Terminate();
        Label2->setText(QStringLiteral("Processo Cancelado"));
    }
}

// close leads through QDialog's reject to done, so this exit also waits for a running worker.
void TF_ImpressaoEtiquetaQuantidade::B_SairClick() { close(); }

bool TF_ImpressaoEtiquetaQuantidade::FormKeyDown(QKeyEvent* key) {
    // Enter and Esc belong to the hidden menu, when its shortcuts did not take them.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Imprimir1->trigger();
        return true;
    case Qt::Key_Escape:
        Cancela1->trigger();
        return true;
    default:
        return false;
    }
}

// Without a running worker the close finishes at once. With one, the call returns without reaching
// QDialog::done, so the window stays up and the event loop keeps the timer going. The result is
// stored because the timer finishes the close later.
void TF_ImpressaoEtiquetaQuantidade::done(int resultado) {
    if (m_fechando)
        return;
    m_resultado = resultado;
    const auto w = trabalho();
    if (w && !w->processoTerminado()) {
        // The label in progress completes; the window goes once the worker has ended.
        w->Terminate();
        m_fechando = true;
        SpeedButton2->setEnabled(false);
        SpeedButton1->setEnabled(false);
        B_Sair->setEnabled(false);
        Label2->setText(QStringLiteral("Aguarde o encerramento"));
        m_espera->start();
        return;
    }
    m_fechando = true;
    encerraFechamento();
}

void TF_ImpressaoEtiquetaQuantidade::encerraFechamento() {
    // Nothing here may keep the window open: the station leaves multiple-label mode.
    try {
        // The station drops its worker before it leaves multiple-label mode; a failure there must
        // not skip the steps below.
        if (m_estacao.esqueceTrabalho)
            m_estacao.esqueceTrabalho();
    } catch (...) {
    }
    if (m_estacao.multiplasEtiquetas)
        m_estacao.multiplasEtiquetas(false);
    m_fechando = false;
    // Calls QDialog's version directly: the window's own done would begin the close again.
    QDialog::done(m_resultado);
}
