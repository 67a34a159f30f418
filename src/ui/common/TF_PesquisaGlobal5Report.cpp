/*
 * A bare titled dialog, reachable through a global pointer that is null while none is registered.
 */
#include "ui/common/TF_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    // A second dialog created meanwhile leaves the first registered.
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = this;
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    // Destroying an unregistered dialog must not clear the other's pointer.
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}
