/*
 * Checks the log views against files written into a temporary folder. Line splitting is tested for
 * every kind of line end and for lines and CR LF pairs that straddle the one-mebibyte read pieces.
 * Other tests cover which lines count as of the day, the text each view builds, and the fact rows
 * and label for files present and vanished. The fixture writes a 150-line file and a short file
 * mixing the key's day with other lines, and builds its key from a fixed date-time. One test runs
 * the readers while termination is requested and expects nothing back.
 */
#include "monitor/log_views.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_support.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

// Collects every line through forEachLine and never stops early.
std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  forEachLine(path, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

// In the mixed case, CR LF is one end, while a lone LF after it and a CR after a CR each give an
// empty line.
TEST(LogLines, EveryLineEndIsOneEnd) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed, empty lines kept", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"no end after the last line", "a\r\nlast", {"a", "last"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(folder / "x.log", c.content);
    EXPECT_EQ(LinesOf(folder / "x.log"), c.lines);
  }
  // A missing file gives no lines rather than an error.
  EXPECT_TRUE(LinesOf(folder / "missing.log").empty());
}

// The file is read a megabyte at a time: a line, and a CR LF, may straddle two pieces.
TEST(LogLines, LinesAcrossPiecesOfTheFile) {
  TempFolder folder;
  const std::size_t piece = 1 << 20;
  // The first line fills the first piece but for its CR, so the LF opens the second piece. The
  // second line then runs from the second piece's second byte to the third piece's first byte.
  const std::string first(piece - 1, 'a');  // its CR ends the first piece
  const std::string second(piece, 'b');     // crosses into the third piece
  WriteFile(folder / "big.log", first + "\r\n" + second + "\r\nend");
  const auto lines = LinesOf(folder / "big.log");
  // Three lines and no empty one, so the split CR LF counted as a single end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], second);
  EXPECT_EQ(lines[2], "end");
}

class LogViewsTest : public ::testing::Test {
 protected:
  LogViewsTest() {
    std::string lines;
    // 150 lines, all of the key's day, each ending in CR LF.
    for (int i = 1; i <= 150; ++i) lines += "20031002,10:00:00,line " + std::to_string(i) + "\r\n";
    WriteFile(folder / "long.log", lines);
    // Two lines are of the key's day. The others are of the day before, a cut-short key and an
    // indented key, and the last line has no end.
    WriteFile(folder / "today.log",
              "20031001,23:59:59,Monitor,ann,PC1,yesterday\r\n"
              "20031002,00:00:01,Monitor,ann,PC1,first\r\n"
              "2003100\r\n"
              " 20031002 indented\r\n"
              "20031002,08:15:00,Monitor,ann,PC1,second");
  }
  TempFolder folder;
  // Built from year, month, day, hour, minute and second; the time of day plays no part in the
  // key.
  const DayKey key = todaysKey({2003, 10, 2, 14, 5, 9});
};

TEST_F(LogViewsTest, TodaysKeyIsTheDateInBothForms) {
  EXPECT_EQ(key.compact, "20031002");
  EXPECT_EQ(key.dashed, "2003-10-02");
}

// The program log module and the named logs begin a line with "yyyymmdd",
// the program log object with "yyyy-mm-dd".
TEST_F(LogViewsTest, ALineOfTheDayBeginsWithItInEitherForm) {
  struct Case {
    const char* line;
    bool ofTheDay;
  } cases[] = {
      {"20031002,00:00:01,Monitor,ann,PC1,first", true},
      {"20031002,0915,ann,PC1,---- STARTING SERVER ---- ", true},
      {"2003-10-02, 09:15:02, PC1, ann, Server started - version : 1.0.0", true},
      {"2003-10-02", true},
      {"20031001,23:59:59,Monitor,ann,PC1,yesterday", false},
      {"2003-10-01, 23:59:59, PC1, ann, yesterday", false},
      {"2003-10-03, 00:00:00, PC1, ann, tomorrow", false},
      {"2002-10-02, 09:15:02, PC1, ann, a year ago", false},
      {"2003-1002, a date spelled otherwise", false},
      {"2003-10-0", false},
      {" 2003-10-02, indented", false},
      {"", false},
  };
  // Each line goes through the same prefix test.
  for (const Case& c : cases) EXPECT_EQ(isLineOfDay(c.line, key), c.ofTheDay) << c.line;
}

TEST_F(LogViewsTest, FirstLinesStopAtTheCountEachWithCrLf) {
  const std::string text = firstLines(folder / "long.log", 100);
  // Exactly 100 line ends, though the file holds 150 lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
  EXPECT_TRUE(text.starts_with("20031002,10:00:00,line 1\r\n"));
  EXPECT_TRUE(text.ends_with("line 100\r\n"));
  // A shorter file gives its lines and nothing for the reading loop's last empty text.
  EXPECT_EQ(firstLines(folder / "today.log", 100).size(),
            std::string("20031001,23:59:59,Monitor,ann,PC1,yesterday\r\n"
                        "20031002,00:00:01,Monitor,ann,PC1,first\r\n"
                        "2003100\r\n"
                        " 20031002 indented\r\n"
                        "20031002,08:15:00,Monitor,ann,PC1,second\r\n")
                .size());
}

