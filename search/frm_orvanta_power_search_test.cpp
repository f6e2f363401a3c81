// The power-search window offscreen on a search installation: the criteria
// it writes, the search it runs in the program folder, and the results it
// opens through a stand-in xdg-open that records its argument.
#include "frm_orvanta_power_search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frm_date_generator.h"
#include "frm_search_advanced_options.h"
#include "log/modlog.h"
#include "platform/dialogs.h"
#include "qtplatform/qt_text.h"
#include "search_test_support.h"

namespace {

using search_test::Block;
using search_test::DataHeader;
using search_test::Exists;
using search_test::ReadFile;
using search_test::Record;
using search_test::WriteFile;

// The lines of a text, each without its CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
  // A last piece with no '\n' is dropped, so a half-written final line is not counted. For
  // example, "a\r\nb\nc" gives {"a", "b"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// xdg-open's place taken, first on PATH, by a script that appends its
// argument to a file.
class StandInOpener {
 public:
  // PATH is saved, as an empty string if it was unset, so the destructor can restore it.
  StandInOpener() : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    const std::string script = folder / "xdg-open";
    // The script appends its first argument and a newline to opened.txt, one line per launch.
    // printf '%s' writes the path as it is.
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    // owner_all lets the test's own user run the script.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    // The temporary folder goes first on PATH, so a lookup of xdg-open finds the script before any
    // installed one.
    setenv("PATH", (folder.path() + ":" + oldPath_).c_str(), 1);
  }
  ~StandInOpener() { setenv("PATH", oldPath_.c_str(), 1); }

