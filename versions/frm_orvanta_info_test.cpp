// The version viewer's window offscreen, in a program folder of its own: a
// built program under four names, a script under one and one program
// missing, and a netServer.ini with folders that exist and that do not. The
// handlers are called as the clicks would call them; boxes are scripted.
#include "frm_orvanta_info.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/dialogs.h"
#include "platform/vbruntime.h"
#include "qtplatform/qt_text.h"
#include "versions_test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The same colour the window uses, so text colours can be compared directly.
const QColor kRed(255, 0, 0);

// Returns one string per column the row actually has, so a row for a missing program gives a
// shorter vector.
std::vector<std::string> Texts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; i < item->columnCount(); ++i) texts.push_back(fromQString(item->text(i)));
  return texts;
}

// Waits for a file that another process writes; "" when it does not come.
// The file's content once a whole line is in it: the shell makes the file
// before it writes the line.
std::string WaitForFile(const std::string& path) {
  // Polls every 5 ms, up to 6000 times (about 30 seconds), then returns whatever the file holds,
  // which is "" if it never appeared.
  for (int i = 0; i < 6000 && !ReadFile(path).ends_with("\n"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return ReadFile(path);
}

class VersionWindowTest : public ::testing::Test {
 protected:
  VersionWindowTest() {
    versions_test::PlaceProgram("Verscope", program / "OrvantaServer");
    versions_test::PlaceProgram("Verscope", program / "outfitter");
    versions_test::PlaceProgram("Verscope", program / "Verscope.exe");
    versions_test::PlaceProgram("Verscope", program / "INDEXER");
    versions_test::StandIn(program / "Monitor");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(backup);
    WriteFile(tools, "a file, not a folder");
    // netServer.ini uses CRLF lines. Its values cover each settings case: a folder with a trailing
    // slash, one without, a folder that does not exist, an empty value and a path to a plain file.
    WriteFile(program / "netServer.ini",
              "[server]\r\ndataPath=" + data + "\r\nBackupDataPath=" +
                  backup.substr(0, backup.size() - 1) + "\r\nClientRootDataPath=" + program.path() +
                  "missing/\r\nClientToolsPath=" + tools + "\r\n[network]\r\nuserPath=\r\n");
  }

  // Every test calls this first; Form_Load shows the window and fills both lists.
  frmOrvantaInfo& Loaded() {
    window.Form_Load();
    return window;
  }
  std::string Row(int index) const {
    return fromQString(window.lvPrograms->topLevelItem(index)->text(0));
  }
  std::vector<std::string> ProgramOrder() const {
    std::vector<std::string> names;
    for (int i = 0; i < window.lvPrograms->topLevelItemCount(); ++i) names.push_back(Row(i));
    return names;
  }
  // Returns nullptr for a name not in the list, so the tests only ask for names they know are
  // listed.
  QTreeWidgetItem* ProgramRow(const std::string& name) const {
    for (int i = 0; i < window.lvPrograms->topLevelItemCount(); ++i)
      if (Row(i) == name) return window.lvPrograms->topLevelItem(i);
    return nullptr;
  }
  // The report line of a program file as the window shows it.
  std::string ReportLine(const std::string& name, const std::string& shownVersion,
                         const std::string& description) const {
    const std::string path = program / name;
    const auto size = std::filesystem::file_size(path);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(size));
    // Converts the file clock to the system clock and then to time_t, so the time can go through
    // the same vb formatting as the window's.
    const std::time_t modified = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path)));
    return name + "," + shownVersion + "," + description + "," +
           vb::Format(vb::DateTime::FromTime(modified), "yyyy-mm-dd ddd hh:mm:ss") + "," + digits +
           "," + path + ",\r\n";
  }
  // Checks that the first line is the report title followed by a day, a three-letter month, a
  // four-digit year and a time. Returns everything after that first CRLF.
  std::string Saved() {
    const std::string report = ReadFile(reportFile);
    EXPECT_TRUE(std::regex_search(
        report, std::regex("^Report on Quillmoor Softwares Orvanta program versions, created "
                           "\\d\\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{4} "
                           "\\d\\d:\\d\\d:\\d\\d\r\n")))
        << report;
    return report.substr(report.find("\r\n") + 2);
  }

  // program is declared first because data, backup, tools and reportFile are built from its path.
  // window comes last, so it is created after the dialogs are installed and destroyed before them.
  testing_support::InstalledProgram program{"Verscope"};
  const std::string data = program / "data/";
  const std::string backup = program / "backup/";
  const std::string tools = program / "tools.txt";
  const std::string reportFile = program / "report.csv";
  const std::string version = versions_test::BuildVersion();
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  frmOrvantaInfo window;
};

