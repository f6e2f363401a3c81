// Small pieces the Monitor's windows are built from.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "mod_monitor.h"

// A menu of the bar under its name.
QMenu* barMenu(QMenuBar* bar, const char* name, const char* caption);
// An entry of a menu under its name, running handler when chosen.
QAction* menuEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& keys,
                   std::function<void()> handler);
// Toggles a check mark, whether the entry was chosen (Qt has toggled it
// already) or its handler was called from code; returns the new state.
bool toggleCheck(QAction* entry);
void setCheck(QAction* entry, bool on);
// A label's background.
void setBackColour(QLabel* label, Colour colour);
