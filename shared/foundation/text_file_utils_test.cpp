/*
 * Exercises LoadTextFile, SaveTextFile and SafeFileCopy against real files in the folder
 * InstalledProgram provides. Each test writes its files with WriteFile, calls the procedure, then
 * checks the file contents, the lines a RecordingLog caught and the messages ScriptedDialogs
 * caught. The cases cover the backup, a missing source, a destination another program holds open,
 * hard links and a copy onto itself.
 */
#include "foundation/text_file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::InstalledProgram;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Whole mode returns the bytes unchanged. By lines, both LF and a lone CR end a line, and the last
// line also gets CR LF, so three lines come back, each ending in CR LF.
TEST(LoadTextFile, WholeOrByLines) {
  InstalledProgram program;
  WriteFile(program / "f.txt", "one\ntwo\rthree");
  EXPECT_EQ(LoadTextFile(program / "f.txt", false), "one\ntwo\rthree");
  EXPECT_EQ(LoadTextFile(program / "f.txt", true), "one\r\ntwo\r\nthree\r\n");

  // The recorder starts here, so the single expected line is the one for the missing file.
  RecordingLog log;
  EXPECT_EQ(LoadTextFile(program / "missing.txt", true), "");
  EXPECT_EQ(log.lines, std::vector<std::string>{"Cant load the file " + (program / "missing.txt")});
}

