/*
 * ReadFileInfo reaches the path through detail::Place, opens it without waiting and reads statx
 * from that descriptor. It refuses anything but a regular file or folder and fills FileInfo;
 * IdentityOf builds the identity from the same statx.
 */
#include "file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "files_internal.h"

namespace platform {

bool ReadFileInfo(const std::string& path, FileInfo& info, IoError& error) {
  detail::Place place;
  if (int code = place.Reach(path)) {
    error = MakeIoError(code, place.path());
    return false;
  }
  const std::string& name = place.path();
  // O_NONBLOCK: a named pipe without a writer must not stall the open. Below
  // the users folder a link is not followed.
  const int fd =
      openat(place.folder(), place.name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | place.NoFollow());
  if (fd < 0) {
    error = MakeIoError(errno, name);
    return false;
  }
  struct statx st {};
  // An empty path with AT_EMPTY_PATH reads the descriptor itself, so the properties are those of
  // the entry just opened.
  const int result = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st);
  // Saved before close, which may change errno.
  const int code = errno;
  close(fd);
  if (result != 0) {
    error = MakeIoError(code, name);
    return false;
  }
  // A pipe opens thanks to O_NONBLOCK and is refused here with EINVAL.
  if (!S_ISREG(st.stx_mode) && !S_ISDIR(st.stx_mode)) {
    error = MakeIoError(EINVAL, name);
    return false;
  }
  info.size = static_cast<std::int64_t>(st.stx_size);
  info.accessed = st.stx_atime.tv_sec;
  info.modified = st.stx_mtime.tv_sec;
  info.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : info.modified;
  // Read-only only with no write bit for owner, group or others: 0444 is, 0644 is not.
  info.readOnly = (st.stx_mode & 0222) == 0;
  info.hidden = detail::BaseNameOf(name).starts_with('.');
  info.directory = S_ISDIR(st.stx_mode);
  info.compressed = (st.stx_attributes_mask & STATX_ATTR_COMPRESSED) &&
                    (st.stx_attributes & STATX_ATTR_COMPRESSED);
  info.identity = detail::IdentityOf(st);
  return true;
}

FileIdentity detail::IdentityOf(const struct statx& st) {
  FileIdentity identity;
  identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  identity.inode = st.stx_ino;
  // Seconds and nanoseconds in one number: 5 s and 7 ns give 5000000007.
  if (st.stx_mask & STATX_BTIME)
    identity.born = st.stx_btime.tv_sec * std::int64_t{1000000000} + st.stx_btime.tv_nsec;
  return identity;
}

}  // namespace platform
