#include "process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

#include "files.h"

extern char** environ;

namespace platform {

static_assert(std::is_same_v<ProcessId, pid_t>, "ProcessId must hold the system's process ids");

namespace {

// Children left for the next start to reap: only those whose waiter could
// not be made.
std::vector<pid_t>& Forgotten() {
  static std::vector<pid_t> children;
  return children;
}

void* ReapWhenEnded(void* child) {
  const auto pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(child));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// The program's name, then the arguments; kept in texts.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::vector<std::string>& texts) {
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

Spawned SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) {
  ReapEndedChildren();
  std::vector<std::string> texts;
  std::vector<char*> argv = ArgumentVector(program, arguments, texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Our locks live on open descriptors: a child that kept one would hold the
  // lock after we let go.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  Spawned spawned;
  pid_t pid = -1;
  int code = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) {
    spawned.error = code;
    return spawned;
  }
  spawned.pid = pid;
  return spawned;
}

int ReplaceProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts;
  std::vector<char*> argv = ArgumentVector(program, arguments, texts);
  execv(program.c_str(), argv.data());
  return errno;
}

bool ChildEnded(ProcessId pid, int* exitCode) {
  if (pid <= 0) return true;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  if (exitCode)
    *exitCode = got < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void ReapEndedChildren() {
  auto& children = Forgotten();
  children.erase(
      std::remove_if(children.begin(), children.end(), [](pid_t pid) { return ChildEnded(pid); }),
      children.end());
}

void SignalChild(ProcessId pid, bool force) {
  if (pid > 0) kill(pid, force ? SIGKILL : SIGTERM);
}

void EndChildren(const std::vector<ProcessId>& children, std::chrono::milliseconds grace,
                 std::chrono::milliseconds reapWait) {
  std::vector<ProcessId> running;
  for (ProcessId pid : children)
    if (pid > 0 && !ChildEnded(pid) && kill(pid, SIGTERM) == 0) running.push_back(pid);
  // Until the deadline, or until none runs; true when none does.
  auto waitUntil = [&running](std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      std::erase_if(running, [](ProcessId pid) { return ChildEnded(pid); });
      if (running.empty() || std::chrono::steady_clock::now() >= deadline) return running.empty();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  if (waitUntil(std::chrono::steady_clock::now() + grace)) return;
  for (ProcessId pid : running) kill(pid, SIGKILL);
  // A child in the middle of a slow read or write ends only once that is
  // done: the caller does not wait for it.
  if (waitUntil(std::chrono::steady_clock::now() + reapWait)) return;
  for (ProcessId pid : running) ForgetChild(pid);
}

void ForgetChild(ProcessId pid) {
  if (pid <= 0) return;
  // A thread of its own waits for this one child, so that it is reaped when
  // it ends rather than at the next start, and children that other code
  // waits for stay theirs. It takes no signals: they stay the program's.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t waiter;
  const int failed = pthread_create(&waiter, &attributes, ReapWhenEnded,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  if (failed) Forgotten().push_back(pid);
}

void FailWritesPastTheSizeLimit() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

FileKind KindOfFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISDIR(st.st_mode)) return FileKind::Folder;
  // A pipe, a socket or a device is nothing to run, and is not read: a pipe
  // would stall the read.
  if (!S_ISREG(st.st_mode)) return FileKind::Document;
  if (access(path.c_str(), X_OK) == 0 && (st.st_mode & 0111)) return FileKind::Program;
  char head[4] = {};
  // O_NONBLOCK and the second look: the name may lead to a pipe by now.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ssize_t n =
      fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, head, sizeof head) : 0;
  if (fd >= 0) close(fd);
  bool looksLikeProgram =
      (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head,
                                                                             "\x7f"
                                                                             "ELF",
                                                                             4) == 0);
  return looksLikeProgram ? FileKind::ProgramNotRunnable : FileKind::Document;
}

}  // namespace platform
