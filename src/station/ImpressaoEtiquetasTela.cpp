// The controls of the station screen and their layout. The screen is used for a
// whole shift from a distance: weights and product text are large, the keyboard
// reaches everything (function keys, mnemonics), and the panels of workflows that a
// line does not use stay hidden.
#include "station/BotaoBarra.h"
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/Lamp.h"
#include "ui/common/TNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The # selectors match the object names set below, so renaming a control in code without renaming
// it here silently drops its look. The role selectors match the dynamic property set by
// weightLabel and weightCaption: role gives colour and frame, while the size of each weight comes
// from its own name, such as 60pt for lblPesoLiq.
const char* kStyle = R"(
#F_ImpressaoEtiquetas, #ClientArea { background: #e9edf1; }
QWidget { font-size: 11pt; }
QGroupBox { background: #ffffff; border: 1px solid #c3cad2; border-radius: 6px;
            margin-top: 14px; padding: 8px 8px 6px 8px; font-weight: 600; color: #2b3a4a; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QLineEdit, QComboBox, QSpinBox, QDateEdit { min-height: 30px; font-size: 13pt; padding: 0 6px; }
QLineEdit:read-only { color: #333; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 20px; height: 20px; }
#Panel_ToolBar QToolButton { font-size: 10pt; min-width: 74px; }
#Panel_ToolBar QToolButton:disabled { color: #9aa3ad; }
#PnlPesos { background: #1b232c; border-radius: 8px; }
#PnlPesos QLabel[role="caption"] { color: #b8c4d0; font-size: 12pt; font-weight: 600; }
#PnlPesos QLabel[role="weight"] { color: #52f07a; background: #0d1216; border: 1px solid #34414e;
            border-radius: 6px; font-family: "DejaVu Sans Mono", monospace; font-weight: 700;
            padding: 2px 14px; }
#lblPesoLiq { font-size: 60pt; }
#lblPesoBruto, #lblTara { font-size: 34pt; }
#lblCarretilha, #lblGancheira { color: #d8e0e8; font-size: 11pt; }
#Label5 { font-size: 20pt; font-weight: 700; color: #10324f; }
#Label22, #Label16, #Label17 { font-size: 14pt; font-weight: 700; color: #10324f; }
#BitBtn3 { font-size: 16pt; font-weight: 700; min-height: 56px; padding: 0 18px;
           background: #1f7a3a; color: white; border-radius: 6px; }
#BitBtn3:disabled { background: #aeb7bf; color: #eef1f4; }
#b_Liga { min-height: 30px; padding: 0 10px; }
#b_Liga:checked { background: #1f7a3a; color: white; }
#pnlConfirmaPesagem { background: #1f7a3a; border-radius: 6px; }
#lblConfirmaPesagem { color: white; font-size: 15pt; font-weight: 700; }
#StatusBar { background: #22303d; }
#StatusBar QLabel { color: #e6edf3; font-size: 11pt; padding: 2px 10px; }
#Label15 { font-weight: 700; color: #ffd54a; }
#pnlParar QToolButton { color: #b3261e; }
#txtPercentual { background: transparent; font-weight: 700; }
)";

QLabel* caption(const QString& text, QWidget* buddy = nullptr, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// The name must have a font-size rule in kStyle, or the label falls back to the general 11pt.
// Right alignment keeps the decimals in one place while the digits in front of them change, and
// 0.000 stands there until another text is set.
QLabel* weightLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("0.000"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", "weight");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(200);
    return l;
}

// The caption rule in kStyle is limited to #PnlPesos, so a label made here gets its colours only
// inside that panel.
QLabel* weightCaption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "caption");
    return l;
}

// A bare QFrame draws no border of its own. It serves as a named box, so that a style rule can
// reach it and one setVisible call shows or hides all that it holds.
QFrame* panel(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

}  // namespace