TEST_F(LogViewsTest, TodaysEntriesAreTheLinesThatBeginWithTheKey) {
  EXPECT_EQ(todaysEntries(folder / "today.log", key),
            "20031002,00:00:01,Monitor,ann,PC1,first\r\n"
            "20031002,08:15:00,Monitor,ann,PC1,second\r\n");
  // A key for the next day finds nothing, and a missing file gives an empty text.
  EXPECT_EQ(todaysEntries(folder / "today.log", todaysKey({2003, 10, 3, 0, 0, 0})), "");
  EXPECT_EQ(todaysEntries(folder / "missing.log", key), "");

  // One file holding both spellings; lines in either form are kept.
  WriteFile(folder / "OrvantaServer.log",
            "2003-10-01, 23:59:59, PC1, ann, yesterday\r\n"
            "2003-10-02, 09:15:02, PC1, ann, Server started\r\n"
            "20031002,0916,ann,PC1,a named log's line\r\n");
  EXPECT_EQ(todaysEntries(folder / "OrvantaServer.log", key),
            "2003-10-02, 09:15:02, PC1, ann, Server started\r\n"
            "20031002,0916,ann,PC1,a named log's line\r\n");
}

TEST_F(LogViewsTest, AllFilesFrameEveryListedFileThatIsThere) {
  const std::string frame(56, '-');
  // gone.log is skipped without a frame. long.log has no lines of that day but still gets its
  // frame and the closing empty line.
  EXPECT_EQ(allTodaysEntries(folder.path(), {"today.log", "gone.log", "long.log"},
                             todaysKey({2003, 10, 1, 0, 0, 0})),
            frame + "\r\n" + (folder / "today.log") + "\r\n" + frame + "\r\n" +
                "20031001,23:59:59,Monitor,ann,PC1,yesterday\r\n\r\n" + frame + "\r\n" +
                (folder / "long.log") + "\r\n" + frame + "\r\n\r\n");
}

TEST_F(LogViewsTest, TheWholeLogIsTheFileAsItIs) {
  // The bytes come back unchanged, line ends and the unended last line included; an empty name
  // gives an empty text.
  EXPECT_EQ(wholeLog(folder / "today.log"), testing_support::ReadFile(folder / "today.log"));
  EXPECT_EQ(wholeLog(""), "");
}

// The viewer reads while its window waits: once the program is to end it
// reads no further, however large the log.
TEST_F(LogViewsTest, AProgramThatIsToEndReadsNoFurther) {
  // Three pieces' worth of bytes. Inside RunAskedToEnd both readers return empty, so not even the
  // first piece is read.
  WriteFile(folder / "big.log", std::string(3 << 20, 'x'));
  EXPECT_EQ(testing_support::RunAskedToEnd([&] {
              return wholeLog(folder / "big.log").empty() &&
                             todaysEntries(folder / "today.log", key).empty()
                         ? 0
                         : 1;
            }),
            0);
}

TEST_F(LogViewsTest, FactsOfAFileAndOfOneThatVanished) {
  WriteFile(folder / "sized.log", std::string(1234567, 'x'));
  const vb::DateTime changed{2003, 10, 2, 14, 5, 9};
  // Sets the file's modification time to the fixed moment through the system clock.
  std::filesystem::last_write_time(folder / "sized.log",
                                   std::filesystem::file_time_type::clock::from_sys(
                                       std::chrono::system_clock::from_time_t(changed.ToTime())));
  platform::MemoryRows rows;
  addLogFileFacts(rows, folder / "sized.log");
  // The size takes thousands separators, and the time shows weekday, day, month abbreviation, year
  // and time.
  EXPECT_EQ(rows.rows, (std::vector<std::vector<std::string>>{
                           {"File Name", "sized.log"},
                           {"Path", folder.path()},
                           {"File Size", "1,234,567 Bytes"},
                           {"Date Last Modifed", "Thu, 02-Oct-2003 14:05:09"}}));
  platform::MemoryRows gone;
  addLogFileFacts(gone, folder / "gone.log");
  // A vanished file gives an empty name and folder, a size that formats as nothing, and the zero
  // date.
  EXPECT_EQ(gone.rows, (std::vector<std::vector<std::string>>{
                           {"File Name", ""},
                           {"Path", ""},
                           {"File Size", " Bytes"},
                           {"Date Last Modifed", "Sat, 30-Dec-1899 00:00:00"}}));
}

TEST(ShownLogLabel, ByViewAndFile) {
  struct Case {
    int view;
    const char* file;
    const char* label;
  } cases[] = {
      {kViewContents, "/srv/program/Monitor.log", "Displaying all of Monitor.log"},
      {kFirstLines, "/srv/program/Monitor.log", "First 100 lines of Monitor.log"},
      {kTodaysEntries, "/srv/program/Monitor.log", "Today's Entries of Monitor.log"},
      {kAllTodaysEntries, "", "Displaying Today's Entries from All Logfiles"},
      {kTodaysEntries, "", "No Log file displayed"},
  };
  // Each view's label, plus the case of no file shown.
  for (const Case& c : cases) EXPECT_EQ(shownLogLabel(c.view, c.file), c.label) << c.view;
}

}  // namespace
