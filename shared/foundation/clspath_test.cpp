/*
 * Exercises clsPath on real temporary folders. It covers trimming in initFull, the box shown for
 * an unset path, creating a chain and failing to, taking a parent, and the two listings.
 */
#include "foundation/clspath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(clsPath, InitFullTrimsBlanksAndTheTrailingSeparator) {
  TempFolder folder;
  std::string given = "  " + folder.path() + "  ";
  clsPath path;
  path.initFull(given, false);
  // folder.path() ends in a separator, and initFull strips it, in the caller's string as well.
  std::string expected = folder.path();
  expected.pop_back();
  EXPECT_EQ(given, expected);
  EXPECT_EQ(path.getFullName(false), expected);
  // When asked for, the separator comes back, which matches folder.path() exactly.
  EXPECT_EQ(path.getFullName(true), folder.path());
  EXPECT_TRUE(path.Exists());
}

TEST(clsPath, UninitialisedPathShowsItsMessage) {
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  clsPath path;
  EXPECT_EQ(path.getFullName(true), "");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "The path hasnt been initialised yet (you havent told me the name!)");
}

TEST(clsPath, CreatesTheWholeChain) {
  TempFolder folder;
  std::string deep = folder / "a/b/c/";
  clsPath path;
  path.initFull(deep, true);
  // The input ends in "/", and all three missing levels are made in one call.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
  EXPECT_TRUE(path.MakePathAux(folder / "x/y"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y"));
}

TEST(clsPath, FailureToCreateShowsTheMessage) {
  TempFolder folder;
  // A plain file where a folder should be blocks every level below it.
  WriteFile(folder / "file", "x");
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  std::string blocked = folder / "file/sub";
  clsPath path;
  // MakePathAux on its own shows no box, so the one box expected comes from initFull.
  EXPECT_FALSE(path.MakePathAux(blocked));
  path.initFull(blocked, true);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "initFull : Error creating the full directory\r\nErr = Path not found");
}

TEST(clsPath, ExtractParentKeepsTheSeparator) {
  clsPath path;
  EXPECT_EQ(path.ExtractParent("/srv/data/file.txt"), "/srv/data/");
  EXPECT_EQ(path.ExtractParent("/srv/data/"), "/srv/data/");
  EXPECT_EQ(path.ExtractParent("file.txt"), "");
}

TEST(clsPath, ListsFullPathsOfFilesInOrder) {
  TempFolder folder;
  WriteFile(folder / "b.txt", "");
  WriteFile(folder / "a.txt", "");
  WriteFile(folder / "D200310.dat", "");
  std::filesystem::create_directory(folder / "sub");
  std::string given = folder.path();
  clsPath path;
  path.initFull(given, false);

  clsArray list;
  list.Add("stale", 1);
  // The stale item is gone after the listing; the names come as a, b, D, and the subfolder is not
  // counted among the files.
  EXPECT_EQ(path.GetListOFiles(list, "*.*"), 3);
  EXPECT_EQ(ItemsOf(list),
            (std::vector<std::string>{folder / "a.txt", folder / "b.txt", folder / "D200310.dat"}));
  // "d*" matches "D200310.dat" regardless of case, and the list is emptied again before it is
  // filled.
  EXPECT_EQ(path.GetListOFiles(list, "d*"), 1);
  EXPECT_EQ(list.Item(1), folder / "D200310.dat");
}

TEST(clsPath, SubdirectoryListingLeavesFilesEmpty) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "x");
  std::filesystem::create_directory(folder / "y");
  WriteFile(folder / "f", "");
  std::string given = folder.path();
  clsPath path;
  path.initFull(given, false);
  clsArray list;
  EXPECT_EQ(path.GetListOfSubDirectories(list), 3);
  // The file f takes a slot as the empty text, which comes first here, before x and y.
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"", "x", "y"}));
}

TEST(clsPath, MissingFolderListsNothing) {
  TempFolder folder;
  std::string given = folder / "missing";
  clsPath path;
  path.initFull(given, false);
  EXPECT_FALSE(path.Exists());
  clsArray list;
  // Neither listing finds an entry in a missing folder, so both counts are 0.
  EXPECT_EQ(path.GetListOFiles(list, "*.*"), 0);
  EXPECT_EQ(path.GetListOfSubDirectories(list), 0);
}

TEST(clsPath, DateCreatedIsTheFoldersStamp) {
  TempFolder folder;
  std::string given = folder.path();
  clsPath path;
  path.initFull(given, false);
  vb::DateTime stamp = path.DateCreated();
  // Checks only that a plausible year was read from the folder's time stamp, not its exact value.
  EXPECT_GE(stamp.year, 2020);
}

}  // namespace
