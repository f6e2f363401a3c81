// File properties of small files that the tests make: times, size, flags,
// type and the report text; and a file that is not there.
#include "cls_file_prop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/test_support.h"

namespace {

using testing_support::WriteFile;

// Sets both access and modification time to the same whole second. Flags 0 means a symbolic link
// is followed.
void SetTimes(const std::string& file, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The file's birth time where the file system keeps one, else fallback.
vb::DateTime BirthTime(const std::string& file, const vb::DateTime& fallback) {
  // Not every file system records a birth time, so the expected creation time falls back to the
  // set time.
  struct statx st {};
  if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
    return fallback;
  return vb::DateTime::FromTime(st.stx_btime.tv_sec);
}

class FilePropTest : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
  platform::ScriptedDialogs dialogs;
  // Declared after dialogs because it refers to it, and members are built in order. Shown messages
  // can then be checked in dialogs.messages.
  platform::ScopedDialogs scope{dialogs};
};

TEST_F(FilePropTest, ADatedFileGivesItsTimesAndReport) {
  // The leading dot makes the file count as hidden.
  const std::string file = folder / ".Dated.txt";
  WriteFile(file, "hello\r\n");
  const vb::DateTime when{2003, 8, 6, 9, 5, 2};
  SetTimes(file, when.ToTime());
  // Read-only permissions together with the dot name make ReadOnly and Hidden true and Normal
  // false.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  const vb::DateTime created = BirthTime(file, when);

  clsFileProp properties;
  properties.FindFileInfo(file, false);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(properties.FileName(), platform::UpperAscii(file));
  // "hello\r\n" is 7 bytes.
  EXPECT_EQ(properties.ByteSize(), "7 bytes");
  EXPECT_EQ(properties.LastWriteTime(), "2003-8-6 at 9:5:2");
  EXPECT_EQ(properties.LastAccessTime(), "2003-8-6 at 9:5:2");
  EXPECT_EQ(properties.GetDateModified(), "2003-08-06 09:05:02");
  EXPECT_EQ(properties.GetDateAccessed(), "2003-08-06");
  EXPECT_EQ(properties.GetDateCreated(), vb::Format(created, "yyyy-mm-dd hh:mm:ss"));
  EXPECT_EQ(properties.FileType(), "plain text document");
  // A text file has no version block, so the three version lines end right after "= ".
  EXPECT_EQ(properties.GetAllFileInfo(),
            "File Created on = " + vb::Format(created, "dd-mmm-yyyy (ddd)") + " at " +
                vb::Format(created, "hh:mm:ss") +
                "  Last Written on = 06-Aug-2003 (Wed) at 09:05:02"
                "  Last Accessed on= 06-Aug-2003 (Wed)\r\n"
                "OriginalFileName= \r\n"
                "ProductName     = \r\n"
                "FileVersion     = \r\n"
                "Temporary       = False\r\n"
                "IconIndex       = 0\r\n"
                "\r\n"
                "Normal          = False\r\n"
                "Archive         = False\r\n"
                "ReadOnly        = True\r\n"
                "System          = False\r\n"
                "Hidden          = True\r\n"
                "Compress        = False\r\n");
}

TEST_F(FilePropTest, AnEmptyFileHasTimesAndATypeButNoLengthOrVersions) {
  const std::string file = folder / "empty.dat";
  WriteFile(file, "");
  clsFileProp properties;
  properties.FindFileInfo(file, true);
  // A size of 0 formats to an empty string through "###,###,###".
  EXPECT_EQ(properties.ByteSize(), " bytes");
  EXPECT_FALSE(properties.FileType().empty());
  EXPECT_NE(properties.LastWriteTime(), "");
  // No version block is read for an empty file, so the version strings stay empty on a fresh
  // object.
  EXPECT_EQ(properties.FileVersion(), "");
  EXPECT_EQ(properties.ProductVersion(), "");
  EXPECT_EQ(properties.IconIndex(), 0);
}

TEST_F(FilePropTest, FlagsFollowTheFile) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& folder)> make;
    bool normal, readOnly, hidden, directory;
  };
  // Each case builds its own entry in the shared folder and gives the expected value of the four
  // flags that depend on the file.
  const std::vector<Case> cases = {
      {"plain file",
       [](const std::string& f) {
         WriteFile(f + "plain.txt", "x");
         return f + "plain.txt";
       },
       true, false, false, false},
      {"read-only file",
       [](const std::string& f) {
         WriteFile(f + "locked.txt", "x");
         // 0444 removes write permission for everyone, which is what ReadOnly reports.
         chmod((f + "locked.txt").c_str(), 0444);
         return f + "locked.txt";
       },
       false, true, false, false},
      {"hidden file",
       [](const std::string& f) {
         WriteFile(f + ".hidden", "x");
         return f + ".hidden";
       },
       false, false, true, false},
      {"folder",
       [](const std::string& f) {
         // A folder is neither Normal nor anything else here; only Directory is true.
         std::filesystem::create_directory(f + "sub");
         return f + "sub";
       },
       false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clsFileProp properties;
    // Names are appended directly to the folder text.
    properties.FindFileInfo(c.make(folder.path()), false);
    EXPECT_EQ(properties.Normal(), c.normal);
    EXPECT_EQ(properties.ReadOnly(), c.readOnly);
    EXPECT_EQ(properties.Hidden(), c.hidden);
    EXPECT_EQ(properties.Directory(), c.directory);
    // System, Archive and Temporary are constant false, so they must stay false for every kind of
    // entry.
    EXPECT_FALSE(properties.System());
    EXPECT_FALSE(properties.Archive());
    EXPECT_FALSE(properties.Temporary());
    EXPECT_FALSE(properties.Compress());
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FilePropTest, AMissingFileWarnsAndLeavesTheObjectAsItWas) {
  clsFileProp properties;
  properties.FindFileInfo(folder / "missing.exe", true);
  // A file that cannot be read gives exactly one warning with the exclamation icon.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Can't open the file");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Exclamation);
  EXPECT_EQ(properties.FileName(), "");
  EXPECT_EQ(properties.ByteSize(), "");
  EXPECT_EQ(properties.LastWriteTime(), "");
  EXPECT_EQ(properties.FileType(), "");
  // The untouched default DateTime is day zero, which formats as 1899-12-30 midnight.
  EXPECT_EQ(properties.GetDateModified(), "1899-12-30 00:00:00");

  WriteFile(folder / "present.txt", "abc");
  properties.FindFileInfo(folder / "present.txt", true);
  // A failed call after a successful one keeps the earlier values, so the size stays "3 bytes".
  properties.FindFileInfo(folder / "gone.txt", true);
  EXPECT_EQ(properties.ByteSize(), "3 bytes");
  EXPECT_EQ(dialogs.messages.size(), 2u);

  // An empty name returns before any lookup, so no further warning appears.
  properties.FindFileInfo("", true);
  EXPECT_EQ(dialogs.messages.size(), 2u) << "an empty name is not looked up";
}

}  // namespace
