#include "foundation/server_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/settings_access.h"
#include "platform/test_support.h"

namespace {

using testing_support::InstalledProgram;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(ServerSettings, FileIsFoundWhicheverCaseItIsSpelledIn) {
  InstalledProgram program;
  EXPECT_FALSE(serverini::exists());
  WriteFile(program / "netserver.ini", "[server]\r\ndataPath=/srv/netdata/data/\r\n");
  EXPECT_TRUE(serverini::exists());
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
  EXPECT_EQ(ReadFile(ini),
            "[server]\r\ndataPath=/srv/netdata/data/\r\n"
            "[network]\r\nuserPath=/srv/netdata/users/\r\n"
            "[client]\r\nDefaultClientsNetworkPath=N:\\users\\\r\n"
            "[performance]\r\ninterval=2200\r\n");
  auto folders = serverini::readFolders(ini);
  EXPECT_EQ(folders.userPath, "/srv/netdata/users/");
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
  for (const auto& c : cases) {
    WriteIniValue("performance", "interval", c.written, ini);
    EXPECT_EQ(serverini::readScanSpeed(ini), c.speed) << c.written;
  }
}

TEST(ServerSettings, DatePathsUpdatedStamp) {
  EXPECT_EQ(serverini::datePathsUpdatedStamp({2003, 8, 21, 14, 5, 9}), "2003-Aug-21 14:05:09");
}

// Folders inside the users folder, links resolved; a no is looked at again, a
// moved users folder forgets every yes.
TEST(OwnUserFolders, KeepOnlyTheYesesOfTheUsersFolderInPlace) {
  testing_support::TempFolder install;
  for (const char* folder : {"users/Ann", "users/Bob", "other/Cy", "moved/Ann"})
    std::filesystem::create_directories(install / folder);
  std::filesystem::create_directory_symlink(install / "other/Cy", install / "users/Cy");
  gUserPath = install / "users/";
  OwnUserFolders own;
  own.Refresh();
  EXPECT_TRUE(own.Check("Ann", install / "users/Ann/"));
  EXPECT_TRUE(own.Check("Bob", install / "users/Bob"));
  EXPECT_FALSE(own.Check("../Ann", install / "users/Ann/"));
  EXPECT_FALSE(own.Check("Cy", install / "users/Cy/"));
  EXPECT_FALSE(own.Check("Cy", install / "other/Cy/"));

  std::filesystem::remove(install / "users/Cy");
  std::filesystem::create_directory(install / "users/Cy");
  EXPECT_TRUE(own.Check("Cy", install / "users/Cy/"));

  gUserPath = install / "moved/";
  own.Refresh();
  EXPECT_FALSE(own.Check("Ann", install / "users/Ann/"));
  EXPECT_TRUE(own.Check("Ann", install / "moved/Ann/"));
  gUserPath.clear();
}

}  // namespace
