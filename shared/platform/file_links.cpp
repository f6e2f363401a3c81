#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "files_internal.h"

// One file published into many folders as hard links to it.
namespace platform {

using namespace detail;

// No lock is taken on the old destination: with every folder holding a link
// to one file, a reader in one folder would hold up all of them, and the
// rename never disturbs a reader anyway.
bool ReplaceWithLink(const std::string& source, const std::string& destination, IoError& error) {
  const std::string from = ResolveName(source);
  const std::string to = ResolveName(destination);
  if (from == to) {
    error = MakeIoError(EINVAL, to);
    return false;
  }
  struct stat sourceStat, destinationStat;
  if (stat(from.c_str(), &sourceStat) != 0) {
    error = MakeIoError(errno, from);
    return false;
  }
  // Renaming a link over another link to the same file would do nothing and
  // leave the temporary name behind.
  if (stat(to.c_str(), &destinationStat) == 0 && SameFile(sourceStat, destinationStat)) return true;

  std::string tempPath;
  for (int attempt = 0;; ++attempt) {
    tempPath = TempNameFor(to);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      error = MakeIoError(errno, to);
      return false;
    }
  }
  if (rename(tempPath.c_str(), to.c_str()) != 0) {
    error = MakeIoError(errno, to);
    unlink(tempPath.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
