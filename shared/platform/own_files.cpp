#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "files_internal.h"

// Files of our own making, reached by their exact names.
namespace platform {
namespace {

using namespace detail;

// A missing file of ours is an everyday answer: it is told without looking
// at its folder for a better description.
IoError Failure(int code, const std::string& path) {
  if (code == ENOENT) return IoError{code, "File not found"};
  return MakeIoError(code, path);
}

// The file's folder, held open, by the name exactly as spelled.
bool Reached(Place& place, const std::string& path, IoError& error) {
  const int code = place.Reach(path, /*resolveCase=*/false);
  if (code != 0) error = Failure(code, path);
  return code == 0;
}

// Makes name, a new file in the reached folder, with content written; a
// write that fails takes it away again.
bool WriteNew(const Place& place, const char* name, std::string_view content, IoError& error,
              const std::string& path) {
  const int fd =
      openat(place.folder(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = Failure(errno, path);
    return false;
  }
  const bool written = WriteAll(fd, content, error, path);
  if (!written) unlinkat(place.folder(), name, 0);
  close(fd);
  return written;
}

}  // namespace

bool ReadOwnFile(const std::string& path, std::string& content, IoError& error,
                 std::int64_t maxBytes) {
  Place place;
  if (!Reached(place, path, error)) return false;
  const int fd =
      openat(place.folder(), place.name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | place.NoFollow());
  if (fd < 0) {
    error = Failure(errno, path);
    return false;
  }
  struct stat st;
  int code = fstat(fd, &st) != 0 ? errno : RegularFileCode(st);
  if (code == 0 && st.st_size > maxBytes) code = EFBIG;
  std::string data;
  char buffer[4096];
  while (code == 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::int64_t>(data.size()) > maxBytes) code = EFBIG;
  }
  close(fd);
  if (code != 0) {
    error = Failure(code, path);
    return false;
  }
  content = std::move(data);
  return true;
}

bool ReplaceOwnFile(const std::string& path, std::string_view content, IoError& error) {
  Place place;
  if (!Reached(place, path, error)) return false;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = place.NameBeside(TempBaseNameFor(BaseNameOf(place.name())));
    if (WriteNew(place, temp.c_str(), content, error, path)) break;
    if (error.code != EEXIST || attempt == 100) return false;
  }
  if (renameat(place.folder(), temp.c_str(), place.folder(), place.name()) == 0) return true;
  error = Failure(errno, path);
  unlinkat(place.folder(), temp.c_str(), 0);
  return false;
}

bool CreateOwnFile(const std::string& path, std::string_view content, IoError& error) {
  Place place;
  if (!Reached(place, path, error)) return false;
  return WriteNew(place, place.name(), content, error, path);
}

bool DeleteOwnFile(const std::string& path, IoError& error) {
  Place place;
  int code = place.Reach(path, /*resolveCase=*/false);
  if (code == 0 && unlinkat(place.folder(), place.name(), 0) != 0) code = errno;
  if (code == 0) return true;
  error = Failure(code, path);
  return false;
}

}  // namespace platform
