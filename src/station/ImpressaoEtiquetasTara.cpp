// Tare of the box and the standard weight: the packaging tare of the product in its
// order item, plastic crates, trolley and hanger of bone-in meat on the rail, the
// industrial container; the product's standard weight and its box, field and button.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "core/SilentStop.h"
#include "devices/Balanca.h"
#include "station/EventHook.h"
#include "station/Lamp.h"
#include "station/ApoioTela.h"
#include "station/PesagemSql.h"
#include "station/ScaleConnections.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/TNumEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using station::numeroCampo;
using station::textoCampo;

namespace {

// The box layout that holds a widget, searched from its parent's layout down.
QBoxLayout* layoutQueContem(QLayout* raiz, QWidget* w) {
    // Depth-first search. indexOf sees just the direct entries of a layout, so nested layouts are
    // searched by recursion; layouts inside child widgets aren't entered, because their items
    // carry a widget and no layout.
    if (!raiz)
        return nullptr;
    // A widget held by a grid or form gives no match, since the caller needs insertWidget at an
    // index, which is a box layout's operation.
    if (auto* box = qobject_cast<QBoxLayout*>(raiz); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < raiz->count(); ++i)
        if (QLayout* filho = raiz->itemAt(i)->layout())
            if (QBoxLayout* achado = layoutQueContem(filho, w))
                return achado;
    return nullptr;
}

// The label belongs to pai, which deletes it. It reads 0.000 until Q_TaraAfterOpen writes the
// first figures.
QLabel* valorTara(const char* nome, QWidget* pai) {
    auto* l = new QLabel(QStringLiteral("0.000"), pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------- set-up

void TF_ImpressaoEtiquetas::montaPesagem() {
    // Packaging figures of the box, beside the industrial-container tare.
    auto* figuras = new QFrame(ClientArea);
    figuras->setObjectName(QStringLiteral("pnlTaras"));
    auto* grade = new QGridLayout(figuras);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(10);
    lblPesoEmbalagem = valorTara("lblPesoEmbalagem", figuras);
    lblPesoEmbalagemPlastica = valorTara("lblPesoEmbalagemPlastica", figuras);
    lblEmbalagemIndividual = valorTara("lblEmbalagemIndividual", figuras);
    lblEmbalagemColetiva = valorTara("lblEmbalagemColetiva", figuras);
    grade->addWidget(new QLabel(QStringLiteral("Embalagem"), figuras), 0, 0);
    grade->addWidget(lblPesoEmbalagem, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Emb. Plástica"), figuras), 0, 2);
    grade->addWidget(lblPesoEmbalagemPlastica, 0, 3);
    grade->addWidget(new QLabel(QStringLiteral("Emb. Individual"), figuras), 1, 0);
    grade->addWidget(lblEmbalagemIndividual, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Emb. Coletiva"), figuras), 1, 2);
    grade->addWidget(lblEmbalagemColetiva, 1, 3);
    // Column 4 is empty and takes the spare width, which keeps the captions next to their values.
    grade->setColumnStretch(4, 1);
    // The "Taras" group holds them; where the container panel already sits in one, they join it.
    QWidget* paiRecipiente = pnlTaraRecipienteIndustrial->parentWidget();
    // Null when the panel has no parent, the parent has no layout, or no box layout holds the
    // panel; the code below copes with each.
    QBoxLayout* destino = layoutQueContem(paiRecipiente ? paiRecipiente->layout() : nullptr, pnlTaraRecipienteIndustrial);
    auto* grupo = qobject_cast<QGroupBox*>(paiRecipiente);
    // Both are needed: the group to hold the figures and the box to place them directly after the
    // container panel. Inserting them also moves figuras from ClientArea into the group.
    if (grupo && destino) {
        destino->insertWidget(destino->indexOf(pnlTaraRecipienteIndustrial) + 1, figuras);
        gbTaras = grupo;
    } else {
        // Otherwise the figures get a group of their own, which takes the place after the
        // container panel if a box layout was found.
        gbTaras = new QGroupBox(QStringLiteral("Taras"), ClientArea);
        gbTaras->setObjectName(QStringLiteral("gbTaras"));
        auto* v = new QVBoxLayout(gbTaras);
        v->addWidget(figuras);
        if (destino)
            destino->insertWidget(destino->indexOf(pnlTaraRecipienteIndustrial) + 1, gbTaras);
    }

    // Trolley and hanger tares of bone-in meat, each with its caption, under the tare.
    if (auto* pesos = qobject_cast<QGridLayout*>(PnlPesos->layout())) {
        // Each label is swapped for a small box with caption and value in the same grid cell, so
        // that both can be shown or hidden as one. A label that isn't in the grid is skipped and
        // keeps its parent.
        for (QLabel* valor : {lblCarretilha, lblGancheira}) {
            int linha = 0, coluna = 0, linhas = 0, colunas = 0;
            const int i = pesos->indexOf(valor);
            if (i < 0)
                continue;
            // Cell and span must be read before removeWidget, after which the index no longer
            // refers to this label.
            pesos->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
            pesos->removeWidget(valor);
            auto* caixa = new QWidget(PnlPesos);
            caixa->setObjectName(valor->objectName() + QStringLiteral("Caixa"));
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            auto* legenda = new QLabel(valor == lblCarretilha ? QStringLiteral("Carretilha (kg)")
                                                              : QStringLiteral("Gancheira (kg)"),
                                       caixa);
            legenda->setProperty("role", "caption");
            h->addWidget(legenda);
            // Adding the label makes caixa its parent, and that is how Atualiza_Tara later finds
            // the box to show or hide.
            h->addWidget(valor, 1);
            valor->setVisible(true);
            valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            valor->setText(QStringLiteral("0.000"));
            // The label itself is visible and its box is not: from here on visibility is decided
            // on the box, once a tare other than zero is known.
            caixa->setVisible(false);
            pesos->addWidget(caixa, linha, coluna, linhas, colunas);
        }
    }

    // Each start gives one timeout after 4 seconds, and starting it again while it runs begins the
    // wait anew. It is created here, so montaPesagem has to run before ligaEventosPesagem connects
    // it.
    TimerRearmePedido = new QTimer(this);
    TimerRearmePedido->setObjectName(QStringLiteral("TimerRearmePedido"));
    TimerRearmePedido->setSingleShot(true);
    TimerRearmePedido->setInterval(4000);
}

void TF_ImpressaoEtiquetas::ligaEventosPesagem() {
    using ui::connectGuarded;
    // A program ticking the boxes counts as a click too, as the operator's tick would.
    connectGuarded(CheckBox5, &QCheckBox::toggled, this, &TF_ImpressaoEtiquetas::CheckBox5Click);
    // Both boxes share one handler, which reads the state of CheckBox5 alone. Toggling this one
    // therefore runs the set-up of the current mode again.
    connectGuarded(cbPesoPadraoVariavel, &QCheckBox::toggled, this, &TF_ImpressaoEtiquetas::CheckBox5Click);
    // textChanged also follows text typed into the spin box, not just steps made with its arrows.
    connectGuarded(AdrockSpinEdit1, &QSpinBox::textChanged, this, &TF_ImpressaoEtiquetas::AdrockSpinEdit1Change);
    connectGuarded(TimerRearmePedido, &QTimer::timeout, this, &TF_ImpressaoEtiquetas::TimerRearmePedidoTimer);

    // Qt's widgets have no signal for gaining focus, so the event itself is hooked. The helper
    // decides whether this focus change counts before the handler runs.
    new station::EventHook(ndtPesoPadrao, QEvent::FocusIn, [this](QEvent* e) {
        if (station::entrouDeOutroControle(e))
            ui::guarded(this, [this] { ndtPesoPadraoEnter(); });
    });
    new station::EventHook(ndtPesoPadrao, QEvent::FocusOut, [this](QEvent* e) {
        if (station::saiuParaOutroControle(ndtPesoPadrao, e))
            ui::guarded(this, [this] { ndtPesoPadraoExit(); });
    });
    new station::EventHook(ndtPesoPadrao, QEvent::KeyPress, [this](QEvent* e) {
        ui::guarded(this, [&] { ndtPesoPadraoKeyPress(static_cast<QKeyEvent*>(e)); });
    });
    new station::EventHook(AdrockSpinEdit1, QEvent::FocusIn, [this](QEvent* e) {
        if (station::entrouDeOutroControle(e))
            ui::guarded(this, [this] { AdrockSpinEdit1Enter(); });
    });
    new station::EventHook(AdrockSpinEdit1, QEvent::FocusOut, [this](QEvent* e) {
        if (station::saiuParaOutroControle(AdrockSpinEdit1, e))
            ui::guarded(this, [this] { AdrockSpinEdit1Exit(); });
    });
    new station::EventHook(AdrockSpinEdit1, QEvent::KeyPress, [this](QEvent* e) {
        ui::guarded(this, [&] {
            auto* tecla = static_cast<QKeyEvent*>(e);
            // One key event serves both handlers in turn: the second sees it just when the first
            // returned false.
            if (!AdrockSpinEdit1KeyDown(tecla))
                AdrockSpinEdit1KeyPress(tecla);
        });
    });
}

// ---------------------------------------------------------------------------- tare

// The packaging figures of the tare in the "Taras" group.
void TF_ImpressaoEtiquetas::Q_TaraAfterOpen() {
    // When no figures are present the four labels go blank, so a missing tare can be told from a
    // tare of 0.
    const station::Pesagem::Figuras f = pesagem.figuras();
    auto mostra = [&](QLabel* l, double v) { l->setText(f.presente ? station::formataMilhar(v) : QString()); };
    mostra(lblPesoEmbalagem, f.pesoEmbalagem);
    mostra(lblPesoEmbalagemPlastica, f.pesoEmbalagemPlastica);
    mostra(lblEmbalagemIndividual, f.embalagemIndividual);
    mostra(lblEmbalagemColetiva, f.embalagemColetiva);
}

// Collects the input from product, item and parameters, lets pesagem work out the tare, then shows
// the result. CalculaTaraRecipiente and CheckBox5Click both end up here, so weights shown on the
// screen follow the tare from this one place.
void TF_ImpressaoEtiquetas::Atualiza_Tara() {
    // the product's tare in its item, of what it hangs on and of its container
    station::Pesagem::EntradaTara e;
    e.comProduto = produtoEmProducao.aberto();
    if (e.comProduto) {
        // The pieces are bound while the field is usable; until it first was, its value
        // stands in, so the statement never runs with the pieces unbound.
        if (AdrockSpinEdit1->isEnabled() || !pesagem.pecasLigadas())
            e.pecas = double(station::pecasDo(AdrockSpinEdit1));
        e.codigoProduto = produtoEmProducao.texto(QStringLiteral("CODIGO_PRODUTO"));
        // The code held in codigo_produto_new stands in when the open product gives none;
        // AtualizaPesoPadrao falls back the same way.
        if (e.codigoProduto.isEmpty())
            e.codigoProduto = produtoEmProducao.codigo_produto_new;
        // An empty or non-numeric item leaves idItemTabelaPcp unset, which is different from
        // looking for item 0.
        bool ok = false;
        const double item = itemAtual().trimmed().toDouble(&ok);
        if (ok)
            e.idItemTabelaPcp = item;
        // Trolley and hanger are read for the classification CCO alone; for other products these
        // fields keep their initial values.
        e.carcaca = produtoEmProducao.texto(QStringLiteral("tipo_classificacao")) == QLatin1String("CCO");
        if (e.carcaca) {
            // The parameters must be open before numeroCampo reads them below, and they are opened
            // here just when this kind of product needs them.
            if (!Q_Parametros.active())
                AbreParametros(empresaLinha());
            // Parameter and product values are passed side by side; choosing between them is left
            // to pesagem.
            e.carretilhaParametros = numeroCampo(Q_Parametros, QStringLiteral("tara_carretilha"));
            e.carretilhaProduto = produtoEmProducao.numero(QStringLiteral("tara_carretilha"));
            e.usaGancheira = produtoEmProducao.numero(QStringLiteral("utiliza_gancheira")) == 1;
            e.gancheiraParametros = numeroCampo(Q_Parametros, QStringLiteral("tara_gancheira"));
            e.gancheiraProduto = produtoEmProducao.numero(QStringLiteral("tara_gancheira"));
        }
    }
    QString recusa;
    const bool aceita = pesagem.Atualiza_Tara(e, &recusa);
    // The packaging figures are renewed before the refusal is handled, so the labels already match
    // the latest attempt when the warning appears.
    Q_TaraAfterOpen();
    if (!aceita) {
        ui::warning(recusa, QString(), this);
        core::silentStop();
    }

    // 3. shown
    const station::TaraDaCaixa& tara = pesagem.tara();
    lblCarretilha->setText(devices::FormataPeso(tara.pesoCarretilha));
    lblGancheira->setText(devices::FormataPeso(tara.pesoGancheira));
    lblTara->setText(devices::FormataPeso(tara.tara));
    // A weight on the scale is shown net of the tare now in force, not of the one it was read with.
    if (!CheckBox5->isChecked()) {
        // With a gross of 25.300 and a new tare of 1.200 the net becomes 24.100. A gross text that
        // is 0 or no number leaves the net label alone. In standard-weight mode this step is
        // skipped, as the gross there is built from the tare.
        bool numero = false;
        const double bruto = lblPesoBruto->text().toDouble(&numero);
        if (numero && bruto > 0)
            lblPesoLiq->setText(devices::FormataPeso(bruto - tara.tara));
    }
    // The comparison with PnlPesos matters for a label that montaPesagem couldn't wrap: its parent
    // may still be the whole weights panel, and hiding that would take all the weights off the
    // screen.
    for (QLabel* l : {lblCarretilha, lblGancheira})
        if (QWidget* caixa = l->parentWidget(); caixa && caixa != PnlPesos)
            caixa->setVisible(l == lblCarretilha ? tara.pesoCarretilha != 0 : tara.pesoGancheira != 0);
}

// ---------------------------------------------------------------------------- standard weight

void TF_ImpressaoEtiquetas::AtualizaPesoPadrao() {
    // Does nothing unless standard weight is ticked and a product is open, so it can be called
    // freely after either changes.
    if (!CheckBox5->isChecked() || !produtoEmProducao.aberto())
        return;
    if (produtoEmProducao.leituraEtiquetaPorcionado) {
        // The portioned label weighed the box: its net weight, not the product's standard one.
        mostraPesoPorcionado();
        return;
    }
    ndtPesoPadrao->setVisible(true);
    QString produto = produtoEmProducao.texto(QStringLiteral("CODIGO_PRODUTO"));
    if (produto.isEmpty())
        produto = produtoEmProducao.codigo_produto_new;
    // The product's standard weight is net and the field holds gross. A standard of 10.000 with a
    // tare of 0.850 puts 10.850 in the field and the gross label, and 10.000 in the net label.
    const double s = station::Pesagem::PesoPadraoProduto(produto);
    ndtPesoPadrao->setValue(s + pesagem.tara().tara);
    lblPesoBruto->setText(devices::FormataPeso(s + pesagem.tara().tara));
    lblPesoLiq->setText(devices::FormataPeso(s));
}

// The standard weight on the field as gross, less the tare as net.
void TF_ImpressaoEtiquetas::mostraPesoPorcionado() {
    // The net is fixed by the label and the gross is built up from it, so a change of tare moves
    // the gross alone. The field is filled but hidden, so this weight isn't offered for typing.
    const double liquido = produtoEmProducao.etiquetaPorcionado.pesoLiquido;
    const double bruto = liquido + pesagem.tara().tara;
    ndtPesoPadrao->setValue(bruto);
    ndtPesoPadrao->setVisible(false);
    lblPesoBruto->setText(devices::FormataPeso(bruto));
    lblPesoLiq->setText(devices::FormataPeso(liquido));
}

void TF_ImpressaoEtiquetas::mostraPesoPadrao() {
    if (produtoEmProducao.leituraEtiquetaPorcionado) {
        mostraPesoPorcionado();
        return;
    }
    // Works the other way round from AtualizaPesoPadrao: the gross typed in the field is kept and
    // the net follows from the tare, with no lookup of the product's weight.
    const double v = TNumEdit::parse(ndtPesoPadrao->text());
    lblPesoBruto->setText(devices::FormataPeso(v));
    lblPesoLiq->setText(devices::FormataPeso(v - pesagem.tara().tara));
}

// Switches between a typed standard weight and the scale. Both directions leave BitBtn3 and
// LedConfirma off, so a weight accepted in one mode can't be confirmed in the other.
void TF_ImpressaoEtiquetas::CheckBox5Click() {
    // The tare comes first because AtualizaPesoPadrao, below, adds it to the product's weight.
    Atualiza_Tara();
    const bool semArquivo = arquivoBalanca().isEmpty();
    if (CheckBox5->isChecked()) {
        ndtPesoPadrao->setVisible(true);
        BitBtn3->setEnabled(false);
        b_Liga->setChecked(false);
        b_Liga->setEnabled(false);
        LedConfirma->setOn(false);
        CheckBox2->setEnabled(false);
        CheckBox2->setChecked(false);
        AtualizaPesoPadrao();
        // Weighing is suspended just when arquivoBalanca names nothing. The way back tests the
        // same condition and gives the same reason, so suspending and resuming stay paired.
        if (semArquivo)
            modo.suspendePesagem(station::ModoEstacao::Motivo::PesoPadrao);
        if (station::podeFocar(ndtPesoPadrao))
            ndtPesoPadrao->setFocus();
        return;
    }
    lblPesoBruto->setVisible(true);
    ndtPesoPadrao->setVisible(false);
    // clear comes after setValue so that the field ends up empty instead of showing a zero.
    ndtPesoPadrao->setValue(0);
    ndtPesoPadrao->clear();
    lblPesoBruto->setText(QStringLiteral("0.000"));
    lblPesoLiq->setText(QStringLiteral("0.000"));
    b_Liga->setChecked(true);
    b_Liga->setEnabled(true);
    // With this protocol CheckBox2 isn't enabled again, and the early return below leaves it
    // unticked whatever the parameters say.
    const bool prix = parametroPeriferico.protocoloBalancaPrix == 1;
    if (!prix)
        CheckBox2->setEnabled(true);
    BitBtn3->setEnabled(false);
    LedConfirma->setOn(false);
    if (semArquivo) {
        modo.retomaPesagem(station::ModoEstacao::Motivo::PesoPadrao);
        LimpaBufferBalanca();
    }
    if (prix) {
        CheckBox2->setChecked(false);
        return;
    }
    // A parameter counts as set when its number is exactly 1.
    auto parametro = [this](const char* coluna) {
        return numeroCampo(Q_Parametros, QString::fromLatin1(coluna)) == 1;
    };
    const QString origem = m_login ? m_login->origem() : QString();
    if (origem == QLatin1String("D") || origem == QLatin1String("E"))
        CheckBox2->setChecked(parametro("impressao_automatica_producao"));
    if (origem == QLatin1String("M") || origem == QLatin1String("I"))
        CheckBox2->setChecked(parametro("impressao_automatica_miudos"));
    if (origem == QLatin1String("T"))
        CheckBox2->setChecked(parametro("impressao_automatica_tendal"));
}

// Confirmation is withdrawn while the weight is being edited; ndtPesoPadraoExit grants it again
// for the finished value.
void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter() {
    BitBtn3->setEnabled(false);
    LedConfirma->setOn(false);
}

// Enter on the main keys or the keypad accepts the weight as leaving the field would, but the
// focus stays where it is.
bool TF_ImpressaoEtiquetas::ndtPesoPadraoKeyPress(QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    ndtPesoPadraoExit();
    return true;
}

void TF_ImpressaoEtiquetas::ndtPesoPadraoExit() {
    // A text that is no number weighs 0: nothing to confirm.
    const double v = TNumEdit::parse(ndtPesoPadrao->text());
    LedConfirma->setOn(v != 0);
    BitBtn3->setEnabled(v != 0);
    // Beyond this point the weight is stored for the label. A field of 12.500 with a tare of 0.700
    // leaves 11.800 in ctx.Peso_Gravar; for a portioned label its own net is taken instead.
    if (!CheckBox5->isChecked() || v <= 0)
        return;
    // The label's own net weight, not one read back from the field's three decimals.
    ctx.Peso_Gravar = produtoEmProducao.leituraEtiquetaPorcionado ? produtoEmProducao.etiquetaPorcionado.pesoLiquido : v - pesagem.tara().tara;
    lblPesoBruto->setText(devices::FormataPeso(pesagem.brutoPesoPadrao(v)));
    // The net shown is the stored value itself, so the operator confirms the weight that
    // pesagemValidada will hand on.
    lblPesoLiq->setText(devices::FormataPeso(ctx.Peso_Gravar));
}

// The signal goes out even if the button is disabled. ConfiguraRecipienteIndustrial enables B_Tara
// for products that have containers, and otherwise the focus doesn't move.
void TF_ImpressaoEtiquetas::B_TaraClick() {
    emit operacaoIniciada(QStringLiteral("B_TaraClick"));
    if (B_Tara->isEnabled() && station::podeFocar(cmbRecipienteIndustrial))
        cmbRecipienteIndustrial->setFocus();
}

// ---------------------------------------------------------------------------- values of the box

station::TaraDaCaixa TF_ImpressaoEtiquetas::taraDaCaixa() const {
    // During a multiple-label run the tare kept for the run wins over the live one, so a
    // recalculation in between doesn't alter the remaining labels.
    return m_taraMultipla ? *m_taraMultipla : pesagem.tara();
}

// Returned by value: the caller holds a snapshot that later changes on the screen don't touch.
station::PesagemValidada TF_ImpressaoEtiquetas::pesagemValidada() const {
    // Every request of a multiple-label run labels the one weighing confirmed.
    if (m_pesagemMultipla)
        return *m_pesagemMultipla;
    // Outside such a run the figures are gathered at the moment of the call: weights and quantity
    // from ctx, pieces straight from the field, limits from the product. ctx.Peso_Gravar must
    // therefore have been set before.
    station::PesagemValidada p;
    p.pesoLiquido = ctx.Peso_Gravar;
    p.pesoPadraoReal = ctx.vPesoPadraoReal;
    p.quantidade = ctx.p_quantidade;
    p.pecasCampo = AdrockSpinEdit1->value();
    p.pesoMinimo = produtoEmProducao.peso_minimo;
    p.pesoMaximo = produtoEmProducao.peso_maximo;
    return p;
}