  // The arguments it was started with, once there are count of them.
  std::vector<std::string> Opened(std::size_t count) const {
    // The script may write after LaunchProgram returns, so the file is polled every 5 ms for up to
    // 30 seconds. On timeout, the lines read so far are returned and the caller's comparison
    // fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> lines;
    for (;;) {
      lines = Lines(ReadFile(opened));
      if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // folder is declared before opened, so it already exists when opened is built from it.
  testing_support::TempFolder folder;
  const std::string opened = folder / "opened.txt";

 private:
  std::string oldPath_;
};

// Each test gets October 2003 data files for Ann, Bob and Joanne with an index, the module log as
// program log, scripted dialogs and the opener. All members are built before the constructor body
// writes the files.
class PowerSearchTest : public ::testing::Test {
 protected:
  PowerSearchTest() {
    // The program log points at moduleLog only while the fixture lives and is reset in the
    // destructor, so nothing later logs through a destroyed object.
    setProgramLog(&moduleLog);
    install.PutDataFile("D200310.Ann", Record("20031015", "Test drive") + "\r\n" +
                                           Record("20031016", "Dentist") + "\r\n");
    install.PutDataFile("D200310.Bob", Record("20031020", "Report tests") + "\r\n");
    install.PutDataFile("D200310.Joanne", Record("20031021", "test") + "\r\n");
    install.WriteIndex({"D200310.Ann", "D200310.Bob", "D200310.Joanne"});
    // ALL_DATA.TXT holds known text so each test can check that the search leaves it untouched.
    WriteFile(install.users + "ALL_DATA.TXT", "an older copy\r\n");
  }
  ~PowerSearchTest() override { setProgramLog(nullptr); }

  std::string SearchLog() const { return ReadFile(install.program / "search.log"); }
  // One search for "test" over the two ticked users: Ann's "Test drive" and Bob's "Report tests",
  // each under its file's header. Dentist does not match, and Joanne's file is not searched
  // because she is unticked.
  std::string Blocks() const {
    return Block(DataHeader(install.DataFile("D200310.Ann")),
                 Record("20031015", "Test drive") + "\r\n") +
           Block(DataHeader(install.DataFile("D200310.Bob")),
                 Record("20031020", "Report tests") + "\r\n");
  }

  search_test::SearchInstallation install;
  ModuleLog moduleLog;
  StandInOpener opener;
  platform::ScriptedDialogs dialogs;
  // scope puts dialogs in place for the test. It is declared after dialogs, so it is destroyed
  // first.
  platform::ScopedDialogs scope{dialogs};
  const std::string results = install.program / "RESULTS.TXT";
  const std::string confirmation = install.program / "RESULTS.TXT.OK";
  const std::string criteria = install.program / "REQUEST.TXT";
};

std::string Text(const QLineEdit* box) { return fromQString(box->text()); }

TEST_F(PowerSearchTest, OpensWithItsStartValues) {
  frmOrvantaPowerSearch window;
  EXPECT_EQ(window.windowTitle(), "Power Search Orvanta");
  EXPECT_EQ(Text(window.txtSearch), "test");
  EXPECT_TRUE(window.optDate[1]->isChecked());
  EXPECT_EQ(window.dtpickSearch[0]->date(), QDate::currentDate().addDays(-30));
  EXPECT_EQ(window.dtpickSearch[1]->date(), QDate::currentDate().addDays(30));
  EXPECT_EQ(fromQString(window.dtpickSearch[0]->displayFormat()), "dd-MMM-yyyy");
  EXPECT_EQ(window.cmbEventType->count(), 3);
  EXPECT_EQ(fromQString(window.cmbEventType->currentText()), "All Events");
  EXPECT_EQ(window.cmbLocations->count(), 4);
  EXPECT_EQ(window.lstReference->count(), 4);
  EXPECT_EQ(fromQString(window.cmdTest->text()), "T  E  S  T");
  // Three users: the first two are ticked, as ListUsers writes them.
  ASSERT_EQ(window.lvUsers->topLevelItemCount(), 3);
  EXPECT_EQ(fromQString(window.lvUsers->headerItem()->text(0)), "Users Name");
  EXPECT_EQ(window.lvUsers->topLevelItem(2)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(Text(window.txtUsers), "Ann  , Bob  , ");
}

TEST_F(PowerSearchTest, TicksTheFirstSecondAndFourthUser) {
  // The cases: one user ticks only position 0; five users tick positions 0, 1 and 3 (Dee); no
  // users leave nothing to tick and an empty box.
  struct Case {
    std::vector<std::string> users;
    std::string ticked;
  } cases[] = {
      {{"Ann"}, "Ann  , "},
      {{"Ann", "Bob", "Cy", "Dee", "Eve"}, "Ann  , Bob  , Dee  , "},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The window is built after other, so its Form_Load lists other's users.
    search_test::SearchInstallation other(c.users);
    frmOrvantaPowerSearch window;
    EXPECT_EQ(Text(window.txtUsers), c.ticked);
  }
}

TEST_F(PowerSearchTest, TicksRebuildTheUsersAndReferences) {
  frmOrvantaPowerSearch window;
  // Each setCheckState emits itemChanged, so txtUsers is rebuilt after every tick without a direct
  // call.
  window.lvUsers->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  window.lvUsers->topLevelItem(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Text(window.txtUsers), "Bob  , Joanne  , ");
  for (int i = 0; i < 3; ++i) window.lvUsers->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Text(window.txtUsers), "");
  window.lstReference->item(0)->setCheckState(Qt::Checked);
  window.lstReference->item(2)->setCheckState(Qt::Checked);
  EXPECT_EQ(Text(window.txtReference), "Work, Meeting, ");
}

TEST_F(PowerSearchTest, OKSearchesAfreshAndOpensTheResults) {
  // Earlier results and criteria are put in place to show that OK deletes both before searching.
  WriteFile(results, "an earlier answer\r\n");
  WriteFile(criteria, "[search]\r\ndetail=older\r\n");
  frmOrvantaPowerSearch window;
  window.cmdOK_Click();
  EXPECT_EQ(ReadFile(results), Blocks());
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
  // REQUEST.TXT is gone after the search even though runSearch wrote it.
  EXPECT_FALSE(Exists(criteria));
  EXPECT_EQ(opener.Opened(1), std::vector<std::string>{results});
  const std::string log = SearchLog();
  // Any Date gives the range 19800101 to 29991231, usrs lists the two ticked users, and refText is
  // empty because no reference is ticked.
  EXPECT_NE(log.find(",Pimlog got request = det=test sd=19800101 ed=29991231 usrs=Ann  , Bob  , "
                     "refText=\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadFile(install.users + "ALL_DATA.TXT"), "an older copy\r\n");
  EXPECT_TRUE(dialogs.messages.empty());
  // 0 is QDialog::Rejected, the value before any accept or reject, so cmdOK_Click did not end the
  // dialog.
  EXPECT_EQ(window.result(), 0) << "the window stays open";
}

TEST_F(PowerSearchTest, TestAddsToTheResultsAndOpensThem) {
  frmOrvantaPowerSearch window;
  window.cmdOK_Click();
  window.cmdTest_Click();
  // Each TEST adds one more copy of the blocks after the copy OK wrote.
  EXPECT_EQ(ReadFile(results), Blocks() + Blocks());
  window.cmdTest_Click();
  EXPECT_EQ(ReadFile(results), Blocks() + Blocks() + Blocks());
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
  EXPECT_FALSE(Exists(criteria));
  // Three launches, one each after OK and the two TESTs, all opening the same results file.
  EXPECT_EQ(opener.Opened(3), (std::vector<std::string>{results, results, results}));
  EXPECT_EQ(ReadFile(install.users + "ALL_DATA.TXT"), "an older copy\r\n");
  // OK after the TESTs deletes the results, so there is one copy again.
  window.cmdOK_Click();
  EXPECT_EQ(ReadFile(results), Blocks());
}

TEST_F(PowerSearchTest, TheDateOptionsDecideTheRange) {
  struct Case {
    int option;
    std::string range;
  } cases[] = {
      {0, "sd=20031001 ed=20031031"},
      {1, "sd=19800101 ed=29991231"},
      {2, "sd=20031001 ed=20031031"},
  };
  // Option 0 and option 2 both give 1 to 31 October 2003 with the pickers on those days; option 1
  // gives the fixed wide range.
  for (const Case& c : cases) {
    frmOrvantaPowerSearch window;
    window.optDate[c.option]->setChecked(true);
    window.dtpickSearch[0]->setDate(QDate(2003, 10, 1));
    window.dtpickSearch[1]->setDate(QDate(2003, 10, 31));
    window.cmdOK_Click();
    std::string request;
    // All passes share one search.log, so the last request line belongs to this pass.
    for (const std::string& line : Lines(SearchLog()))
      if (line.find("Pimlog got request") != std::string::npos) request = line;
    EXPECT_NE(request.find(c.range), std::string::npos) << request;
  }
}

TEST_F(PowerSearchTest, InertControlsChangeNothing) {
  frmOrvantaPowerSearch window;
  window.chkCase->setChecked(true);
  window.cmbLocations->setCurrentIndex(2);
  window.cmbEventType->setCurrentIndex(1);
  window.cmdOK_Click();
  // With case, location and event type changed, the results are the same blocks, and the progress
  // bar is still 0.
  EXPECT_EQ(ReadFile(results), Blocks());
  EXPECT_EQ(window.ProgressBar1->value(), 0);
}

TEST_F(PowerSearchTest, TheAdvancedTextReplacesTheSearchText) {
  frmOrvantaPowerSearch window;
  // The advanced dialog runs modally inside cmdAdvancedText_Click, so the zero-delay timer fills
  // and closes it from within that loop.
  QTimer::singleShot(0, [] {
    auto* options = dynamic_cast<frmSearchAdvancedOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    options->txtSearch[0]->setText("drive");
    options->cmdOK_Click();
  });
  window.cmdAdvancedText_Click();
  // "drive" in the first box followed by OK gives " +drive" as the search text.
  EXPECT_EQ(Text(window.txtSearch), " +drive");

  QTimer::singleShot(0, [] {
    auto* options = dynamic_cast<frmSearchAdvancedOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    options->txtSearch[0]->setText("ignored");
    options->cmdCancel_Click();
  });
  window.cmdAdvancedText_Click();
  // Cancel leaves gAdvancedSearchText cleared, so the search text becomes empty.
  EXPECT_EQ(Text(window.txtSearch), "");
  // An empty search text returns every listed file whole.
  window.cmdOK_Click();
  // With an empty search text, Dentist is included and each block ends with an extra CR LF. Joanne
  // is still left out because she is unticked.
  EXPECT_EQ(ReadFile(results), Block(DataHeader(install.DataFile("D200310.Ann")),
                                     Record("20031015", "Test drive") + "\r\n" +
                                         Record("20031016", "Dentist") + "\r\n\r\n") +
                                   Block(DataHeader(install.DataFile("D200310.Bob")),
                                         Record("20031020", "Report tests") + "\r\n\r\n"));
  EXPECT_EQ(ReadFile(install.users + "ALL_DATA.TXT"), "an older copy\r\n");
}

TEST_F(PowerSearchTest, TheDateGeneratorGivesNothingBack) {
  frmOrvantaPowerSearch window;
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* dates = dynamic_cast<frmDateGenerator*>(QApplication::activeModalWidget());
    opened = dates != nullptr;
    // OK fills and accepts the generator, yet the window's date option, pickers and search text
    // stay as they were loaded.
    if (dates) dates->cmdOK_Click();
  });
  window.cmdDateAdvanced_Click();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(window.optDate[1]->isChecked());
  EXPECT_EQ(window.dtpickSearch[0]->date(), QDate::currentDate().addDays(-30));
  EXPECT_EQ(Text(window.txtSearch), "test");
}

}  // namespace
