/*
 * Dialog that picks one produced box by label number, product or pre-label, shows its details and
 * accepts it for a reversal or a second copy. A reading comes from a serial reader as a packet or
 * from the keyboard through Edit1Exit; barcodes are cut by a layout chosen by their length, and
 * the result is looked up in Q_Etiqueta or Q_Produto. FormShow must run first, since it loads the
 * reader parameters, opens the port and sets the mode. OK is enabled by a successful lookup, and
 * the open query then serves the later checks on the order and on cancellation.
 */
#include "corrections/TF_ImpressaoEtiquetasDetalhe.h"

#include "core/Settings.h"
#include "corrections/TF_ConfiguracaoPorta.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "devices/DataPacket.h"
#include "devices/PortasPeriferico.h"
#include "devices/SerialPort.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TF_PesquisaGlobal5.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace correcoes {

using db::ParamType;

// Cuts qtdDigitos characters from a 1-based position, and gives an empty string unless the whole
// piece lies inside the reading. With "1234567890", position 3 and 4 digits end at 3 - 1 + 4 = 6,
// within 10, and give "3456"; position 8 with 4 digits would end at 11 and gives nothing. A
// shortened number is therefore never returned, which could otherwise match another box.
QString recortaLeitura(const QString& leitura, int posicao, int qtdDigitos) {
    if (posicao < 1 || qtdDigitos < 1 || posicao - 1 + qtdDigitos > leitura.size())
        return {};
    return leitura.mid(posicao - 1, qtdDigitos);
}

// Starts with the origin NORMAL, for which FormShow shows the second-copy motive and
// SpeedButton2Click demands it. The port is not opened here but in FormShow, once the reader
// parameters are loaded.
TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(const ContextoDetalhe& c, QWidget* parent)
    : TFilter5(parent), contexto(c) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasDetalhe"));
    setWindowTitle(QStringLiteral("Informe o Número da Etiqueta...."));
    // FormCreate
    origemChamada = QStringLiteral("NORMAL");
    empresaLinha = db::EmpresaAtual();
    v_OrigemEstorno = QStringLiteral("ESTORNO");
    arquivoSomOk = core::setting(QStringLiteral("KALDO_SOUND_OK"), QStringLiteral("/usr/share/sounds/kaldo-station/Ok.wav"));
    montaTela();
    montaQueries();
}

// The body runs before Qt deletes the child widgets, so fechaLeitor can still reach the port
// object and the status light.
TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe() { fechaLeitor(); }

