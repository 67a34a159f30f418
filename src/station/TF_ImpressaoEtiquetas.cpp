// Creation, show, close, destroy and resize of the station screen, the parameters
// of production and the panels the login adapts.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/TelaEtiquetas.h"

#include "access/LoginContext.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "devices/DataPacket.h"
#include "devices/RotinaBalanca.h"
#include "devices/TcpClient.h"
#include "labels/PrinterStatusWatch.h"
#include "station/Lamp.h"
#include "ui/common/TNumEdit.h"
#include "station/NumberFormat.h"
#include "station/ScaleConnections.h"
#include "station/TF_ControleParadaProducao.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "station/TF_ImpressaoEtiquetaSaldoProducao.h"
#include "station/TelaEtiquetas.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QScreen>
#include <QSet>
#include <QToolButton>

using core::silentStop;

// The order matters: ligaEventos connects to the controls, the three timers and m_devices, so
// these must exist before it runs.
TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(acesso::LoginContext* login, QWidget* parent)
    : TF_Single_Form5(parent), m_login(login) {
    montaTela();
    montaQueries();
    montaPesagem();
    m_devices = new station::ScaleConnections(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    TimerEsperaBalanca = new QTimer(this);
    TimerEsperaBalanca->setObjectName(QStringLiteral("TimerEsperaBalanca"));
    // Fires once per start, so code that needs another wait has to start it again.
    TimerEsperaBalanca->setSingleShot(true);
    ligaEventos();
    ligaEventosPesagem();
    ligaLuzImpressora();
    // Of the three timers only Timer1 starts in this constructor; Timer2 and TimerEsperaBalanca
    // are left stopped here.
    Timer1->start();
    ligaSessao();
    // The base ran its own creation step; ours runs once the controls exist.
    ui::guarded(this, [this] { FormCreate(); });
    // The station fills the screen for the whole shift. Without a window manager to
    // honour the maximised state (kiosk displays) the screen's area is taken directly.
    if (QScreen* tela = screen())
        setGeometry(tela->availableGeometry());
    // The flag is added to the present state, so other window state flags are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() {
    desligaSessao();
    // The base destructor no longer reaches this class: destroy here.
    ui::guarded(this, [this] { FormDestroy(); });
}

// The label printer's light beside the scale's: green ready, red with the printer's
// state as its tip, grey for a port without status.
void TF_ImpressaoEtiquetas::ligaLuzImpressora() {
    // Without a login the watch gets an empty port name.
    m_luzImpressora = new labels::PrinterStatusWatch(m_login ? m_login->portaImpressora() : QString(), this);
    const auto mostra = [this] {
        using Light = labels::PrinterStatusWatch::Light;
        const Light luz = m_luzImpressora->light();
        // Grey is shown by turning the lamp off, so the green set for it here has no effect until
        // the lamp is on again.
        StatusImpressora->setOnColour(luz == Light::Red ? QColor(0xe5, 0x39, 0x35) : QColor(0x2e, 0xcc, 0x40));
        StatusImpressora->setOn(luz != Light::Grey);
        StatusImpressora->setToolTip(m_luzImpressora->tip());
    };
    // Called once by hand to paint the state the watch starts with; the signal below covers the
    // later changes.
    mostra();
    // The lamp is the context object, so the connection ends with it and the lambda is not called
    // on a deleted lamp.
    connect(m_luzImpressora, &labels::PrinterStatusWatch::changed, StatusImpressora, mostra);
}

// Sets statement texts and parameter types for the queries below without opening them; the
// parameters and label numbering are read in FormShow.
void TF_ImpressaoEtiquetas::montaQueries() {
    // The three movement types are cast to text so that a missing one can come back as an empty
    // string, which Q_ParametrosAfterOpen tests; FormShow turns the production one back into a
    // number. When nothing is set, habilitado_ue reads as 0 and limite_tempo_estorno_etiqueta as
    // 5.
    Q_Parametros.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ nvl(CAST(t.producao AS varchar), '') producao,"),
        QStringLiteral("       nvl(CAST(t.reprocessamento AS varchar), '') reprocessamento,"),
        QStringLiteral("       nvl(CAST(t.reclassificacao AS varchar), '') reclassificacao,"),
        QStringLiteral("       t.miudos, t.desossa,"),
        QStringLiteral("       TO_CHAR(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia,"),
        QStringLiteral("       TO_CHAR(SYSDATE(), 'HH24:MI') hora_transacao,"),
        QStringLiteral("       t.atualiza_tara_embalagem, t.informar_layout_reprocesso,"),
        QStringLiteral("       t.impressao_automatica_producao, t.impressao_automatica_miudos,"),
        QStringLiteral("       t.impressao_automatica_tendal, t.sql_carne_com_osso,"),
        QStringLiteral("       t.utiliza_estocagem_producao, t.utiliza_estocagem_miudos,"),
        QStringLiteral("       t.tipo_mov_industrializado, t.tara_carretilha, t.tara_gancheira,"),
        QStringLiteral("       t.desmontar_pallet_ler_etq_exp,"),
        QStringLiteral("       nvl((SELECT pp.habilitado_ue FROM kaldo_pec.parametros pp"),
        QStringLiteral("             WHERE pp.codigo_empresa = t.codigo_empresa), 0) habilitado_ue,"),
        QStringLiteral("       t.imprime_lote_abate_testeira, t.utiliza_controle_paradas, t.id_motivo_estorno,"),
        QStringLiteral("       nvl(t.limite_tempo_estorno_etiqueta, 5) limite_tempo_estorno_etiqueta,"),
        QStringLiteral("       t.utiliza_coleta_amostra_lote, t.quantidade_segunda_via,"),
        QStringLiteral("       t.confirmar_produto_saida_prod"),
        QStringLiteral("  FROM kaldo_pcp.parametros t"),
        QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa"),
    });
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Integer);

    // The inner join gives no row when either the numbering parameters or the company is missing,
    // so FormShow tests for an empty result before it reads a field.
    Q_ParametroNumeroEtiqueta.setSql(QStringList{
        QStringLiteral("select /*PRG# 4902*/ p.*,"),
        QStringLiteral("       e.sif, p.imprime_empresa"),
        QStringLiteral("  from kaldo_pcp.parametro_numero_etiqueta p"),
        QStringLiteral("  join kaldo_fis.empresa e on e.codigo_empresa = p.codigo_empresa"),
        QStringLiteral(" where p.codigo_empresa = :codigo_empresa"),
    });
    Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("codigo_empresa")).setType(db::ParamType::Integer);

    qryBalanca.setSql(station::ScaleConnections::sqlListaBalancas());
    qryBalanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setType(db::ParamType::Real);
    qryBalanca.paramByName(QStringLiteral("NOME_ESTACAO")).setType(db::ParamType::Text);
    Q_ListaBalanca.setSql(station::ScaleConnections::sqlPortasBalanca());
    Q_ListaBalanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setType(db::ParamType::Integer);
    Q_ListaBalanca.paramByName(QStringLiteral("NOME_ESTACAO")).setType(db::ParamType::Text);
    montaQueriesOrdem();
    montaQueriesLote();
    montaQueriesImprime();
    montaPallet();
}

