/*
 * Checks cFileIO against real files in a temporary folder. The reading tests use the usual loop of
 * getLine while moreData and pin down the extra empty text it gives at the end. The writing tests
 * pin the CR LF endings, the replace-at-close behaviour of OUTPUT and the open-write-close of
 * appendLine on an unopened object. Failure paths are observed through ScriptedDialogs and
 * RecordingLog, which capture boxes and log lines. The wait tests use SetDoEventsHook to release a
 * held file after a set number of rounds.
 */
#include "foundation/cfileio.h"

#include <gtest/gtest.h>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Reads the whole file the way calling code does, so the vector ends with the empty text from the
// last getLine.
std::vector<std::string> ReadWithLoop(const std::string& path, const std::string& mode = "INPUT") {
  cFileIO file;
  file.init(path);
  file.OpenFile(mode);
  std::vector<std::string> lines;
  while (file.moreData()) lines.push_back(file.getLine());
  file.closeFile();
  return lines;
}

TEST(cFileIO, ReadLoopGetsOneExtraEmptyText) {
  TempFolder folder;
  // Each expected list ends with one extra empty text. A trailing CR LF makes no difference, and
  // an empty file gives only that one entry. Bare LF, bare CR and CR LF all end a line, so
  // "a\nb\rc\r\n\r\n" gives a, b, c and a blank fourth line. Long lines and NUL or high bytes pass
  // through unchanged.
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three", ""}},
      {"one\r\ntwo\r\nthree", {"one", "two", "three", ""}},
      {"", {""}},
      {"a\nb\rc\r\n\r\n", {"a", "b", "c", "", ""}},
      {std::string(40000, 'x'), {std::string(40000, 'x'), ""}},
      {std::string("bin\0ary\xff\r\n", 10), {std::string("bin\0ary\xff", 8), ""}},
  };
  for (const auto& c : cases) {
    // The same path is rewritten for each case, so each read sees only that case's content.
    WriteFile(folder / "f.txt", c.content);
    EXPECT_EQ(ReadWithLoop(folder / "f.txt"), c.lines);
  }
}

TEST(cFileIO, MoreDataTurnsFalseOnlyAtTheReadAfterTheLastLine) {
  TempFolder folder;
  WriteFile(folder / "f.txt", "1\r\n2\r\n3\r\n");
  cFileIO file;
  file.init(folder / "f.txt");
  file.OpenFile("input");  // modes are compared without regard to case
  // After each of the three lines moreData is still true; only the fourth call, at the end,
  // returns empty and clears it.
  for (int i = 0; i < 3; ++i) {
    file.getLine();
    EXPECT_TRUE(file.moreData());
  }
  EXPECT_EQ(file.getLine(), "");
  EXPECT_FALSE(file.moreData());
}

TEST(cFileIO, NamesAreFoundWithoutRegardToCase) {
  TempFolder folder;
  // The file exists only under an upper-case name. Reading through the lower-case name, and
  // checking the mixed-case and wildcard names, all find it, so lookups ignore case.
  WriteFile(folder / "USERS.TXT", "HDR2\r\n");
  EXPECT_EQ(ReadWithLoop(folder / "users.txt"), (std::vector<std::string>{"HDR2", ""}));
  cFileIO file;
  file.init(folder / "Users.Txt");
  EXPECT_TRUE(file.Exists());
  file.init(folder / "U*.T?T");
  EXPECT_TRUE(file.Exists());
  file.init(folder / "missing.txt");
  EXPECT_FALSE(file.Exists());
}

TEST(cFileIO, OutputAndAppendWriteCrLfLines) {
  TempFolder folder;
  const std::string path = folder / "out.txt";
  WriteFile(path, "old content\r\n");
  cFileIO file;
  file.init(path);
  file.OpenFile("OUTPUT");
  file.printLine("first");
  EXPECT_EQ(ReadFile(path), "old content\r\n") << "replaced only when closed";
  file.printLine("second");
  file.closeFile();
  EXPECT_EQ(ReadFile(path), "first\r\nsecond\r\n");

  // Reopening the same object for APPEND keeps the committed lines. appendLine on an open object
  // writes through the open handle without closing it.
  file.OpenFile("APPEND");
  file.printLine("third");
  file.appendLine("fourth");
  file.closeFile();
  EXPECT_EQ(ReadFile(path), "first\r\nsecond\r\nthird\r\nfourth\r\n");
}

