/*
 * Builds a titled lookup dialog that takes a shared global pointer if that is still free, and
 * clears it again on destruction.
 */
#include "ui/common/TF_PesquisaGlobal.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = this;
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}
