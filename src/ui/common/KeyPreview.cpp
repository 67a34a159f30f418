#include "ui/common/KeyPreview.h"

#include "ui/common/Guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace ui {

KeyPreview::KeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Only keys of this window's own controls (not of windows it opened).
    if (w->window() != m_window || !m_window->isVisible())
        return false;
    bool consumed = false;
    // A handler that stopped has dealt with the key: the control must not act on it too.
    const bool ran = guarded(m_window, [&] { consumed = m_handler(static_cast<QKeyEvent*>(event)); });
    return consumed || !ran;
}

bool moveOnEnter(QWidget* window, bool gridsMoveColumns) {
    QWidget* active = window->focusWidget();
    if (!active)
        return false;
    if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
        return false;
    if (auto* view = qobject_cast<QAbstractItemView*>(active)) {
        if (!gridsMoveColumns || !view->model())
            return false;
        const QModelIndex cur = view->currentIndex();
        const int columns = view->model()->columnCount(cur.parent());
        if (columns <= 0)
            return true;
        int col = cur.isValid() ? cur.column() : -1;
        // Next visible column, wrapping to the first.
        for (int i = 0; i < columns; ++i) {
            col = (col + 1) % columns;
            auto* table = qobject_cast<QTableView*>(view);
            if (!table || !table->isColumnHidden(col))
                break;
        }
        view->setCurrentIndex(view->model()->index(qMax(cur.row(), 0), col, cur.parent()));
        return true;
    }
    // Next control that takes the focus by Tab, in the window's tab order.
    for (QWidget* w = active->nextInFocusChain(); w && w != active; w = w->nextInFocusChain()) {
        if (w->window() == window && w != window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

void takeFocusAway(QWidget* window) {
    if (QWidget* f = window->focusWidget()) {
        f->clearFocus();
        // Focus goes to the window itself so that nothing is left in edit.
        window->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace ui
