#include "unconfirmed_saves.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "platform/files.h"

namespace {

constexpr char kMarkEnding[] = ".unconfirmed";
// Every mark written whole ends with this line.
constexpr std::string_view kLastLine = "end\n";
// Far above any mark, which holds a few paths.
constexpr std::int64_t kLargestMark = 64 * 1024;

std::string markName(const std::string& masterName) {
  return platform::HiddenNameFor(masterName, kMarkEnding);
}

std::string markOf(const std::string& master) {
  return JoinPath(GetFolderFromPath(master), markName(GetFileNameFromPath(master)));
}

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A mark is ours, but what it holds is read without trusting it: digits only.
bool readNumber(std::string_view text, std::uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  out = std::strtoull(std::string(text).c_str(), nullptr, 10);
  return errno == 0;
}

bool readIdentity(std::string_view text, platform::FileIdentity& identity) {
  std::uint64_t parts[3];
  for (std::uint64_t& part : parts) {
    const std::size_t blank = text.find(' ');
    if (!readNumber(text.substr(0, blank), part)) return false;
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  identity = {parts[0], parts[1], static_cast<std::int64_t>(parts[2])};
  return text.empty();
}

std::string written(const SaveMark& mark) {
  std::string text =
      "finished=" + mark.finished + "\n" + "since=" + std::to_string(mark.since) + "\n";
  if (!mark.pending.empty()) {
    const platform::FileIdentity& id = mark.pendingIdentity;
    text += "pending=" + mark.pending + "\n" + "pending-identity=" + std::to_string(id.device) +
            " " + std::to_string(id.inode) + " " + std::to_string(id.born) + "\n";
  }
  if (mark.told) text += "told=yes\n";
  return text.append(kLastLine);
}

// A mark made in place that a kill cut short, before its last line or
// before anything was written: the save that made it was stopped before it
// touched the master, so the mark stands for nothing. A mark of the older
// form is never empty.
bool cutShort(const std::string& content) {
  return content.empty() ||
         (content.starts_with("finished=") && !content.ends_with("\n" + std::string(kLastLine)));
}

// The mark of master as written; a mark of the older form (the SERVER.FIN,
// then how it stood) names no pending file and stands. A mark that does not
// say when it was made counts from its file's time.
SaveMark readMark(const std::string& content, const std::string& path, const std::string& master) {
  SaveMark mark;
  mark.master = master;
  const std::vector<std::string> lines = platform::SplitLines(content);
  const bool current = !lines.empty() && lines[0].starts_with("finished=");
  bool dated = false;
  std::string pending;
  bool identified = false;
  for (const std::string& line : current ? lines : std::vector<std::string>{}) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string value = line.substr(equals + 1);
    std::uint64_t number = 0;
    if (key == "finished") mark.finished = value;
    if (key == "since" && readNumber(value, number)) {
      mark.since = static_cast<std::int64_t>(number);
      dated = true;
    }
    if (key == "pending") pending = value;
    if (key == "pending-identity") identified = readIdentity(value, mark.pendingIdentity);
    if (key == "told") mark.told = value == "yes";
  }
  if (!current && !lines.empty()) mark.finished = lines[0];
  if (identified) mark.pending = pending;
  std::time_t modified = 0;
  if (!dated) mark.since = platform::FileTime(path, modified) ? modified : now();
  return mark;
}

bool expired(const SaveMark& mark) { return now() - mark.since >= kMarkLifetimeSeconds; }

// An end that is logged once: the mark goes with its line.
void endMark(const SaveMark& mark, const std::string& path) {
  platform::IoError error;
  if (!platform::DeleteOwnFile(path, error) && error.code != ENOENT) {
    programLog().log("Cannot clear the mark of " + mark.master + " - " + error.description, 0);
    return;
  }
  programLog().log("No DONE has reached the client of " + mark.master +
                       " in 7 days: the master now counts as the user's version",
                   0);
}

enum class Delivery { Delivered, NotDelivered, Unknown };

// Whether a save's DONE was delivered, told by its pending SERVER.FIN:
// - SERVER.FIN is that file: delivered.
// - It still lies under its temporary name: not delivered, for only the
//   rename ever shows it to the client.
// - It is nowhere: delivered. It was renamed over SERVER.FIN, which the
//   client then read and removed.
// A SERVER.FIN that is gone says nothing by itself: the save may have been
// cut short before the rename, and a client removes what it has read. Only
// with the pending file gone as well does it show that the rename came.
Delivery deliveryOf(const SaveMark& mark) {
  platform::FileInfo info;
  platform::IoError error;
  if (platform::ReadFileInfo(mark.finished, info, error) && info.identity == mark.pendingIdentity)
    return Delivery::Delivered;
  if (platform::ReadFileInfo(mark.pending, info, error))
    return info.identity == mark.pendingIdentity ? Delivery::NotDelivered : Delivery::Delivered;
  // Only a file found missing in a folder that is there is gone.
  if (error.code == ENOENT && platform::FolderExists(GetFolderFromPath(mark.pending)))
    return Delivery::Delivered;
  return Delivery::Unknown;
}

bool markFailed(const SaveMark& mark, const platform::IoError& error, std::string& failure) {
  failure = "cannot mark " + mark.master + " as not yet confirmed - " + error.description;
  return false;
}

bool writeMarkAt(const std::string& path, const SaveMark& mark, std::string& failure) {
  platform::IoError error;
  return platform::ReplaceOwnFile(path, written(mark), error) || markFailed(mark, error, failure);
}

bool keepWithoutPendingAt(const std::string& path, SaveMark mark) {
  mark.pending.clear();
  std::string failure;
  if (writeMarkAt(path, mark, failure)) return true;
  programLog().log(failure, 0);
  return false;
}

// The mark, when one stands; a mark cut short goes.
std::optional<SaveMark> markAt(const std::string& path, const std::string& master) {
  std::string content;
  platform::IoError error;
  if (platform::ReadOwnFile(path, content, error, kLargestMark)) {
    if (!cutShort(content)) return readMark(content, path, master);
    platform::DeleteOwnFile(path, error);
    return std::nullopt;
  }
  if (error.code == ENOENT) return std::nullopt;
  // A mark that cannot be read stands.
  return readMark("", path, master);
}

// The master a mark's name stands for (shortened where the name was).
std::string masterOfMark(const std::string& folder, const std::string& name) {
  const std::size_t ending = sizeof kMarkEnding - 1;
  return JoinPath(folder, name.substr(1, name.size() - 1 - ending));
}

}  // namespace

