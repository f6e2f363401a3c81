// Files of ours under "." names, which no other listing shows: the clean-up of
// temporary files that a program killed while writing left behind (a file is
// ours only by its temporary name, which carries the id of the process that
// wrote it), and the listing of such names.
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

std::vector<std::string> ListHiddenFiles(const std::string& folder, std::string_view suffix) {
  bool confined = false;
  int error = 0;
  std::vector<std::string> found;
  DIR* dir = detail::OpenFolder(folder, confined, error);
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= suffix.size() + 1 || name[0] != '.' || !name.ends_with(suffix)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      found.emplace_back(name);
  }
  closedir(dir);
  return found;
}

int RemoveStaleTempFiles(const std::string& folder,
                         const std::function<bool(std::string_view)>& keep) {
  bool confined = false;
  int error = 0;
  DIR* dir = detail::OpenFolder(folder, confined, error);
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const long owner = detail::TempNameOwner(entry->d_name);
    if (owner <= 0 || ProcessRuns(owner) || (keep && keep(entry->d_name))) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform
