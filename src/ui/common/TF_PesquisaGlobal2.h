#pragma once

#include <QDialog>

// Lookup dialog of the suite, created with the library; the station never opens it.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
