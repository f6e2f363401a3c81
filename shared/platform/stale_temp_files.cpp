// The clean-up of temporary files that a program killed while writing left
// behind. A file is ours only by its temporary name, which carries the id of
// the process that wrote it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "files_internal.h"

namespace platform {
namespace {

// A process we may not signal still runs.
bool ProcessRuns(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

int RemoveStaleTempFiles(const std::string& folder) {
  bool confined = false;
  int error = 0;
  DIR* dir = detail::OpenFolder(folder, confined, error);
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const long owner = detail::TempNameOwner(entry->d_name);
    if (owner <= 0 || ProcessRuns(owner)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform
