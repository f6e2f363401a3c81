/*
 * Holds one folder path without a trailing separator and answers questions about it through the
 * platform file calls. initFull must set the path first: each other call goes through getFullName,
 * which shows a box and gives the empty text while no path is set. MakePathAux creates a chain
 * level by level and keeps the error of the last failing level for the messages of initFull and
 * CreateFullDirectory.
 */
#include "clspath.h"

#include <cerrno>

#include "path_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "text_utils.h"

std::string clsPath::getFullName(bool withTrailingSeparator) {
  if (folderPath_.empty()) {
    platform::MsgBox("The path hasnt been initialised yet (you havent told me the name!)");
    return "";
  }
  return withTrailingSeparator ? folderPath_ + "/" : folderPath_;
}

void clsPath::init(const std::string&, const std::string&, bool create) {
  if (create && !Exists()) CreateFullDirectory();
  // The two names are not used, and the folder set earlier is kept as it was; with none set,
  // getFullName shows its box here too.
  folderPath_ = getFullName(false);
}

void clsPath::initFull(std::string& path, bool create) {
  path = Trim(path);
  if (endsInSeparator(path)) path.pop_back();
  folderPath_ = path;
  if (create && !Exists() && !MakePathAux(path))
    platform::MsgBox("initFull : Error creating the full directory\r\nErr = " +
                     platform::MakeIoError(lastError_, path).description);
}

void clsPath::CreateFullDirectory() {
  if (!MakePathAux(getFullName(false)))
    platform::MsgBox("CreateFullDirectory : Error creating the full directory\r\nErr = " +
                     platform::MakeIoError(lastError_).description);
}

std::string clsPath::ExtractParent(const std::string& path) const {
  return GetFolderFromPath(path);
}

bool clsPath::MakePathAux(const std::string& path) {
  if (path.empty()) return false;
  std::string full = endsInSeparator(path) ? path : path + "/";
  // Each level in turn; the failure of one level is judged by the last.
  lastError_ = 0;
  // The search starts at index 1 so that the leading separator of an absolute path makes no empty
  // level; for "/a/b" the levels tried are "/a" and "/a/b".
  for (std::size_t at = full.find('/', 1); at != std::string::npos; at = full.find('/', at + 1)) {
    std::string level = full.substr(0, at);
    if (!level.empty() && !platform::FolderExists(level) && !platform::MakeFolder(level))
      lastError_ = errno;
  }
  // Success is judged by whether the folder exists at the end, not by lastError_.
  return platform::FolderExists(path);
}

bool clsPath::Exists() {
  std::string folder = getFullName(true);
  return !folder.empty() && platform::FolderExists(folder);
}

vb::DateTime clsPath::DateCreated() {
  std::time_t stamp = 0;
  // When the time cannot be read, the date from an earlier call, or the default one, is returned.
  if (platform::FileTime(getFullName(false), stamp)) dateCreated_ = vb::DateTime::FromTime(stamp);
  return dateCreated_;
}

long clsPath::GetListOFiles(clsArray& list, const std::string& pattern) {
  // init empties the list first, so items from before do not stay; Add at position 1 appends
  // without a box.
  list.init(99);
  long added = 0;
  const std::string folder = getFullName(true);
  if (folder.empty()) return 0;
  for (const auto& name : platform::ListFiles(folder, pattern)) {
    list.Add(folder + name, 1);
    ++added;
  }
  return added;
}

long clsPath::GetListOfSubDirectories(clsArray& list) {
  list.init(99);
  long added = 0;
  const std::string folder = getFullName(true);
  if (folder.empty()) return 0;
  for (const auto& entry : platform::ListEntries(folder)) {
    // Files take a slot as the empty text, so the count returned covers all entries, not folders
    // only.
    list.Add(entry.isFolder ? entry.name : "", 1);
    ++added;
  }
  return added;
}
