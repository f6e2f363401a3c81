// The list helper on a list in memory: filling it from lists and files,
// writing it back, the version report, and nothing at all before init.
#include "cls_list_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "platform/vbruntime.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

using Rows = std::vector<std::vector<std::string>>;

class ListViewTest : public ::testing::Test {
 protected:
  // Every test starts with list.txt in the program folder as the default file.
  ListViewTest() { view.init(&list, program / "list.txt"); }

  // Builds a clsArray in the given order, so Item(1) is the first text.
  clsArray Items(const std::vector<std::string>& texts) {
    clsArray items;
    for (const std::string& text : texts) items.Add(text, 1);
    return items;
  }
  // Everything after the title line, which carries the time.
  std::string AfterTitle(const std::string& report) {
    // Skips up to and past the first CRLF.
    return report.substr(report.find("\r\n") + 2);
  }

  // Gives the program a folder of its own; the default tmp.txt is expected in it.
  testing_support::InstalledProgram program{"Verscope"};
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  // A list held in memory whose columns, rows and reportView the tests read and set directly.
  platform::MemoryReportList list;
  clsListView view;
};

// fresh never sees init, so every call must return at its null check, even for files that exist.
TEST_F(ListViewTest, BeforeInitNothingHappens) {
  clsListView fresh;
  fresh.SetColumns(3);
  fresh.LoadArray(Items({"a"}));
  // The file exists, yet the call still fails because there is no list.
  EXPECT_FALSE(fresh.LoadArrayAsFileList(Items({program / "list.txt"})));
  EXPECT_FALSE(fresh.LoadList(""));
  EXPECT_FALSE(fresh.SaveList(program / "out.txt"));
  EXPECT_FALSE(fresh.SaveAsDatabase(",", program / "out.csv"));
  EXPECT_FALSE(Exists(program / "out.txt"));
  EXPECT_FALSE(Exists(program / "out.csv"));
  EXPECT_TRUE(dialogs.messages.empty());

  // AddRecord is the only member that reports a missing list with a message.
  fresh.AddRecord("a", "b", "c", "d", "e");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Error occurred adding a record to the listview - is it initialised?\r\n"
            "Object variable or With block variable not set");
  // The message is shown with no title and only an OK button.
  EXPECT_EQ(dialogs.messages[0].title, "");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::OK);
}

TEST_F(ListViewTest, LayoutsGiveTheirHeadings) {
  const std::vector<std::pair<int, std::vector<std::string>>> layouts = {
      {1, {"FileName"}},
      {2, {"Path"}},
      {3, {"FileName", "FileSize", "FileDateTime"}},
      {0, {}},
      {7, {}}};
  for (const auto& [layout, headings] : layouts) {
    SCOPED_TRACE(layout);
    // Old headings are set first so each layout is seen to replace them.
    list.columns = {"old"};
    view.SetColumns(static_cast<std::int16_t>(layout));
    EXPECT_EQ(list.columns, headings);
    EXPECT_TRUE(list.reportView);
  }
}

TEST_F(ListViewTest, ListsAndFilesFillTheRows) {
  list.rows = {{"old"}};
  view.LoadArray(Items({"one", "two"}));
  EXPECT_EQ(list.rows, (Rows{{"one"}, {"two"}}));

  // Mixed CRLF and LF endings, empty lines and no final newline still give three rows.
  WriteFile(program / "list.txt", "alpha\r\n\r\nbeta\n\ngamma");
  ASSERT_TRUE(view.LoadList(""));
  EXPECT_EQ(list.rows, (Rows{{"alpha"}, {"beta"}, {"gamma"}}));
  // The separator is ignored; the file is loaded as a plain list.
  ASSERT_TRUE(view.LoadAsDatabase(";", program / "list.txt"));
  EXPECT_EQ(list.rows.size(), 3u);

  // A missing file fails before the list is cleared.
  EXPECT_FALSE(view.LoadList(program / "missing.txt"));
  EXPECT_EQ(view.lastError().description, "File not found");
  EXPECT_EQ(list.rows.size(), 3u) << "a file that cannot be read leaves the rows";
}

