#include "data_file_search.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "data_file_lists.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "line_matcher.h"
#include "platform/files.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

// The file open for reading under a shared lock. The plain open serves the
// common case in three calls; a name in another case, or a file that another
// program holds, goes the platform's way (name resolution, bounded wait).
class SearchedFile {
 public:
  bool Open(const std::string& path, platform::IoError& error) {
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe never stalls it
    if (fd_ >= 0 && flock(fd_, LOCK_SH | LOCK_NB) == 0) return true;
    Close();
    if (!locked_.Open(path, platform::OpenMode::Read, error)) return false;
    fd_ = locked_.fd();
    return true;
  }
  int fd() const { return fd_; }
  void Close() {
    if (locked_.IsOpen())
      locked_.Close();
    else if (fd_ >= 0)
      close(fd_);
    fd_ = -1;
  }
  ~SearchedFile() { Close(); }

 private:
  int fd_ = -1;
  platform::LockedFile locked_;
};

bool isPendingRequests(const std::string& path) {
  return platform::EqualsNoCase(GetFileNameFromPath(path), kPendingRequestsName);
}

std::string folderNameOf(const std::string& path) {
  std::string folder = GetFolderFromPath(path);
  if (!folder.empty()) folder.pop_back();
  return GetFileNameFromPath(folder);
}

}  // namespace

bool AsksForEverything(const std::string& upperDetail) {
  return upperDetail.empty() || upperDetail == " " || upperDetail == "*" || upperDetail == "\"";
}

std::string BlockHeader(const std::string& path) {
  if (isPendingRequests(path))
    return "; ----- Searching Tentative Appointments for ." + folderNameOf(path) + " -----------";
  return "; ----- Searching " + path + " -----------";
}

bool SearchDataFile(const std::string& path, std::string& detail, const std::string& reference,
                    const std::string& dateStart, const std::string& dateEnd, ResultsWriter& out) {
  if (path.empty()) return false;
  detail = platform::UpperAscii(detail);
  out.Write(kLineEnd);
  out.Write(BlockHeader(path));
  out.Write(kLineEnd);

  SearchedFile file;
  platform::IoError error;
  bool read = file.Open(path, error);
  if (read && AsksForEverything(detail)) {
    read = out.CopyFrom(file.fd(), error);
    if (read) out.Write(kLineEnd);
  } else if (read && detail.find_first_of("\r\n") == std::string::npos) {
    // A text with a line break in it is on no single line.
    read = WriteMatchingLines(file.fd(), detail, out, error);
  }
  if (!read) {
    programLog().log("Error searching the file " + path + " - " + error.description, 0);
    out.Write("Error searching the file " + path);
    out.Write(kLineEnd);
  }
  out.Write(kLineEnd);  // the end of the block's own line
  return true;
}
