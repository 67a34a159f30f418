// Product entry: whatever reached the product field becomes the product of the next
// box. The order item is looked up, the product's details, piece count, weight
// limits, lot, dates and container tare are loaded and the station is left ready to
// weigh. A refused code leaves nothing of itself loaded.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "access/LoginContext.h"
#include "db/Services.h"
#include "station/Lamp.h"
#include "station/ProdutoSql.h"
#include "station/TF_ControleParadaProducao.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

using station::campoTexto;
using station::podeFocar;
namespace {
double campoNumero(const db::Query& q, const QString& nome) { return station::numeroCampo(q, nome); }
}  // namespace

// ---------------------------------------------------------------------------- entering the field

void TF_ImpressaoEtiquetas::Edit2Enter() {
    ctx.codigoEAN13Lido.clear();
    ctx.v_utilizaQRCODE = false;
    const QString texto = Edit2->text().trimmed();
    ctx.codigo_produto_old = texto.isEmpty() ? QStringLiteral("0") : texto;
    ctx.codigo_produto_old_pecas = ctx.codigo_produto_old;
    const QString produto = campoTexto(Q_DetalhesProduto, QStringLiteral("CODIGO_PRODUTO"));
    if (!produto.isEmpty() && ctx.Origem != QLatin1String("T"))
        LocalizaOrdemProducao(produto);
}

// ---------------------------------------------------------------------------- the entry

void TF_ImpressaoEtiquetas::Edit2Exit() {
    try {
        entradaProduto();
    } catch (const db::ConnectionLost&) {
        entradaPerdida();
        throw;
    }
    if (m_entradaProduto == 0)
        guardaSessao();
}

void TF_ImpressaoEtiquetas::entradaProduto() {
    ++m_entradaProduto;
    struct Fim {
        int& n;
        ~Fim() { --n; }
    } fim{m_entradaProduto};

    // 1. what was entered
    const QString digitado = Edit2->text().trimmed();
    ctx.codigo_produto_new = digitado;
    ctx.codigo_produto_new_pecas = digitado;

    // 2. nothing: the station waits for a product
    if (digitado.isEmpty() || digitado == QLatin1String("0")) {
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
        concluiEntrada(false);
        return;
    }

    // 3. another product drops the internal labels already read, with consent
    const bool etiquetasLidas = qEtq.active() && !qEtq.isEmpty();
    if (ctx.codigo_produto_new != ctx.codigo_produto_old && ctx.codigoProtudoEtiquetaInterna.size() != 22 &&
        etiquetasLidas) {
        if (!ui::question(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"), QString(),
                          this)) {
            ctx.codigo_produto_new = ctx.codigo_produto_old;
            Edit2->setText(ctx.codigo_produto_old);
            return;
        }
        AdrockSpinEdit1->setValue(0);
        ctx.etiquetaInterna.clear();
        abreEtiquetasLidas();
    }

    // A portioned label names its product in its digits: it is decoded before the
    // order is looked up, so that both lookups see the product code.
    if (digitado.startsWith(QLatin1Char('F'))) {
        const auto etiqueta = devices::DecodificaEtiquetaPorcionado(digitado);
        if (!etiqueta) {
            recusaProduto(QStringLiteral("Código de Barras de Porcionados inválido!"), 15, true);
            return;
        }
        ctx.leituraEtiquetaPorcionado = true;
        ctx.etiquetaPorcionado = *etiqueta;
        ctx.codigo_produto_new = QString::number(etiqueta->codigoProduto);
    } else {
        ctx.leituraEtiquetaPorcionado = false;
    }

    // 4. the order item. The field takes entries only in production: a lookup that
    // finds nothing says so itself and sets the buttons idle.
    const QString produtoAntes = ctx.codigo_produto_old;
    const QString itemAntes = ctx.id_item_tabela_pcp_new;
    if (Edit2->isEnabled())
        ctx.AbortaProcesso = false;
    LocalizaOrdemProducao(ctx.codigo_produto_new);
    // A barcode was replaced by its product and the entry already ran for it.
    if (Edit2->text().trimmed() != digitado)
        return;
    const double ordem = ordemAtual();
    ctx.id_tabela_pcp_new = ordem == 0 ? QString() : QString::number(ordem, 'f', 0);
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->setIdTabelaPCP(ordem);
    if (ordem == 0) {
        if (!ctx.AbortaProcesso)
            ui::error(QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! "
                                     "Por Favor verifique!"),
                      QString(), this);
        return;
    }
    if (!pnlProcesso->isHidden())
        atualizarGridProdutosProcessos();
    if (ctx.codigoEAN13Lido.isEmpty())
        ctx.codigoEAN13Lido = ctx.codigoEAN13LidoOld;

    // 5. a new entry: another text or item than before the lookup (a refused product
    // was forgotten, so it is checked again; a portioned label of the product on the
    // screen still brings its own pieces and date), another GTIN, or internal-label
    // digits waiting
    const bool novo = digitado != produtoAntes || ctx.id_item_tabela_pcp_new != itemAntes ||
                      ctx.codigoEAN13Lido != ctx.codigoEAN13LidoOld || ctx.codigoProtudoEtiquetaInterna.size() == 22;
    if (novo && Edit2->isEnabled() && !carregaProduto())
        return;
    concluiEntrada(true);
}

