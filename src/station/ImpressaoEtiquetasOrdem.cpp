// Order selection: the order lookup for a product, the fallback through barcodes,
// the order selector and the product details of the chosen item.
//
// Candidates of the selector live in key list 9, which belongs to this station's
// database session: two stations filling it at once never see each other's orders.
#include "station/ApoioTela.h"
#include "station/TF_ImpressaoEtiquetas.h"

#include "db/Services.h"
#include "station/EventHook.h"
#include "station/Lamp.h"
#include "station/OrdemProducaoSql.h"
#include "station/TF_ControleParadaProducao.h"
#include "corrections/TF_ImpressaoEtiquetaQuantidade.h"
#include "ui/common/Guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using db::ParamType;

void TF_ImpressaoEtiquetas::montaQueriesOrdem() {
    Q_SaldoProducao.setSql(station::sql::saldoProducao());
    Q_SaldoProducao.paramByName(QStringLiteral("id_tabela_pcp")).setType(ParamType::Real);
    Q_SaldoProducao.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);
    Q_SaldoProducao.paramByName(QStringLiteral("filtro_minha_estacao")).setType(ParamType::Real);
    Q_SaldoProducao.paramByName(QStringLiteral("nome_computador")).setType(ParamType::Text);
}

void TF_ImpressaoEtiquetas::ligaEventosOrdem() {
    using ui::connectGuarded;
    // Moving a selector moves the login's line or process; the station reacts once it moved.
    connectGuarded(DBLookupComboBox2, &QComboBox::activated, this, [this](int i) {
        emit operacaoIniciada(QStringLiteral("DBLookupComboBox2CloseUp"));
        if (m_login && m_login->selecionaLinha(DBLookupComboBox2->itemData(i)))
            DBLookupComboBox2CloseUp();
    });
    connectGuarded(cmbProcessoDetalhe, &QComboBox::activated, this, [this](int i) {
        emit operacaoIniciada(QStringLiteral("cmbProcessoDetalheCloseUp"));
        if (m_login && m_login->selecionaProcesso(cmbProcessoDetalhe->itemData(i)))
            cmbProcessoDetalheCloseUp();
    });
    connectGuarded(cmbPrioridadeOP, &QComboBox::activated, this, [this](int i) {
        emit operacaoIniciada(QStringLiteral("cmbPrioridadeOPClick"));
        if (!ordemSelecionada.seleciona(i))
            return;
        cmbPrioridadeOPClick();
        cmbPrioridadeOPCloseUp();
    });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::SpeedButton1Click);

    auto aoEntrar = [this](QWidget* w, void (TF_ImpressaoEtiquetas::*handler)()) {
        new station::EventHook(w, QEvent::FocusIn, [this, handler](QEvent*) { ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    aoEntrar(DBLookupComboBox2, &TF_ImpressaoEtiquetas::DBLookupComboBox2Enter);
    aoEntrar(cmbProcessoDetalhe, &TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter);
    TimerLeitorUSB = new QTimer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(200);

    ordemSelecionada.aoMoverLinha = [this] {
        if (!ordemSelecionada.vazia())
            ui::guarded(this, [this] { Q_OrdemProducaoAfterScroll(); });
        else
            btnEtqPallet->setVisible(false);
    };
    // The selection settled on an item: the workflows that follow the item hear of it.
    ordemSelecionada.aoMudarItem = [this](const station::ItemOrdem& item, bool sempre) {
        ItemOrdemAlterado(item, sempre);
    };
    montaGrade();
}

// ---------------------------------------------------------------------------- current order

double TF_ImpressaoEtiquetas::ordemAtual() const { return ordemSelecionada.ordemAtual(); }

QString TF_ImpressaoEtiquetas::itemAtual() const { return ordemSelecionada.itemAtual(); }

void TF_ImpressaoEtiquetas::MensagemEstacao(const QString& texto, int tamanhoFonte) {
    if (F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem->Mostra(texto, true, tamanhoFonte, false);
}

void TF_ImpressaoEtiquetas::preencheOrdens() {
    QSignalBlocker bloqueio(cmbPrioridadeOP);
    cmbPrioridadeOP->clear();
    // One entry a row: the index of the selector is the row of the list.
    for (const station::ItemOrdem& item : ordemSelecionada.itens())
        cmbPrioridadeOP->addItem(item.descricao, item.idTabelaPcp);
    cmbPrioridadeOP->setCurrentIndex(-1);
}

void TF_ImpressaoEtiquetas::ReabreOrdemProducao(const QString& codigoProduto) {
    ordemSelecionada.reabre(codigoProduto, linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble());
    preencheOrdens();
}

void TF_ImpressaoEtiquetas::AbreOrdemProducao() {
    ReabreOrdemProducao(produtoEmProducao.codigo_produto_new);
    ordemSelecionada.anunciaItem();
}

// ---------------------------------------------------------------------------- order lookup

void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString& codigoProduto) {
    // 1. the order shown now, and what this lookup was asked for
    const double lembrada = ordemSelecionada.ordemAtual();
    const bool temLembrada = !ordemSelecionada.vazia();
    ordemSelecionada.iniciaBusca();
    const QString produtoPedido = produtoEmProducao.codigo_produto_new;
    const QString itemPedido = ordemSelecionada.id_item_tabela_pcp_new;

    // 2./3. what the scheduling query is asked, the production day by the day-start hour
    station::OrdemSelecionada::Consulta c;
    c.codigoProduto = codigoProduto;
    c.comProduto = !produtoEmProducao.campoVazio() && !codigoProduto.isEmpty();
    c.codigoEmpresa = empresaLinha();
    c.idLinhaProducao = linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
    c.idProcesso =
        (!pnlProcesso->isHidden() && m_login) ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    AbreParametros(empresaLinha());
    c.dia = diaProducao();
    c.industrializados = linha(QStringLiteral("TIPO_PROCESSO")).toString() == QLatin1String("I");

    // 4./5. the scheduling query, else the orders of the product by priority; lines of
    // processed goods always take the latter
    const auto fonte = ordemSelecionada.localizaOrdem(c);
    if (fonte == station::OrdemSelecionada::Fonte::Nenhuma && LocalizaProximaOrdem())
        return;  // the entry restarted with the barcode's product and looked its order up

    // 6. the candidate list, only when the product or the item changed
    if ((!produtoEmProducao.codigo_produto_new.isEmpty() && produtoEmProducao.codigo_produto_new != produtoEmProducao.codigo_produto_old) ||
        ordemSelecionada.id_item_tabela_pcp_new != ordemSelecionada.id_item_tabela_pcp_old) {
        ordemSelecionada.preencheCandidatos(fonte);
        ReabreOrdemProducao(produtoEmProducao.codigo_produto_new);
        if (!ordemSelecionada.vazia())
            ordemSelecionada.id_item_tabela_pcp_new = ordemSelecionada.itemAtual();
        // Only a list rebuilt to the end is trusted by the next lookup.
        produtoEmProducao.codigo_produto_old = produtoPedido;
        ordemSelecionada.id_item_tabela_pcp_old = itemPedido;
        if (!(cmbPrioridadeOP->isEnabled() && temLembrada && ordemSelecionada.localiza(lembrada)))
            ordemSelecionada.primeira();
        // Pallets follow the item settled on, not the first row of the list being rebuilt.
        ordemSelecionada.anunciaItem();
    }

    // 7. state of the order worked on
    ctx.v_imprime_data_abate_reprocesso = false;
    const double ordem = ordemAtual();
    if (ordem != 0) {
        db::Query q;
        q.setSql(station::sql::situacaoOrdemItem());
        q.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
        q.open();
        if (!q.isEmpty()) {
            const QString imprimir = q.fieldByName(QStringLiteral("imprimir_data_abate_reprocesso")).asString();
            if (q.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("I")) {
                MensagemEstacao(QStringLiteral("A Ordem de Produção escolhida como padrão (") +
                                    cmbPrioridadeOP->currentText() + QStringLiteral(") está Inativa! "),
                                13);
                Habilita_Desabilita_Botoes(false);
                B_SegundaVia->setEnabled(false);
                B_Estorno->setEnabled(false);
                b_EstornaUltimaEtiqueta->setEnabled(false);
                pnlDataAbate->setVisible(false);
            } else if (imprimir == QLatin1String("1") && ctx.v_permite_data_abate_impres_etq) {
                if (codigoProduto != produtoEmProducao.codigo_produto_old) {
                    QSignalBlocker bloqueio(cxDataAbateRep);
                    cxDataAbateRep->setDate(q.fieldByName(QStringLiteral("data_abate")).asDate());
                }
                ctx.v_imprime_data_abate_reprocesso = true;
                pnlDataAbate->setVisible(true);
            } else if (imprimir.isEmpty() || imprimir == QLatin1String("0")) {
                pnlDataAbate->setVisible(false);
            }
        }
        BuscaResumoProducao(db::UsuarioBanco(), ordem);
    }

    // 8. the selector shows the order; the line decides whether the operator may pick
    {
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(ordemSelecionada.atual());
    }
    cmbPrioridadeOP->setEnabled(linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble() == 1);

    // 9. slaughter lots of the order
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(ordemAtual());

    // 10. nothing anywhere
    if (ordemSelecionada.nadaEncontrado()) {
        MensagemEstacao(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigoProduto +
                            QStringLiteral("!"),
                        13);
        Habilita_Desabilita_Botoes(false);
        produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
    } else if (!ordemSelecionada.vazia() && cmbPrioridadeOP->currentIndex() < 0) {
        ordemSelecionada.primeira();
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(0);
    }
}

bool TF_ImpressaoEtiquetas::LocalizaProximaOrdem() {
    // 1. the typed text may be a barcode
    const QString produto = ordemSelecionada.produtoDoCodigo(produtoEmProducao.campo().trimmed());

    // 2./3. orders of the line for that product
    const double processo =
        (!pnlProcesso->isHidden() && m_login) ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    if (ordemSelecionada.prioridade(produto, linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble(), processo)) {
        if (ctx.replicar != 0) {
            // Replicating: the product of the other order is shown, the entry goes on.
            double ordem = produtoEmProducao.ordemDosDetalhes();
            if (!ordemSelecionada.vazia())
                ordem = ordemAtual();
            produtoEmProducao.AbreDetalhesProduto(ordem, ordemSelecionada.idItemPrioridade(), produto, ctx.Origem);
            if (produtoEmProducao.presente()) {
                const QString descricao = produtoEmProducao.valor(QStringLiteral("DESCRICAO")).toString();
                Label5->setText(descricao);
                if (descricao.size() <= 30)
                    Label5->setStyleSheet(QStringLiteral("font-size: 24pt;"));
                station::alturaDoTexto(Label5, 64);
            } else {
                LedConfirma->setOn(false);
                MensagemEstacao(QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!"), 11);
            }
            return false;
        }
        Edit2->setText(produto);
        Edit2Exit();
        return true;
    }

    // 4. nothing else to replicate: the run of labels ends
    if (ctx.replicar == 1 && modo.multiplasEtiquetas()) {
        if (F_ImpressaoEtiquetaQuantidade) {
            F_ImpressaoEtiquetaQuantidade->SpeedButton1Click();
            F_ImpressaoEtiquetaQuantidade->B_SairClick();
        }
        LedConfirma->setOn(false);
        Edit2->clear();
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        lblPesoBruto->setText(QStringLiteral("0.000"));
        lblTara->setText(QStringLiteral("0.000"));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        Edit2->setFocus();
        MensagemEstacao(QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!"), 11);
    }
    return false;
}

// ---------------------------------------------------------------------------- order selector

void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick() {
    Edit2Enter();
    const double ordem = ordemAtual();
    produtoEmProducao.AbreDetalhesProduto(ordem, itemAtual(), produtoEmProducao.codigo_produto_new, ctx.Origem);
    CarregaLotesAbateOP(ordem);
    AplicaDataProducao();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp() {
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
    ordemSelecionada.anunciaItem(true);
}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll() {
    btnEtqPallet->setVisible(ordemSelecionada.item().imprimeEtiquetaPallet);
}
