// The window offscreen: its controls carry the names the logic writes to, and
// the speed box drives the timer however its text is set.
#include "server/frm_orvanta_server.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "server/server_test_support.h"

namespace {

TEST(frmOrvantaServer, TheSpeedBoxSetsTheTimerEvenWhenItsTextDoesNotChange) {
  ServerInstallation install;
  frmOrvantaServer window;
  auto* timer = window.findChild<QTimer*>("timerServer");
  ASSERT_NE(timer, nullptr);
  window.setTxtNice("2000");  // the box already shows 2000
  EXPECT_EQ(timer->interval(), 91);
  window.setTxtNice("45000");
  EXPECT_EQ(window.txtNice(), "32000");
  EXPECT_EQ(timer->interval(), 1455);
  EXPECT_EQ(ReadIniValue(gIniPath, "performance", "interval"), "32000");
}

TEST(frmOrvantaServer, ControlsCarryTheirNames) {
  frmOrvantaServer window;
  for (const char* name : {"lstLog", "lstUsers", "lblCurrent", "lblInfo", "lblNumScans",
                           "lblUserInfo", "txtNice", "chkShowScans", "timerServer"})
    EXPECT_NE(window.findChild<QObject*>(name), nullptr) << name;
  window.lstLog().AddItem("line");
  EXPECT_EQ(window.lstLog().Count(), 1u);
}

}  // namespace
