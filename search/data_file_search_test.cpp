// The block of one file: its header, then the whole file or the lines that
// hold the detail, however the file's lines end and wherever the read buffer
// cuts them.
#include "data_file_search.h"

#include <gtest/gtest.h>

#include <random>

#include "line_matcher.h"
#include "platform/files.h"
#include "search_test_support.h"

namespace {

using search_test::Block;
using search_test::DataHeader;
using search_test::WriteFile;
using search_test::WrittenBy;
using testing_support::TempFolder;

// detail is a copy because SearchDataFile upper-cases it in place. The reference and dates are
// fixed because SearchDataFile ignores them.
std::string Search(const std::string& path, std::string detail) {
  return WrittenBy([&](platform::ReplacingWriter& out) {
    SearchDataFile(path, detail, "ref", "19000101", "21001231", out);
  });
}

// What a line search must give: every line (as the platform's reader splits
// them) that is not only blanks and holds text without regard to case.
std::string ExpectedLines(const std::string& content, const std::string& text) {
  // This is the model of a line search. Lines that are empty or all blanks are dropped, since
  // find_first_not_of finds nothing in them. Each other line is kept once, with CR LF, when its
  // upper-cased form holds the upper-cased text.
  std::string expected;
  const std::string upperText = platform::UpperAscii(text);
  for (const std::string& line : platform::SplitLines(content)) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (platform::UpperAscii(line).find(upperText) != std::string::npos) expected += line + "\r\n";
  }
  return expected;
}

class SearchDataFileTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file unless another name is given, and returns that file's path.
  std::string Put(const std::string& content, const std::string& name = "D200310.ANN") {
    WriteFile(folder / name, content);
    return folder / name;
  }
  TempFolder folder;
};

// Blank lines are copied as they are. The last line has no end of its own, so it is followed by
// the CR LF that the whole-file copy adds.
TEST_F(SearchDataFileTest, EverythingIsAskedForWithAnEmptyBlankStarOrQuoteDetail) {
  const std::string content = "first line\r\n\r\n  \r\nlast line without end";
  const std::string path = Put(content);
  for (const char* detail : {"", " ", "*", "\""}) {
    SCOPED_TRACE(std::string("detail '") + detail + "'");
    EXPECT_EQ(Search(path, detail), Block(DataHeader(path), content + "\r\n"));
  }
}

