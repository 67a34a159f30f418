#include "ui/common/TNumEdit.h"

#include "ui/common/ErrorSound.h"
#include "ui/common/Guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

#include <cmath>

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
}

void TNumEdit::setDecimals(int d) {
    m_decimals = qMax(0, d);
    if (!hasFocus())
        showValue();
}

void TNumEdit::setShowSeparator(bool on) {
    m_showSeparator = on;
    if (!hasFocus())
        showValue();
}

double TNumEdit::parse(const QString& text) {
    QString digits;
    bool separator = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            digits += c;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            // Thousands separators of the shown text are "," too; only the first
            // separator counts, so a shown "1,234.500" is never read back: the edit
            // reads its value from the plain text it shows while focused.
            separator = true;
            digits += QLatin1Char('.');
        }
    }
    double v = digits.isEmpty() || digits == QLatin1String(".") ? 0.0 : digits.toDouble();
    if (text.trimmed().startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

QString TNumEdit::format(double v, int decimals, bool separators) {
    if (separators)
        return QLocale(QLocale::English).toString(v, 'f', decimals);
    return QString::number(v, 'f', decimals);
}

double TNumEdit::Value() const { return hasFocus() ? parse(text()) : m_value; }

void TNumEdit::setValue(double v) {
    const double factor = std::pow(10.0, m_decimals);
    m_value = std::round(v * factor) / factor;
    if (hasFocus()) {
        setText(format(m_value, m_decimals, false));
        selectAll();
    } else {
        showValue();
    }
    emit valueChanged(m_value);
}

void TNumEdit::showValue() { setText(format(m_value, m_decimals, m_showSeparator)); }

bool TNumEdit::inRange(double v) const {
    if (m_max == 0 && m_min == 0)
        return true;
    return v <= m_max && v >= m_min;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    const bool control = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
                         t.isEmpty() || !t.at(0).isPrint();
    if (control || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = t.at(0);
    if (c.isDigit()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        QString rest = text();
        if (hasSelectedText())
            rest.remove(selectionStart(), selectedText().size());
        if (m_decimals == 0 || rest.contains(QLatin1Char('.'))) {
            ui::beep();
            return;
        }
        insert(QStringLiteral("."));
        return;
    }
    if (c == QLatin1Char('-')) {
        // Toggles the sign instead of typing it; a selection stays selected so that
        // the next digit still replaces it.
        const int pos = cursorPosition();
        const int selStart = selectionStart();
        const int selLength = selectionLength();
        QString s = text();
        const int shift = s.startsWith(QLatin1Char('-')) ? -1 : 1;
        if (shift < 0)
            s.remove(0, 1);
        else
            s.prepend(QLatin1Char('-'));
        setText(s);
        if (selStart >= 0 && selLength > 0)
            setSelection(qMax(0, selStart + shift), selLength);
        else
            setCursorPosition(qMax(0, pos + shift));
        return;
    }
    ui::beep();
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;  // back from another window: keep what was being typed
    setText(format(m_value, m_decimals, false));
    // Select after the focus-in work of QLineEdit (mouse clicks move the cursor).
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    const double typed = parse(text());
    const double factor = std::pow(10.0, m_decimals);
    const double v = std::round(typed * factor) / factor;
    const bool changed = v != m_value;
    m_value = v;
    QLineEdit::focusOutEvent(event);
    // Another window or a popup took the focus for a moment: the operator has not left
    // the edit, so neither reformat nor check the range yet.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!inRange(v)) {
        setText(format(m_value, m_decimals, false));
        ui::guarded(this, [this] {
            if (OnOutOfRange)
                OnOutOfRange(this);
            else
                ui::beep();
        });
        emit outOfRange();
        // Back into the edit with the text selected.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        if (changed)
            emit valueChanged(m_value);
        return;
    }
    showValue();
    if (changed)
        emit valueChanged(m_value);
}
