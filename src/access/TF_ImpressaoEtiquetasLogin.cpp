/*
 * Runs the login of the label station: it lists the production lines the user may label, proves
 * the typed password on a separate connection and then runs the station screen modally. FormShow
 * loads rights, lines and terminal settings; B_OkClick reads the line-dependent values again,
 * checks the password and opens the screen. The current row of Q_Linha is the chosen line, and its
 * change hook updates the selectors, the process list and the station. m_preenchendo marks the
 * form's own selector updates so that they are not handled as moves. Key list 0 has to be filled
 * before the line queries open.
 */
#include "access/TF_ImpressaoEtiquetasLogin.h"

#include "access/CaseValidator.h"
#include "access/StationScreenFactory.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("/*PRG# 4901*/");

// Process-type flags of the operator and their codes in key list 0.
struct FlagProcesso {
    const char* flag;
    const char* codigo;
};
// A column holding 1 puts its code in key list 0: imprimir_etiqueta_miudos = 1 adds "M", and the
// line queries then accept lines whose TIPO_PROCESSO is 'M'.
const FlagProcesso kFlags[] = {
    {"imprimir_etiqueta_desossa", "D"},   {"imprimir_etiqueta_miudos", "M"},
    {"imprimir_etiqueta_tendal", "T"},    {"imprimir_etiqueta_embutidos", "E"},
    {"imprimir_etiq_industrializado", "I"},
};

// Conditions the line list and the default line share: company, company permission,
// assignment to the user and a process type the user may label.
const QStringList kCondicoesLinha = {
    QStringLiteral("   AND L.CODIGO_EMPRESA = :codigo_empresa"),
    QStringLiteral("   AND KALDO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"),
    QStringLiteral("   AND EXISTS (SELECT 1 FROM KALDO_PCP.USUARIO_LINHA_PRODUCAO U"),
    QStringLiteral("                WHERE U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
    QStringLiteral("                  AND U.USUARIO = TRIM(USER))"),
    QStringLiteral("   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM KALDO.CLAUSULA_IN C WHERE C.CHAVE = 0)"),
};

// A null becomes an empty text, so "no line" can be compared and shown like any other value.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }


}  // namespace

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* parent)
    : TCF_Login(parent), Database_Login(QStringLiteral("Database_Login_Etiqueta")) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // The controls come first because the hooks set by montaQueries write into the selectors.
    montaControles();
    montaQueries();
    // Both signals are passed on through m_notificador, so a listener needs only a LoginNotifier
    // and not this form.
    connect(this, &TF_ImpressaoEtiquetasLogin::linhaAlterada, &m_notificador, &acesso::LoginNotifier::linhaAlterada);
    connect(this, &TF_ImpressaoEtiquetasLogin::processoAlterado, &m_notificador,
            &acesso::LoginNotifier::processoAlterado);
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin() {
    // The queries outlive nothing of ours, but their hooks point at this form.
    Q_Linha.onChange = nullptr;
    Q_Linha.afterOpen = nullptr;
    Q_Processo.onChange = nullptr;
    Q_Processo.afterOpen = nullptr;
    // Deleted here and not left to the parent's child cleanup, which runs after this form's
    // members are destroyed: the screen may still reach the queries and the login connection
    // through the login pointer it was built with.
    if (F_ImpressaoEtiquetas)
        delete F_ImpressaoEtiquetas.data();
    Database_Login.disconnect();
}

