// Order selection: the order lookup for a product, the fallback through barcodes,
// the order selector and the product details of the chosen item.
//
// Candidates of the selector live in key list 9, which belongs to this station's
// database session: two stations filling it at once never see each other's orders.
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
    Q_OrdemProducaoDefault.setSql(station::sql::ordemProducaoDefault());
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_empresa")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("data")).setType(ParamType::Date);

    Q_Prioridade_OP.setSql(station::sql::prioridadeOP());
    Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setType(ParamType::Real);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setType(ParamType::Real);

    Q_OrdemProducao.setSql(station::sql::ordemProducao());
    Q_OrdemProducao.paramByName(QStringLiteral("codigo_produto")).setType(ParamType::Text);
    Q_OrdemProducao.paramByName(QStringLiteral("permite_selecionar_op")).setType(ParamType::Real);

    Q_CodigoBarra.setSql(station::sql::codigoBarra());
    Q_CodigoBarra.paramByName(QStringLiteral("CODIGO_BARRA")).setType(ParamType::Text);

    Q_DetalhesProduto.setSql(station::sql::detalhesProduto());
    Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setType(ParamType::Real);
    Q_DetalhesProduto.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setType(ParamType::Real);
    Q_DetalhesProduto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);
    Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).setType(ParamType::Text);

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
        if (!Q_OrdemProducao.active() || i < 0 || i >= Q_OrdemProducao.recordCount())
            return;
        Q_OrdemProducao.moveTo(i);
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

    Q_OrdemProducao.onChange = [this] {
        if (Q_OrdemProducao.active() && !Q_OrdemProducao.isEmpty())
            ui::guarded(this, [this] { Q_OrdemProducaoAfterScroll(); });
        else
            btnEtqPallet->setVisible(false);
    };
    montaGrade();
}

// ---------------------------------------------------------------------------- current order

double TF_ImpressaoEtiquetas::ordemAtual() const {
    if (!Q_OrdemProducao.active() || Q_OrdemProducao.isEmpty())
        return 0;
    return Q_OrdemProducao.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
}

QString TF_ImpressaoEtiquetas::itemAtual() const {
    if (!Q_OrdemProducao.active() || Q_OrdemProducao.isEmpty())
        return {};
    return Q_OrdemProducao.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString();
}

void TF_ImpressaoEtiquetas::MensagemEstacao(const QString& texto, int tamanhoFonte) {
    if (F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem->Mostra(texto, true, tamanhoFonte, false);
}

void TF_ImpressaoEtiquetas::preencheOrdens() {
    QSignalBlocker bloqueio(cmbPrioridadeOP);
    cmbPrioridadeOP->clear();
    if (!Q_OrdemProducao.active() || Q_OrdemProducao.isEmpty())
        return;
    // One entry a row: the index of the selector is the row of the query.
    const int atual = Q_OrdemProducao.recNo();
    Q_OrdemProducao.disableControls();
    for (Q_OrdemProducao.first(); !Q_OrdemProducao.eof(); Q_OrdemProducao.next())
        cmbPrioridadeOP->addItem(Q_OrdemProducao.fieldByName(QStringLiteral("descricao")).asString(),
                                 Q_OrdemProducao.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat());
    Q_OrdemProducao.moveTo(atual);
    Q_OrdemProducao.enableControls();
    cmbPrioridadeOP->setCurrentIndex(-1);
}

void TF_ImpressaoEtiquetas::ReabreOrdemProducao(const QString& codigoProduto) {
    Q_OrdemProducao.close();
    Q_OrdemProducao.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    Q_OrdemProducao.paramByName(QStringLiteral("permite_selecionar_op"))
        .setAsFloat(linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble());
    Q_OrdemProducao.open();
    preencheOrdens();
}

void TF_ImpressaoEtiquetas::AbreOrdemProducao() {
    ReabreOrdemProducao(ctx.codigo_produto_new);
    ItemOrdemAlterado();
}

void TF_ImpressaoEtiquetas::AbreDetalhesProduto(double ordemProducao, const QString& idItem,
                                                const QString& codigoProduto) {
    Q_DetalhesProduto.close();
    Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(ordemProducao);
    bool ok = false;
    const double item = idItem.trimmed().toDouble(&ok);
    db::Param& pItem = Q_DetalhesProduto.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"));
    if (ok)
        pItem.setAsFloat(item);
    else
        pItem.clear();
    Q_DetalhesProduto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).setAsString(ctx.Origem);
    Q_DetalhesProduto.open();
}