// Builds the widgets, the serial objects and the connections in one pass. The connections and the
// event filter at the end need every widget to exist already, so new controls have to be created
// above them.
void TF_ImpressaoEtiquetasDetalhe::montaTela() {
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
    auto* raiz = new QVBoxLayout(ClientArea);

    auto* modos = new QHBoxLayout;
    // Both radio buttons end up with the same parent, so Qt keeps them exclusive by itself. The
    // three check boxes have no such help and rely on marcaSomente.
    AdrockRadioButton1 = new QRadioButton(QStringLiteral("Leitor"));
    AdrockRadioButton2 = new QRadioButton(QStringLiteral("Manual"));
    AdrockRadioButton1->setChecked(true);
    B_ConfigScanner = new QToolButton;
    B_ConfigScanner->setText(QStringLiteral("<F8> Configurar"));
    StatusLeitor = new QLabel;
    StatusLeitor->setFixedSize(14, 14);
    modos->addWidget(AdrockRadioButton1);
    modos->addWidget(AdrockRadioButton2);
    modos->addStretch();
    modos->addWidget(StatusLeitor);
    modos->addWidget(B_ConfigScanner);
    raiz->addLayout(modos);

    auto* campos = new QFormLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Etiqueta"));
    CheckBox1->setChecked(true);
    auto* linhaEtiqueta = new QHBoxLayout;
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnPesquisa = new QToolButton;
    btnPesquisa->setText(QStringLiteral("&Executa Pesquisa"));
    linhaEtiqueta->addWidget(Edit1);
    linhaEtiqueta->addWidget(btnPesquisa);
    campos->addRow(CheckBox1, linhaEtiqueta);
    CheckBox2 = new QCheckBox(QStringLiteral("Produto"));
    auto* linhaProduto = new QHBoxLayout;
    Edit2 = new QLineEdit;
    SpeedButton5 = new QToolButton;
    SpeedButton5->setText(QStringLiteral("..."));
    lblProduto = new QLabel;
    linhaProduto->addWidget(Edit2);
    linhaProduto->addWidget(SpeedButton5);
    btnPesquisaProduto = new QToolButton;
    btnPesquisaProduto->setText(QStringLiteral("Pesquisa"));
    btnPesquisaProduto->setToolTip(QStringLiteral("A caixa mais nova do produto ainda em estoque"));
    linhaProduto->addWidget(btnPesquisaProduto);
    linhaProduto->addWidget(lblProduto, 1);
    campos->addRow(CheckBox2, linhaProduto);
    raiz->addLayout(campos);

    // Hidden until FormShow decides by the context whether pre-labels are in use.
    pnlPreEtiqueta = new QFrame;
    auto* pre = new QHBoxLayout(pnlPreEtiqueta);
    pre->setContentsMargins(0, 0, 0, 0);
    CheckBox3 = new QCheckBox(QStringLiteral("Pré-Etiqueta"));
    Edit4 = new QLineEdit;
    pre->addWidget(CheckBox3);
    pre->addWidget(Edit4);
    btnPesquisaPreEtiqueta = new QToolButton;
    btnPesquisaPreEtiqueta->setText(QStringLiteral("Pesquisa"));
    pre->addWidget(btnPesquisaPreEtiqueta);
    pnlPreEtiqueta->setVisible(false);
    raiz->addWidget(pnlPreEtiqueta);

    gbDetalhes = new QGroupBox(QStringLiteral("Detalhes da Etiqueta"));
    auto* det = new QFormLayout(gbDetalhes);
    auto rotulo = [&](const QString& nome) {
        auto* l = new QLabel;
        det->addRow(nome, l);
        return l;
    };
    lblDetProduto = rotulo(QStringLiteral("Produto:"));
    lblDetDataProducao = rotulo(QStringLiteral("Data Produção:"));
    lblDetQuantidade = rotulo(QStringLiteral("Quantidade:"));
    lblDetNumeroSerie = rotulo(QStringLiteral("Número de Série:"));
    lblDetPesoBruto = rotulo(QStringLiteral("Peso Bruto:"));
    lblDetTara = rotulo(QStringLiteral("Tara:"));
    lblDetPesoLiquido = rotulo(QStringLiteral("Peso Líquido:"));
    lblDetLote = rotulo(QStringLiteral("Lote:"));
    lblDetUsuario = rotulo(QStringLiteral("Usuário:"));
    lblIdPreEtiqueta = rotulo(QStringLiteral("ID Pré-Etiqueta:"));
    raiz->addWidget(gbDetalhes);

    // The pointers are taken by reference because the helper creates the widgets and stores them
    // in the members passed in. It serves both motive panels, of which FormShow shows at most one.
    auto painelMotivo = [&](QFrame*& painel, QLineEdit*& campo, QToolButton*& botao, QLabel*& descricao,
                            const QString& titulo) {
        painel = new QFrame;
        auto* l = new QHBoxLayout(painel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(titulo));
        campo = new QLineEdit;
        campo->setMaximumWidth(90);
        botao = new QToolButton;
        botao->setText(QStringLiteral("..."));
        descricao = new QLabel;
        l->addWidget(campo);
        l->addWidget(botao);
        l->addWidget(descricao, 1);
        raiz->addWidget(painel);
    };
    painelMotivo(pnlMotivoEstorno, edtMotivoEstorno, btnMotivoEstorno, lblMotivoEstorno,
                 QStringLiteral("Motivo Estorno (F3):"));
    edtMotivoEstorno->setObjectName(QStringLiteral("edtMotivoEstorno"));
    painelMotivo(pnlMotivoSegundaVia, Edit3, SpeedButton6, lblMotivoSegundaVia, QStringLiteral("Motivo 2ª Via (F3):"));

    ComPortLeitor = new devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->setPort(QStringLiteral("COM1"));
    DataPacketLeitor = new devices::DataPacket(this);
    DataPacketLeitor->setStopString(QStringLiteral("\r\n"));
    // The packet handler goes through ui::guarded like the button handlers, since it queries the
    // database and is started by the event loop, with no caller of ours above it.
    connect(DataPacketLeitor, &devices::DataPacket::packet, this,
            [this](const QString& p) { ui::guarded(this, [&] { DataPacketLeitorPacket(p); }); });
    connect(ComPortLeitor, &devices::SerialPort::portLost, this, [this] { atualizaLuz(); });  // unplugged: red

    // Turns a member function into a slot that runs under ui::guarded. The inner lambda copies the
    // method pointer, because the slot outlives this call.
    auto guardado = [this](auto metodo) { return [this, metodo] { ui::guarded(this, [&] { (this->*metodo)(); }); }; };
    // The mode handlers hang on clicked, not toggled: setChecked does not emit clicked, so the
    // handlers can set one another's boxes without being started again.
    connect(AdrockRadioButton1, &QRadioButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton1Click));
    connect(AdrockRadioButton2, &QRadioButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton2Click));
    connect(CheckBox1, &QCheckBox::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::CheckBox3Click));
    // The three search buttons share Edit1Exit, which finds out from the check boxes which field
    // to read. A tool button does not take the focus on a mouse click by default, so leaving the
    // field cannot be relied on to start the search.
    connect(btnPesquisa, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::Edit1Exit));
    connect(btnPesquisaProduto, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::Edit1Exit));
    connect(btnPesquisaPreEtiqueta, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::Edit1Exit));
    connect(SpeedButton5, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click));
    connect(btnMotivoEstorno, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick));
    connect(SpeedButton6, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click));
    connect(B_ConfigScanner, &QToolButton::clicked, this, guardado(&TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick));
    // The exit handlers, F3, Enter and the red captions all live in eventFilter and work only for
    // the widgets listed here. A new input field that needs them has to be added to this list.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(edtMotivoEstorno), static_cast<QWidget*>(Edit3),
                       static_cast<QWidget*>(AdrockRadioButton1), static_cast<QWidget*>(AdrockRadioButton2),
                       static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                       static_cast<QWidget*>(CheckBox3)})
        w->installEventFilter(this);
    // From the label straight to the motive, then OK.
    setTabOrder(Edit1, edtMotivoEstorno);
    // Tab order skips hidden widgets, so one chain serves both uses: in a reversal Edit1 leads to
    // edtMotivoEstorno, and in the NORMAL origin, where that field is hidden, it leads to Edit3.
    setTabOrder(edtMotivoEstorno, Edit3);
    atualizaLuz();
}

