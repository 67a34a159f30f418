#include "station/FonteDescricao.h"

#include <QFontMetrics>
#include <QLabel>

namespace station {

void ajustaFonteDescricao(QLabel* label, int tamanho) {
    // Before the screen is laid out the label's width is not known yet: its group's is.
    int largura = label->contentsRect().width();
    if (label->parentWidget() && largura < 200)
        largura = label->parentWidget()->contentsRect().width() - 40;
    int pontos = tamanho;
    for (; pontos > 14; --pontos) {
        QFont f = label->font();
        f.setPointSize(pontos);
        f.setWeight(QFont::Bold);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= largura)
            break;
    }
    label->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(pontos));
}

}  // namespace station
