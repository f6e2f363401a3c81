// The diary shell offscreen: ShutdownDiary stores the window's place in
// twips and ends the program.
#include "records/frm_diary_main99.h"

#include <gtest/gtest.h>

#include "foundation/settings_access.h"
#include "foundation/text_utils.h"
#include "platform/test_support.h"
#include "records/event_editing.h"

namespace {

using testing_support::ReadFile;

// Replaces the program's end with a counter for each test and restores the real end afterwards, so
// ShutdownDiary returns instead of exiting the test runner.
class DiaryShellTest : public ::testing::Test {
 protected:
  DiaryShellTest() {
    setDiaryEnd([this] { ++ended; });
  }
  ~DiaryShellTest() override { setDiaryEnd(nullptr); }

  // Gives the folder in which the test expects netServer.ini.
  testing_support::InstalledProgram program;
  int ended = 0;
};

TEST_F(DiaryShellTest, IsTheShellOfItsControls) {
  frmDiaryMain99 window;
  EXPECT_EQ(window.windowTitle(), "Form1");
  for (const char* name : {"lstTasks", "StatusBar1", "Label1", "Label2"})
    EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
}

// Non-negative numbers carry a leading blank, while -10 pixels is stored as "-150" with none.
// ReadIniValue returns the value with the blank trimmed.
TEST_F(DiaryShellTest, ShutdownStoresThePlaceInTwipsAndEnds) {
  struct Case {
    QRect geometry;
    std::string left, top, height, width;
  } cases[] = {
      {QRect(100, 50, 400, 300), " 1500", " 750", " 4500", " 6000"},
      {QRect(0, 0, 200, 100), " 0", " 0", " 1500", " 3000"},
      {QRect(-10, -20, 640, 480), "-150", "-300", " 7200", " 9600"},
  };
  for (const Case& c : cases) {
    frmDiaryMain99 window;
    window.setGeometry(c.geometry);
    window.ShutdownDiary();
    const std::string ini = program / "netServer.ini";
    EXPECT_EQ(ReadIniValue(ini, "display", "left"), Trim(c.left));
    const std::string expected = "[display]\r\nleft=" + c.left + "\r\ntop=" + c.top +
                                 "\r\nheight=" + c.height + "\r\nwidth=" + c.width + "\r\n";
    // The whole file is compared, so the key order and the CRLF line ends are checked too.
    EXPECT_EQ(ReadFile(ini), expected) << c.geometry.x();
  }
  // One end for each ShutdownDiary call.
  EXPECT_EQ(ended, 3);
}

TEST_F(DiaryShellTest, AMinimisedWindowEndsWithoutStoringItsPlace) {
  frmDiaryMain99 window;
  window.setGeometry(100, 50, 400, 300);
  window.setWindowState(Qt::WindowMinimized);
  window.ShutdownDiary();
  EXPECT_EQ(ended, 1);
  // A minimised window writes no file at all.
  EXPECT_FALSE(testing_support::Exists(program / "netServer.ini"));
}

TEST_F(DiaryShellTest, GetBeginningDateFollowsTheViewMode) {
  frmDiaryMain99 window;
  // gViewMode is saved and restored by hand. EXPECT_EQ does not return on failure, so the restore
  // always runs.
  const std::int16_t previous = gViewMode;
  gViewMode = 7;
  EXPECT_EQ(vb::Format(window.GetBeginningDate({2003, 8, 24}), "yyyy-mm-dd"), "2003-08-18");
  gViewMode = previous;
}

}  // namespace
