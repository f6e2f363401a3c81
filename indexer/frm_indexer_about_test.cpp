// The window offscreen: the automatic run, the switch to manual mode by a
// click anywhere, and the buttons, whose boxes a scripted dialog service
// answers.
#include "indexer/frm_indexer_about.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>

#include "indexer/indexer_test_support.h"
#include "platform/dialogs.h"

namespace {

using indexer_testing::IndexerInstallation;
using indexer_testing::kTypicalIndex;
using indexer_testing::WriteTypicalDataFolder;
using testing_support::Exists;
using testing_support::WriteFile;

// Each test gets a fresh installation with a typical data folder, a scripted dialog service, and
// the window loaded and shown.
class frmIndexerAboutTest : public ::testing::Test {
 public:
  frmIndexerAboutTest() {
    WriteTypicalDataFolder(install.data);
    window.Form_Load();
    window.show();
  }

  template <typename Widget>
  Widget* Control(const char* name) {
    // A missing control records a failure but returns null instead of stopping the test, so
    // callers that dereference must expect it.
    auto* control = window.findChild<Widget*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QTimer* timerStart() { return Control<QTimer>("timerStart"); }
  QLabel* Label2() { return Control<QLabel>("Label2"); }
  // Both modes need both signs. A half switch, such as a stopped timer with Label2 still visible,
  // fails both checks.
  bool InAutomaticMode() { return timerStart()->isActive() && Label2()->isVisible(); }
  bool InManualMode() { return !timerStart()->isActive() && !Label2()->isVisible(); }

  // Sends a press and then a release at (2,2) straight to the widget, so the handlers run before
  // Click returns. The window acts only on the release.
  static void Click(QWidget* widget) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }

  // Members are built in this order, so the scripted dialogs are in place before the window exists
  // and outlive it.
  IndexerInstallation install;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scoped{dialogs};
  frmIndexerAbout window;
};

TEST_F(frmIndexerAboutTest, ControlsCarryTheirNamesAndCaptions) {
  EXPECT_EQ(window.windowTitle(), "Indexer - Server side");
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {
      {"cmdManual_0", "Create List of Data Files"},
      {"cmdManual_1", "Create List of Keywords"},
      {"cmdExit", "Exit"},
  };
  for (const auto& button : buttons) {
    if (auto* control = Control<QPushButton>(button.name)) {
      EXPECT_EQ(control->text(), button.caption);
    }
  }
  EXPECT_EQ(Label2()->text(), "AUTOMATIC MODE - Click Anywhere for Manual mode");
  EXPECT_EQ(Control<QLabel>("Label1")->text(),
            "This program is used by the server to index data. It is called from the server when "
            "a new datafile is changed");
  EXPECT_NE(Control<QLabel>("Image1"), nullptr);
}

TEST_F(frmIndexerAboutTest, LoadingShowsTheVersionLogsAndStartsTheAutomaticRun) {
  EXPECT_EQ(Control<QLabel>("lblVersion")->text().toStdString(),
            "Indexer\n" + std::to_string(platform::VersionMajor()) + "." +
                std::to_string(platform::VersionMinor()) + " (build " +
                std::to_string(platform::VersionRevision()) + ")");
  const auto log = install.LogLines("Indexer.log");
  // Loading writes exactly one log line.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].ends_with(",Indexer started")) << log[0];
  EXPECT_EQ(timerStart()->interval(), 4000);
  EXPECT_TRUE(InAutomaticMode());
}

TEST_F(frmIndexerAboutTest, TheFirstTickIndexesAndEndsTheProgram) {
  // Calls the tick directly rather than waiting 4,000 ms.
  window.timerStart_Timer();
  EXPECT_EQ(install.IndexLines(), kTypicalIndex);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(timerStart()->isActive());
  // The automatic run shows no boxes.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(frmIndexerAboutTest, EveryKindOfClickSwitchesToManualMode) {
  const struct {
    const char* what;
    std::function<void(frmIndexerAboutTest&)> click;
  } clicks[] = {
      {"RunManually", [](frmIndexerAboutTest& t) { t.window.RunManually(); }},
      {"Form_Click", [](frmIndexerAboutTest& t) { t.window.Form_Click(); }},
      {"Label1_Click", [](frmIndexerAboutTest& t) { t.window.Label1_Click(); }},
      {"Label2_Click", [](frmIndexerAboutTest& t) { t.window.Label2_Click(); }},
      {"cmdExit_MouseDown", [](frmIndexerAboutTest& t) { t.window.cmdExit_MouseDown(); }},
      {"a click on the window", [](frmIndexerAboutTest& t) { Click(&t.window); }},
      {"a click on Label1", [](frmIndexerAboutTest& t) { Click(t.Control<QLabel>("Label1")); }},
      {"a click on Label2", [](frmIndexerAboutTest& t) { Click(t.Label2()); }},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    // Automatic mode is restored before each case so every kind of click starts from the same
    // state.
    timerStart()->start();
    Label2()->show();
    ASSERT_TRUE(InAutomaticMode());
    c.click(*this);
    EXPECT_TRUE(InManualMode());
    EXPECT_TRUE(window.isVisible());
  }
  // No click alone builds an index.
  EXPECT_FALSE(Exists(install.IndexFile()));
}

TEST_F(frmIndexerAboutTest, TheDataFilesButtonWorksAnyNumberOfTimes) {
  const std::string finished = "Finished Creating list of Data Files in \r\n" + gIndexPath;
  window.cmdManual_Click(0);
  EXPECT_TRUE(InManualMode());
  EXPECT_EQ(install.IndexLines(), kTypicalIndex);

  // A file added between presses shows that the list is rebuilt each time, in listing order after
  // d200311.bob.
  WriteFile(install.data + "D200401.ANN", "x");
  // click() goes through the connected signal rather than calling the handler directly.
  Control<QPushButton>("cmdManual_0")->click();
  EXPECT_EQ(install.IndexLines(),
            (std::vector<std::string>{"D200310.ANN", "d200311.bob", "D200401.ANN"}));

  ASSERT_EQ(dialogs.messages.size(), 2u);
  for (const auto& box : dialogs.messages) {
    EXPECT_EQ(box.text, finished);
    EXPECT_EQ(box.title, "Diary Indexing");
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_EQ(box.buttons, platform::Buttons::OK);
  }
  EXPECT_TRUE(window.isVisible());
}

TEST_F(frmIndexerAboutTest, TheKeywordsButtonSaysItIsNotThereYet) {
  // Two presses give two boxes and still write no keyword file.
  for (int time = 0; time < 2; ++time) Control<QPushButton>("cmdManual_1")->click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Not Yet Implemented - create keyword list " + install.data + "keyword.lis");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::OK);
  EXPECT_TRUE(InManualMode());
  EXPECT_FALSE(Exists(install.data + "keyword.lis"));
  EXPECT_FALSE(Exists(install.IndexFile()));
}

TEST_F(frmIndexerAboutTest, AFailedIndexEndsTheProgramWithoutABox) {
  // An empty data path makes the data-file list fail. The failure is logged once to svr_error.log
  // and closes the window.
  install.UseDataPath("");
  window.cmdManual_Click(0);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(install.LogLines("svr_error.log").size(), 1u);
}

TEST_F(frmIndexerAboutTest, ExitClosesTheWindowAfterSwitchingToManualMode) {
  auto* exit = Control<QPushButton>("cmdExit");
  // click() emits pressed before clicked, so manual mode is set before the window closes and no
  // index is written.
  exit->click();  // pressed, then clicked
  EXPECT_FALSE(timerStart()->isActive());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(Exists(install.IndexFile()));
}

}  // namespace
