/*
 * Builds a second titled lookup dialog, with a shared pointer of its own that the first live
 * instance takes and later clears.
 */
#include "ui/common/TF_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = this;
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}
