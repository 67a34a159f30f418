// Product entry: whatever reached the product field becomes the product of the next
// box. The order item is looked up, the product's details, piece count, weight
// limits, lot, dates and container tare are loaded and the station is left ready to
// weigh. A refused code leaves nothing of itself loaded.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "access/LoginContext.h"
#include "db/Services.h"
#include "station/Lamp.h"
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

// ---------------------------------------------------------------------------- entering the field

void TF_ImpressaoEtiquetas::Edit2Enter() {
    produtoEmProducao.codigoEAN13Lido.clear();
    produtoEmProducao.v_utilizaQRCODE = false;
    const QString texto = Edit2->text().trimmed();
    produtoEmProducao.codigo_produto_old = texto.isEmpty() ? QStringLiteral("0") : texto;
    produtoEmProducao.codigo_produto_old_pecas = produtoEmProducao.codigo_produto_old;
    const QString produto = produtoEmProducao.texto(QStringLiteral("CODIGO_PRODUTO"));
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
    produtoEmProducao.codigo_produto_new = digitado;
    produtoEmProducao.codigo_produto_new_pecas = digitado;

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
    const bool etiquetasLidas = produtoEmProducao.temEtiquetasLidas();
    if (produtoEmProducao.codigo_produto_new != produtoEmProducao.codigo_produto_old && produtoEmProducao.codigoProtudoEtiquetaInterna.size() != 22 &&
        etiquetasLidas) {
        if (!ui::question(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"), QString(),
                          this)) {
            produtoEmProducao.codigo_produto_new = produtoEmProducao.codigo_produto_old;
            Edit2->setText(produtoEmProducao.codigo_produto_old);
            return;
        }
        AdrockSpinEdit1->setValue(0);
        produtoEmProducao.etiquetaInterna.clear();
        produtoEmProducao.abreEtiquetasLidas();
    }

    // A portioned label names its product in its digits: it is decoded before the
    // order is looked up, so that both lookups see the product code.
    if (digitado.startsWith(QLatin1Char('F'))) {
        const auto etiqueta = devices::DecodificaEtiquetaPorcionado(digitado);
        if (!etiqueta) {
            station::ProdutoEmProducao::ResultadoEntrada r;
            r.aceita = false;
            r.recusa = QStringLiteral("Código de Barras de Porcionados inválido!");
            r.limpaSeletor = true;
            recusaProduto(r);
            return;
        }
        produtoEmProducao.leituraEtiquetaPorcionado = true;
        produtoEmProducao.etiquetaPorcionado = *etiqueta;
        produtoEmProducao.codigo_produto_new = QString::number(etiqueta->codigoProduto);
    } else {
        produtoEmProducao.leituraEtiquetaPorcionado = false;
    }

    // 4. the order item. The field takes entries only in production: a lookup that
    // finds nothing says so itself and sets the buttons idle.
    const QString produtoAntes = produtoEmProducao.codigo_produto_old;
    const QString itemAntes = ordemSelecionada.id_item_tabela_pcp_new;
    if (Edit2->isEnabled())
        ctx.AbortaProcesso = false;
    LocalizaOrdemProducao(produtoEmProducao.codigo_produto_new);
    // A barcode was replaced by its product and the entry already ran for it.
    if (Edit2->text().trimmed() != digitado)
        return;
    const double ordem = ordemAtual();
    ordemSelecionada.id_tabela_pcp_new = ordem == 0 ? QString() : QString::number(ordem, 'f', 0);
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
    if (produtoEmProducao.codigoEAN13Lido.isEmpty())
        produtoEmProducao.codigoEAN13Lido = produtoEmProducao.codigoEAN13LidoOld;

    // 5. a new entry: another text or item than before the lookup (a refused product
    // was forgotten, so it is checked again; a portioned label of the product on the
    // screen still brings its own pieces and date), another GTIN, or internal-label
    // digits waiting
    const bool novo = digitado != produtoAntes || ordemSelecionada.id_item_tabela_pcp_new != itemAntes ||
                      produtoEmProducao.codigoEAN13Lido != produtoEmProducao.codigoEAN13LidoOld || produtoEmProducao.codigoProtudoEtiquetaInterna.size() == 22;
    if (novo && Edit2->isEnabled() && !carregaProduto())
        return;
    concluiEntrada(true);
}

