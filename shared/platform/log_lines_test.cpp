#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Control characters and bytes that are not UTF-8 are shown; text, Windows
// paths and every valid character are kept as they are.
TEST(LogLines, ShowControlAndStrayBytesEscaped) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"Ann saved D200310.DAT", "Ann saved D200310.DAT"},
      {"C:\\clients\\Ann\\ and \\x1B", "C:\\clients\\Ann\\ and \\x1B"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\0b"s, "a\\x00b"},
      {"one\r\ntwo\rthree\ttab\x7f", "one\\x0D\\x0Atwo\\x0Dthree\\x09tab\\x7F"},
      {"M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0", "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
      {"M\xfcller \xff", "M\\xFCller \\xFF"},                      // Latin-1, stray bytes
      {"\xc2\x9b" "31m \xc2\x85", "\\xC2\\x9B31m \\xC2\\x85"},     // C1 control characters
      {"\xc0\xaf \xe0\x80\xaf", "\\xC0\\xAF \\xE0\\x80\\xAF"},     // overlong forms
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                         // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                // above U+10FFFF
      {"cut \xe2\x82", "cut \\xE2\\x82"},                          // cut short at the end
      {"cut \xe2\x82x", "cut \\xE2\\x82x"},                        // and in the middle
      {"\x80 alone", "\\x80 alone"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapedForLog(c.text), c.shown) << c.shown;
}

TEST(LogLines, AreAppendedEscapedOneLineEach) {
  testing_support::TempFolder folder;
  const std::string log = folder / "OrvantaServer.log";
  IoError error;
  ASSERT_TRUE(AppendLogLine(log, "user \x1b[31mEve\r\nforged line", error)) << error.description;
  ASSERT_TRUE(AppendLogLine(log, "next", error));
  EXPECT_EQ(testing_support::ReadFile(log), "user \\x1B[31mEve\\x0D\\x0Aforged line\r\nnext\r\n");
}

}  // namespace
}  // namespace platform
