#pragma once

// Pieces every base window of the station is built from.

class QFrame;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace ui {

// Places the window in the middle of its screen.
void centreOnScreen(QWidget* window);

// Adds the white toolbar strip at the top of a window's main layout; returns the
// toolbar and gives the strip in *panel.
QToolBar* addToolBarPanel(QWidget* window, QVBoxLayout* mainLayout, QFrame** panel);

}  // namespace ui
