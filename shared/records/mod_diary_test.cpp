// Data-file names and record identifiers on a temporary diary folder.
#include "records/mod_diary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The ASCII unit separator, used as the field separator in every record line here.
const std::string kSep(1, '\x1f');

// The identifier comes first, followed by a date, a text and a trailing separator, so identifierOf
// returns exactly id.
std::string Line(const std::string& id) { return id + kSep + "20030305" + kSep + "Lunch" + kSep; }

class ModDiaryTest : public ::testing::Test {
 protected:
  // Every test starts with the temporary folder as the diary folder. The destructor blanks it
  // again so no later test inherits it.
  ModDiaryTest() { gDiaryDataPath = folder.path(); }
  ~ModDiaryTest() override { gDiaryDataPath.clear(); }

  std::string File(const std::string& name) const { return folder / name; }
  // Sorted so that comparisons do not depend on directory order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempFolder folder;
  // Message boxes go into dialogs.messages instead of being shown while scope lives, and log
  // collects program log lines for contains checks.
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  RecordingLog log;
};

// The file is first created holding just CR LF. Once it has content, asking for another date of
// the same month returns the same name, leaves the content alone and shows no message.
TEST_F(ModDiaryTest, AMonthFileIsCreatedOnceWithOneEmptyLine) {
  const std::string name = GetDiaryFileNameForDate({2003, 3, 17});
  EXPECT_EQ(name, File("D200303.dat"));
  EXPECT_EQ(ReadFile(name), "\r\n");
  WriteFile(name, Line("D200303050001") + "\r\n");
  EXPECT_EQ(GetDiaryFileNameForDate({2003, 3, 1}), name);
  EXPECT_EQ(ReadFile(name), Line("D200303050001") + "\r\n");
  EXPECT_TRUE(dialogs.messages.empty());

  // The joined name must come out the same whether or not the folder ends in a separator.
  gDiaryDataPath = folder.path().substr(0, folder.path().size() - 1);  // without its "/"
  EXPECT_EQ(GetDiaryFileNameForDate({2003, 4, 1}), File("D200304.dat"));
}

// An upper-case D200303.DAT already exists, so no lower-case file is made beside it. The returned
// name reads that file, its 0001 record leads to 0002, and listing March finds it by a
// case-insensitive match.
TEST_F(ModDiaryTest, AClientsUpperCaseFileIsTheMonthsFile) {
  WriteFile(File("D200303.DAT"), Line("D200303050001") + "\r\n");
  const std::string name = GetDiaryFileNameForDate({2003, 3, 5});
  EXPECT_EQ(Names(), std::vector<std::string>{"D200303.DAT"});
  EXPECT_EQ(GetUniqueID(name, {2003, 3, 5}, kSep), "D200303050002");

  std::vector<std::string> files;
  EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 1}, {2003, 3, 31}, files, false), 1);
  EXPECT_EQ(files, std::vector<std::string>{File("D200303.DAT")});
}

// An empty first line takes the prefix from the file name. Twenty nines beat a 16-digit number by
// length, and plusOne gives 1 followed by 20 zeros. Twenty leading zeros before 12 are skipped, so
// 12 beats 9 and the next is 0013.
TEST_F(ModDiaryTest, IdentifiersFollowTheHighestOfTheDate) {
  struct Case {
    std::string content;
    vb::DateTime date;
    std::string expected;
  } cases[] = {
      {"\r\n", {2003, 3, 5}, "D200303050001"},
      {"\r\n", {2003, 3, 31}, "D200303310001"},
      {Line("D200303050001") + "\r\n" + Line("D200303050002") + "\r\n",
       {2003, 3, 5},
       "D200303050003"},
      {Line("D200303050002") + "\r\n" + Line("D200303050001") + "\r\n",
       {2003, 3, 5},
       "D200303050003"},
      {Line("D200303050001") + "\r\n" + Line("D200303050002") + "\r\n",
       {2003, 3, 6},
       "D200303060001"},
      // Counted by number: 9999, 10000, 10001, never a repeat.
      {Line("D200303059999") + "\r\n", {2003, 3, 5}, "D2003030510000"},
      {Line("D200303059999") + "\r\n" + Line("D2003030510000") + "\r\n",
       {2003, 3, 5},
       "D2003030510001"},
      // ... at any length.
      {Line("D20260301" + std::string(20, '9')) + "\r\n" +
           Line("D20260301" + std::string("1") + std::string(15, '0')) + "\r\n",
       {2026, 3, 1},
       "D20260301" + std::string("1") + std::string(20, '0')},
      {Line("D20260301" + std::string("1") + std::string(15, '0')) + "\r\n" +
           Line("D20260301" + std::string(20, '9')) + "\r\n",
       {2026, 3, 1},
       "D20260301" + std::string("1") + std::string(20, '0')},
      {Line("D20260301" + std::string(20, '0') + "12") + "\r\n" + Line("D202603010009") + "\r\n",
       {2026, 3, 1},
       "D202603010013"},
      // A heading file: "C" records of the date continue as "C".
      {"ID" + kSep + "DATE" + kSep + "\r\n" + Line("C200303050004") + "\r\n",
       {2003, 3, 5},
       "C200303050005"},
      {"ID" + kSep + "DATE" + kSep + "\r\n", {2003, 3, 5}, "D200303050001"},
      // ... and "D" records of a date that has no "C" ones are not repeated.
      {"ID" + kSep + "DATE" + kSep + "\r\n" + Line("D200303050001") + "\r\n",
       {2003, 3, 5},
       "D200303050002"},
  };
  // Each case overwrites the same file, so no case sees another's records, and streaming the
  // content names a failing case.
  for (const auto& c : cases) {
    WriteFile(File("D200303.dat"), c.content);
    EXPECT_EQ(GetUniqueID(File("D200303.dat"), c.date, kSep), c.expected) << c.content;
  }
}