TEST_F(VersionWindowTest, ListsTheSettingsWithMissingFoldersInRed) {
  frmOrvantaInfo& shown = Loaded();
  EXPECT_EQ(shown.windowTitle(), "Orvanta Server Info");
  EXPECT_TRUE(shown.isVisible());
  // The program folder without its trailing slash, as the heading and the Program Path row show
  // it.
  const std::string folder = program.path().substr(0, program.path().size() - 1);
  EXPECT_EQ(fromQString(shown.lblHeading[1]->text()),
            "   Current Configuration Settings from " + folder + "/netServer.ini");
  EXPECT_EQ(fromQString(shown.lblHeading[0]->text()), "   Program File Details");
  struct Expected {
    std::vector<std::string> texts;
    bool red;
  };
  // A path to an existing file counts as present, so the Client Tools row is not red. The missing
  // folder and the empty user path are red.
  const std::vector<Expected> rows = {
      {{"Program Path", folder}, false},
      {{"Main Data Path for Files", data}, false},
      {{"Backup Directory", backup.substr(0, backup.size() - 1)}, false},
      {{"Base Path where users Map to", program / "missing/"}, true},
      {{"Path where users folders live", ""}, true},
      {{"Path for Client Tools", tools}, false},
  };
  ASSERT_EQ(shown.lvIni->topLevelItemCount(), static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].texts[0]);
    const QTreeWidgetItem* item = shown.lvIni->topLevelItem(static_cast<int>(i));
    EXPECT_EQ(Texts(item), rows[i].texts);
    EXPECT_EQ(item->foreground(1).color() == kRed, rows[i].red);
  }
  // The list has a Default column, but each row fills only two texts.
  EXPECT_EQ(fromQString(shown.lvIni->headerItem()->text(2)), "Default");
}

