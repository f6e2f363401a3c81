// Locks between real processes: a forked child holds a file the way another of
// our programs would, and the parent sees what such a program sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A child process that opens a file, reports through a pipe that it holds it,
// and keeps it until told to let go.
class LockHolder {
 public:
  // Releasing in the destructor keeps a test that stops early from leaving the child blocked on
  // its pipe and unreaped.
  ~LockHolder() { Release(); }

  // True once the child holds the file.
  bool Start(const std::string& path, OpenMode mode) {
    int ready[2], go[2];
    // ready carries one byte from child to parent once the child has tried its open; go runs the
    // other way and is never written to, only closed.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      // The child must close its copy of go's write end: otherwise its own read below would never
      // see end of file when the parent closes its end.
      close(ready[0]);
      close(go[1]);
      IoError error;
      LockedFile file;
      // With wait=false the child fails at once on a held lock rather than waiting. Any mode but
      // Read also writes "held", which the parent can check by reading the file.
      bool held = file.Open(path, mode, error, false) &&
                  (mode == OpenMode::Read || file.Write("held", error));
      char state = held ? 'H' : 'E';
      if (write(ready[1], &state, 1) != 1) _exit(2);
      char ignored;
      // read returns 0 once the parent closes go, and only EINTR makes it try again.
      while (read(go[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      // _exit skips the parent's exit handlers and the test framework's destructors, which the
      // forked child shares. Status 0 tells the parent the child held the file.
      _exit(state == 'H' ? 0 : 1);
    }
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char state = 0;
    ssize_t n;
    while ((n = read(ready[0], &state, 1)) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    // pid_ > 0 catches a failed fork. n is 0 when the child ended without reporting, for example
    // after exiting with 2.
    return pid_ > 0 && n == 1 && state == 'H';
  }

  // Lets the child go and returns its exit status.
  int Release() {
    // This close is what lets the child go; waitpid then reaps it, so status is -1 only when there
    // was no child.
    if (go_ >= 0) close(go_);  // the child's read returns at end of file
    go_ = -1;
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

class FilesLockTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  testing_support::TempFolder folder_;
  // folder_ is declared first, so it exists before this line runs. Path adds back the "/" that
  // this drops.
  const std::string root_ = folder_.path().substr(0, folder_.path().size() - 1);
};

TEST_F(FilesLockTest, FileHeldByAnotherProcessCannotBeDeletedReadOrReplaced) {
  // The file is made as "Busy.txt", and the calls below use "busy.txt", so the name is resolved
  // without regard to case.
  std::ofstream(Path("Busy.txt")) << "before";
  LockHolder child;
  ASSERT_TRUE(child.Start(Path("Busy.txt"), OpenMode::Write));
  // The child's Write open emptied "before" and wrote "held" under its exclusive lock.
  ASSERT_EQ(Read("Busy.txt"), "held");

  IoError error;
  EXPECT_FALSE(DeleteFile(Path("busy.txt"), error));
  EXPECT_EQ(error.code, EBUSY);
  // EBUSY is shown to the user as "Permission denied", as a sharing violation would be.
  EXPECT_EQ(error.description, "Permission denied");
  EXPECT_TRUE(fs::exists(Path("Busy.txt")));

  // Both the exact name and a variant wait for the lock, then give up.
  for (const char* name : {"Busy.txt", "busy.txt"}) {
    LockedFile reader;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader.Open(Path(name), OpenMode::Read, error, true)) << name;
    EXPECT_EQ(error.code, EBUSY) << name;
    // Taking at least kLockWait shows that wait=true waited before giving up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWait) << name;
  }

  EXPECT_FALSE(ReplaceFile(Path("busy.txt"), "replaced", error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_FALSE(AppendLine(Path("busy.txt"), "appended", error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(Read("Busy.txt"), "held");

  int status = child.Release();
  // Exit status 0 means the child held the file for the whole test.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(DeleteFile(Path("busy.txt"), error)) << error.description;
  EXPECT_FALSE(fs::exists(Path("Busy.txt")));
}

TEST_F(FilesLockTest, ReaderInAnotherProcessSharesButKeepsWritersOut) {
  std::ofstream(Path("shared.txt")) << "content";
  LockHolder child;
  ASSERT_TRUE(child.Start(Path("shared.txt"), OpenMode::Read));

  IoError error;
  LockedFile reader;
  EXPECT_TRUE(reader.Open(Path("shared.txt"), OpenMode::Read, error, false));
  reader.Close();
  LockedFile writer;
  EXPECT_FALSE(writer.Open(Path("shared.txt"), OpenMode::Write, error, false));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(Read("shared.txt"), "content");  // not emptied by the failed open

  int status = child.Release();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(writer.Open(Path("shared.txt"), OpenMode::Write, error, false));
}

TEST_F(FilesLockTest, LockStateTellsAWriterFromAReaderAndFromNobody) {
  std::ofstream(Path("SERVER.RUNNING")) << "started";
  // The lower-case name still resolves to SERVER.RUNNING.
  EXPECT_EQ(FileLockState(Path("server.running")), LockState::Free);
  {
    LockHolder reader;
    ASSERT_TRUE(reader.Start(Path("SERVER.RUNNING"), OpenMode::Read));
    // A shared lock is no writer's hold, so the state stays Free.
    EXPECT_EQ(FileLockState(Path("SERVER.RUNNING")), LockState::Free);
  }
  LockHolder writer;
  ASSERT_TRUE(writer.Start(Path("SERVER.RUNNING"), OpenMode::Append));
  EXPECT_EQ(FileLockState(Path("server.running")), LockState::Held);
  writer.Release();
  EXPECT_EQ(FileLockState(Path("SERVER.RUNNING")), LockState::Free);
  // A missing name and a folder cannot be opened to look.
  EXPECT_EQ(FileLockState(Path("missing")), LockState::Untested);
  fs::create_directory(Path("folder"));
  EXPECT_EQ(FileLockState(Path("folder")), LockState::Untested);
}

TEST_F(FilesLockTest, DescriptorsAreCloseOnExec) {
  IoError error;
  // Write comes first and creates file.txt, which Read needs to exist.
  for (OpenMode mode : {OpenMode::Write, OpenMode::Append, OpenMode::Read}) {
    LockedFile file;
    ASSERT_TRUE(file.Open(Path("file.txt"), mode, error)) << error.description;
    int flags = fcntl(file.fd(), F_GETFD);
    ASSERT_NE(flags, -1);
    EXPECT_TRUE(flags & FD_CLOEXEC) << static_cast<int>(mode);
  }
}

}  // namespace
}  // namespace platform
