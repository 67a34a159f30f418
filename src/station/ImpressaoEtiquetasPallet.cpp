// Pallet assembly at the screen: the pallet panel and its figures, the full-pallet step
// at the worker's refresh and before each box label, F4 closing by hand, F6 reopening
// the previous pallet while the new one is still empty, and the pallet label. What the
// pallets are and how they open and close is PalletDoItem's.
#include "station/TF_ImpressaoEtiquetas.h"

#include "core/SilentStop.h"
#include "labels/TEtiqueta.h"
#include "station/Campos.h"
#include "station/TelaEtiquetas.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

using db::ParamType;

namespace {

using station::coluna;
using station::numero;

QString textoId(double id) { return QString::number(qint64(std::llround(id))); }

const QString kSemLayout = QStringLiteral(
    "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!");

}  // namespace

// ---------------------------------------------------------------------------- set-up

void TF_ImpressaoEtiquetas::montaPallet() {

    // The figures of the panel beside its buttons.
    b_pallet->setText(QStringLiteral("<F4>Encerrar"));
    b_reabrirpallet->setVisible(false);
    auto* grupo = PnlPallet->findChild<QGroupBox*>();
    auto* linha = grupo ? qobject_cast<QBoxLayout*>(grupo->layout()) : nullptr;
    auto* figuras = new QGridLayout;
    auto rotulo = [&](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, grupo ? static_cast<QWidget*>(grupo) : PnlPallet);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    lb_Pallet = rotulo("lb_Pallet", QStringLiteral("0"));
    lb_Pallet->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    lb_Programado = rotulo("lb_Programado", QStringLiteral("0"));
    lb_Produzido = rotulo("lb_Produzido", QStringLiteral("0"));
    lb_Saldo = rotulo("lb_Saldo", QStringLiteral("0"));
    lb_UndProgramado = rotulo("lb_UndProgramado", QStringLiteral("Cx"));
    lb_UndProduzido = rotulo("lb_UndProduzido", QStringLiteral("Cx"));
    lb_UndSaldo = rotulo("lb_UndSaldo", QStringLiteral("Cx"));
    for (QLabel* l : {lb_Programado, lb_Produzido, lb_Saldo})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figuras->addWidget(rotulo("lblPallet", QStringLiteral("Pallet")), 0, 0);
    figuras->addWidget(lb_Pallet, 1, 0);
    const QString titulos[] = {QStringLiteral("Programado"), QStringLiteral("Produzido"), QStringLiteral("Saldo")};
    QLabel* valores[] = {lb_Programado, lb_Produzido, lb_Saldo};
    QLabel* unidades[] = {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo};
    for (int i = 0; i < 3; ++i) {
        figuras->addWidget(rotulo("lblPalletTitulo", titulos[i]), 0, 1 + 2 * i, 1, 2);
        figuras->addWidget(valores[i], 1, 1 + 2 * i);
        figuras->addWidget(unidades[i], 1, 2 + 2 * i);
    }
    if (linha)
        linha->insertLayout(0, figuras, 1);
    else
        delete figuras;
}

// ---------------------------------------------------------------------------- helpers

