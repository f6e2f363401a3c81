/*
 * Checks GetProfileString, WriteProfileString and ProfileText against real files, using a fresh
 * TempFolder for each case. After every write the test compares the whole file byte for byte.
 * Reads go through the Read helper, which also checks that the returned count matches the value's
 * length. Each write case starts from a known file and makes one write, so any change beyond the
 * one line shows. The in-memory ProfileText must give the same results as the on-disk calls, and
 * refused or blocked writes must leave the file as it was.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Starts value as "stale" so that a lookup returning without clearing it would show. On every call
// it checks that the returned count equals the value's length.
std::string Read(const std::string& file, const std::string& section, const std::string& key,
                 std::size_t bufferSize = 32000) {
  std::string value = "stale";
  std::size_t count = GetProfileString(file, section, key, value, bufferSize);
  EXPECT_EQ(count, value.size()) << section << "/" << key;
  return value;
}

// Puts end only between lines, so the last line has no break: {"a", "b"} with "\n" gives "a\nb".
// This tests that a final line without an end is still read.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? end : "") + lines[i];
  return text;  // the last line has no end
}

TEST(Profile, ReadsByTheRulesWhateverTheLineEnds) {
  const std::vector<std::string> lines = {
      "; settings for the test",
      "[Server]",
      "dataPath = /srv/data/   ",
      "  BackupDataPath=/srv/backup/",
      "quoted=\"  spaced  \"",
      "single='x'",
      "mixed=\"x'",
      "lone=\"",
      "empty=",
      "blankvalue =   ",
      "dup=first",
      "DUP=second",
      "no equals sign here",
      "  ; indented comment=not a key",
      ";commented=yes",
      "equation=a=b",
      "[ network ]",
      "userPath=/srv/users/",
      "nul=ab\0cd"s,
      "[server]",
      "late=in the second server section",
      "[client]",
      "DefaultLocalPath=C:\\Program Files\\Orvanta\\",
  };
  // Traced through ParseLine and FindKey: "mixed" keeps its quotes because they differ, and "lone"
  // is one character so it is never unquoted. "dup" finds the first of dup and DUP, since keys
  // match without regard to case. "late" sits in a second [server] section that FindKey never
  // reaches, and "nul" is cut at its NUL byte to "ab".
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"SERVER", "datapath", "/srv/data/"},
      {"server", "BackupDataPath", "/srv/backup/"},
      {"server", "quoted", "  spaced  "},
      {"server", "single", "x"},
      {"server", "mixed", "\"x'"},
      {"server", "lone", "\""},
      {"server", "empty", ""},
      {"server", "blankvalue", ""},
      {"server", "dup", "first"},
      {"server", "no equals sign here", ""},
      {"server", "; indented comment", ""},
      {"server", "commented", ""},
      {"server", ";commented", ""},
      {"server", "equation", "a=b"},
      {"server", "late", ""},  // only the first section of a name counts
      {"Network", "userPath", "/srv/users/"},
      {"network", "nul", "ab"},
      {"network", "dataPath", ""},
      {"client", "DefaultLocalPath", "C:\\Program Files\\Orvanta\\"},
      {"performance", "interval", ""},
      {"server", "interval", ""},
  };
  // Each line ending gets its own folder. The file is written as netServer.ini but read as
  // netserver.ini, so values must be found through a name that differs only in case. The failure
  // message shows end[0] as 13 or 10.
  for (const char* end : {"\r\n", "\n", "\r"}) {
    TempFolder folder;
    WriteFile(folder / "netServer.ini", JoinLines(lines, end));
    for (const Case& c : cases)
      EXPECT_EQ(Read(folder / "netserver.ini", c.section, c.key), c.expected)
          << c.section << "/" << c.key << " with line end " << static_cast<int>(end[0]);
  }
}

// A missing file and a file in a missing folder both read as empty, with a count of 0.
TEST(Profile, MissingFileReadsAsNothing) {
  TempFolder folder;
  EXPECT_EQ(Read(folder / "netServer.ini", "server", "dataPath"), "");
  EXPECT_EQ(Read(folder / "no-such-folder/netServer.ini", "server", "dataPath"), "");
}

TEST(Profile, ValueIsCutToTheBuffer) {
  TempFolder folder;
  const std::string file = folder / "long.ini";
  // The value is 40000 characters, longer than the largest buffer, and a key follows it, so
  // reading past the long line is checked too. A buffer of 32000 gives 31999 characters and 4
  // gives three, one place being kept for the terminator; 1 leaves no room, and 0 returns before
  // anything is copied.
  WriteFile(file, "[s]\r\nk=" + std::string(40000, 'v') + "\r\nnext=1\r\n");
  EXPECT_EQ(Read(file, "s", "k", 32000), std::string(31999, 'v'));
  EXPECT_EQ(Read(file, "s", "k", 4), "vvv");
  EXPECT_EQ(Read(file, "s", "k", 1), "");
  EXPECT_EQ(Read(file, "s", "k", 0), "");
  EXPECT_EQ(Read(file, "s", "next", 32000), "1");
}

TEST(Profile, WritesOnlyWhatChanges) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"changes the line in place, other lines kept",
       "; comment\n[server]\n  dataPath = /old/  \n  ; indented\n\nother = keep   me  \n"
       "[network]\nuserPath=/u/\n",
       "SERVER", "dataPath", "/new/",
       "; comment\r\n[server]\r\ndataPath=/new/\r\n  ; indented\r\n\r\nother = keep   me  \r\n"
       "[network]\r\nuserPath=/u/\r\n"},
      {"only the first of duplicate keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
       "[s]\r\nk=3\r\nk=2\r\n"},
      {"adds a missing key after the last non-blank line of its section",
       "[server]\r\na=1\r\n; note\r\n\r\n[network]\r\nb=2\r\n", "server", "c", "3",
       "[server]\r\na=1\r\n; note\r\nc=3\r\n\r\n[network]\r\nb=2\r\n"},
      {"adds a key to an empty section", "[server]\r\n\r\n[network]\r\n", "server", "c", "3",
       "[server]\r\nc=3\r\n\r\n[network]\r\n"},
      {"adds a key to a last line without an end", "[server]\ra=1", "server", "b", "2",
       "[server]\r\na=1\r\nb=2\r\n"},
      {"adds a missing section at the end", "[server]\r\na=1\r\n\r\n", "network", "userPath", "/u/",
       "[server]\r\na=1\r\n\r\n[network]\r\nuserPath=/u/\r\n"},
      {"adds a section after a last line without an end", "[server]\na=1", "network", "userPath",
       "/u/", "[server]\r\na=1\r\n[network]\r\nuserPath=/u/\r\n"},
      {"writes into an empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"keeps binary bytes of other lines", "x=\x01\xff\0y\r\n[s]\r\nk=1\r\n"s, "s", "k", "2",
       "x=\x01\xff\0y\r\n[s]\r\nk=2\r\n"s},
  };
  // Each case starts from its own file. The written file comes back with every line ended by CR
  // LF, whatever ends it had before, and the changed line reads key=value with no blanks. Other
  // lines keep their blanks, bytes and case.
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string file = folder / "settings.ini";
    WriteFile(file, c.before);
    EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, file)) << c.name;
    EXPECT_EQ(ReadFile(file), c.after) << c.name;
  }
}

// A later key for an existing section joins that section, as installPath joins dataPath, rather
// than starting a second [server]. New sections follow in the order they were first written.
TEST(Profile, CreatesAMissingFileWithSectionsInWrittenOrder) {
  TempFolder folder;
  const std::string file = folder / "netServer.ini";
  ASSERT_TRUE(WriteProfileString("server", "dataPath", "/srv/data/", file));
  ASSERT_TRUE(WriteProfileString("network", "userPath", "/srv/users/", file));
  ASSERT_TRUE(WriteProfileString("server", "installPath", "/opt/orvanta/", file));
  ASSERT_TRUE(WriteProfileString("client", "DefaultLocalPath", "C:\\Orvanta\\", file));
  ASSERT_TRUE(WriteProfileString("performance", "interval", "5", file));
  EXPECT_EQ(ReadFile(file),
            "[server]\r\ndataPath=/srv/data/\r\ninstallPath=/opt/orvanta/\r\n"
            "[network]\r\nuserPath=/srv/users/\r\n"
            "[client]\r\nDefaultLocalPath=C:\\Orvanta\\\r\n"
            "[performance]\r\ninterval=5\r\n");
  EXPECT_EQ(Read(file, "performance", "interval"), "5");
  EXPECT_EQ(Read(file, "client", "DefaultLocalPath"), "C:\\Orvanta\\");
}

// A file built in memory and written once is the file that the same writes
// to disk give, byte for byte, and reads back alike.
TEST(Profile, TextInMemoryFollowsTheFileWritersRules) {
  const std::vector<std::vector<std::string>> writes = {
      {"info", "Title", "Orvanta"},   {"network", "dataPath", "N:\\users\\Ann\\"},
      {"FileAccess", "Enable", "1"},  {"colour", "normal", "&HF0F4F4"},
      {"fileaccess", "Display", "0"}, {"INFO", "title", "\"quoted\""},
      {"info", "bad", "line\nbreak"}, {"display", "left", " 1000"},
  };
  TempFolder folder;
  const std::string file = folder / "client.ini";
  const std::string header = "; comment\r\n\r\n \r\n";
  WriteFile(file, header);
  // The file on disk and the ProfileText start from the same header: a comment, an empty line and
  // a line holding one blank.
  ProfileText text(header);
  for (const auto& w : writes)
    EXPECT_EQ(text.Write(w[0], w[1], w[2]), WriteProfileString(w[0], w[1], w[2], file)) << w[1];
  // Byte equality covers case-insensitive matches, such as INFO/title replacing the Title line and
  // fileaccess joining FileAccess. It also covers the value with a line break, for which both
  // calls return false.
  EXPECT_EQ(text.Text(), ReadFile(file));
  for (const auto& w : writes) {
    std::string value;
    // The result of Read is ignored: a missing key leaves value empty, which must match what
    // GetProfileString gives for it.
    text.Read(w[0], w[1], value);
    EXPECT_EQ(value, Read(file, w[0], w[1])) << w[1];
  }
}

TEST(Profile, WritingKeepsTheFileNamesCase) {
  TempFolder folder;
  WriteFile(folder / "netserver.ini", "[performance]\r\ninterval=5\r\n");
  // netserver.ini already exists, and a write through netServer.ini must change that file rather
  // than create a second name beside it.
  ASSERT_TRUE(WriteProfileString("performance", "interval", "7", folder / "netServer.ini"));
  EXPECT_FALSE(testing_support::Exists(folder / "netServer.ini"));
  EXPECT_EQ(ReadFile(folder / "netserver.ini"), "[performance]\r\ninterval=7\r\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

// A line break or bracket in a name or value would turn into other lines or
// sections when read back, and blanks around a name would leave a line that
// the same name never finds; such writes fail and leave the file alone.
TEST(Profile, RefusesWritesThatWouldChangeTheFilesStructure) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"server", "dataPath", "/a/\r\n[network]\r\nuserPath=/evil/"},
      {"server", "dataPath", "line\nbreak"},
      {"server", "data\rPath", "x"},
      {"ser]ver", "dataPath", "x"},
      {"server", "data=Path", "x"},
      {"server", ";dataPath", "x"},
      {"server", "[dataPath", "x"},
      {"server", " dataPath", "x"},
      {"server", "dataPath ", "x"},
      {"server", "\tdataPath", "x"},
      {" server", "dataPath", "x"},
      {"server\t", "dataPath", "x"},
  };
  TempFolder folder;
  const std::string file = folder / "settings.ini";
  const std::string before = "[server]\r\ndataPath=/srv/data/\r\n";
  WriteFile(file, before);
  // Every case is tried both on disk and in memory, and after each one the file must still equal
  // before.
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, file)) << c.key << c.value;
    EXPECT_EQ(ReadFile(file), before);
    ProfileText text(before);
    EXPECT_FALSE(text.Write(c.section, c.key, c.value)) << c.key << c.value;
    EXPECT_EQ(text.Text(), before);
  }
}

TEST(Profile, DoesNotOverwriteAFileItCannotRead) {
  TempFolder folder;
  const std::string file = folder / "settings.ini";
  const std::string before = "[server]\r\ndataPath=/srv/data/\r\n";
  WriteFile(file, before);
  // holder keeps the file open in Append mode, and the test expects WriteProfileString's read to
  // fail meanwhile. Since only a missing file (ENOENT) may be started afresh, the write returns
  // false and the file is unchanged after holder closes.
  LockedFile holder;
  IoError error;
  ASSERT_TRUE(holder.Open(file, OpenMode::Append, error));
  EXPECT_FALSE(WriteProfileString("server", "userPath", "/u/", file));
  holder.Close();
  EXPECT_EQ(ReadFile(file), before);
}

}  // namespace
}  // namespace platform