std::optional<SaveMark> StandingMark(const std::string& master) {
  const std::string path = markOf(master);
  std::optional<SaveMark> mark = markAt(path, master);
  if (mark && expired(*mark)) {
    endMark(*mark, path);
    return std::nullopt;
  }
  return mark;
}

bool IsUnconfirmed(const std::string& master) { return StandingMark(master).has_value(); }

bool WriteMark(const SaveMark& mark, std::string& failure) {
  // Where none stands, made in place: a rename fewer in every save. One that
  // stands is replaced whole, for it must stand until the new one does.
  const std::string path = markOf(mark.master);
  platform::IoError error;
  if (platform::CreateOwnFile(path, written(mark), error)) return true;
  if (error.code == EEXIST) return writeMarkAt(path, mark, failure);
  return markFailed(mark, error, failure);
}

bool KeepMarkWithoutPending(SaveMark mark) {
  return keepWithoutPendingAt(markOf(mark.master), mark);
}

void ClearMark(const std::string& master) {
  platform::IoError error;
  if (!platform::DeleteOwnFile(markOf(master), error) && error.code != ENOENT)
    programLog().log("Cannot clear the mark of " + master + " - " + error.description, 0);
}

int ResolveUnconfirmedSaves(const std::string& dataFolder) {
  int standing = 0;
  for (const std::string& name : platform::ListHiddenFiles(dataFolder, kMarkEnding)) {
    const std::string path = JoinPath(dataFolder, name);
    std::optional<SaveMark> mark = markAt(path, masterOfMark(dataFolder, name));
    if (!mark) continue;
    if (!mark->pending.empty()) {
      if (deliveryOf(*mark) == Delivery::Delivered) {
        platform::IoError ignored;
        platform::DeleteOwnFile(path, ignored);
        continue;
      }
      // Rewritten first, so that the clean-up of temporary files may then
      // remove the pending file; one that stays named is kept.
      keepWithoutPendingAt(path, *mark);
    }
    if (expired(*mark)) {
      endMark(*mark, path);
      continue;
    }
    ++standing;
  }
  return standing;
}

std::set<std::string> PendingFilesOfMarks(const std::string& dataFolder) {
  std::set<std::string> names;
  for (const std::string& name : platform::ListHiddenFiles(dataFolder, kMarkEnding)) {
    const std::optional<SaveMark> mark =
        markAt(JoinPath(dataFolder, name), masterOfMark(dataFolder, name));
    if (mark && !mark->pending.empty()) names.insert(GetFileNameFromPath(mark->pending));
  }
  return names;
}

MarkedMasters::MarkedMasters(const std::string& dataFolder) {
  for (std::string& name : platform::ListHiddenFiles(dataFolder, kMarkEnding))
    marks_.insert(std::move(name));
}

bool MarkedMasters::KeepBackupOf(const std::string& master) {
  if (!marks_.count(markName(GetFileNameFromPath(master)))) return false;
  std::optional<SaveMark> mark = StandingMark(master);
  if (!mark) return false;
  if (!mark->told) {
    programLog().log("Not backed up, its save is not yet confirmed: " + master, 0);
    mark->told = true;
    std::string failure;
    WriteMark(*mark, failure);  // else it is told again at the next backup
  }
  return true;
}