// Uses ToolBar1 and B_Sair without creating them, so both must exist before the call. The strip is
// filled first and put into the toolbar last, in front of whatever the toolbar already holds.
void TF_ImpressaoEtiquetas::montaBarraFerramentas() {
    // The station's buttons sit in one strip before the exit button, in a plain layout
    // so that each button shows and hides by itself.
    auto* barra = new QWidget(ToolBar1);
    barra->setObjectName(QStringLiteral("BarraEstacao"));
    // A widget placed directly in a QToolBar follows the visibility of its QAction, and setVisible
    // on the widget does not hold. Inside this layout setVisible works on each button, and the
    // others close the gap.
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // Fifteen captions must stay readable on the 1024-pixel screens of the lines: each
    // shows on two lines (key above, name below).
    barra->setStyleSheet(QStringLiteral("QToolButton { font-weight: normal; font-size: 8pt; padding: 2px 3px; min-width: 56px; }"));
    // Appends to the strip, so the order of the calls below is the order on the screen. The
    // strip's own style sheet wins over the one of the window: fourteen buttons at the 74 pixels
    // of kStyle would need 1036 before padding, while at 56 they need 784.
    auto botao = [&](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new station::BotaoBarra(barra);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // the function keys reach them; focus stays on the fields
        // SP_CustomBase is the value for a button without an icon; the calls below all pass a real
        // one.
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        h->addWidget(b);
        return b;
    };
    B_Producao = botao("B_Producao", QStringLiteral("<F1> Pr&odução"), QStringLiteral("Iniciar a Produção"),
                       QStyle::SP_MediaPlay);
    btnProduto = botao("btnProduto", QStringLiteral("<F2> Produto"), QStringLiteral("Produto"),
                       QStyle::SP_FileDialogContentsView);
    B_UltimaEtiqueta = botao("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"), QStringLiteral("Última Etiqueta"),
                             QStyle::SP_BrowserReload);
    B_SegundaVia = botao("B_SegundaVia", QStringLiteral("<F10>2ª &Via"),
                         QStringLiteral("Imprime a Segunda Via da Etiqueta"), QStyle::SP_FileDialogNewFolder);
    B_Estorno = botao("B_Estorno", QStringLiteral("<F11>&Estorno"), QStringLiteral("Estornar Etiqueta"),
                      QStyle::SP_TrashIcon);
    b_EstornaUltimaEtiqueta = botao("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"),
                                    QStringLiteral("Estornar Última Etiqueta"), QStyle::SP_DialogDiscardButton);
    B_Tara = botao("B_Tara", QStringLiteral("<Alt+F6>Tara"), QStringLiteral("Alterar Tara Recipiente"),
                   QStyle::SP_ArrowDown);
    B_Lote = botao("B_Lote", QStringLiteral("<Alt+F9>&Lote"), QStringLiteral("Alterar o Lote"),
                   QStyle::SP_FileDialogDetailedView);
    B_Reprocessamento = botao("B_Reprocessamento", QStringLiteral("<F7>Repro&cessar"),
                              QStringLiteral("Reprocessar Etiqueta"), QStyle::SP_BrowserReload);
    btnLerPreEtiqueta = botao("btnLerPreEtiqueta", QStringLiteral("<F9> &Ler Pré-Etiqueta"),
                              QStringLiteral("Ler Pré-Etiqueta"), QStyle::SP_DialogOpenButton);
    btnCarregarGRF = botao("btnCarregarGRF", QStringLiteral("&Carregar GRF"), QStringLiteral("Carregar GRF"),
                           QStyle::SP_DriveNetIcon);
    B_SaldoProducao = botao("B_SaldoProducao", QStringLiteral("Saldo &Produção"), QString(),
                            QStyle::SP_FileDialogListView);
    btnEtqPallet = botao("btnEtqPallet", QStringLiteral("Etq. Pallet"), QStringLiteral("Segunda via etiqueta pallet"),
                         QStyle::SP_DirIcon);

    // The stop button is built by hand because botao would put it directly in the strip. In its
    // own panel it is shown and hidden through pnlParar, and the #pnlParar rule of kStyle gives it
    // its red text.
    pnlParar = panel("pnlParar", barra);
    auto* hp = new QHBoxLayout(pnlParar);
    hp->setContentsMargins(0, 0, 0, 0);
    b_parar = new station::BotaoBarra(pnlParar);
    b_parar->setObjectName(QStringLiteral("b_parar"));
    b_parar->setText(QStringLiteral("<F12> Parar"));
    b_parar->setToolTip(QStringLiteral("Parar Produção"));
    b_parar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b_parar->setIconSize(QSize(24, 24));
    b_parar->setAutoRaise(true);
    b_parar->setFocusPolicy(Qt::NoFocus);
    b_parar->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    hp->addWidget(b_parar);
    h->addWidget(pnlParar);

    // Reprocessing is kept for the layout only; GRF loading shows when plant IT asks.
    B_Reprocessamento->setVisible(false);
    // Hiding a button does not stop click() from firing it, but disabling does, so a key routed to
    // this button has no effect either.
    B_Reprocessamento->setEnabled(false);
    btnCarregarGRF->setVisible(false);
    // Production is not running when the screen is built, so the stop button starts out of sight.
    pnlParar->setVisible(false);

    // Inserting before the first action keeps what is already in the toolbar to the right of the
    // strip. An empty toolbar has no action to insert before, so the strip is simply added.
    QAction* primeira = ToolBar1->actions().isEmpty() ? nullptr : ToolBar1->actions().first();
    if (primeira)
        ToolBar1->insertWidget(primeira, barra);
    else
        ToolBar1->addWidget(barra);
    // Same text position and icon size as the strip, so that the exit button lines up with its
    // neighbours.
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Sair->setIconSize(QSize(24, 24));
}

