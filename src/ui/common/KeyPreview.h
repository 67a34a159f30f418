#pragma once

// Lets a window see the keys of its controls before they do (the forms' key preview).
// Installed on the application; only key presses aimed at widgets of the window are
// offered, through the guard.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // `handler` returns true when it consumed the key.
    KeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_handler;
};

// Enter key of the base forms: move to the next control, or in a grid to the next
// column (from the last back to the first). Returns true when the key was used.
// Memos, and grids when `gridsMoveColumns` is false, keep their own Enter.
bool moveOnEnter(QWidget* window, bool gridsMoveColumns = true);

// Takes the focus away from every control of the window so that a pending edit is
// completed (its editingFinished / focus-out handlers run).
void takeFocusAway(QWidget* window);

}  // namespace ui
