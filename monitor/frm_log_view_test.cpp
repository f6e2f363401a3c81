// The log-file viewer offscreen on a small folder of logs.
#include "monitor/frm_log_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>

#include "monitor/log_views.h"
#include "monitor/monitor_test_support.h"
#include "platform/files.h"

namespace {

using testing_support::Exists;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Each test gets a temporary folder holding svr_req.log with 150 dated lines, Monitor.log with one
// old line and one of today's, the uninstaller's log, Upper.LOG with one of today's lines, and
// three names the list must leave out: notes.txt, .hidden.log and the folder folder.log.
class LogViewTest : public ::testing::Test {
 protected:
  LogViewTest() {
    std::string lines;
    // Every line carries the fixed date 20030816, so today's view finds none of them.
    for (int i = 1; i <= 150; ++i) lines += "20030816,09:15:02,line " + std::to_string(i) + "\r\n";
    WriteFile(logs / "svr_req.log", lines);
    // The body runs after all members are initialised, so logs and key, declared below, are ready
    // here.
    WriteFile(logs / "Monitor.log", "20030815,23:00:00,Monitor,ann,PC1,old\r\n" + key +
                                        ",09:15:02,Monitor,ann,PC1,new\r\n");
    WriteFile(logs / "ST6UNST.LOG", "uninstall\r\n");
    WriteFile(logs / "Upper.LOG", key + ",10:00:00,upper\r\n");
    WriteFile(logs / "notes.txt", "not a log");
    WriteFile(logs / ".hidden.log", "left out");
    std::filesystem::create_directory(logs / "folder.log");
  }

  // The viewer as the monitor opens it.
  std::unique_ptr<frmLogView> Opened() {
    auto viewer = std::make_unique<frmLogView>();
    // The unique_ptr owns the viewer, so deleting on close is turned off to keep a close from
    // freeing it a second time.
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->setFolder(logs.path());
    return viewer;
  }
  static void Select(frmLogView& viewer, const QString& name) {
    const auto found = viewer.fileLogs->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    viewer.fileLogs->setCurrentItem(found[0]);  // runs fileLogs_Click
  }
  static std::string Shown(const frmLogView& viewer) {
    return viewer.txtLogFile->toPlainText().toStdString();
  }
  static std::vector<std::string> Listed(const frmLogView& viewer) {
    std::vector<std::string> names;
    for (int i = 0; i < viewer.fileLogs->count(); ++i)
      names.push_back(viewer.fileLogs->item(i)->text().toStdString());
    return names;
  }
  static std::vector<std::vector<std::string>> Facts(const frmLogView& viewer) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < viewer.lvStats->topLevelItemCount(); ++i)
      rows.push_back({viewer.lvStats->topLevelItem(i)->text(0).toStdString(),
                      viewer.lvStats->topLevelItem(i)->text(1).toStdString()});
    return rows;
  }
  static QPoint AtRow(const frmLogView& viewer, int row) {
    // The centre of the row's rectangle, in viewport coordinates, which is the frame RightClick
    // expects.
    return viewer.fileLogs->visualItemRect(viewer.fileLogs->item(row)).center();
  }
  static void RightClick(frmLogView& viewer, QPoint at) {
    // Sent straight to the viewport, so it passes through the viewer's event filter as a real
    // press would.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewer.fileLogs->viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.fileLogs->viewport(), &press);
  }

  TempFolder logs;
  const DayKey today = todaysKey(vb::DateTime::Now());
  // The compact key is the form the log lines start with, eight characters such as 20030815.
  const std::string key = today.compact;
  // Records each message box and gives back queued answers; scope installs it for the life of the
  // fixture.
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
};

TEST_F(LogViewTest, OpensOnTheFolderWithItsLogFilesOnly) {
  frmLogView fresh;
  // A viewer built without setFolder shows the root folder and the first view.
  EXPECT_EQ(fresh.txtPath->text(), "/");
  EXPECT_EQ(fresh.windowTitle(), "LogFile Viewer");
  EXPECT_TRUE(fresh.optView[kViewContents]->isChecked());
  EXPECT_EQ(fresh.lblLogFile->text(), "No Log File displayed");
  EXPECT_EQ(fresh.lvStats->headerItem()->text(0), "Item");
  EXPECT_EQ(fresh.lvStats->headerItem()->text(1), "Details");
  // 1500 and 5000 twips at fifteen twips to a pixel.
  EXPECT_EQ(fresh.lvStats->columnWidth(0), 100);
  EXPECT_EQ(fresh.lvStats->columnWidth(1), 333);
  EXPECT_TRUE(fresh.txtLogFile->isReadOnly());

  auto viewer = Opened();
  // Sorted without regard to case, with notes.txt, .hidden.log and the folder folder.log left out.
  EXPECT_EQ(Listed(*viewer),
            (std::vector<std::string>{"Monitor.log", "ST6UNST.LOG", "svr_req.log", "Upper.LOG"}));
}