// The heading line gives prefix "C", but every appended record is "D". Only the date-wide search
// finds them, yet counting must still go on from the last one appended.
TEST_F(ModDiaryTest, AHeadingFileWithDRecordsCountsOn) {
  const std::string name = File("D200303.dat");
  WriteFile(name, "ID" + kSep + "DATE" + kSep + "\r\n");
  for (const std::string expected : {"D200303050001", "D200303050002", "D200303050003"}) {
    const std::string id = GetUniqueID(name, {2003, 3, 5}, kSep);
    EXPECT_EQ(id, expected);
    WriteFile(name, ReadFile(name) + Line(id) + "\r\n");
  }
}

// Neither file holds a record, so the extension decides. "txt" gives "C", and "Dat" matches "DAT"
// in any case to give "D". For notes.txt the key starts with "n" and matches nothing.
TEST_F(ModDiaryTest, TheFilesNameDecidesTheFirstPrefix) {
  WriteFile(File("notes.txt"), "\r\n");
  EXPECT_EQ(GetUniqueID(File("notes.txt"), {2003, 3, 5}, kSep), "C200303050001");
  WriteFile(File("D200303.Dat"), "");
  EXPECT_EQ(GetUniqueID(File("D200303.Dat"), {2003, 3, 5}, kSep), "D200303050001");
}

// D200309.dat is never created, so the read fails with exactly one message.
TEST_F(ModDiaryTest, AFileThatCannotBeReadGivesNoIdentifier) {
  EXPECT_EQ(GetUniqueID(File("D200309.dat"), {2003, 9, 1}, kSep), "");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cant open filename '" + File("D200309.dat") + "'");
}

TEST_F(ModDiaryTest, NextIdentifiers) {
  // At level 3, createNextID's own log lines are recorded so they can be checked after the cases.
  ScopedLogLevel level(3);
  struct Case {
    vb::DateTime date;
    std::string oldID, expected;
  } cases[] = {
      {{2003, 3, 5}, "D200303050009", "D200303050010"},
      {{2003, 3, 5}, "C200303059999", "C2003030510000"},
      {{2003, 3, 6}, "C200303059999", "C200303060001"},
      {{2003, 3, 5}, "D2003030510000", "D2003030510001"},
      {{2003, 3, 5}, "D20030305" + std::string(20, '9'), "D200303051" + std::string(20, '0')},
      {{2003, 3, 5}, "D", "D200303050001"},
  };
  // A changed day restarts at 0001. "D" alone has no date to match, so it keeps its prefix and
  // starts at 0001.
  for (const auto& c : cases) EXPECT_EQ(createNextID(c.date, c.oldID), c.expected) << c.oldID;
  EXPECT_TRUE(log.contains("createNextID = D200303050010"));
  EXPECT_TRUE(dialogs.messages.empty());

  EXPECT_EQ(createNextID({2003, 3, 5}, ""), "");
  EXPECT_TRUE(log.contains("createNextID was passed null ID"));

  // Year 999 writes only three digits, giving the date 9990305. That differs from the old
  // 09990305, so numbering restarts at 0001, and one message warns about the short year.
  EXPECT_EQ(createNextID({999, 3, 5}, "D099903050001"), "D99903050001");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(
      dialogs.messages[0].text,
      "ERROR - txtYear in getUniqueID is less than 4 digits - what the hell is going on here ?");
}

