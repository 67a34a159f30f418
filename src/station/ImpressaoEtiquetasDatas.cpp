// The production day and the print-date controls.
#include "station/TF_ImpressaoEtiquetas.h"

#include "access/LoginContext.h"
#include "core/SilentStop.h"
#include "db/Services.h"
#include "station/ScaleConnections.h"
#include "ui/common/Dialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QScopedValueRollback>

namespace {

// Works out which day production is booked on and which date is printed on labels, and keeps the
// date controls in step with both. AplicaDataProducao sets the controls, loads the company's
// parameters, asks diaProducao for the day, lets product dates override it, and leaves the results
// in ctx.data_producao and ctx.p_data. The remaining handlers react to the operator: editing the
// date suspends weighing, leaving the field can resume it and refuses a future date.
// m_definindoData separates dates set by code from dates typed by hand.
QVariant campo(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return {};
    return q.fieldByName(nome).value();
}

QDate comoData(const QVariant& v) {
    // An invalid QDate is the "no date" answer that callers test with isValid().
    if (v.isNull())
        return {};
    // Tried first so that a value with a time, such as 2024-03-05 22:10, gives 2024-03-05.
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
        return v.toDateTime().date();
    return v.toDate();
}

}  // namespace

QDate TF_ImpressaoEtiquetas::diaProducao() {
    // The day turns at the plant's day-start hour, not at midnight: boxes of the
    // night shift belong to the day that began before midnight.
    const QDate hoje = db::DataHoraServidor().date();
    const QString inicio = Q_Parametros.fieldByName(QStringLiteral("hora_inicio_dia")).asString();
    if (inicio.isEmpty())
        return hoje;
    const QString agora = Q_Parametros.fieldByName(QStringLiteral("hora_transacao")).asString();
    // This is a text comparison, so both hours need the same zero-padded format. With a start of
    // 06:00, 02:10 on the 10th gives the 9th, while 06:00 itself already gives the 10th.
    return agora < inicio ? hoje.addDays(-1) : hoje;
}

void TF_ImpressaoEtiquetas::AplicaDataProducao() {
    const QString origemLinha = m_login ? m_login->origem() : QString();
    const bool tendal = origemLinha == QLatin1String("T");

    // 1. date controls
    if (!tendal && linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")).toDouble() == 0) {
        Checkbox_Data->setChecked(false);
        Checkbox_Data->setEnabled(false);
        Checkbox_Data->setVisible(false);
        // Unticking matters beyond appearance: step 5 keeps the current date while this box is
        // ticked, so a hidden tick would freeze the print date.
        cbDataFixa->setChecked(false);
        cbDataFixa->setEnabled(false);
        cbDataFixa->setVisible(false);
        lblFixar->setVisible(false);
        AdrockDateTimeEdit1->setEnabled(false);
        lblDataImpressao->setProperty("topo", 125);
    } else {
        Checkbox_Data->setVisible(true);
        cbDataFixa->setVisible(true);
        lblFixar->setVisible(true);
        cbDataFixa->setEnabled(Checkbox_Data->isEnabled());
        lblDataImpressao->setProperty("topo", 117);
    }

    // 2. parameters of the line's company
    AbreParametros(empresaLinha());

    // 3. production day
    QDate dia = diaProducao();

    // 4. a production date given by the product details wins
    if (!tendal) {
        // diaProducao reads Q_Parametros, so the parameters are opened before it; the product's
        // date is then applied on top. Origin T skips this and keeps the calculated day.
        const QDate detalhe = comoData(produtoEmProducao.valor(QStringLiteral("data_producao")));
        if (detalhe.isValid())
            dia = detalhe;
    }
    ctx.data_producao = dia;

    // 5. print date, unless the operator fixed it
    if (!cbDataFixa->isChecked()) {
        // The first valid date wins: label, production, then slaughter if DataProducaoDataAbate is
        // set. With a calculated day of the 10th and only a slaughter date of the 5th, production
        // stays on the 10th and the label prints the 5th.
        QDate impressao = dia;
        if (!tendal) {
            const QDate etiqueta = comoData(produtoEmProducao.valor(QStringLiteral("data_etiqueta")));
            const QDate producao = comoData(produtoEmProducao.valor(QStringLiteral("data_producao")));
            const QDate abate = comoData(produtoEmProducao.valor(QStringLiteral("DATA_ABATE")));
            if (etiqueta.isValid())
                impressao = etiqueta;
            else if (producao.isValid())
                impressao = producao;
            else if (produtoEmProducao.DataProducaoDataAbate && abate.isValid())
                impressao = abate;
        }
        // Makes the change handler return early during setDate; otherwise setting the date from
        // code would suspend weighing as if the operator were typing.
        QScopedValueRollback<bool> programa(m_definindoData, true);
        AdrockDateTimeEdit1->setDate(impressao);
    }

    // 6.
    ctx.p_data = AdrockDateTimeEdit1->date();
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick() {
    const bool marcado = Checkbox_Data->isChecked();
    AdrockDateTimeEdit1->setEnabled(marcado);
    cbDataFixa->setEnabled(marcado);
}

void TF_ImpressaoEtiquetas::lblDataImpressaoClick() {
    // toggle() works even on a disabled or hidden checkbox, so the label has to check both states
    // itself.
    if (Checkbox_Data->isEnabled() && Checkbox_Data->isVisible())
        Checkbox_Data->toggle();
}

void TF_ImpressaoEtiquetas::lblFixarClick() {
    if (cbDataFixa->isEnabled() && cbDataFixa->isVisible())
        cbDataFixa->toggle();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange() {
    if (m_definindoData)
        return;
    // While a date is being typed the scale must not start a label.
    modo.suspendePesagem(station::ModoEstacao::Motivo::EdicaoData);
    LimpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Exit() {
    // Lifts the EdicaoData suspension set by the change handler, but only for a login without a
    // scale file. The buffer is emptied again to drop readings that came in during the edit.
    if (m_login && m_login->arquivoBalanca().isEmpty()) {
        modo.retomaPesagem(station::ModoEstacao::Motivo::EdicaoData);
        LimpaBufferBalanca();
    }
    const QDate hoje = db::DataHoraServidor().date();
    // Compared with the server's date, not the terminal's clock; today is accepted, tomorrow is
    // replaced by today.
    if (AdrockDateTimeEdit1->date() > hoje) {
        ui::error(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"), QString(), this);
        {
            // The inner block restores the flag before silentStop() is called, so later typing is
            // noticed again.
            QScopedValueRollback<bool> programa(m_definindoData, true);
            AdrockDateTimeEdit1->setDate(hoje);
        }
        core::silentStop();
    }
}