// A new pallet's stock location: the process's, else the line's production stock, else
// the item's.
double TF_ImpressaoEtiquetas::almoxarifadoPallet() const {
    if (!pnlProcesso->isHidden() && m_login) {
        const double processo = numero(m_login->processo(QStringLiteral("CODIGO_ALMOXARIFADO")));
        if (processo > 0)
            return processo;
    }
    const QVariant daLinha = linha(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
    if (!daLinha.isNull() && !daLinha.toString().trimmed().isEmpty())
        return daLinha.toDouble();
    return palletDoItem.item().codigoAlmoxarifado;
}

void TF_ImpressaoEtiquetas::AbreBuscaPallet() {
    palletDoItem.ativa(!PnlPallet->isHidden());
    palletDoItem.defineTerminal(ctx.nomeTerminal);
    if (palletDoItem.AbreBuscaPallet())
        mostraPalletAberto();
}

void TF_ImpressaoEtiquetas::fechaPalletCheio() {
    const double id = palletDoItem.idPallet();
    bool fechou = false;
    // A failing allocation leaves the pallet open: the error is shown, nothing else happens.
    if (!ui::guarded(this, [&] { fechou = palletDoItem.ConcluirPallet(id); }))
        return;
    if (fechou)
        ui::guarded(this, [&] { ImprimeEtiquetaPallet(id); });
    habilitarPallet(1);
}

// ---------------------------------------------------------------------------- the item

// The order selection settled on an item (the operator's pick, or the first of a list
// rebuilt for a product): the panel is for that item. A list refreshed under the same
// pick opens, closes or refuses no pallet.
void TF_ImpressaoEtiquetas::ItemOrdemAlterado(const station::ItemOrdem& item, bool sempre) {
    if (!sempre && item == palletDoItem.item() && item.imprimeEtiquetaPallet == palletDoItem.ativo())
        return;
    palletDoItem.defineItem(item);
    if (!item.valido() || !item.imprimeEtiquetaPallet) {
        habilitarPallet(0);
        return;
    }
    if (palletDoItem.temLayout(empresaLinha())) {
        habilitarPallet(1);
        return;
    }
    // No pallet of another item stays behind the refused one; the next pick checks again.
    habilitarPallet(0);
    palletDoItem.defineItem(station::ItemOrdem{});
    ExibeMensagemPadrao(kSemLayout, 15, false);
    Habilita_Desabilita_Botoes(false);
    core::silentStop();
}

// ---------------------------------------------------------------------------- panel

void TF_ImpressaoEtiquetas::habilitarPallet(int ativa) {
    if (ativa != 1) {
        PnlPallet->setVisible(false);
        palletDoItem.ativa(false);
        return;
    }
    const int carga = ++m_cargaPallet;
    // 1.
    PnlPallet->setVisible(true);
    palletDoItem.ativa(true);
    const QString unidade = palletDoItem.unidade();
    for (QLabel* l : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo})
        l->setText(unidade);
    const double programado = palletDoItem.item().quantidadeProduzidaPallet;
    lb_Programado->setText(palletDoItem.formata(programado));
    // 2.
    const double almoxarifado = almoxarifadoPallet();
    // 3.
    palletDoItem.defineAnterior(0);
    b_reabrirpallet->setVisible(false);
    AbreBuscaPallet();
    if (carga != m_cargaPallet)
        return;  // its full-pallet step closed a pallet and loaded the panel again

    if (palletDoItem.temAberto()) {
        // 4. (the open step took the pallet's id and figures)
        const double produzido = palletDoItem.produzido();
        double anterior = 0, produzidoAnterior = 0;
        if (produzido > 0) {
            b_reabrirpallet->setVisible(false);
            palletDoItem.defineAnterior(0);
        } else if (palletDoItem.buscaPalletAnterior(palletDoItem.idPallet(), anterior, produzidoAnterior)) {
            if (modo.estorno() && produzidoAnterior < programado) {
                // A reversal emptied this pallet: the previous one, not full, is taken back.
                palletDoItem.retomaAnterior(anterior);
                b_reabrirpallet->setVisible(false);
                AbreBuscaPallet();
            } else {
                palletDoItem.defineAnterior(anterior);
                b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + textoId(anterior));
                b_reabrirpallet->setVisible(true);
            }
        }
    } else if (!produtoEmProducao.codigo_produto_new.trimmed().isEmpty()) {
        // 5.
        palletDoItem.defineTerminal(ctx.nomeTerminal);
        palletDoItem.AbrePallet(produtoEmProducao.codigo_produto_new, almoxarifado, palletDoItem.item().idItemTabelaPcp,
                                coluna(Q_Parametros, QStringLiteral("desmontar_pallet_ler_etq_exp")));
        lb_Produzido->setText(palletDoItem.formata(0));
        lb_Saldo->setText(lb_Programado->text());
        // The row (ours, or the one another station opened first) and the previous pallet.
        AbreBuscaPallet();
        if (carga != m_cargaPallet)
            return;
    } else {
        palletDoItem.esquece();
        lb_Produzido->setText(palletDoItem.formata(0));
        lb_Saldo->setText(lb_Programado->text());
    }
    // 6.
    lb_Pallet->setText(textoId(palletDoItem.idPallet()));
}

// The open pallet of the item on the panel: its figures, F6, and the full-pallet step.
void TF_ImpressaoEtiquetas::mostraPalletAberto() {
    const double id = palletDoItem.idPallet();
    lb_Pallet->setText(textoId(id));
    // 1.
    const double produzido = palletDoItem.produzido();
    lb_Produzido->setText(palletDoItem.formata(produzido));
    lb_Saldo->setText(palletDoItem.formata(palletDoItem.saldo()));
    // 2.
    double anterior = 0, produzidoAnterior = 0;
    if (produzido > 0 || !palletDoItem.buscaPalletAnterior(id, anterior, produzidoAnterior)) {
        b_reabrirpallet->setVisible(false);
        palletDoItem.defineAnterior(0);
    } else {
        palletDoItem.defineAnterior(anterior);
        b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") + textoId(anterior));
        b_reabrirpallet->setVisible(true);
    }
    // 3.
    if (palletDoItem.palletCheio())
        fechaPalletCheio();
}

