// The machine's drives and folders as the folder picker shows them: the mount
// points of the mount table in place of drive letters, typed from their file
// systems, and the sub-folders of a folder.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DriveType { Unknown, Fixed, Removable, Remote, CdRom, RamDisk };

struct Drive {
  std::string folder;  // the mount point, absolute
  DriveType type = DriveType::Unknown;
};

// The mount points that are folders, each once with the file system mounted
// last on it: "/" first, then the others by path. The kernel's own file
// systems (proc, sysfs, cgroup and the like) are left out.
std::vector<Drive> LogicalDrives();

// The type of a drive from its mount table entry: network file systems are
// remote, iso9660 and udf CDs, tmpfs and ramfs RAM disks, mounts under
// /media removable, other devices fixed disks; anything else unknown.
DriveType DriveTypeOf(const std::string& device, const std::string& folder,
                      const std::string& fileSystem);

// Tests read a mount table of their own; "" goes back to the system's.
void SetMountTable(const std::string& file);

// The sub-folders of folder, names starting with "." and links to folders
// included, sorted by upper-cased name. False when the folder cannot be read.
bool ListSubFolders(const std::string& folder, std::vector<std::string>& names);

}  // namespace platform