// Builds the whole screen once: toolbar, then three columns side by side, then the status line.
// ClientArea must exist and have no layout yet, because a widget takes only one; a second call
// would create every control again. No signal is connected in this method, so setting initial
// values here triggers nothing of the screen's own.
void TF_ImpressaoEtiquetas::montaTela() {
    // Must stay equal to the first selector of kStyle, which paints the window background.
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    // setWindowFlags replaces the earlier flags, so a button not listed here, such as minimize, is
    // not asked for. It also hides a window that is already shown, which is why it belongs in the
    // building phase.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // Set on the window, the sheet reaches all controls created below. fromLatin1 takes one
    // character per byte, so kStyle has to stay plain ASCII: an accented letter saved as UTF-8
    // would turn into two characters.
    setStyleSheet(QString::fromLatin1(kStyle));
    montaBarraFerramentas();

    auto* root = new QVBoxLayout(ClientArea);
    // No bottom margin, so that the status line sits flush on the lower edge.
    root->setContentsMargins(10, 8, 10, 0);
    root->setSpacing(8);
    auto* corpo = new QHBoxLayout;
    corpo->setSpacing(10);
    // The stretch gives the columns all the spare height; the status line, added at the end
    // without one, keeps its natural height.
    root->addLayout(corpo, 1);

    // ---------------------------------------------------------------- left: what is produced
    auto* esquerda = new QVBoxLayout;
    esquerda->setSpacing(8);
    corpo->addLayout(esquerda, 5);

    Panel3 = panel("Panel3", ClientArea);
    auto* p3 = new QVBoxLayout(Panel3);
    // Wrapper panels get zero margins throughout this method, otherwise their contents would be
    // indented against groups that stand directly in the column.
    p3->setContentsMargins(0, 0, 0, 0);
    auto* gbLinha = new QGroupBox(QStringLiteral("Linha de Produção"), Panel3);
    auto* gl = new QGridLayout(gbLinha);
    // Spare width goes to the fields in column 1, and the captions in column 0 stay as narrow as
    // their text.
    gl->setColumnStretch(1, 1);
    DBLookupComboBox2 = new QComboBox(gbLinha);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    gl->addWidget(caption(QStringLiteral("L&inha"), DBLookupComboBox2), 0, 0);
    gl->addWidget(DBLookupComboBox2, 0, 1);
    // Caption and combo share a panel, so both disappear with one call and grid row 1 collapses.
    // The panel spans both columns because it carries its own caption.
    pnlProcesso = panel("pnlProcesso", gbLinha);
    auto* pp = new QHBoxLayout(pnlProcesso);
    pp->setContentsMargins(0, 0, 0, 0);
    cmbProcessoDetalhe = new QComboBox(pnlProcesso);
    cmbProcessoDetalhe->setObjectName(QStringLiteral("cmbProcessoDetalhe"));
    auto* lblProc = caption(QStringLiteral("Pr&ocesso"), cmbProcessoDetalhe, pnlProcesso);
    // The inner layout knows nothing of the grid's caption column, so a minimum width brings this
    // combo roughly in line with the ones above and below.
    lblProc->setMinimumWidth(70);
    pp->addWidget(lblProc);
    pp->addWidget(cmbProcessoDetalhe, 1);
    gl->addWidget(pnlProcesso, 1, 0, 1, 2);
    cmbPrioridadeOP = new QComboBox(gbLinha);
    cmbPrioridadeOP->setObjectName(QStringLiteral("cmbPrioridadeOP"));
    gl->addWidget(caption(QStringLiteral("O.&P."), cmbPrioridadeOP), 2, 0);
    gl->addWidget(cmbPrioridadeOP, 2, 1);
    // Built like pnlProcesso: caption and field in one panel over both columns, to be shown or
    // hidden together.
    pnlEtiqueta = panel("pnlEtiqueta", gbLinha);
    auto* pe = new QHBoxLayout(pnlEtiqueta);
    pe->setContentsMargins(0, 0, 0, 0);
    edtEtiqueta = new QLineEdit(pnlEtiqueta);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setPlaceholderText(QStringLiteral("leia a etiqueta da ordem"));
    pe->addWidget(caption(QStringLiteral("Etiqueta O.P(F7)"), edtEtiqueta, pnlEtiqueta));
    pe->addWidget(edtEtiqueta, 1);
    gl->addWidget(pnlEtiqueta, 3, 0, 1, 2);
    p3->addWidget(gbLinha);
    esquerda->addWidget(Panel3);

    auto* gbProduto = new QGroupBox(QStringLiteral("Produto"), ClientArea);
    auto* gp = new QGridLayout(gbProduto);
    gp->setColumnStretch(1, 1);
    Edit2 = new QLineEdit(gbProduto);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("código ou código de barras"));
    // A sheet set on the control itself beats the window's sheet, so the code shows at 16pt and
    // not at the 13pt that kStyle gives to line edits.
    Edit2->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600;"));
    SpeedButton1 = new QToolButton(gbProduto);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Pesquisa Produto"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton1->setIconSize(QSize(22, 22));
    SpeedButton1->setMinimumSize(36, 36);
    auto* linhaProduto = new QHBoxLayout;
    linhaProduto->addWidget(Edit2, 1);
    linhaProduto->addWidget(SpeedButton1);
    gp->addWidget(caption(QStringLiteral("Código"), Edit2), 0, 0);
    // The group uses four columns because of the pieces and lot row further down; the code field
    // and its search button take the three behind the caption.
    gp->addLayout(linhaProduto, 0, 1, 1, 3);
    Label5 = new QLabel(gbProduto);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    // The description is 20pt, about 27 pixels at 96 dpi, so 64 pixels hold about two lines. The
    // rows below therefore stay put when a short description is followed by one that wraps.
    Label5->setMinimumHeight(64);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    gp->addWidget(Label5, 1, 0, 1, 4);
    AdrockSpinEdit1 = new QSpinBox(gbProduto);
    AdrockSpinEdit1->setObjectName(QStringLiteral("AdrockSpinEdit1"));
    // A QSpinBox stops at 99 by default, and setValue(150) would quietly become 99. With this
    // range values up to 99999 are kept; larger ones are cut to 99999 and negative ones to 0.
    AdrockSpinEdit1->setRange(0, 99999);
    AdrockSpinEdit1->setMinimumWidth(110);
    gp->addWidget(caption(QStringLiteral("Pe&ças"), AdrockSpinEdit1), 2, 0);
    // Left alignment keeps the box at its own width; without it the box would fill the stretching
    // column.
    gp->addWidget(AdrockSpinEdit1, 2, 1, Qt::AlignLeft);
    Label22 = new QLabel(gbProduto);
    Label22->setObjectName(QStringLiteral("Label22"));
    // No buddy here: the lot is shown in labels, so there is no field to send the focus to.
    gp->addWidget(caption(QStringLiteral("Lote")), 2, 2, Qt::AlignRight);
    auto* linhaLote = new QHBoxLayout;
    linhaLote->addWidget(Label22);
    Label17 = new QLabel(gbProduto);
    Label17->setObjectName(QStringLiteral("Label17"));
    // Label17 takes the rest of the cell, which keeps Label22 tight against its left side whatever
    // the length of its text.
    linhaLote->addWidget(Label17, 1);
    gp->addLayout(linhaLote, 2, 3);
    Label16 = new QLabel(gbProduto);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setWordWrap(true);
    // The whole width of the group: a lot description fits on its line instead of
    // being cut below its second one.
    Label16->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gp->addWidget(Label16, 3, 0, 1, 4);
    esquerda->addWidget(gbProduto);

    // Tares of the box; the industrial-container panel shows for products weighed in one.
    GroupBox2 = new QGroupBox(QStringLiteral("Taras"), ClientArea);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* gt = new QVBoxLayout(GroupBox2);
    pnlTaraRecipienteIndustrial = panel("pnlTaraRecipienteIndustrial", GroupBox2);
    auto* pt = new QHBoxLayout(pnlTaraRecipienteIndustrial);
    pt->setContentsMargins(0, 0, 0, 0);
    cmbRecipienteIndustrial = new QComboBox(pnlTaraRecipienteIndustrial);
    cmbRecipienteIndustrial->setObjectName(QStringLiteral("cmbRecipienteIndustrial"));
    lblTaraRecipiente = new QLabel(QStringLiteral("0.000"), pnlTaraRecipienteIndustrial);
    lblTaraRecipiente->setObjectName(QStringLiteral("lblTaraRecipiente"));
    edtVaras = new QLineEdit(pnlTaraRecipienteIndustrial);
    edtVaras->setObjectName(QStringLiteral("edtVaras"));
    edtVaras->setMaximumWidth(80);
    lblTaraVara = new QLabel(QStringLiteral("0.000"), pnlTaraRecipienteIndustrial);
    lblTaraVara->setObjectName(QStringLiteral("lblTaraVara"));
    // These captions are created without a parent; adding them to the panel's layout makes them
    // its children, so they hide along with it.
    pt->addWidget(caption(QStringLiteral("Recipiente"), cmbRecipienteIndustrial));
    pt->addWidget(cmbRecipienteIndustrial, 1);
    pt->addWidget(lblTaraRecipiente);
    pt->addWidget(caption(QStringLiteral("Varas"), edtVaras));
    pt->addWidget(edtVaras);
    pt->addWidget(lblTaraVara);
    // Hidden before the window is first shown, so the panel does not flash up while the screen
    // opens.
    pnlTaraRecipienteIndustrial->setVisible(false);
    gt->addWidget(pnlTaraRecipienteIndustrial);
    esquerda->addWidget(GroupBox2);

    gbRastreabilidadePc = new QGroupBox(QStringLiteral("Rastreabilidade por Peça"), ClientArea);
    gbRastreabilidadePc->setObjectName(QStringLiteral("gbRastreabilidadePc"));
    // The group box owns this layout, and it can be reached through layout(), so no pointer is
    // kept. The group gets no controls in this method and starts hidden.
    new QVBoxLayout(gbRastreabilidadePc);
    gbRastreabilidadePc->setVisible(false);
    esquerda->addWidget(gbRastreabilidadePc);
    pnlEtiquetaExpedida = panel("pnlEtiquetaExpedida", ClientArea);
    // Same arrangement as the group above: an empty hidden container whose layout is reached
    // through the widget.
    new QVBoxLayout(pnlEtiquetaExpedida);
    pnlEtiquetaExpedida->setVisible(false);
    esquerda->addWidget(pnlEtiquetaExpedida);

    auto* gbDatas = new QGroupBox(QStringLiteral("Datas"), ClientArea);
    auto* gd = new QGridLayout(gbDatas);
    Checkbox_Data = new QCheckBox(gbDatas);
    Checkbox_Data->setObjectName(QStringLiteral("Checkbox_Data"));
    lblDataImpressao = new QLabel(QStringLiteral("&Data Impressão"), gbDatas);
    lblDataImpressao->setObjectName(QStringLiteral("lblDataImpressao"));
    // The check box has no text of its own; the label next to it carries the mnemonic, and Alt+D
    // reaches the box through the buddy link. lblFixar does the same for cbDataFixa with Alt+F.
    lblDataImpressao->setBuddy(Checkbox_Data);
    AdrockDateTimeEdit1 = new QDateEdit(gbDatas);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    AdrockDateTimeEdit1->setCalendarPopup(true);
    AdrockDateTimeEdit1->setMinimumWidth(150);
    cbDataFixa = new QCheckBox(gbDatas);
    cbDataFixa->setObjectName(QStringLiteral("cbDataFixa"));
    lblFixar = new QLabel(QStringLiteral("&Fixar"), gbDatas);
    lblFixar->setObjectName(QStringLiteral("lblFixar"));
    lblFixar->setBuddy(cbDataFixa);
    gd->addWidget(Checkbox_Data, 0, 0);
    gd->addWidget(lblDataImpressao, 0, 1);
    gd->addWidget(AdrockDateTimeEdit1, 0, 2);
    gd->addWidget(cbDataFixa, 0, 3);
    gd->addWidget(lblFixar, 0, 4);
    // Column 5 holds no control of its own and absorbs the spare width, so the date controls stay
    // together on the left.
    gd->setColumnStretch(5, 1);
    pnlDataAbate = panel("pnlDataAbate", gbDatas);
    auto* pda = new QHBoxLayout(pnlDataAbate);
    pda->setContentsMargins(0, 0, 0, 0);
    cxDataAbateRep = new QDateEdit(pnlDataAbate);
    cxDataAbateRep->setObjectName(QStringLiteral("cxDataAbateRep"));
    cxDataAbateRep->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDataAbateRep->setCalendarPopup(true);
    pda->addWidget(caption(QStringLiteral("Data Abate"), cxDataAbateRep, pnlDataAbate));
    pda->addWidget(cxDataAbateRep);
    pda->addStretch(1);
    pnlDataAbate->setVisible(false);
    // Spans all six columns, the empty stretching one included, so the slaughter date row has the
    // full width of the group.
    gd->addWidget(pnlDataAbate, 1, 0, 1, 6);
    esquerda->addWidget(gbDatas);

    auto* gbModo = new QGroupBox(QStringLiteral("Pesagem"), ClientArea);
    auto* gm = new QGridLayout(gbModo);
    CheckBox5 = new QCheckBox(QStringLiteral("Peso Padrão"), gbModo);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    ndtPesoPadrao = new TNumEdit(gbModo);
    ndtPesoPadrao->setObjectName(QStringLiteral("ndtPesoPadrao"));
    // Three decimals, the same as the 0.000 of the weight labels.
    ndtPesoPadrao->setDecimals(3);
    ndtPesoPadrao->setShowSeparator(false);
    ndtPesoPadrao->setMaximumWidth(130);
    cbPesoPadraoVariavel = new QCheckBox(QStringLiteral("&Peso Padrão Variável"), gbModo);
    cbPesoPadraoVariavel->setObjectName(QStringLiteral("cbPesoPadraoVariavel"));
    CheckBox2 = new QCheckBox(QStringLiteral("&Pesagem Automática"), gbModo);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setToolTip(QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
    CheckBox1 = new QCheckBox(QStringLiteral("&Múltiplas Etiquetas"), gbModo);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    gm->addWidget(CheckBox5, 0, 0);
    gm->addWidget(ndtPesoPadrao, 0, 1);
    gm->addWidget(cbPesoPadraoVariavel, 0, 2);
    gm->addWidget(CheckBox2, 1, 0);
    // Column 2, not 1, so that this box lines up under cbPesoPadraoVariavel and leaves the cell
    // below the weight field empty.
    gm->addWidget(CheckBox1, 1, 2);
    gm->setColumnStretch(3, 1);
    esquerda->addWidget(gbModo);
    // Takes up the height left over when panels are hidden. Without it the groups would be spread
    // or stretched over the column, and would shift more each time one is shown.
    esquerda->addStretch(1);

    // ---------------------------------------------------------------- centre: the scale
    auto* centro = new QVBoxLayout;
    centro->setSpacing(8);
    // The stretch factors 5 and 6 split the width while the right column is hidden. In a client
    // area 1024 wide, the margins and one gap leave 994 pixels: about 452 for the left and 542 for
    // the scale, unless a minimum width asks for more.
    corpo->addLayout(centro, 6);

    PnlPesos = panel("PnlPesos", ClientArea);
    // Gross and tare stand side by side, each below its caption; the net weight spans both columns
    // because its 60pt digits need the room.
    auto* gw = new QGridLayout(PnlPesos);
    gw->setContentsMargins(14, 10, 14, 12);
    gw->setHorizontalSpacing(14);
    gw->setVerticalSpacing(4);
    lblPesoBruto = weightLabel("lblPesoBruto", PnlPesos);
    lblTara = weightLabel("lblTara", PnlPesos);
    lblPesoLiq = weightLabel("lblPesoLiq", PnlPesos);
    gw->addWidget(weightCaption(QStringLiteral("Peso Bruto (kg)"), PnlPesos), 0, 0);
    gw->addWidget(weightCaption(QStringLiteral("Tara (kg)"), PnlPesos), 0, 1);
    gw->addWidget(lblPesoBruto, 1, 0);
    gw->addWidget(lblTara, 1, 1);
    gw->addWidget(weightCaption(QStringLiteral("Peso Líquido (kg)"), PnlPesos), 2, 0, 1, 2);
    gw->addWidget(lblPesoLiq, 3, 0, 1, 2);
    lblCarretilha = new QLabel(PnlPesos);
    lblCarretilha->setObjectName(QStringLiteral("lblCarretilha"));
    lblGancheira = new QLabel(PnlPesos);
    lblGancheira->setObjectName(QStringLiteral("lblGancheira"));
    // The two extra lines take no height in the grid until they are made visible.
    lblCarretilha->setVisible(false);
    lblGancheira->setVisible(false);
    gw->addWidget(lblCarretilha, 4, 0);
    gw->addWidget(lblGancheira, 4, 1);
    centro->addWidget(PnlPesos);

    auto* gbBalanca = new QGroupBox(QStringLiteral("Balança"), ClientArea);
    auto* gb = new QHBoxLayout(gbBalanca);
    cmbBalanca = new QComboBox(gbBalanca);
    cmbBalanca->setObjectName(QStringLiteral("cmbBalanca"));
    // Passing cmbBalanca as buddy makes Alt+B lead to the scale list.
    lblBalanca = caption(QStringLiteral("&Balança"), cmbBalanca, gbBalanca);
    lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
    StatusBalanca = new station::Lamp(QColor(0x2e, 0xcc, 0x40), gbBalanca);
    StatusBalanca->setObjectName(QStringLiteral("StatusBalanca"));
    StatusBalanca->setToolTip(QStringLiteral("Conexão com a balança"));
    b_Liga = new QPushButton(QStringLiteral("Leitura da Balança"), gbBalanca);
    b_Liga->setObjectName(QStringLiteral("b_Liga"));
    // The button keeps its pressed state, which therefore doubles as the display of reading on or
    // off: the :checked rule of kStyle turns it green.
    b_Liga->setCheckable(true);
    // A click leaves the focus in the field being filled, so typed or scanned text keeps going
    // there and a space does not toggle the reading.
    b_Liga->setFocusPolicy(Qt::NoFocus);
    gb->addWidget(lblBalanca);
    gb->addWidget(cmbBalanca, 1);
    gb->addWidget(StatusBalanca);
    StatusImpressora = new station::Lamp(QColor(0x2e, 0xcc, 0x40), gbBalanca);
    StatusImpressora->setObjectName(QStringLiteral("StatusImpressora"));
    gb->addWidget(StatusImpressora);
    gb->addWidget(b_Liga);
    centro->addWidget(gbBalanca);

    auto* confirma = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("<F5> Imprimir"), ClientArea);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
    // As with the toolbar buttons, pressing it leaves the focus where the operator was typing.
    BitBtn3->setFocusPolicy(Qt::NoFocus);
    LedConfirma = new station::Lamp(QColor(0xff, 0xc1, 0x07), ClientArea);
    LedConfirma->setObjectName(QStringLiteral("LedConfirma"));
    // Lamp adds 4 pixels to its diameter, so this one asks the row for 38 by 38.
    LedConfirma->setLampSize(34);
    pnlConfirmaPesagem = panel("pnlConfirmaPesagem", ClientArea);
    auto* pcp = new QVBoxLayout(pnlConfirmaPesagem);
    pcp->setContentsMargins(0, 0, 0, 0);
    lblConfirmaPesagem = new QLabel(pnlConfirmaPesagem);
    lblConfirmaPesagem->setObjectName(QStringLiteral("lblConfirmaPesagem"));
    pcp->addWidget(lblConfirmaPesagem);
    // Once shown, the panel takes at least 150 pixels, which come from BitBtn3, the stretching
    // item of this row.
    pnlConfirmaPesagem->setMinimumWidth(150);
    pnlConfirmaPesagem->setVisible(false);
    confirma->addWidget(BitBtn3, 1);
    confirma->addWidget(LedConfirma);
    confirma->addWidget(pnlConfirmaPesagem);
    centro->addLayout(confirma);

    // Receives the column at this point because the order of adding is the order on the screen:
    // what it appends lands between the print row and the pallet panel.
    montaPainelLoteAbate(centro);

    PnlPallet = panel("PnlPallet", ClientArea);
    auto* gpa = new QGroupBox(QStringLiteral("Pallet"), PnlPallet);
    // The frame around the group box is the member that is shown and hidden; title and buttons
    // follow it.
    auto* paOuter = new QVBoxLayout(PnlPallet);
    paOuter->setContentsMargins(0, 0, 0, 0);
    paOuter->addWidget(gpa);
    auto* hpa = new QHBoxLayout(gpa);
    b_pallet = new QPushButton(QStringLiteral("<F4> Fechar Pallet"), gpa);
    b_pallet->setObjectName(QStringLiteral("b_pallet"));
    b_reabrirpallet = new QPushButton(QStringLiteral("<F6> Reabrir Pallet"), gpa);
    b_reabrirpallet->setObjectName(QStringLiteral("b_reabrirpallet"));
    hpa->addWidget(b_pallet);
    hpa->addWidget(b_reabrirpallet);
    hpa->addStretch(1);
    PnlPallet->setVisible(false);
    centro->addWidget(PnlPallet);

    pnlResumo = panel("pnlResumo", ClientArea);
    auto* gr = new QGroupBox(QStringLiteral("Resumo da Produção"), pnlResumo);
    auto* rOuter = new QVBoxLayout(pnlResumo);
    rOuter->setContentsMargins(0, 0, 0, 0);
    rOuter->addWidget(gr);
    auto* hr = new QHBoxLayout(gr);
    // This text stays until the summary is first set.
    lblResumo = new QLabel(QStringLiteral("Nenhuma caixa produzida nesta sessão."), gr);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    hr->addWidget(lblResumo);
    centro->addWidget(pnlResumo);
    centro->addStretch(1);

    // ---------------------------------------------------------------- right: product progress
    pnlProdutosProcessos = panel("pnlProdutosProcessos", ClientArea);
    // The limits override the stretch factor: the panel never gets narrower than 300 pixels, where
    // the table would lose its product names, nor wider than 380, so further width goes to the
    // other columns.
    pnlProdutosProcessos->setMinimumWidth(300);
    pnlProdutosProcessos->setMaximumWidth(380);
    auto* gpp = new QGroupBox(QStringLiteral("Produtos do Processo"), pnlProdutosProcessos);
    auto* ppOuter = new QVBoxLayout(pnlProdutosProcessos);
    ppOuter->setContentsMargins(0, 0, 0, 0);
    ppOuter->addWidget(gpp);
    auto* vpp = new QVBoxLayout(gpp);
    cmbItens = new QComboBox(gpp);
    cmbItens->setObjectName(QStringLiteral("cmbItens"));
    cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
    cmbClassificar = new QComboBox(gpp);
    cmbClassificar->setObjectName(QStringLiteral("cmbClassificar"));
    // Here too the first entry, Descrição, is selected from the start, and the order fixes the
    // indexes 0 to 2.
    cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"),
                              QStringLiteral("Mais Produzido")});
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(cmbItens, 1);
    filtros->addWidget(cmbClassificar, 1);
    vpp->addLayout(filtros);
    pbPercentual = new QProgressBar(gpp);
    pbPercentual->setObjectName(QStringLiteral("pbPercentual"));
    // The bar's own text is off because txtPercentual, a child lying on top of it, carries the
    // figure.
    pbPercentual->setTextVisible(false);
    pbPercentual->setMinimumHeight(24);
    // The label is in no layout, so a resize of the bar does not by itself move or resize it. Its
    // transparent background in kStyle lets the bar show through.
    txtPercentual = new QLabel(pbPercentual);
    txtPercentual->setObjectName(QStringLiteral("txtPercentual"));
    vpp->addWidget(pbPercentual);
    ctrlProdutos = new QTableWidget(0, 3, gpp);
    ctrlProdutos->setObjectName(QStringLiteral("ctrlProdutos"));
    ctrlProdutos->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Código"),
                                             QStringLiteral("Caixas")});
    // The section must exist before its mode can be set, which the three columns given to the
    // constructor ensure. Only the product name stretches; code and box count keep their own
    // widths.
    ctrlProdutos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ctrlProdutos->verticalHeader()->setVisible(false);
    ctrlProdutos->verticalHeader()->setDefaultSectionSize(50);
    // The table is for display: cells cannot be edited, and a click selects the whole row.
    ctrlProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    vpp->addWidget(ctrlProdutos, 1);
    pnlProdutosProcessos->setVisible(false);
    // When shown, its share of 3 out of 14 would be about 211 of the 984 pixels left in a client
    // area 1024 wide, so the minimum of 300 applies and the other two columns give way.
    corpo->addWidget(pnlProdutosProcessos, 3);

    // ---------------------------------------------------------------- status line
    auto* status = panel("StatusBar", ClientArea);
    status->setAutoFillBackground(true);
    auto* hs = new QHBoxLayout(status);
    hs->setContentsMargins(0, 4, 0, 4);
    Label15 = new QLabel(status);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label14 = new QLabel(status);
    Label14->setObjectName(QStringLiteral("Label14"));
    lblTerminal = new QLabel(status);
    lblTerminal->setObjectName(QStringLiteral("lblTerminal"));
    hs->addWidget(Label15);
    // Fixed captions need no object name or member: the #StatusBar QLabel rule reaches them
    // through their parent, which also owns them.
    hs->addWidget(new QLabel(QStringLiteral("Usuário:"), status));
    hs->addWidget(Label14);
    // Pushes the station name to the right edge and leaves the user on the left.
    hs->addStretch(1);
    hs->addWidget(new QLabel(QStringLiteral("Estação:"), status));
    hs->addWidget(lblTerminal);
    root->addWidget(status);

    // Keyboard order: product, pieces, then the rest.
    setTabOrder(Edit2, AdrockSpinEdit1);
    // Each call places its second widget after its first, so the chain has to be built from the
    // front: this one continues from the pieces field that the call above has just placed after
    // the product.
    setTabOrder(AdrockSpinEdit1, edtEtiqueta);
}
