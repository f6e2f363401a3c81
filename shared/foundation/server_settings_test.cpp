/*
 * Tests the settings file and the user-folder checks, each test in its own folder from the
 * test-support helpers. Files are written raw with CRLF lines and compared byte for byte.
 */
#include "foundation/server_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/settings_access.h"
#include "platform/files.h"
#include "platform/test_support.h"

namespace {

using testing_support::InstalledProgram;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(ServerSettings, FileIsFoundWhicheverCaseItIsSpelledIn) {
  InstalledProgram program;
  // The fresh program folder has no settings file yet; the lower-case name written next is still
  // found.
  EXPECT_FALSE(serverini::exists());
  WriteFile(program / "netserver.ini", "[server]\r\ndataPath=/srv/netdata/data/\r\n");
  EXPECT_TRUE(serverini::exists());
  // path() gives the name as it is spelled on disk, not as kFileName spells it.
  EXPECT_EQ(serverini::path(), program / "netserver.ini");
  EXPECT_EQ(serverini::readFolders(serverini::path()).dataPath, "/srv/netdata/data/");
}

TEST(ServerSettings, SectionsInTheOrderTheyAreFirstWritten) {
  InstalledProgram program;
  const std::string ini = program / serverini::kFileName;
  WriteIniValue(serverini::kServer, serverini::kDataPath, "/srv/netdata/data/", ini);
  WriteIniValue(serverini::kNetwork, serverini::kUserPath, "/srv/netdata/users/", ini);
  WriteIniValue(serverini::kClient, serverini::kDefaultClientsNetworkPath, "N:\\users\\", ini);
  serverini::writeScanSpeed(ini, 2200);
  // Sections appear in the order of their first write, each key directly under its section, and
  // every line ends in CRLF.
  EXPECT_EQ(ReadFile(ini),
            "[server]\r\ndataPath=/srv/netdata/data/\r\n"
            "[network]\r\nuserPath=/srv/netdata/users/\r\n"
            "[client]\r\nDefaultClientsNetworkPath=N:\\users\\\r\n"
            "[performance]\r\ninterval=2200\r\n");
  auto folders = serverini::readFolders(ini);
  EXPECT_EQ(folders.userPath, "/srv/netdata/users/");
  // A key never written reads as "" and logs a warning.
  EXPECT_EQ(folders.BackupDataPath, "");
}

TEST(ServerSettings, ScanSpeedIsKeptBetweenItsBounds) {
  InstalledProgram program;
  const std::string ini = program / serverini::kFileName;
  struct Case {
    std::string written;
    int speed;
  } cases[] = {{"", 1},          {"0", 1},         {"-5", 1},  {"2200", 2200},
               {"32000", 32000}, {"99999", 32000}, {"abc", 1}, {"450.5", 450}};
  // The same key is rewritten for each case, so each read sees only that case's value. "450.5"
  // rounds half to even to 450.
  for (const auto& c : cases) {
    WriteIniValue("performance", "interval", c.written, ini);
    EXPECT_EQ(serverini::readScanSpeed(ini), c.speed) << c.written;
  }
}

TEST(ServerSettings, DatePathsUpdatedStamp) {
  // The braces give year, month, day, hour, minute and second.
  EXPECT_EQ(serverini::datePathsUpdatedStamp({2003, 8, 21, 14, 5, 9}), "2003-Aug-21 14:05:09");
}

// A user folder is ours when its display name is plain and it lies below the
// users folder with no link on the way; it is looked at afresh every time.
TEST(OwnUserFolders, AreFoldersBelowTheUsersFolderReachedWithoutALink) {
  // Ann and Bob are real folders, Cy is a link to other/Cy, file is a plain file, and moved/Ann
  // waits for the later settings change.
  testing_support::TempFolder install;
  for (const char* folder : {"users/Ann", "users/Bob", "other/Cy", "moved/Ann"})
    std::filesystem::create_directories(install / folder);
  std::filesystem::create_directory_symlink(install / "other/Cy", install / "users/Cy");
  testing_support::WriteFile(install / "users/file", "x");
  gUserPath = install / "users/";
  platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
  struct Case {
    const char* name;
    std::string folder;
    bool own;
  } cases[] = {
      {"Ann", install / "users/Ann/", true},
      {"Bob", install / "users/Bob", true},
      {"Bob", install / "users//Bob/", true},
      {"New", install / "users/New/", true},  // made later
      {"../Ann", install / "users/Ann/", false},
      {"Cy", install / "users/Cy/", false},
      {"Cy", install / "other/Cy/", false},
      {"Cy", install / "users/../other/Cy/", false},
      {"Ann", install / "users/", false},
      {"file", install / "users/file", false},
  };
  // Doubled slashes and a missing trailing slash still match. New does not exist yet, but its name
  // is free. ../Ann fails on its name, users/Cy fails through the link, and other/Cy and
  // users/../other/Cy lie outside. users/ itself is not a user folder, and users/file is taken by
  // a file.
  for (const Case& c : cases)
    EXPECT_EQ(isOwnUserFolder(c.name, c.folder), c.own) << c.name << " in " << c.folder;

  // Replaced by a link after it was found to be ours: no longer ours.
  std::filesystem::rename(install / "users/Ann", install / "users/Ann.old");
  std::filesystem::create_directory_symlink(install / "other/Cy", install / "users/Ann");
  EXPECT_FALSE(isOwnUserFolder("Ann", install / "users/Ann/"));
  std::filesystem::remove(install / "users/Cy");
  std::filesystem::create_directory(install / "users/Cy");
  // The check works the other way too: once users/Cy is a real folder instead of a link, it
  // passes.
  EXPECT_TRUE(isOwnUserFolder("Cy", install / "users/Cy/"));

  // A changed setting holds as soon as the settings are loaded again.
  const std::string ini = install / serverini::kFileName;
  // Only userPath is set, so usersFolder becomes moved/ and Bob under users/ no longer counts.
  WriteFile(ini, "[network]\r\nuserPath=" + install / "moved/" + "\r\n");
  serverini::loadFolders(ini);
  EXPECT_FALSE(isOwnUserFolder("Bob", install / "users/Bob/"));
  EXPECT_TRUE(isOwnUserFolder("Ann", install / "moved/Ann/"));
  // userPath is now empty, so ClientRootDataPath users/ takes over through the fallback in
  // usersFolder.
  WriteFile(ini, "[server]\r\nClientRootDataPath=" + install / "users/" + "\r\n");
  serverini::loadFolders(ini);
  EXPECT_TRUE(isOwnUserFolder("Bob", install / "users/Bob/")) << "the clients' base folder serves";
  EXPECT_FALSE(isOwnUserFolder("Ann", install / "moved/Ann/"));
  // An empty file leaves both folders empty.
  WriteFile(ini, "");
  serverini::loadFolders(ini);
  EXPECT_FALSE(isOwnUserFolder("Bob", install / "users/Bob/")) << "no users folder, no user folder";
}

}  // namespace
