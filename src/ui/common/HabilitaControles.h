#pragma once

class QWidget;

// Locks or unlocks the controls of a container, children of children included:
// text edits become read-only (they stay readable and selectable), other inputs,
// buttons, combo boxes and grids are disabled. Labels and panels keep their state.
void HabilitaControles(QWidget* container, bool enable);
