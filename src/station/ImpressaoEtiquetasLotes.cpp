// Production lot and slaughter-lot traceability of the box: the automatic lot, the lot
// the operator chooses for the following boxes, the slaughter-lot panels and the
// piece-traceability figures. The slaughter-lot grid of the box being prepared is in
// ImpressaoEtiquetasLotesAbate.cpp; statement texts in LoteSql.cpp.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "access/LoginContext.h"
#include "access/TF_LoginLiberacaoPesagemDesossa.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "station/LoteSql.h"
#include "station/ScaleConnections.h"
#include "station/TF_ImpressaoEtiquetasAlteraLote.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/HabilitaControles.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <functional>

using core::silentStop;
using db::ParamType;
using station::AoFinal;

namespace {

// The design height of the screen with both slaughter-lot panels shown.
constexpr int kAlturaTela = 757;

void corTexto(QWidget* w, const QColor& cor, const char* seletor) {
    // The sheet replaces whatever the widget had, and the selector must match the widget's class
    // or the colour has no effect. Red with "QLabel" gives "QLabel { color: #ff0000; }" plus the
    // grey rule for the disabled state. The colour's name is also kept as a property, readable
    // without parsing the sheet.
    w->setProperty("corTexto", cor.name());
    w->setStyleSheet(QStringLiteral("%1 { color: %2; } %1:disabled { color: #9aa3ad; }")
                         .arg(QLatin1String(seletor), cor.name()));
}

}  // namespace

void TF_ImpressaoEtiquetas::montaQueriesLote() {
}

// ---------------------------------------------------------------------------- automatic lot

void TF_ImpressaoEtiquetas::corLote(const QColor& cor, const QColor& corBotao) {
    corTexto(Label22, cor, "QLabel");
    corTexto(Label16, cor, "QLabel");
    corTexto(B_Lote, corBotao, "QToolButton");
}

void TF_ImpressaoEtiquetas::mostraLote(const QString& numero) {
    // The stored number and the one on the screen change together here, so neither can lag behind
    // the other; an empty string clears both.
    loteDaCaixa.defineNumero(numero);
    Label22->setText(numero);
}

void TF_ImpressaoEtiquetas::BuscaLote() {
    // A lot chosen by the operator is never replaced by the automatic search: while the flag is
    // set this only paints it red.
    if (loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        corLote(Qt::red, Qt::red);
        return;
    }
    corLote(Qt::blue, QColor(0x00, 0x00, 0x80));

    const double ordem = ordemAtual();
    // The search goes by item only when the order has a programming date, a product record is
    // present and the product field is filled. An order with a date but an empty product field is
    // therefore searched by operation.
    const QVariant programacao = db::BuscaValor(QStringLiteral("KALDO_PCP.TABELA_PCP"),
                                                QStringLiteral("DATA_PROGRAMACAO"),
                                                QStringLiteral("ID_TABELA_PCP"), ordem);
    // Without an item row (a product the order does not make) the lot is the
    // operation's, as at production start, not "no lot".
    const bool doItem = !programacao.isNull() && produtoEmProducao.presente() &&
                        !produtoEmProducao.campoVazio();

    station::LoteDaCaixa::Busca busca;
    busca.doItem = doItem;
    busca.codigoEmpresa = empresaLinha();
    busca.origem = ctx.Origem;
    busca.usuario = db::UsuarioBanco();
    // The search carries either the two item ids or the operation, not both; doItem says which.
    if (doItem) {
        busca.idTabelaPcp = produtoEmProducao.valor(QStringLiteral("id_tabela_pcp"));
        busca.idItemTabelaPcp = produtoEmProducao.valor(QStringLiteral("id_item_tabela_pcp"));
    } else {
        busca.operacao = ctx.Operacao;
    }
    const station::LoteDaCaixa::Automatico automatico = loteDaCaixa.buscaAutomatico(busca);
    if (automatico.achou) {
        // The number has to be stored before CarregaParametroLote, which receives only the company
        // and gives up when there is no number. When nothing is found, number and description are
        // both cleared so that the previous lot does not stay on the screen.
        mostraLote(automatico.numero);
        Label16->setText(automatico.descricao);
        CarregaParametroLote();
    } else {
        mostraLote(QString());
        Label16->clear();
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(
                QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário "
                               "sem permissão para o mesmo!"),
                true, 13, false, true);
    }
}

