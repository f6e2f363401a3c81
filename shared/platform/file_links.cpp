#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "files.h"
#include "files_internal.h"

// One file published into many folders as hard links to it.
namespace platform {

IoError detail::LinkOver(const std::string& from, const std::string& to) {
  std::string tempPath;
  for (int attempt = 0;; ++attempt) {
    tempPath = TempNameFor(to);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno != EEXIST || attempt == 100) return MakeIoError(errno, to);
  }
  if (rename(tempPath.c_str(), to.c_str()) != 0) {
    const IoError error = MakeIoError(errno, to);
    unlink(tempPath.c_str());
    return error;
  }
  // A rename onto a name that already is the file does nothing and leaves the
  // temporary name: so it is when another thread has just served the same
  // folder for another user.
  unlink(tempPath.c_str());
  return {};
}

namespace {

using namespace detail;

// Below this many folders a thread costs more than it saves.
constexpr std::size_t kLinksPerThread = 64;
constexpr unsigned kMostThreads = 4;

// No lock is taken on the old destination: with every folder holding a link
// to one file, a reader in one folder would hold up all of them, and the
// rename never disturbs a reader anyway.
IoError LinkOne(const std::string& from, const struct stat& sourceStat,
                const std::string& destination) {
  struct stat st;
  std::string to = destination;
  bool exists = stat(to.c_str(), &st) == 0;
  if (!exists) {
    to = ResolveName(destination);
    exists = to != destination && stat(to.c_str(), &st) == 0;
  }
  if (to == from) return MakeIoError(EINVAL, to);
  // Renaming a link over another link to the same file would do nothing and
  // leave the temporary name behind.
  if (exists && SameFile(sourceStat, st)) return {};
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
  auto linkRange = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
      errors[i] = LinkOne(from, sourceStat, destinations[i]);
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
  return errors;
}

}  // namespace platform
