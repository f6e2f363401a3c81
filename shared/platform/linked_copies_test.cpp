/*
 * Tests LinkOrCopyFile on files in a fresh temporary folder that holds a "data/" and a "Backup/"
 * folder. After a link, the destination's name leads to the source's inode, while a stream opened
 * on the old file still reads the old content. Each refused call reports its errno and leaves both
 * folders as they were. Between two file systems, where no link can be made, it copies instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

class LinkOrCopyTest : public ::testing::Test {
 protected:
  LinkOrCopyTest() {
    fs::create_directories(data);
    fs::create_directories(backup);
  }
  static ino_t Inode(const std::string& path) {
    struct stat st;
    // A failed stat gives 0, so two missing paths would compare equal.
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Sorted, so the comparisons with expected lists do not depend on the order the folder lists
    // its entries in.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempFolder folder;
  const std::string data = folder / "data/";
  const std::string backup = folder / "Backup/";
};

TEST_F(LinkOrCopyTest, TheDestinationBecomesTheSourcesFileAtOnce) {
  WriteFile(data + "D200310.Ann", "second version");
  WriteFile(backup + "D200310.ANN", "first version");
  // Opened before the link: it must go on seeing the replaced file, because the link changes which
  // file the name leads to, not the old file's bytes.
  std::ifstream oldReader(backup + "D200310.ANN", std::ios::binary);  // takes no lock
  IoError error;

  // Both the folder and the file are named in another case than on disk, yet the existing variants
  // are reached rather than a second "BACKUP" folder or name being made.
  ASSERT_TRUE(LinkOrCopyFile(data + "D200310.Ann", folder / "BACKUP/d200310.ann", error))
      << error.description;
  // The existing variant's name is kept, and it shares the source's file.
  EXPECT_EQ(Names(backup), std::vector<std::string>{"D200310.ANN"});
  EXPECT_EQ(Inode(backup + "D200310.ANN"), Inode(data + "D200310.Ann"));
  EXPECT_EQ(ReadFile(backup + "D200310.ANN"), "second version");
  std::string old((std::istreambuf_iterator<char>(oldReader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "first version");

  // Already the same file: nothing to do.
  EXPECT_TRUE(LinkOrCopyFile(data + "D200310.Ann", backup + "D200310.ANN", error));
  EXPECT_EQ(Names(backup), std::vector<std::string>{"D200310.ANN"});
}

TEST_F(LinkOrCopyTest, FailuresLeaveEverythingAlone) {
  WriteFile(data + "source", "new");
  WriteFile(backup + "held", "old");
  LockedFile holder;
  IoError error;
  ASSERT_TRUE(holder.Open(backup + "held", OpenMode::Read, error));
  // EINVAL: "SOURCE" reaches the source itself. EBUSY: the holder's shared lock blocks the
  // exclusive Hold lock that a replacement takes.
  struct Case {
    std::string source, destination;
    int code;
  } cases[] = {
      {data + "source", data + "SOURCE", EINVAL},
      {data + "missing", backup + "copy", ENOENT},
      {data + "source", folder / "nofolder/copy", ENOENT},
      {data + "source", backup + "held", EBUSY},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(LinkOrCopyFile(c.source, c.destination, error)) << c.destination;
    EXPECT_EQ(error.code, c.code) << c.destination;
  }
  EXPECT_EQ(ReadFile(backup + "held"), "old");
  EXPECT_EQ(Names(backup), std::vector<std::string>{"held"});
  EXPECT_EQ(Names(data), std::vector<std::string>{"source"});
}

// Where no link can be made, as between two file systems, it copies.
TEST_F(LinkOrCopyTest, AcrossFileSystemsItCopies) {
  struct stat here, shm;
  // Runs only when /dev/shm exists and lies on another device (st_dev) than the data folder.
  if (stat("/dev/shm", &shm) != 0 || stat(data.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  testing_support::TempFolder elsewhere("/dev/shm");
  ASSERT_FALSE(elsewhere.path().empty());
  WriteFile(data + "D200310.Ann", "version");
  WriteFile(elsewhere / "D200310.Ann", "older");
  IoError error;
  ASSERT_TRUE(LinkOrCopyFile(data + "D200310.Ann", elsewhere / "D200310.Ann", error))
      << error.description;
  EXPECT_EQ(ReadFile(elsewhere / "D200310.Ann"), "version");
  // A single name remains, so the copy left nothing behind beside the replaced file.
  EXPECT_EQ(Names(elsewhere.path()), std::vector<std::string>{"D200310.Ann"});
}

}  // namespace
}  // namespace platform
