#pragma once

#include <QDialog>

// Lookup dialog of the suite, created with the library; the station never opens it.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