// Steps of a new entry, from the container set-up to the lot of the box.
bool TF_ImpressaoEtiquetas::carregaProduto() {
    const bool arquivoBalanca = m_login && !m_login->arquivoBalanca().isEmpty();
    const QString origemLinha = m_login ? m_login->origem() : QString();

    // 6. industrial container, automatic weighing, balance button
    ConfiguraRecipienteIndustrial(produtoEmProducao.codigo_produto_new);
    produtoEmProducao.codigoProtudoEtiquetaInternaOLD = produtoEmProducao.codigoProtudoEtiquetaInterna;
    SugereRecipienteIndustrial();
    CalculaTaraRecipiente();
    lotesAbate.qtdePecaLoteOld = 0;
    if (CheckBox2->isChecked() && ctx.parametrizado && arquivoBalanca) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }
    if (ctx.Origem != QLatin1String("T"))
        B_SaldoProducao->setEnabled(true);

    // 8. barcode and pre-weighing; 9. blocked material
    const auto cadastro = produtoEmProducao.confereCadastro(produtoEmProducao.codigo_produto_new);
    if (!cadastro.aceita) {
        recusaProduto(cadastro);
        return false;
    }

    // 10. the item's details, lots, standard weight, label language
    LocalizaOrdemProducao(produtoEmProducao.codigo_produto_new);
    const double ordem = ordemAtual();
    produtoEmProducao.AbreDetalhesProduto(ordem > 0 ? ordem : 0, itemAtual(), produtoEmProducao.codigo_produto_new, ctx.Origem);
    AjustaPainelLoteAbate();
    CarregaLotesAbateOP(ordemAtual());
    ConfiguraPesoPadrao(true);
    const bool temDetalhes = produtoEmProducao.presente();
    produtoEmProducao.idioma_padrao = produtoEmProducao.numero(QStringLiteral("id_idioma"));
    if (parametroPeriferico.TerminalSemPortaSerial == 1 &&
        produtoEmProducao.numero(QStringLiteral("permite_peso_padrao")) == 0) {
        paraPesagem();
        MensagemEstacao(QStringLiteral("Este terminal está configurado para não usar porta serial. É necessário "
                                       "informar um produto que permita peso padrão!!!"),
                        10);
        limpaCaptionsLote();
        focaProduto();
        produtoEmProducao.codigo_produto_old.clear();
    }

    if (temDetalhes) {
        // 11. the product of the item
        static const QStringList comEmbalagem{QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("M"),
                                              QStringLiteral("I")};
        if (comEmbalagem.contains(origemLinha) && produtoEmProducao.texto(QStringLiteral("ID_EMBALAGEM")).isEmpty()) {
            if (arquivoBalanca && ctx.parametrizado)
                paraPesagem();
            MensagemEstacao(QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!"), 13);
            limpaCaptionsLote();
            focaProduto();
        }
        const QString descricao = produtoEmProducao.texto(QStringLiteral("DESCRICAO"));
        if (ctx.Origem != QLatin1String("T")) {
            Label5->setText(descricao);
            const int fonte = descricao.size() <= 30 ? 24 : descricao.size() <= 40 ? 21 : 18;
            Label5->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(fonte));
            station::alturaDoTexto(Label5, 64);
            if (produtoEmProducao.codigo_produto_new_pecas != produtoEmProducao.codigo_produto_old_pecas)
                definePecas();
            const QVariant idParametroLote = produtoEmProducao.valor(QStringLiteral("id_parametro_lote"));
            if (!idParametroLote.isNull() && !loteDaCaixa.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
                const QString numeroLote = produtoEmProducao.texto(QStringLiteral("numero_lote"));
                loteDaCaixa.defineDoItem(idParametroLote.toDouble(),
                                         produtoEmProducao.texto(QStringLiteral("operacao_lote")), numeroLote);
                mostraLote(numeroLote);
                QString descricaoLote;
                const auto lote = produtoEmProducao.confereLoteDoItem(numeroLote, empresaLinha(), &descricaoLote);
                if (!lote.aceita) {
                    recusaProduto(lote);
                    return false;
                }
                Label16->setText(descricaoLote);
            }
            produtoEmProducao.defineLimites(false);
            AplicaDataProducao();
        } else {
            const auto tendal = produtoEmProducao.confereOrigemTendal();
            if (!tendal.aceita) {
                recusaProduto(tendal);
                return false;
            }
            Label5->setText(descricao);
            station::alturaDoTexto(Label5, 64);
            if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() != 0) {
                const bool exige = produtoEmProducao.numero(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
                AdrockSpinEdit1->setValue(
                    exige ? 1 : int(produtoEmProducao.numero(QStringLiteral("QUANTIDADE_EMBALAGEM"))));
                pecasSomenteLeitura(false);
            } else {
                AdrockSpinEdit1->setValue(1);
                pecasSomenteLeitura(true);
            }
            produtoEmProducao.defineLimites(true);
        }
        produtoEmProducao.vProdutoExigeLeituraEtiqueta = VerificaEtiquetasInternas(true);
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
        produtoEmProducao.utilizaControlePC = false;
        produtoEmProducao.DataProducaoDataAbate = false;
        if (produtoEmProducao.texto(QStringLiteral("OPERACAO")) == QLatin1String("P"))
            produtoEmProducao.leDestinoAbate(linha(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).toDouble() != 0);
        AjustaDataImpressao();
        if (produtoEmProducao.leituraEtiquetaPorcionado) {
            ndtPesoPadraoExit();
            if (CheckBox2->isChecked())
                BitBtn3Click();
        }
        if (!m_login || m_login->arquivoBalanca().isEmpty())
            modo.retomaPesagem(station::ModoEstacao::Motivo::ProdutoCarregado);
    }

    // 15. slaughter lots of the box are read next
    const bool comTexto = !Edit2->text().trimmed().isEmpty();
    if (comTexto && produtoEmProducao.numero(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 &&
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
    produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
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
    produtoEmProducao.pecasSomenteLeitura = somenteLeitura;
    AdrockSpinEdit1->setReadOnly(somenteLeitura || produtoEmProducao.vUtilizaPrePesagem);
    QPalette p = AdrockSpinEdit1->palette();
    p.setColor(QPalette::Base, somenteLeitura ? palette().color(QPalette::Button) : QColor(Qt::white));
    p.setColor(QPalette::Text, somenteLeitura ? QColor(Qt::gray) : QColor(Qt::black));
    AdrockSpinEdit1->setPalette(p);
}

void TF_ImpressaoEtiquetas::definePecas() {
    if (produtoEmProducao.numero(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1) {
        AdrockSpinEdit1->setValue(1);  // the labels read give the count
        pecasSomenteLeitura(true);
    } else if (produtoEmProducao.leituraEtiquetaPorcionado) {
        AdrockSpinEdit1->setValue(produtoEmProducao.etiquetaPorcionado.quantidadePeca);
        pecasSomenteLeitura(true);
    } else if (produtoEmProducao.numero(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 && !pnlLoteAbate->isHidden()) {
        AdrockSpinEdit1->setValue(0);  // the slaughter lots give the count
        pecasSomenteLeitura(true);
    } else if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toDouble() == 0) {
        AdrockSpinEdit1->setValue(1);
        pecasSomenteLeitura(true);
    } else {
        const double minimo = produtoEmProducao.numero(QStringLiteral("qtd_minima_pecas"));
        const double maximo = produtoEmProducao.numero(QStringLiteral("qtd_maxima_pecas"));
        const bool faixa = minimo <= 0 || maximo <= 0 || minimo != maximo;
        AdrockSpinEdit1->setValue(
            int(faixa ? produtoEmProducao.numero(QStringLiteral("QUANTIDADE_EMBALAGEM")) : maximo));
        pecasSomenteLeitura(false);
    }
}

// ---------------------------------------------------------------------------- dates and destination

void TF_ImpressaoEtiquetas::AjustaDataImpressao() {
    const bool tendal = (m_login ? m_login->origem() : QString()) == QLatin1String("T");

    // piece traceability of the item
    gbRastreabilidadePc->setVisible(produtoEmProducao.utilizaControlePC);
    if (produtoEmProducao.utilizaControlePC) {
        try {
            AtualizaRastreabilidade(produtoEmProducao.codigo_produto_new,
                                    QVariant(produtoEmProducao.numero(QStringLiteral("id_item_tabela_pcp"))));
        } catch (...) {
            // figures only: the entry goes on without them
        }
    }

    // may the operator change the print date?
    produtoEmProducao.lePermissaoDataImpressa(db::UsuarioBanco());
    bool habilita = false;
    if (tendal || linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")).toDouble() != 0)
        habilita = !ordemSelecionada.dataEtiquetaInformada() && produtoEmProducao.permite_alterar_data_impressa && !produtoEmProducao.DataProducaoDataAbate &&
                   !produtoEmProducao.leituraEtiquetaPorcionado;
    Checkbox_Data->setEnabled(habilita);
    Checkbox_Data->setChecked(habilita);

    QScopedValueRollback<bool> programa(m_definindoData, true);
    if (produtoEmProducao.leituraEtiquetaPorcionado) {
        // The label carries its own production date.
        AdrockDateTimeEdit1->setDate(produtoEmProducao.etiquetaPorcionado.dataProducao.date());
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(true);
    } else if (produtoEmProducao.DataProducaoDataAbate) {
        const QDate abate = produtoEmProducao.texto(QStringLiteral("DATA_ABATE")).isEmpty()
                                ? QDate()
                                : produtoEmProducao.detalhes().dataAbate;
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
void TF_ImpressaoEtiquetas::recusaProduto(const station::ProdutoEmProducao::ResultadoEntrada& r) {
    paraPesagem();
    // Pieces first: their change handler reopens the details of a product still named.
    AdrockSpinEdit1->setValue(0);
    produtoEmProducao.fechaDetalhes();
    Label5->clear();
    BitBtn3->setEnabled(false);
    LedConfirma->setOn(false);
    produtoEmProducao.leituraEtiquetaPorcionado = false;
    limpaCaptionsLote();
    // The message comes over a screen that no longer shows the refused product.
    if (!r.mensagemPadrao && !r.recusa.isEmpty())
        MensagemEstacao(r.recusa, r.fonte);
    if (r.foco == station::ProdutoEmProducao::ResultadoEntrada::Foco::Produto)
        focaProduto();
    produtoEmProducao.codigo_produto_old.clear();
    if (r.mensagemPadrao)
        ExibeMensagemPadrao(r.recusa, r.fonte, true);
    if (r.limpaSeletor) {
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(-1);
    }
}
