// A file's identity: the same file whatever is done to its content, another
// one whenever another file takes its name, also with the same content.
#include "platform/file_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/test_support.h"

namespace platform {
namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

// Each case gets its own folder and file, reads the identity, applies the change and reads it
// again. Rewriting or hard-linking keeps the inode, while the other cases put a new file under the
// name.
TEST(FileIdentityTest, AnotherFileUnderTheNameIsAnotherIdentity) {
  const std::string content = "[search]\r\ndetail=lunch\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool same;
  } cases[] = {
      {"nothing done", [](const std::string&) {}, true},
      {"its content rewritten in place", [&](const std::string& path) { WriteFile(path, "x"); },
       true},
      {"a second name given to it",
       [](const std::string& path) { std::filesystem::create_hard_link(path, path + ".link"); },
       true},
      {"a copy renamed over it",
       [&](const std::string& path) {
         WriteFile(path + ".new", content);
         // The copy has the same content, so only the identity can tell it apart.
         std::filesystem::rename(path + ".new", path);
       },
       false},
      {"deleted and made anew",
       [&](const std::string& path) {
         std::filesystem::remove(path);
         // Where the freed inode number comes back at once, only the birth time in the identity
         // differs.
         WriteFile(path, content);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "REQUEST.TXT_IN_PROGRESS";
    WriteFile(path, content);
    FileInfo before, after;
    IoError error;
    ASSERT_TRUE(ReadFileInfo(path, before, error)) << error.description;
    c.change(path);
    ASSERT_TRUE(ReadFileInfo(path, after, error)) << error.description;
    // Compares the whole identity: device, inode and birth time.
    EXPECT_EQ(after.identity == before.identity, c.same);
  }
}

}  // namespace
}  // namespace platform
