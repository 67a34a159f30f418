/*
 * Keeps one replaceable builder for the station screen and runs it for the login, falling back to
 * an empty window and making sure the result has a parent.
 */
#include "access/StationScreenFactory.h"

#include "access/TF_ImpressaoEtiquetasLogin.h"
#include "ui/common/TF_Single_Form5.h"

#include <utility>

namespace acesso {

namespace {
StationScreenFactory& factory() {
    static StationScreenFactory f;
    return f;
}
}  // namespace

void setStationScreenFactory(StationScreenFactory f) { factory() = std::move(f); }

QDialog* createStationScreen(TF_ImpressaoEtiquetasLogin* login) {
    QDialog* screen = nullptr;
    if (factory()) {
        screen = factory()(login);
    } else {
        auto* empty = new TF_Single_Form5(login);
        empty->setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
        empty->setWindowTitle(QStringLiteral("Saída da Produção"));
        screen = empty;
    }
    // setParent drops a widget's window flags unless they are passed again, and the dialog would
    // become an embedded child.
    if (screen && !screen->parent())
        screen->setParent(login, screen->windowFlags());
    return screen;
}

}  // namespace acesso