// Handlers go through connectGuarded, or through ui::guarded where there is no signal to connect.
// The choice of signal matters below: some fire only on the operator's action, others on changes
// made by the program as well.
void TF_ImpressaoEtiquetas::ligaEventos() {
    using ui::connectGuarded;
    connectGuarded(B_Producao, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_ProducaoClick);
    connectGuarded(btnProduto, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::btnProdutoClick);
    connectGuarded(B_UltimaEtiqueta, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick);
    connectGuarded(B_SegundaVia, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_SegundaViaClick);
    connectGuarded(B_Estorno, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_EstornoClick);
    connectGuarded(b_EstornaUltimaEtiqueta, &QToolButton::clicked, this,
                   &TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick);
    connectGuarded(B_Tara, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_TaraClick);
    connectGuarded(B_Lote, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::B_LoteClick);
    connectGuarded(b_parar, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::b_pararClick);
    connectGuarded(btnLerPreEtiqueta, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick);
    connectGuarded(b_pallet, &QPushButton::clicked, this, &TF_ImpressaoEtiquetas::b_palletClick);
    connectGuarded(b_reabrirpallet, &QPushButton::clicked, this, &TF_ImpressaoEtiquetas::b_reabrirpalletClick);
    connectGuarded(b_confirmaLote, &QPushButton::clicked, this, &TF_ImpressaoEtiquetas::b_confirmaLoteClick);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(BitBtn3); });
    // Both boxes share one handler. clicked is not emitted by setChecked, so code can set them
    // without running it, whereas toggled on Checkbox_Data below also reports changes made by
    // code.
    connectGuarded(CheckBox1, &QCheckBox::clicked, this, &TF_ImpressaoEtiquetas::CheckBox1Click);
    connectGuarded(CheckBox2, &QCheckBox::clicked, this, &TF_ImpressaoEtiquetas::CheckBox1Click);
    connectGuarded(Checkbox_Data, &QCheckBox::toggled, this, &TF_ImpressaoEtiquetas::Checkbox_DataClick);
    // dateChanged also fires when code calls setDate; FormShow raises m_definindoData around its
    // own change for that reason.
    connectGuarded(AdrockDateTimeEdit1, &QDateEdit::dateChanged, this,
                   &TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange);
    connectGuarded(cxDataAbateRep, &QDateEdit::dateChanged, this,
                   &TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange);
    // activated comes only from a choice made by the operator, so selecting a scale from code does
    // not run the handler through this connection.
    connectGuarded(cmbBalanca, &QComboBox::activated, this, &TF_ImpressaoEtiquetas::cmbBalancaClick);
    connectGuarded(Timer1, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::Timer1Timer);
    connectGuarded(Timer2, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::Timer2Timer);
    connectGuarded(TimerEsperaBalanca, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::TimerEsperaBalancaTimer);
    // toggled carries the new state, so Liga and Desliga follow the button whether the operator or
    // the code changed it.
    connectGuarded(b_Liga, &QPushButton::toggled, this, [this](bool ligado) { ligado ? Liga() : Desliga(); });
    connectGuarded(m_devices->ComDataPacketBalanca, &devices::DataPacket::packet, this,
                   &TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket);
    // onRead is a plain callback and not a signal, so the guard is applied by hand.
    m_devices->ssClientBalanca->onRead = [this](devices::TcpClient&) {
        ui::guarded(this, [this] { ssClientBalancaRead(); });
    };
    if (m_login) {
        connectGuarded(m_login->notificador(), &acesso::LoginNotifier::linhaAlterada, this, [this] { preencheLinhas(); });
        connectGuarded(m_login->notificador(), &acesso::LoginNotifier::processoAlterado, this,
                       [this] { preencheProcessos(); });
    }
    ligaEventosOrdem();
    ligaEventosProduto();
    ligaEventosLote();
    montaSaldo();
    // These widgets are watched through eventFilter because the labels have no click signal and
    // leaving a date field is told only by a focus event. A widget added here does nothing until
    // eventFilter also tests for it.
    for (QWidget* w : {static_cast<QWidget*>(lblDataImpressao), static_cast<QWidget*>(lblFixar),
                       static_cast<QWidget*>(AdrockDateTimeEdit1), static_cast<QWidget*>(cxDataAbateRep)})
        w->installEventFilter(this);
    // Has to be set before AbreParametros first opens the query, as the check that can stop
    // FormShow hangs on this hook.
    Q_Parametros.afterOpen = [this](db::Query&) { Q_ParametrosAfterOpen(); };
}