// Two blanks are used for the blank-lines case, because " " alone would ask for everything. Only a
// to z are upper-cased, so the bytes after "caf" and "CAF" differ and only the first line matches.
// "\x1f" is matched like any other byte.
TEST_F(SearchDataFileTest, LinesHoldingTheDetailInAnyCaseAreWrittenAsRead) {
  struct Case {
    const char* what;
    std::string content;
    std::string detail;
    std::string lines;  // what the block holds after its header
  } cases[] = {
      {"any mix of capitals", "Lunch\r\nMEETING room\r\nmeeting\r\nnothing\r\nA MeEtInG.\r\n",
       "meeting", "MEETING room\r\nmeeting\r\nA MeEtInG.\r\n"},
      {"LF ends", "a meeting\nno\nmeeting b\n", "Meeting", "a meeting\r\nmeeting b\r\n"},
      {"CR ends", "a meeting\rno\rmeeting b\r", "MEETING", "a meeting\r\nmeeting b\r\n"},
      {"mixed ends and a last line without one", "x1\r\nx2\nx3\rx4", "X",
       "x1\r\nx2\r\nx3\r\nx4\r\n"},
      {"one match per line, however often it occurs", "aa aa aa\r\n", "AA", "aa aa aa\r\n"},
      {"blank lines never match", "  \r\n\r\n   \r\nx  y\r\n", "  ", "x  y\r\n"},
      {"no matching line", "lunch\r\ndinner\r\n", "meeting", ""},
      {"an empty file", "", "x", ""},
      {"bytes beyond ASCII are compared as they are", "caf\xc3\xa9\r\nCAF\xc3\x89\r\n",
       "caf\xc3\xa9", "caf\xc3\xa9\r\n"},
      {"inner blanks count", "a  b\r\na b\r\n", "a b", "a b\r\n"},
      {"the separator of fields is a character like any other",
       "7\x1f"
       "20031015\x1fWork\x1f\r\n",
       "\x1fwork",
       "7\x1f"
       "20031015\x1fWork\x1f\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put(c.content);
    EXPECT_EQ(Search(path, c.detail), Block(DataHeader(path), c.lines));
  }
}

// The caller's own string is left upper-cased: "lunch" becomes "LUNCH".
TEST_F(SearchDataFileTest, TheDetailIsUpperCasedForTheCaller) {
  const std::string path = Put("x\r\n");
  std::string detail = "lunch";
  WrittenBy([&](platform::ReplacingWriter& out) { SearchDataFile(path, detail, "", "", "", out); });
  EXPECT_EQ(detail, "LUNCH");
}

// Nothing is written, not even the leading CR LF, and the call returns false.
TEST_F(SearchDataFileTest, AnEmptyPathHasNoBlock) {
  std::string detail = "x";
  bool written = true;
  EXPECT_EQ(WrittenBy([&](platform::ReplacingWriter& out) {
              written = SearchDataFile("", detail, "", "", "", out);
            }),
            "");
  EXPECT_FALSE(written);
}

// A missing file and a folder with a data file name both fail to open as files. For both a
// whole-file detail and a line search, the block holds the header and the error line.
TEST_F(SearchDataFileTest, AFileThatCannotBeReadGetsItsHeaderAndTheErrorText) {
  std::filesystem::create_directory(folder / "D200311.ANN");
  for (const std::string& path : {folder / "D200399.GONE", folder / "D200311.ANN"}) {
    for (const char* detail : {"*", "lunch"}) {
      SCOPED_TRACE(path + " " + detail);
      EXPECT_EQ(Search(path, detail),
                Block(DataHeader(path), "Error searching the file " + path + "\r\n"));
    }
  }
}

// The pending requests header names the folder that holds the file, found after the last "/" or
// "\\", so a Windows path gives "Bob". Other files show their full path.
TEST_F(SearchDataFileTest, PendingMeetingRequestsCarryTheTentativeHeaderWithTheFolderName) {
  std::filesystem::create_directories(folder / "users/Ann");
  WriteFile(folder / "users/Ann/_4CLIENT.ADD", "a meeting\r\n");
  EXPECT_EQ(
      Search(folder / "users/Ann/_4CLIENT.ADD", "MEETING"),
      Block("; ----- Searching Tentative Appointments for .Ann -----------", "a meeting\r\n"));
  EXPECT_EQ(BlockHeader("C:\\clients\\users\\Bob\\_4CLIENT.ADD"),
            "; ----- Searching Tentative Appointments for .Bob -----------");
  EXPECT_EQ(BlockHeader("/data/D200310.ANN"), "; ----- Searching /data/D200310.ANN -----------");
}

// chunk is the 1 MiB boundary. Each case puts a line end, a match or a CR LF right at it, and the
// expected lines come from the line model.
TEST_F(SearchDataFileTest, LinesCutByTheReadBufferAreFoundWhole) {
  // Lines that end, start or hold their match right at a 1 MiB boundary, a
  // CR LF split across it, and one line longer than the buffer.
  const std::size_t chunk = std::size_t{1} << 20;
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"match across the boundary", std::string(chunk - 3, 'a') + "\r\nxxneedlexx\r\nb\r\n"},
      {"CR LF split by the boundary", std::string(chunk - 1, 'n') + "\r\nneedle\r\n"},
      {"CR ends around the boundary", std::string(chunk - 1, 'q') + "\rneedle\rx"},
      {"needle cut in two", std::string(chunk - 3, 'z') + "needle\r\n"},
      {"a line longer than the buffer", "needle" + std::string(3 * chunk, 'y') + "\r\nneedle\r\n"},
      {"a long line with its match at the end", std::string(2 * chunk + 7, 'y') + "NEEDLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put(c.content);
    EXPECT_EQ(Search(path, "needle"), Block(DataHeader(path), ExpectedLines(c.content, "needle")));
  }
}

// The seed is fixed so a failing round repeats. The pieces mix every kind of line end, blanks and
// parts of words. A detail of " " asks for the whole file, which is why its expectation is the
// content plus CR LF.
TEST_F(SearchDataFileTest, RandomFilesGiveWhatALineByLineSearchGives) {
  std::mt19937 random(20031015);
  const char* pieces[] = {"meet", "MEET", "ing", " ", "  ", "\r\n", "\n", "\r", "x", "\x1f", "Me"};
  for (int round = 0; round < 40; ++round) {
    std::string content;
    const int count = round < 30 ? 200 : 400000;  // the last rounds cross buffers
    for (int i = 0; i < count; ++i) content += pieces[random() % std::size(pieces)];
    const std::string path = Put(content);
    for (const char* detail : {"meeting", "ME", " ", "  m"}) {
      SCOPED_TRACE("round " + std::to_string(round) + " detail '" + detail + "'");
      const std::string expected =
          std::string(detail) == " " ? content + "\r\n" : ExpectedLines(content, detail);
      EXPECT_EQ(Search(path, detail), Block(DataHeader(path), expected));
    }
  }
}

}  // namespace
