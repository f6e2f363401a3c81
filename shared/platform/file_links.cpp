#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "files.h"
#include "files_internal.h"

// One file published into many folders as hard links to it.
namespace platform {

IoError detail::LinkOver(const std::string& from, const Place& to) {
  const std::string toName = BaseNameOf(to.name());
  std::string tempName;
  for (int attempt = 0;; ++attempt) {
    tempName = to.NameBeside(TempBaseNameFor(toName));
    if (linkat(AT_FDCWD, from.c_str(), to.folder(), tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
      break;
    if (errno != EEXIST || attempt == 100) return MakeIoError(errno, to.path());
  }
  // The callers know that to is not from's file already: a rename onto a
  // name of the same file would do nothing and leave the temporary name.
  if (renameat(to.folder(), tempName.c_str(), to.folder(), to.name()) != 0) {
    const IoError error = MakeIoError(errno, to.path());
    unlinkat(to.folder(), tempName.c_str(), 0);
    return error;
  }
  return {};
}

// Where a link cannot be made but a copy may still be: another file system,
// one without links, a file with too many names, or links refused for a file
// of another owner.
bool NoLinkHere(const IoError& error) {
  const int code = error.code;
  return code == EXDEV || code == EPERM || code == EMLINK || code == ENOTSUP ||
         code == EOPNOTSUPP || code == ENOSYS;
}

namespace {

using namespace detail;

// Below this many folders a thread costs more than it saves.
constexpr std::size_t kLinksPerThread = 64;
constexpr unsigned kMostThreads = 4;

// A destination that was given a link before: the name it has on the disk,
// and the file it was given.
struct Given {
  std::string name;
  dev_t device;
  ino_t inode;
};

struct Publishing {
  std::mutex mutex;
  std::unordered_map<std::string, Given> given;
};

Publishing& Published() {
  static Publishing published;
  return published;
}

// No lock is taken on the old destination: with every folder holding a link
// to one file, a reader in one folder would hold up all of them, and the
// rename never disturbs a reader anyway. A destination given another file
// before costs just the link and the rename: its name is spelled as on the
// disk, it cannot be this file yet, and a rename follows no link and writes
// into no pipe.
IoError LinkOne(const std::string& from, const struct stat& sourceStat,
                const std::string& destination, const Given* before, std::string& name) {
  if (before && before->device == sourceStat.st_dev && before->inode == sourceStat.st_ino)
    before = nullptr;  // given this very file: it may be there already
  Place to;
  if (int code = before ? to.Reach(before->name, false) : to.Reach(destination))
    return MakeIoError(code, to.path());
  name = to.path();
  if (!before) {
    if (to.path() == from) return MakeIoError(EINVAL, to.path());
    struct stat st;
    if (fstatat(to.folder(), to.name(), &st, to.StatFlags()) == 0) {
      if (SameFile(sourceStat, st)) return {};
      // Only a file is replaced; anything else stays where it is.
      if (int code = RegularFileCode(st)) return MakeIoError(code, to.path());
    }
  }
  return LinkOver(from, to);
}

}  // namespace

// The links to one file all change its link count, which the file system
// does one at a time, so a few threads are as good as many.
std::vector<IoError> ReplaceWithLinks(const std::string& source,
                                      const std::vector<std::string>& destinations) {
  std::vector<IoError> errors(destinations.size());
  const std::string from = ResolveName(source);
  struct stat sourceStat;
  if (stat(from.c_str(), &sourceStat) != 0) {
    std::fill(errors.begin(), errors.end(), MakeIoError(errno, from));
    return errors;
  }
  // One link a folder, however often it is named.
  std::vector<std::size_t> firstOf(destinations.size());
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < destinations.size(); ++i)
    firstOf[i] = seen.try_emplace(destinations[i], i).first->second;

  Publishing& published = Published();
  std::lock_guard<std::mutex> lock(published.mutex);
  std::vector<const Given*> before(destinations.size(), nullptr);
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    auto found = published.given.find(destinations[i]);
    if (found != published.given.end()) before[i] = &found->second;
  }
  std::vector<std::string> names(destinations.size());
  auto linkRange = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
      if (firstOf[i] == i)
        errors[i] = LinkOne(from, sourceStat, destinations[i], before[i], names[i]);
  };
  const std::size_t n = destinations.size();
  const std::size_t threads = std::min<std::size_t>(
      {kMostThreads, std::max(1u, std::thread::hardware_concurrency()), n / kLinksPerThread + 1});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    const std::size_t first = n * t / threads, last = n * (t + 1) / threads;
    try {
      helpers.emplace_back(linkRange, first, last);
    } catch (const std::system_error&) {
      linkRange(first, last);  // no thread to be had: this one does it
    }
  }
  linkRange(0, n / threads);
  for (std::thread& helper : helpers) helper.join();
  for (std::size_t i = 0; i < n; ++i) {
    errors[i] = errors[firstOf[i]];
    if (firstOf[i] != i) continue;
    if (errors[i])
      published.given.erase(destinations[i]);
    else
      published.given[destinations[i]] = Given{names[i], sourceStat.st_dev, sourceStat.st_ino};
  }
  return errors;
}

}  // namespace platform
