/*
 * Checks clsArray through its public calls: splitting, appending, reading and writing by position,
 * lookup and the round trip through a file. Dialogs and the log are captured where the code shows
 * boxes or logs errors.
 */
#include "foundation/clsarray.h"

#include <gtest/gtest.h>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(clsArray, CreateByParsingTextSkipsEmptyPiecesAndTrims) {
  struct Case {
    std::string text, separator;
    std::vector<std::string> items;
  } cases[] = {
      {"red,green,,blue", ",", {"red", "green", "blue"}},
      {"", ",", {}},
      {" Ann , Bob,", ",", {"Ann", "Bob"}},
      {"a,   ,b", ",", {"a", "", "b"}},
      {"one, two", ", ", {"one", "two"}},
  };
  // Each case starts from an empty list; "a,   ,b" keeps an empty middle item because trimming
  // comes after the emptiness check.
  for (const auto& c : cases) {
    clsArray list;
    list.init(0);
    list.CreateByParsingText(c.text, c.separator);
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
}

TEST(clsArray, CreateByParsingTextAddsAfterExistingItemsAndStopsAt99) {
  RecordingLog log;
  ScopedLogLevel level(3);
  clsArray list;
  list.Add("kept", 1);
  list.CreateByParsingText("x", ",");
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"kept", "x"}));

  std::string many;
  // The 120 numbers give more pieces than the 100 slots hold, so items stop at the 99th, and since
  // piece i holds number i, that item is "99".
  for (int i = 1; i <= 120; ++i) many += std::to_string(i) + ",";
  clsArray big;
  big.CreateByParsingText(many, ",");
  EXPECT_EQ(big.Count(), 99);
  EXPECT_EQ(big.Item(99), "99");
  EXPECT_TRUE(log.contains("Error in splitTextIntoFields"));
}

TEST(clsArray, AddAlwaysAppendsAndComplainsAboutPositions) {
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  clsArray list;
  list.Add("first", 1);
  list.Add("second", 2);
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "ndx isnt setup to add at specific point yet");
}

TEST(clsArray, ItemsCountAndLookup) {
  clsArray list;
  list.CreateByParsingText("Ann,Bob,ann", ",");
  // Count(10) only sets the shadow field, so the item count stays at three.
  list.Count(10);
  EXPECT_EQ(list.Count(), 3);
  list.Item(2, "Carl");
  EXPECT_EQ(list.Item(2), "Carl");
  EXPECT_EQ(list.Item(0), "");
  EXPECT_EQ(list.Item(4), "");
  list.Item(7, "ignored");
  EXPECT_EQ(list.Count(), 3);

  struct Case {
    std::string text;
    bool caseSensitive;
    long position;
  } cases[] = {{"ann", true, 3}, {"ANN", false, 1}, {"ANN", true, 0}, {"An", false, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(list.GetIndexByText(c.text, c.caseSensitive), c.position) << c.text;
}

TEST(clsArray, LoadAndSave) {
  TempFolder folder;
  WriteFile(folder / "two.txt", "first\r\nsecond\r\n");
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);

  clsArray list;
  // Two lines ending in CRLF load as three items, the last one empty, and the box reports all
  // three.
  EXPECT_EQ(list.LoadFromDisk(folder / "two.txt", true), 3);
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"first", "second", ""}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Read in 3 lines \r\n from file " + (folder / "two.txt"));

  list.SaveToDisk(folder / "saved.txt");
  // Saving writes one CRLF-ended line per item, so the empty item adds a bare line break.
  EXPECT_EQ(ReadFile(folder / "saved.txt"), "first\r\nsecond\r\n\r\n");

  clsArray none;
  RecordingLog log;
  // A missing file reads no items, and the opening error reaches the log.
  EXPECT_EQ(none.LoadFromDisk(folder / "missing.txt", false), 0);
  EXPECT_TRUE(log.contains("cFileIO - An error occurred opening the file"));
}

}  // namespace
