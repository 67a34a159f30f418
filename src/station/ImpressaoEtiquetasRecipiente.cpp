// Industrial containers: a product weighed in a cart or cage hung with rods carries
// the container's weight and the rods' tare in the tare of the box.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ProdutoSql.h"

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
    bool ok = false;
    const int n = campo->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}
}  // namespace

void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial(const QString& codigoProduto) {
    db::Query q;
    q.setSql(station::sql::recipienteProduto());
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    q.open();
    const bool utiliza = !q.isEmpty() && q.fieldByName(QStringLiteral("utiliza_recipiente_industrial")).asFloat() == 1;
    if (!utiliza) {
        pnlTaraRecipienteIndustrial->setVisible(false);
        ctx.vtaraVara = 0;
        GroupBox2->setMaximumHeight(kAlturaTaras);
        B_Tara->setEnabled(false);
        return;
    }
    pnlTaraRecipienteIndustrial->setVisible(true);
    Q_RecipienteIndustrial.close();
    Q_RecipienteIndustrial.open();
    {
        QSignalBlocker bloqueio(cmbRecipienteIndustrial);
        cmbRecipienteIndustrial->clear();
        Q_RecipienteIndustrial.disableControls();
        for (Q_RecipienteIndustrial.first(); !Q_RecipienteIndustrial.eof(); Q_RecipienteIndustrial.next())
            cmbRecipienteIndustrial->addItem(
                Q_RecipienteIndustrial.fieldByName(QStringLiteral("codigo")).asString() + QStringLiteral(" - ") +
                    Q_RecipienteIndustrial.fieldByName(QStringLiteral("descricao")).asString(),
                Q_RecipienteIndustrial.fieldByName(QStringLiteral("id_recipiente_industrial")).asFloat());
        Q_RecipienteIndustrial.first();
        Q_RecipienteIndustrial.enableControls();
        cmbRecipienteIndustrial->setCurrentIndex(Q_RecipienteIndustrial.recNo());
    }
    ctx.vtaraVara = q.fieldByName(QStringLiteral("tara_vara")).asFloat();
    GroupBox2->setMaximumHeight(kAlturaTarasRecipiente);
    B_Tara->setEnabled(true);
}

void TF_ImpressaoEtiquetas::selecionaRecipiente(const QVariant& idRecipiente) {
    if (idRecipiente.isValid() && !idRecipiente.isNull())
        Q_RecipienteIndustrial.locate(QStringLiteral("id_recipiente_industrial"), idRecipiente);
    QSignalBlocker bloqueio(cmbRecipienteIndustrial);
    cmbRecipienteIndustrial->setCurrentIndex(Q_RecipienteIndustrial.recNo());
}

void TF_ImpressaoEtiquetas::SugereRecipienteIndustrial() {
    if (pnlTaraRecipienteIndustrial->isHidden() || !Q_RecipienteIndustrial.active())
        return;
    // The container and rods of the line's latest box of the product today.
    const QString produto = ctx.leituraEtiquetaPorcionado ? QString::number(ctx.etiquetaPorcionado.codigoProduto)
                                                          : Edit2->text().trimmed();
    db::Query q;
    q.setSql(station::sql::ultimoRecipiente());
    q.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(produto);
    q.open();
    if (q.isEmpty() || q.fieldByName(QStringLiteral("id_recipiente_industrial")).isNull()) {
        selecionaRecipiente({});
        return;
    }
    edtVaras->setText(q.fieldByName(QStringLiteral("qtde_vara")).asString());
    selecionaRecipiente(q.fieldByName(QStringLiteral("id_recipiente_industrial")).value());
}

void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {
    double peso = 0;
    double taraVaras = 0;
    if (Q_RecipienteIndustrial.active() && !Q_RecipienteIndustrial.isEmpty() && !pnlTaraRecipienteIndustrial->isHidden()) {
        peso = Q_RecipienteIndustrial.fieldByName(QStringLiteral("peso")).asFloat();
        taraVaras = varas(edtVaras) * ctx.vtaraVara;
        pesagem.defineRecipiente(taraVaras + peso, taraVaras);
    } else {
        pesagem.defineRecipiente(0, 0);
        edtVaras->setText(QStringLiteral("0"));
    }
    lblTaraRecipiente->setText(QString::number(peso, 'f', 3));
    lblTaraVara->setText(QString::number(taraVaras, 'f', 3));
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::edtVarasEnter() { CalculaTaraRecipiente(); }

void TF_ImpressaoEtiquetas::edtVarasExit() {
    QScopedValueRollback<bool> saindo(m_saindoVaras, true);
    CalculaTaraRecipiente();
}

bool TF_ImpressaoEtiquetas::edtVarasKeyDown(QKeyEvent* key) {
    ctx.teclaPressionada = key->key();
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
    if (texto.isEmpty())
        return false;
    const QChar c = texto.at(0);
    if (c.isDigit() || c == QChar(u'\b') || c.category() == QChar::Other_Control)
        return false;
    return true;
}

void TF_ImpressaoEtiquetas::cmbRecipienteIndustrialCloseUp() { CalculaTaraRecipiente(); }