TEST(SaveTextFile, ReplacesTheContentOrSaysItCannot) {
  InstalledProgram program;
  WriteFile(program / "f.txt", "old");
  SaveTextFile(program / "f.txt", "new");
  // The old content is replaced, not appended to, and SaveTextFile adds CR LF after the text.
  EXPECT_EQ(ReadFile(program / "f.txt"), "new\r\n");

  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  // A folder that does not exist makes the save fail; the failure is both logged and shown as
  // exactly one message.
  SaveTextFile(program / "no-folder/f.txt", "x");
  EXPECT_TRUE(log.contains("Cant Save the file " + (program / "no-folder/f.txt")));
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

// Every test gets its own log recorder and scripted dialogs, so any unexpected log line or message
// fails the emptiness checks.
class SafeFileCopyTest : public ::testing::Test {
 protected:
  InstalledProgram program;
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
};

TEST_F(SafeFileCopyTest, CopiesOverTheDestinationAfterBackingItUp) {
  WriteFile(program / "source.txt", "new");
  WriteFile(program / "report.txt", "old");
  // A stale backup already exists; the copy must overwrite it with the previous destination "old"
  // rather than keep "older".
  WriteFile(program / "report.txt.BAK", "older");
  EXPECT_TRUE(SafeFileCopy(program / "source.txt", program / "report.txt", false, true));
  EXPECT_EQ(ReadFile(program / "report.txt"), "new");
  EXPECT_EQ(ReadFile(program / "report.txt.BAK"), "old");
  EXPECT_EQ(ReadFile(program / "source.txt"), "new");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SafeFileCopyTest, NewDestinationNeedsNoBackupAndNoMessage) {
  WriteFile(program / "source.txt", "data");
  EXPECT_TRUE(SafeFileCopy(program / "source.txt", program / "dest.txt", false, true));
  EXPECT_EQ(ReadFile(program / "dest.txt"), "data");
  // With no earlier destination there is nothing to keep, so no .BAK appears.
  EXPECT_FALSE(Exists(program / "dest.txt.BAK"));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SafeFileCopyTest, NoBackupLeavesAnOldBackupAlone) {
  WriteFile(program / "source.txt", "new");
  WriteFile(program / "dest.txt", "old");
  // noBackup is true here, so the missing .BAK shows the old destination was not set aside.
  EXPECT_TRUE(SafeFileCopy(program / "source.txt", program / "dest.txt", true, false));
  EXPECT_FALSE(Exists(program / "dest.txt.BAK"));
}

TEST_F(SafeFileCopyTest, MissingSourceIsLoggedAndTheDestinationKept) {
  WriteFile(program / "dest.txt", "keep me");
  // A missing source returns false, leaves the destination as it was and writes one log line, with
  // no dialog even though showError is true.
  EXPECT_FALSE(SafeFileCopy(program / "missing.txt", program / "dest.txt", true, true));
  EXPECT_EQ(ReadFile(program / "dest.txt"), "keep me");
  EXPECT_EQ(log.lines, std::vector<std::string>{"SafeFileCopy Failed - source file doesnt exist: " +
                                                (program / "missing.txt")});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SafeFileCopyTest, FailedCopyKeepsTheDestinationAndReportsEverywhere) {
  WriteFile(program / "source.txt", "new");
  WriteFile(program / "dest.txt", "keep me");
  // The destination held open for reading by a LockedFile makes the copy fail.
  platform::LockedFile holder;  // another program has the destination
  platform::IoError error;
  ASSERT_TRUE(holder.Open(program / "dest.txt", platform::OpenMode::Read, error));

  EXPECT_FALSE(SafeFileCopy(program / "source.txt", program / "dest.txt", true, true));
  holder.Close();
  EXPECT_EQ(ReadFile(program / "dest.txt"), "keep me");
  const std::string copy = (program / "source.txt") + " to " + (program / "dest.txt");
  EXPECT_EQ(log.lines, std::vector<std::string>{"SafeFileCopy Failed to copy " + copy});
  // A failed copy reports in three places: one line in the program log, one line in err.log with
  // lineFormat 1, and one dialog because showError is true.
  ASSERT_EQ(log.named.size(), 1u);
  EXPECT_EQ(log.named[0].fileName, program / "err.log");
  EXPECT_EQ(log.named[0].text, "SafeFileCopy - could not copy " + copy);
  EXPECT_EQ(log.named[0].lineFormat, 1);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Error in SafeFileCopy");
  // The dialog text breaks with CR LF after "file" and after "to", with two blanks before "to".
  EXPECT_EQ(dialogs.messages[0].text, "Error copying the file \r\n" + (program / "source.txt") +
                                          "  to \r\n" + (program / "dest.txt"));
}

// The backup may start as a second name of the destination's file; whatever
// becomes of the copy, a later write to the destination must not reach it.
TEST_F(SafeFileCopyTest, TheBackupNeverSharesLaterWritesToTheDestination) {
  const std::string source = program / "source.txt";
  const std::string dest = program / "dest.txt";
  const std::string linked = program / "linked.txt";  // another name of dest's file
  const std::string backup = dest + ".BAK";
  // what names the case for SCOPED_TRACE, from is the source passed in, held is a path another
  // program keeps open in heldAs mode, and copied is the expected result.
  struct Case {
    const char* what;
    std::string from;
    std::string held;  // by another program meanwhile, when not empty
    platform::OpenMode heldAs;
    bool copied;
  } cases[] = {
      {"copied", source, "", {}, true},
      {"the source is missing", program / "missing.txt", "", {}, false},
      {"the source is the destination", dest, "", {}, false},
      {"the source is another name of the destination", linked, "", {}, true},
      {"another program reads the destination", source, dest, platform::OpenMode::Read, false},
      {"another program writes the source", source, source, platform::OpenMode::Append, false},
  };
  // Every case starts from the same files: source "new", dest "old", backup "older", with linked
  // as a second name of dest's file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing all four names first stops a previous case's link or backup from carrying over.
    for (const std::string& name : {source, dest, backup, linked}) std::filesystem::remove(name);
    WriteFile(source, "new");
    WriteFile(dest, "old");
    WriteFile(backup, "older");
    std::filesystem::create_hard_link(dest, linked);
    platform::IoError error;
    {
      platform::LockedFile holder;
      if (!c.held.empty()) {
        ASSERT_TRUE(holder.Open(c.held, c.heldAs, error)) << error.description;
      }
      EXPECT_EQ(SafeFileCopy(c.from, dest, false, false), c.copied);
    }
    // Whatever the outcome, including failures, the backup holds the old destination text.
    EXPECT_EQ(ReadFile(backup), "old");
    // A write to dest after the call must not show up in the backup, proving the backup is a file
    // of its own rather than another name of dest's file.
    ASSERT_TRUE(platform::AppendLine(dest, "later", error)) << error.description;
    EXPECT_EQ(ReadFile(backup), "old");
  }
}

TEST_F(SafeFileCopyTest, CopyOntoItselfLeavesTheFileAlone) {
  WriteFile(program / "data.txt", "precious");
  EXPECT_FALSE(SafeFileCopy(program / "data.txt", program / "data.txt", true, false));
  // A spelling that differs only in case is refused too; both calls return false and the content
  // stays.
  EXPECT_FALSE(SafeFileCopy(program / "data.txt", program / "DATA.TXT", true, false));
  EXPECT_EQ(ReadFile(program / "data.txt"), "precious");
}

}  // namespace
