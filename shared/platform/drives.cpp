/*
 * Lists mount points as drives. LogicalDrives reads the table file that MountTable names and
 * splits each line into fields. It drops kernel file systems, short lines and mount points that
 * are not existing absolute folders, unescapes the paths and types each entry with DriveTypeOf. A
 * map keyed by folder keeps the last entry for each mount point and gives the order. SetMountTable
 * swaps the one shared table path, and ListSubFolders reads a single folder apart from all this.
 */
#include "drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "files.h"

namespace platform {
namespace {

// A function-local static holds one path for the whole process, which SetMountTable overwrites.
std::string& MountTable() {
  static std::string file = "/proc/self/mounts";
  return file;
}

// File systems that only show the kernel's own state.
const std::set<std::string, std::less<>> kKernelFileSystems = {
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs"};
const std::set<std::string, std::less<>> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "afs", "9p"};

// The mount table writes blanks, tabs, line breaks and "\" as "\" and three
// octal digits.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      // A backslash without three octal digits after it is copied as it is.
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        // Three octal digits become one byte value: \040 is 0*64+4*8+0 = 32, a blank.
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Runs of blanks and tabs separate fields and yield no empty ones; blanks inside paths are escaped
// in the table, so they never split a path.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Order decides. The file system comes first, so an iso9660 mount under /media/ is a CdRom. Then
// the path, whose trailing slash keeps /media itself out, then the device.
DriveType DriveTypeOf(const std::string& device, const std::string& folder,
                      const std::string& fileSystem) {
  if (kNetworkFileSystems.contains(fileSystem)) return DriveType::Remote;
  if (fileSystem == "iso9660" || fileSystem == "udf") return DriveType::CdRom;
  if (fileSystem == "tmpfs" || fileSystem == "ramfs") return DriveType::RamDisk;
  if (folder.starts_with("/media/")) return DriveType::Removable;
  if (device.starts_with("/dev/")) return DriveType::Fixed;
  return DriveType::Unknown;
}

std::vector<Drive> LogicalDrives() {
  std::string content;
  IoError error;
  ReadWholeFile(MountTable(), content, error);
  // By path, so "/" comes first; a later mount on a path hides the earlier.
  std::map<std::string, DriveType> byFolder;
  for (const std::string& line : SplitLines(content)) {
    const std::vector<std::string_view> fields = Fields(line);
    // The third field is the file system type; a line with fewer fields is skipped.
    if (fields.size() < 3 || kKernelFileSystems.contains(fields[2])) continue;
    const std::string device = Unescape(fields[0]);
    const std::string folder = Unescape(fields[1]);
    // IsFolder uses stat, which follows links; a missing path or a file mounted over a file is
    // dropped.
    if (folder.empty() || folder[0] != '/' || !IsFolder(folder)) continue;
    // Assignment replaces an earlier entry for the same folder, so the last line for a mount point
    // wins.
    byFolder[folder] = DriveTypeOf(device, folder, std::string(fields[2]));
  }
  std::vector<Drive> drives;
  // The map compares bytes, so "/" precedes every longer absolute path.
  for (const auto& [folder, type] : byFolder) drives.push_back({folder, type});
  return drives;
}

void SetMountTable(const std::string& file) {
  MountTable() = file.empty() ? "/proc/self/mounts" : file;
}

bool ListSubFolders(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::pair<std::string, std::string>> found;  // upper-cased, name
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      // Here d_type does not settle it; fstatat with flags 0 follows a link, so links to folders
      // count and dangling links or links to files do not.
      isFolder = fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder) found.push_back({UpperAscii(name), name});
  }
  closedir(dir);
  // Pairs sort by the upper-cased name first, so ASCII case is ignored; equal upper-cased names
  // fall back to the name itself.
  std::sort(found.begin(), found.end());
  for (auto& [upper, name] : found) names.push_back(std::move(name));
  return true;
}

}  // namespace platform
