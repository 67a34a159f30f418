#pragma once

#include <QLineEdit>

#include <functional>

// Edit for weights and quantities. Shows the value with `Decimals` decimals ("." as
// decimal separator), thousands separators while it does not have the focus; on
// entry the plain number is selected. Accepts digits, "," or "." as the separator,
// and "-" which toggles the sign. Leaving it out of range keeps the focus.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    int Decimals() const { return m_decimals; }
    void setDecimals(int d);
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    double MaxValue() const { return m_max; }
    double MinValue() const { return m_min; }
    void setMaxValue(double v) { m_max = v; }
    void setMinValue(double v) { m_min = v; }
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignmentProperty(Qt::Alignment a) { setAlignment(a); }

    // The value: while editing, read from the text as typed.
    double Value() const;
    void setValue(double v);

    // Fired when the operator leaves the edit with a value out of range; a beep when empty.
    std::function<void(TNumEdit*)> OnOutOfRange;

    // Value of a typed text: its digits and its first decimal separator, negative
    // when it starts with "-".
    static double parse(const QString& text);
    // Text of a value with `decimals` decimals, with thousands separators or not.
    static QString format(double v, int decimals, bool separators);

signals:
    void outOfRange();
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool inRange(double v) const;
    void showValue();

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_max = 0;
    double m_min = 0;
    double m_value = 0;
};