bool TF_ImpressaoEtiquetas::PalletAntesDaCaixa() {
    if (PnlPallet->isHidden())
        return true;
    AbreBuscaPallet();  // a full pallet is closed, labelled and replaced here
    if (palletDoItem.palletCheio())
        return false;   // it could not be closed: no box goes onto a full pallet
    if (!palletDoItem.temAberto())
        habilitarPallet(1);  // ours was closed elsewhere: the next one
    return true;
}

// ---------------------------------------------------------------------------- F4, F6

void TF_ImpressaoEtiquetas::b_palletClick() {
    emit operacaoIniciada(QStringLiteral("b_palletClick"));
    if (PnlPallet->isHidden())
        return;
    AbreBuscaPallet();
    if (!palletDoItem.temAberto() || palletDoItem.produzido() <= 0) {
        ExibeMensagemPadrao(
            QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"), 15,
            false);
        return;
    }
    if (!ui::question(QStringLiteral("Deseja encerrar o Pallet: ") + lb_Pallet->text() +
                      QStringLiteral(" e emitir a etiqueta do mesmo?")))
        return;
    const double id = palletDoItem.idPallet();
    if (palletDoItem.ConcluirPallet(id))
        ui::guarded(this, [&] { ImprimeEtiquetaPallet(id); });
    habilitarPallet(1);
}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick() {
    emit operacaoIniciada(QStringLiteral("b_reabrirpalletClick"));
    if (PnlPallet->isHidden() || palletDoItem.idPalletAnterior() <= 0)
        return;
    const double anterior = palletDoItem.idPalletAnterior();
    if (!ui::question(QStringLiteral("Deseja reabrir o Pallet: ") + textoId(anterior) + QStringLiteral(" ?")))
        return;
    if (!palletDoItem.reabreAnterior()) {
        ExibeMensagemPadrao(QStringLiteral("Não é possível reabrir o Pallet: ") + textoId(anterior) +
                                QStringLiteral("! O pallet atual já recebeu produção ou o anterior não está encerrado."),
                            15, false);
        habilitarPallet(1);
        return;
    }
    lb_Pallet->setText(textoId(anterior));
    b_reabrirpallet->setVisible(false);
    AbreBuscaPallet();
}

// ---------------------------------------------------------------------------- pallet label

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double id_pallet) {
    // 1. the item's pallet layout, else the homogeneous one of the parameters
    const double empresa = empresaLinha();
    // The pallet's own item: a reversal may reprint a pallet of another item.
    db::Query doItem;
    doItem.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ i.id_layout_etiqueta_pallet"),
        QStringLiteral("  FROM kaldo_pcp.pallet p"),
        QStringLiteral("  JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp"),
        QStringLiteral(" WHERE p.id_pallet = :id_pallet"),
    });
    doItem.paramByName(QStringLiteral("id_pallet")).setType(ParamType::Real).setAsFloat(id_pallet);
    doItem.open();
    double layout = numero(coluna(doItem, QStringLiteral("id_layout_etiqueta_pallet")));
    if (layout <= 0)
        layout = palletDoItem.layoutHomogeneo(empresa);

    // 2. the layout must be active
    db::Query Q_Arquivos;
    Q_Arquivos.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ l.id_layout_exp, l.descricao, l.ativo"),
        QStringLiteral("  FROM kaldo_ven.layout_exp l"),
        QStringLiteral(" WHERE l.id_layout_exp = :id_layout_exp"),
    });
    Q_Arquivos.paramByName(QStringLiteral("id_layout_exp")).setType(ParamType::Real).setAsFloat(layout);
    Q_Arquivos.open();
    if (!Q_Arquivos.isEmpty() && numero(Q_Arquivos.fieldByName(QStringLiteral("ativo")).value()) == 0)
        throw std::runtime_error((QStringLiteral("O Layout (") + textoId(layout) +
                                  QStringLiteral(") encontra-se inativo! Por favor, verifique! "))
                                     .toStdString());

    // 3. a label of the pallet, no box
    labels::TEtiqueta e;
    e.imprimeTesteira = true;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 1;
    e.sqlFixaImpressao.clear();
    e.portaImpressora = m_login ? m_login->portaImpressora().trimmed() : QString();
    e.idLinhaProducao = numero(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    e.idLayoutImpressao = layout;
    e.idPallet = id_pallet;
    e.codigoEmpresa = empresa;
    e.numeroCaixa = QStringLiteral("ISENTO");

    // 4.
    labels::LabelWorkerParts partes{validadorEtiqueta, renderizadorEtiqueta, m_telaEtiquetas, {}};
    v_gera_etiqueta_pallet = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, std::move(partes));
}