TEST(cFileIO, AppendLineOnAnUnopenedObjectCreatesTheFileAndClosesIt) {
  TempFolder folder;
  const std::string path = folder / "SERVER.FIN";
  cFileIO file;
  file.init(path);
  // Each call opens, writes and closes on its own, so the second call appends after the first.
  file.appendLine("DONE");
  file.appendLine("DONE");
  EXPECT_EQ(ReadFile(path), "DONE\r\nDONE\r\n");
  // Closed again: another writer can take the file at once.
  platform::LockedFile other;
  platform::IoError error;
  // The open without waiting would fail at once if cFileIO still held the file.
  EXPECT_TRUE(other.Open(path, platform::OpenMode::Write, error, false));
}

TEST(cFileIO, OpenFailuresAreLoggedAndWritesShowABox) {
  TempFolder folder;
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);

  cFileIO file;
  file.init(folder / "missing.txt");
  // Opening a missing file for INPUT logs one line with the error text and shows no box, and
  // moreData stays false.
  file.OpenFile("INPUT");
  EXPECT_FALSE(file.moreData());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "cFileIO - An error occurred opening the file " +
                              (folder / "missing.txt") + "\r\nErr = File not found");

  file.init(folder / "no-such-folder/out.txt");
  // The OUTPUT open fails because its folder is missing, which adds the second log line. The
  // printLine that follows then finds no mode and shows the printing box.
  file.OpenFile("OUTPUT");
  file.printLine("lost");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.rfind("An error occurred printing to file " +
                                               (folder / "no-such-folder/out.txt") + "\r\nErr = ",
                                           0),
            0u);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("Path not found"), std::string::npos) << log.lines[1];

  // An unknown mode name is refused with a box before anything is opened.
  file.OpenFile("RANDOM");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Invalid method of opening file");
}

TEST(cFileIO, OutputThatCannotBeWrittenAtTheCloseShowsTheBox) {
  // The lines are buffered until the file is closed, so that is where its
  // failure shows.
  TempFolder folder;
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  const std::string path = folder / "list.txt";
  cFileIO file;
  file.init(path);
  file.OpenFile("OUTPUT");
  file.printLine("line");
  std::filesystem::create_directories(path + "/inside");  // a folder stands where it goes
  // Commit fails at close, which logs the writing error and shows the printing box, and the folder
  // stays in place.
  file.closeFile();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.rfind("An error occurred printing to file " + path, 0), 0u);
  EXPECT_TRUE(log.contains("cFileIO - An error occurred writing the file " + path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(cFileIO, OutputOntoAFileHeldByAnotherFailsAndKeepsIt) {
  TempFolder folder;
  const std::string path = folder / "users.txt";
  WriteFile(path, "HDR2\r\n");
  platform::LockedFile holder;
  platform::IoError error;
  // Holding the file open for reading is enough to make the OUTPUT open fail with Permission
  // denied.
  ASSERT_TRUE(holder.Open(path, platform::OpenMode::Read, error));

  RecordingLog log;
  cFileIO file;
  file.init(path);
  file.OpenFile("OUTPUT");
  EXPECT_TRUE(log.contains("Err = Permission denied"));
  // Closing after the failed open commits nothing, so the held file keeps its content.
  file.closeFile();
  EXPECT_EQ(ReadFile(path), "HDR2\r\n");
}

TEST(cFileIO, ReadErrorsOfferAbortRetryIgnoreAndIgnoreEndsTheLoop) {
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  // Answers are used in order: the first read failure is retried, and the second is ignored, which
  // ends the read with an empty text.
  dialogs.QueueAnswer(platform::Answer::Retry);
  dialogs.QueueAnswer(platform::Answer::Ignore);

  cFileIO file;
  file.init("/proc/self/mem");  // opens, but its first page cannot be read
  file.OpenFile("INPUT");
  ASSERT_TRUE(file.moreData());
  EXPECT_EQ(file.getLine(), "");
  EXPECT_FALSE(file.moreData());
  // Two boxes show that Retry went round the loop once before Ignore.
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].title, "Error reading from File");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::AbortRetryIgnore);
  EXPECT_NE(dialogs.messages[0].text.find("Click OK to resume"), std::string::npos);
}

