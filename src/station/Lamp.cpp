/*
 * Draws a round indicator, in its own colour when on and grey when off; the setters store the
 * state and request a repaint, and sizeHint passes the diameter to the layout.
 */
#include "station/Lamp.h"

#include <QPainter>
#include <QRadialGradient>

namespace station {

Lamp::Lamp(QColor onColour, QWidget* parent) : QWidget(parent), m_onColour(onColour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::setOn(bool on) {
    // An unchanged state skips the repaint.
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void Lamp::setOnColour(QColor colour) {
    if (m_onColour == colour)
        return;
    m_onColour = colour;
    update();
}

void Lamp::setLampSize(int diameter) {
    m_diameter = diameter;
    updateGeometry();
    update();
}

QSize Lamp::sizeHint() const { return {m_diameter + 4, m_diameter + 4}; }

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes off the 4 pixels that sizeHint added: a 38-pixel widget draws a 34-pixel circle.
    const int d = qMin(width(), height()) - 4;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor base = m_on ? m_onColour : QColor(0x55, 0x5a, 0x60);
    QRadialGradient g(r.center() - QPointF(d / 6.0, d / 6.0), d / 1.4);
    g.setColorAt(0, base.lighter(m_on ? 170 : 130));
    g.setColorAt(1, base.darker(m_on ? 110 : 140));
    p.setPen(QPen(QColor(0x2a, 0x2d, 0x31), 1.5));
    p.setBrush(g);
    p.drawEllipse(r);
}

}  // namespace station
