/*
 * Lists the accounting inconsistencies recorded in a database table and turns the list into a
 * printed or PDF report. The constructor prepares the query, the grid and the heading texts;
 * refresh then fills the grid from the query. Both report buttons end in printReport, which lays
 * out the HTML from reportHtml in a text document and paints it page by page with a footer. Grid
 * and report share one query object, so the report moves its cursor and then puts it back.
 */
#include "ui/common/TF_ProcessarContabilizacaoInconsistencia.h"

#include "db/Services.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"
#include "ui/common/QueryTableModel.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Field text may hold < or &, which the rich-text engine would read as markup.
QString esc(const QString& s) { return s.toHtmlEscaped(); }
}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent,
                                                                                   const QString& databaseName)
    : TF_Single_Form5(parent), Q_Inconsistencia(databaseName) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));

    B_Imprime = insertToolButton(B_Sair, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprime a relação"), QStyle::SP_FileDialogDetailedView);
    B_SalvaPdf = insertToolButton(B_Sair, QStringLiteral("B_SalvaPdf"), QStringLiteral("Salvar P&DF"),
                                  QStringLiteral("Salva a relação em PDF"), QStyle::SP_DialogSaveButton);
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    ui::connectGuarded(B_SalvaPdf, &QToolButton::clicked, this, [this] { B_SalvaPdfClick(); });

    // i.* brings the full descricao_erro, used by the report, beside the shortened descricao shown
    // in the grid.
    Q_Inconsistencia.setSql(QStringList{
        QStringLiteral("SELECT i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  FROM kaldo_fis.inconsistencia_contabilizacao i"),
        QStringLiteral(" ORDER BY i.data, i.especie")});

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    cxGrid1 = new QTableView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    Model = new QueryTableModel(this);
    Model->setColumns({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"),
                       QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO")},
                      {QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                       QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")});
    cxGrid1->setModel(Model);
    layout->addWidget(cxGrid1, 1);
    lblTotal = new QLabel(ClientArea);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lblTotal);
    resize(900, 480);

    FormCreateInconsistencia();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreateInconsistencia() {
    // The heading texts are set at construction. The day comes from the database server and serves
    // as both ends of the period, whereas the report's issue time comes from the local clock.
    sEmpresaContabil = db::NomeEmpresa(db::EmpresaAtual());
    const QString hoje = db::FormatDate(db::DataHoraServidor(Q_Inconsistencia.databaseName()).date());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::refresh() {
    Model->reload(Q_Inconsistencia);
    cxGrid1->resizeColumnsToContents();
    // The English locale groups thousands with commas: 1234 rows show as 1,234.
    lblTotal->setText(QStringLiteral("Total: ") + QLocale(QLocale::English).toString(Model->rowCount()));
    if (Model->rowCount() > 0)
        cxGrid1->selectRow(0);
}

QString TF_ProcessarContabilizacaoInconsistencia::reportHtml() const {
    QString h;
    h += QStringLiteral("<h2 style='text-align:center'>Relação Inconsistências Contabilização</h2>");
    h += QStringLiteral("<p><b>Empresa:</b> %1 &nbsp;&nbsp;&nbsp; <b>Período:</b> %2</p>")
             .arg(esc(sEmpresaContabil), esc(sPeriodoContabil));
    h += QStringLiteral(
        "<table width='100%' border='1' cellspacing='0' cellpadding='3' style='border-collapse:collapse'>"
        "<tr style='background:#e6e6e6'><th>Empresa</th><th>Espécie</th><th>Documento</th>"
        "<th width='45%'>Descrição</th><th>Data</th><th>Chave</th></tr>");
    // The report reads the query itself: the grid shows only the first 250 characters.
    auto& q = const_cast<db::Query&>(Q_Inconsistencia);
    // With the query closed the report still has its heading and column titles, but no rows.
    if (q.active()) {
        // The loop moves the query's own cursor, so the position is kept and put back afterwards;
        // disableControls and enableControls bracket the walk and must stay paired.
        const int keep = q.recNo();
        q.disableControls();
        for (int r = 0; r < q.recordCount(); ++r) {
            q.moveTo(r);
            auto t = [&](const char* f) { return esc(QueryTableModel::displayText(q.fieldByName(QLatin1String(f)).value())); };
            h += QStringLiteral("<tr><td align='right'>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>")
                     .arg(t("CODIGO_EMPRESA"), t("ESPECIE"), t("DOCUMENTO"), t("DESCRICAO_ERRO"), t("DATA"), t("CHAVE"));
        }
        if (keep >= 0)
            q.moveTo(keep);
        q.enableControls();
    }
    h += QStringLiteral("</table>");
    return h;
}

void TF_ProcessarContabilizacaoInconsistencia::printReport(QPrinter* printer) {
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);

    QTextDocument doc;
    // Set before the text goes in, so that fonts are measured at the printer's resolution; with
    // screen metrics the text would come out tiny on a high-resolution page.
    doc.documentLayout()->setPaintDevice(printer);
    QFont font(QStringLiteral("Sans Serif"), 9);
    doc.setDefaultFont(font);
    doc.setHtml(reportHtml());

    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    QFontMetricsF fm(font, printer);
    // Room for the footer under each page of text. With a line height of 100 pixels, 220 are
    // reserved: a gap of 60, then a footer box of 140 that ends at 200.
    const qreal footer = fm.height() * 2.2;
    const QSizeF body(page.width(), page.height() - footer);
    // The document breaks its pages at the body height, not the sheet's, so the slices painted
    // below match its page breaks and leave the footer area free.
    doc.setPageSize(body);
    const int pages = doc.pageCount();
    const QString emissao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));

    QPainter p(printer);
    for (int i = 0; i < pages; ++i) {
        // The printer starts with a page of its own; a call for the first one would leave a blank
        // sheet.
        if (i > 0)
            printer->newPage();
        p.save();
        // Shifts page i of the document to the top of the sheet: with a body of 3000 pixels, index
        // 2 covers 6000 to 9000 and lands on 0 to 3000. The clip is given in document coordinates
        // because the shift is already in force.
        p.translate(0, -i * body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * body.height(), body.width(), body.height());
        p.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&p, ctx);
        // Drops the shift and the clip; the footer lies outside the clipped body and would not
        // appear otherwise.
        p.restore();

        p.setFont(font);
        const QRectF foot(0, body.height() + fm.height() * 0.6, body.width(), fm.height() * 1.4);
        p.drawLine(QPointF(0, foot.top()), QPointF(body.width(), foot.top()));
        p.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Kaldo - Sistemas Corporativos - RB"));
        p.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Emissão: ") + emissao);
        p.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pag.: %1").arg(i + 1));
    }
}

void TF_ProcessarContabilizacaoInconsistencia::saveReportPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The painter inside is destroyed before this returns, which ends the document and completes
    // the file.
    printReport(&printer);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return;
    printReport(&printer);
}

void TF_ProcessarContabilizacaoInconsistencia::B_SalvaPdfClick() {
    QFileDialog dialog(this, QStringLiteral("Salvar relação em PDF"), QString(),
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Adds the extension when the operator types a name without one.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("inconsistencias_contabeis.pdf"));
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveReportPdf(dialog.selectedFiles().first());
}