TEST_F(ListViewTest, AFileListShowsLengthAndTime) {
  const std::string big = program / "big.bin";
  // 1234567 bytes show as "1,234,567"; the empty file shows an empty size.
  WriteFile(big, std::string(1234567, 'x'));
  const std::string empty = program / "empty.bin";
  WriteFile(empty, "");
  // Both files get the same modification time, which the list shows in "yyyy-mm-dd hh:mm:ss".
  for (const std::string& file : {big, empty})
    std::filesystem::last_write_time(
        file,
        std::filesystem::file_time_type::clock::from_sys(
            std::chrono::system_clock::from_time_t(vb::DateTime{2003, 10, 5, 7, 8, 9}.ToTime())));

  ASSERT_TRUE(view.LoadArrayAsFileList(Items({big, empty})));
  EXPECT_EQ(list.rows,
            (Rows{{big, "1,234,567", "2003-10-05 07:08:09"}, {empty, "", "2003-10-05 07:08:09"}}));

  // The missing file is second, so the first file's row is already added when the load stops.
  EXPECT_FALSE(view.LoadArrayAsFileList(Items({big, program / "missing.bin", empty})));
  EXPECT_EQ(view.lastError().description, "File not found");
  EXPECT_EQ(list.rows.size(), 1u) << "the files before the missing one stay";
}

TEST_F(ListViewTest, RowsAreSavedOneALine) {
  // Five fields are kept in the list, but SaveList writes only the first of each row.
  view.AddRecord("first", "2", "3", "4", "5");
  view.AddRecord("second", "", "", "", "");
  EXPECT_EQ(list.rows[0], (std::vector<std::string>{"first", "2", "3", "4", "5"}));
  ASSERT_TRUE(view.SaveList(""));
  EXPECT_EQ(ReadFile(program / "list.txt"), "first\r\nsecond\r\n");
  EXPECT_TRUE(dialogs.messages.empty());
}

// Re-init with an empty default switches the empty name to tmp.txt in the program folder.
TEST_F(ListViewTest, AnEmptyDefaultFileIsTmpTxtInTheProgramFolder) {
  view.init(&list, "");
  view.LoadArray(Items({"kept"}));
  ASSERT_TRUE(view.SaveList(""));
  EXPECT_EQ(ReadFile(program / "tmp.txt"), "kept\r\n");
}

TEST_F(ListViewTest, TheReportHasATitleHeadingsAndRowsInOrder) {
  // With headings and no rows, the report is only the title and the heading line.
  list.columns = {"Program", "Version", "Description"};
  ASSERT_TRUE(view.SaveAsDatabase(",", ""));
  const std::string empty = ReadFile(program / "list.txt");
  EXPECT_TRUE(std::regex_match(
      empty, std::regex("Report on Quillmoor Softwares Orvanta program versions, created "
                        "\\d\\d-[A-Z][a-z]{2}-\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n"
                        "Program,Version,Description,\r\n")))
      << empty;

  // Rows shorter than, equal to and longer than the three headings, plus a field that contains the
  // separator.
  list.rows = {{"Gatherer", "", "Tool, to retrieve"}, {"Monitor"}, {"Indexer", "1.0", "d", "x"}};
  ASSERT_TRUE(view.SaveAsDatabase(",", ""));
  EXPECT_EQ(AfterTitle(ReadFile(program / "list.txt")),
            "Program,Version,Description,\r\n"
            "Gatherer,,Tool, to retrieve,\r\n"
            "Monitor,,,\r\n"
            "Indexer,1.0,d,\r\n");
  // The heading line with ";" is 30 characters: 7 + 1 + 7 + 1 + 11 + 1 + 2.
  ASSERT_TRUE(view.SaveAsDatabase(";", program / "other.csv"));
  EXPECT_EQ(AfterTitle(ReadFile(program / "other.csv")).substr(0, 30),
            "Program;Version;Description;\r\n");
}

TEST_F(ListViewTest, AReportThatCannotBeWrittenLeavesTheOldOne) {
  list.columns = {"Program"};
  list.rows = {{"Verscope"}};
  // A report in a folder that does not exist fails with "Path not found".
  EXPECT_FALSE(view.SaveAsDatabase(",", program / "missing/report.csv"));
  EXPECT_EQ(view.lastError().description, "Path not found");

  WriteFile(program / "report.csv", "older report");
  platform::LockedFile held;  // as another program that has the report open for writing
  platform::IoError error;
  ASSERT_TRUE(held.Open(program / "report.csv", platform::OpenMode::Append, error));
  EXPECT_FALSE(view.SaveAsDatabase(",", program / "report.csv"));
  EXPECT_EQ(view.lastError().description, "Permission denied");
  EXPECT_EQ(ReadFile(program / "report.csv"), "older report");
  // No dot-named entry may remain in the program folder after the failed write.
  for (const auto& entry : std::filesystem::directory_iterator(program.path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left behind";
}

}  // namespace
