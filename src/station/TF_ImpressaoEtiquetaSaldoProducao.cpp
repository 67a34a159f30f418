/*
 * Shows a small modeless window with an order's balance and keeps it current by polling. Each tick
 * stops the timer, copies the order and product keys from the borrowed details query into the
 * window's own query and opens it; the afterOpen hook then writes the labels, and the timer
 * restarts only if the window is still visible. Opening takes the same path once before the window
 * shows, with m_abrindo standing in for visibility, so that the first placement works from the
 * size of real figures. Hiding the window stops the timer.
 */
#include "station/TF_ImpressaoEtiquetaSaldoProducao.h"

#include "station/NumberFormat.h"
#include "station/SaldoProducaoSql.h"
#include "ui/common/Guard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rules match on object names and on the dynamic property "role", so a renamed label or role
// value silently loses its look. The two id rules add only a colour; the font of the totals comes
// from the "total" role.
const char* kStyle = R"(
#F_ImpressaoEtiquetaSaldoProducao { background: #e9edf1; }
QLabel[role="caption"] { color: #4a5866; font-size: 10pt; }
QLabel[role="value"] { color: #10324f; font-size: 13pt; font-weight: 700; }
QGroupBox { background: #ffffff; border: 1px solid #c3cad2; border-radius: 6px;
            margin-top: 14px; padding: 6px; font-weight: 600; color: #2b3a4a; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QLabel[role="total"] { font-family: "DejaVu Sans Mono", monospace; font-size: 22pt; font-weight: 700; }
#dbtProduzida { color: #1f7a3a; }
#dbtFaltaProduzir { color: #b3261e; }
)";

QLabel* valor(const char* name, const char* role, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", role);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel* legenda(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "caption");
    return l;
}

// The label arrives as a child of the dialog; adding it to the group's layout makes the group box
// its parent and owner. The dialog's member pointer to it stays valid.
QGroupBox* grupo(const QString& titulo, QLabel* total, QWidget* parent) {
    auto* g = new QGroupBox(titulo, parent);
    auto* v = new QVBoxLayout(g);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(total);
    return g;
}

}  // namespace

// Builds the controls and prepares the query but reads nothing. The first open comes from
// setVisible, and the timer stays stopped until showEvent.
TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(const db::Query* detalhes, QWidget* parent)
    : QDialog(parent), m_detalhes(detalhes) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
    setWindowTitle(QStringLiteral("Saldo Produção"));
    setModal(false);
    // Informative only: the operator goes on typing and weighing on the station.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QString::fromLatin1(kStyle));

    dbtOrdemProducao = valor("dbtOrdemProducao", "value", this);
    dbtContrato = valor("dbtContrato", "value", this);
    dbtCliente = valor("dbtCliente", "value", this);
    dbtQuantidadeEstimada = valor("dbtQuantidadeEstimada", "value", this);
    dbtProduzida = valor("dbtProduzida", "total", this);
    dbtFaltaProduzir = valor("dbtFaltaProduzir", "total", this);
    // A wrapping label makes the window's height depend on its width, which is why
    // ajustaAosValores asks for heightForWidth.
    dbtContrato->setWordWrap(true);
    dbtCliente->setWordWrap(true);
    dbtQuantidadeEstimada->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 10, 12, 12);
    auto* dados = new QGridLayout;
    dados->setColumnStretch(1, 1);
    dados->setHorizontalSpacing(12);
    dados->addWidget(legenda(QStringLiteral("Ordem de Produção"), this), 0, 0);
    dados->addWidget(dbtOrdemProducao, 0, 1);
    dados->addWidget(legenda(QStringLiteral("Contrato"), this), 1, 0);
    dados->addWidget(dbtContrato, 1, 1);
    dados->addWidget(legenda(QStringLiteral("Cliente"), this), 2, 0);
    dados->addWidget(dbtCliente, 2, 1);
    dados->addWidget(legenda(QStringLiteral("Quantidade Estimada"), this), 3, 0);
    dados->addWidget(dbtQuantidadeEstimada, 3, 1);
    raiz->addLayout(dados);
    auto* totais = new QHBoxLayout;
    totais->addWidget(grupo(QStringLiteral("Produzida"), dbtProduzida, this), 1);
    totais->addWidget(grupo(QStringLiteral("Falta Produzir"), dbtFaltaProduzir, this), 1);
    raiz->addLayout(totais);
    setMinimumWidth(440);

    Q_SaldoProducao.setSql(station::sql::saldoProducaoProduto());
    // The types are fixed here because a refresh may clear a parameter, which leaves no value to
    // tell the type from.
    Q_SaldoProducao.paramByName(QStringLiteral("id_tabela_pcp")).setType(db::ParamType::Real);
    Q_SaldoProducao.paramByName(QStringLiteral("sequencial_produto")).setType(db::ParamType::Real);
    Q_SaldoProducao.afterOpen = [this](db::Query&) { Q_SaldoProducaoAfterOpen(); };

    TimerSaldo = new QTimer(this);
    TimerSaldo->setObjectName(QStringLiteral("TimerSaldo"));
    TimerSaldo->setInterval(2000);
    // Connected without a guard because tick guards the refresh itself.
    connect(TimerSaldo, &QTimer::timeout, this, &TF_ImpressaoEtiquetaSaldoProducao::tick);
}

