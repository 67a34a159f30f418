// Line and process chosen on the station screen: the order list, the origin, the
// entry state, the scales of the line's company and the buttons are set for the
// new line; a line the station cannot work with locks the screen.
#include "station/TF_ImpressaoEtiquetas.h"

#include "core/SilentStop.h"
#include "db/Services.h"
#include "station/Lamp.h"
#include "ui/common/TNumEdit.h"
#include "station/ScaleConnections.h"
#include "station/TF_ControleParadaProducao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/HabilitaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

// The reference to a function-local static lets callers both compare and assign the description.
// It lives as long as the program, so it outlasts a screen object, and it starts empty: the first
// line chosen with a non-empty description counts as a change.
QString& station::ultimaLinhaSelecionada() {
    static QString descricao;
    return descricao;
}

namespace {
const QString kSemPecas = QStringLiteral("0.000");
}

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter() { Edit2->clear(); }
void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter() { Edit2->clear(); }

void TF_ImpressaoEtiquetas::BloqueiaTela() {
    // The client area is disabled as a whole, but the toolbar buttons go one by one so that B_Sair
    // is left out and the operator can still leave a locked screen.
    HabilitaControles(ClientArea, false);
    for (QToolButton* b : ToolBar1->findChildren<QToolButton*>())
        if (b != B_Sair)
            b->setEnabled(false);
    B_Sair->setEnabled(true);
}

void TF_ImpressaoEtiquetas::limpaListaOrdens() {
    {
        // Signals are held back only for the reset to index -1, so the combo's handlers do not
        // react to a selection that is about to lose its list. The inner braces end the block
        // before the list is reopened.
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(-1);
    }
    cmbPrioridadeOP->setEnabled(false);
    db::LimpaClausulaIn(9);
    ReabreOrdemProducao(produtoEmProducao.codigo_produto_new);  // empty: the list was just cleared
    ordemSelecionada.anunciaItem();
    if (!ordemSelecionada.vazia())
        ordemSelecionada.id_item_tabela_pcp_new = ordemSelecionada.itemAtual();
}

void TF_ImpressaoEtiquetas::ajustaEntradaAposTroca() {
    // Both close-up handlers come through here after storing the new origin in the login, because
    // the confirm button below depends on it. What the previous line left in the entry fields, the
    // box number and the reprint flags is dropped before anything is produced on the new one.
    ctx.idioma = 0;
    ctx.replicar = 0;
    ctx.contador_botao = 0;
    mostraLote(QString());
    Edit2->clear();
    B_SaldoProducao->setEnabled(false);
    {
        // The flag marks the date change as the program's own while setDate runs. The rollback
        // restores it at the closing brace, even if reading the server's date throws.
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
    Edit2->setEnabled(false);
    corCampo(Edit2, false);
    SpeedButton1->setEnabled(false);
    AdrockSpinEdit1->setEnabled(false);
    corCampo(AdrockSpinEdit1, false);
    // The count was just disabled, so a line with INFORMAR_QTDE_PECAS at 0 or null gets a fixed 1
    // here. With the parameter at 1 the number already in the field stays.
    if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() == 0)
        AdrockSpinEdit1->setValue(1);
    modo.suspendePesagem(station::ModoEstacao::Motivo::Linha);
    ctx.verifica_tara = false;
    const QString origem = m_login ? m_login->origem() : QString();
    // On origins D and E the confirm button and its lamp keep their state. Without a login the
    // origin is an empty string, which falls among the others and switches both off.
    if (ctx.replicar == 0 && origem != QLatin1String("D") && origem != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        LedConfirma->setOn(false);
    }
    // Standard-weight mode does not survive a change of line, whatever the origin, so this also
    // switches the confirmation off for D and E. The check box is cleared last, when the three
    // weights already read 0.000.
    if (CheckBox5->isChecked()) {
        b_Liga->setChecked(false);
        LedConfirma->setOn(false);
        BitBtn3->setEnabled(false);
        ndtPesoPadrao->clear();  // its exit handler belongs to the standard-weight workflow
        lblPesoBruto->setText(kSemPecas);
        lblTara->setText(kSemPecas);
        lblPesoLiq->setText(kSemPecas);
        CheckBox5->setChecked(false);
    }
}

namespace {
// Automatic weighing of the line's origin, from the production parameters.
bool pesagemAutomatica(const db::Query& parametros, const QString& origem) {
    // The origin picks the column and only the exact value 1 turns automatic weighing on. Origin
    // "I", for example, reads impressao_automatica_miudos: 1 gives true, 0 gives false. An origin
    // outside the five leaves the pointer null, and that or an empty parameter query gives false.
    const char* coluna = nullptr;
    if (origem == QLatin1String("D") || origem == QLatin1String("E"))
        coluna = "impressao_automatica_producao";
    else if (origem == QLatin1String("M") || origem == QLatin1String("I"))
        coluna = "impressao_automatica_miudos";
    else if (origem == QLatin1String("T"))
        coluna = "impressao_automatica_tendal";
    return coluna && !parametros.isEmpty() && parametros.fieldByName(QString::fromLatin1(coluna)).asFloat() == 1;
}
}  // namespace

