#include "corrections/SegundaViaEtiqueta.h"

#include "access/TF_VerificaSenha.h"
#include "corrections/EstornoCaixa.h"
#include "corrections/SegundaViaSql.h"
#include "core/SilentStop.h"
#include "db/Database.h"
#include "labels/ProductionRecord.h"
#include "ui/common/Dialogs.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

namespace correcoes {

const char* const kSemPermissaoSegundaVia =
    "Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro de funcionário!";
const char* const kSemPermissaoReimpressao =
    "Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no cadastro de Funcionários, aba "
    "\"Produção\"!";

QString semLayoutConfigurado(const QString& numeroCaixa) {
    return QStringLiteral("Etiqueta \"") + numeroCaixa +
           QStringLiteral("\": nenhum layout de etiqueta configurado para ela (item da ordem ou material)! "
                          "Nada foi impresso.");
}

QString limiteSegundaViaAtingido(const QString& numeroCaixa, double limite) {
    return labels::textoLimiteSegundaVia(numeroCaixa, limite);
}

namespace {

db::Database& banco() { return db::Database::byName(QStringLiteral("Data_Base")); }

// Runs on every way out of a command, errors included.
struct AoSair {
    std::function<void()> passo;
    ~AoSair() {
        if (passo)
            passo();
    }
};

bool semLayout(const CaixaEstorno& c) { return c.idLayoutExp.isNull() || c.idLayoutExp.toDouble() == 0; }

double layoutSecundario(const CaixaEstorno& c) {
    return c.idLayoutExpSecundario.isNull() ? 0 : c.idLayoutExpSecundario.toDouble();
}

CopiaPedida copiaDa(const CaixaEstorno& c, const QString& numero) {
    CopiaPedida p;
    p.numeroCaixa = numero;
    p.codigoProduto = c.codigoProduto;
    p.idLoteEntrada = c.idLoteEntrada;
    p.idLayout = c.idLayoutExp.toDouble();
    p.idLayoutSecundario = layoutSecundario(c);
    p.idIdiomaCaixa = c.idIdioma;
    return p;
}

// Steps of the second copy once the user's right is proved: the label window, the box,
// the limit and the request. A refusal that ends the command at once is a silent stop.
void copiaDaJanela(EstacaoCopia& e) {
    e.habilitaBotoes(false);
    // From here on the screen comes back whatever happens; the window goes first.
    AoSair restaura{[&e] { e.restauraTela(); }};
    auto janela = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(e.detalhe, e.dono);
    janela->setWindowTitle(QStringLiteral("Segunda Via"));
    janela->origemChamada = QStringLiteral("NORMAL");
    janela->empresaLinha = e.empresaLinha;
    const int resposta = e.mostraJanela ? e.mostraJanela(*janela) : ui::execModal(janela.get());
    if (resposta != QDialog::Accepted)
        return;

    QString numero;
    if (janela->CheckBox3->isChecked())
        numero = janela->Q_Etiqueta.active() && !janela->Q_Etiqueta.isEmpty()
                     ? janela->Q_Etiqueta.fieldByName(QStringLiteral("numero_caixa")).asString().trimmed()
                     : QString();
    else
        numero = janela->Edit1->text().trimmed();
    e.defineNumeroCaixa(numero);
    if (numero.isEmpty())
        return;

    e.fechaDetalhesProduto();
    const auto caixa = buscaCaixa(banco(), numero);
    if (caixa && caixa->ativo == 0) {
        ui::messageBox(QMessageBox::Warning,
                       QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de Materiais, na "
                                      "Aba Geral!"),
                       QMessageBox::Ok, {}, e.dono);
        core::silentStop();
    }
    if (!caixa) {
        e.mensagem(QStringLiteral("Número de Etiqueta inexistente!"), 12, false);
        return;
    }
    // Without a layout the copy would go out with layout 0 and find none.
    if (semLayout(*caixa)) {
        e.mensagem(semLayoutConfigurado(numero), 15, false);
        return;
    }

    const double copias = quantidadeSegundasVias(banco(), caixa->idLoteEntrada);
    if (e.quantidadeSegundaVia <= copias) {
        e.mensagem(limiteSegundaViaAtingido(numero, e.quantidadeSegundaVia), 15, false);
        // A box whose last copy did not print (segunda_via back to 0) gets it even so.
        if (caixa->segundaVia != 0)
            return;
    }

