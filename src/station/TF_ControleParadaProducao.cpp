// The stoppage window: recording of idle and manual stoppages, the operator's choice
// of category and motive, the closing of the stoppage and the logoff.
#include "station/TF_ControleParadaProducao.h"

#include "core/SilentStop.h"
#include "db/Services.h"
#include "station/ControleParadaSql.h"
#include "station/GradeBlocos.h"
#include "station/IdleHooks.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

// A tile rests in CorBloco, turns CorEfeito when tapped, and becomes CorSelecionado when
// TimerEfeito runs out.
const QColor TF_ControleParadaProducao::CorBloco = QColor(0xCE, 0xCE, 0xFF);  // 13553407
const QColor TF_ControleParadaProducao::CorSelecionado = QColor(Qt::yellow);
const QColor TF_ControleParadaProducao::CorEfeito = QColor(0x80, 0x80, 0x80);   // workspace grey

namespace {

// The papel property is what the style rules in montaTela() select on. Labels given an empty papel
// are styled by their object name instead.
QLabel* rotuloTexto(const QString& texto, const char* papel, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setProperty("papel", QString::fromLatin1(papel));
    return l;
}

}  // namespace

// Builds the widgets, then the queries, the timers and the hooks, but starts nothing: the hooks
// are installed and the queries opened later, beginning with gerenciarParada(). The idle callbacks
// use TimerOcioso, so it is created before m_ganchos.
TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ControleParadaProducao"));
    setWindowTitle(QStringLiteral("Controle Parada Produção"));
    montaTela();

    station::paradasql::montaParametros(Q_Parametros);
    station::paradasql::montaControleParada(Q_ControleParadaProducao);
    station::paradasql::montaOPAtivaSaida(Q_PesquisaOPAtivaSaidaProducao);
    station::paradasql::montaOPAtivaEntrada(Q_PesquisaOPAtivaEntradaProducao);
    station::paradasql::montaCategorias(Q_CategoriaParada);
    station::paradasql::montaMotivos(Q_CategoriaParadaMotivo);
    // These handlers drive the window: opening the categories fills both grids, moving to another
    // category reloads the motives, and inserting a stoppage fills its own columns. Code that
    // opens, moves or appends on these queries relies on them.
    Q_Parametros.afterOpen = [this](db::Query&) { Q_ParametrosAfterOpen(); };
    Q_CategoriaParada.afterOpen = [this](db::Query&) { Q_CategoriaParadaAfterOpen(); };
    Q_CategoriaParada.afterScroll = [this](db::Query&) { Q_CategoriaParadaAfterScroll(); };
    Q_ControleParadaProducao.afterInsert = [this](db::Query&) { Q_ControleParadaProducaoAfterInsert(); };

    TimerOcioso = new QTimer(this);
    TimerOcioso->setObjectName(QStringLiteral("TimerOcioso"));
    // Holds until Q_ParametrosAfterOpen() reads the company's own idle time.
    TimerOcioso->setInterval(TempoOciosoPadrao);
    cronoTimer = new QTimer(this);
    cronoTimer->setObjectName(QStringLiteral("cronoTimer"));
    cronoTimer->setInterval(1000);
    TimerEfeito = new QTimer(this);
    TimerEfeito->setObjectName(QStringLiteral("TimerEfeito"));
    TimerEfeito->setSingleShot(true);
    TimerEfeito->setInterval(DuracaoEfeito);
    ui::connectGuarded(TimerOcioso, &QTimer::timeout, this, &TF_ControleParadaProducao::TimerOciosoTimer);
    ui::connectGuarded(cronoTimer, &QTimer::timeout, this, &TF_ControleParadaProducao::cronoTimerTimer);
    ui::connectGuarded(TimerEfeito, &QTimer::timeout, this, &TF_ControleParadaProducao::TimerEfeitoTimer);

    m_ganchos = new station::IdleHooks([this] { AplicacaoOciosa(); }, [this] { AtividadeDetectada(); }, this);
}

TF_ControleParadaProducao::~TF_ControleParadaProducao() { FormDestroy(); }

