#pragma once

#include "db/Query.h"
#include "ui/common/TF_Single_Form5.h"

class CheckQueryModel;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolButton;

// "Selecionar Arquivos": the files of the chosen GRF packages (the package window's
// list, which it works on), sent to the port sPorta with one result line per file.
class TF_ImpressaoEtiquetaInternaGRF_Enviar : public TF_Single_Form5 {
    Q_OBJECT
public:
    // `itens` is the package window's file list; it outlives this window.
    explicit TF_ImpressaoEtiquetaInternaGRF_Enviar(db::Query& itens, QWidget* parent = nullptr);

    QString sPorta;                       // the output port
    db::Query Q_ArqGRF;                   // content of one file
    QToolButton* btnConfirmar = nullptr;  // "&Enviar"
    QTableView* grdArquivos = nullptr;
    QPlainTextEdit* Memo1 = nullptr;      // result lines
    QLabel* lblPorta = nullptr;
    CheckQueryModel* modeloArquivos() const { return m_modelo; }

    void FormShow() override;
    void btnConfirmarClick();

private:
    db::Query& m_itens;
    CheckQueryModel* m_modelo = nullptr;
};