// Prepares the SQL texts only; the parameters are set and the queries opened at each reading.
// Q_Etiqueta and Q_Produto start from the same column list so that preencheDetalhes can read
// either one, and a column it needs must be in that shared part.
void TF_ImpressaoEtiquetasDetalhe::montaQueries() {
    // Columns shared by the label and the product reading.
    const QStringList colunas{
        QStringLiteral("SELECT /*PRG# 4903*/ l.numero_caixa, l.data_producao, l.peso, pl.numero_lote, l.data_validade,"),
        QStringLiteral("       l.quantidade, l.tara_total, lpad(p.codigo_produto, 8, '0') codigo_produto, p.descricao,"),
        QStringLiteral("       nvl(l.peso, 0) + nvl(l.tara_total, 0) peso_bruto, l.peso peso_liquido,"),
        QStringLiteral("       CASE WHEN l.segunda_via = 1 THEN '2ª VIA' END segunda_via, l.sequencial_produto,"),
        QStringLiteral("       l.tipo_movimento, l.especie_movimento, i.id_idioma, l.usuario_criacao, nvl(l.cancelado, 0) cancelado,"),
        QStringLiteral("       l.id_linha_producao, l.id_lote_anterior, l.id_tabela_pcp, l.id_lote_entrada,"),
        QStringLiteral("       0 pesagem_gerada_processo_autom,"),
        QStringLiteral("       l.data_etiqueta, "),
        QStringLiteral("       round(CAST(extract(epoch FROM CAST(sysdate() AS timestamp) - CAST(l.data_etiqueta AS timestamp))"
                       " AS numeric)) limite_segundos_etiqueta,"),
    };
    // The inner select yields the box id, from the box number when PRE_ETIQUETA is 0 or from the
    // pre-label id when it is 1. The left join keeps a pre-label that has no box yet: its row
    // comes back with a null id_lote_entrada and its mensagem_erro, which Edit1Exit shows. A box
    // that was shipped, or is tied to a return, a reception or an order lot, gives no row at all.
    Q_Etiqueta.setSql(colunas + QStringList{
        QStringLiteral("       pa.mensagem_erro, pa.id_pre_etiqueta"),
        QStringLiteral("  FROM (SELECT x.id_lote_entrada, CAST(NULL AS text) mensagem_erro, CAST(NULL AS numeric) id_pre_etiqueta"),
        QStringLiteral("          FROM kaldo_pcp.lote_entrada x WHERE :PRE_ETIQUETA = 0 AND x.numero_caixa = :numero_caixa"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT a.id_lote_entrada, a.mensagem_erro, a.id_pre_etiqueta"),
        QStringLiteral("          FROM kaldo_pcp.producao_automatica a"),
        QStringLiteral("         WHERE :PRE_ETIQUETA = 1 AND CAST(a.id_pre_etiqueta AS text) = :numero_caixa) pa"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.lote_entrada l ON l.id_lote_entrada = pa.id_lote_entrada"),
        QStringLiteral("  LEFT JOIN kaldo_ven.produto p ON p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = l.id_item_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"),
        QStringLiteral(" WHERE (l.id_lote_entrada IS NULL AND :PRE_ETIQUETA = 1)"),
        QStringLiteral("    OR (nvl(l.expedido, 0) = 0 AND l.id_item_lote_devolucao IS NULL"),
        QStringLiteral("        AND l.id_item_recepcao_produto IS NULL AND l.id_item_pedido_lote IS NULL)"),
    });
    // Gives at most one row: of the product's boxes not yet shipped, the one with the highest
    // numero_caixa. The code is compared as text, while the selected codigo_produto is padded to 8
    // digits for display only.
    Q_Produto.setSql(colunas + QStringList{
        QStringLiteral("       NULL mensagem_erro, NULL id_pre_etiqueta"),
        QStringLiteral("  FROM kaldo_pcp.lote_entrada l"),
        QStringLiteral("  JOIN kaldo_ven.produto p ON p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = l.id_item_tabela_pcp"),
        QStringLiteral("  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"),
        QStringLiteral(" WHERE p.codigo_produto = CAST(:codigo_produto AS text)"),
        QStringLiteral("   AND nvl(l.producao, 1) = 1 AND nvl(l.expedido, 0) = 0"),
        QStringLiteral(" ORDER BY l.numero_caixa DESC LIMIT 1"),
    });
    // campo_chave holds the length of the reading a layout is meant for. A null coluna_relacionada
    // returns all the pieces of the layout, which is enough to learn whether one exists; a name
    // returns just the matching piece.
    Q_ParametoCodigoBarras.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4903*/ i.coluna_relacionada, i.posicao, i.qtd_digitos"),
        QStringLiteral("  FROM kaldo_pcp.parametro_codigo_barras p"),
        QStringLiteral("  JOIN kaldo_pcp.item_parametro_codigo_barras i ON i.id_parametro_codigo_barras = p.id_parametro_codigo_barras"),
        QStringLiteral(" WHERE p.campo_chave = :campo_chave"),
        QStringLiteral("   AND (CAST(:coluna_relacionada AS text) IS NULL OR i.coluna_relacionada = :coluna_relacionada)"),
        QStringLiteral(" ORDER BY i.posicao"),
    });
}

// ---------------------------------------------------------------------------- show, close

void TF_ImpressaoEtiquetasDetalhe::FormShow() {
    // The window may be shown again after a cancel. Without this reset eventFilter would go on
    // skipping the exit handlers and Edit1Exit would return at once.
    cancelou = false;
    parametroPeriferico =
        devices::CarregaParametrosPeriferico(empresaLinha.toInt(), contexto.nomeTerminal, 0);
    // Any origin other than these two shows no motive panel, and SpeedButton2Click then asks for
    // no motive either.
    const bool estorno = origemChamada == QLatin1String("ESTORNO_PRODUCAO");
    pnlMotivoEstorno->setVisible(estorno);
    pnlMotivoSegundaVia->setVisible(origemChamada == QLatin1String("NORMAL"));
    pnlPreEtiqueta->setVisible(contexto.utilizaPrePesagem || contexto.esteiraAutomatizada);
    const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
    if (!serial) {
        B_ConfigScanner->setVisible(false);
    } else {
        // The packet strings are set after this call, so that the ones of this window are the last
        // to be applied.
        devices::AbrePortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
        // This window's readings end at carriage return and line feed, whatever the scale's reader uses.
        DataPacketLeitor->setStartString(QString());
        DataPacketLeitor->setStopString(QStringLiteral("\r\n"));
        B_ConfigScanner->setVisible(true);
    }
    atualizaLuz();
    playerHabilitado = QFile::exists(arquivoSomOk);
    limpaDetalhes();
    // Puts the fields into a known empty and locked state before the mode is chosen; the manual
    // branches below unlock them again.
    AdrockRadioButton1Click();
    // Without a serial reader only typing is left, so the reader mode is disabled and the manual
    // one selected. A keyboard reader takes this way too, because its barcode arrives as typed
    // text.
    if (!serial) {
        if (AdrockRadioButton1->isEnabled()) {
            AdrockRadioButton1->setEnabled(false);
            AdrockRadioButton2->setEnabled(true);
        }
        if (AdrockRadioButton2->isEnabled()) {
            AdrockRadioButton2->setFocus();
            AdrockRadioButton2->setChecked(true);
            AdrockRadioButton2Click();
        }
        // Has to come after the manual button is checked: CheckBox1Click unlocks Edit1 only when
        // it finds that mode selected.
        CheckBox1Click();
        Edit1->setFocus();
    } else if (AdrockRadioButton1->isEnabled()) {
        AdrockRadioButton1->setFocus();
        AdrockRadioButton1->setChecked(true);
    } else if (AdrockRadioButton2->isEnabled()) {
        AdrockRadioButton2->setFocus();
        AdrockRadioButton2->setChecked(true);
        AdrockRadioButton2Click();
        CheckBox1Click();
        Edit1->setFocus();
    }
    // Comes last, so that every showing starts with OK off. In this class only a lookup that found
    // a box, in Edit1Exit or DecodificaLeitura, turns it on again.
    SpeedButton2->setEnabled(false);
}

