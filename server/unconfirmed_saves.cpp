#include "unconfirmed_saves.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "platform/file_info.h"
#include "platform/files.h"

namespace {

constexpr char kMarkEnding[] = ".unconfirmed";

// A name that fills the folder's limit is shortened, and told apart from
// others of the same start by a hash of the whole.
std::string markName(const std::string& masterName) {
  const std::string mark = "." + masterName + kMarkEnding;
  if (mark.size() <= NAME_MAX) return mark;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : masterName) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "." + masterName.substr(0, 200) + "." + hex + kMarkEnding;
}

std::string markOf(const std::string& master) {
  return JoinPath(GetFolderFromPath(master), markName(GetFileNameFromPath(master)));
}

// How SERVER.FIN stands: its identity and size, or "none".
std::string stateOf(const std::string& finished) {
  platform::FileInfo info;
  platform::IoError error;
  if (!platform::ReadFileInfo(finished, info, error) || info.directory) return "none";
  return std::to_string(info.identity.device) + " " + std::to_string(info.identity.inode) + " " +
         std::to_string(info.identity.born) + " " + std::to_string(info.size);
}

// Whether a DONE was appended since SERVER.FIN stood as before: only the
// server appends to it, and only the server makes it anew. A SERVER.FIN that
// is gone may have been read and removed by its client, or never have been
// written: the master counts as unconfirmed then.
bool doneSince(const std::string& finished, const std::string& before) {
  const std::string now = stateOf(finished);
  if (now == "none") return false;
  if (before == "none") return true;
  const std::size_t sizeAt = before.rfind(' ');
  if (now.compare(0, sizeAt + 1, before, 0, sizeAt + 1) != 0) return true;  // made anew
  // A mark is ours, but what it holds is read without trusting it.
  return std::strtoll(now.c_str() + sizeAt + 1, nullptr, 10) >
         std::strtoll(before.c_str() + sizeAt + 1, nullptr, 10);
}

}  // namespace

bool IsUnconfirmed(const std::string& master) { return platform::FileExists(markOf(master)); }

bool MarkUnconfirmed(const std::string& master, const std::string& finished,
                     std::string& failure) {
  // Not forced to the disk: it stands for a process that may be killed, and
  // a crash of the machine loses what was not flushed of the master as well.
  platform::ReplacingWriter mark;
  platform::IoError error;
  if (mark.Open(markOf(master), error) &&
      mark.Write(finished + "\n" + stateOf(finished) + "\n", error) &&
      mark.Commit(error, /*flush=*/false))
    return true;
  failure = "cannot mark " + master + " as not yet confirmed - " + error.description;
  return false;
}

void ClearUnconfirmed(const std::string& master) {
  platform::IoError error;
  if (!platform::DeleteFile(markOf(master), error) && error.code != ENOENT)
    programLog().log("Cannot clear the mark of " + master + " - " + error.description, 0);
}

int ResolveUnconfirmedSaves(const std::string& dataFolder) {
  int standing = 0;
  for (const std::string& name : platform::ListHiddenFiles(dataFolder, kMarkEnding)) {
    const std::string mark = JoinPath(dataFolder, name);
    std::string content;
    platform::IoError error;
    if (!platform::ReadWholeFile(mark, content, error, 64 * 1024)) continue;
    const std::vector<std::string> lines = platform::SplitLines(content);
    if (lines.size() == 2 && doneSince(lines[0], lines[1])) {
      platform::DeleteFile(mark, error);
      continue;
    }
    ++standing;
  }
  return standing;
}