// ---------------------------------------------------------------------------- order lookup

namespace {
bool semLinhas(const db::Query& q) { return !q.active() || q.isEmpty(); }
bool temOrdem(const db::Query& q) {
    return !semLinhas(q) && !q.fieldByName(QStringLiteral("id_tabela_pcp")).asString().trimmed().isEmpty();
}
}  // namespace

void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString& codigoProduto) {
    // 1. the order shown now, and what this lookup was asked for
    const QVariant lembrada = semLinhas(Q_OrdemProducao)
                                  ? QVariant()
                                  : Q_OrdemProducao.fieldByName(QStringLiteral("id_tabela_pcp")).value();
    ctx.vIdTabelaPcP = -1;
    const QString produtoPedido = ctx.codigo_produto_new;
    const QString itemPedido = ctx.id_item_tabela_pcp_new;

    // 2. parameters of the scheduling query
    Q_Prioridade_OP.close();
    Q_OrdemProducaoDefault.close();
    const double idLinha = linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
    const double processo =
        (!pnlProcesso->isHidden() && m_login) ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    const bool comProduto = !Edit2->text().trimmed().isEmpty() && !codigoProduto.isEmpty();
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(comProduto ? codigoProduto : QStringLiteral("0"));
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinha);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_processo")).setAsFloat(processo);

    // 3. production day by the day-start hour
    AbreParametros(empresaLinha());
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("data")).setAsDate(diaProducao());

    // 4./5. the scheduling query, else the orders of the product by priority; lines of
    // processed goods always take the latter
    auto copia = [this](const db::Query& q) {
        ctx.generica = q.fieldByName(QStringLiteral("generica")).asFloat();
        ctx.vIdTabelaPcP = q.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
        ctx.data_etiqueta_informada_op = !q.fieldByName(QStringLiteral("data_etiqueta")).isNull();
    };
    Q_OrdemProducaoDefault.open();
    db::Query* fonte = &Q_Prioridade_OP;
    if (temOrdem(Q_OrdemProducaoDefault) && linha(QStringLiteral("TIPO_PROCESSO")).toString() != QLatin1String("I")) {
        fonte = &Q_OrdemProducaoDefault;
        copia(Q_OrdemProducaoDefault);
    } else {
        Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinha);
        Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
        Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setAsFloat(processo);
        Q_Prioridade_OP.open();
        if (temOrdem(Q_Prioridade_OP)) {
            copia(Q_Prioridade_OP);
        } else if (LocalizaProximaOrdem()) {
            // The entry restarted with the barcode's product and looked its order up.
            return;
        }
    }

    // 6. the candidate list, only when the product or the item changed
    if ((!ctx.codigo_produto_new.isEmpty() && ctx.codigo_produto_new != ctx.codigo_produto_old) ||
        ctx.id_item_tabela_pcp_new != ctx.id_item_tabela_pcp_old) {
        db::LimpaClausulaIn(9);
        if (fonte->active()) {
            fonte->disableControls();
            for (fonte->first(); !fonte->eof(); fonte->next())
                db::InsereClausulaIn(9, fonte->fieldByName(QStringLiteral("id_tabela_pcp")).asFloat());
            fonte->first();
            fonte->enableControls();
        }
        ReabreOrdemProducao(ctx.codigo_produto_new);
        if (!Q_OrdemProducao.isEmpty())
            ctx.id_item_tabela_pcp_new = Q_OrdemProducao.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString();
        // Only a list rebuilt to the end is trusted by the next lookup.
        ctx.codigo_produto_old = produtoPedido;
        ctx.id_item_tabela_pcp_old = itemPedido;
        if (!(cmbPrioridadeOP->isEnabled() && lembrada.isValid() &&
              Q_OrdemProducao.locate(QStringLiteral("id_tabela_pcp"), lembrada)))
            Q_OrdemProducao.first();
        // Pallets follow the item settled on, not the first row of the list being rebuilt.
        ItemOrdemAlterado();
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
                if (codigoProduto != ctx.codigo_produto_old) {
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
        cmbPrioridadeOP->setCurrentIndex(semLinhas(Q_OrdemProducao) ? -1 : Q_OrdemProducao.recNo());
    }
    cmbPrioridadeOP->setEnabled(linha(QStringLiteral("PERMITE_SELECIONAR_OP")).toDouble() == 1);

    // 9. slaughter lots of the order
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(ordemAtual());

    // 10. nothing anywhere
    if (semLinhas(Q_OrdemProducaoDefault) && semLinhas(Q_OrdemProducao) && semLinhas(Q_Prioridade_OP)) {
        MensagemEstacao(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigoProduto +
                            QStringLiteral("!"),
                        13);
        Habilita_Desabilita_Botoes(false);
        ctx.codigoProtudoEtiquetaInterna.clear();
    } else if (!semLinhas(Q_OrdemProducao) && cmbPrioridadeOP->currentIndex() < 0) {
        Q_OrdemProducao.first();
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(0);
    }
}

