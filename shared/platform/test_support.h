// Helpers for tests: a temporary folder that is removed afterwards, and small
// file shorthands.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/process.h"
#include "platform/program.h"

namespace testing_support {

// Removes a folder and all in it. A program that a test started may still
// write into the folder as it goes (a stand-in that the server ran), so the
// removal is tried again while the folder is still there.
inline void RemoveFolder(const std::string& path) {
  std::error_code ignored;
  for (int attempt = 0; attempt < 100 && std::filesystem::exists(path, ignored); ++attempt) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
}

// The temporary folders that this process made and has not removed yet. A
// process that ends through std::exit (the child of a death test) unwinds no
// test, so it removes them on its way out; a forked child leaves its
// parent's alone.
class LiveFolders {
 public:
  static void Add(const std::string& path) {
    static const bool registered = std::atexit(RemoveLeftOnExit) == 0;
    (void)registered;
    Paths().push_back({path, getpid()});
  }
  static void Remove(const std::string& path) {
    auto& paths = Paths();
    std::erase_if(paths, [&](const Made& made) { return made.path == path; });
  }

 private:
  struct Made {
    std::string path;
    pid_t maker;
  };
  static std::vector<Made>& Paths() {
    static auto* paths = new std::vector<Made>;  // never destroyed: the exit handler reads it
    return *paths;
  }
  static void RemoveLeftOnExit() {
    for (const Made& made : Paths())
      if (made.maker == getpid()) RemoveFolder(made.path);
  }
};

class TempFolder {
 public:
  explicit TempFolder(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "orvanta-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : "";
    if (!path_.empty()) LiveFolders::Add(path_);
  }
  ~TempFolder() {
    if (path_.empty()) return;
    RemoveFolder(path_);
    LiveFolders::Remove(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/" ("" when it could not be made).
  std::string path() const { return path_.empty() ? "" : path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// While it lives, Qt's runtime folder for the windows of the test and the
// programs it starts is a private one that goes with it, not one that Qt
// would make in the temporary folder and leave behind.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
  }
  ~PrivateRuntimeFolder() {
    if (old_)
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

 private:
  std::optional<std::string> old_;
  TempFolder folder_;  // made owner-only, as Qt wants it
};

// Runs the test as if the program were installed in a temporary folder.
class InstalledProgram {
 public:
  explicit InstalledProgram(const std::string& executableName = "OrvantaServer")
      : oldFolder_(platform::ProgramFolder()), oldName_(platform::ExecutableName()) {
    platform::SetProgramFolder(folder.path());
    platform::SetExecutableName(executableName);
  }
  ~InstalledProgram() {
    platform::SetProgramFolder(oldFolder_);
    platform::SetExecutableName(oldName_);
  }
  InstalledProgram(const InstalledProgram&) = delete;
  InstalledProgram& operator=(const InstalledProgram&) = delete;

  std::string path() const { return folder.path(); }
  std::string operator/(const std::string& name) const { return folder / name; }

  TempFolder folder;

 private:
  std::string oldFolder_;
  std::string oldName_;
};

// Temporary folders made while it lives lie in a folder whose name holds
// blanks, as a program folder under "/opt/Quill Moor" would.
class TempFoldersWithBlanks {
 public:
  TempFoldersWithBlanks() : old_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
    std::filesystem::create_directory(parent_);
    setenv("TMPDIR", parent_.c_str(), 1);
  }
  ~TempFoldersWithBlanks() {
    if (old_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_.c_str(), 1);
  }
  TempFoldersWithBlanks(const TempFoldersWithBlanks&) = delete;
  TempFoldersWithBlanks& operator=(const TempFoldersWithBlanks&) = delete;

 private:
  std::string old_;
  TempFolder outer_;
  const std::string parent_ = outer_ / "Quill Moor";
};

// A folder where temporary folders lie on another file system than folder's,
// so that no hard link reaches across; "" when the machine has none at hand.
inline std::string OtherFileSystemThan(const std::string& folder) {
  struct stat here, there;
  if (stat(folder.c_str(), &here) != 0) return "";
  for (const char* candidate : {"/dev/shm", "/run/shm"})
    if (stat(candidate, &there) == 0 && S_ISDIR(there.st_mode) && there.st_dev != here.st_dev &&
        access(candidate, W_OK) == 0)
      return candidate;
  return "";
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The file's bytes; "" when it cannot be opened. Plain reads that never
// throw: a file in /proc vanishes with its process, between open and read.
inline std::string ReadFile(const std::string& path) {
  std::string content;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

// Whether some process holds a flock on the file, as /proc/locks tells: a
// look that takes no lock of its own, which could stand in a program's way.
inline bool FlockHeld(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::istringstream locks(ReadFile("/proc/locks"));
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  return false;
}

// The lines of a file written with CR LF ends.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string content = ReadFile(path);
  for (std::size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(content.substr(start, end - start));
  return lines;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The state of a process as /proc tells it: 'Z' for one that has ended and
// waits to be reaped, 'R' or 'S' for one that runs; 0 when there is none.
inline char ProcessState(platform::ProcessId pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : 0;
}
inline bool ProcessRuns(platform::ProcessId pid) {
  const char state = ProcessState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

// The programs started while it lives try a failing request again after
// this many seconds rather than after a minute.
class ScopedRetryPause {
 public:
  explicit ScopedRetryPause(int seconds) {
    setenv("ORVANTA_RETRY_SECONDS", std::to_string(seconds).c_str(), 1);
  }
  ~ScopedRetryPause() { unsetenv("ORVANTA_RETRY_SECONDS"); }
  ScopedRetryPause(const ScopedRetryPause&) = delete;
  ScopedRetryPause& operator=(const ScopedRetryPause&) = delete;
};

// Polls until condition holds; false when it still does not after limit.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Ends a child at once, as a crash would, and reaps it.
inline void KillChild(platform::ProcessId pid) {
  kill(pid, SIGKILL);
  while (!platform::ChildEnded(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs work in a child process that has been asked to end, as SIGTERM asks
// (which cannot be taken back in this one), and returns work's result; -1
// when the child did not end by itself. Only for tests without threads.
inline int RunAskedToEnd(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    platform::RequestTermination();
    _exit(work());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file size limit of this process and of the programs it starts while it
// lives: a disk that is full for them, until it is lifted. SIGXFSZ is
// ignored meanwhile, so that a write past the limit fails (EFBIG) as on a
// full disk rather than ending this process.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Gives a program started meanwhile the room of this process again.
  static bool Lift(pid_t started) {
    rlimit own{};
    return getrlimit(RLIMIT_FSIZE, &own) == 0 && prlimit(started, RLIMIT_FSIZE, &own, nullptr) == 0;
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace testing_support