TEST_F(LogViewTest, ClickingAFileShowsItsFactsAndTheChosenView) {
  auto viewer = Opened();
  Select(*viewer, "Monitor.log");
  EXPECT_EQ(viewer->lblFullFileName->text().toStdString(), logs / "Monitor.log");
  EXPECT_EQ(viewer->lblLogFile->text(), "Displaying all of Monitor.log");
  // CR LF line ends show as single line breaks.
  EXPECT_EQ(Shown(*viewer),
            "20030815,23:00:00,Monitor,ann,PC1,old\n" + key + ",09:15:02,Monitor,ann,PC1,new\n");
  const auto facts = Facts(*viewer);
  ASSERT_EQ(facts.size(), 4u);
  EXPECT_EQ(facts[0], (std::vector<std::string>{"File Name", "Monitor.log"}));
  EXPECT_EQ(facts[1], (std::vector<std::string>{"Path", logs.path()}));
  // Two lines of 37 characters plus CR LF each: 2 × 39 = 78.
  EXPECT_EQ(facts[2], (std::vector<std::string>{"File Size", "78 Bytes"}));
  // The date depends on when the file was written, so only the label is checked.
  EXPECT_EQ(facts[3][0], "Date Last Modifed");

  viewer->optView[kTodaysEntries]->click();
  // Only the line that starts with today's key is kept.
  EXPECT_EQ(Shown(*viewer), key + ",09:15:02,Monitor,ann,PC1,new\n");
  EXPECT_EQ(viewer->lblLogFile->text(), "Today's Entries of Monitor.log");

  Select(*viewer, "svr_req.log");
  // Selecting a file keeps the chosen view, and no line of svr_req.log is dated today.
  EXPECT_EQ(Shown(*viewer), "");
  EXPECT_EQ(viewer->lblLogFile->text(), "Today's Entries of svr_req.log");
  viewer->optView[kFirstLines]->click();
  EXPECT_EQ(viewer->txtLogFile->blockCount(),
            101);  // 100 lines and the empty one after the last end
  EXPECT_TRUE(Shown(*viewer).ends_with("line 100\n"));
  EXPECT_EQ(viewer->lblLogFile->text(), "First 100 lines of svr_req.log");
}

TEST_F(LogViewTest, AllFilesShowsTodaysLinesOfEveryListedFileAndAClickGoesBackToOne) {
  auto viewer = Opened();
  // With no entry selected the all-files view still runs.
  viewer->optView[kAllTodaysEntries]->click();
  EXPECT_EQ(viewer->lblLogFile->text(), "Displaying Today's Entries from All Logfiles");
  const std::string frame(56, '-');
  std::string expected;
  for (const char* name : {"Monitor.log", "ST6UNST.LOG", "svr_req.log", "Upper.LOG"}) {
    // Each listed file gets a frame of 56 dashes around its full path, then its lines from today,
    // then an empty line, even when it has no lines from today.
    expected += frame + "\n" + (logs / name) + "\n" + frame + "\n";
    if (std::string(name) == "Monitor.log") expected += key + ",09:15:02,Monitor,ann,PC1,new\n";
    if (std::string(name) == "Upper.LOG") expected += key + ",10:00:00,upper\n";
    expected += "\n";
  }
  EXPECT_EQ(Shown(*viewer), expected);

  Select(*viewer, "Upper.LOG");
  // Choosing a file from the all-files view moves the option to today's entries of that one file.
  EXPECT_TRUE(viewer->optView[kTodaysEntries]->isChecked());
  EXPECT_EQ(Shown(*viewer), key + ",10:00:00,upper\n");
  EXPECT_EQ(viewer->lblLogFile->text(), "Today's Entries of Upper.LOG");
}

