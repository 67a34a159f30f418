// Industrial containers: a product weighed in a cart or cage hung with rods carries
// the container's weight and the rods' tare in the tare of the box.
#include "station/TF_ImpressaoEtiquetas.h"


#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
// Design heights of the tare group without and with the container panel.
constexpr int kAlturaTaras = 144;
constexpr int kAlturaTarasRecipiente = 174;

// Rods are counted in whole numbers; anything else counts as none.
int varas(const QLineEdit* campo) {
    // toInt sets ok to false for empty text or "2.5", and the n > 0 test turns "-3" into 0 as
    // well, so the tare of the rods can't become negative. Surrounding blanks are trimmed: " 4 "
    // counts 4.
    bool ok = false;
    const int n = campo->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}
}  // namespace

// The panel, the group height and B_Tara change together on one answer from produtoEmProducao. The
// tare isn't recalculated here; CalculaTaraRecipiente does that.
void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial(const QString& codigoProduto) {
    QList<station::ProdutoEmProducao::Recipiente> recipientes;
    if (!produtoEmProducao.configuraRecipiente(codigoProduto, &recipientes)) {
        // This hidden flag is also the state that SugereRecipienteIndustrial and
        // CalculaTaraRecipiente test, so hiding the panel takes the container out of the next tare
        // calculation.
        pnlTaraRecipienteIndustrial->setVisible(false);
        GroupBox2->setMaximumHeight(kAlturaTaras);
        B_Tara->setEnabled(false);
        return;
    }
    pnlTaraRecipienteIndustrial->setVisible(true);
    {
        // Without the blocker, clear and the first addItem would announce index changes while the
        // list is half filled.
        QSignalBlocker bloqueio(cmbRecipienteIndustrial);
        cmbRecipienteIndustrial->clear();
        for (const auto& r : recipientes)
            cmbRecipienteIndustrial->addItem(r.texto, r.id);
        cmbRecipienteIndustrial->setCurrentIndex(produtoEmProducao.recipienteAtual());
    }
    GroupBox2->setMaximumHeight(kAlturaTarasRecipiente);
    B_Tara->setEnabled(true);
}

// The search moves the current container in produtoEmProducao first, and the combo then copies its
// index, so the two agree whatever the search found.
void TF_ImpressaoEtiquetas::selecionaRecipiente(const QVariant& idRecipiente) {
    produtoEmProducao.localizaRecipiente(idRecipiente);
    QSignalBlocker bloqueio(cmbRecipienteIndustrial);
    cmbRecipienteIndustrial->setCurrentIndex(produtoEmProducao.recipienteAtual());
}

void TF_ImpressaoEtiquetas::SugereRecipienteIndustrial() {
    // isHidden answers for the panel's own flag, even while the window around it isn't shown yet;
    // isVisible would be false then.
    if (pnlTaraRecipienteIndustrial->isHidden() || !produtoEmProducao.listaRecipientes())
        return;
    // The container and rods of the line's latest box of the product today.
    const QString produto = produtoEmProducao.leituraEtiquetaPorcionado
                                ? QString::number(produtoEmProducao.etiquetaPorcionado.codigoProduto)
                                : produtoEmProducao.campo().trimmed();
    const auto ultimo =
        produtoEmProducao.ultimoRecipiente(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble(), produto);
    if (!ultimo) {
        // No earlier box to copy from: the search runs with an invalid id, and the text of
        // edtVaras stays as it is.
        selecionaRecipiente({});
        return;
    }
    edtVaras->setText(ultimo->qtdeVara);
    selecionaRecipiente(ultimo->idRecipiente);
}

void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {
    double peso = 0;
    double taraVaras = 0;
    if (produtoEmProducao.comRecipiente() && !pnlTaraRecipienteIndustrial->isHidden()) {
        peso = produtoEmProducao.pesoRecipiente();
        // With 4 rods at 0.250 and a container of 12.000, taraVaras is 1.000 and defineRecipiente
        // receives 13.000 and 1.000: the first figure already includes the second.
        taraVaras = varas(edtVaras) * produtoEmProducao.vtaraVara;
        pesagem.defineRecipiente(taraVaras + peso, taraVaras);
    } else {
        // Zeros are handed over explicitly, otherwise pesagem would keep the figures of the
        // previous container.
        pesagem.defineRecipiente(0, 0);
        edtVaras->setText(QStringLiteral("0"));
    }
    lblTaraRecipiente->setText(QString::number(peso, 'f', 3));
    lblTaraVara->setText(QString::number(taraVaras, 'f', 3));
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::edtVarasEnter() { CalculaTaraRecipiente(); }

void TF_ImpressaoEtiquetas::edtVarasExit() {
    // The flag is true just while the tare is recalculated, and gets its former value back even if
    // the calculation leaves by an exception.
    QScopedValueRollback<bool> saindo(m_saindoVaras, true);
    CalculaTaraRecipiente();
}

bool TF_ImpressaoEtiquetas::edtVarasKeyDown(QKeyEvent* key) {
    ctx.teclaPressionada = key->key();
    // The key is recorded before this test, so other keys reach ctx too. Enter goes on to the
    // container combo when that is usable, else it counts as leaving the field.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (cmbRecipienteIndustrial->isEnabled() && cmbRecipienteIndustrial->isVisibleTo(this))
        cmbRecipienteIndustrial->setFocus();
    else
        edtVarasExit();
    return true;
}

bool TF_ImpressaoEtiquetas::edtVarasKeyPress(QKeyEvent* key) {
    // Rods are counted: digits and editing keys only.
    const QString texto = key->text();
    // Keys without text, such as the arrows, pass. The result true marks a refused key, for
    // example "-" or ",", and false lets it through.
    if (texto.isEmpty())
        return false;
    const QChar c = texto.at(0);
    if (c.isDigit() || c == QChar(u'\b') || c.category() == QChar::Other_Control)
        return false;
    return true;
}

void TF_ImpressaoEtiquetas::cmbRecipienteIndustrialCloseUp() { CalculaTaraRecipiente(); }