void TF_ImpressaoEtiquetasLogin::montaControles() {
    // The user name is not typed: FormActivate fills it with the database user, so the operator
    // gives only the password.
    Edit1->setReadOnly(true);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setValidator(new acesso::CaseValidator(acesso::CaseValidator::Case::Lower, Edit2));

    lblLinha = new QLabel(QStringLiteral("Linha"), ClientArea);
    lblLinha->setObjectName(QStringLiteral("lblLinha"));
    DBLookupComboBox2 = new QComboBox(ClientArea);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setMinimumWidth(260);
    lblLinha->setBuddy(DBLookupComboBox2);
    Fields->addRow(lblLinha, DBLookupComboBox2);

    lblProcesso = new QLabel(QStringLiteral("Processo"), ClientArea);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    cmbProcessos = new QComboBox(ClientArea);
    cmbProcessos->setObjectName(QStringLiteral("cmbProcessos"));
    lblProcesso->setBuddy(cmbProcessos);
    Fields->addRow(lblProcesso, cmbProcessos);
    // Hidden until AdaptaSeletorProcesso finds a line worked in stages.
    lblProcesso->hide();
    cmbProcessos->hide();

    GroupBox1 = new QGroupBox(QStringLiteral("Porta Impressora"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* portLayout = new QVBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so that a printer name from the terminal's record can be shown although the list
    // lacks it; NoInsert keeps typed names out of the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
                         QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                         QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
    portLayout->addWidget(ComboBox1);
    Fields->addRow(GroupBox1);

    // activated comes from the operator's choice and not from setCurrentIndex. The row can be used
    // directly as the record position because preencheSeletor adds the items in query order.
    ui::connectGuarded(DBLookupComboBox2, &QComboBox::activated, this, [this](int row) {
        if (m_preenchendo || row < 0 || !Q_Linha.active())
            return;
        Q_Linha.moveTo(row);
        DBLookupComboBox2CloseUp();
    });
    ui::connectGuarded(cmbProcessos, &QComboBox::activated, this, [this](int row) {
        if (m_preenchendo || row < 0 || !Q_Processo.active())
            return;
        // The move is enough here: Q_Processo.onChange leads to processoMudou, which tells the
        // listeners.
        Q_Processo.moveTo(row);
    });
    // The combo box has no signal for losing focus, so eventFilter watches for it.
    DBLookupComboBox2->installEventFilter(this);
}

void TF_ImpressaoEtiquetasLogin::montaQueries() {
    Q_Direitos.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ f.imprimir_etiqueta_desossa, f.imprimir_etiqueta_miudos,"),
        QStringLiteral("       f.imprimir_etiqueta_tendal, f.imprimir_etiqueta_embutidos,"),
        QStringLiteral("       f.imprimir_etiq_industrializado"),
        QStringLiteral("  FROM kaldo_rh.funcionario f"),
        QStringLiteral(" WHERE f.username = USER"),
    });

    QStringList linha{
        QStringLiteral("SELECT /*PRG# 4901*/ L.ID_LINHA_PRODUCAO, L.DESCRICAO, L.CODIGO_EMPRESA, L.ATIVA,"),
        QStringLiteral("       L.TIPO_PROCESSO, L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA,"),
        QStringLiteral("       L.CODIGO_FABRICA, L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.INFORMAR_QTDE_PECAS,"),
        QStringLiteral("       L.IDENTIFICA_PRODUTO_PRODUZIR, L.PERMITE_SELECIONAR_OP,"),
        QStringLiteral("       L.DESATIVAR_CONTROLE_PC_PRODUZ, L.LOTE_ABATE_ETIQUETA_OP_DESTINO,"),
        QStringLiteral("       L.CODIGO_ALMOXARIFADO_PRODUCAO, L.UTILIZA_ESTEIRA_AUTOMATIZADA,"),
        QStringLiteral("       NVL(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO,"),
        QStringLiteral("       NVL(L.PRE_ETIQUETA_IDALFANUMERICO, 0) PRE_ETIQUETA_IDALFANUMERICO,"),
        QStringLiteral("       NVL(L.PRE_ETIQUETA_ID_TABELA_PCP, 0) PRE_ETIQUETA_ID_TABELA_PCP,"),
        QStringLiteral("       L.UTILIZA_PRE_ETQ_QUANTIDADE, L.OBRIGA_ORDEM_RECEBIMENTO_OP"),
        QStringLiteral("  FROM KALDO_PCP.LINHA_PRODUCAO L"),
        QStringLiteral("  JOIN KALDO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE L.ATIVA = 1"),
    };
    // The shared conditions start with AND, so a query that uses them needs a WHERE before them;
    // the default line query has WHERE 1 = 1 for that reason.
    linha << kCondicoesLinha << QStringLiteral(" ORDER BY L.DESCRICAO");
    Q_Linha.setSql(linha);

    QStringList padrao{
        QStringLiteral("SELECT /*PRG# 4901*/ L.id_linha_producao, L.tipo_processo"),
        QStringLiteral("  FROM KALDO_PCP.LINHA_PRODUCAO L"),
        QStringLiteral("  JOIN KALDO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE 1 = 1"),
    };
    // Its first row is the user's default line: ordered, so that the default does not
    // change with the plan the server happens to choose.
    padrao << kCondicoesLinha << QStringLiteral(" ORDER BY L.ID_LINHA_PRODUCAO");
    Q_LinhaPadrao.setSql(padrao);

    // Only processes with PESAGEM_SAIDA 'M' are listed. The order by SEQUENCIA matters because
    // abreProcessos starts on the first row. DECODE shows every code other than 'A', null
    // included, as "Manual".
    Q_Processo.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ LPP.ID_LINHA_PRODUCAO_PROCESSO, LPP.ID_LINHA_PRODUCAO, LPP.ID_PROCESSO,"),
        QStringLiteral("       P.DESCRICAO DESCRICAO_PROCESSO, LPP.SEQUENCIA, LPP.PESAGEM_ENTRADA,"),
        QStringLiteral("       DECODE(LPP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,"),
        QStringLiteral("       DECODE(LPP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,"),
        QStringLiteral("       LPP.PESAGEM_SAIDA, LPP.AGRUPAR, LPP.IMPRIMIR_ETIQUETA, LPP.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  FROM KALDO_PCP.LINHA_PRODUCAO_PROCESSO LPP"),
        QStringLiteral("  JOIN KALDO_PCP.PROCESSO P ON P.ID_PROCESSO = LPP.ID_PROCESSO"),
        QStringLiteral(" WHERE LPP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND LPP.PESAGEM_SAIDA = 'M'"),
        QStringLiteral(" ORDER BY LPP.SEQUENCIA"),
    });

    Q_DireitosUsuarioEstorno.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ p.codigo_empresa, p.tipo_permissao_estorno, p.forma_leitura, p.usuario"),
        QStringLiteral("  FROM kaldo_pcp.parametro_usuario_estorno p"),
        QStringLiteral(" WHERE upper(p.usuario) = upper(user)"),
        QStringLiteral("   AND p.codigo_empresa = :codigo_empresa"),
    });

    // nvl covers a parameter that is null; a company without a parameter row is covered by the
    // isEmpty test in AtualizaUsandoLocalProducao.
    Q_ProducaoPorLocal.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ nvl(p.producao_por_local,0)producao_por_local   FROM kaldo_pcp.parametros p"
                       "                         WHERE p.codigo_empresa = :codigo_empresa"),
    });

    // Finds orders of the line that are not closed and have a history entry without an end date in
    // situation 'A' or 'S'. exigeOrdemAtiva only asks whether there is a row.
    Q_OrdemAtiva.setSql(QStringList{
        QStringLiteral("SELECT DISTINCT H.ID_TABELA_PCP "),
        QStringLiteral("  /*PRG# 4901*/"),
        QStringLiteral("  FROM KALDO_PCP.HISTORICO_HORAS_TABELA_PCP H"),
        QStringLiteral("  JOIN KALDO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = H.ID_TABELA_PCP"),
        QStringLiteral(" WHERE H.SITUACAO IN ('A','S')"),
        QStringLiteral("   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND T.DATA_ENCERRAMENTO IS NULL"),
        QStringLiteral("   AND H.DATA_FIM IS NULL"),
    });

    // buscaLocalProducao takes the first row, so the order makes it the user's lowest place: with
    // places 4 and 9 the result is 4.
    Q_LocalProducao.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ l.id_local_producao,"),
        QStringLiteral("       l.id_local_producao || ' - ' || l.descricao descricao"),
        QStringLiteral("  FROM kaldo_pcp.parametros p"),
        QStringLiteral("  JOIN kaldo_pcp.Local_Producao l ON l.id_parametros = p.id_parametros"),
        QStringLiteral("  JOIN kaldo_pcp.local_producao_usuario lu ON lu.id_local_producao = l.id_local_producao"),
        QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND upper(lu.usuario) = upper(user)"),
        QStringLiteral(" ORDER BY l.id_local_producao"),
    });

    Q_CodigoUsuario.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4901*/ user_id id FROM all_users"),
        QStringLiteral("WHERE  username = :usuario "),
    });

    // A reopened list may hold other rows, so the selector has to be filled again. The marker
    // equals neither an id nor the empty text of an empty list, so linhaMudou sees a change even
    // when the same line is current.
    Q_Linha.afterOpen = [this](db::Query&) {
        m_linhasCarregadas = false;
        m_linhaAtual = QStringLiteral("\x01");  // an open counts as a move
    };
    Q_Linha.onChange = [this] { linhaMudou(); };
    // No marker is needed here, since processoMudou notifies without comparing the process with
    // the previous one.
    Q_Processo.afterOpen = [this](db::Query&) { m_processosCarregados = false; };
    Q_Processo.onChange = [this] { processoMudou(); };
}

