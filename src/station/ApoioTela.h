#pragma once

// Small helpers the screen's workflow files share: focus, keys, the pieces field.

#include "station/Campos.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QObject>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace station {

inline bool podeFocar(const QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}

// A word-wrapped caption asks its layout for the height its text takes at its width, at
// least `minima` (its layout would otherwise keep it at its least height and cut a
// second line).
inline void alturaDoTexto(QLabel* label, int minima) {
    label->ensurePolished();
    const int largura = label->width() > 0 ? label->width() : label->sizeHint().width();
    label->setMinimumHeight(std::max(minima, label->heightForWidth(largura)));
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

// The pieces typed; an emptied field is 0 pieces.
inline int pecasDo(const QSpinBox* campo) { return campo->cleanText().trimmed().isEmpty() ? 0 : campo->value(); }

// Keys of a widget offered to a handler first; what it uses the widget never sees.
class KeyHook : public QObject {
public:
    KeyHook(QObject* watched, std::function<bool(QKeyEvent*)> handler)
        : QObject(watched), m_handler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && m_handler(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> m_handler;
};

}  // namespace station