    CopiaPedida pedido = copiaDa(*caixa, numero);
    // The worker counts again under the box's lock: another station may copy it first.
    pedido.limiteSegundaVia = e.quantidadeSegundaVia;
    bool ok = false;
    const double motivo = janela->Edit3->text().trimmed().toDouble(&ok);
    pedido.idMotivoSegundaVia = ok ? std::optional<double>(motivo) : std::nullopt;
    e.imprime(pedido);
}

}  // namespace

void B_SegundaViaClick(EstacaoCopia& e) {
    e.desligaSeparador();
    AoSair religa{[&e] { e.religaSeparador(); }};
    e.defineModo(ComandoCopia::SegundaVia);
    if (!e.botaoHabilitado()) {
        // Nothing to ask, but the command ends as always: the flags just set must not
        // leave the station out of production.
        if (!e.comArquivoBalanca)
            e.retomaPesagem();
        e.voltaProducao();
        return;
    }

    if (e.balancaAberta() || e.balancaRedeAtiva())
        e.suspendePesagem();
    e.fechaLeitor();

    auto senha = std::make_unique<TF_VerificaSenha>(e.dono);
    auto fim = [&e, &senha] {
        senha.reset();
        if (!e.comArquivoBalanca)
            e.retomaPesagem();
        e.voltaProducao();
    };
    try {
        ui::execModal(senha.get());
        if (senha->Conectou) {
            if (!PermiteSegundaVia(senha->Usuario->text().trimmed()))
                e.mensagem(QString::fromUtf8(kSemPermissaoSegundaVia), 0, true);
            else
                copiaDaJanela(e);
        }
    } catch (const core::SilentStop&) {
        // A refusal that ends the command at once: the screen and the splitter are back.
        throw;
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void B_UltimaEtiquetaClick(EstacaoCopia& e) {
    e.desligaSeparador();
    AoSair religa{[&e] { e.religaSeparador(); }};
    if (!e.botaoHabilitado())
        return;

    auto senha = std::make_unique<TF_VerificaSenha>(e.dono);
    senha->Usuario->setText(e.usuarioLogin);
    AoSair fim{[&e, &senha] {
        if (!e.comArquivoBalanca)
            e.retomaPesagem();
        senha.reset();
    }};
    ui::execModal(senha.get());
    if (!senha->Conectou)
        return;
    if (!PermiteReimpressao(senha->Usuario->text().trimmed())) {
        fim.passo = {};  // the command ends here, weighing as it was
        ExibeMensagemPadrao(QString::fromUtf8(kSemPermissaoReimpressao), 24, true);
        core::silentStop();
    }

    if (e.balancaAberta() && e.balancaRedeAtiva())
        e.suspendePesagem();
    e.fechaLeitor();

    if (!e.botaoHabilitado())
        return;
    e.defineModo(ComandoCopia::UltimaEtiqueta);
    e.habilitaBotoes(false);

    FiltroUltimaEtiqueta filtro;
    filtro.codigoEmpresa = e.empresaLinha;
    filtro.idTabelaPcp = e.idTabelaPcp;
    filtro.nomeTerminal = e.nomeTerminal;
    filtro.origem = e.origem;
    // Only the label found is reprinted: a box number the station still holds from an
    // earlier command (a second copy of another order's box) is not this station's last.
    const auto ultima = buscaUltimaEtiqueta(banco(), filtro);
    const QString numero = ultima ? ultima->numeroCaixa.trimmed() : QString();
    if (ultima)
        e.defineNumeroCaixa(numero);
    if (numero.isEmpty()) {
        e.mensagem(QStringLiteral("Etiqueta Inexistente!"), 12, false);
        e.habilitaProducao();
        return;
    }

    e.fechaDetalhesProduto();
    const auto caixa = buscaCaixa(banco(), numero);
    if (caixa && caixa->ativo == 0) {
        fim.passo = {};
        ui::messageBox(QMessageBox::Warning,
                       QStringLiteral("Layout (") + caixa->idLayoutExp.toString() +
                           QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com "
                                          "a copia!"),
                       QMessageBox::Ok, {}, e.dono);
        core::silentStop();
    }
    if (!caixa) {
        ExibeMensagemPadrao(QStringLiteral("Etiqueta \"") + numero + QStringLiteral("\" não localizada !"), 24, true);
        return;
    }
    if (semLayout(*caixa)) {
        e.mensagem(semLayoutConfigurado(numero), 15, false);
        return;
    }

    // The copy's history names the box it reprinted; a reprint has no motive.
    e.imprime(copiaDa(*caixa, numero));
    e.restauraTela();
}

}  // namespace correcoes
