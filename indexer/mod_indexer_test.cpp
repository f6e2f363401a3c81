/*
 * Checks the indexer's path setup and its data-file index against throwaway installations. Each
 * test builds an IndexerInstallation, and building it is enough to point the g*Path globals into
 * that installation, as the first test shows; the calls under test read those globals.
 * CreateListofDataFiles returns true on success and writes the data folder's file names, one per
 * CR LF line, to the index. On failure it returns false, writes one line to svr_error.log in the
 * program folder and leaves the earlier index as it was.
 */
#include "mod_indexer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "indexer_test_support.h"
#include "platform/test_support.h"

namespace {

using indexer_testing::AllNames;
using indexer_testing::IndexerInstallation;
using indexer_testing::kTypicalIndex;
using indexer_testing::WriteTypicalDataFolder;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Matches a whole failure line: eight digits, a hh:mm:ss time, two fields free of commas, then the
// fixed message and ERR= followed by at least one character of detail.
const std::regex kFailureLine(
    R"(\d{8},\d\d:\d\d:\d\d,[^,]*,[^,]*,Indexing Failed - aborting CreateListofDataFiles and ending program ERR=.+)");

// The user and backup folders sit under the program folder, while both index files go in the data
// folder.
TEST(LoadIniPaths, ReadsTheFoldersAndPutsBothIndexesInTheDataFolder) {
  IndexerInstallation install;
  EXPECT_EQ(gIniPath, install.program / "netServer.ini");
  EXPECT_EQ(gDataPath, install.data);
  EXPECT_EQ(gUserPath, install.program.path() + "users/");
  EXPECT_EQ(gBackupDataPath, install.program.path() + "backup/");
  EXPECT_EQ(gIndexPath, install.data + "datafiles.lis");
  EXPECT_EQ(gKeywordIndexPath, install.data + "keyword.lis");

  // A folder written without its separator still joins to a file inside it.
  install.UseDataPath(install.dataParent.path() + "data");
  EXPECT_EQ(gIndexPath, install.data + "datafiles.lis");
}

// The expected text puts d200311.bob between D200310.ANN and D200401.ANN.bak, so the order
// compares names without regard to letter case; a byte-wise order would put both capital D names
// first.
TEST(CreateListofDataFiles, WritesTheDataFilesInListingOrder) {
  IndexerInstallation install;
  WriteTypicalDataFolder(install.data);
  WriteFile(install.data + "D200401.ANN.bak", "x");  // small letters: listed
  ASSERT_TRUE(CreateListofDataFiles());
  EXPECT_EQ(ReadFile(install.IndexFile()), "D200310.ANN\r\nd200311.bob\r\nD200401.ANN.bak\r\n");
}

TEST(CreateListofDataFiles, TheIndexNeverListsItselfNorLeavesATemporaryFile) {
  IndexerInstallation install;
  WriteTypicalDataFolder(install.data);
  const auto before = AllNames(install.data);
  ASSERT_TRUE(CreateListofDataFiles());
  ASSERT_TRUE(CreateListofDataFiles());  // now datafiles.lis is there to be listed
  // The second run finds datafiles.lis in the folder yet writes the same lines, so the index
  // leaves itself out.
  EXPECT_EQ(install.IndexLines(), kTypicalIndex);
  auto after = before;
  after.insert("datafiles.lis");
  // After two runs the only new name is the index itself, so no temporary file is left behind by a
  // successful run.
  EXPECT_EQ(AllNames(install.data), after);
}

TEST(CreateListofDataFiles, AnIndexInAnotherCaseIsReplacedUnderItsOwnName) {
  IndexerInstallation install;
  WriteTypicalDataFolder(install.data);
  // The capitalised index is the one rewritten, and no second lower-case file is made; its stale
  // line is dropped.
  WriteFile(install.data + "DATAFILES.LIS", "D199901.OLD\r\n");
  ASSERT_TRUE(CreateListofDataFiles());
  EXPECT_FALSE(Exists(install.data + "datafiles.lis"));
  EXPECT_EQ(testing_support::ReadLines(install.data + "DATAFILES.LIS"), kTypicalIndex);
}

// A search worker that is reading the old index reads it whole; the next one
// reads the new index whole.
TEST(CreateListofDataFiles, ReplacesTheIndexInOnePiece) {
  IndexerInstallation install;
  WriteFile(install.data + "D200310.ANN", "x");
  ASSERT_TRUE(CreateListofDataFiles());
  // Opened before the second run and read only after it, so it shows what the name pointed to when
  // it was opened.
  std::ifstream reader(install.IndexFile(), std::ios::binary);
  WriteFile(install.data + "D200311.ANN", "x");
  ASSERT_TRUE(CreateListofDataFiles());
  // The open stream still reads the first text, which holds only if the new index goes to another
  // file that then takes the name; rewriting the open file would show the new text here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "D200310.ANN\r\n");
  EXPECT_EQ(ReadFile(install.IndexFile()), "D200310.ANN\r\nD200311.ANN\r\n");
}

TEST(CreateListofDataFiles, AnEmptyFolderGivesAnEmptyIndex) {
  IndexerInstallation install;
  ASSERT_TRUE(CreateListofDataFiles());
  // With no data files the index is still made, holding zero bytes.
  EXPECT_TRUE(Exists(install.IndexFile()));
  EXPECT_EQ(ReadFile(install.IndexFile()), "");
}

// Without a data folder setting the index would land in the root folder.
TEST(CreateListofDataFiles, AnEmptyDataPathWritesNothingAndSaysWhy) {
  IndexerInstallation install;
  WriteTypicalDataFolder(install.data);
  // Clearing the data path also clears both index paths, as the next two checks show.
  install.UseDataPath("");
  EXPECT_EQ(gIndexPath, "");
  EXPECT_EQ(gKeywordIndexPath, "");
  const auto programBefore = AllNames(install.program.path());
  const auto dataBefore = AllNames(install.data);

  EXPECT_FALSE(CreateListofDataFiles());
  const auto errors = install.LogLines("svr_error.log");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(std::regex_match(errors[0], kFailureLine)) << errors[0];
  // The logged detail names the setting that is empty.
  EXPECT_NE(errors[0].find("dataPath"), std::string::npos) << errors[0];
  auto programAfter = programBefore;
  programAfter.insert("svr_error.log");
  // Only the error log is added to the program folder, the data folder is untouched, and nothing
  // is written at the root.
  EXPECT_EQ(AllNames(install.program.path()), programAfter);
  EXPECT_EQ(AllNames(install.data), dataBefore);
  EXPECT_FALSE(Exists("/datafiles.lis"));
}

TEST(CreateListofDataFiles, AFailureIsLoggedAndLeavesTheOldIndex) {
  // Each case damages a fresh installation in its own way; with askedToEnd the call runs through
  // RunAskedToEnd, which must give back 0, the lambda's result for false.
  const struct {
    const char* what;
    std::function<void(IndexerInstallation&)> prepare;
    bool askedToEnd = false;  // as by SIGTERM, while it lists the folder
  } cases[] = {
      {"data folder missing",
       [](IndexerInstallation& install) { install.UseDataPath(install.data + "missing/"); }},
      {"index name taken by a folder",
       [](IndexerInstallation& install) {
         // A folder under the index's name leaves no regular file there, so indexText reads ""
         // both before and after.
         std::filesystem::create_directory(install.IndexFile());
       }},
      {"the program is to end",
       [](IndexerInstallation& install) { WriteFile(install.IndexFile(), "D199901.OLD\r\n"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IndexerInstallation install;
    WriteTypicalDataFolder(install.data);
    c.prepare(install);
    const auto dataBefore = AllNames(install.data);
    // Reads the index text, or "" when the name is missing or is not a regular file, so one check
    // serves all three cases.
    auto indexText = [&] {
      return std::filesystem::is_regular_file(install.IndexFile()) ? ReadFile(install.IndexFile())
                                                                   : "";
    };
    const std::string indexBefore = indexText();
    if (c.askedToEnd)
      EXPECT_EQ(testing_support::RunAskedToEnd([] { return CreateListofDataFiles() ? 1 : 0; }), 0);
    else
      EXPECT_FALSE(CreateListofDataFiles());
    // Whatever the failure, the earlier index text, or its absence, stays as it was.
    EXPECT_EQ(indexText(), indexBefore);
    const auto errors = install.LogLines("svr_error.log");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(std::regex_match(errors[0], kFailureLine)) << errors[0];
    EXPECT_EQ(AllNames(install.data), dataBefore);
  }
}

// CreateListofKeywords makes no file at all, keyword.lis included, in an empty data folder.
TEST(CreateListofKeywords, WritesNothing) {
  IndexerInstallation install;
  CreateListofKeywords();
  EXPECT_TRUE(AllNames(install.data).empty());
}

}  // namespace
