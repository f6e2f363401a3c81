// The about window offscreen: its texts, its buttons, and the OK button gone
// while a search runs.
#include "frm_gatherer_about.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/program.h"
#include "qtplatform/qt_text.h"
#include "search_test_support.h"

namespace {

// Finds a child by the object name the constructor gave it through named(). A misspelt name gives
// nullptr.
template <typename Widget>
Widget* Control(QWidget& window, const char* name) {
  return window.findChild<Widget*>(name);
}

std::string Text(QLabel* label) { return fromQString(label->text()); }

TEST(frmGathererAboutTest, ShowsTheVersionAndTheUsage) {
  frmGathererAbout window;
  window.Form_Load();
  EXPECT_EQ(window.windowTitle(), "Gatherer - Server side");
  // The version label is the program name, a line break, then major.minor and the build number in
  // brackets.
  EXPECT_EQ(Text(Control<QLabel>(window, "lblVersion")),
            "Gatherer\n" + std::to_string(platform::VersionMajor()) + "." +
                std::to_string(platform::VersionMinor()) + " (build " +
                std::to_string(platform::VersionRevision()) + ")");
  EXPECT_EQ(Text(Control<QLabel>(window, "Label2")),
            "Usage : \n"
            "     Gatherer [fileCriteria], [fileOutput], [fileConfirm]\n"
            "\n"
            " where\n"
            "   [fileCriteria] = file containing search criteria \n"
            "   [fileOutput] = file containing the found results\n"
            "   [fileConfirm] = file telling client results are ready\n");
  EXPECT_NE(Control<QLabel>(window, "Label1"), nullptr);
  EXPECT_NE(Control<QLabel>(window, "Image1"), nullptr);
  EXPECT_EQ(Control<QPushButton>(window, "cmdTest")->text(), "TEST");
  EXPECT_EQ(Control<QPushButton>(window, "cmdExit")->text(), "OK");
}

TEST(frmGathererAboutTest, StartedByHandItShowsBothButtonsUntilOKCloses) {
  search_test::SearchInstallation install;
  frmGathererAbout window;
  bool bothShown = false;
  bool testOpened = false;
  // ShowModal runs its own event loop, so the checks are queued on a zero-delay timer that fires
  // once that loop is running.
  QTimer::singleShot(0, &window, [&] {
    bothShown = Control<QPushButton>(window, "cmdTest")->isVisible() &&
                Control<QPushButton>(window, "cmdExit")->isVisible();
    // TEST opens the power search modally; its Cancel returns here.
    QTimer::singleShot(0, &window, [&] {
      testOpened = QApplication::activeModalWidget() &&
                   QApplication::activeModalWidget()->objectName() == "frmOrvantaPowerSearch";
      if (testOpened)
        QApplication::activeModalWidget()->findChild<QPushButton*>("cmdCancel")->click();
    });
    // This click blocks in the power search's nested loop until the inner timer clicks its Cancel.
    // Only after that does the next line click OK.
    Control<QPushButton>(window, "cmdTest")->click();
    Control<QPushButton>(window, "cmdExit")->click();
  });
  window.ShowModal();
  EXPECT_TRUE(bothShown);
  EXPECT_TRUE(testOpened);
  // OK closed the window, which is what let ShowModal return.
  EXPECT_FALSE(window.isVisible());
}

TEST(frmGathererAboutTest, WithACommandLineTheWindowHasNoOKButton) {
  search_test::SearchInstallation install;
  frmGathererAbout window;
  const std::string folder = install.UserFolder("Ann");
  // Main takes the three comma-separated paths, runs the server search with this window shown
  // while searching, returns 0 and writes the confirmation file.
  EXPECT_EQ(Main(folder + "REQUEST.TXT_IN_PROGRESS, " + folder + "RESULTS.TXT, " + folder +
                     "RESULTS.TXT.OK",
                 &window),
            0);
  // Unlike ShowModal, the window is still up after Main returns.
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(Control<QPushButton>(window, "cmdTest")->isVisible());
  EXPECT_FALSE(Control<QPushButton>(window, "cmdTest")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(window, "cmdExit")->isVisible());
  EXPECT_EQ(search_test::ReadFile(folder + "RESULTS.TXT.OK"), "Whew\r\n");
}

}  // namespace
