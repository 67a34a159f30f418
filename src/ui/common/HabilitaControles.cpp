/*
 * Walks a widget tree one level at a time and locks or unlocks each input it finds. No earlier
 * state is remembered: unlocking also enables a control that was disabled before the lock.
 */
#include "ui/common/HabilitaControles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Controls are not descended into: their inner widgets belong to them.
bool isControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractButton*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

}  // namespace

void HabilitaControles(QWidget* container, bool enable) {
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // A dialog parented to the container is a window of its own and keeps its state.
        if (w->isWindow())
            continue;
        // A spin box, for one, holds a line edit; going into it would change that editor's
        // read-only state separately from the spin box's own.
        if (!isControl(w) && !w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, enable);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!enable);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setReadOnly(!enable);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setReadOnly(!enable);
        else if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractButton*>(w))
            w->setEnabled(enable);
    }
}