void TF_ImpressaoEtiquetas::CarregaParametroLote() {
    // There are three outcomes. Without a number nothing happens; an invalid lot gives a message
    // and leaves the description and the reclassification flag as they were; otherwise both are
    // set from the loaded lot. The operation is compared trimmed and in capitals, so " rc "
    // reclassifies and "PR" does not.
    const auto carga = loteDaCaixa.carregaParametro(empresaLinha());
    if (carga == station::LoteDaCaixa::Carga::SemNumero)
        return;
    if (carga == station::LoteDaCaixa::Carga::Invalido) {
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(QStringLiteral("Lote inválido!"), true, 13, false);
        return;
    }
    Label16->setText(loteDaCaixa.lote().descricao);
    // Only a reclassification lot reclassifies: the next lot of another operation ends it.
    ctx.reclassifica = loteDaCaixa.lote().operacao.trimmed().toUpper() == QLatin1String("RC");
    ConfiguraPesoPadrao(false);
}

// ---------------------------------------------------------------------------- the operator's lot

void TF_ImpressaoEtiquetas::B_LoteClick() {
    emit operacaoIniciada(QStringLiteral("B_LoteClick"));
    // The handler can be called without a mouse click, so it checks for itself that the button is
    // enabled. The signal above has already gone out by then.
    if (!B_Lote->isEnabled())
        return;

    // 1. back to the automatic lot
    if (loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        B_Lote->setText(QStringLiteral("<Alt+F9>&Lote"));
        // The flag must fall before BuscaLote, which would otherwise return at once and leave the
        // operator's lot in place.
        loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
        BuscaLote();
        return;
    }

    // 2. the right to change the lot, released by a supervisor when the operator needs it
    const QString usuario = db::UsuarioBanco();
    // The refusal ends in silentStop, which leaves the handler by exception. That is why its
    // callers have no return after it; the message is skipped when there is no message window, but
    // the stop is not.
    auto recusa = [this](const QString& quem) {
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(QStringLiteral("O usuário") + QLatin1Char(' ') + QLatin1Char('"') + quem +
                                                     QLatin1Char('"') + QLatin1Char(' ') +
                                                     QStringLiteral("não possui permissão para alterar o lote!"),
                                                 true, 13, false);
        silentStop();
    };
    const station::LoteDaCaixa::Direitos direitos = loteDaCaixa.direitosDoUsuario(usuario);
    // A user without a rights record stops without a message, while one whose record denies the
    // change is told so. Only a permitted user can reach the password request.
    if (!direitos.encontrado)
        silentStop();
    if (!direitos.permite)
        recusa(usuario);
    if (direitos.pedeSenha) {
        TF_LoginLiberacaoPesagemDesossa liberacao(this);
        ui::execModal(&liberacao);
        // Without a proven release nothing changes; the window said nothing, neither do we.
        if (!liberacao.Conected)
            silentStop();
        // A successful login is not enough: the releasing user must also have a row in this query.
        db::Query q;
        q.setSql(station::sql::liberacaoLote());
        q.paramByName(QStringLiteral("username")).setAsString(liberacao.Username);
        q.open();
        if (q.isEmpty())
            recusa(usuario);  // the refusal names the operator who asked, not the releasing user
    }

    // 3. the window, with weighing suspended
    modo.suspendePesagem(station::ModoEstacao::Motivo::Lote);
    LimpaBufferBalanca();
    // The window is on the heap because its fields are still read after it closes; the final
    // action below owns it and deletes it on each way out from here.
    auto* janela = new TF_ImpressaoEtiquetasAlteraLote(ctx.Origem, ctx.Operacao, this);
    janela->F_ImpressaoEtiquetasMensagem = F_ImpressaoEtiquetasMensagem;
    // 5. whatever happens: release the window and weigh again
    AoFinal fim{[this, janela] {
        delete janela;
        // Weighing resumes here only for a station without a scale file.
        if (m_login && m_login->arquivoBalanca().isEmpty())
            modo.retomaPesagem(station::ModoEstacao::Motivo::Lote);
        // With the flag set, BuscaLote only recolours the lot. It runs guarded because this action
        // executes while the scope is being left, where an exception escaping during unwinding
        // would end the program.
        if (loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
            B_Lote->setText(QStringLiteral("<Alt+F9>&Voltar Lote"));
            ui::guarded(this, [this] { BuscaLote(); });
        }
    }};
    ui::execModal(janela);

    // 4. the lot chosen
    if (janela->botaoSaida != 1)
        return;  // a cancelled window leaves the lot as it was
    // The lot goes into loteDaCaixa before the permission check, which is given only the user's
    // name and works on what is stored there.
    loteDaCaixa.defineDaJanela(janela->parametro_lote, janela->valida_qtde_peca, janela->validaPesoMinimoMaximo,
                               janela->numeroLote, janela->descricao);
    mostraLote(janela->numeroLote);
    Label16->setText(janela->descricao);

    if (!loteDaCaixa.permitidoAoUsuario(usuario)) {
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(
                QStringLiteral("Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos "
                               "lotes de produção ou se o usuário possui permissão para o mesmo!"),
                true, 13, false, true);
        return;
    }
    // The typed number decides from here on and its parameters are loaded afresh. A blank field
    // ends the handler before the flag is set, so the button keeps its automatic caption.
    const QString texto = janela->Edit1->text().trimmed();
    if (texto.isEmpty())
        return;
    mostraLote(texto);
    CarregaParametroLote();
    if (Edit2->isEnabled())
        Edit2->setFocus();
    // With the box unchecked the lot lives only in the flag, until the button is pressed again.
    // With it checked, the flag stays off and the lot is written for the order and product
    // instead.
    if (!janela->CheckBox1->isChecked()) {
        loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
        return;
    }
    const double ordem = ordemAtual();
    // Order 0 means that none has been found, so there is no record the definitive lot could be
    // written to.
    if (ordem == 0) {
        if (F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem->Mostra(
                QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"),
                true, 15, false);
        return;
    }
    db::Query q;
    q.setSql(station::sql::loteDefinitivo());
    q.paramByName(QStringLiteral("id_parametro_lote")).setAsFloat(loteDaCaixa.lote().idParametroLote);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    // The type is set first so that the parameter is still typed when no product is present and no
    // value gets assigned.
    db::Param& produto = q.paramByName(QStringLiteral("sequencial_produto")).setType(ParamType::Real);
    if (produtoEmProducao.presente())
        produto.setAsFloat(produtoEmProducao.numero(QStringLiteral("sequencial_produto")));
    q.execSql();
}

// ---------------------------------------------------------------------------- slaughter-lot panels

void TF_ImpressaoEtiquetas::AjustaPainelLoteAbate() {
    bool mostra = false;
    if (produtoEmProducao.presente() &&
        produtoEmProducao.numero(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1) {
        // The sales order is consulted only when the line's parameter is 1. With the product at 1
        // and the line at 0 the panels show without asking; with both at 1 LoteAbateNaEtiqueta
        // decides.
        mostra = linha(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO")).toDouble() != 1 ||
                 station::LotesAbateDaCaixa::LoteAbateNaEtiqueta(produtoEmProducao.valor(QStringLiteral("id_ordem_venda")));
    }
    // The screen keeps its design height while it is a normal window; maximised it
    // fills the display and the panels share it.
    const bool janelaNormal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (mostra) {
        pnlLoteAbate->setVisible(true);
        pnlResumoLote->setVisible(true);
        AdrockSpinEdit1->setReadOnly(true);
        corCampo(AdrockSpinEdit1, false);
        lotesAbate.abreResumo();
        if (janelaNormal) {
            // The window takes the full 757 and moves to the top of the screen's available area,
            // leaving out the taskbar; its horizontal position stays.
            resize(width(), kAlturaTela);
            if (QScreen* tela = screen())
                move(x(), tela->availableGeometry().top());
        }
    } else {
        // The height is worked out from the constant and the panel's size hint, not from the
        // current height, so repeated calls do not shrink the window further. A hint of 200 gives
        // 757 - 200 = 557.
        const int alturaPainel = pnlLoteAbate->sizeHint().height();
        pnlLoteAbate->setVisible(false);
        pnlResumoLote->setVisible(false);
        if (janelaNormal)
            resize(width(), kAlturaTela - alturaPainel);
        // The operator may type the count only when the line asks for it and the product does not
        // require label reading. The field's colour takes the opposite of this value.
        const bool somenteLeitura =
            linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() != 1 || produtoEmProducao.vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setReadOnly(somenteLeitura);
        corCampo(AdrockSpinEdit1, !somenteLeitura);
        // A group entered and never confirmed must not keep the weights locked.
        if (b_confirmaLote->isEnabled()) {
            // The enabled button is itself the mark of a pending group, so disabling it makes the
            // next call leave the weights alone.
            b_confirmaLote->setEnabled(false);
            HabilitaControles(PnlPesos, true);
        }
    }
}

void TF_ImpressaoEtiquetas::CarregaLotesAbateOP(double idTabelaPcp) {
    // The panel must have been shown by AjustaPainelLoteAbate beforehand, or nothing is loaded.
    // isHidden tests the panel's own state, so a parent not yet on display does not count as
    // hidden.
    if (pnlLoteAbate->isHidden())
        return;
    dbeNumeroLote->setReadOnly(false);
    dbeQuantidadePecas->setReadOnly(false);
    lotesAbate.carregaDaOrdem(idTabelaPcp);  // closing the rows puts the pieces back to 0
}

void TF_ImpressaoEtiquetas::Q_ResumoAfterScroll(db::Query& resumo) {
    // The parameter is the query that was scrolled, while lotesAbate.resumo() is the detail that
    // follows it. The detail is reopened only in Browse state, since reopening during an insert or
    // edit would disturb the unposted row.
    if (pnlResumoLote->isHidden() || lotesAbate.resumo().state() != db::Query::EditState::Browse)
        return;
    const int coluna = resumo.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    // A closed or empty query, a missing column (index -1) and a null id all reopen the detail
    // with no entry lot, so it does not keep showing the rows of the previous one.
    if (resumo.active() && !resumo.isEmpty() && coluna >= 0 && !resumo.field(coluna).isNull())
        lotesAbate.reabreResumo(resumo.field(coluna).asFloat());
    else
        lotesAbate.reabreResumo(std::nullopt);
}

void TF_ImpressaoEtiquetas::mostraResumoLote() {
    db::Query& Q_ResumoLote = lotesAbate.resumo();
    // A row being appended shows once it is posted; walking the rows notifies again.
    if (m_mostrandoResumo || Q_ResumoLote.state() != db::Query::EditState::Browse)
        return;
    QScopedValueRollback<bool> mostrando(m_mostrandoResumo, true);
    // The grid is emptied before the query is checked, so a closed query leaves no old rows
    // behind.
    grdResumoLote->setRowCount(0);
    if (!Q_ResumoLote.active())
        return;
    // The loop moves the query's own cursor to the end. The record number saved here puts it back,
    // so a user on row 2 of 5 is still there after the grid is filled.
    const int atual = Q_ResumoLote.recNo();
    Q_ResumoLote.disableControls();
    for (Q_ResumoLote.first(); !Q_ResumoLote.eof(); Q_ResumoLote.next()) {
        const int r = grdResumoLote->rowCount();
        grdResumoLote->insertRow(r);
        // The table takes ownership of the items given to setItem, so they are not deleted here.
        grdResumoLote->setItem(r, 0, new QTableWidgetItem(Q_ResumoLote.fieldByName(QStringLiteral("SEQUENCIA")).asString()));
        auto* pecas = new QTableWidgetItem(Q_ResumoLote.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString());
        pecas->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdResumoLote->setItem(r, 1, pecas);
    }
    Q_ResumoLote.moveTo(atual);
    Q_ResumoLote.enableControls();
}

// ---------------------------------------------------------------------------- piece traceability

void TF_ImpressaoEtiquetas::AtualizaRastreabilidade(const QString& codigoProduto, const QVariant& idItemTabelaPcp) {
    // Visibility is set outside the try, so the group follows the product's setting even when the
    // figures cannot be reopened.
    gbRastreabilidadePc->setVisible(produtoEmProducao.utilizaControlePC);
    try {
        lotesAbate.reabreRastreabilidade(codigoProduto, idItemTabelaPcp);  // the figures follow every open
    } catch (const std::exception&) {
        // The figures stay as they were.
    }
}

void TF_ImpressaoEtiquetas::mostraRastreabilidade() {
    // No query is opened here; AtualizaRastreabilidade asks for that, and the four labels take
    // their text from the same set of figures.
    auto valor = [this](const char* coluna) { return lotesAbate.figura(coluna); };
    lblProduzidas->setText(valor("QUANTIDADE_PC_SAIDA_PRODUTO"));
    lblRestante->setText(valor("QUANTIDADE_PC_RESTANTE"));
    lblPecasTotais->setText(valor("QUANTIDADE_PC_ENTRADA_CONV"));
    lblProduzidasGrupo->setText(valor("QUANTIDADE_PC_SAIDA_GRUPO"));
}