// The program log object dates its lines "yyyy-mm-dd"; before, none of them showed.
TEST_F(LogViewTest, TodaysEntriesOfTheProgramLogsShow) {
  // Two of the three lines count as today's: one with today's dashed date and a space after each
  // comma, one with the compact key and a four-digit time; the dashed line from the 15th does not.
  const std::string todays = today.dashed + ", 09:15:02, PC1, ann, Server started";
  WriteFile(logs / "OrvantaServer.log", "2003-08-15, 23:00:00, PC1, ann, old\r\n" + todays +
                                            "\r\n" + key + ",0916,ann,PC1,named\r\n");
  // Opened after the file is written, so the list includes it.
  auto viewer = Opened();
  viewer->optView[kTodaysEntries]->click();
  Select(*viewer, "OrvantaServer.log");
  EXPECT_EQ(Shown(*viewer), todays + "\n" + key + ",0916,ann,PC1,named\n");

  viewer->optView[kAllTodaysEntries]->click();
  const std::string frame(56, '-');
  EXPECT_NE(Shown(*viewer).find(frame + "\n" + (logs / "OrvantaServer.log") + "\n" + frame + "\n" +
                                todays + "\n" + key + ",0916,ann,PC1,named\n\n"),
            std::string::npos)
      << Shown(*viewer);
}

TEST_F(LogViewTest, AFileThatVanishedShowsNothingAndTheZeroDate) {
  auto viewer = Opened();
  std::filesystem::remove(logs / "Monitor.log");
  // The entry is still listed although its file is gone.
  Select(*viewer, "Monitor.log");
  // Each fact is empty, the size reads " Bytes" and the date shows the zero date.
  EXPECT_EQ(Facts(*viewer), (std::vector<std::vector<std::string>>{
                                {"File Name", ""},
                                {"Path", ""},
                                {"File Size", " Bytes"},
                                {"Date Last Modifed", "Sat, 30-Dec-1899 00:00:00"}}));
  EXPECT_EQ(Shown(*viewer), "");
  // This label writes file in small letters, unlike the one shown at start.
  EXPECT_EQ(viewer->lblLogFile->text(), "No Log file displayed");
  EXPECT_EQ(viewer->lblFullFileName->text(), "");
}

// Before, the facts, the views, Open and Delete joined txtPath's text with
// the entry of a list that showed another folder.
TEST_F(LogViewTest, TheListsFolderNamesTheFileWhateverTxtPathSays) {
  TempFolder other;
  WriteFile(other / "Monitor.log", "another folder's log\r\n");
  auto viewer = Opened();
  // txtPath now names the other folder, but the list still shows logs.
  viewer->txtPath->setText(QString::fromStdString(other.path()));
  Select(*viewer, "Monitor.log");
  EXPECT_EQ(viewer->lblFullFileName->text().toStdString(), logs / "Monitor.log");
  // The text shown comes from logs, not from the other folder's file.
  EXPECT_NE(Shown(*viewer).find("PC1,old"), std::string::npos);

  dialogs.QueueAnswer(platform::Answer::OK);
  // The confirmation names the file in the list's folder.
  viewer->mnuLogDelete_Click();
  EXPECT_EQ(dialogs.messages.back().text,
            "Do you want to delete the logfile\r\n" + logs / "Monitor.log");
  EXPECT_FALSE(Exists(logs / "Monitor.log"));
  EXPECT_TRUE(Exists(other / "Monitor.log"));
  // Refresh reads txtPath's folder.
  EXPECT_EQ(viewer->fileLogsPath(), other.path());
  EXPECT_EQ(Listed(*viewer), std::vector<std::string>{"Monitor.log"});
}

TEST_F(LogViewTest, DeleteAsksFirstAndNeverDeletesTheUninstallLog) {
  auto viewer = Opened();
  Select(*viewer, "ST6UNST.LOG");
  // Refused outright: one critical message and no OK/Cancel question.
  viewer->mnuLogDelete_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Cannot delete this logfile");
  EXPECT_EQ(dialogs.messages[0].text,
            "This is a system file which is required for the uninstall procedure.");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Critical);
  EXPECT_TRUE(Exists(logs / "ST6UNST.LOG"));

  // Only that spelling is the uninstaller's.
  WriteFile(logs / "st6unst.log", "mine\r\n");
  viewer->cmdRefresh_Click();
  Select(*viewer, "st6unst.log");
  // Cancel keeps the file; the question carries the Deleting Logfile title and OK/Cancel buttons.
  dialogs.QueueAnswer(platform::Answer::Cancel);
  viewer->mnuLogDelete_Click();
  EXPECT_EQ(dialogs.messages.back().title, "Deleting Logfile");
  EXPECT_EQ(dialogs.messages.back().buttons, platform::Buttons::OKCancel);
  EXPECT_TRUE(Exists(logs / "st6unst.log"));
  dialogs.QueueAnswer(platform::Answer::OK);
  viewer->mnuLogDelete_Click();
  // After OK the file is gone, the capital-letter log stays, and the refresh clears the label and
  // the facts.
  EXPECT_FALSE(Exists(logs / "st6unst.log"));
  EXPECT_TRUE(Exists(logs / "ST6UNST.LOG"));
  EXPECT_EQ(viewer->lblLogFile->text(), "No Log File displayed");
  EXPECT_EQ(Facts(*viewer).size(), 0u);
}