bool TF_ImpressaoEtiquetas::LocalizaProximaOrdem() {
    // 1. the typed text may be a barcode
    const QString texto = Edit2->text().trimmed();
    Q_CodigoBarra.close();
    Q_CodigoBarra.paramByName(QStringLiteral("CODIGO_BARRA")).setAsString(texto);
    Q_CodigoBarra.open();
    const QString produto =
        Q_CodigoBarra.isEmpty() ? texto : Q_CodigoBarra.fieldByName(QStringLiteral("codigo_produto")).asString();

    // 2. orders of the line for that product
    const double processo =
        (!pnlProcesso->isHidden() && m_login) ? m_login->processo(QStringLiteral("ID_PROCESSO")).toDouble() : 0;
    Q_Prioridade_OP.close();
    Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setAsString(produto);
    Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setAsFloat(processo);
    Q_Prioridade_OP.open();

    // 3. found
    if (temOrdem(Q_Prioridade_OP)) {
        ctx.generica = Q_Prioridade_OP.fieldByName(QStringLiteral("generica")).asFloat();
        ctx.vIdTabelaPcP = Q_Prioridade_OP.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat();
        ctx.data_etiqueta_informada_op = !Q_Prioridade_OP.fieldByName(QStringLiteral("data_etiqueta")).isNull();
        if (ctx.replicar != 0) {
            // Replicating: the product of the other order is shown, the entry goes on.
            double ordem = Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).value().toDouble();
            if (!semLinhas(Q_OrdemProducao))
                ordem = ordemAtual();
            AbreDetalhesProduto(ordem, Q_Prioridade_OP.fieldByName(QStringLiteral("id_item_tabela_pcp")).asString(),
                                produto);
            if (!Q_DetalhesProduto.isEmpty()) {
                const QString descricao = Q_DetalhesProduto.fieldByName(QStringLiteral("DESCRICAO")).asString();
                Label5->setText(descricao);
                if (descricao.size() <= 30)
                    Label5->setStyleSheet(QStringLiteral("font-size: 24pt;"));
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
    AbreDetalhesProduto(ordem, itemAtual(), ctx.codigo_produto_new);
    CarregaLotesAbateOP(ordem);
    AplicaDataProducao();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp() {
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
    ItemOrdemAlterado(true);
}

void TF_ImpressaoEtiquetas::ItemOrdemAlterado(bool sempre) {
    ItemOrdemAlterado(station::ItemOrdem::daLinha(Q_OrdemProducao), sempre);
}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll() {
    btnEtqPallet->setVisible(Q_OrdemProducao.fieldByName(QStringLiteral("imprime_etiqueta_pallet")).asFloat() == 1);
}
