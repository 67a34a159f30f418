/*
 * Takes a lot number, typed or looked up, and accepts it only when a query for the current
 * company, origin, operation and user returns a row. The same check runs when focus leaves the
 * number, after a pick in the lookup and before an accepting close. A shared flag keeps the focus
 * check from starting while a check or a lookup is in progress. The exit code starts as confirmed
 * and turns to cancelled on a reject, and it decides whether closing has to validate first.
 */
#include "station/TF_ImpressaoEtiquetasAlteraLote.h"

#include "db/Services.h"
#include "station/LoteSql.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(const QString& origem, const QString& operacao,
                                                                 QWidget* parent)
    : TFilter5(parent), m_origem(origem), m_operacao(operacao) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"));
    setWindowTitle(QStringLiteral("Informe o Lote"));

    auto* g = new QGridLayout(ClientArea);
    g->setContentsMargins(14, 12, 14, 12);
    g->setHorizontalSpacing(8);
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(140);
    Edit1->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    lblLote = new QLabel(QStringLiteral("Lote"), ClientArea);
    lblLote->setBuddy(Edit1);
    SpeedButton3 = new QToolButton(ClientArea);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(QStringLiteral("Pesquisa Lote (F3)"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // The button takes no focus, so a click leaves it in Edit1 and no focus-out check runs on a
    // half-typed number before the lookup opens.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    Label16 = new QLabel(ClientArea);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setMinimumWidth(260);
    CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), ClientArea);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(lblLote, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(SpeedButton3, 0, 2);
    g->addWidget(Label16, 0, 3);
    g->addWidget(CheckBox1, 1, 1, 1, 3);
    g->setColumnStretch(3, 1);

    Q_ParametroLote.setSql(station::sql::parametroLoteJanela());
    Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Real);
    Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setType(db::ParamType::Real);
    Q_ParametroLote.paramByName(QStringLiteral("origem")).setType(db::ParamType::Text);
    Q_ParametroLote.paramByName(QStringLiteral("operacao")).setType(db::ParamType::Text);
    Q_ParametroLote.paramByName(QStringLiteral("usuario")).setType(db::ParamType::Text);

    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    Edit1->installEventFilter(this);
}

void TF_ImpressaoEtiquetasAlteraLote::FormShow() {
    // Resets the outcome, so a window shown again after a cancel is validated by accept() instead
    // of passing on the leftover 2.
    botaoSaida = 1;
    Edit1->setFocus();
}

bool TF_ImpressaoEtiquetasAlteraLote::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the number for another control of the window checks it; the window
    // closing, a message over it or the lookup do not.
    if (watched == Edit1 && event->type() == QEvent::FocusOut && isVisible() && !m_validando) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            ui::guarded(this, [this] { ValidaLoteInformado(); });
    }
    return TFilter5::eventFilter(watched, event);
}