// --- selectors over the queries

void TF_ImpressaoEtiquetasLogin::preencheSeletor(db::Query& q, QComboBox* combo, const QString& key,
                                                  const QString& text) {
    // Puts things back on every way out, also when reading a field throws. The order matters: the
    // cursor returns while controls are still disabled, and the flag is released last, so a change
    // reported by enableControls finds m_preenchendo set and does not start another fill.
    struct Fim {
        TF_ImpressaoEtiquetasLogin* f;
        db::Query& q;
        int row;
        ~Fim() {
            if (row >= 0)
                q.moveTo(row);
            q.enableControls();
            f->m_preenchendo = false;
        }
    };
    m_preenchendo = true;
    combo->clear();
    q.disableControls();
    // The position is read before the loop moves the cursor; a negative one means there is no row
    // to return to.
    Fim fim{this, q, q.recNo()};
    if (!q.active())
        return;
    // One item per row, in query order, keeps the item index equal to the record position; the
    // handlers and setCurrentIndex depend on that. The key goes along as the item's data.
    for (q.first(); !q.eof(); q.next())
        combo->addItem(q.fieldByName(text).asString(), q.fieldByName(key).value());
}

void TF_ImpressaoEtiquetasLogin::linhaMudou() {
    if (m_preenchendo || Q_Linha.controlsDisabled())
        return;
    // A closed list also counts as a move: the listeners have to learn that there is no line any
    // more.
    if (!Q_Linha.active()) {
        m_preenchendo = true;
        DBLookupComboBox2->clear();
        m_preenchendo = false;
        m_linhasCarregadas = false;
        m_linhaAtual.clear();
        emit linhaAlterada();
        return;
    }
    // The items are built once per open; later moves only change the index.
    if (!m_linhasCarregadas) {
        preencheSeletor(Q_Linha, DBLookupComboBox2, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
        m_linhasCarregadas = true;
    }
    m_preenchendo = true;
    DBLookupComboBox2->setCurrentIndex(Q_Linha.isEmpty() ? -1 : Q_Linha.recNo());
    m_preenchendo = false;
    const QString atual = texto(valorLinha(QStringLiteral("ID_LINHA_PRODUCAO")));
    if (atual != m_linhaAtual) {
        // Stored before the calls below, so a nested notification for the same line ends at the
        // comparison.
        m_linhaAtual = atual;
        // Comes before the signal, so listeners already find the process list of the new line.
        Q_LinhaAfterScroll();
        emit linhaAlterada();
    }
}

// Same pattern as linhaMudou, but without a comparison: each call that passes the first test emits
// processoAlterado, even when the process stayed the same.
void TF_ImpressaoEtiquetasLogin::processoMudou() {
    if (m_preenchendo || Q_Processo.controlsDisabled())
        return;
    if (!Q_Processo.active()) {
        m_preenchendo = true;
        cmbProcessos->clear();
        m_preenchendo = false;
        m_processosCarregados = false;
    } else {
        if (!m_processosCarregados) {
            preencheSeletor(Q_Processo, cmbProcessos, QStringLiteral("ID_PROCESSO"),
                            QStringLiteral("DESCRICAO_PROCESSO"));
            m_processosCarregados = true;
        }
        m_preenchendo = true;
        cmbProcessos->setCurrentIndex(Q_Processo.isEmpty() ? -1 : Q_Processo.recNo());
        m_preenchendo = false;
    }
    emit processoAlterado();
}

QVariant TF_ImpressaoEtiquetasLogin::valorLinha(const QString& field) const {
    if (!Q_Linha.active() || Q_Linha.isEmpty())
        return {};
    return Q_Linha.fieldByName(field).value();
}

QVariant TF_ImpressaoEtiquetasLogin::linha(const QString& coluna) const {
    // The column name comes from the caller, so one that the query lacks gives null instead of a
    // field access.
    if (!Q_Linha.active() || Q_Linha.isEmpty() || Q_Linha.fieldIndex(coluna) < 0)
        return {};
    return Q_Linha.fieldByName(coluna).value();
}

QString TF_ImpressaoEtiquetasLogin::portaImpressora() const {
    return ComboBox1 ? ComboBox1->currentText().trimmed() : QString();
}

QVariant TF_ImpressaoEtiquetasLogin::processo(const QString& coluna) const {
    if (!Q_Processo.active() || Q_Processo.isEmpty() || Q_Processo.fieldIndex(coluna) < 0)
        return {};
    return Q_Processo.fieldByName(coluna).value();
}

QString TF_ImpressaoEtiquetasLogin::tipoPermissaoEstorno() const {
    if (!Q_DireitosUsuarioEstorno.active() || Q_DireitosUsuarioEstorno.isEmpty())
        return {};
    return Q_DireitosUsuarioEstorno.fieldByName(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).asString().trimmed();
}

// Follows the company of the current line, so the parameter, reversal and place queries have to be
// run again after the line moves. Without a line it is the current company.
double TF_ImpressaoEtiquetasLogin::EmpresaLinha() const {
    const QVariant v = valorLinha(QStringLiteral("CODIGO_EMPRESA"));
    return v.isNull() ? double(db::EmpresaAtual()) : v.toDouble();
}

// A found row becomes the current one, and the change hook then does the rest, as for a choice in
// the selector.
bool TF_ImpressaoEtiquetasLogin::SelecionaLinha(const QVariant& idLinhaProducao) {
    if (!Q_Linha.active() || idLinhaProducao.isNull())
        return false;
    return Q_Linha.locate(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
}

bool TF_ImpressaoEtiquetasLogin::SelecionaProcesso(const QVariant& idProcesso) {
    if (!Q_Processo.active() || idProcesso.isNull())
        return false;
    return Q_Processo.locate(QStringLiteral("ID_PROCESSO"), idProcesso);
}

// Null without a screen and also for a screen that does not implement the view, such as the empty
// window used when no factory is set; callers have to test it.
acesso::StationScreenView* TF_ImpressaoEtiquetasLogin::stationView() const {
    return dynamic_cast<acesso::StationScreenView*>(F_ImpressaoEtiquetas.data());
}

// --- opening

void TF_ImpressaoEtiquetasLogin::abreLinhas() {
    // Closed before the parameter is set, so that open() runs the query with the company valid
    // now.
    Q_Linha.close();
    Q_Linha.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::EmpresaAtual());
    Q_Linha.open();
}

void TF_ImpressaoEtiquetasLogin::abreProcessos() {
    Q_Processo.close();
    // Without a line the null id becomes 0. The line has to be current before this call, as the
    // parameter is taken from it.
    Q_Processo.paramByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(valorLinha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    Q_Processo.open();
    Q_Processo.first();
}

// The flag is cleared first, so an exception cannot leave the previous line's answer behind. A
// lost connection is passed on, while another database error counts as "no".
void TF_ImpressaoEtiquetasLogin::AtualizaUsandoLocalProducao() {
    UsandoLocalProducao = false;
    try {
        Q_ProducaoPorLocal.close();
        Q_ProducaoPorLocal.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(EmpresaLinha());
        Q_ProducaoPorLocal.open();
        UsandoLocalProducao = !Q_ProducaoPorLocal.isEmpty()
                              && Q_ProducaoPorLocal.fieldByName(QStringLiteral("producao_por_local")).asInteger() == 1;
    } catch (const db::ConnectionLost&) {
        throw;  // the answer is unknown, not "no"
    } catch (const db::DbError&) {
        // Without the parameter production is not booked per place.
        UsandoLocalProducao = false;
    }
}

void TF_ImpressaoEtiquetasLogin::Q_DireitosUsuarioEstornoBeforeOpen() {
    // The company is that of the line, so it has to be bound anew before each open;
    // ReabreDireitosUsuarioEstorno calls this between close and open.
    Q_DireitosUsuarioEstorno.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(EmpresaLinha());
}

void TF_ImpressaoEtiquetasLogin::ReabreDireitosUsuarioEstorno() {
    Q_DireitosUsuarioEstorno.close();
    Q_DireitosUsuarioEstornoBeforeOpen();
    Q_DireitosUsuarioEstorno.open();
}

// --- events

void TF_ImpressaoEtiquetasLogin::FormShow() {
    // Values left from an earlier showing are dropped, and a failed activation may be reported
    // again.
    ID_Local_Producao = -1;
    m_ativacaoFalhou = false;

    // Process types the operator may label go to key list 0 for the line queries.
    Q_Direitos.close();
    Q_Direitos.open();
    // Codes from an earlier fill would otherwise still admit their lines. If the user has no
    // rights row the list stays empty, and the IN condition then lets no line through.
    db::LimpaClausulaIn(0);
    if (!Q_Direitos.isEmpty()) {
        for (const auto& f : kFlags) {
            const db::Field campo = Q_Direitos.fieldByName(QString::fromLatin1(f.flag));
            // Only 1 grants the type; null counts as not granted.
            if (!campo.isNull() && campo.asInteger() == 1)
                db::InsereClausulaIn(0, QString::fromLatin1(f.codigo));
        }
    }

    abreLinhas();  // the move notification adapts the process selector
    AtualizaUsandoLocalProducao();

    // Comes after abreLinhas because SelecionaLinha searches the open list. Without a default line
    // nothing is selected here and the list stays on its current row.
    Q_LinhaPadrao.close();
    Q_LinhaPadrao.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(db::EmpresaAtual());
    Q_LinhaPadrao.open();
    if (!Q_LinhaPadrao.isEmpty())
        SelecionaLinha(Q_LinhaPadrao.fieldByName(QStringLiteral("id_linha_producao")).value());

    // Read after the default line was selected, so the origin belongs to that line.
    v_origem = texto(valorLinha(QStringLiteral("TIPO_PROCESSO")));

    // The first port is the starting value; the terminal's record for the line's company replaces
    // it when there is one.
    ComboBox1->setCurrentIndex(0);
    parametroPeriferico = devices::CarregaParametrosPeriferico(int(EmpresaLinha()), db::ObtemNomeTerminal(), 0);
    if (parametroPeriferico.Parametrizado)
        ComboBox1->setCurrentText(parametroPeriferico.portaImpressora1);

    // The scale file's path; a blank value means no scale file.
    arquivo_balanca = texto(db::ValorConfiguracao(QStringLiteral("arquivo_balanca"))).trimmed();

    FormActivate();
}

void TF_ImpressaoEtiquetasLogin::FormActivate() {
    Edit1->setText(db::UsuarioBanco());
    Edit2->setFocus();
}

// Handles the window becoming active again. While a station screen exists this is skipped, so the
// password field does not take the focus. FormShow resets m_ativacaoFalhou, so the next showing
// tries again.
void TF_ImpressaoEtiquetasLogin::changeEvent(QEvent* event) {
    TCF_Login::changeEvent(event);
    // A failed activation is reported once: closing its error activates the login
    // again, and failing again every time would leave the operator no way out.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !F_ImpressaoEtiquetas
        && !m_ativacaoFalhou)
        m_ativacaoFalhou = !ui::guarded(this, [this] { FormActivate(); });
}

bool TF_ImpressaoEtiquetasLogin::eventFilter(QObject* watched, QEvent* event) {
    // The work runs inside ui::guarded because an exception must not leave a Qt event handler. The
    // event still goes to the base class, so the combo box gets its normal focus handling.
    if (watched == DBLookupComboBox2 && event->type() == QEvent::FocusOut)
        ui::guarded(this, [this] { DBLookupComboBox2Exit(); });
    return TCF_Login::eventFilter(watched, event);
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp() {
    // Origin and booking per place both depend on the line, so they are renewed together after a
    // choice.
    v_origem = texto(valorLinha(QStringLiteral("TIPO_PROCESSO")));
    AtualizaUsandoLocalProducao();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit() {
    // Runs even if the line did not change. For a line with stages AdaptaSeletorProcesso reopens
    // the process list, which puts the current process back on the first row.
    DBLookupComboBox2CloseUp();
    AdaptaSeletorProcesso();
}

void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll() { AdaptaSeletorProcesso(); }

void TF_ImpressaoEtiquetasLogin::AdaptaSeletorProcesso() {
    // Without a line the null value becomes 0, so the process selector is hidden.
    const bool etapas = valorLinha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() == 1;
    lblProcesso->setVisible(etapas);
    cmbProcessos->setVisible(etapas);
    if (etapas)
        abreProcessos();
    // Has to follow abreProcessos, since it hands the current process to the station screen.
    AdaptaTelaEstacao();
}

void TF_ImpressaoEtiquetasLogin::AdaptaTelaEstacao() {
    acesso::StationScreenView* view = stationView();
    // The normal case until B_OkClick has built the screen; line moves before that change only the
    // login.
    if (!view)
        return;
    const bool etapas = valorLinha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() == 1;
    view->setPnlProcessoVisible(etapas);
    view->setPnlProdutosProcessosVisible(etapas);
    view->setB_SaldoProducaoVisible(!etapas);
    if (etapas) {
        if (Q_Processo.active() && !Q_Processo.isEmpty())
            view->selectProcessoDetalhe(Q_Processo.fieldByName(QStringLiteral("ID_PROCESSO")).value());
        view->setScreenWidth(1023);
    } else {
        // Without stages the progress panel is hidden and its width is taken off: a panel 300 wide
        // gives 1023 + 12 - 300 = 735.
        view->setScreenWidth(1023 + 12 - view->pnlProdutosProcessosWidth());
    }
    view->setPnlEtiquetaVisible(valorLinha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 1);
    // Starts from the height with both panels shown and takes off each hidden one. With a label
    // panel of 50 hidden and the process panel visible the result is 145; if a process panel of 40
    // is hidden too, it is 105. Visibility is read back from the view, so the set calls above have
    // to come first.
    int altura = 195;
    if (!view->pnlEtiquetaVisible())
        altura -= view->pnlEtiquetaHeight();
    if (!view->pnlProcessoVisible())
        altura -= view->pnlProcessoHeight();
    view->setPanel3Height(altura);
}

// --- confirm and cancel

void TF_ImpressaoEtiquetasLogin::salvaPortaImpressora() {
    // Updates the record that FormShow loaded into parametroPeriferico, so the chosen port is the
    // one offered at the next login on this terminal.
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("update kaldo_pcp.parametro_balanca /*PRG# 4901*/"),
        QStringLiteral("   set porta_impressora_1 = :porta_impressora_1 "),
        QStringLiteral(" where id_parametro_balanca = :id_parametro_balanca "),
    });
    q.paramByName(QStringLiteral("porta_impressora_1")).setAsString(ComboBox1->currentText());
    q.paramByName(QStringLiteral("id_parametro_balanca"))
        .setAsInteger(parametroPeriferico.id_parametro_balanca.toLongLong());
    q.execSql();
}

bool TF_ImpressaoEtiquetasLogin::confereSenha() {
    // An earlier proof ends before the new check starts, so a failed try cannot leave the old
    // connection open.
    Database_Login.disconnect();
    // Take the typed password out of the field first, so the copy below is the only one.
    QString senha = Edit2->text();
    Edit2->clear();
    // The server parameters are taken again at each try, so the check goes to the server the host
    // is connected to now.
    if (db::Database* host = db::Database::find(QStringLiteral("Data_Base")))
        Database_Login.setServerFrom(*host);
    return Database_Login.connect(Edit1->text(), senha);  // wipes senha
}

// Returns only when the line has an active order. Otherwise it shows the message and ends the
// click through silentStop, so the caller needs no result to test.
void TF_ImpressaoEtiquetasLogin::exigeOrdemAtiva() {
    Q_OrdemAtiva.close();
    Q_OrdemAtiva.paramByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsFloat(valorLinha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    Q_OrdemAtiva.open();
    if (!Q_OrdemAtiva.isEmpty())
        return;
    ExibeMensagemPadrao(QStringLiteral("Não é possível iniciar a pesagem! ") + QLatin1Char('\n')
                            + QStringLiteral("Não existe Ordem de Produção ativa  para a linha ")
                            + texto(valorLinha(QStringLiteral("ID_LINHA_PRODUCAO"))) + QStringLiteral(" - ")
                            + texto(valorLinha(QStringLiteral("DESCRICAO"))) + QStringLiteral(" !"),
                        27, true);
    core::silentStop();
}

// Sets ID_Local_Producao to the first place found. False stands both for a user without a place
// and for a failed query; a lost connection is passed on, so that it is not reported as a missing
// place.
bool TF_ImpressaoEtiquetasLogin::buscaLocalProducao() {
    try {
        Q_LocalProducao.close();
        Q_LocalProducao.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(EmpresaLinha());
        Q_LocalProducao.open();
        if (Q_LocalProducao.isEmpty())
            return false;
        ID_Local_Producao = Q_LocalProducao.fieldByName(QStringLiteral("id_local_producao")).asFloat();
        return true;
    } catch (const db::ConnectionLost&) {
        throw;
    } catch (const db::DbError&) {
        return false;
    }
}

void TF_ImpressaoEtiquetasLogin::B_OkClick() {
    // Read again because the line can have changed without a choice in the selector, for example
    // through SelecionaLinha.
    v_origem = texto(valorLinha(QStringLiteral("TIPO_PROCESSO")));
    AtualizaUsandoLocalProducao();

    // The port is the terminal's, not the operator's: it is kept whatever the password.
    salvaPortaImpressora();

    if (!confereSenha()) {
        // Results of an earlier successful login are withdrawn, so that nothing still shows a
        // proven user.
        conectou = false;
        ui::error(QStringLiteral("Senha e usuário não combinam !"), {}, this);
        current_user.clear();
        Edit2->setFocus();
        // The steps below rely on silentStop not returning; otherwise a failed check would go on
        // to open the station.
        core::silentStop();
    }

    // From here on the password is proven. The reversal rights are read for the company of the
    // line chosen now, not the one from FormShow.
    ReabreDireitosUsuarioEstorno();
    conectou = true;
    current_user = Edit1->text();
    Q_CodigoUsuario.close();
    Q_CodigoUsuario.paramByName(QStringLiteral("usuario")).setAsString(current_user);
    Q_CodigoUsuario.open();
    // A user name without a row in all_users gives code 0.
    codigo_user = Q_CodigoUsuario.isEmpty() ? 0 : Q_CodigoUsuario.fieldByName(QStringLiteral("id")).asFloat();

    // An empty list means that no line passed the company, assignment and process type conditions.
    if (!Q_Linha.active() || Q_Linha.isEmpty()) {
        ui::warning(QStringLiteral("O Usuário sem permissão para esta operação ! "), {}, this);
        core::silentStop();
    }

    exigeOrdemAtiva();

    // Built after the checks that need no screen. Each exit below has to delete it and reset the
    // pointer, because changeEvent and stationView test that pointer.
    F_ImpressaoEtiquetas = acesso::createStationScreen(this);

    bool temLocal = true;
    if (UsandoLocalProducao) {
        try {
            temLocal = buscaLocalProducao();
        } catch (...) {
            // Connection lost: the screen was never shown and goes; the login stays.
            delete F_ImpressaoEtiquetas.data();
            F_ImpressaoEtiquetas = nullptr;
            throw;
        }
    }
    // Unlike a wrong password this closes the login as well: the operator cannot add a place here.
    // reject() has to come before silentStop, which ends the click.
    if (!temLocal) {
        ID_Local_Producao = -1;
        ui::error(QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + Edit1->text()
                      + QStringLiteral(".") + QLatin1Char('\n')
                      + QStringLiteral(" Informe o Local de Produção nos Parâmetros para continuar !"),
                  {}, this);
        delete F_ImpressaoEtiquetas.data();
        F_ImpressaoEtiquetas = nullptr;
        reject();
        core::silentStop();
    }

    // The station screen takes the shape of the chosen line and process.
    AdaptaTelaEstacao();
    // Blocks until the station closes. Line moves in the meantime still reach the screen through
    // linhaMudou and stationView().
    ui::execModal(F_ImpressaoEtiquetas);
    delete F_ImpressaoEtiquetas.data();
    F_ImpressaoEtiquetas = nullptr;
    // The login is accepted only after the station has closed. The check connection is not closed
    // here: a cancel, the next password check or the destructor does that.
    accept();
}

void TF_ImpressaoEtiquetasLogin::B_CancelClick() {
    // Cancelling also ends a check connection left open by an earlier successful check, for
    // instance when the line had no active order.
    Database_Login.disconnect();
    reject();
}