// Builds 45 files from January 1990 on: index i maps to year 1990 + i/12 and month i%12+1, ending
// at D199309.dat. The .Ann and .txt files are not data files.
TEST_F(ModDiaryTest, ListsEveryDataFile) {
  for (int i = 0; i < 45; ++i)
    WriteFile(File("D" + std::to_string(199001 + (i / 12) * 100 + i % 12) + ".dat"), "\r\n");
  WriteFile(File("D200001.Ann"), "");
  WriteFile(File("users.txt"), "");
  std::vector<std::string> files;
  // With allFiles the date range is ignored and nothing is created, so the folder still holds 47
  // entries.
  EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 1}, {2003, 5, 1}, files, true), 45);
  ASSERT_EQ(files.size(), 45u);
  EXPECT_EQ(files.front(), File("D199001.dat"));
  EXPECT_EQ(Names().size(), 47u) << "nothing is created";
}

TEST_F(ModDiaryTest, NoDataFilesAtAllIsLogged) {
  // The pre-filled entry checks that the list is cleared even when nothing is found.
  std::vector<std::string> files = {"old"};
  EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 1}, {2003, 5, 1}, files, true), 0);
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(
      log.contains("hmmm.. cant seem to find any datafiles - aborting CreateDiaryDataFileList"));
}

// The range covers March to May. The missing March and May files are created holding CR LF, April
// keeps its record, and February and June are not listed.
TEST_F(ModDiaryTest, AMonthRangeCreatesItsFilesAndListsThem) {
  WriteFile(File("D200304.dat"), Line("D200304010001") + "\r\n");
  WriteFile(File("D200302.dat"), "\r\n");
  WriteFile(File("D200306.dat"), "\r\n");
  std::vector<std::string> files;
  EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 15}, {2003, 5, 2}, files, false), 3);
  EXPECT_EQ(files, (std::vector<std::string>{File("D200303.dat"), File("D200304.dat"),
                                             File("D200305.dat")}));
  EXPECT_EQ(ReadFile(File("D200303.dat")), "\r\n");
  EXPECT_EQ(ReadFile(File("D200304.dat")), Line("D200304010001") + "\r\n");

  // Across a year end, December 2003 and January 2004 are listed, and reusing files shows it is
  // cleared first.
  EXPECT_EQ(CreateDiaryDataFileList({2003, 12, 1}, {2004, 1, 31}, files, false), 2);
  EXPECT_EQ(files, (std::vector<std::string>{File("D200312.dat"), File("D200401.dat")}));
}

TEST_F(ModDiaryTest, AnInvertedRangeCreatesNothing) {
  std::vector<std::string> files;
  // May before March leaves no months, so nothing is created and the empty folder raises no
  // message.
  EXPECT_EQ(CreateDiaryDataFileList({2003, 5, 1}, {2003, 3, 31}, files, false), 0);
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(dialogs.messages.empty());
  // Within one month the days may be in any order.
  EXPECT_EQ(CreateDiaryDataFileList({2003, 5, 20}, {2003, 5, 1}, files, false), 1);
}

// The working folder is switched to an empty temporary one to show nothing is created there, for a
// blank and an all-spaces folder alike. It is restored before the checks.
TEST_F(ModDiaryTest, WithoutADiaryFolderNothingIsNamedOrCreated) {
  testing_support::TempFolder working;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(working.path());
  for (const std::string empty : {"", "  "}) {
    gDiaryDataPath = empty;
    EXPECT_EQ(GetDiaryFileNameForDate({2003, 3, 5}), "");
    std::vector<std::string> files;
    EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 1}, {2003, 4, 1}, files, false), 0);
    EXPECT_EQ(CreateDiaryDataFileList({2003, 3, 1}, {2003, 4, 1}, files, true), 0);
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(working.path()));
  // The root must hold no data file either.
  EXPECT_FALSE(Exists("/D200303.dat"));
  // Only the direct GetDiaryFileNameForDate calls show messages, because the listing calls return
  // before naming any month.
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages[0].title, "Problem creating datafile");
}

TEST_F(ModDiaryTest, AFileThatCannotBeCreatedIsReportedAndNamedAllTheSame) {
  // The subfolder does not exist, so creating the month's file fails.
  gDiaryDataPath = folder / "missing/";
  // The name is returned even though the file could not be created.
  EXPECT_EQ(GetDiaryFileNameForDate({2003, 3, 5}), folder / "missing/D200303.dat");
  EXPECT_TRUE(
      log.contains("ErrGetDiaryFileNameForDate: Cant open " + folder / "missing/D200303.dat"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Problem creating datafile");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Critical);
  EXPECT_EQ(dialogs.messages[0].text, "Cant open the file " + folder / "missing/D200303.dat" +
                                          "\r\nMake sure another program is not using it");
}

}  // namespace
