/*
 * Keeps the tray-icon flag and the program's remover callback; RemoveTrayIcon calls the remover
 * only while gTrayIconShown is set, then runs pending events and clears the flag.
 */
#include "window_utils.h"

#include <utility>

#include "platform/events.h"

bool gTrayIconShown = false;

namespace {
std::function<void()>& trayIconRemover() {
  static std::function<void()> remover;
  return remover;
}
}  // namespace

void SetAlwaysOnTop(TopMostWindow& window, bool onTop) { window.SetTopMost(onTop); }

void setTrayIconRemover(std::function<void()> remover) { trayIconRemover() = std::move(remover); }

void RemoveTrayIcon() {
  if (!gTrayIconShown) return;
  if (trayIconRemover()) trayIconRemover()();
  platform::DoEvents();
  gTrayIconShown = false;
}
