#pragma once

#include "db/Query.h"
#include "ui/common/TF_Single_Form5.h"

#include <QString>

class QLabel;
class QPrinter;
class QTableView;
class QTextDocument;
class QToolButton;
class QueryTableModel;

// List of the accounting inconsistencies recorded when the online accounting of a
// stock movement failed, with its printed (or PDF) report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr,
                                                      const QString& databaseName = QStringLiteral("Data_Base"));
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    db::Query Q_Inconsistencia;
    QTableView* cxGrid1 = nullptr;
    QueryTableModel* Model = nullptr;
    QLabel* lblTotal = nullptr;          // footer count, "Total: n"
    QToolButton* B_Imprime = nullptr;    // "&Imprime"
    QToolButton* B_SalvaPdf = nullptr;   // "Salvar P&DF"
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Reads the open query into the grid and the footer.
    void refresh();

    void B_ImprimeClick();
    void B_SalvaPdfClick();

    // The report: A4, the list with the full error texts, header and page footer.
    void printReport(QPrinter* printer);
    void saveReportPdf(const QString& path);
    QString reportHtml() const;

private:
    void FormCreateInconsistencia();
};
