#pragma once

#include <QDialog>

// Lookup dialog of the suite, created with the library; the station never opens it.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