// Runs the extra handlers and then passes the event to the base, so the labels and date fields
// keep their normal behaviour.
bool TF_ImpressaoEtiquetas::eventFilter(QObject* watched, QEvent* event) {
    // The release of any mouse button counts as a click, the right one included.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblDataImpressao)
            ui::guarded(this, [this] { lblDataImpressaoClick(); });
        else if (watched == lblFixar)
            ui::guarded(this, [this] { lblFixarClick(); });
    } else if (event->type() == QEvent::FocusOut &&
               (watched == AdrockDateTimeEdit1 || watched == cxDataAbateRep)) {
        // Only leaving the field for another control counts: its calendar popup or a
        // message box over the screen (the refusal below opens one) leaves it in edit.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
            ui::guarded(this, [this] { AdrockDateTimeEdit1Exit(); });
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- creation

void TF_ImpressaoEtiquetas::FormCreate() {
    ctx.vPreEtiquetasID = 0;
    loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;

    // Satellites owned by the screen; their workflows give them their contents.
    auto satelite = [this](const char* name, const QString& title) {
        // The screen is the parent, so these dialogs stay above it, but FormDestroy deletes them
        // explicitly and earlier than Qt would.
        auto* d = new QDialog(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setWindowTitle(title);
        return d;
    };
    F_ImpressaoEtiquetasTara = satelite("F_ImpressaoEtiquetasTara", QStringLiteral("Informe a Tara..."));
    // The balance window keeps this address and reads the query at each refresh. FormDestroy
    // deletes the window from the destructor's body, before the screen's own members go.
    F_ImpressaoEtiquetaSaldoProducao = new TF_ImpressaoEtiquetaSaldoProducao(&produtoEmProducao.consultaDetalhes(), this);
    F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(this);
    ligaQuantidade();
    F_MensagemPadrao = new TF_MensagemPadrao(this);
    // The message window may already exist. criouMensagem records that this screen made it, and
    // FormDestroy deletes it only in that case.
    if (!F_ImpressaoEtiquetasMensagem) {
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(this);
        criouMensagem = true;
    }
    F_ControleParadaProducao = new TF_ControleParadaProducao(this);
    rotinaBalanca = std::make_unique<devices::RotinaBalanca>();
    // Points into the object held by rotinaBalanca and owns nothing, so it must be cleared
    // whenever rotinaBalanca is reset.
    objBalanca = &rotinaBalanca->objBalanca();

    // Weights are shown and parsed as "0.000" while the station is open.
    station::AplicaFormatoEstacao();
}

// ---------------------------------------------------------------------------- show

void TF_ImpressaoEtiquetas::FormShow() {
    // Without a login there is no line, company or origin to prepare the screen for, so nothing is
    // reset or read. The numbered steps below depend on their order: the parameters need the
    // line's company, and the checks of steps 7 and 13 can stop the method, leaving the steps
    // after them undone.
    if (!m_login)
        return;
    // 1. reset of the cycle's values
    produtoEmProducao.vUtilizaPrePesagem = false;
    lotesAbate.qtdePecaLoteOld = 0;
    {
        // The tare is copied, changed and written back, so its fields other than these three keep
        // their values.
        station::TaraDaCaixa tara = pesagem.tara();
        tara.pesoCarretilha = tara.pesoGancheira = tara.tara = 0;
        pesagem.defineTara(tara);
    }
    produtoEmProducao.codigoEAN13Lido.clear();
    produtoEmProducao.codigoEAN13LidoOld.clear();
    ordemSelecionada.defineGenerica(1);
    modo.defineMultiplasEtiquetas(false);
    produtoEmProducao.utilizaControlePC = produtoEmProducao.DataProducaoDataAbate = false;
    ctx.verifica_tara = false;
    modo.suspendePesagem(station::ModoEstacao::Motivo::Inicio);
    gbRastreabilidadePc->setVisible(false);
    ctx.idioma = 0;
    ctx.replicar = 0;
    ctx.contador_botao = 0;
    mostraLote(QString());
    Edit2->clear();
    produtoEmProducao.leituraEtiquetaPorcionado = false;

    // 2. print date and the operation
    {
        // setDate emits dateChanged, and this flag marks the change as made by the program. The
        // rollback puts the former value back at the end of the block, also when an exception
        // leaves it.
        QScopedValueRollback<bool> programa(m_definindoData, true);
        AdrockDateTimeEdit1->setDate(db::DataHoraServidor().date());
    }
    Label5->clear();
    Label14->setText(db::UsuarioBanco());
    ctx.Operacao = QStringLiteral("PR");
    ctx.ler_peso = false;
    ctx.numero_caixa.clear();
    ctx.reimpressao = ctx.reprocessa = ctx.reclassifica = false;
    modo.encerraProducao();
    ctx.layout_padrao = true;

    // 3. nothing is typed before production starts
    Edit2->setEnabled(false);
    corCampo(Edit2, false);
    AdrockSpinEdit1->setEnabled(false);
    corCampo(AdrockSpinEdit1, false);
    SpeedButton1->setEnabled(false);
    Checkbox_Data->setEnabled(false);
    cbDataFixa->setEnabled(false);

    // 4. configuration
    const QVariant rendimento = db::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
    // A missing setting becomes 0, so code that reads the context does not meet a null here.
    ctx.utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
    // Compared as trimmed text: " 1 " allows it, while a missing setting, "0" or "01" does not.
    ctx.v_permite_data_abate_impres_etq =
        db::ValorConfiguracao(QStringLiteral("permite_data_abate_impres_etq")).toString().trimmed() == QLatin1String("1");

    // 5. the login's current line
    preencheLinhas();
    preencheProcessos();

    // 6. nothing stale from the scale
    LimpaBufferBalanca();

    // 7. production parameters
    AbreParametros(empresaLinha());
    // A row is certain at this point, because Q_ParametrosAfterOpen stops the show when the query
    // is empty.
    ctx.vHabilitado_UE = Q_Parametros.fieldByName(QStringLiteral("habilitado_ue")).asFloat() == 1;

    // 8. scales and devices of the terminal
    ctx.nomeTerminal = db::ObtemNomeTerminal();
    AbreListaBalancas();
    SelecionaPrimeiraBalanca();

    // 9. the print confirmation waits for a weighing
    const QString origemLinha = m_login->origem();
    // Lines of origin D or E keep the button and the lamp as they are; with replicar at 0, another
    // origin such as M turns both off.
    if (ctx.replicar == 0 && origemLinha != QLatin1String("D") && origemLinha != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        LedConfirma->setOn(false);
    }

    // 10. origin
    struct OrigemLinha { const char* tipo; const char* origem; const char* texto; };
    static const OrigemLinha origens[] = {
        {"D", "P", "Desossa"}, {"E", "E", "Embutidos"}, {"M", "M", "Miúdos"},
        {"I", "I", "Industrializados"}, {"T", "T", "Tendal"},
    };
    // The types in the table differ, so one row at most matches and no break is needed. An origin
    // outside the table leaves ctx.Origem, the caption and the buttons untouched.
    for (const auto& o : origens) {
        if (origemLinha == QLatin1String(o.tipo)) {
            ctx.Origem = QString::fromLatin1(o.origem);
            // The text needs fromUtf8 because "Miúdos" holds an accented letter, which fromLatin1
            // would turn into two wrong characters. The type and origin codes are plain ASCII.
            Label15->setText(QString::fromUtf8(o.texto));
            B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
            B_SegundaVia->setEnabled(true);
            B_UltimaEtiqueta->setEnabled(true);
            HabilitaEstornoPorDireito();
        }
    }

    // 11. movement type of production
    ctx.tipo_movimento = Q_Parametros.fieldByName(QStringLiteral("producao")).asString().toDouble();

    // 12. standard weight of the operator
    CheckBox5->setEnabled(false);
    ndtPesoPadrao->setVisible(false);
    {
        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM KALDO_RH.FUNCIONARIO"),
                             QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)")});
        q.paramByName(QStringLiteral("USERNAME")).setAsString(db::UsuarioBanco());
        q.open();
        // A user without an employee row leaves the box's visibility as it was; it stays disabled
        // in either case until other code enables it.
        if (!q.isEmpty())
            CheckBox5->setVisible(q.fieldByName(QStringLiteral("UTILIZA_PESO_PADRAO")).asFloat() == 1);
    }

    // 13. plant code on the label
    ctx.vEmpresaEtiqueta = linha(QStringLiteral("CODIGO_FABRICA")).toString();
    // Closed before the new company is bound, so a repeated show reads the row of the present line
    // and not the one of the earlier show.
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(qint64(empresaLinha()));
    Q_ParametroNumeroEtiqueta.open();
    // Three things must hold before the show is refused: no plant code on the line, a numbering
    // row for the company, and that row asking for the company to be printed. The empty test
    // precedes the field access.
    if (ctx.vEmpresaEtiqueta.isEmpty() && !Q_ParametroNumeroEtiqueta.isEmpty() &&
        Q_ParametroNumeroEtiqueta.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1) {
        ui::error(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"),
                  QString(), this);
        // Steps 14 to 22 do not run after this stop, so orders, slaughter lots and the production
        // summary are not loaded by this show.
        silentStop();
    }

    // 14. rights, orders, terminal
    HabilitaEstornoPorDireito();
    AbreOrdemProducao();
    ctx.nomeTerminal = db::ObtemNomeTerminal();
    lblTerminal->setText(ctx.nomeTerminal);

    // 15. slaughter lots of order 0
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(0);

    // 16. the order label is read once production runs
    edtEtiqueta->setEnabled(false);
    corCampo(edtEtiqueta, false);

    // 17. stoppage control
    const bool paradas = Q_Parametros.fieldByName(QStringLiteral("utiliza_controle_paradas")).asFloat() == 1;
    pnlParar->setVisible(paradas);
    if (paradas)
        gerenciarParada();

    // 18. product progress of lines worked in stages
    if (!pnlProcesso->isHidden()) {
        // The text is laid over the progress bar at the bar's own size, 3 pixels down, with a
        // translucent background so that the bar shows through.
        txtPercentual->setGeometry(0, 3, pbPercentual->width(), pbPercentual->height());
        txtPercentual->setAlignment(Qt::AlignCenter);
        txtPercentual->setAttribute(Qt::WA_TranslucentBackground);
        db::Query q;
        // Asks only whether this terminal has at least one product on a stage of type 'S'; the
        // value selected does not matter.
        q.setSql(QStringList{
            QStringLiteral("select /*PRG# 4902*/ 1"),
            QStringLiteral("  from kaldo_pcp.linha_proc_terminal_produto ltp"),
            QStringLiteral("  join kaldo_pcp.linha_producao_proc_terminal lt"),
            QStringLiteral("    on lt.id_linha_producao_proc_terminal = ltp.id_linha_producao_proc_terminal"),
            QStringLiteral("  join kaldo_pcp.parametro_balanca p on p.id_parametro_balanca = lt.id_parametro_balanca"),
            QStringLiteral(" where lt.tipo = 'S'"),
            QStringLiteral("   and p.estacao = :nome_computador"),
        });
        q.paramByName(QStringLiteral("nome_computador")).setAsString(ctx.nomeTerminal);
        q.open();
        // Any number of rows selects entry 1, and none selects entry 0.
        cmbItens->setCurrentIndex(q.isEmpty() ? 0 : 1);
        atualizarGridProdutosProcessos();
    }

    // 19. weighing-done sign
    lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
    lblConfirmaPesagem->setWordWrap(true);
    lblConfirmaPesagem->setText(QStringLiteral("Pesagem\nRealizada"));

    // 20. industrial containers, pre-label button
    ConfiguraRecipienteIndustrial(produtoEmProducao.campo().trimmed());
    SugereRecipienteIndustrial();
    CalculaTaraRecipiente();
    AtualizaBotaoPreEtiqueta();

    // 21. statements run in autocommit: no transaction is left open to commit.

    // 22. summary of the operator's production
    ctx.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    BuscaResumoProducao(db::UsuarioBanco(), ordemAtual());
}

// Closes before binding so that the open always reads the given company afresh. The company
// travels as a double and is cut to a whole number, so 3.0 is bound as 3.
void TF_ImpressaoEtiquetas::AbreParametros(double codigoEmpresa) {
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(qint64(codigoEmpresa));
    Q_Parametros.open();  // afterOpen may stop the caller
}

void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen() {
    // A missing row and a blank production type are treated alike, because production cannot be
    // given a movement type in either case. The empty test comes first so that no field is read
    // without a row.
    const bool semTipo = Q_Parametros.isEmpty() ||
                         Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asString().trimmed().isEmpty();
    if (semTipo) {
        ui::error(QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"),
                  QString(), this);
        // This runs inside the query's open, so the stop also leaves AbreParametros and the
        // FormShow that called it.
        silentStop();
    }
    // A blank type gives an empty result without a lookup. Only reprocessing and reclassification
    // can be blank here, since a blank production type has already stopped the method.
    auto especie = [this](const char* coluna) -> QString {
        const QString tipo = Q_Parametros.fieldByName(QString::fromLatin1(coluna)).asString().trimmed();
        if (tipo.isEmpty())
            return {};
        return db::BuscaValor(QStringLiteral("KALDO_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                              QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), tipo.toDouble())
            .toString();
    };
    ctx.v_especieMovimento = especie("PRODUCAO");
    ctx.v_especieReprocessamento = especie("REPROCESSAMENTO");
    ctx.v_especieReclassificacao = especie("RECLASSIFICACAO");
}

// ---------------------------------------------------------------------------- close, destroy, resize

void TF_ImpressaoEtiquetas::closeEvent(QCloseEvent* event) {
    // Runs before the base handles the event, so weighing is already suspended by the time the
    // base deals with the close.
    ui::guarded(this, [this] { FormClose(); });
    TF_Single_Form5::closeEvent(event);
}

void TF_ImpressaoEtiquetas::FormClose() {
    // Closing only suspends weighing and, for a reader of type "S", closes the reader. The timers,
    // the satellite windows and the scale ports stay until FormDestroy.
    modo.suspendePesagem(station::ModoEstacao::Motivo::Fechamento);
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        m_devices->fechaLeitor();
}

// Undoes the constructor and FormCreate in a fixed order: first the workers, timers and printer
// watch stop, then the windows and the scale routine go, then the device ports close and the
// number format is restored. Deleting first could let a late timer tick reach a window already
// gone.
void TF_ImpressaoEtiquetas::FormDestroy() {
    if (m_destruido)
        return;
    // Set before the work starts, so a second call, even one made during the first, does not
    // delete anything twice.
    m_destruido = true;
    // Workers still running finish without the screen.
    if (m_telaEtiquetas)
        m_telaEtiquetas->fecha();
    if (Timer1)
        Timer1->stop();
    if (m_luzImpressora)
        m_luzImpressora->stop();
    if (Timer2)
        Timer2->stop();
    if (TimerEsperaBalanca)
        TimerEsperaBalanca->stop();
    // These windows are children of the screen. Deleting a child takes it off its parent's list,
    // so Qt does not delete it again later.
    delete F_ImpressaoEtiquetasTara;
    delete F_ImpressaoEtiquetaSaldoProducao;
    delete F_ImpressaoEtiquetaQuantidade;
    delete F_MensagemPadrao;
    if (criouMensagem)
        delete F_ImpressaoEtiquetasMensagem;
    // FormCreate tests the pointer on the next line for null before it makes a message window, so
    // it must not keep the address of a deleted one.
    F_MensagemPadrao = nullptr;
    F_ImpressaoEtiquetasMensagem = nullptr;
    delete F_ControleParadaProducao;
    // Cleared before the reset, because it points into the object that the reset destroys.
    objBalanca = nullptr;
    rotinaBalanca.reset();
    if (m_devices)
        m_devices->encerra();  // detach the splitter, close every scale port of the list
    // Counterpart of AplicaFormatoEstacao in FormCreate; without it the station's number format
    // would outlive the screen.
    station::RestauraFormatoHost();
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent* event) {
    TF_Single_Form5::resizeEvent(event);
    ui::guarded(this, [this] { FormResize(); });
}

void TF_ImpressaoEtiquetas::FormResize() {
    // The progress grid shows whole product rows of 50 pixels, less one for the header.
    const int linhas = ctrlProdutos->height() / 50 - 1;
    // A grid of 430 pixels gives 430 / 50 = 8, less the header 7 rows. One of 40 pixels gives 0 -
    // 1 = -1, which qMax turns into 0.
    ctrlProdutos->setProperty("linhasVisiveis", qMax(0, linhas));
}

// ---------------------------------------------------------------------------- line and its selectors

QVariant TF_ImpressaoEtiquetas::linha(const QString& coluna) const {
    // Without a login the result is an invalid QVariant, which reads as an empty text or as 0 when
    // converted.
    return m_login ? m_login->linha(coluna) : QVariant();
}

// The company of the login's line comes first; the database session's current company stands in
// only when there is no login.
double TF_ImpressaoEtiquetas::empresaLinha() const {
    if (m_login)
        return m_login->empresaLinha();
    return db::EmpresaAtual();
}

namespace {
// Fills a selector from the rows of a query, keeping the query on its row.
void preencheSeletor(QComboBox* combo, db::Query& q, const QString& chave, const QString& texto) {
    // Walking the rows notifies the login, which announces a move back to us.
    static QSet<QComboBox*> preenchendo;
    // A nested call for the selector being filled returns at once, which breaks the loop of
    // notifications. The test is per selector, so filling one does not hold back the other.
    if (preenchendo.contains(combo))
        return;
    preenchendo.insert(combo);
    // The destructor takes the selector off the set on each way out, the early return for an empty
    // query and exceptions included. If it stayed in the set, later calls would never fill it
    // again.
    struct Fim {
        QComboBox* c;
        ~Fim() { preenchendo.remove(c); }
    } fim{combo};
    // Clearing and adding items changes the current index; without the blocker each change would
    // be announced as if a choice had been made.
    QSignalBlocker bloqueio(combo);
    combo->clear();
    if (!q.active() || q.isEmpty())
        return;
    // The key and the row number are taken before the walk moves the query: the key finds the item
    // again and the number puts the query back.
    const QVariant atual = q.fieldByName(chave).value();
    const int linhaAtual = q.recNo();
    q.disableControls();
    for (q.first(); !q.eof(); q.next())
        combo->addItem(q.fieldByName(texto).asString(), q.fieldByName(chave).value());
    // The query returns to its row before the controls are enabled again, so they do not pick up
    // the end position of the walk.
    q.moveTo(linhaAtual);
    q.enableControls();
    // With keys 10, 20 and 30 and the query on 20, index 1 is selected. A key that is not found
    // gives -1, which leaves nothing selected.
    combo->setCurrentIndex(combo->findData(atual));
}
}  // namespace

void TF_ImpressaoEtiquetas::preencheLinhas() {
    if (m_login)
        preencheSeletor(DBLookupComboBox2, m_login->linhas(), QStringLiteral("ID_LINHA_PRODUCAO"),
                        QStringLiteral("DESCRICAO"));
}

void TF_ImpressaoEtiquetas::preencheProcessos() {
    if (m_login)
        preencheSeletor(cmbProcessoDetalhe, m_login->processos(), QStringLiteral("ID_PROCESSO"),
                        QStringLiteral("DESCRICAO_PROCESSO"));
}

// Changes only the look. Callers that close a field to the operator must also disable it, as
// FormShow does with Edit2.
void TF_ImpressaoEtiquetas::corCampo(QWidget* w, bool branco) {
    // Window colour for a field the operator fills, button face for one he cannot.
    QPalette p = w->palette();
    // The grey comes from the screen's palette and not from the field's own, which this method has
    // altered.
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : palette().color(QPalette::Button));
    w->setPalette(p);
    // Keeps the choice as text on the widget, so it can be read back without comparing colours.
    w->setProperty("corCampo", branco ? "janela" : "botao");
}

// A null widget gives false. hasFocus follows a focus proxy, while the second test compares the
// widget itself.
bool TF_ImpressaoEtiquetas::focado(QWidget* w) const {
    return w && (w->hasFocus() || QApplication::focusWidget() == w);
}

// ---------------------------------------------------------------------------- StationScreenView

void TF_ImpressaoEtiquetas::setPnlProcessoVisible(bool visible) { pnlProcesso->setVisible(visible); }
// isHidden tells whether the panel itself was hidden; isVisible would also be false whenever the
// screen around it is not shown.
bool TF_ImpressaoEtiquetas::pnlProcessoVisible() const { return !pnlProcesso->isHidden(); }
// The preferred height is given because the actual one may not be settled before the layout has
// run.
int TF_ImpressaoEtiquetas::pnlProcessoHeight() const { return pnlProcesso->sizeHint().height(); }
void TF_ImpressaoEtiquetas::setPnlProdutosProcessosVisible(bool visible) {
    pnlProdutosProcessos->setVisible(visible);
}
int TF_ImpressaoEtiquetas::pnlProdutosProcessosWidth() const {
    // A hidden panel may still carry an old or default width, so its minimum width is reported
    // instead.
    return pnlProdutosProcessos->isHidden() ? pnlProdutosProcessos->minimumWidth() : pnlProdutosProcessos->width();
}
void TF_ImpressaoEtiquetas::setB_SaldoProducaoVisible(bool visible) { B_SaldoProducao->setVisible(visible); }
void TF_ImpressaoEtiquetas::setPnlEtiquetaVisible(bool visible) { pnlEtiqueta->setVisible(visible); }
bool TF_ImpressaoEtiquetas::pnlEtiquetaVisible() const { return !pnlEtiqueta->isHidden(); }
int TF_ImpressaoEtiquetas::pnlEtiquetaHeight() const { return pnlEtiqueta->sizeHint().height(); }
// The preferred height caps the value: with a preferred height of 150, a request for 200 sets a
// minimum of 150 and one for 100 sets 100.
void TF_ImpressaoEtiquetas::setPanel3Height(int height) {
    // The design heights are a minimum: the layout never squeezes the selectors.
    Panel3->setMinimumHeight(qMin(height, Panel3->sizeHint().height()));
}
// The width is raised to what the contents need: with a minimum hint of 900, a request for 800
// gives 900. The height is kept.
void TF_ImpressaoEtiquetas::setScreenWidth(int width) {
    // The screen runs maximised; the width counts only while it is a normal window.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        resize(qMax(width, minimumSizeHint().width()), height());
}
// The list is filled again first, so that a process just added to the query can be found. The
// blocker keeps the selection from being announced as a change, and an unknown id leaves nothing
// selected.
void TF_ImpressaoEtiquetas::selectProcessoDetalhe(const QVariant& idProcesso) {
    preencheProcessos();
    QSignalBlocker bloqueio(cmbProcessoDetalhe);
    cmbProcessoDetalhe->setCurrentIndex(cmbProcessoDetalhe->findData(idProcesso));
}

// A lone "-" counts as no product, with or without spaces around it. FormShow clears Label5, so
// the answer is false after it until a product's text is set.
bool TF_ImpressaoEtiquetas::produtoExibido() const {
    const QString produto = Label5->text().trimmed();
    return !produto.isEmpty() && produto != QLatin1String("-");
}
