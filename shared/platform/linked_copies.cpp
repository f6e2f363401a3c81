#include <sys/stat.h>

#include <cerrno>

#include "files.h"
#include "files_internal.h"

// A second name for a file in place of a copy of it.
namespace platform {
namespace {

using namespace detail;

// Where a link cannot be made but a copy may still be: another file system,
// one without links, a file with too many names, or links refused for a file
// of another owner.
bool NoLinkHere(int code) {
  return code == EXDEV || code == EPERM || code == EMLINK || code == ENOTSUP ||
         code == EOPNOTSUPP || code == ENOSYS;
}

}  // namespace

bool LinkOrCopyFile(const std::string& source, const std::string& destination, IoError& error) {
  const std::string from = ResolveName(source);
  const std::string to = ResolveName(destination);
  if (from == to) {
    error = MakeIoError(EINVAL, to);
    return false;
  }
  // The locks a copy takes: a file that another program writes is not
  // linked, and one that another program holds is not replaced.
  LockedFile in;
  if (!in.Open(from, OpenMode::Read, error)) return false;
  struct stat sourceStat, destinationStat;
  if (fstat(in.fd(), &sourceStat) != 0) {
    error = MakeIoError(errno, from);
    return false;
  }
  const bool replacing = stat(to.c_str(), &destinationStat) == 0;
  if (replacing && SameFile(sourceStat, destinationStat)) return true;
  LockedFile held;
  if (replacing && !held.Open(to, OpenMode::Append, error)) return false;

  const IoError linked = LinkOver(from, to);
  if (!linked) return true;
  if (!NoLinkHere(linked.code)) {
    error = linked;
    return false;
  }
  held.Close();
  in.Close();
  return CopyFile(from, to, error);
}

}  // namespace platform