// Only the change from hidden to shown reads the figures; a repeated show goes straight to the
// base. m_abrindo lets TimerSaldoTimer run although the window is not visible yet, and showEvent
// clears it.
void TF_ImpressaoEtiquetaSaldoProducao::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // The figures are read and the window sized to them and placed before it shows:
        // a window resized in the middle of its show can keep its first size on a real
        // display, cutting the figures.
        m_abrindo = true;
        ui::guarded(this, [this] { FormShow(); });
        if (!m_posicionada && parentWidget()) {
            // At the bottom right of the station, under the label list, so that it never
            // hides the weights.
            const QWidget* tela = parentWidget()->window();
            // Must come before the move, which subtracts the window's final width and height.
            ajustaAosValores(true);
            // With a station of 1920 x 1080 and a window of 440 x 200 the offset is 1920-440-24 =
            // 1456 and 1080-200-80 = 800. qMax keeps it at 0 when the station is smaller than the
            // window.
            move(tela->mapToGlobal(QPoint(qMax(0, tela->width() - width() - 24), qMax(0, tela->height() - height() - 80))));
            // Placed once only, so a later show keeps the spot the operator dragged the window to.
            m_posicionada = true;
        }
    }
    QDialog::setVisible(visible);
}

void TF_ImpressaoEtiquetaSaldoProducao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_abrindo = false;
    // The tick made while opening left the timer stopped, as the window was not visible then. A
    // show event on a running timer must not restart its interval.
    if (!TimerSaldo->isActive())
        TimerSaldo->start();
}

// Every figure whole with its unit: a wider one (thousands) widens the window, a name
// that wraps makes it taller.
void TF_ImpressaoEtiquetaSaldoProducao::ajustaAosValores(bool ajustaTudo) {
    if (!layout())
        return;
    // A window that never showed keeps what its layouts measured before: measure afresh.
    for (QWidget* w : findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    layout()->invalidate();
    layout()->activate();
    // A full adjustment takes the preferred size; a refresh starts from the current size and can
    // only grow, so the window does not shrink back at each tick.
    QSize alvo = ajustaTudo ? sizeHint().expandedTo(minimumSize()) : size();
    alvo.setWidth(std::max(alvo.width(), layout()->totalMinimumSize().width()));
    // The width has to be settled first. From 440 x 180, a minimum width of 500 whose wrapped
    // names need 210 gives 500 x 210. Without wrapping content heightForWidth is -1 and the
    // maximum ignores it.
    alvo.setHeight(std::max(alvo.height(), heightForWidth(alvo.width())));
    if (alvo != size())
        resize(alvo);
}

void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent* event) {
    // Closing, Esc and hiding by the screen all end here: the timer never runs hidden.
    ui::guarded(this, [this] { FormClose(); });
    QDialog::hideEvent(event);
}

