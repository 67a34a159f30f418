/*
 * Two station commands reverse a produced box here, one for a label picked in the label window and
 * one for the station's newest label. Both move from guards that touch nothing, through preparing
 * the station, to reading the box, refusing it or calling estornaCaixa, and finally refreshing the
 * station. Prechecks work on values read outside the transaction, so the result of estornaCaixa
 * has the last word and is turned into a message. Restoring the station hangs on a destructor,
 * which makes early returns and exceptions after that point end the same way.
 */
#include "corrections/EstornoEtiqueta.h"

#include "corrections/EstornoCaixa.h"
#include "core/SilentStop.h"
#include "db/Database.h"
#include "db/Services.h"
#include "ui/common/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace correcoes {

// A const pointer at namespace scope would be local to this source; the extern declaration in the
// included header is what lets others link to it.
const char* const kSemPermissaoEstorno =
    "ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em Parâmetros Módulo "
    "Produção -> Aba Permissões -> Aba Estorno Produção.";

namespace {

db::Database& banco() { return db::Database::byName(QStringLiteral("Data_Base")); }

// Runs on every way out of a command, errors included.
struct Limpeza {
    EstacaoEstorno& e;
    // Handed to restaurar when the command ends; the last-label command clears it when it finds no
    // label number.
    bool ajustaData = true;
    ~Limpeza() {
        if (e.restaurar)
            e.restaurar(ajustaData);
    }
};

std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> criaJanela(EstacaoEstorno& e) {
    auto j = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(e.detalhe, e.dono);
    j->setWindowTitle(QStringLiteral("Estorno de Etiqueta"));
    j->origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    j->empresaLinha = e.empresaLinha;
    return j;
}

void avisoAtencao(EstacaoEstorno& e, const QString& texto) {
    ui::messageBox(QMessageBox::Warning, texto, QMessageBox::Ok, QStringLiteral("Atenção"), e.dono);
}

// The checks on the box every reversal makes; false when one refused it (message shown).
bool origemEstornoExpedicao(EstacaoEstorno& e, const CaixaEstorno& c, const QString& numero) {
    // textoOrigem gives the tail of the message, so an empty result means the origin is accepted.
    // A box with no recorded origin passes as well, whatever that text is.
    const QString origem = textoOrigem(c.origem, e.origem);
    if (!c.origem.isEmpty() && !origem.isEmpty()) {
        e.mensagem(QStringLiteral("A Etiqueta ") + numero + origem, false, 20);
        return false;
    }
    // Tested before shipping, so a box that is both reversed and shipped is reported as reversed.
    if (c.estorno != 0) {
        e.mensagem(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já passou pelo Estorno!"), true, 20);
        return false;
    }
    if (c.expedido != 0) {
        e.mensagem(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já foi Expedida!"), true, 20);
        return false;
    }
    return true;
}

// The reversal in one transaction; a box another station reversed or shipped meanwhile
// gets its message and nothing is written. True when the box was reversed or requested.
bool executa(EstacaoEstorno& e, const PedidoEstorno& p, const QString& numero, ResultadoEstorno* resultado) {
    // An exception from the reversal is not caught here; it leaves through the caller, whose
    // Limpeza restores the station.
    const ResultadoEstorno r = estornaCaixa(banco(), p);
    if (resultado)
        *resultado = r;
    switch (r) {
    case ResultadoEstorno::JaEstornado:
        e.mensagem(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já passou pelo Estorno!"), true, 20);
        return false;
    case ResultadoEstorno::Expedido:
        e.mensagem(QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já foi Expedida!"), true, 20);
        return false;
    case ResultadoEstorno::JaSolicitado:
        e.mensagem(QStringLiteral("A Etiqueta ") + numero +
                       QStringLiteral(" já possui uma solicitação de estorno aguardando aprovação!"),
                   true, 20);
        return false;
    case ResultadoEstorno::Inexistente:
        e.mensagem(QStringLiteral("Número de Etiqueta inexistente! [") + numero + QStringLiteral("]"), true, 12);
        return false;
    // Estornado and Solicitado land here. A new enum value would also count as success unless it
    // gets its own case above.
    default:
        return true;
    }
}

}  // namespace

void B_EstornoClick(EstacaoEstorno& e, bool botaoHabilitado) {
    if (!botaoHabilitado) {
        e.ajustaDataImpressao();
        return;
    }
    // This guard stands before preparar, so a refusal leaves the station as it was and needs no
    // restoring.
    if (e.formaLeitura.trimmed().isEmpty()) {
        avisoAtencao(e, QString::fromUtf8(kSemPermissaoEstorno));
        return;
    }
    e.preparar();
    // Declared before the window on purpose: locals are destroyed in reverse order, so the window
    // is gone before restaurar runs.
    Limpeza limpeza{e};
    auto janela = criaJanela(e);
    const QString forma = e.formaLeitura.trimmed();
    // "L" leaves only button 1 usable and "M" only button 2. Another value, say "A", enables both
    // and checks button 1 last, which makes it the selected one when the two exclude each other.
    janela->AdrockRadioButton2->setEnabled(forma != QLatin1String("L"));
    janela->AdrockRadioButton2->setChecked(forma != QLatin1String("L"));
    janela->AdrockRadioButton1->setEnabled(forma != QLatin1String("M"));
    janela->AdrockRadioButton1->setChecked(forma != QLatin1String("M"));

    const int resposta = e.mostraJanela ? e.mostraJanela(*janela) : ui::execModal(janela.get());
    if (resposta != QDialog::Accepted)
        return;

    QString numero;
    // With the box ticked, the number comes from the current query row instead of the typed text.
    // active() is tested first so that no field is read from a closed query; a closed or empty one
    // gives an empty number.
    if (janela->CheckBox3->isChecked())
        numero = janela->Q_Etiqueta.active() && !janela->Q_Etiqueta.isEmpty()
                     ? janela->Q_Etiqueta.fieldByName(QStringLiteral("numero_caixa")).asString().trimmed()
                     : QString();
    else
        numero = janela->Edit1->text().trimmed();
    // The station gets the language and number before the lookup, so it holds them even when the
    // box is then refused.
    if (e.defineIdiomaPadrao)
        e.defineIdiomaPadrao(janela->idioma_padrao);
    if (e.defineNumeroCaixa)
        e.defineNumeroCaixa(numero);

    const auto caixa = buscaCaixa(banco(), numero);
    if (!caixa) {
        e.mensagem(QStringLiteral("Número de Etiqueta inexistente! [") + numero + QStringLiteral("]"), true, 12);
        return;
    }
    if (caixa->ativo == 0) {
        ui::messageBox(QMessageBox::Warning,
                       QStringLiteral("Layout (") + caixa->idLayoutExp.toString() +
                           QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com "
                                          "a cópia! [") +
                           numero + QStringLiteral("]"),
                       QMessageBox::Ok, {}, e.dono);
        // The stop travels as an exception, which is why no return follows; limpeza restores the
        // station while the stack unwinds. The operator has already seen the reason in the message
        // above.
        core::silentStop();
    }
    if (caixa->bloqueado == 1) {
        ui::messageBox(QMessageBox::Warning,
                       QStringLiteral("A Etiqueda informada [") + numero +
                           QStringLiteral("] encontra-se BLOQUEADA! Não é possível efetuar o estorno!"),
                       QMessageBox::Ok, {}, e.dono);
        core::silentStop();
    }
    const bool prePesagem = caixa->utilizaPrePesagem == 1;
    if (e.defineUtilizaPrePesagem)
        e.defineUtilizaPrePesagem(prePesagem);
    if (!origemEstornoExpedicao(e, *caixa, numero))
        return;

    // Zero means no new pallet label. The id is kept only when the pallet is closed with other
    // boxes on it: 5 boxes bring the question, 1 box does not.
    double palletNovaEtiqueta = 0;
    if (e.itemImprimePallet) {
        const PalletDaCaixa pallet = buscaPalletDaCaixa(banco(), numero);
        if (pallet.finalizado()) {
            // Format 'f' with 0 decimals keeps long ids readable: 1234567 would otherwise appear
            // as 1.23457e+06.
            const bool sim = ui::question(
                QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") + QString::number(pallet.idPallet, 'f', 0) +
                    QStringLiteral(" já finalizado, caso confirme a operação uma nova Etiqueta de Pallet será impressa!"),
                {}, e.dono);
            if (!sim)
                return;
            palletNovaEtiqueta = pallet.idPallet;
        }
    }

    PedidoEstorno pedido;
    pedido.idLoteEntrada = caixa->idLoteEntrada;
    pedido.idMotivo = janela->edtMotivoEstorno->text().trimmed().toDouble();
    // Either condition is enough: on a line that is not automated, a pre-weighed box still has its
    // pre-label row released.
    pedido.liberaPreEtiqueta = e.esteiraAutomatizada || prePesagem;
    pedido.descricaoMotivo = db::BuscaValor(QStringLiteral("KALDO_PCP.MOTIVO_ESTORNO_PRODUCAO"), QStringLiteral("DESCRICAO"),
                                            QStringLiteral("ID_MOTIVO_ESTORNO_PRODUCAO"), pedido.idMotivo)
                                 .toString();
    ResultadoEstorno resultado = ResultadoEstorno::Estornado;
    if (!executa(e, pedido, numero, &resultado))
        return;
    // Only after the commit: a failed reversal prints no pallet label.
    if (palletNovaEtiqueta != 0 && e.itemImprimePallet)
        e.imprimeEtiquetaPallet(palletNovaEtiqueta);

    // A pending request also counts as success in executa, so the result must be told apart here,
    // or the operator would read that the box is already reversed.
    e.mensagem(resultado == ResultadoEstorno::Solicitado ? QStringLiteral("Estorno encaminhado para aprovação!")
                                                         : QStringLiteral("Estorno de Etiqueta realizado com sucesso!"),
               false, 12);
    if (e.atualizar)
        e.atualizar();
}

void b_EstornaUltimaEtiquetaClick(EstacaoEstorno& e, bool botaoHabilitado) {
    // The short circuit keeps a disabled button from asking anything. Answering no ends the same
    // way as the disabled button.
    if (!botaoHabilitado || !ui::question(QStringLiteral("Deseja estornar a última pesagem?"), {}, e.dono)) {
        e.ajustaDataImpressao();
        return;
    }
    if (e.formaLeitura.trimmed().isEmpty()) {
        avisoAtencao(e, QString::fromUtf8(kSemPermissaoEstorno));
        return;
    }
    // No motive is asked for in this command, so the configured one must exist before the station
    // is touched; null and 0 both count as not configured.
    if (e.idMotivoEstorno.isNull() || e.idMotivoEstorno.toDouble() == 0) {
        avisoAtencao(e, QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"));
        return;
    }
    std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> janela;
    try {
        e.preparar();
        janela = criaJanela(e);
        janela->AdrockRadioButton2->setChecked(true);
        janela->CheckBox1->setChecked(true);
    } catch (const core::SilentStop&) {
    } catch (const std::exception&) {
        // Preparing is best effort: the reversal below needs none of it.
    }
    // Placed after the try block, so the station is restored even when preparar failed halfway. If
    // the failure came before the window existed, it is created just below, since the following
    // steps need it.
    Limpeza limpeza{e};
    if (!janela)
        janela = criaJanela(e);

    const QString numero = e.ultimaCaixa ? e.ultimaCaixa().trimmed() : QString();
    if (numero.isEmpty()) {
        avisoAtencao(e, QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou "
                                       "esta O.P! "));
        // Nothing was found to reverse, so restaurar is told to leave the date alone.
        limpeza.ajustaData = false;
        return;
    }
    // This window is never shown; it only serves to run its own check on the number. The text and
    // v_OrigemEstorno are therefore set before Edit1Exit is called by hand, and idioma_padrao is
    // read after it.
    janela->Edit1->setText(numero);
    janela->v_OrigemEstorno = QStringLiteral("ULTIMA_ETIQUETA");
    janela->Edit1Exit();  // the time limit: a silent stop when exceeded
    if (e.defineIdiomaPadrao)
        e.defineIdiomaPadrao(janela->idioma_padrao);
    if (e.defineNumeroCaixa)
        e.defineNumeroCaixa(numero);

    const auto caixa = buscaCaixa(banco(), numero);
    if (!caixa) {
        e.mensagem(QStringLiteral("Número de Etiqueta inexistente!"), false, 12);
        return;
    }
    // Boxes born from a pre-label are turned away here, which is why the request below can fix
    // liberaPreEtiqueta at false and leave the motive description empty.
    if (caixa->possuiPreEtiqueta == 1) {
        e.mensagemPadrao(QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. "
                                        "Utilize o botão \"Estorno\" !"));
        return;
    }
    if (!origemEstornoExpedicao(e, *caixa, numero))
        return;

    PedidoEstorno pedido;
    pedido.idLoteEntrada = caixa->idLoteEntrada;
    pedido.idMotivo = e.idMotivoEstorno.toDouble();
    pedido.liberaPreEtiqueta = false;
    // No result is asked for, because this command shows no success message and treats reversed
    // and requested alike.
    if (!executa(e, pedido, numero, nullptr))
        return;
    if (e.itemImprimePallet && e.habilitarPallet)
        e.habilitarPallet();
    if (e.atualizar)
        e.atualizar();
}

}  // namespace correcoes
