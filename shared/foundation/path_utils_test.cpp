#include "foundation/path_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(PathUtils, FileNameAndFolderSplitAtTheLastSeparator) {
  struct Case {
    std::string path, fileName, folder;
  } cases[] = {
      {"report.txt", "", ""},
      {"C:\\data\\", "", "C:\\data\\"},
      {"C:\\data\\D200310.dat", "D200310.dat", "C:\\data\\"},
      {"/srv/netdata/data/D200310.Ann", "D200310.Ann", "/srv/netdata/data/"},
      {"/srv/mixed\\name.txt", "name.txt", "/srv/mixed\\"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileNameFromPath(c.path), c.fileName) << c.path;
    EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << c.path;
  }
}

TEST(PathUtils, JoinPathUsesTheFoldersOwnSeparatorAndChangesTheFolder) {
  struct Case {
    std::string folder, name, joined, folderAfter;
  } cases[] = {
      {"/srv/netdata/data", "datafiles.lis", "/srv/netdata/data/datafiles.lis",
       "/srv/netdata/data/"},
      {"/srv/netdata/data/", "datafiles.lis", "/srv/netdata/data/datafiles.lis",
       "/srv/netdata/data/"},
      {"C:\\clients", "SERVER.READY", "C:\\clients\\SERVER.READY", "C:\\clients\\"},
      {"\\\\PC1\\netserver", "SERVER.READY", "\\\\PC1\\netserver\\SERVER.READY",
       "\\\\PC1\\netserver\\"},
  };
  for (auto c : cases) {
    std::string folder = c.folder;
    EXPECT_EQ(JoinPath(folder, c.name), c.joined) << c.folder;
    EXPECT_EQ(folder, c.folderAfter) << c.folder;
  }
}

TEST(PathUtils, JoinFolderAndNameEndsInASeparatorAndChangesTheName) {
  struct Case {
    std::string folder, name, joined, nameAfter;
  } cases[] = {
      {"C:\\users", "user1", "C:\\users\\user1\\", "user1\\"},
      {"C:\\clients\\", "Ann", "C:\\clients\\Ann\\", "Ann\\"},
      {"N:", "users", "N:\\users\\", "users\\"},
      {"/srv/netdata/users", "Ann", "/srv/netdata/users/Ann/", "Ann/"},
      {"/srv/netdata/users/", "Ann/", "/srv/netdata/users/Ann/", "Ann/"},
  };
  for (auto c : cases) {
    std::string name = c.name;
    EXPECT_EQ(joinFolderAndName(c.folder, name), c.joined) << c.folder;
    EXPECT_EQ(name, c.nameAfter) << c.folder;
  }
}

TEST(PathUtils, OnlyPlainNamesMayBecomePartOfAPath) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"Ann", true},       {"Ann Smith", true},  {"O'Neil-2", true},
      {"...dots", true},   {"", false},          {".", false},
      {"..", false},       {"../etc", false},    {"a/b", false},
      {"a\\b", false},     {"tab\tname", false}, {std::string("nul\0x", 5), false},
      {"line\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainName(c.name), c.plain) << c.name;
}

}  // namespace
