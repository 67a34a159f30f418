/*
 * Shows the stored graphics port in an editable list and writes the operator's choice back through
 * labels::PortaGrf. The stored value is loaded when the dialog is shown, and the dialog closes
 * with accept only after the write has succeeded.
 */
#include "station/TF_PortaImpressao.h"

#include "core/SilentStop.h"
#include "labels/ImpressoraSaida.h"
#include "labels/PortaGrf.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TF_PortaImpressao::TF_PortaImpressao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PortaImpressao"));
    setWindowTitle(QStringLiteral("Porta Impressão"));

    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("GENERIC"),
                         QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"),
                         QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    // Adding items to an empty combo box selects the first one. Clearing that leaves the text
    // empty, so without a stored port OK is refused until the operator chooses.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(260);
    auto* g = new QHBoxLayout(GroupBox1);
    g->addWidget(ComboBox1);

    b_OK = new QPushButton(QStringLiteral("&OK"), this);
    b_OK->setObjectName(QStringLiteral("b_OK"));
    b_OK->setToolTip(QStringLiteral("Confirma a Porta de Impressão"));
    b_OK->setDefault(true);
    ui::connectGuarded(b_OK, &QPushButton::clicked, this, &TF_PortaImpressao::b_OKClick);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(GroupBox1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(b_OK);
    raiz->addLayout(botoes);
}

void TF_PortaImpressao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // reloading then would overwrite what the operator has typed.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

void TF_PortaImpressao::FormShow() {
    if (labels::PortaGrf::existe())
        ComboBox1->setEditText(labels::PortaGrf::le());
    ComboBox1->setFocus();
}

void TF_PortaImpressao::b_OKClick() {
    const QString porta = ComboBox1->currentText().trimmed();
    if (porta.isEmpty()) {
        ui::error(QStringLiteral("A porta de impressão não foi selecionada!"), QString(), this);
        // The method relies on silentStop() not returning: this is what keeps an empty port from
        // reaching grava() below.
        core::silentStop();
    }
    try {
        labels::PortaGrf::grava(porta);
    } catch (const labels::ImpressoraErro& e) {
        ui::error(e.message(), QString(), this);
        // Leaves before accept(), so after a failed write the dialog stays open with the text
        // intact.
        core::silentStop();
    }
    accept();
}
