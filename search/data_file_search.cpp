#include "data_file_search.h"

#include "data_file_lists.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "line_matcher.h"
#include "platform/files.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

// Both run for every searched file, so they copy no more than they must.
bool isPendingRequests(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator != std::string::npos &&
         platform::EqualsNoCase(std::string_view(path).substr(separator + 1), kPendingRequestsName);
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
  constexpr std::string_view kStart = "; ----- Searching ", kEnd = " -----------";
  std::string header;
  header.reserve(kStart.size() + path.size() + kEnd.size());
  return header.append(kStart).append(path).append(kEnd);
}

bool SearchDataFile(const std::string& path, std::string& detail, const std::string& reference,
                    const std::string& dateStart, const std::string& dateEnd,
                    platform::ReplacingWriter& out) {
  if (path.empty()) return false;
  // In place: after the first file it is upper case already, and a search
  // over many small files should not copy it for each.
  for (char& c : detail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  platform::IoError ignored;  // a failed write is reported by out's owner
  out.Write(kLineEnd, ignored);
  out.Write(BlockHeader(path), ignored);
  out.Write(kLineEnd, ignored);

  platform::LockedFile file;
  platform::IoError error;
  bool read = file.Open(path, platform::OpenMode::Read, error);
  if (read && AsksForEverything(detail)) {
    read = out.CopyFrom(file, error);
    if (read) out.Write(kLineEnd, ignored);
  } else if (read && detail.find_first_of("\r\n") == std::string::npos) {
    // A text with a line break in it is on no single line.
    read = WriteMatchingLines(file, detail, out, error);
  }
  if (!read && out.IsOpen()) {
    programLog().log("Error searching the file " + path + " - " + error.description, 0);
    out.Write("Error searching the file " + path, ignored);
    out.Write(kLineEnd, ignored);
  }
  out.Write(kLineEnd, ignored);  // the end of the block's own line
  return true;
}