void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp() {
    // The order of the steps matters: the parameters are opened first because automatic weighing
    // and the movement type read them, and the origin is stored before the entry state is reset
    // from it.
    if (!m_login)
        return;
    // 1. stoppages are booked on the new line
    if (!pnlParar->isHidden() && F_ControleParadaProducao)
        F_ControleParadaProducao->atualizaLinhaProducao(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());

    // 2. parameters of the line's company; without them nothing on this line can be worked
    try {
        AbreParametros(empresaLinha());
    } catch (const core::SilentStop&) {
        // The rethrow keeps the steps below from running without this company's parameters. Only a
        // SilentStop locks the screen; other exceptions pass through without doing so.
        BloqueiaTela();
        throw;
    }

    // 3. another line: its own order list
    const QString descricao = linha(QStringLiteral("DESCRICAO")).toString();
    // Closing the list on the same line again keeps its orders. The stored description changes
    // only after the clearing has succeeded, so if that throws, the next choice clears again.
    if (descricao != station::ultimaLinhaSelecionada()) {
        limpaListaOrdens();
        station::ultimaLinhaSelecionada() = descricao;
    }

    // 4.-6. origin, automatic weighing, entry state
    m_login->setOrigem(linha(QStringLiteral("TIPO_PROCESSO")).toString());
    const QString origem = m_login->origem();
    if (parametroPeriferico.protocoloBalancaPrix == 0)
        CheckBox2->setChecked(pesagemAutomatica(Q_Parametros, origem));
    ajustaEntradaAposTroca();

    // 7. origin table
    struct OrigemLinha { const char* tipo; const char* origem; const char* texto; };
    // Only "D" gets a different letter: the login's origin stays "D" while ctx.Origem becomes "P".
    // Tests on one cannot be copied to the other.
    static const OrigemLinha origens[] = {
        {"D", "P", "Desossa"}, {"E", "E", "Embutidos"}, {"M", "M", "Miúdos"},
        {"I", "I", "Industrializados"}, {"T", "T", "Tendal"},
    };
    // A process type missing from the table leaves this false, and then ctx.Origem, the caption
    // and the movement type keep the values of the line before.
    bool conhecida = false;
    for (const auto& o : origens) {
        if (origem != QLatin1String(o.tipo))
            continue;
        conhecida = true;
        ctx.Origem = QString::fromLatin1(o.origem);
        Label15->setText(QString::fromUtf8(o.texto));
        if (origem == QLatin1String("E"))
            B_Producao->setText(QStringLiteral("F1-Embutidos"));
        B_SegundaVia->setEnabled(true);
        B_UltimaEtiqueta->setEnabled(true);
    }
    // 8. movement type (a missing one already stopped at step 2)
    if (conhecida)
        ctx.tipo_movimento = Q_Parametros.fieldByName(QStringLiteral("producao")).asString().toDouble();

    // 9. scales of the line's company
    modo.suspendePesagem(station::ModoEstacao::Motivo::Linha);
    // The company bound to the scale query tells whose scales are loaded. An unbound, null or
    // different value closes the ports and the reader before the list is reopened; two lines of
    // the same company keep their connections.
    const db::Param* empresaBalancas = qryBalanca.findParam(QStringLiteral("CODIGO_EMPRESA"));
    if (!empresaBalancas || empresaBalancas->isNull() || empresaBalancas->value().toDouble() != empresaLinha()) {
        devices()->desligaSeparador();
        FechaPortasBalanca();
        devices()->fechaLeitor();
        AbreListaBalancas();
        SelecionaPrimeiraBalanca();
    } else {
        B_Producao->setEnabled(true);
    }

    // 10. standard weight of the operator
    CheckBox5->setEnabled(false);
    ndtPesoPadrao->setVisible(false);
    {
        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM KALDO_RH.FUNCIONARIO"),
                             QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)")});
        q.paramByName(QStringLiteral("USERNAME")).setAsString(db::UsuarioBanco());
        q.open();
        CheckBox5->setVisible(!q.isEmpty() && q.fieldByName(QStringLiteral("UTILIZA_PESO_PADRAO")).asFloat() == 1);
    }

    // 11. plant code on the label
    ctx.vEmpresaEtiqueta = linha(QStringLiteral("CODIGO_FABRICA")).toString();
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(qint64(empresaLinha()));
    Q_ParametroNumeroEtiqueta.open();
    // The code is demanded only when the company's label-number parameters print it. The stop
    // leaves the handler here, so steps 12 and 13 do not run.
    if (ctx.vEmpresaEtiqueta.isEmpty() && !Q_ParametroNumeroEtiqueta.isEmpty() &&
        Q_ParametroNumeroEtiqueta.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1) {
        ui::error(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"),
                  QString(), this);
        core::silentStop();
    }

    // 12. reversals by the operator's rights ("U" reverses only the last label)
    HabilitaEstornoPorDireito();

    // 13. lots, order label, product progress, GRF, pre-labels
    AjustaPainelLoteAbate();
    edtEtiqueta->setEnabled(false);
    corCampo(edtEtiqueta, false);
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
    btnCarregarGRF->setVisible(false);
    AtualizaBotaoPreEtiqueta();
}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp() {
    if (!m_login)
        return;
    // Another process: the order list always starts again.
    limpaListaOrdens();
    // Keeping the stored description in step means that choosing this same line in the line list
    // afterwards does not clear the orders a second time.
    station::ultimaLinhaSelecionada() = linha(QStringLiteral("DESCRICAO")).toString();
    m_login->setOrigem(linha(QStringLiteral("TIPO_PROCESSO")).toString());
    // This handler opens no parameters itself; it reads the row already held in Q_Parametros.
    if (parametroPeriferico.protocoloBalancaPrix == 0)
        CheckBox2->setChecked(pesagemAutomatica(Q_Parametros, m_login->origem()));
    ajustaEntradaAposTroca();
    B_Producao->setEnabled(true);
    produtoEmProducao.fechaDetalhes();
    edtEtiqueta->setEnabled(false);
    corCampo(edtEtiqueta, false);
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
}
