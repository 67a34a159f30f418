#pragma once

#include <QColor>
#include <QWidget>

namespace station {

// A round status light: the scale connection, the label printer and the
// print-confirmation lamp.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QColor onColour, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    QColor onColour() const { return m_onColour; }
    void setOnColour(QColor colour);
    void setLampSize(int diameter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_onColour;
    bool m_on = false;
    int m_diameter = 22;
};

}  // namespace station
