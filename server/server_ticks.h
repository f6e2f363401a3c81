// The window's timer tick, which runs one scan and shows the statistics, and
// the scan speed box, which sets the timer from the speed value.
#pragma once

#include <cstdint>
#include <string>

#include "server_window.h"

class ServerTicks {
 public:
  explicit ServerTicks(ServerWindow& window) : window_(window) {}

  void timerServer_Timer();
  void txtNice_Change();
  // After the users were reloaded or edited: the active count taken afresh
  // from the users, and the statistics that show it.
  void usersChanged();
  std::int32_t maxScansPerSec() const { return maxScansPerSec_; }
  void resetMaxScansPerSec() { maxScansPerSec_ = 0; }

 private:
  void showUserInfo();

  ServerWindow& window_;
  bool scanBusy_ = false;
  bool changingSpeed_ = false;
  std::string lastSecondText_;
  std::int32_t maxScansPerSec_ = 0;
};

// The timer interval in milliseconds for a scan speed value: speed / 22,
// halves to even, kept between 1 and 2000.
int timerIntervalFor(double speed);