void TF_ControleParadaProducao::montaTela() {
    // Its own sizes, whatever the screen underneath sets for its controls; the rules
    // name this window's controls only, so messages over it keep their own look.
    setStyleSheet(QStringLiteral(
        "#lblTitulo { font-size: 24pt; font-weight: bold; color: #b3261e; }"
        "QLabel[papel=\"titulo\"] { font-size: 12pt; }"
        "QLabel[papel=\"valor\"] { font-size: 15pt; font-weight: bold; }"
        "QLabel[papel=\"grade\"] { font-size: 14pt; font-weight: bold; }"
        "#lblCronometro { font-size: 40pt; font-weight: bold; }"
        "#lblDescricaoCategoriaParada, #lblDescricaoMotivo { font-size: 14pt; font-weight: bold; }"
        "#B_Voltar, #B_Logoff { font-size: 16pt; font-weight: bold; min-height: 64px; min-width: 200px; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(10);

    lblTitulo = rotuloTexto(QStringLiteral("Estação de Trabalho Parada"), "", this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    v->addWidget(lblTitulo);

    // The stoppage: who, where, since when, and for how long.
    auto* dados = new QGridLayout;
    dados->setHorizontalSpacing(16);
    // Each field takes two grid rows, the title on linha * 2 and the value just below. "Parado
    // desde" has linha 1 and so lies on rows 2 and 3, the same rows the stopwatch spans beside it.
    auto campo = [&](int linha, int coluna, const QString& titulo, const char* nome) {
        dados->addWidget(rotuloTexto(titulo, "titulo", this), linha * 2, coluna);
        QLabel* l = rotuloTexto(QString(), "valor", this);
        l->setObjectName(QString::fromLatin1(nome));
        dados->addWidget(l, linha * 2 + 1, coluna);
        return l;
    };
    lblOperador = campo(0, 0, QStringLiteral("Operador"), "lblOperador");
    lblEstacaoTrabalho = campo(0, 1, QStringLiteral("Estação de Trabalho"), "lblEstacaoTrabalho");
    lblLinhaProducao = campo(0, 2, QStringLiteral("Linha de Produção"), "lblLinhaProducao");
    lblParadoDesde = campo(1, 0, QStringLiteral("Parado desde"), "lblParadoDesde");
    lblCronometro = rotuloTexto(QStringLiteral("00:00:00"), "", this);
    lblCronometro->setObjectName(QStringLiteral("lblCronometro"));
    lblCronometro->setAlignment(Qt::AlignCenter);
    dados->addWidget(lblCronometro, 2, 1, 2, 2);
    v->addLayout(dados);

    // Categories on the left, the chosen category's motives on the right.
    auto* grades = new QHBoxLayout;
    grades->setSpacing(16);
    auto* colCategorias = new QVBoxLayout;
    colCategorias->addWidget(rotuloTexto(QStringLiteral("Categoria"), "grade", this));
    DBCtrlGrid1 = new station::GradeBlocos(5, 1, QStringLiteral("lblDescricaoCategoriaParada"), this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    colCategorias->addWidget(DBCtrlGrid1, 1);
    auto* colMotivos = new QVBoxLayout;
    colMotivos->addWidget(rotuloTexto(QStringLiteral("Motivo"), "grade", this));
    DBCtrlGrid2 = new station::GradeBlocos(5, 3, QStringLiteral("lblDescricaoMotivo"), this);
    DBCtrlGrid2->setObjectName(QStringLiteral("DBCtrlGrid2"));
    colMotivos->addWidget(DBCtrlGrid2, 1);
    // Stretch factors 1 and 3 give the motives the larger share of the width.
    grades->addLayout(colCategorias, 1);
    grades->addLayout(colMotivos, 3);
    v->addLayout(grades, 1);

    auto* botoes = new QHBoxLayout;
    B_Logoff = new QPushButton(QStringLiteral("&Logoff"), this);
    B_Logoff->setObjectName(QStringLiteral("B_Logoff"));
    B_Logoff->setToolTip(QStringLiteral("Logoff na aplicação"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // while the operator is on a tile.
    B_Logoff->setAutoDefault(false);
    B_Voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    B_Voltar->setObjectName(QStringLiteral("B_Voltar"));
    B_Voltar->setAutoDefault(false);
    botoes->addWidget(B_Logoff);
    botoes->addStretch(1);
    botoes->addWidget(B_Voltar);
    v->addLayout(botoes);

    ui::connectGuarded(DBCtrlGrid1, &station::GradeBlocos::clicado, this,
                       &TF_ControleParadaProducao::lblDescricaoCategoriaParadaClick);
    ui::connectGuarded(DBCtrlGrid2, &station::GradeBlocos::clicado, this,
                       &TF_ControleParadaProducao::lblDescricaoMotivoClick);
    ui::connectGuarded(B_Voltar, &QPushButton::clicked, this, &TF_ControleParadaProducao::B_VoltarClick);
    ui::connectGuarded(B_Logoff, &QPushButton::clicked, this, &TF_ControleParadaProducao::B_LogoffClick);
}

// ---------------------------------------------------------------------------- start

void TF_ControleParadaProducao::gerenciarParada(TPrograma programa, double linhaProducaoDefault) {
    // Prepares the station and shows a stoppage that was left open. The parameters are opened
    // before the hooks are installed, so the first idle count already uses the configured
    // interval. With an open stoppage the call does not return until the window is closed.
    nomeTerminal = db::ObtemNomeTerminal().trimmed();
    programaAtivo = programa;
    vIdLinhaProducaoAtiva = linhaProducaoDefault;

    // Closed first so that a repeated call reads again with the current company.
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::EmpresaAtual());
    Q_Parametros.open();  // the idle timer's interval

    Q_ControleParadaProducao.close();
    Q_ControleParadaProducao.paramByName(QStringLiteral("ESTACAO_TRABALHO")).setAsString(nomeTerminal);
    Q_ControleParadaProducao.open();

    m_ganchos->instala();
    m_iniciado = true;

    if (!Q_ControleParadaProducao.isEmpty()) {
        // A stoppage left open: the operator now at the station answers for it.
        Q_ControleParadaProducao.edit();
        Q_ControleParadaProducao.fieldByName(QStringLiteral("OPERADOR")).setValue(db::UsuarioBanco());
        Q_ControleParadaProducao.post();
        Q_ControleParadaProducao.applyUpdates();
        // Zero means nothing chosen. FormCloseQuery() refuses to close while either id is zero, so
        // choices from an earlier stoppage must not survive.
        vUltimaCategoriaParadaSelecionada = 0;
        vUltimoMotivoParadaSelecioado = 0;
        // The start comes from the stored row, so the stopwatch goes on from the original stop and
        // not from this login.
        dataInicial = Q_ControleParadaProducao.fieldByName(QStringLiteral("DATA_HORA_INICIO")).asDateTime();
        mostraParada();
        ui::execModal(this);
    }
}

// Converts minutes to milliseconds, fractions included: 2.5 becomes 150000. A missing row, zero or
// a negative value falls back to TempoOciosoPadrao.
void TF_ControleParadaProducao::Q_ParametrosAfterOpen() {
    const double minutos = Q_Parametros.isEmpty()
                               ? 0
                               : Q_Parametros.fieldByName(QStringLiteral("TEMPO_OCIOSO_CTRL_PARADAS")).asFloat();
    TimerOcioso->setInterval(minutos > 0 ? int(minutos * 60000) : TempoOciosoPadrao);
}

// ---------------------------------------------------------------------------- idle time

void TF_ControleParadaProducao::contaComoAtividade(QEvent::Type aviso) { m_ganchos->contaComoAtividade(aviso); }

void TF_ControleParadaProducao::AplicacaoOciosa() {
    // Enabling a running timer leaves it counting from the first idle moment.
    if (!m_destruido && !TimerOcioso->isActive())
        TimerOcioso->start();
}

// Stopping discards the time counted so far. With a 10 minute interval, activity after 9 idle
// minutes means another full 10 are needed before a stoppage is recorded.
void TF_ControleParadaProducao::AtividadeDetectada() {
    if (!m_destruido)
        TimerOcioso->stop();
}

// The timer repeats, so it is stopped before anything else: recording opens a modal window whose
// event loop would let it fire again. While the window is visible a stoppage is already being
// handled and no second one is started. With a 10 minute interval firing at 14:30, the start is
// set to 14:20.
void TF_ControleParadaProducao::TimerOciosoTimer() {
    TimerOcioso->stop();
    if (isVisible())
        return;
    // The station stopped at the last activity, one idle period ago.
    dataInicial = db::DataHoraServidor().addMSecs(-qint64(TimerOcioso->interval()));
    if (programaAtivo == TPrograma::SaidaProducao)
        RegistraParadaSaida(false);
    else
        RegistraParadaEntrada(false);
}

// A stoppage asked for by hand starts now, with no idle period taken off. The true argument makes
// a missing production order show a warning, while the idle path passes false and stays silent.
void TF_ControleParadaProducao::ativaParadaProducao() {
    dataInicial = db::DataHoraServidor();
    if (programaAtivo == TPrograma::SaidaProducao)
        RegistraParadaSaida(true);
    else
        RegistraParadaEntrada(true);
}

// The next search for an active order uses the new line. Idle time gathered under the old line is
// dropped with the timer, so it cannot become a stoppage of the new one.
void TF_ControleParadaProducao::atualizaLinhaProducao(double novaLinha) {
    vIdLinhaProducaoAtiva = novaLinha;
    TimerOcioso->stop();  // counts again from the next idle moment
}

// Used by registraParada() to find the active order, so it must be current before a stoppage is
// recorded.
void TF_ControleParadaProducao::setIdTabelaPCP(double idTabelaPCP) { vIdTabelaPCP = idTabelaPCP; }

// ---------------------------------------------------------------------------- recording

void TF_ControleParadaProducao::RegistraParadaSaida(bool informaSemOP) {
    registraParada(Q_PesquisaOPAtivaSaidaProducao, informaSemOP);
}

void TF_ControleParadaProducao::RegistraParadaEntrada(bool informaSemOP) {
    registraParada(Q_PesquisaOPAtivaEntradaProducao, informaSemOP);
}

// Records a stoppage against the active order found by op, then keeps the operator in the modal
// window until it is closed or the program ends. dataInicial must be set before the call, because
// the insert handler copies it into the new row.
void TF_ControleParadaProducao::registraParada(db::Query& op, bool informaSemOP) {
    op.close();
    op.paramByName(QStringLiteral("NOME_TERMINAL")).setAsString(nomeTerminal);
    op.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(vIdLinhaProducaoAtiva);
    op.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(vIdTabelaPCP);
    op.open();
    // Without an active order nothing is written and the window does not open. After an idle
    // timeout the timer is already stopped, so the next idle notice begins a new count.
    if (op.isEmpty()) {
        if (informaSemOP)
            ui::warning(QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."), {}, this);
        return;
    }

    db::Query& q = Q_ControleParadaProducao;
    try {
        // Normally open since gerenciarParada(). If it is not, it is opened here for this station
        // so that there is a dataset to append to.
        if (!q.active()) {
            q.paramByName(QStringLiteral("ESTACAO_TRABALHO")).setAsString(nomeTerminal);
            q.open();
        }
        q.append();  // Q_ControleParadaProducaoAfterInsert fills the stoppage's own columns
        // These columns have the same names in both queries, so one loop copies them from the
        // order to the stoppage.
        for (const char* coluna : {"ID_TABELA_PCP", "ID_LINHA_PRODUCAO", "DESCRICAO_LINHA_PRODUCAO"})
            q.fieldByName(QString::fromLatin1(coluna)).setValue(op.fieldByName(QString::fromLatin1(coluna)).value());
        q.post();
        // The row reaches the database before the operator answers. A stoppage interrupted by a
        // logoff is therefore still there for gerenciarParada() to find.
        q.applyUpdates();
    } catch (const core::SilentStop&) {
        // The pending row is dropped here as well, then the exception goes on to the caller
        // without the warning shown for other errors.
        q.cancelUpdates();
        throw;
    } catch (const std::exception&) {
        // Nothing of the refused row stays behind to be written later.
        q.cancelUpdates();
        ui::warning(QStringLiteral("Erro na inserção da Parada!"), {}, this);
        return;
    }
    // The saved row goes back into edit state, ready for the end time and the motive that
    // FormCloseQuery() writes.
    q.edit();
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    mostraParada();
    ui::execModal(this);
}

// Runs inside append(), before registraParada() copies the order's columns. The key comes from the
// database sequence, and the start is dataInicial, which may lie one idle period in the past.
void TF_ControleParadaProducao::Q_ControleParadaProducaoAfterInsert() {
    db::Query& q = Q_ControleParadaProducao;
    q.fieldByName(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO"))
        .setValue(db::ProximoValorSequencia(QStringLiteral("KALDO_PCP.SQ_CONTROLE_PARADA_PRODUCAO")));
    q.fieldByName(QStringLiteral("DATA_HORA_INICIO")).setValue(dataInicial);
    q.fieldByName(QStringLiteral("ESTACAO_TRABALHO")).setValue(nomeTerminal);
    q.fieldByName(QStringLiteral("OPERADOR")).setValue(db::UsuarioBanco());
    // 1 marks a stoppage of SaidaProducao and 0 one of the other program; the same test chooses
    // the order query.
    q.fieldByName(QStringLiteral("ORIGEM_PARADA")).setValue(programaAtivo == TPrograma::SaidaProducao ? 1.0 : 0.0);
    db::Query nome;
    station::paradasql::montaNomeEstacao(nome);
    nome.paramByName(QStringLiteral("estacao")).setAsString(nomeTerminal);
    nome.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::EmpresaAtual());
    nome.open();
    // The alias is stored with the stoppage, so mostraParada() can show it without another query.
    q.fieldByName(QStringLiteral("DESCRICAO_ESTACAO_TRABALHO")).setValue(nome.fieldByName(QStringLiteral("NOME_ALIAS")).value());
}

void TF_ControleParadaProducao::mostraParada() {
    const db::Query& q = Q_ControleParadaProducao;
    // With the query closed or no current row, the labels are emptied so that they do not keep the
    // previous stoppage's data.
    if (!q.active() || q.recNo() < 0) {
        for (QLabel* l : {lblOperador, lblEstacaoTrabalho, lblLinhaProducao, lblParadoDesde})
            l->clear();
        return;
    }
    auto texto = [&q](const char* coluna) { return q.fieldByName(QString::fromLatin1(coluna)).asString(); };
    lblOperador->setText(texto("OPERADOR"));
    const QString alias = texto("DESCRICAO_ESTACAO_TRABALHO");
    // A station without an alias is shown by its terminal name.
    lblEstacaoTrabalho->setText(alias.isEmpty() ? texto("ESTACAO_TRABALHO") : alias);
    lblLinhaProducao->setText(texto("DESCRICAO_LINHA_PRODUCAO"));
    lblParadoDesde->setText(q.fieldByName(QStringLiteral("DATA_HORA_INICIO"))
                                .asDateTime()
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

// ---------------------------------------------------------------------------- while shown

void TF_ControleParadaProducao::showEvent(QShowEvent* event) {
    // The whole screen, also without a window manager to honour the maximised state.
    if (QScreen* tela = screen())
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not run FormShow() again, which would send the operator back to the
    // first category.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

// Fills the window each time the application shows it. Opening the categories loads both grids
// through Q_CategoriaParadaAfterOpen(), so the tiles exist before focus is set on the first one.
void TF_ControleParadaProducao::FormShow() {
    mostraParada();
    lblCronometro->setText(QStringLiteral("00:00:00"));
    Q_CategoriaParada.open();  // the motives of the first category follow
    Q_CategoriaParada.first();
    // Keyboards start at the first category, also once the window became active.
    focaPrimeiraCategoria();
    QTimer::singleShot(0, this, [this] { focaPrimeiraCategoria(); });
    cronoTimer->start();
    // Called once directly, because the timer's first tick comes a second later and an older
    // stoppage would show 00:00:00 until then.
    cronoTimerTimer();
}

// 3725 seconds give 01:02:05. Hours are not wrapped at a day, and two digits are only the minimum
// width: 360000 seconds give 100:00:00. A start later than the current time shows as zero.
QString TF_ControleParadaProducao::formataCronometro(qint64 segundos) {
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

// Reads the server's time on each tick, the clock that also supplies dataInicial, so a wrong clock
// on the terminal does not distort the duration.
void TF_ControleParadaProducao::cronoTimerTimer() {
    if (!dataInicial.isValid())
        return;
    lblCronometro->setText(formataCronometro(dataInicial.secsTo(db::DataHoraServidor())));
}

// Categories go first: preencheCategorias() returns to the row that was current, and
// preencheMotivos() reads its category from there.
void TF_ControleParadaProducao::Q_CategoriaParadaAfterOpen() {
    preencheCategorias();
    preencheMotivos();
}

void TF_ControleParadaProducao::Q_CategoriaParadaAfterScroll() {
    // Only another category brings other motives (and forgets the chosen one).
    const double id = Q_CategoriaParada.recNo() < 0
                          ? 0
                          : Q_CategoriaParada.fieldByName(QStringLiteral("ID_CATEGORIA_PARADA")).asFloat();
    // The parameter still holds the category for which the motives were last opened. Comparing it
    // with the current one avoids a reload that would clear the chosen motive, while a null value
    // means no category was bound yet.
    const QVariant aberto = Q_CategoriaParadaMotivo.paramByName(QStringLiteral("id_categoria_parada")).value();
    if (!Q_CategoriaParadaMotivo.active() || aberto.isNull() || aberto.toDouble() != id)
        preencheMotivos();
}

// Builds one tile per record in record order, so a tile's index equals its record number.
// lblDescricaoCategoriaParadaClick() depends on that match.
void TF_ControleParadaProducao::preencheCategorias() {
    QStringList textos;
    Q_CategoriaParada.disableControls();
    // The loop moves the cursor through the whole set, so the position is kept and restored;
    // otherwise the last category would be left current. A negative value means there was no row
    // to return to.
    const int atual = Q_CategoriaParada.recNo();
    for (int i = 0; i < Q_CategoriaParada.recordCount(); ++i) {
        Q_CategoriaParada.moveTo(i);
        textos << Q_CategoriaParada.fieldByName(QStringLiteral("DESCRICAO")).asString();
    }
    if (atual >= 0)
        Q_CategoriaParada.moveTo(atual);
    Q_CategoriaParada.enableControls();
    DBCtrlGrid1->preenche(textos);
    DBCtrlGrid1PaintPanel();
    ordemTabulacao();
}

// Reloads the motives of the current category and clears the chosen motive by way of
// DBCtrlGrid2PaintPanel(). Without a current category the id is 0.
void TF_ControleParadaProducao::preencheMotivos() {
    const double id = Q_CategoriaParada.active() && Q_CategoriaParada.recNo() >= 0
                          ? Q_CategoriaParada.fieldByName(QStringLiteral("ID_CATEGORIA_PARADA")).asFloat()
                          : 0;
    // The query is closed before the new category is bound, so that open() runs it again with that
    // value.
    Q_CategoriaParadaMotivo.close();
    Q_CategoriaParadaMotivo.paramByName(QStringLiteral("id_categoria_parada")).setAsFloat(id);
    Q_CategoriaParadaMotivo.open();
    QStringList textos;
    for (Q_CategoriaParadaMotivo.first(); !Q_CategoriaParadaMotivo.eof(); Q_CategoriaParadaMotivo.next())
        textos << Q_CategoriaParadaMotivo.fieldByName(QStringLiteral("DESCRICAO")).asString();
    Q_CategoriaParadaMotivo.first();
    DBCtrlGrid2->preenche(textos);
    DBCtrlGrid2PaintPanel();
    ordemTabulacao();
}

void TF_ControleParadaProducao::focaPrimeiraCategoria() {
    // The null check covers an empty category list, and the visibility check covers the delayed
    // call from FormShow(), which may run after the window has closed.
    if (QFrame* primeiro = DBCtrlGrid1->bloco(0); primeiro && isVisible())
        primeiro->setFocus(Qt::OtherFocusReason);
}

void TF_ControleParadaProducao::ordemTabulacao() {
    // Categories, their motives, then the buttons: Tab walks the operator's order.
    QWidget* anterior = nullptr;
    // setTabOrder() links two widgets at a time, so the previous one is remembered to build a
    // chain. Two categories and three motives give C0, C1, M0, M1, M2, Voltar, Logoff. Both fill
    // methods call this again so that the chain follows the current tiles.
    auto encadeia = [&anterior](QWidget* w) {
        if (anterior)
            QWidget::setTabOrder(anterior, w);
        anterior = w;
    };
    for (int i = 0; i < DBCtrlGrid1->quantidade(); ++i)
        encadeia(DBCtrlGrid1->bloco(i));
    for (int i = 0; i < DBCtrlGrid2->quantidade(); ++i)
        encadeia(DBCtrlGrid2->bloco(i));
    encadeia(B_Voltar);
    encadeia(B_Logoff);
}

// Puts the category tiles back to their resting colour with none chosen. A flash running on one of
// them is stopped first, because its timeout would paint that tile as selected although the id is
// already 0.
void TF_ControleParadaProducao::DBCtrlGrid1PaintPanel() {
    if (m_blocoEfeito && DBCtrlGrid1->indiceDe(m_blocoEfeito) >= 0)
        TimerEfeito->stop();
    DBCtrlGrid1->pintaTodos(CorBloco);
    vUltimaCategoriaParadaSelecionada = 0;
}

// Does the same for the motives. A flash on a category tile is left running, since tapping a
// category reloads this grid while the category itself stays chosen.
void TF_ControleParadaProducao::DBCtrlGrid2PaintPanel() {
    if (m_blocoEfeito && DBCtrlGrid2->indiceDe(m_blocoEfeito) >= 0)
        TimerEfeito->stop();
    DBCtrlGrid2->pintaTodos(CorBloco);
    vUltimoMotivoParadaSelecioado = 0;
}

// The index is checked against the records because it is used directly as a record number.
void TF_ControleParadaProducao::lblDescricaoCategoriaParadaClick(int indice) {
    if (indice < 0 || indice >= Q_CategoriaParada.recordCount())
        return;
    // Moving the cursor triggers Q_CategoriaParadaAfterScroll(), which loads the category's
    // motives. Tapping the current category again skips the move, so a motive already chosen is
    // kept.
    if (Q_CategoriaParada.recNo() != indice)
        Q_CategoriaParada.moveTo(indice);  // the category's motives, none chosen
    DBCtrlGrid1->pintaTodos(CorBloco);
    efeitoBotoes(DBCtrlGrid1->bloco(indice));
    // The id is stored only on a tap. A category that is merely current, such as the first one
    // when the window opens, does not count as chosen.
    vUltimaCategoriaParadaSelecionada = Q_CategoriaParada.fieldByName(QStringLiteral("ID_CATEGORIA_PARADA")).asFloat();
}

// Needs no reload: it moves to the tapped motive, marks its tile and keeps its id for
// FormCloseQuery(). The index must match the record order used by preencheMotivos().
void TF_ControleParadaProducao::lblDescricaoMotivoClick(int indice) {
    if (indice < 0 || indice >= Q_CategoriaParadaMotivo.recordCount())
        return;
    Q_CategoriaParadaMotivo.moveTo(indice);
    DBCtrlGrid2->pintaTodos(CorBloco);
    efeitoBotoes(DBCtrlGrid2->bloco(indice));
    vUltimoMotivoParadaSelecioado =
        Q_CategoriaParadaMotivo.fieldByName(QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO")).asFloat();
}

void TF_ControleParadaProducao::efeitoBotoes(QFrame* bloco) {
    if (!bloco)
        return;
    // A flash still running on another tile ends at once.
    if (TimerEfeito->isActive() && m_blocoEfeito && m_blocoEfeito != bloco)
        TimerEfeitoTimer();
    auto pinta = [](QFrame* b, const QColor& c) {
        QPalette p = b->palette();
        p.setColor(QPalette::Window, c);
        b->setPalette(p);
        // repaint() draws at once, so the flash is seen even if the click handler goes on working;
        // update() would wait for the event loop.
        b->repaint();
    };
    pinta(bloco, CorEfeito);
    // The tile is remembered for TimerEfeitoTimer(), and for the paint methods that must know
    // which grid the flash is on.
    m_blocoEfeito = bloco;
    TimerEfeito->start();
}

// Ends the flash by giving the tile its selected colour. efeitoBotoes() also calls it before the
// time is up, which is why it stops the timer itself. Nothing is painted when the remembered tile
// is null.
void TF_ControleParadaProducao::TimerEfeitoTimer() {
    TimerEfeito->stop();
    if (QFrame* b = m_blocoEfeito.data()) {
        QPalette p = b->palette();
        p.setColor(QPalette::Window, CorSelecionado);
        b->setPalette(p);
        b->update();
    }
    m_blocoEfeito = nullptr;
}

// ---------------------------------------------------------------------------- closing

void TF_ControleParadaProducao::B_VoltarClick() { done(QDialog::Accepted); }

// QDialog sends accept, reject and Escape through done(), so the motive is demanded however the
// operator tries to leave. fecha starts false, so the window stays open unless FormCloseQuery()
// completes and agrees. During a logoff m_encerrando skips the question.
void TF_ControleParadaProducao::done(int r) {
    if (!m_encerrando) {
        bool fecha = false;
        ui::guarded(this, [&] { fecha = FormCloseQuery(); });
        if (!fecha)
            return;
    }
    QDialog::done(r);
}

// Returns whether the window may close, and writes the end of the stoppage on the way. Both ids
// are required; since choosing another category sets the motive back to 0, a motive cannot be
// combined with a category it does not belong to.
bool TF_ControleParadaProducao::FormCloseQuery() {
    if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
        ui::warning(QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"), {}, this);
        return false;
    }
    db::Query& q = Q_ControleParadaProducao;
    try {
        // Changes still waiting are written on their own before the closing values are set.
        if (q.updatesPending())
            q.applyUpdates();  // posts first
        q.edit();
        // End time and motive are posted together, so the stoppage does not get one without the
        // other. The end uses the server's time, as the start does.
        q.fieldByName(QStringLiteral("DATA_HORA_FINAL")).setValue(db::DataHoraServidor());
        q.fieldByName(QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO")).setValue(vUltimoMotivoParadaSelecioado);
        q.post();
        q.applyUpdates();
    } catch (const std::exception&) {
        // The stoppage stays open in the database and comes back at the next start;
        // the row here goes back to what the database holds.
        cronoTimer->stop();
        q.cancelUpdates();
        ui::error(QStringLiteral("Erro ao gravar o motivo da parada!"), {}, this);
        // The window closes even though the save failed, so a database error does not hold the
        // operator here.
        return true;
    }
    cronoTimer->stop();
    return true;
}

// ---------------------------------------------------------------------------- logoff

void TF_ControleParadaProducao::B_LogoffClick() {
    // Pending changes are written before the question is asked, so they are stored whichever
    // answer is given.
    if (Q_ControleParadaProducao.active() && Q_ControleParadaProducao.updatesPending())
        Q_ControleParadaProducao.applyUpdates();
    // No is the default button, so an accidental Enter does not end the program.
    if (ui::messageBox(QMessageBox::Warning, QStringLiteral("Confirma o Logoff da Aplicação?"),
                       QMessageBox::Yes | QMessageBox::No, {}, this, QMessageBox::No) != QMessageBox::Yes)
        return;
    EncerraAplicacao();
}

void TF_ControleParadaProducao::EncerraAplicacao() {
    // Only this program ends, the way it ends when its windows close: every event loop
    // of the program returns, the host finishes the library and closes its connection.
    // The open stoppage stays open and is shown again at the next start. Other
    // programs of the same name (other operators' stations) go on.
    m_encerrando = true;
    // m_encerrando is already set at this point, so a done() call while the event loops return
    // closes the window without asking for a motive. The timers and hooks stop before exit() so
    // that no new stoppage is started on the way out.
    TimerOcioso->stop();
    cronoTimer->stop();
    m_ganchos->remove();
    QCoreApplication::exit(0);
}

// Can be called more than once; the flag makes later calls return at once. It is set before the
// hooks are removed, so an idle or activity notice arriving meanwhile leaves TimerOcioso alone.
void TF_ControleParadaProducao::FormDestroy() {
    if (m_destruido)
        return;
    m_destruido = true;
    if (m_ganchos)
        m_ganchos->remove();
    TimerOcioso->stop();
    cronoTimer->stop();
    TimerEfeito->stop();
}