TEST_F(VersionWindowTest, ListsTheProgramsWithOneWarningForTheMissingOne) {
  Loaded();
  // Rows follow the configured order, not alphabetical order, and the missing Gatherer still gets
  // a row in its place.
  ASSERT_EQ(ProgramOrder(), (std::vector<std::string>{"OrvantaServer", "outfitter", "Verscope.exe",
                                                      "Gatherer", "INDEXER", "Monitor"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Can't open the file");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Exclamation);

  // A missing program's row has three columns: its name, an empty version and its description. It
  // has no tooltip.
  const std::vector<std::string> gatherer = Texts(ProgramRow("Gatherer"));
  EXPECT_EQ(gatherer, (std::vector<std::string>{"Gatherer", "", "Tool to retrieve users data"}));
  EXPECT_EQ(ProgramRow("Gatherer")->toolTip(0), "");

  const std::vector<std::string> server = Texts(ProgramRow("OrvantaServer"));
  ASSERT_EQ(server.size(), 6u);
  EXPECT_EQ(server[1], version);
  EXPECT_EQ(server[2], "The Main Diary Server");
  // The date shows a four-digit year, month and day, a three-letter weekday, then the time.
  EXPECT_TRUE(std::regex_match(server[3], std::regex("\\d{4}-\\d\\d-\\d\\d [A-Z][a-z]{2} "
                                                     "\\d\\d:\\d\\d:\\d\\d")))
      << server[3];
  // No padding shows here, because the built program's size already has at least six digits.
  EXPECT_EQ(server[4], std::to_string(std::filesystem::file_size(program / "OrvantaServer")));
  EXPECT_EQ(server[5], program / "OrvantaServer");
  EXPECT_EQ(ProgramRow("OrvantaServer")->toolTip(0), "The Main Diary Server");
  EXPECT_EQ(Texts(ProgramRow("outfitter"))[5], program / "outfitter");
  EXPECT_EQ(Texts(ProgramRow("INDEXER"))[1], version);

  const std::vector<std::string> monitor = Texts(ProgramRow("Monitor"));
  ASSERT_EQ(monitor.size(), 6u);
  EXPECT_EQ(monitor[1], "") << "a script carries no version block";
  EXPECT_EQ(monitor[4].size(), 6u) << "a short file's length has leading zeros";
  EXPECT_EQ(
      monitor[4],
      std::string(6 - std::to_string(std::filesystem::file_size(program / "Monitor")).size(), '0') +
          std::to_string(std::filesystem::file_size(program / "Monitor")));
  EXPECT_EQ(ProgramRow("Monitor")->toolTip(0), "Watches server performance");
}

TEST_F(VersionWindowTest, SavesTheReportByteForByte) {
  Loaded();
  // Supplies the answer for the next input box the window opens.
  dialogs.QueueInput(reportFile);
  window.cmdSave_Click();
  ASSERT_EQ(dialogs.inputBoxes.size(), 1u);
  EXPECT_EQ(dialogs.inputBoxes[0].prompt, "Enter filename to save report");
  EXPECT_EQ(dialogs.inputBoxes[0].title, "Saving Details of Orvanta Versions");
  // The default name is in the program folder and carries today's date as yyyymmdd.
  EXPECT_EQ(dialogs.inputBoxes[0].defaultText,
            program / ("rep-versions-" + vb::Format(vb::DateTime::Now(), "yyyymmdd") + ".csv"));
  EXPECT_EQ(Saved(), "Program,Version,Description,Date,Size,Full Path and Filename,\r\n" +
                         ReportLine("OrvantaServer", version, "The Main Diary Server") +
                         ReportLine("outfitter", version, "Configuration Program") +
                         ReportLine("Verscope.exe", version, "This Program - shows version info ") +
                         "Gatherer,,Tool to retrieve users data,,,,\r\n" +
                         ReportLine("INDEXER", version, "Tool to indexing user data") +
                         ReportLine("Monitor", "", "Watches server performance"));
  // The first message is the load-time warning about Gatherer; the second confirms the save.
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Report has been saved to \r\n" + reportFile);
  EXPECT_EQ(dialogs.messages[1].title, "Report Saved");
}

TEST_F(VersionWindowTest, CancelOrAnEmptyNameSavesNothing) {
  Loaded();
  // Counts the load-time warnings so that only new messages are checked.
  const std::size_t warnings = dialogs.messages.size();
  dialogs.QueueInput(std::nullopt);
  window.cmdSave_Click();
  dialogs.QueueInput("");
  window.cmdSave_Click();
  EXPECT_EQ(dialogs.inputBoxes.size(), 2u);
  EXPECT_EQ(dialogs.messages.size(), warnings);
  // Neither a cancel nor an empty name leaves a default-named report in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(program.path()))
    EXPECT_EQ(entry.path().string().find("rep-versions-"), std::string::npos);
}

TEST_F(VersionWindowTest, AReportThatCannotBeWrittenIsSaidAndTheWindowStays) {
  Loaded();
  const std::size_t warnings = dialogs.messages.size();
  const std::string target = program / "missing/report.csv";
  // The folder does not exist, so writing fails. The message adds the error text after a CRLF.
  dialogs.QueueInput(target);
  window.cmdSave_Click();
  ASSERT_EQ(dialogs.messages.size(), warnings + 1);
  EXPECT_EQ(dialogs.messages.back().text,
            "Cant save the report to " + target + "\r\nPath not found");
  EXPECT_NE(dialogs.messages.back().title, "Report Saved");
  // The busy cursor is gone even after a failed save.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is restored";
  EXPECT_TRUE(window.isVisible());
}

TEST_F(VersionWindowTest, ColumnClicksToggleTheOrderForAllColumns) {
  Loaded();
  window.lvPrograms_ColumnClick(1);
  // Sorting ignores case here: lowercase outfitter sorts among the capitalised names as if by its
  // letters alone.
  EXPECT_EQ(ProgramOrder(), (std::vector<std::string>{"Verscope.exe", "outfitter", "OrvantaServer",
                                                      "Monitor", "INDEXER", "Gatherer"}));
  window.lvPrograms_ColumnClick(1);
  EXPECT_EQ(ProgramOrder(),
            (std::vector<std::string>{"Gatherer", "INDEXER", "Monitor", "OrvantaServer",
                                      "outfitter", "Verscope.exe"}));
  // One toggle for all columns: the next column's first click sorts descending.
  window.lvPrograms_ColumnClick(3);
  // Column 3 is the description, so rows come out in descending order of description.
  EXPECT_EQ(ProgramOrder(),
            (std::vector<std::string>{"Monitor", "Gatherer", "INDEXER", "Verscope.exe",
                                      "OrvantaServer", "outfitter"}));

  dialogs.QueueInput(reportFile);
  window.cmdSave_Click();
  // The saved report follows the list's sorted order, not the configured order.
  EXPECT_EQ(Saved(), "Program,Version,Description,Date,Size,Full Path and Filename,\r\n" +
                         ReportLine("Monitor", "", "Watches server performance") +
                         "Gatherer,,Tool to retrieve users data,,,,\r\n" +
                         ReportLine("INDEXER", version, "Tool to indexing user data") +
                         ReportLine("Verscope.exe", version, "This Program - shows version info ") +
                         ReportLine("OrvantaServer", version, "The Main Diary Server") +
                         ReportLine("outfitter", version, "Configuration Program"));
}

TEST_F(VersionWindowTest, ADoubleClickStartsTheProgramOrSaysWhyNot) {
  Loaded();
  const std::size_t warnings = dialogs.messages.size();
  const std::string folder = program.path().substr(0, program.path().size() - 1);

  // With nothing selected, the message names no file.
  window.lvPrograms->clearSelection();
  window.lvPrograms_DblClick();
  ASSERT_EQ(dialogs.messages.size(), warnings + 1);
  EXPECT_EQ(dialogs.messages.back().text,
            "Cant launch the file \r\nIt may not exist in the directory " + folder + "\r\n");
  EXPECT_EQ(dialogs.messages.back().title, "Problem Launching Program");

  // Making a row current also selects it, so selectedItems returns that row.
  window.lvPrograms->setCurrentItem(ProgramRow("Gatherer"));
  window.lvPrograms_DblClick();
  ASSERT_EQ(dialogs.messages.size(), warnings + 2);
  EXPECT_EQ(
      dialogs.messages.back().text,
      "Cant launch the file Gatherer\r\nIt may not exist in the directory " + folder + "\r\n");

  window.lvPrograms->setCurrentItem(ProgramRow("Monitor"));
  window.lvPrograms_DblClick();
  EXPECT_EQ(WaitForFile(program / "Monitor.calls"), "\n") << "started once, without parameters";
  EXPECT_EQ(dialogs.messages.size(), warnings + 2);
}

TEST_F(VersionWindowTest, TheAddressOpensAndTurnsRed) {
  // The desktop's opener, stood in for by a script first in the PATH.
  testing_support::TempFolder bin;
  // Records each call's arguments in xdg-open.calls.
  versions_test::StandIn(bin / "xdg-open");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
  Loaded();
  EXPECT_EQ(window.lblURL->toolTip(), "Visit Quillmoor Softwares website");
  window.lblURL_Click();
  setenv("PATH", path.c_str(), 1);
  // One call, with the maker's address as its only argument.
  EXPECT_EQ(WaitForFile(bin / "xdg-open.calls"), "https://quillmoor.example/\n");
  EXPECT_EQ(window.lblURL->palette().color(QPalette::WindowText), kRed);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(VersionWindowTest, TheListsFollowTheWindowsSize) {
  Loaded();
  for (const QSize size : {QSize(1000, 800), QSize(700, 480)}) {
    window.resize(size);
    const QRect programs = window.lvPrograms->geometry();
    // In both a large and a small window, the list ends 3 pixels from the right and bottom edges;
    // this is the 50-twip margin in pixels.
    EXPECT_EQ(programs.right() + 1, size.width() - 3);
    EXPECT_EQ(programs.bottom() + 1, size.height() - 3);
    EXPECT_EQ(window.lvIni->width(), programs.width());
    EXPECT_EQ(window.lblHeading[0]->width(), programs.width());
    EXPECT_EQ(window.lblHeading[1]->width(), programs.width());
    // The buttons and the labels above the lists stay clear of them.
    for (QWidget* control : std::initializer_list<QWidget*>{window.cmdSave, window.cmdOK,
                                                            window.lblURL, window.lblCopyright})
      EXPECT_LT(control->geometry().bottom(), window.lblHeading[1]->y());
    // Even at 700 pixels wide, the Close button stays inside the window.
    EXPECT_LE(window.cmdOK->geometry().right(), size.width());
  }
}

TEST_F(VersionWindowTest, CloseEndsTheWindow) {
  Loaded();
  // The click runs cmdOK_Click through the connection made in the constructor, which closes and
  // hides the window.
  window.cmdOK->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.cmdSave->text(), "Save Report");
  EXPECT_EQ(window.cmdOK->text(), "Close");
  EXPECT_EQ(fromQString(window.lblCallingProgram->text()), "Quillmoor Softwares Orvanta");
  EXPECT_EQ(fromQString(window.lblCopyright->text()), platform::CopyrightNotice());
}

}  // namespace