// Covers closing by the window frame, which passes through neither the OK nor the Cancel handler.
// The port must be free before the window goes.
void TF_ImpressaoEtiquetasDetalhe::closeEvent(QCloseEvent* event) {
    fechaLeitor();
    TFilter5::closeEvent(event);
}

// May be called repeatedly, as OK, Cancel, closeEvent and the destructor can follow one another: a
// port already closed is left alone and only the light is refreshed.
void TF_ImpressaoEtiquetasDetalhe::fechaLeitor() {
    if (ComPortLeitor && ComPortLeitor->connected())
        devices::FechaPorta(ComPortLeitor);
    if (StatusLeitor)
        atualizaLuz();
}

// Takes the state from the port itself and keeps none of its own, so it has to be called after
// whatever opens, closes or loses the port.
void TF_ImpressaoEtiquetasDetalhe::atualizaLuz() {
    const bool aberta = ComPortLeitor && ComPortLeitor->connected();
    StatusLeitor->setStyleSheet(aberta ? QStringLiteral("background: #00c000; border-radius: 7px;")
                                       : QStringLiteral("background: #d00000; border-radius: 7px;"));
    StatusLeitor->setToolTip(aberta ? QStringLiteral("Leitor conectado") : QStringLiteral("Leitor desconectado"));
}

bool TF_ImpressaoEtiquetasDetalhe::okHabilitado() const { return SpeedButton2->isEnabled(); }

void TF_ImpressaoEtiquetasDetalhe::mensagem(const QString& texto) {
    TF_ImpressaoEtiquetasMensagem m(this);
    m.Mostra(texto, false, 14, false);
}

// ---------------------------------------------------------------------------- modes

void TF_ImpressaoEtiquetasDetalhe::marcaSomente(QCheckBox* marcada) {
    // Also sets the given box again when the operator clicked it while it was checked, which would
    // have left all three empty. Exactly one stays checked, and Edit1Exit depends on that to
    // choose its search.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(c == marcada);
}

// Reader mode locks every input field, so a number can come only from a packet. The check boxes
// keep their effect: with CheckBox3 checked, DecodificaLeitura looks the reading up as a
// pre-label.
void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton1Click() {
    marcaSomente(CheckBox1);
    Edit1->clear();
    Edit1->setReadOnly(true);
    Edit4->clear();
    Edit4->setReadOnly(true);
    Edit2->setReadOnly(true);
    Edit2->clear();
    SpeedButton5->setEnabled(false);
    limpaDetalhes();
}

void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton2Click() {
    // Runs first because it unlocks Edit1, which is to receive the focus below. It finds the
    // manual button already checked, both after a click and when called from FormShow.
    CheckBox1Click();
    // Only ever enabled here: the reversal keeps "Produto" as it was made (enabled).
    if (!contexto.estacaoEmCorrecao)
        CheckBox2->setEnabled(true);
    limpaDetalhes();
    if (isActiveWindow()) {
        Edit1->setFocus();
        // Chosen with an arrow key, the radio button takes the keyboard back after
        // this handler: the label field gets it once that is done.
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() && AdrockRadioButton2->isChecked() && focusWidget() == AdrockRadioButton2)
                Edit1->setFocus();
        });
    }
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox1Click() {
    marcaSomente(CheckBox1);
    // In reader mode only the choice of box changes and the fields stay locked. The other two
    // check box handlers keep the same rule.
    if (AdrockRadioButton2->isChecked()) {
        Edit1->setReadOnly(false);
        Edit4->setReadOnly(true);
        Edit4->clear();
        Edit2->setReadOnly(true);
        SpeedButton5->setEnabled(false);
    }
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox2Click() {
    marcaSomente(CheckBox2);
    if (AdrockRadioButton2->isChecked()) {
        Edit1->setReadOnly(true);
        Edit4->setReadOnly(true);
        // Exactly one of the three fields is open for typing in manual mode, the one that belongs
        // to the checked box. The product lookup button follows the state of Edit2.
        Edit2->setReadOnly(false);
        SpeedButton5->setEnabled(true);
    }
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox3Click() {
    marcaSomente(CheckBox3);
    if (AdrockRadioButton2->isChecked()) {
        Edit1->setReadOnly(true);
        Edit1->clear();
        Edit4->setReadOnly(false);
        Edit2->setReadOnly(true);
        SpeedButton5->setEnabled(false);
    }
}

void TF_ImpressaoEtiquetasDetalhe::limpaDetalhes() {
    // Clears the display alone: the open queries, idioma_padrao and the OK button stay as they
    // were.
    for (QLabel* l : {lblDetProduto, lblDetDataProducao, lblDetQuantidade, lblDetNumeroSerie, lblDetLote, lblDetUsuario,
                      lblIdPreEtiqueta})
        l->clear();
    for (QLabel* l : {lblDetPesoBruto, lblDetTara, lblDetPesoLiquido})
        l->setText(QStringLiteral("0.0"));
}

// The caption of the control with the keyboard is red; Enter in the label fields moves on.
bool TF_ImpressaoEtiquetasDetalhe::eventFilter(QObject* watched, QEvent* event) {
    // Stands in for the exit events of the fields: losing the focus runs the handler of the field
    // that was left, with F3 and Enter added for single fields. Each event still goes on to the
    // base class, except for the keys handled here.
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A message or lookup opening over the window is no leaving of the field: its
        // handler would run again under the message (the message twice, a lookup twice).
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(event)->reason();
        if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason)
            return TFilter5::eventFilter(watched, event);
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))
            w->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("color: red;")
                                                              : QStringLiteral("color: black;"));
        // After Cancel the closing window takes the focus from the field; the exit handlers must
        // not query or show a message then.
        if (event->type() == QEvent::FocusOut && !cancelou) {
            if (w == Edit1 || w == Edit4)
                ui::guarded(this, [&] { Edit1Exit(); });
            else if (w == Edit2)
                ui::guarded(this, [&] { Edit2Exit(); });
            else if (w == edtMotivoEstorno)
                ui::guarded(this, [&] { edtMotivoEstornoExit(); });
            else if (w == Edit3)
                ui::guarded(this, [&] { Edit3Exit(); });
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F3 opens the lookup of the field that has the keyboard. The comma expression returns
        // true whatever the handler did, so the key is not passed on to the field.
        if (k->key() == Qt::Key_F3) {
            if (w == Edit2)
                return ui::guarded(this, [&] { SpeedButton5Click(); }), true;
            if (w == edtMotivoEstorno)
                return ui::guarded(this, [&] { btnMotivoEstornoClick(); }), true;
            if (w == Edit3)
                return ui::guarded(this, [&] { SpeedButton6Click(); }), true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (w == Edit1 || w == Edit4)) {
            // Moving the focus raises FocusOut, and that is what runs Edit1Exit; calling it here
            // as well would do the search twice. Returning true keeps Enter from reaching the
            // dialog, so a keyboard reader that ends with Enter does not press a button.
            focusNextChild();
            return true;
        }
    }
    return TFilter5::eventFilter(watched, event);
}

