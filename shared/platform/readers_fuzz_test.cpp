// Random bytes through the readers that take file contents from outside: they
// must neither crash nor hang, and never hand back more than they were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/test_support.h"

namespace platform {
namespace {

// Mostly the bytes that give these files their structure, so the readers'
// branches are reached, with any byte now and then.
std::string RandomContent(std::mt19937& random) {
  static const std::string kStructure = std::string("[]=;\r\n\"' \tsSkK\0", 15);
  std::uniform_int_distribution<std::size_t> sizes(0, 4096);
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<std::size_t> pick(0, kStructure.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string content(sizes(random), '\0');
  for (char& c : content)
    c = coin(random) == 0 ? static_cast<char>(anyByte(random)) : kStructure[pick(random)];
  return content;
}

TEST(ReadersFuzz, RandomBytesAreReadSafely) {
  testing_support::TempFolder folder;
  const std::string file = folder / "fuzz.ini";
  const std::vector<std::string> names = {"s", "S", "k", "K", "", " s ", "sk"};
  std::mt19937 random(20031002);
  std::uniform_int_distribution<std::size_t> pickName(0, names.size() - 1);
  std::uniform_int_distribution<std::size_t> bufferSizes(0, 64);

  for (int round = 0; round < 2000; ++round) {
    const std::string content = RandomContent(random);
    testing_support::WriteFile(file, content);

    const std::vector<std::string> split = SplitLines(content);
    std::size_t total = 0;
    for (const std::string& line : split) total += line.size();
    ASSERT_LE(total, content.size()) << "round " << round;

    LockedFile opened;
    IoError error;
    ASSERT_TRUE(opened.Open(file, OpenMode::Read, error)) << error.description;
    LineReader reader(opened);
    std::vector<std::string> read;
    std::string line;
    while (read.size() <= split.size() && reader.ReadLine(line, error)) read.push_back(line);
    opened.Close();
    ASSERT_EQ(read, split) << "round " << round;

    for (int lookup = 0; lookup < 4; ++lookup) {
      const std::size_t bufferSize = lookup == 0 ? 32000 : bufferSizes(random);
      std::string value;
      const std::size_t count = GetProfileString(file, names[pickName(random)],
                                                 names[pickName(random)], value, bufferSize);
      ASSERT_EQ(count, value.size()) << "round " << round;
      ASSERT_LE(value.size(), std::min(content.size(), bufferSize == 0 ? 0 : bufferSize - 1))
          << "round " << round;
    }
  }
}

}  // namespace
}  // namespace platform
