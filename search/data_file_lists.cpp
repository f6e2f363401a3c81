#include "data_file_lists.h"

#include <unordered_map>
#include <unordered_set>

#include "foundation/cfileio.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/files.h"
#include "platform/vbruntime.h"
#include "search_state.h"
#include "users/cusers.h"

namespace {

using NameSet = std::unordered_set<std::string>;

constexpr int kIndexWaitSeconds = 5;

// Every user when the text names nobody.
void defaultToAllUsers(std::string& users) {
  if (users.empty()) users = gUsers.GetAllUsersAsText(",");
}

// The names of a users text, trimmed and upper-cased, in order; empty pieces
// left out. Owners are compared with these as whole names.
std::vector<std::string> userNames(const std::string& users) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = users.find(',', start);
    std::string name = platform::UpperAscii(Trim(users.substr(start, comma - start)));
    if (!name.empty()) names.push_back(std::move(name));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

// "D_" files are taken whatever their month.
bool isUndatedFile(const std::string& name) { return name.compare(0, 2, "D_") == 0; }

// The data files of the listing that owner owns, in range, in listing order.
long addOwnedFiles(std::vector<std::string>& list, const std::string& dataFolder,
                   const std::vector<std::string>& names, const std::string& owner,
                   const std::string& dateStart, const std::string& dateEnd) {
  long added = 0;
  for (const std::string& name : names) {
    if (DataFileOwner(name) != owner || !IsDataFileInRange(name, dateStart, dateEnd)) continue;
    list.push_back(JoinPath(dataFolder, name));
    ++added;
  }
  return added;
}

void addPendingMeetingRequests(std::vector<std::string>& list) {
  for (long i = 1; i <= gUsers.Count(); ++i) {
    const std::string& folder = gUsers.Item(i)->serverPath;
    // A user without a folder must not become a file at the root.
    if (Trim(folder).empty()) continue;
    const std::string path = JoinPath(folder, kPendingRequestsName);
    if (!platform::FileExists(path)) continue;
    list.push_back(platform::ResolveName(path));
    programLog().log("TEST - found file in users Netpath :" + path, 0);
  }
}

}  // namespace

std::string DataFileOwner(const std::string& name) {
  const std::size_t dot = name.find('.');
  return platform::UpperAscii(Trim(dot == std::string::npos ? name : name.substr(dot + 1)));
}

bool IsDataFileInRange(const std::string& fileName, const std::string& dateStart,
                       const std::string& dateEnd) {
  const std::string month = fileName.substr(std::min<std::size_t>(1, fileName.size()), 6);
  if (month > dateEnd.substr(0, 6)) return false;
  return month >= dateStart.substr(0, 6);
}

long ReadListOfFilesToSearch(std::vector<std::string>& list, const std::string& dataFolder,
                             const std::string& dateStart, const std::string& dateEnd,
                             std::string& users) {
  defaultToAllUsers(users);
  const std::vector<std::string> names = userNames(users);
  const NameSet wanted(names.begin(), names.end());
  if (!Trim(dataFolder).empty()) {
    cFileIO index;
    index.init(JoinPath(dataFolder, kIndexName));
    // The indexer holds the index while it rewrites it; read then, it would
    // answer the search with no data files at all.
    if (index.Exists()) index.waitUntilFileCanBeOpened(kIndexWaitSeconds);
    index.OpenFile("INPUT");
    while (index.moreData()) {
      const std::string name = index.getLine();
      // A name becomes part of a path only when it is one plain name.
      if (name.empty() || !isPlainName(name)) continue;
      if (!wanted.count(DataFileOwner(name))) continue;
      if (!isUndatedFile(name) && !IsDataFileInRange(name, dateStart, dateEnd)) continue;
      list.push_back(JoinPath(dataFolder, name));
    }
    index.closeFile();
  }
  addPendingMeetingRequests(list);
  programLog().pimlog(inProgramFolder("search.log"),
                      "Gatherer : ReadListOfFilesToSearch found " +
                          vb::Str(static_cast<double>(list.size())) + " files",
                      1, 0, "");
  return static_cast<long>(list.size());
}

long GetListOfFilesToSearch(std::vector<std::string>& list, const std::string& dataFolder,
                            const std::string& dateStart, const std::string& dateEnd,
                            std::string& users) {
  defaultToAllUsers(users);
  long count = 0;
  if (!Trim(dataFolder).empty()) {
    // One listing for every user: the folder may hold a hundred thousand files.
    const std::vector<std::string> names = platform::ListFiles(dataFolder, "D*");
    for (const std::string& owner : userNames(users))
      count += addOwnedFiles(list, dataFolder, names, owner, dateStart, dateEnd);
  }
  const std::string found = "found " + vb::Str(static_cast<double>(count)) + " files";
  programLog().log("GetListOfFilesToSearch " + found, 0);
  programLog().pimlog(inProgramFolder("search.log"), "Gatherer : GetListOfFilesToSearch " + found,
                      1, 3, "");
  return count;
}

long ScanUserDataFiles(std::vector<std::string>& list, const std::string& dataFolder,
                       const std::string& displayName, const std::string& dateStart,
                       const std::string& dateEnd) {
  if (Trim(dataFolder).empty()) return 0;
  const std::string owner = platform::UpperAscii(Trim(displayName));
  if (owner.empty()) return 0;
  return addOwnedFiles(list, dataFolder, platform::ListFiles(dataFolder, "D*"), owner, dateStart,
                       dateEnd);
}
