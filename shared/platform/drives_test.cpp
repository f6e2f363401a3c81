/*
 * Tests DriveTypeOf on single entries, LogicalDrives on a mount table written for the test and on
 * the system's own, and ListSubFolders on a temporary tree with links.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_support.h"

namespace platform {
namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

// "/media" itself is Fixed, since only paths under "/media/" are removable; an overlay whose
// device is not under /dev/ is Unknown.
TEST(Drives, TypeComesFromTheFileSystemTheFolderAndTheDevice) {
  struct Case {
    const char* device;
    const char* folder;
    const char* fileSystem;
    DriveType type;
  } cases[] = {
      {"server:/export", "/mnt/nfs", "nfs4", DriveType::Remote},
      {"//pc1/netserver", "/mnt/share", "cifs", DriveType::Remote},
      {"me@host:", "/home/me/remote", "fuse.sshfs", DriveType::Remote},
      {"/dev/sr0", "/media/cdrom", "iso9660", DriveType::CdRom},
      {"/dev/sr0", "/mnt/dvd", "udf", DriveType::CdRom},
      {"tmpfs", "/run", "tmpfs", DriveType::RamDisk},
      {"none", "/mnt/ram", "ramfs", DriveType::RamDisk},
      {"/dev/sdb1", "/media/stick", "vfat", DriveType::Removable},
      {"/dev/vda", "/", "ext4", DriveType::Fixed},
      {"/dev/sda2", "/media", "ext4", DriveType::Fixed},
      {"overlay", "/", "overlay", DriveType::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DriveTypeOf(c.device, c.folder, c.fileSystem), c.type)
        << c.folder << " " << c.fileSystem;
}

TEST(Drives, MountPointsThatAreFoldersEachOnceRootFirst) {
  TempFolder tree;
  // These folders exist so IsFolder keeps them; "missing" is never made and "file" is a plain
  // file, so both entries are dropped.
  for (const char* folder : {"ram", "net", "with blank", "twice"})
    std::filesystem::create_directory(tree / folder);
  WriteFile(tree / "file", "a file mounted over a file");
  const std::string t = tree.path();
  TempFolder table;
  // In this table, the proc and sysfs lines are kernel file systems and "broken" has too few
  // fields. "twice" is mounted twice, so xfs replaces tmpfs, and \040 must come back as a blank.
  WriteFile(table / "mounts",
            "proc /proc proc rw 0 0\n"
            "tmpfs " +
                t +
                "twice tmpfs rw 0 0\n"
                "server:/x " +
                t +
                "net nfs4 rw 0 0\n"
                "/dev/vda / ext4 rw 0 0\n"
                "tmpfs " +
                t +
                "ram tmpfs rw 0 0\n"
                "/dev/vdb " +
                t +
                "with\\040blank ext4 rw 0 0\n"
                "sysfs " +
                t +
                "ram sysfs rw 0 0\n"
                "/dev/vdc " +
                t +
                "twice xfs rw 0 0\n"
                "/dev/vdd " +
                t +
                "file ext4 rw 0 0\n"
                "/dev/vde " +
                t +
                "missing ext4 rw 0 0\n"
                "broken\n");
  // The table is set only around the call and restored before any check, so later tests read the
  // system's own.
  SetMountTable(table / "mounts");
  const std::vector<Drive> drives = LogicalDrives();
  SetMountTable("");
  std::vector<std::pair<std::string, DriveType>> found;
  for (const Drive& drive : drives) found.push_back({drive.folder, drive.type});
  // Expected in byte order after "/"; the sysfs line on ram does not replace its tmpfs, since
  // kernel lines are skipped before the map is touched.
  const std::vector<std::pair<std::string, DriveType>> expected = {
      {"/", DriveType::Fixed},
      {t + "net", DriveType::Remote},
      {t + "ram", DriveType::RamDisk},
      {t + "twice", DriveType::Fixed},
      {t + "with blank", DriveType::Fixed},
  };
  EXPECT_EQ(found, expected);
}

// Needs a machine whose mount table has "/" on it.
TEST(Drives, TheSystemsTableListsTheRootFirst) {
  const std::vector<Drive> drives = LogicalDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().folder, "/");
  for (const Drive& drive : drives) EXPECT_NE(drive.folder, "/proc");
}

TEST(Drives, SubFoldersWithDotNamesAndLinksSortedByUpperCasedName) {
  TempFolder tree;
  for (const char* folder : {"beta", "Alpha", ".hidden", "gamma"})
    std::filesystem::create_directory(tree / folder);
  WriteFile(tree / "afile", "");
  // A link to a folder is listed; the links to a file and to nothing below are not.
  std::filesystem::create_directory_symlink(tree / "gamma", tree / "Delta");
  std::filesystem::create_symlink(tree / "afile", tree / "link-to-file");
  std::filesystem::create_directory_symlink(tree / "nowhere", tree / "dangling");
  std::vector<std::string> names;
  ASSERT_TRUE(ListSubFolders(tree.path(), names));
  // Upper-cased, "." sorts before letters, and Delta falls between beta and gamma.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Alpha", "beta", "Delta", "gamma"}));
  // The failing call also empties the names left by the first call.
  EXPECT_FALSE(ListSubFolders(tree / "missing", names));
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace platform