TEST(cFileIO, LoadFileToStringPutsTheSeparatorAfterEveryRead) {
  TempFolder folder;
  WriteFile(folder / "f.txt", "a\r\nb\r\n");
  cFileIO file;
  file.init(folder / "f.txt");
  EXPECT_EQ(file.LoadFileToString("x"), "axbxx");
  file.closeFile();
}

TEST(cFileIO, ClearDeletesAndIgnoresAMissingFile) {
  TempFolder folder;
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  WriteFile(folder / "f.txt", "x");
  cFileIO file;
  file.init(folder / "f.txt");
  file.Clear();
  EXPECT_FALSE(Exists(folder / "f.txt"));
  // The second Clear finds no file, yet nothing is logged or shown.
  file.Clear();
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(cFileIO, WaitSucceedsAtOnceOnAFreeFile) {
  TempFolder folder;
  WriteFile(folder / "REQUEST.TXT", "[search]\r\n");
  RecordingLog log;
  // Level 1 lets through the SUCCESS and FAIL lines, which are logged at level 1.
  ScopedLogLevel level(1);
  cFileIO file;
  file.init(folder / "REQUEST.TXT");
  EXPECT_TRUE(file.waitUntilFileCanBeOpened(10));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "SUCCESS - waitUntilFileCanOpened took 0 attempts for " + (folder / "REQUEST.TXT"));
}

TEST(cFileIO, WaitSucceedsOnceTheHolderLetsGo) {
  TempFolder folder;
  const std::string path = folder / "REQUEST.TXT";
  WriteFile(path, "x");
  auto holder = std::make_unique<platform::LockedFile>();
  platform::IoError error;
  ASSERT_TRUE(holder->Open(path, platform::OpenMode::Write, error));
  int rounds = 0;
  // The hook runs at each DoEvents in the wait loop. The third call releases the holder, so the
  // probe after it succeeds and 3 attempts are logged.
  platform::SetDoEventsHook([&] {
    if (++rounds == 3) holder->Close();
  });

  RecordingLog log;
  ScopedLogLevel level(1);
  cFileIO file;
  file.init(path);
  EXPECT_TRUE(file.waitUntilFileCanBeOpened(30));
  // The hook is cleared so later tests do not call into this test's locals.
  platform::SetDoEventsHook(nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "SUCCESS - waitUntilFileCanOpened took 3 attempts for " + path);
}

TEST(cFileIO, WaitTimesOutOnAHeldFile) {
  TempFolder folder;
  const std::string path = folder / "REQUEST.TXT";
  WriteFile(path, "x");
  platform::LockedFile holder;
  platform::IoError error;
  ASSERT_TRUE(holder.Open(path, platform::OpenMode::Write, error));

  RecordingLog log;
  ScopedLogLevel level(1);
  cFileIO file;
  file.init(path);
  // A one-second wait keeps the failing case short. Only the prefix and the file name are checked,
  // because the attempt count depends on timing.
  EXPECT_FALSE(file.waitUntilFileCanBeOpened(1));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind(
                "FAIL - waitUntilFileCanOpened Timed out waiting for file to be opened after ", 0),
            0u);
  EXPECT_NE(log.lines[0].find(" attempts for file " + path), std::string::npos);
}

// Waiting helps only while another program holds the file or it is still to
// come: a name that can never be opened fails at once.
TEST(cFileIO, WaitGivesUpAtOnceOnWhatWaitingCannotMend) {
  TempFolder folder;
  WriteFile(folder / "file", "x");
  RecordingLog log;
  ScopedLogLevel level(1);
  cFileIO file;
  // A folder part that is a regular file is neither a held lock nor a file still to come, so the
  // loop is never entered and 0 attempts are logged.
  file.init(folder / "file/REQUEST.TXT");  // its folder is a file
  EXPECT_FALSE(file.waitUntilFileCanBeOpened(30));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("after 0 attempts"), std::string::npos) << log.lines[0];
}

}  // namespace
