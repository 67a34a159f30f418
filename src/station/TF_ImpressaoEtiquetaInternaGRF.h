#pragma once

#include "db/Query.h"
#include "ui/common/TF_Single_Form5.h"

class CheckQueryModel;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QueryTableModel;

// "Selecionar Pacotes GRF": the GRF graphic packages, with those the layouts of the
// current order need (key list 99) ticked, the port choice and the way on to the
// files of the ticked packages (key list 1) and their sending.
class TF_ImpressaoEtiquetaInternaGRF : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF(QWidget* parent = nullptr);

    db::Query Q_Grf;       // every package, SELECIONADO local
    db::Query Q_Layout;    // the layouts of key list 99
    db::Query Q_ExpGRF;    // the packages those layouts need
    db::Query Q_GrfItem;   // files of the packages of key list 1, SELECIONADO and STATUS local

    QToolButton* btnConfirmar = nullptr;  // "&Arquivos"
    QToolButton* btnPorta = nullptr;      // "&Porta"
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsPacotes = nullptr;         // "Pacotes"
    QWidget* tsLayouts = nullptr;         // "Layouts Utilizados"
    QTableView* grdPacotes = nullptr;
    QTableView* grdLayouts = nullptr;
    QPushButton* b_SelecionarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;
    CheckQueryModel* modeloPacotes() const { return m_modeloPacotes; }

    void FormShow() override;
    void btnConfirmarClick();
    void btnPortaClick();
    void B_SairClick() override;
    void Sair1Click() override { B_SairClick(); }
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

private:
    // Ticks every package a layout of key list 99 needs.
    void marcaPacotesDosLayouts();
    // Sets SELECIONADO of every package from its current value.
    void marcaTodos(int (*novo)(int atual));

    CheckQueryModel* m_modeloPacotes = nullptr;
    QueryTableModel* m_modeloLayouts = nullptr;
};
