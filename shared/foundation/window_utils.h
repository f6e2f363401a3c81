// The two window procedures of the shared code. The logic knows a window only
// through this small interface, which the programs' windows implement.
#pragma once

#include <functional>

class TopMostWindow {
 public:
  virtual ~TopMostWindow() = default;
  // Shown above all other windows (or back among them) at its own place and
  // size, without taking the focus.
  virtual void SetTopMost(bool onTop) = 0;
};

void SetAlwaysOnTop(TopMostWindow& window, bool onTop);

// True while the program shows an icon in the notification area.
extern bool gTrayIconShown;
// How a program removes its icon; none shows one yet.
void setTrayIconRemover(std::function<void()> remover);
void RemoveTrayIcon();
