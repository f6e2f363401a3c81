// Random bytes as a users database: loading never crashes, and what loads
// saves and loads again unchanged.
#include <gtest/gtest.h>

#include <random>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "users/cusers.h"

namespace {

// Sizes run from 0 to 3000 bytes; about one byte in four is fully random and the rest come from a
// small favoured set.
std::string RandomDatabase(std::mt19937& random) {
  static const char kFavoured[] = {'\x1f', '\r', '\n', 'H', 'D', 'R', '2', ' ', '\0', 'U'};
  std::uniform_int_distribution<int> size(0, 3000);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> favoured(0, sizeof kFavoured - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(static_cast<std::size_t>(size(random)), ' ');
  for (char& c : text)
    c = pick(random) == 0 ? static_cast<char>(byte(random)) : kFavoured[favoured(random)];
  return text;
}

std::vector<std::string> Lines(const cUsers& users) {
  std::vector<std::string> lines;
  for (const auto& user : users.NewEnum()) lines.push_back(user->FormatAsText("\x1f"));
  return lines;
}

TEST(UsersFuzz, RandomDatabasesLoadAndReloadUnchanged) {
  testing_support::TempFolder folder;
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  RecordingLog log;
  // A fixed seed makes every run draw the same 800 databases, so a failing round can be repeated.
  std::mt19937 random(20261212);
  for (int round = 0; round < 800; ++round) {
    const std::string content = RandomDatabase(random);
    testing_support::WriteFile(folder / "users.txt", content);
    cUsers users;
    users.init(folder.path());
    users.LoadFromDisk(true);
    std::size_t read = 0;
    // Each line's length less cUser::kFieldCount is summed, and the total must not exceed the
    // file's size: loading yields no more field text than the file held.
    for (const auto& line : Lines(users)) read += line.size() - cUser::kFieldCount;
    ASSERT_LE(read, content.size()) << "round " << round;

    // Saving what was loaded and loading it again must give identical formatted lines.
    users.SaveToDisk("");
    cUsers again;
    again.init(folder.path());
    again.LoadFromDisk(true);
    ASSERT_EQ(Lines(again), Lines(users)) << "round " << round;
  }
}

}  // namespace
