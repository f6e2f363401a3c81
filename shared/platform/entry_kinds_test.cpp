// What the helpers that look at one named file answer for each kind of entry
// under its name: its kind for starting it, its properties, its version
// block. A named pipe, with a writer or without one, is turned down at once;
// none of them waits for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "platform/elf_test_support.h"
#include "platform/file_info.h"
#include "platform/process.h"
#include "platform/test_support.h"
#include "platform/version_info.h"

namespace platform {
namespace {

using testing_support::MakeElf;
using testing_support::SampleStrings;
using testing_support::TempFolder;
using testing_support::VersionBlock;
using testing_support::WriteFile;

// Only a call that hangs comes near it.
constexpr std::chrono::seconds kHangLimit{30};

// A named pipe, with a writer held by the test or none.
class NamedPipe {
 public:
  NamedPipe(const std::string& path, mode_t mode, const std::string* written) : path_(path) {
    if (mkfifo(path.c_str(), mode) != 0) return;
    chmod(path.c_str(), mode);  // past the umask: run bits too
    if (!written) return;
    // Read and write: opening the pipe this way does not wait for a reader.
    writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer_ < 0) return;
    [[maybe_unused]] const ssize_t sent = write(writer_, written->data(), written->size());
  }
  ~NamedPipe() { LetGo(); }
  // Ends whatever waits on the pipe: a writer ends a wait in open, and the
  // last writer's close a wait in read.
  void LetGo() {
    const int other = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0) close(other);
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  std::string path_;
  int writer_ = -1;
};

// True when call returned by the limit; else the pipe lets it go, as often
// as it waits again.
bool ReturnsPromptly(const std::function<void()>& call, NamedPipe* pipe) {
  std::future<void> running = std::async(std::launch::async, call);
  if (running.wait_for(kHangLimit) == std::future_status::ready) return true;
  while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    if (pipe) pipe->LetGo();
  return false;
}

enum class Entry { File, Folder, Pipe, PipeWithWriter };

TEST(EntryKindsTest, EachKindOfEntryIsAnsweredAtOnceAndAPipeIsTurnedDown) {
  const std::string block = VersionBlock(SampleStrings());
  const std::string program = MakeElf(block).bytes;
  struct Case {
    const char* what;
    mode_t mode;
    Entry entry;
    std::string content;  // of the file, or what the pipe's writer sent
    FileKind kind;
    bool properties;  // ReadFileInfo reads them
    std::size_t blockSize;
  } cases[] = {
      {"a program", 0755, Entry::File, program, FileKind::Program, true, block.size()},
      {"a program without its run bit", 0644, Entry::File, program, FileKind::ProgramNotRunnable,
       true, block.size()},
      {"a document", 0644, Entry::File, "notes\r\n", FileKind::Document, true, 0},
      {"a folder", 0755, Entry::Folder, "", FileKind::Folder, true, 0},
      {"a pipe without a writer", 0644, Entry::Pipe, "", FileKind::Document, false, 0},
      {"a pipe with run bits, without a writer", 0755, Entry::Pipe, "", FileKind::Document, false,
       0},
      {"a pipe whose writer sent a program's start", 0644, Entry::PipeWithWriter, program,
       FileKind::Document, false, 0},
      {"a pipe with run bits whose writer sent nothing", 0755, Entry::PipeWithWriter, "",
       FileKind::Document, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "Gatherer";
    std::optional<NamedPipe> pipe;
    switch (c.entry) {
      case Entry::File:
        WriteFile(path, c.content);
        chmod(path.c_str(), c.mode);
        break;
      case Entry::Folder:
        ASSERT_EQ(mkdir(path.c_str(), c.mode), 0);
        break;
      case Entry::Pipe:
        pipe.emplace(path, c.mode, nullptr);
        break;
      case Entry::PipeWithWriter:
        pipe.emplace(path, c.mode, &c.content);
        break;
    }
    NamedPipe* stalled = pipe ? &*pipe : nullptr;

    FileKind kind = FileKind::Missing;
    EXPECT_TRUE(ReturnsPromptly([&] { kind = KindOfFile(path); }, stalled))
        << "KindOfFile waited for the pipe";
    EXPECT_EQ(kind, c.kind);

    FileInfo info;
    IoError error;
    bool read = false;
    EXPECT_TRUE(ReturnsPromptly([&] { read = ReadFileInfo(path, info, error); }, stalled))
        << "ReadFileInfo waited for the pipe";
    EXPECT_EQ(read, c.properties) << error.description;
    if (read) {
      EXPECT_EQ(info.directory, c.entry == Entry::Folder);
    } else {
      EXPECT_TRUE(error);
    }

    std::size_t size = 1;
    std::string versionBlock;
    bool blockRead = true;
    EXPECT_TRUE(ReturnsPromptly(
        [&] {
          size = VersionBlockSize(path);
          blockRead = ReadVersionBlock(path, versionBlock);
        },
        stalled))
        << "the version reader waited for the pipe";
    EXPECT_EQ(size, c.blockSize);
    EXPECT_EQ(blockRead, c.blockSize > 0);
  }
}

}  // namespace
}  // namespace platform
