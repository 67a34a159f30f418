#pragma once

// Small helpers the weighing workflow files share.

#include "db/Query.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QString>
#include <QWidget>

namespace station {

// A column of the current row; 0 (or empty) when the query is closed, has no row, no
// such column or a null value.
inline double numeroCampo(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return 0;
    const db::Field f = q.fieldByName(nome);
    return f.isNull() ? 0 : f.asFloat();
}

inline QString textoCampo(const db::Query& q, const QString& nome) {
    if (!q.active() || q.isEmpty() || q.fieldIndex(nome) < 0)
        return {};
    return q.fieldByName(nome).asString().trimmed();
}

inline bool podeFocar(const QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}

// Weights of the packaging figures: "###,###,###,##0.000".
inline QString formataMilhar(double v) { return QLocale(QLocale::English).toString(v, 'f', 3); }

// Whether a focus change left the widget for another control of the same window (a
// window or popup opening over it is no exit).
inline bool saiuParaOutroControle(const QWidget* w, const QEvent* e) {
    const Qt::FocusReason motivo = static_cast<const QFocusEvent*>(e)->reason();
    if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget* novo = QApplication::focusWidget();
    return novo && novo != w && novo->window() == w->window();
}

// Whether the focus came from another control (not back from a window over it).
inline bool entrouDeOutroControle(const QEvent* e) {
    const Qt::FocusReason motivo = static_cast<const QFocusEvent*>(e)->reason();
    return motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason;
}

}  // namespace station
