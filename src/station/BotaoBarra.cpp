/*
 * Sizes and paints a toolbar button with its caption broken in two. Both the size hint and the
 * painting put the broken caption into their own style option, so the room asked for fits what is
 * drawn and text() stays unbroken.
 */
#include "station/BotaoBarra.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace station {

QString BotaoBarra::emDuasLinhas(const QString& texto) {
    const QString t = texto.trimmed();
    // Where the caption may break: after its key, or at a space; the break whose longer
    // line is shortest wins (the key's break first among equals).
    QList<int> cortes;
    // A key with nothing after it adds no break: in "<F1>" the ">" is at 3, and 3 + 1 is not below
    // the size 4.
    if (t.startsWith(QLatin1Char('<'))) {
        const int fim = t.indexOf(QLatin1Char('>'));
        if (fim > 0 && fim + 1 < t.size())
            cortes << fim + 1;
    }
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i) == QLatin1Char(' '))
            cortes << i;
    QString melhor = t;
    int maiorMelhor = int(t.size());
    for (int corte : cortes) {
        const QString primeira = t.left(corte).trimmed();
        const QString segunda = t.mid(corte).trimmed();
        if (primeira.isEmpty() || segunda.isEmpty())
            continue;
        const int maior = int(std::max(primeira.size(), segunda.size()));
        // Strictly less, so the earlier break wins a tie. "<F1> Produção" starts at 13; the break
        // after the key gives 4 and 8, so 8 wins, and the space gives the same 8 and changes
        // nothing.
        if (maior < maiorMelhor) {
            maiorMelhor = maior;
            melhor = primeira + QLatin1Char('\n') + segunda;
        }
    }
    return melhor;
}

QSize BotaoBarra::sizeHint() const {
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.text = emDuasLinhas(text());
    const QFontMetrics fm = fontMetrics();
    int w = 0;
    int h = 0;
    if (opt.toolButtonStyle != Qt::ToolButtonTextOnly) {
        w = opt.iconSize.width();
        h = opt.iconSize.height();
    }
    if (opt.toolButtonStyle != Qt::ToolButtonIconOnly) {
        // The measure follows the line break: width of the longer line, height of both.
        QSize texto = fm.size(Qt::TextShowMnemonic, opt.text);
        texto.rwidth() += 2 * fm.horizontalAdvance(QLatin1Char(' '));
        if (opt.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
            h += 4 + texto.height();
            w = std::max(w, texto.width());
        } else if (opt.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            w += 4 + texto.width();
            h = std::max(h, texto.height());
        } else {
            w = texto.width();
            h = texto.height();
        }
    }
    opt.rect.setSize(QSize(w, h));
    return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(w, h), this);
}

// Keeps a layout from shrinking the button below its whole caption.
QSize BotaoBarra::minimumSizeHint() const { return sizeHint(); }

void BotaoBarra::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.text = emDuasLinhas(text());
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

}  // namespace station