// Steps of a new entry, from the container set-up to the lot of the box.
bool TF_ImpressaoEtiquetas::carregaProduto() {
    const bool arquivoBalanca = m_login && !m_login->arquivoBalanca().isEmpty();
    const QString origemLinha = m_login ? m_login->origem() : QString();

    // 6. industrial container, automatic weighing, balance button
    ConfiguraRecipienteIndustrial(ctx.codigo_produto_new);
    ctx.codigoProtudoEtiquetaInternaOLD = ctx.codigoProtudoEtiquetaInterna;
    SugereRecipienteIndustrial();
    CalculaTaraRecipiente();
    lotesAbate.qtdePecaLoteOld = 0;
    if (CheckBox2->isChecked() && ctx.parametrizado && arquivoBalanca) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }
    if (ctx.Origem != QLatin1String("T"))
        B_SaldoProducao->setEnabled(true);

    // 8. barcode and pre-weighing
    {
        db::Query q;
        q.setSql(station::sql::eanPrePesagem());
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(ctx.codigo_produto_new);
        q.open();
        if (q.isEmpty()) {
            recusaProduto(QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"), 15, true);
            return false;
        }
        ctx.vUtilizaPrePesagem = q.fieldByName(QStringLiteral("utiliza_pre_pesagem")).asFloat() == 1;
    }

    // 9. blocked material
    {
        db::Query q;
        q.setSql(station::sql::produtoBloqueado());
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(ctx.codigo_produto_new);
        q.open();
        if (!q.isEmpty()) {
            recusaProduto(QStringLiteral("O Produto informado está bloqueado. Verifique!"), 15, false);
            return false;
        }
    }

    // 10. the item's details, lots, standard weight, label language
    LocalizaOrdemProducao(ctx.codigo_produto_new);
    const double ordem = ordemAtual();
    AbreDetalhesProduto(ordem > 0 ? ordem : 0, itemAtual(), ctx.codigo_produto_new);
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(ordemAtual());
    ConfiguraPesoPadrao(true);
    const bool temDetalhes = !Q_DetalhesProduto.isEmpty();
    ctx.idioma_padrao = campoNumero(Q_DetalhesProduto, QStringLiteral("id_idioma"));
    if (parametroPeriferico.TerminalSemPortaSerial == 1 &&
        campoNumero(Q_DetalhesProduto, QStringLiteral("permite_peso_padrao")) == 0) {
        paraPesagem();
        MensagemEstacao(QStringLiteral("Este terminal está configurado para não usar porta serial. É necessário "
                                       "informar um produto que permita peso padrão!!!"),
                        10);
        limpaCaptionsLote();
        focaProduto();
        ctx.codigo_produto_old.clear();
    }

    if (temDetalhes) {
        // 11. the product of the item
        static const QStringList comEmbalagem{QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("M"),
                                              QStringLiteral("I")};
        if (comEmbalagem.contains(origemLinha) && campoTexto(Q_DetalhesProduto, QStringLiteral("ID_EMBALAGEM")).isEmpty()) {
            if (arquivoBalanca && ctx.parametrizado)
                paraPesagem();
            MensagemEstacao(QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!"), 13);
            limpaCaptionsLote();
            focaProduto();
        }
        const QString descricao = campoTexto(Q_DetalhesProduto, QStringLiteral("DESCRICAO"));
        const double pesoBruto = campoNumero(Q_DetalhesProduto, QStringLiteral("peso_bruto"));
        if (ctx.Origem != QLatin1String("T")) {
            Label5->setText(descricao);
            const int fonte = descricao.size() <= 30 ? 24 : descricao.size() <= 40 ? 21 : 18;
            Label5->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(fonte));
            if (ctx.codigo_produto_new_pecas != ctx.codigo_produto_old_pecas)
                definePecas();
            const QVariant idParametroLote = Q_DetalhesProduto.fieldByName(QStringLiteral("id_parametro_lote")).value();
            if (!idParametroLote.isNull() && !ctx.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
                const QString numeroLote = campoTexto(Q_DetalhesProduto, QStringLiteral("numero_lote"));
                loteDaCaixa.defineDoItem(idParametroLote.toDouble(),
                                         campoTexto(Q_DetalhesProduto, QStringLiteral("operacao_lote")), numeroLote);
                mostraLote(numeroLote);
                db::Query q;
                q.setSql(station::sql::descricaoParametroLote());
                q.paramByName(QStringLiteral("numero_lote")).setAsString(numeroLote);
                q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaLinha());
                q.open();
                const QString descricaoLote = q.isEmpty() ? QString() : q.field(0).asString().trimmed();
                if (descricaoLote.isEmpty()) {
                    recusaProduto(QString(), 0, false);
                    ExibeMensagemPadrao(QStringLiteral("Parametro Lote Inválido!\nVerifique se a Descrição esta "
                                                       "informada no Lote: ") +
                                            numeroLote,
                                        18, true);
                    return false;
                }
                Label16->setText(descricaoLote);
            }
            const double limiteMaximo = campoNumero(Q_DetalhesProduto, QStringLiteral("limite_maximo_peso"));
            const double limiteMinimo = campoNumero(Q_DetalhesProduto, QStringLiteral("limite_minimo_peso"));
            ctx.peso_maximo = limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7;
            ctx.peso_minimo = limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7;
            AplicaDataProducao();
        } else {
            if (campoTexto(Q_DetalhesProduto, QStringLiteral("ORIGEM")) != QLatin1String("T")) {
                recusaProduto(QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!"), 11, false);
                return false;
            }
            Label5->setText(descricao);
            if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() != 0) {
                const bool exige = campoNumero(Q_DetalhesProduto, QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
                AdrockSpinEdit1->setValue(
                    exige ? 1 : int(campoNumero(Q_DetalhesProduto, QStringLiteral("QUANTIDADE_EMBALAGEM"))));
                pecasSomenteLeitura(false);
            } else {
                AdrockSpinEdit1->setValue(1);
                pecasSomenteLeitura(true);
            }
            ctx.peso_maximo = pesoBruto * 1.9;
            ctx.peso_minimo = pesoBruto * 0.9;
        }
        ctx.vProdutoExigeLeituraEtiqueta = VerificaEtiquetasInternas(true);
    } else {
        // 12. the product is not made by this order
        if (arquivoBalanca && ctx.parametrizado)
            paraPesagem();
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
        const bool substitui =
            F_ImpressaoEtiquetasMensagem &&
            F_ImpressaoEtiquetasMensagem->Mostra(
                QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"), false, 13, true);
        ordemSelecionada.fechaBusca();
        if (substitui) {
            // No other order for the product: said, rather than left to a silent screen.
            if (!LocalizaProximaOrdem() && ctx.replicar == 0) {
                MensagemEstacao(QStringLiteral("Produto não Encontrado para esta Opção! "), 13);
                focaProduto();
            }
        } else {
            focaProduto();
        }
    }

    // 13. the lot of the box
    BuscaLote();
    return true;
}

// What every entry ends with, new or not (steps 14 to 19; without a product from 15).
void TF_ImpressaoEtiquetas::concluiEntrada(bool comProduto) {
    if (comProduto) {
        // 14. tare, standard weight, destination switches, print date
        Atualiza_Tara();
        AtualizaPesoPadrao();
        ctx.utilizaControlePC = false;
        ctx.DataProducaoDataAbate = false;
        if (campoTexto(Q_DetalhesProduto, QStringLiteral("OPERACAO")) == QLatin1String("P"))
            leDestinoAbate();
        AjustaDataImpressao();
        if (ctx.leituraEtiquetaPorcionado) {
            ndtPesoPadraoExit();
            if (CheckBox2->isChecked())
                BitBtn3Click();
        }
        if (!m_login || m_login->arquivoBalanca().isEmpty())
            modo.retomaPesagem(station::ModoEstacao::Motivo::ProdutoCarregado);
    }

    // 15. slaughter lots of the box are read next
    const bool comTexto = !Edit2->text().trimmed().isEmpty();
    if (comTexto && campoNumero(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 &&
        !pnlLoteAbate->isHidden()) {
        // The lot grid's list opens here when it is empty (slaughter-lot workflow).
        if (podeFocar(dbeNumeroLote))
            dbeNumeroLote->setFocus();
    }

    // 16. a scale that weighs on request waits for its answer
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && comTexto) {
        BitBtn3->setEnabled(true);
        LedConfirma->setOn(true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
    }

    // 17. collected internal-label digits are used up; label graphics of the order
    ctx.codigoProtudoEtiquetaInterna.clear();
    ReabreGRF();

    // 18. the selector shows the order worked on
    if (!ordemSelecionada.vazia() && cmbPrioridadeOP->currentIndex() < 0) {
        {
            QSignalBlocker bloqueio(cmbPrioridadeOP);
            cmbPrioridadeOP->setCurrentIndex(ordemSelecionada.atual());
        }
        Atualiza_Tara();
        AtualizaPesoPadrao();
    }

    // 19.
    AtualizaBotaoPreEtiqueta();
}

// ---------------------------------------------------------------------------- pieces

void TF_ImpressaoEtiquetas::pecasSomenteLeitura(bool somenteLeitura) {
    ctx.pecasSomenteLeitura = somenteLeitura;
    AdrockSpinEdit1->setReadOnly(somenteLeitura || ctx.vUtilizaPrePesagem);
    QPalette p = AdrockSpinEdit1->palette();
    p.setColor(QPalette::Base, somenteLeitura ? palette().color(QPalette::Button) : QColor(Qt::white));
    p.setColor(QPalette::Text, somenteLeitura ? QColor(Qt::gray) : QColor(Qt::black));
    AdrockSpinEdit1->setPalette(p);
}

void TF_ImpressaoEtiquetas::definePecas() {
    if (campoNumero(Q_DetalhesProduto, QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1) {
        AdrockSpinEdit1->setValue(1);  // the labels read give the count
        pecasSomenteLeitura(true);
    } else if (ctx.leituraEtiquetaPorcionado) {
        AdrockSpinEdit1->setValue(ctx.etiquetaPorcionado.quantidadePeca);
        pecasSomenteLeitura(true);
    } else if (campoNumero(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 && !pnlLoteAbate->isHidden()) {
        AdrockSpinEdit1->setValue(0);  // the slaughter lots give the count
        pecasSomenteLeitura(true);
    } else if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() == 0) {
        AdrockSpinEdit1->setValue(1);
        pecasSomenteLeitura(true);
    } else {
        const double minimo = campoNumero(Q_DetalhesProduto, QStringLiteral("qtd_minima_pecas"));
        const double maximo = campoNumero(Q_DetalhesProduto, QStringLiteral("qtd_maxima_pecas"));
        const bool faixa = minimo <= 0 || maximo <= 0 || minimo != maximo;
        AdrockSpinEdit1->setValue(
            int(faixa ? campoNumero(Q_DetalhesProduto, QStringLiteral("QUANTIDADE_EMBALAGEM")) : maximo));
        pecasSomenteLeitura(false);
    }
}

// ---------------------------------------------------------------------------- dates and destination

void TF_ImpressaoEtiquetas::leDestinoAbate() {
    const double ordemVenda = campoNumero(Q_DetalhesProduto, QStringLiteral("id_ordem_venda"));
    try {
        db::Query q;
        if (ordemVenda == 0) {
            q.setSql(station::sql::destinoMercadoInterno());
        } else {
            q.setSql(station::sql::destinoOrdemVenda());
            q.paramByName(QStringLiteral("id_ordem_venda")).setAsFloat(ordemVenda);
        }
        q.open();
        if (q.isEmpty())
            return;
        ctx.utilizaControlePC = q.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PECA")).asFloat() == 1 &&
                                linha(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).toDouble() == 0;
        ctx.DataProducaoDataAbate = q.fieldByName(QStringLiteral("DATA_PRODUCAO_DATA_ABATE")).asFloat() == 1;
    } catch (const std::exception&) {
        // Without the destination the box goes without piece control.
        ctx.utilizaControlePC = false;
        ctx.DataProducaoDataAbate = false;
    }
}

void TF_ImpressaoEtiquetas::AjustaDataImpressao() {
    const bool tendal = (m_login ? m_login->origem() : QString()) == QLatin1String("T");

    // piece traceability of the item
    gbRastreabilidadePc->setVisible(ctx.utilizaControlePC);
    if (ctx.utilizaControlePC) {
        try {
            AtualizaRastreabilidade(ctx.codigo_produto_new,
                                    QVariant(campoNumero(Q_DetalhesProduto, QStringLiteral("id_item_tabela_pcp"))));
        } catch (...) {
            // figures only: the entry goes on without them
        }
    }

    // may the operator change the print date?
    {
        db::Query q;
        q.setSql(station::sql::permiteAlterarDataImpressa());
        q.paramByName(QStringLiteral("USERNAME")).setAsString(db::UsuarioBanco());
        q.open();
        ctx.permite_alterar_data_impressa =
            !q.isEmpty() && q.fieldByName(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")).asFloat() == 1;
    }
    bool habilita = false;
    if (tendal || linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")).toDouble() != 0)
        habilita = !ordemSelecionada.dataEtiquetaInformada() && ctx.permite_alterar_data_impressa && !ctx.DataProducaoDataAbate &&
                   !ctx.leituraEtiquetaPorcionado;
    Checkbox_Data->setEnabled(habilita);
    Checkbox_Data->setChecked(habilita);

    QScopedValueRollback<bool> programa(m_definindoData, true);
    if (ctx.leituraEtiquetaPorcionado) {
        // The label carries its own production date.
        AdrockDateTimeEdit1->setDate(ctx.etiquetaPorcionado.dataProducao.date());
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(true);
    } else if (ctx.DataProducaoDataAbate) {
        const QDate abate = campoTexto(Q_DetalhesProduto, QStringLiteral("DATA_ABATE")).isEmpty()
                                ? QDate()
                                : Q_DetalhesProduto.fieldByName(QStringLiteral("DATA_ABATE")).asDate();
        AdrockDateTimeEdit1->setDate(abate.isValid() ? abate : db::DataHoraServidor().date());
    }
    ctx.p_data = AdrockDateTimeEdit1->date();
}

// ---------------------------------------------------------------------------- refusals

void TF_ImpressaoEtiquetas::limpaCaptionsLote() {
    Label17->clear();
    mostraLote(QString());
    Label16->clear();
}

// The scale switch goes off; switched off already, the scale-file timer still stops.
void TF_ImpressaoEtiquetas::paraPesagem() {
    if (b_Liga->isChecked())
        b_Liga->setChecked(false);
    else
        Desliga();
}

void TF_ImpressaoEtiquetas::focaProduto() {
    if (podeFocar(Edit2))
        Edit2->setFocus();
}

// A refused code: the operator is told, nothing of it stays loaded and the next
// entry starts afresh.
void TF_ImpressaoEtiquetas::recusaProduto(const QString& texto, int tamanhoFonte, bool limpaSeletor) {
    paraPesagem();
    // Pieces first: their change handler reopens the details of a product still named.
    AdrockSpinEdit1->setValue(0);
    Q_DetalhesProduto.close();
    Label5->clear();
    BitBtn3->setEnabled(false);
    LedConfirma->setOn(false);
    ctx.leituraEtiquetaPorcionado = false;
    limpaCaptionsLote();
    // The message comes over a screen that no longer shows the refused product.
    if (!texto.isEmpty())
        MensagemEstacao(texto, tamanhoFonte);
    focaProduto();
    ctx.codigo_produto_old.clear();
    if (limpaSeletor) {
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(-1);
    }
}