TEST_F(LogViewTest, ARightClickBelowTheFilesWithNothingSelectedShowsNoMenu) {
  auto viewer = Opened();
  viewer->show();
  // Item 3 is the last of the four rows; the ASSERT makes sure a point 10 pixels below it still
  // lies inside the viewport.
  const QRect rows = viewer->fileLogs->visualItemRect(viewer->fileLogs->item(3));
  ASSERT_LT(rows.bottom() + 10, viewer->fileLogs->viewport()->height());
  RightClick(*viewer, QPoint(rows.center().x(), rows.bottom() + 10));
  // No item is under the pointer and none is selected, so fileLogs_MouseDown shows no menu.
  EXPECT_FALSE(viewer->mnuLogFile->isVisible());
  EXPECT_TRUE(viewer->fileLogs->selectedItems().isEmpty());
  const auto entries = viewer->mnuLogFile->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), "&Open this File");
  EXPECT_EQ(entries[1]->text(), "&Delete this Logfile");
}

// Before, the menu acted on the file selected earlier, whichever was under the pointer.
TEST_F(LogViewTest, ARightClickChoosesTheFileUnderThePointerForTheMenu) {
  auto viewer = Opened();
  viewer->show();
  Select(*viewer, "Monitor.log");
  // Row 2 of the sorted list is svr_req.log.
  RightClick(*viewer, AtRow(*viewer, 2));
  EXPECT_TRUE(viewer->mnuLogFile->isVisible());
  ASSERT_EQ(viewer->fileLogs->selectedItems().size(), 1);
  EXPECT_EQ(viewer->fileLogs->selectedItems()[0]->text(), "svr_req.log");
  // The right click reselects, so the facts follow to svr_req.log.
  EXPECT_EQ(Facts(*viewer)[0], (std::vector<std::string>{"File Name", "svr_req.log"}));
  dialogs.QueueAnswer(platform::Answer::Cancel);
  // Triggering the menu's delete action asks about svr_req.log; the queued Cancel keeps it.
  viewer->mnuLogDelete->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Do you want to delete the logfile\r\n" + logs / "svr_req.log");
  viewer->mnuLogFile->hide();

  // On the file already selected the selection stays, and so does the view.
  viewer->optView[kFirstLines]->click();
  // Right-clicking the row that is already selected leaves the first-lines view in place.
  RightClick(*viewer, AtRow(*viewer, 2));
  EXPECT_TRUE(viewer->mnuLogFile->isVisible());
  EXPECT_EQ(viewer->lblLogFile->text(), "First 100 lines of svr_req.log");
  viewer->mnuLogFile->hide();
}

TEST_F(LogViewTest, OpenHandsTheFileToTheDesktopsOpener) {
  // A script in a temporary folder, first on PATH under the opener's name, appends its arguments
  // to a file named opened.
  TempFolder bin;
  const std::string opener = bin / "xdg-open";
  WriteFile(opener, "#!/bin/sh\necho \"$*\" >> '" + (bin / "opened") + "'\n");
  // owner_all includes execute permission, so the script can be run.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
  auto viewer = Opened();
  Select(*viewer, "Upper.LOG");
  viewer->mnuLogOpen_Click();
  // PATH is put back once the call returns.
  setenv("PATH", path.c_str(), 1);
  // The shell makes the file before it writes the line.
  EXPECT_TRUE(WaitUntil([&] { return testing_support::ReadFile(bin / "opened").ends_with("\n"); }));
  // The script's line is the chosen file's full path alone.
  EXPECT_EQ(testing_support::ReadFile(bin / "opened"), (logs / "Upper.LOG") + "\n");
  // No message box was shown.
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