void TF_ImpressaoEtiquetaSaldoProducao::FormShow() {
    // The figures are there at once; the timer keeps them up to date.
    tick();
}

void TF_ImpressaoEtiquetaSaldoProducao::FormClose() { TimerSaldo->stop(); }

void TF_ImpressaoEtiquetaSaldoProducao::tick() {
    TimerSaldo->stop();
    ui::guarded(this, [this] { TimerSaldoTimer(); });
    // The window may have been hidden during the refresh; starting the timer then would undo the
    // stop made by FormClose.
    if (isVisible())
        TimerSaldo->start();
}

void TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer() {
    if (!isVisible() && !m_abrindo)
        return;
    Q_SaldoProducao.close();
    auto valorDetalhe = [this](const char* coluna) -> QVariant {
        if (!m_detalhes || !m_detalhes->active() || m_detalhes->isEmpty())
            return {};
        return m_detalhes->fieldByName(QString::fromLatin1(coluna)).value();
    };
    auto liga = [this](const char* nome, const QVariant& v) {
        db::Param& p = Q_SaldoProducao.paramByName(QString::fromLatin1(nome));
        if (v.isNull())
            p.clear();
        else
            p.setAsFloat(v.toDouble());
    };
    liga("id_tabela_pcp", valorDetalhe("ID_TABELA_PCP"));
    liga("sequencial_produto", valorDetalhe("SEQUENCIAL_PRODUTO"));
    try {
        Q_SaldoProducao.open();
    } catch (...) {
        // The query was closed above, so when the open fails the hook finds it inactive and blanks
        // the six labels. The rethrow hands the error to the guard in tick.
        Q_SaldoProducaoAfterOpen();  // no stale figures under the error
        throw;
    }
}

void TF_ImpressaoEtiquetaSaldoProducao::Q_SaldoProducaoAfterOpen() {
    const bool vazio = !Q_SaldoProducao.active() || Q_SaldoProducao.isEmpty();
    auto texto = [&](const char* c) {
        return vazio ? QString() : Q_SaldoProducao.fieldByName(QString::fromLatin1(c)).asString();
    };
    auto quantidade = [&](const char* c) {
        // The empty test comes first so that no field is read without a row. A null quantity shows
        // as blank, not as zero.
        if (vazio || Q_SaldoProducao.fieldByName(QString::fromLatin1(c)).isNull())
            return QString();
        // The operator reads Brazilian numbers with their unit, whatever format the screen parses with.
        static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        const bool caixas = Q_SaldoProducao.fieldByName(QStringLiteral("tipo_unidade_medida")).asString() ==
                            QLatin1String("U");
        // For example 1234.5 with unit "U" reads "1.234,500 cx"; a unit other than "U", a blank
        // one included, reads as kg.
        return brasil.toString(Q_SaldoProducao.fieldByName(QString::fromLatin1(c)).asFloat(), 'f', 3) +
               (caixas ? QStringLiteral(" cx") : QStringLiteral(" kg"));
    };
    dbtOrdemProducao->setText(texto("ID_TABELA_PCP"));
    dbtContrato->setText(texto("CONTRATO"));
    dbtCliente->setText(texto("CLIENTE"));
    dbtQuantidadeEstimada->setText(quantidade("QUANTIDADE_PRODUZIR"));
    dbtProduzida->setText(quantidade("QUANTIDADE_PRODUZIDA"));
    dbtFaltaProduzir->setText(quantidade("FALTA_PRODUZIR"));
    // While the window is opening the sizing is left to setVisible.
    if (isVisible())
        ajustaAosValores(false);
}
