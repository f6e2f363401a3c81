/*
 * Checks the data-file index helpers. The name filter is tested against a table of names, and the
 * folder listing against a typical folder, the platform's own order, a folder named in another
 * case, a missing folder and 12,000 files. The index text format is checked too. Each listing test
 * builds its files in a temporary folder and compares the resulting names in order.
 */
#include "data_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "indexer_test_support.h"
#include "platform/test_support.h"

namespace {

using indexer_testing::kTypicalIndex;
using indexer_testing::WriteTypicalDataFolder;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(IsIndexedName, TakesDNamesButNotCapitalBakNorTheIndexItself) {
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {"D200310.ANN", true},
      {"d200311.bob", true},
      {"D_PUBLIC", true},
      {"D200310.ANNBAK", false},
      {"D200310.ANN.BAK", false},
      {"D200310.ann.bak", true},  // only the capitals mark a backup copy
      {"D200310.ANN.Bak", true},
      {"BAK", false},
      {"datafiles.lis", false},
      {"DataFiles.LIS", false},
      {"datafiles.lis.old", true},
      {"keyword.lis", false},
      {"common_locations.txt", false},
      {"users.txt", false},
      {".datafiles.lis.tmp.1.1", false},
      {".D200310.ANN", false},
      {"", false},
  };
  // Streaming the name shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(IsIndexedName(c.name), c.taken) << c.name;
}

TEST(ListIndexedDataFiles, TakesNonEmptyDataFilesInListingOrder) {
  TempFolder folder;
  WriteTypicalDataFolder(folder.path());
  // A folder whose name would pass the filter must still be left out.
  std::filesystem::create_directory(folder / "D200401.DIR");  // folders are not files
  // names starts non-empty, so the expected result shows that the call clears it first.
  std::vector<std::string> names{"left over"};
  platform::IoError error;
  ASSERT_TRUE(ListIndexedDataFiles(folder.path(), names, error)) << error.description;
  EXPECT_EQ(names, kTypicalIndex);
}

TEST(ListIndexedDataFiles, OrderIsThePlatformListingOrder) {
  TempFolder folder;
  for (const char* name : {"D1.b", "d1.A", "D1.a", "Da", "dB", "D_x", "D~", "D[", "Dz", "d9",
                           "D200310.ANN", "d200310.ann", "D200310.AnN", "D2003"})
    WriteFile(folder / name, "x");
  // The expected order comes from platform::ListFiles filtered by IsIndexedName, so this holds
  // whatever that listing order is. Every file holds "x", so none is dropped for size.
  std::vector<std::string> expected;
  for (const std::string& name : platform::ListFiles(folder.path()))
    if (IsIndexedName(name)) expected.push_back(name);
  std::vector<std::string> names;
  platform::IoError error;
  ASSERT_TRUE(ListIndexedDataFiles(folder.path(), names, error));
  EXPECT_EQ(names, expected);
}

TEST(ListIndexedDataFiles, AFolderNamedInAnotherCaseIsFound) {
  TempFolder parent;
  std::filesystem::create_directory(parent / "Data");
  WriteFile(parent / "Data/D200310.ANN", "x");
  std::vector<std::string> names;
  platform::IoError error;
  // Asks for "DATA/" while the folder on disk is "Data".
  ASSERT_TRUE(ListIndexedDataFiles(parent / "DATA/", names, error));
  EXPECT_EQ(names, std::vector<std::string>{"D200310.ANN"});
}

TEST(ListIndexedDataFiles, AMissingFolderFails) {
  TempFolder parent;
  std::vector<std::string> names;
  platform::IoError error;
  EXPECT_FALSE(ListIndexedDataFiles(parent / "missing/", names, error));
  EXPECT_EQ(error.description, "Path not found");
}

// Enough files for the sizes to be looked up by several threads.
TEST(ListIndexedDataFiles, ALargeFolderKeepsEveryFileAndDropsEveryEmptyOne) {
  TempFolder folder;
  std::vector<std::string> expected;
  // Every seventh file (i = 0, 7, 14, ...) is empty and must be dropped. Every hundredth also gets
  // a copy ending in capital "BAK", which must be left out.
  for (int i = 0; i < 12000; ++i) {
    const std::string name = "D" + std::to_string(200000 + i) + ".U";
    const bool empty = i % 7 == 0;
    WriteFile(folder / name, empty ? "" : "x");
    if (!empty) expected.push_back(name);
    if (i % 100 == 0) WriteFile(folder / (name + "BAK"), "x");
  }
  std::vector<std::string> names;
  platform::IoError error;
  ASSERT_TRUE(ListIndexedDataFiles(folder.path(), names, error));
  EXPECT_EQ(names, expected);  // the numbers sort as text here
}

TEST(IndexText, EachNameOnALineOfItsOwn) {
  // No names give empty text, not a lone CR LF.
  EXPECT_EQ(IndexText({}), "");
  EXPECT_EQ(IndexText({"D200310.ANN", "d200311.bob"}), "D200310.ANN\r\nd200311.bob\r\n");
}

}  // namespace
