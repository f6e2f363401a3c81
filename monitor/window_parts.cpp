/*
 * Builds the Monitor's menus and menu entries under object names, runs a handler when an entry is
 * chosen, keeps check marks in step however they are changed, and paints label backgrounds.
 */
#include "window_parts.h"

namespace {
const char kOn[] = "on";  // the state the handlers gave the check mark
}  // namespace

QMenu* barMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

QAction* menuEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& keys,
                   std::function<void()> handler) {
  QAction* entry = menu->addAction(caption);
  entry->setObjectName(name);
  if (!keys.isEmpty()) entry->setShortcut(keys);
  // The menu is the context object, so the connection ends when the menu is destroyed.
  QObject::connect(entry, &QAction::triggered, menu, [handler] { handler(); });
  return entry;
}

bool toggleCheck(QAction* entry) {
  // The stored property is read rather than isChecked(), which Qt has already flipped when the
  // user chose the entry; so both ways toggle exactly once.
  const bool on = !entry->property(kOn).toBool();
  setCheck(entry, on);
  return on;
}

void setCheck(QAction* entry, bool on) {
  entry->setCheckable(true);
  entry->setProperty(kOn, on);
  entry->setChecked(on);
}

void setBackColour(QLabel* label, Colour colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
  // Without auto-fill the label does not paint the palette's Window colour.
  label->setAutoFillBackground(true);
  label->setPalette(palette);
}
