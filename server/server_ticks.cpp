/*
 * Runs the server's periodic work: each timer tick does one request scan and refreshes the
 * window's scan, request and user counters. Once per wall-clock second it logs the scan rate and
 * keeps the peak. The speed box clamps its value to 1..32000, turns it into the timer interval and
 * saves it to the ini file.
 */
#include "server_ticks.h"

#include <algorithm>

#include "cdiaryserver.h"
#include "foundation/program_log.h"
#include "foundation/settings_access.h"
#include "foundation/text_utils.h"
#include "platform/events.h"
#include "platform/vbruntime.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

constexpr std::int32_t kScanCountLimit = 1000000;

// Formats a counter with thousands separators, then its label and a line break; for example, 12345
// becomes "12,345 Pings " plus a line break.
std::string counted(std::int32_t number, const char* label) {
  return vb::Format(static_cast<double>(number), "###,##0") + label + "\r\n";
}

}  // namespace

// Example: a speed of 1000 gives 45.45, which rounds to 45 ms; a speed of 1 gives 0, which is
// raised to 1 ms.
int timerIntervalFor(double speed) {
  return static_cast<int>(std::clamp<std::int64_t>(vb::RoundHalfEven(speed / 22), 1, 2000));
}

void ServerTicks::timerServer_Timer() {
  // Guards against re-entry: DoEvents below can raise another tick while this one still runs, and
  // that nested tick returns at once.
  if (scanBusy_) return;
  scanBusy_ = true;
  if (gDiaryServer) gDiaryServer->ScanForRequests();
  ++gNumScans;
  window_.lblCurrent().SetCaption("Scanning " + std::to_string(gNumScans) +
                                  "\r\nMaxscans/sec = " + std::to_string(maxScansPerSec_));
  if (gNumScans > kScanCountLimit) {
    programLog().log("Reached 1,000,000 scans", 0);
    gNumScans = 0;
  }
  window_.lblNumScans().SetCaption(counted(gNumPings, " Pings ") +
                                   counted(gNumDataSaves, " Data saves ") +
                                   counted(gNumSearchRequests, " Search requests "));
  showUserInfo();
  const std::string second = vb::Format(vb::DateTime::Now(), "hh:mm:ss");
  // The text changes once per second, so gNumScans at that point is the number of scans made in
  // the second just ended; it is reset after the peak is taken.
  if (second != lastSecondText_) {
    lastSecondText_ = second;
    if (window_.chkShowScans()) {
      const std::string perSecond =
          "Scans per sec = " + vb::Format(static_cast<double>(gNumScans), "###,###");
      window_.lstLog().AddItem(GetTimeStamp() + perSecond);
      programLog().log(perSecond, 0);
    }
    maxScansPerSec_ = std::max(maxScansPerSec_, gNumScans);
    gNumScans = 0;
    platform::DoEvents();
  }
  scanBusy_ = false;
}

void ServerTicks::usersChanged() {
  gNumActiveUsers = gUsers.CountActive();
  showUserInfo();
}

void ServerTicks::showUserInfo() {
  window_.lblUserInfo().SetCaption(std::to_string(gNumActiveUsers) + " of " +
                                   std::to_string(gUsers.Count()) + " users active\r\n" +
                                   counted(gNumDataFiles, " Data Files ") +
                                   counted(gNumRequests, " Total requests "));
}

void ServerTicks::txtNice_Change() {
  // Correcting the text raises this handler again; the outer call goes on.
  if (changingSpeed_) return;
  changingSpeed_ = true;
  std::string text = window_.txtNice();
  if (Trim(text).empty()) text = "0";
  // Val reads an empty or non-numeric text as 0, so such text becomes "1".
  if (vb::Val(text) < 1) text = "1";
  if (vb::Val(text) > 32000) text = "32000";
  if (text != window_.txtNice()) window_.setTxtNice(text);
  window_.setTimerInterval(timerIntervalFor(vb::Val(text)));
  WriteIniValue("performance", "interval", text, gIniPath);
  changingSpeed_ = false;
}
