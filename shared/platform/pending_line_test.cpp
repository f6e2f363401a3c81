#include "pending_line.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "platform/file_info.h"
#include "platform/files_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

FileIdentity IdentityOf(const std::string& path) {
  FileInfo info;
  IoError error;
  EXPECT_TRUE(ReadFileInfo(path, info, error)) << path << ": " << error.description;
  return info.identity;
}

// A file system that cannot exchange two names (an NFS client).
int RefusingExchange(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned flags) {
  if (flags & RENAME_EXCHANGE) {
    errno = EINVAL;
    return -1;
  }
  return renameat2(fromFolder, from, toFolder, to, flags);
}

// Until it is delivered the line lies in a file of ours that nobody reads;
// at delivery that file, with what the old one held, becomes the file, and
// nothing else is left: exchanged with the old file, or renamed over it
// where the file system cannot exchange.
TEST(PendingLineTest, TheLineIsDeliveredWithTheFileAsItStandsThen) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    const char* after;
  } cases[] = {
      {"no file", nullptr, "DONE\r\n"},
      {"an empty file", "", "DONE\r\n"},
      {"lines not yet read", "DONE\r\nDONE\r\n", "DONE\r\nDONE\r\nDONE\r\n"},
      {"a last line without its end", "DONE", "DONEDONE\r\n"},
  };
  for (detail::RenameAt2Call call : {detail::RenameAt2Call{nullptr}, &RefusingExchange}) {
    detail::SetRenameAt2ForTests(call);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (call ? ", no exchange" : ""));
      testing_support::TempFolder folder;
      const std::string path = folder / "SERVER.FIN";
      PendingLine line;
      IoError error;
      ASSERT_TRUE(line.Prepare(path, error)) << error.description;
      EXPECT_EQ(line.path(), path);
      EXPECT_EQ(fs::path(line.pendingPath()).parent_path(), fs::path(path).parent_path());
      EXPECT_EQ(detail::TempNameOwner(fs::path(line.pendingPath()).filename()), getpid());
      EXPECT_EQ(ReadFile(line.pendingPath()), "");
      EXPECT_EQ(IdentityOf(line.pendingPath()), line.pendingIdentity());
      // What the file holds is taken at delivery, not before.
      if (c.before) WriteFile(path, c.before);
      ASSERT_TRUE(line.Deliver("DONE", error)) << error.description;
      EXPECT_EQ(ReadFile(path), c.after);
      EXPECT_EQ(IdentityOf(path), line.pendingIdentity());
      EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
          << "more than the file is left";
    }
  }
  detail::SetRenameAt2ForTests(nullptr);
}

TEST(PendingLineTest, AnUndeliveredLineLeavesTheFileAlone) {
  testing_support::TempFolder folder;
  const std::string path = folder / "SERVER.FIN";
  WriteFile(path, "DONE\r\n");
  std::string pending;
  {
    PendingLine line;
    IoError error;
    ASSERT_TRUE(line.Prepare(path, error)) << error.description;
    pending = line.pendingPath();
    EXPECT_TRUE(fs::exists(pending));
  }  // abandoned
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_EQ(ReadFile(path), "DONE\r\n");
  // One that a record still names is left where it lies.
  PendingLine line;
  IoError error;
  ASSERT_TRUE(line.Prepare(path, error));
  line.Release();
  EXPECT_TRUE(fs::exists(line.pendingPath()));
  EXPECT_FALSE(line.Deliver("DONE", error));
  EXPECT_EQ(ReadFile(path), "DONE\r\n");
}

// As every write of a named file does, the line goes to a file of another
// case, where one is there already.
TEST(PendingLineTest, ACaseVariantKeepsItsName) {
  testing_support::TempFolder folder;
  WriteFile(folder / "server.fin", "DONE\r\n");
  PendingLine line;
  IoError error;
  ASSERT_TRUE(line.Prepare(folder / "SERVER.FIN", error)) << error.description;
  EXPECT_EQ(line.path(), folder / "server.fin");
  ASSERT_TRUE(line.Deliver("DONE", error)) << error.description;
  EXPECT_EQ(ReadFile(folder / "server.fin"), "DONE\r\nDONE\r\n");
  EXPECT_FALSE(fs::exists(folder / "SERVER.FIN"));
}

}  // namespace
}  // namespace platform