// Normalizes the text, runs the query and copies the row into the public fields. Those fields
// change only on success, so a refusal leaves the values of the previous lot. For example, " 45 "
// is queried as 45, an empty box as 0, and "12a" fails the conversion and is refused without a
// query.
bool TF_ImpressaoEtiquetasAlteraLote::ValidaLoteInformado() {
    // The error message and setFocus() move the focus while this runs; the flag stops eventFilter
    // from starting a second check inside the first.
    m_validando = true;
    // Clears the flag on every way out, including an exception from the query; left true, it would
    // keep the focus check switched off.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_validando};

    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(QStringLiteral("0"));
    bool numero = false;
    const double lote = Edit1->text().trimmed().toDouble(&numero);
    bool achou = false;
    if (numero) {
        Q_ParametroLote.close();
        Q_ParametroLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(db::EmpresaAtual());
        Q_ParametroLote.paramByName(QStringLiteral("numero_lote")).setAsFloat(lote);
        Q_ParametroLote.paramByName(QStringLiteral("origem")).setAsString(m_origem);
        Q_ParametroLote.paramByName(QStringLiteral("operacao")).setAsString(m_operacao);
        Q_ParametroLote.paramByName(QStringLiteral("usuario")).setAsString(db::UsuarioBanco().trimmed());
        Q_ParametroLote.open();
        achou = !Q_ParametroLote.isEmpty();
    }
    if (!achou) {
        // A text that is no number is no lot either.
        if (F_ImpressaoEtiquetasMensagem) {
            F_ImpressaoEtiquetasMensagem->Mostra(QStringLiteral("Lote inválido ou não permitido para o usuário!"), true,
                                                 13, false);
        } else {
            TF_ImpressaoEtiquetasMensagem mensagem(this);
            mensagem.Mostra(QStringLiteral("Lote inválido ou não permitido para o usuário!"), true, 13, false);
        }
        Edit1->setFocus();
        Edit1->selectAll();
        return false;
    }
    parametro_lote = Q_ParametroLote.fieldByName(QStringLiteral("id_parametro_lote")).asFloat();
    valida_qtde_peca = Q_ParametroLote.fieldByName(QStringLiteral("valida_qtde_peca")).asFloat();
    validaPesoMinimoMaximo = Q_ParametroLote.fieldByName(QStringLiteral("valida_peso")).asFloat() == 1;
    numeroLote = Q_ParametroLote.fieldByName(QStringLiteral("numero_lote")).asString();
    descricao = Q_ParametroLote.fieldByName(QStringLiteral("descricao")).asString();
    Label16->setText(descricao);
    return true;
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click() {
    // Owns only a lookup created here and keeps it alive until the method ends; the shared window,
    // when there is one, is used without being owned.
    std::unique_ptr<TF_PesquisaGlobal5> propria;
    TF_PesquisaGlobal5* pesquisa = F_PesquisaGlobal5;
    if (!pesquisa) {
        propria = std::make_unique<TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const QVariantMap parametros{
        {QStringLiteral("codigo_empresa"), double(db::EmpresaAtual())},
        {QStringLiteral("origem"), m_origem},
        {QStringLiteral("operacao"), m_operacao},
        {QStringLiteral("usuario"), db::UsuarioBanco()},
    };
    QVariant numero;
    m_validando = true;  // the lookup takes the focus for a while
    bool escolheu = false;
    try {
        escolheu = pesquisa->Open(station::sql::pesquisaLote().join(QLatin1Char('\n')), 1, 2, 3, pgWordSearch,
                                  QString(), numero, parametros);
    } catch (...) {
        // Released before the rethrow, otherwise a failed lookup would leave the focus check
        // disabled.
        m_validando = false;
        throw;
    }
    m_validando = false;
    if (!escolheu || numero.isNull())
        return;
    Edit1->setText(numero.toString());
    Edit1->setFocus();
    // A picked number goes through the same check as a typed one, which also fills the result
    // fields and Label16.
    ValidaLoteInformado();
}

bool TF_ImpressaoEtiquetasAlteraLote::FormKeyDown(QKeyEvent* key) {
    // focusWidget() still names Edit1 when the window itself is not active, a case in which
    // hasFocus() is false.
    if (key->key() == Qt::Key_F3 && (Edit1->hasFocus() || focusWidget() == Edit1)) {
        ui::guarded(this, [this] { SpeedButton3Click(); });
        return true;
    }
    return TFilter5::FormKeyDown(key);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton2Click() {
    botaoSaida = 1;
    accept();
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton1Click() {
    botaoSaida = 2;
    reject();
}

void TF_ImpressaoEtiquetasAlteraLote::accept() {
    // Any accept that is not marked as a cancel is checked again here, even if the focus check has
    // already passed, so the fields match the text at the moment of closing.
    if (botaoSaida != 2 && !ValidaLoteInformado())
        return;  // the window stays open on the number
    TFilter5::accept();
}

void TF_ImpressaoEtiquetasAlteraLote::reject() {
    // Set here as well as in SpeedButton1Click, so a reject that does not come from that button is
    // also recorded as a cancel.
    botaoSaida = 2;
    TFilter5::reject();
}