bool TF_ImpressaoEtiquetasDetalhe::FormKeyDown(QKeyEvent* key) {
    // F5 and F4 go through the handlers that check the button first, so a key can do no more than
    // a click.
    switch (key->key()) {
    case Qt::Key_F5:
        Ok1Click();
        return true;
    case Qt::Key_F4:
        Cancela1Click();
        return true;
    case Qt::Key_F8:
        if (B_ConfigScanner->isVisible())
            B_ConfigScannerClick();
        // F8 counts as handled even while the button is hidden, so it has no other effect in this
        // window.
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------- reading

void TF_ImpressaoEtiquetasDetalhe::preencheDetalhes(db::Query& q) {
    // Expects an open query standing on a row; the callers test for an empty result first. The
    // weights are shown with three decimals: a net weight of 12.5 and a tare of 0.35 give 12.500,
    // 0.350 and a gross weight of 12.850.
    auto campo = [&](const char* nome) { return q.fieldByName(QLatin1String(nome)); };
    lblDetProduto->setText(campo("codigo_produto").asString() + QStringLiteral(" - ") + campo("descricao").asString());
    lblDetLote->setText(campo("numero_lote").asString());
    lblDetDataProducao->setText(campo("data_producao").asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    lblDetQuantidade->setText(campo("quantidade").asString());
    lblDetNumeroSerie->setText(campo("numero_caixa").asString());
    lblDetPesoBruto->setText(QString::number(campo("peso_bruto").asFloat(), 'f', 3));
    lblDetTara->setText(QString::number(campo("tara_total").asFloat(), 'f', 3));
    lblDetPesoLiquido->setText(QString::number(campo("peso_liquido").asFloat(), 'f', 3));
    lblDetUsuario->setText(campo("usuario_criacao").asString());
    idioma_padrao = campo("id_idioma").asFloat();
}

// The query stays open on purpose: Edit1Exit, verificaOrdem and SpeedButton2Click read their
// fields from this last result. PRE_ETIQUETA decides whether the text is matched against box
// numbers or pre-label ids.
void TF_ImpressaoEtiquetasDetalhe::abreEtiqueta(const QString& leitura, bool preEtiqueta) {
    Q_Etiqueta.close();
    Q_Etiqueta.paramByName(QStringLiteral("numero_caixa")).setType(ParamType::Text).setAsString(leitura);
    Q_Etiqueta.paramByName(QStringLiteral("PRE_ETIQUETA")).setType(ParamType::Integer).setAsInteger(preEtiqueta ? 1 : 0);
    Q_Etiqueta.open();
}

// The search behind the manual mode, run on leaving Edit1 or Edit4 and by the search buttons. It
// tells the kind of search from the check box, not from the field that was left, and every refusal
// that shows a message here leaves OK disabled.
void TF_ImpressaoEtiquetasDetalhe::Edit1Exit() {
    if (cancelou)
        return;
    const bool pre = CheckBox3->isChecked();
    QString leitura = (pre ? Edit4->text() : Edit1->text()).trimmed();
    // In reader mode the field was filled by DecodificaLeitura, which has already checked the box,
    // so leaving it must not start a second search.
    if (!AdrockRadioButton2->isChecked())
        return;
    if (CheckBox1->isChecked() || pre) {
        limpaDetalhes();
        if (leitura.isEmpty())
            return;
        // A keyboard reader types its whole barcode: decoded first when a layout has its
        // length, then checked like a typed number; a number typed by hand stays as it is.
        if (parametroPeriferico.TipoLeitor == QLatin1String("L")) {
            // The length is taken without NULs, as DataPacketLeitorPacket does, so both look for
            // the same layout. When none has this length the text is taken as a number typed by
            // hand.
            LocalizaParametros(QString(), int(QString(leitura).remove(QChar(0)).size()));
            if (!Q_ParametoCodigoBarras.isEmpty()) {
                // Empties both fields and writes the decoded number back only when the box was
                // found. The field therefore serves as the result of the call: an empty one means
                // the reading was refused.
                DataPacketLeitorPacket(leitura);
                leitura = (pre ? Edit4 : Edit1)->text().trimmed();
                if (leitura.isEmpty())
                    return;  // not a box: its message was shown
            }
        }
        abreEtiqueta(leitura, pre);
        if (Q_Etiqueta.isEmpty()) {
            mensagem(pre ? QStringLiteral("Pré-etiqueta não possui produção relacionada.!")
                         : QStringLiteral("Número de Etiqueta inexistente ou já expedida!\nCaso a etiqueta for expedida, "
                                          "utilize a reimpressão."));
            // An earlier reading may have enabled OK, which would now accept a box that is no
            // longer on the screen.
            SpeedButton2->setEnabled(false);
            return;
        }
        // Concerns only the reversal of the last label. The age is counted in whole seconds by the
        // database, and the limit itself still passes: with a limit of 300, an age of 300 goes on
        // and 301 brings the warning.
        if (v_OrigemEstorno == QLatin1String("ULTIMA_ETIQUETA") &&
            contexto.limiteTempoEstorno < Q_Etiqueta.fieldByName(QStringLiteral("limite_segundos_etiqueta")).asFloat()) {
            ui::messageBox(QMessageBox::Warning,
                           QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\n"
                                          "A mesma ultrapassou o limite de ") +
                               QString::number(contexto.limiteTempoEstorno) +
                               QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ") +
                               Q_Etiqueta.fieldByName(QStringLiteral("data_etiqueta"))
                                   .asDateTime()
                                   .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                               QStringLiteral("!"),
                           QMessageBox::Ok, QStringLiteral("Atenção"), isVisible() ? this : parentWidget());
            core::silentStop();
        }
        if (pre) {
            // The pre-label is known but no box came of it. Such a row is not empty, so the test
            // above does not catch it, and its other box fields are null.
            if (Q_Etiqueta.fieldByName(QStringLiteral("id_lote_entrada")).isNull()) {
                QString texto = QStringLiteral("Pré-etiqueta não possui produção relacionada!");
                const QString ultima = Q_Etiqueta.fieldByName(QStringLiteral("mensagem_erro")).asString();
                if (!ultima.isEmpty())
                    texto += QStringLiteral("\nÚltima ocorrência: ") + ultima;
                mensagem(texto);
                SpeedButton2->setEnabled(false);
                return;
            }
            const QString id = Q_Etiqueta.fieldByName(QStringLiteral("id_pre_etiqueta")).asString();
            lblIdPreEtiqueta->setText(id);
            lblIdPreEtiqueta->setVisible(!id.isEmpty());
        }
        preencheDetalhes(Q_Etiqueta);
        SpeedButton2->setEnabled(true);
        // Has to follow the enabling of OK, because it only ever takes the permission away.
        verificaOrdem();
    } else if (CheckBox2->isChecked()) {
        const QString produto = Edit2->text().trimmed();
        if (produto.isEmpty())
            return;
        bool ok = false;
        const qint64 codigo = produto.toLongLong(&ok);
        Q_Produto.close();
        // The number drops leading zeros, so "00000123", as the details show it, is searched as
        // 123. Text that is not a number is searched as -1 and so ends in the same message as a
        // product without boxes.
        Q_Produto.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Integer).setAsInteger(ok ? codigo : -1);
        Q_Produto.open();
        if (Q_Produto.isEmpty()) {
            mensagem(QStringLiteral("Produto inválido ou com caixas já expedidas!\nCaso as caixas forem expedidas, "
                                    "utilize a reimpressão."));
            SpeedButton2->setEnabled(false);
            return;
        }
        preencheDetalhes(Q_Produto);
        SpeedButton2->setEnabled(true);
    }
}

void TF_ImpressaoEtiquetasDetalhe::verificaOrdem() {
    // Only a reversal depends on the state of the production order; a second copy of the label may
    // still be made after the order was closed.
    if (origemChamada != QLatin1String("ESTORNO_PRODUCAO"))
        return;
    const QVariant ordem = Q_Etiqueta.fieldByName(QStringLiteral("id_tabela_pcp")).value();
    // A box without a production order has nothing that could be closed, so it stays accepted.
    if (ordem.isNull())
        return;
    const QString situacao = db::BuscaValor(QStringLiteral("KALDO_PCP.TABELA_PCP"), QStringLiteral("SITUACAO"),
                                            QStringLiteral("ID_TABELA_PCP"), ordem)
                                 .toString();
    // Any value but A refuses the box, an empty one included.
    if (situacao != QLatin1String("A")) {
        // Format 'f' with no decimals writes the id in full: 1234567 stays so, where the default
        // format of a double would give 1.23457e+06.
        mensagem(QStringLiteral("A Ordem de Produção ") + QString::number(ordem.toDouble(), 'f', 0) +
                 QStringLiteral(" já foi encerrada."));
        SpeedButton2->setEnabled(false);
    }
}

// Opens the barcode layout for readings of the given length, restricted to one column when a name
// is given. An empty name becomes NULL, which the SQL takes as no restriction. There is one query
// for all uses, so each call replaces the previous result and its values must be copied out before
// the next.
void TF_ImpressaoEtiquetasDetalhe::LocalizaParametros(const QString& colunaRelacionada, int tamanhoChave) {
    Q_ParametoCodigoBarras.close();
    Q_ParametoCodigoBarras.paramByName(QStringLiteral("campo_chave")).setType(ParamType::Integer).setAsInteger(tamanhoChave);
    auto& coluna = Q_ParametoCodigoBarras.paramByName(QStringLiteral("coluna_relacionada")).setType(ParamType::Text);
    if (colunaRelacionada.isEmpty())
        coluna.clear();
    else
        coluna.setAsString(colunaRelacionada);
    Q_ParametoCodigoBarras.open();
}

// Entry for a whole barcode, from the serial packets and, for a keyboard reader, from Edit1Exit.
// Both fields are cleared before anything is checked, so a refused reading leaves no old number
// behind.
void TF_ImpressaoEtiquetasDetalhe::DataPacketLeitorPacket(const QString& pacote) {
    Edit1->clear();
    Edit4->clear();
    limpaDetalhes();
    // NULs some readers send between characters are no part of the reading (nor of its length).
    DadosEntrada = QString(pacote).remove(QChar(0)).trimmed();
    LocalizaParametros(QString(), int(DadosEntrada.size()));
    if (Q_ParametoCodigoBarras.isEmpty())
        return;  // no layout for a reading of this length
    const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
    if (serial)
        ComPortLeitor->setDiscardNull(true);
    DecodificaLeitura();
    if (serial) {
        // A message may have stood open during the decoding while the reader went on sending. What
        // has gathered is dropped, so that it is not taken as part of the next reading.
        if (ComPortLeitor->connected())
            ComPortLeitor->clearBuffers();
        ComPortLeitor->setDiscardNull(false);
    }
    DadosEntrada.clear();
}

// Finds the box number inside DadosEntrada by the layout for its length, looks the box up and
// fills the window. It needs DadosEntrada already freed of NULs and outer spaces, since the
// positions count from its first character.
void TF_ImpressaoEtiquetasDetalhe::DecodificaLeitura() {
    const int tamanho = int(DadosEntrada.size());
    LocalizaParametros(QStringLiteral("NUMERO_CAIXA"), tamanho);
    if (Q_ParametoCodigoBarras.isEmpty()) {
        mensagem(QStringLiteral("Código de barra inválido !"));
        return;
    }
    const int posicao = int(Q_ParametoCodigoBarras.fieldByName(QStringLiteral("posicao")).asFloat());
    int digitos = int(Q_ParametoCodigoBarras.fieldByName(QStringLiteral("qtd_digitos")).asFloat());
    // Where the company prints its code within the label number, the piece to cut grows by the
    // digits of CODIGO_FABRICA. A company without this parameter gives 0 here and keeps the plain
    // number.
    const QVariant imprimeEmpresa = db::BuscaValor(QStringLiteral("KALDO_PCP.PARAMETRO_NUMERO_ETIQUETA"),
                                                   QStringLiteral("IMPRIME_EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                                                   empresaLinha);
    if (imprimeEmpresa.toDouble() == 1) {
        LocalizaParametros(QStringLiteral("CODIGO_FABRICA"), tamanho);
        if (!Q_ParametoCodigoBarras.isEmpty())
            digitos += int(Q_ParametoCodigoBarras.fieldByName(QStringLiteral("qtd_digitos")).asFloat());
    }
    // The piece still begins at the position of NUMERO_CAIXA, so the added digits are those that
    // follow it. With position 1, 8 digits and a factory code of 2, the reading "120000456799"
    // gives its first 10 characters, "1200004567".
    const QString numero = recortaLeitura(DadosEntrada, posicao, digitos);
    if (numero.isEmpty()) {
        mensagem(QStringLiteral("Código de barra inválido !"));
        return;
    }
    const bool pre = CheckBox3->isChecked();
    abreEtiqueta(numero, pre);
    // A pre-label without a box is refused like an unknown number. The field is written only below
    // this test, which is how Edit1Exit can tell a refused reading from a good one.
    if (Q_Etiqueta.isEmpty() || Q_Etiqueta.fieldByName(QStringLiteral("id_lote_entrada")).isNull()) {
        mensagem(QStringLiteral("Número de Etiqueta inexistente !"));
        SpeedButton2->setEnabled(false);
        return;
    }
    (pre ? Edit4 : Edit1)->setText(numero);
    preencheDetalhes(Q_Etiqueta);
    SomConfirmacao();
    SpeedButton2->setEnabled(true);
    // A box of a closed order is refused whether it was typed or read.
    verificaOrdem();
}

void TF_ImpressaoEtiquetasDetalhe::SomConfirmacao() {
    // The flag says whether FormShow found the sound file; without the file the reading is
    // confirmed by a beep.
    if (playerHabilitado)
        ui::soundPlayer()->play(arquivoSomOk);
    else
        ui::soundPlayer()->beep();
}

// Closes the port, lets the operator change its settings, saves them and opens it again. The
// packet strings set in FormShow are not touched, so readings go on ending at carriage return and
// line feed.
void TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick() {
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        return;
    // The port stays closed while its settings are being edited, and the light shows red for as
    // long as the dialog is open.
    if (ComPortLeitor->connected()) {
        ComPortLeitor->clearBuffers();
        ComPortLeitor->close();
    }
    atualizaLuz();
    TF_ConfiguracaoPorta configuracao(ComPortLeitor->settings(), this);
    if (ui::execModal(&configuracao) == QDialog::Accepted)
        ComPortLeitor->setSettings(configuracao.configuracao());
    // Kept for this station whatever was answered, as closing the port keeps them.
    try {
        devices::GravaConfiguracaoPorta(ComPortLeitor);
    } catch (const std::exception& e) {
        // A failure to save is only reported: the port is opened all the same with the settings it
        // has now.
        mensagem(QString::fromUtf8(e.what()));
    }
    try {
        ComPortLeitor->open();
        ComPortLeitor->clearBuffers();
    } catch (const std::exception& e) {
        // The window remains usable when the port does not open: the light turns red, and the
        // manual mode needs no port.
        mensagem(QStringLiteral("Leitor Serial \"") + ComPortLeitor->port() +
                 QStringLiteral("\" não existe ou está indisponível.\n") + QString::fromUtf8(e.what()));
    }
    atualizaLuz();
}

// ---------------------------------------------------------------------------- lookups

namespace {
// Description of a record by its numeric key, for the labels beside the motive fields. Empty text,
// "0" and anything that is not a number give an empty description without asking the database: "7"
// is looked up, "abc" is not.
QString descricao(const char* tabela, const char* chave, const QString& texto) {
    if (texto.trimmed().isEmpty() || texto.trimmed() == QLatin1String("0"))
        return {};
    bool ok = false;
    const double n = texto.trimmed().toDouble(&ok);
    if (!ok)
        return {};
    return db::BuscaValor(QLatin1String(tabela), QStringLiteral("DESCRICAO"), QLatin1String(chave), n).toString();
}

// Opens the lookup window and returns whether a row was chosen. The callers change their field
// only on true, so a cancelled lookup keeps what was typed.
bool pesquisa(QWidget* dono, const QString& sql, QVariant& resultado) {
    TF_PesquisaGlobal5 p(dono);
    return p.Open(sql, 1, 2, 1, pgWordSearch, QStringLiteral("Descrição"), resultado);
}
}  // namespace

void TF_ImpressaoEtiquetasDetalhe::Edit2Exit() {
    const QString t = Edit2->text().trimmed();
    if (t.isEmpty() || t == QLatin1String("0")) {
        lblProduto->clear();
        return;
    }
    // The typed text is searched as it stands, here without the conversion to a number that
    // Edit1Exit makes for the same field.
    lblProduto->setText(db::BuscaValor(QStringLiteral("KALDO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_PRODUTO"), t)
                            .toString());
}
void TF_ImpressaoEtiquetasDetalhe::edtMotivoEstornoExit() {
    lblMotivoEstorno->setText(descricao("KALDO_PCP.MOTIVO_ESTORNO_PRODUCAO", "ID_MOTIVO_ESTORNO_PRODUCAO",
                                        edtMotivoEstorno->text()));
}
void TF_ImpressaoEtiquetasDetalhe::Edit3Exit() {
    lblMotivoSegundaVia->setText(descricao("KALDO_PCP.MOTIVO_SEGUNDA_VIA", "ID_MOTIVO_SEGUNDA_VIA", Edit3->text()));
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click() {
    QVariant v;
    if (!pesquisa(this,
                  QStringLiteral("SELECT codigo_produto \"Código\", descricao \"Descrição\" FROM kaldo_ven.produto WHERE 1 = 1 "
                                 "/* Clausula WHERE */ /* Clausula ORDER BY */"),
                  v))
        return;
    Edit2->setText(v.toString());
    // Setting the text moves no focus, and the focus change caused by the lookup window is ignored
    // in eventFilter, so the description has to be refreshed by hand. The two motive lookups do
    // the same.
    Edit2Exit();
}
void TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick() {
    QVariant v;
    if (!pesquisa(this,
                  QStringLiteral("SELECT id_motivo_estorno_producao \"Código\", descricao \"Descrição\" "
                                 "FROM kaldo_pcp.motivo_estorno_producao WHERE 1 = 1 /* Clausula WHERE */ /* Clausula ORDER BY */"),
                  v))
        return;
    edtMotivoEstorno->setText(v.toString());
    edtMotivoEstornoExit();
}
void TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click() {
    QVariant v;
    if (!pesquisa(this,
                  QStringLiteral("SELECT id_motivo_segunda_via \"Código\", descricao \"Descrição\" "
                                 "FROM kaldo_pcp.motivo_segunda_via WHERE 1 = 1 /* Clausula WHERE */ /* Clausula ORDER BY */"),
                  v))
        return;
    Edit3->setText(v.toString());
    Edit3Exit();
}

// ---------------------------------------------------------------------------- OK, Cancel

void TF_ImpressaoEtiquetasDetalhe::SpeedButton2Click() {
    // Asks for the key column by the key itself, so a value that is not null means the record
    // exists. A motive without a description is therefore still accepted.
    auto motivoExiste = [](const char* tabela, const char* chave, const QString& texto) {
        bool ok = false;
        const double n = texto.trimmed().toDouble(&ok);
        return ok && !db::BuscaValor(QLatin1String(tabela), QLatin1String(chave), QLatin1String(chave), n).isNull();
    };
    if (origemChamada == QLatin1String("ESTORNO_PRODUCAO")) {
        // The label query is tested for being open because a box found by product comes from
        // Q_Produto, and Q_Etiqueta may never have been used.
        if (Q_Etiqueta.active() && !Q_Etiqueta.isEmpty() &&
            Q_Etiqueta.fieldByName(QStringLiteral("cancelado")).asFloat() == 1 &&
            Q_Etiqueta.fieldByName(QStringLiteral("pesagem_gerada_processo_autom")).asFloat() == 0) {
            mensagem(QStringLiteral("Etiqueta está Cancelada!"));
            return;
        }
        const QString motivo = edtMotivoEstorno->text().trimmed();
        if (motivo.isEmpty()) {
            mensagem(QStringLiteral("É necessário informar o motivo do Estorno!"));
            edtMotivoEstorno->setFocus();
            return;
        }
        if (!motivoExiste("KALDO_PCP.MOTIVO_ESTORNO_PRODUCAO", "ID_MOTIVO_ESTORNO_PRODUCAO", motivo)) {
            mensagem(QStringLiteral("O Motivo de Estorno informado(") + motivo + QStringLiteral(") não foi encontrado!"));
            edtMotivoEstorno->setFocus();
            return;
        }
    } else if (origemChamada == QLatin1String("NORMAL")) {
        const QString motivo = Edit3->text().trimmed();
        if (motivo.isEmpty()) {
            mensagem(QStringLiteral("É necessário informar o motivo!"));
            Edit3->setFocus();
            return;
        }
        if (!motivoExiste("KALDO_PCP.MOTIVO_SEGUNDA_VIA", "ID_MOTIVO_SEGUNDA_VIA", motivo)) {
            mensagem(QStringLiteral("O Motivo de Estorno informado(") + motivo + QStringLiteral(") não foi encontrado!"));
            Edit3->setFocus();
            return;
        }
    }
    // Reached only when the checks passed. Sound and port are shut down before the base class ends
    // the dialog, so no further reading is taken by a window that is closing.
    playerHabilitado = false;
    fechaLeitor();
    TFilter5::SpeedButton2Click();
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton1Click() {
    // Must be set before anything else: closing moves the focus, and eventFilter would otherwise
    // run the exit handler of the field being left, with its queries and messages.
    cancelou = true;
    playerHabilitado = false;
    fechaLeitor();
    TFilter5::SpeedButton1Click();
}

void TF_ImpressaoEtiquetasDetalhe::Ok1Click() {
    // A shortcut does not look at the state of the button by itself. Without this test F5 would
    // accept the window with no box found.
    if (SpeedButton2->isEnabled())
        SpeedButton2Click();
}
void TF_ImpressaoEtiquetasDetalhe::Cancela1Click() {
    if (SpeedButton1->isEnabled())
        SpeedButton1Click();
}

}  // namespace correcoes
