#pragma once

#include <QList>
#include <QSize>

class QLabel;
class QWidget;

namespace ui {

// A word-wrapped label of a message window and the least room it takes.
struct AreaTexto {
    QLabel* label = nullptr;
    QSize minimo;
};

// Sizes a message window so that each of its labels shows its whole text: every label
// with text gets one width, at least its least width and its longest word, widened
// while the text would be taller than the screen allows, never wider than the screen.
// Call it before the window shows: on X11 a window that is resized while it is being
// shown can keep the size it was created with (a blank box of the default size).
void ajustaAoTexto(QWidget* janela, const QList<AreaTexto>& areas);

// Whether `label` is big enough for its text at its present size.
bool textoCabe(const QLabel* label);

}  // namespace ui
