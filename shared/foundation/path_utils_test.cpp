/*
 * Table-driven checks of the path helpers. Each case is labelled with its input, so a failing row
 * can be told from the others.
 */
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

TEST(PathUtils, JoinsUseTheFoldersOwnSeparator) {
  struct Case {
    std::string folder, name, joined, folderOfName, folderWithSeparator;
  } cases[] = {
      {"/srv/netdata/data", "datafiles.lis", "/srv/netdata/data/datafiles.lis",
       "/srv/netdata/data/datafiles.lis/", "/srv/netdata/data/"},
      {"/srv/netdata/users/", "Ann/", "/srv/netdata/users/Ann/", "/srv/netdata/users/Ann/",
       "/srv/netdata/users/"},
      {"C:\\clients", "SERVER.READY", "C:\\clients\\SERVER.READY", "C:\\clients\\SERVER.READY\\",
       "C:\\clients\\"},
      {"C:\\users\\", "user1", "C:\\users\\user1", "C:\\users\\user1\\", "C:\\users\\"},
      {"N:", "users", "N:\\users", "N:\\users\\", "N:\\"},
      {"\\\\PC1\\netserver", "SERVER.READY", "\\\\PC1\\netserver\\SERVER.READY",
       "\\\\PC1\\netserver\\SERVER.READY\\", "\\\\PC1\\netserver\\"},
      {"", "Ann", "/Ann", "/Ann/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
    EXPECT_EQ(joinFolderAndName(c.folder, c.name), c.folderOfName) << c.folder;
    EXPECT_EQ(withSeparator(c.folder), c.folderWithSeparator) << c.folder;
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
