/*
 * Exercises the platform file layer against a real temporary folder: case-insensitive name
 * resolution, wildcard matching, sorted listings, error descriptions, locked opens, replacement
 * through temporary files, line reading, renames, hard-link publishing, and stopping once the
 * program is to end. The FilesTest fixture gives each test its own folder. Its Write, Read and
 * RawNames helpers work through std::filesystem and fstreams with exact names, so every result is
 * checked against what the disk really holds rather than through the code under test. Tests that
 * need a file size limit or another user run that part in a forked child, so the test process
 * keeps its own limits and rights.
 */
#include "files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/events.h"
#include "platform/files_internal.h"
#include "platform/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh TempFolder, so names written by one test never meet another's.
class FilesTest : public ::testing::Test {
 protected:
  // Plain string joining with no case resolution, so the result is exactly the spelling a case
  // hands to the code under test.
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Write(const std::string& relative, const std::string& content) const {
    // Parent folders are made first, so a nested name such as "Data/Sub/Report.TXT" can be written
    // in one call; an existing file is overwritten.
    fs::create_directories(fs::path(Path(relative)).parent_path());
    // Binary mode keeps "\r\n" and embedded NUL bytes exactly as given, which the line and copy
    // tests depend on.
    std::ofstream(Path(relative), std::ios::binary) << content;
  }

  std::string Read(const std::string& relative) const {
    // Opens by the exact name, so a check through Read proves which case variant really holds the
    // bytes.
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // Every name in a folder, dot names included, sorted by bytes.
  std::vector<std::string> RawNames(const std::string& relative = "") const {
    // The empty default lists root_ itself. directory_iterator never yields "." or "..", and
    // comparing std::string orders by bytes, so "TWIN" comes before "twin". Tests use this to
    // prove that no temporary file or stray case variant is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(relative.empty() ? root_ : Path(relative)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // folder_ must be declared before root_, because members are initialised in declaration order
  // and root_'s initialiser reads folder_.
  testing_support::TempFolder folder_;
  // Drops the final character of folder_.path(), so that Path puts in the single "/" between root_
  // and a relative name.
  const std::string root_ = folder_.path().substr(0, folder_.path().size() - 1);
};

// ---- names -------------------------------------------------------------------

TEST_F(FilesTest, ResolveNameFindsCaseVariants) {
  // Builds a tree whose folders and files differ from the requested spellings only in case.
  Write("Data/Sub/Report.TXT", "r");
  Write("Data/readme.txt", "m");
  // The three Twin files are equal once upper-cased ("ABC"). The expected "Twin/Abc" is the one
  // that comes first when such ties are ordered by bytes: 'A' (0x41) sorts before 'a' (0x61), and
  // "Abc" before "aBC".
  for (const char* variant : {"Twin/abc", "Twin/Abc", "Twin/aBC"}) Write(variant, "x");
  struct Case {
    const char* asked;
    const char* expected;
  } cases[] = {
      {"Data/Sub/Report.TXT", "Data/Sub/Report.TXT"},  // exact
      {"data/sub/report.txt", "Data/Sub/Report.TXT"},  // every component in other case
      {"DATA/readme.TXT", "Data/readme.txt"},
      {"DATA/SUB/new.txt", "Data/Sub/new.txt"},  // missing file under resolved folders
      {"data/sub/", "Data/Sub/"},                // a folder with its trailing "/"
      {"Missing/SUB/x.txt", "Missing/SUB/x.txt"},
      {"Twin/abc", "Twin/abc"},  // the exact name wins over an earlier variant
      {"TWIN/ABC", "Twin/Abc"},  // else the first variant in listing order
  };
  // Both sides carry root_, so root_ itself must resolve unchanged. When a component cannot be
  // found, as in "DATA/SUB/new.txt" or "Missing/SUB/x.txt", it and the rest keep the caller's
  // spelling, while the components that were found take their real case.
  for (const auto& c : cases) EXPECT_EQ(ResolveName(Path(c.asked)), Path(c.expected)) << c.asked;
  // Empty input gives empty output, not root_ or the current folder.
  EXPECT_EQ(ResolveName(""), "");
}

TEST_F(FilesTest, QueriesResolveNames) {
  Write("Folder/File.Dat", "12345");
  // FileExists and FolderExists each reject the other kind of entry, and both resolve case.
  EXPECT_TRUE(FileExists(Path("folder/file.dat")));
  EXPECT_FALSE(FileExists(Path("folder")));
  EXPECT_FALSE(FileExists(Path("folder/other.dat")));
  EXPECT_TRUE(FolderExists(Path("FOLDER")));
  EXPECT_FALSE(FolderExists(Path("folder/file.dat")));
  EXPECT_EQ(FileSize(Path("FOLDER/FILE.DAT")), 5);
  // -1, not 0, marks a missing file, so it stays distinct from an empty file.
  EXPECT_EQ(FileSize(Path("folder/other.dat")), -1);
  // Preset to 0, so EXPECT_GT proves that FileTime wrote the stamp through its out-parameter.
  std::time_t stamp = 0;
  EXPECT_TRUE(FileTime(Path("folder/file.dat"), stamp));
  EXPECT_GT(stamp, 0);
  EXPECT_FALSE(FileTime(Path("folder/other.dat"), stamp));
}

TEST(WildcardMatchTest, Table) {
  // Matching is against the whole name and ignores case. "*" spans any run, empty or holding dots,
  // so "*.*" also takes "noextension". "?" takes exactly one character, so ".txt" fails "?.txt".
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*", "anything.txt", true},
      {"*.*", "noextension", true},
      {"*.*", "a.b.c", true},
      {"*.txt", "NOTES.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.TXT", "notes.txt", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      {"a?c", "AbC", true},
      {"data*.lis", "DataFiles.LIS", true},
      {"*a*b", "xxAyyB", true},
      {"*a*b", "xxAyyBz", false},
      {"*ab", "aab", true},  // needs a step back after a false start
      {"abc", "abcd", false},
      {"abc*", "abc", true},
      {"a*", "", false},
      {"", "", true},
      {"", "a", false},
  };
  // Trace of "*ab" against "aab": "*" first takes nothing, "a" matches name[0], then "b" meets
  // name[1]='a' and fails. The matcher must back up and let "*" take one character, after which
  // "ab" matches the rest. "*a*b" against "xxAyyBz" fails because the pattern ends with "z" still
  // unmatched.
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// ---- listings ----------------------------------------------------------------

TEST_F(FilesTest, ListingsSortFilterAndSkipDotNames) {
  // The setup mixes plain files, the dot names ".hidden" and ".dotfolder", a link to a file, a
  // link to a folder, a link to itself and a dangling link. The expected lists show that links are
  // judged by their targets, while dot names and links whose target cannot be reached appear in no
  // listing.
  for (const char* name : {"b.txt", "A.txt", "c.TXT", "Z", "_under", ".hidden", "Folder/inner"})
    Write(name, "x");
  fs::create_directory(Path(".dotfolder"));
  fs::create_symlink(Path("b.txt"), Path("link.txt"));
  fs::create_symlink(Path("Folder"), Path("linkfolder"));
  fs::create_symlink(Path("loop"), Path("loop"));
  fs::create_symlink(Path("gone"), Path("dangling.txt"));

  // Upper-cased order puts "_" (0x5F) after the letters.
  EXPECT_EQ(ListFiles(root_),
            (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "link.txt", "Z", "_under"}));
  // A trailing "/" on the folder is accepted. The pattern's case does not matter, so "Z" and
  // "_under" drop out and link.txt stays as a file.
  EXPECT_EQ(ListFiles(root_ + "/", "*.TxT"),
            (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "link.txt"}));
  // link.txt has four characters before ".txt", so "?" rejects it.
  EXPECT_EQ(ListFiles(root_, "?.txt"), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}));

  std::vector<std::string> names;
  std::vector<bool> folders;
  // ListEntries also returns folders; names and flags are split into two vectors so one EXPECT
  // checks the whole order and one checks every isFolder flag.
  for (const auto& entry : ListEntries(root_)) {
    names.push_back(entry.name);
    folders.push_back(entry.isFolder);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "Folder", "link.txt",
                                             "linkfolder", "Z", "_under"}));
  EXPECT_EQ(folders, (std::vector<bool>{false, false, false, true, false, true, false, false}));

  // The folder's name is resolved too, and names come back bare, without the folder path.
  EXPECT_EQ(ListFiles(Path("FOLDER")), std::vector<std::string>{"inner"});
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(ListFiles(Path("missing")).empty());
  EXPECT_TRUE(ListEntries(Path("missing")).empty());
}

// ---- errors --------------------------------------------------------------

TEST_F(FilesTest, ErrorDescriptions) {
  // Only "Here" exists, so the two ENOENT cases differ: under a parent that resolves ("here" finds
  // "Here") the description is "File not found", otherwise "Path not found".
  fs::create_directory(Path("Here"));
  struct Case {
    int code;
    std::string path;
    std::string description;
  } cases[] = {
      {ENOENT, Path("here/missing.txt"), "File not found"},
      {ENOENT, Path("nowhere/missing.txt"), "Path not found"},
      {ENOTDIR, Path("x"), "Path not found"},
      {EACCES, "", "Permission denied"},
      {EPERM, "", "Permission denied"},
      {EBUSY, "", "Permission denied"},
      {EROFS, "", "Permission denied"},
      {EISDIR, "", "Path/File access error"},
      {ENOSPC, "", "Disk full"},
      {EMFILE, "", "Too many files"},
      {ENFILE, "", "Too many files"},
      {EINVAL, "", "Invalid procedure call or argument"},
      {EIO, "", std::strerror(EIO)},
  };
  for (const auto& c : cases) {
    // The code passes through unchanged; only the description is mapped. EACCES, EPERM, EBUSY and
    // EROFS all read "Permission denied", so a lock conflict looks to a caller like a denied
    // access. A code without a mapping falls back to strerror's text.
    IoError error = MakeIoError(c.code, c.path);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.description, c.description) << c.code << " " << c.path;
  }
  // An IoError made from code 0 converts to false, which is how callers test for success; the path
  // argument may be left out.
  EXPECT_FALSE(MakeIoError(0));
}

// ---- open files ----------------------------------------------------------

TEST_F(FilesTest, OpenReportsMissingFilesAndFolders) {
  // One IoError and one LockedFile are reused throughout, so each failing call must overwrite the
  // error.
  IoError error;
  LockedFile file;
  EXPECT_FALSE(file.Open(Path("missing.txt"), OpenMode::Read, error));
  EXPECT_EQ(error.description, "File not found");
  // Opening for writing does not create missing folders; the missing parent is reported.
  EXPECT_FALSE(file.Open(Path("missing/file.txt"), OpenMode::Write, error));
  EXPECT_EQ(error.description, "Path not found");
  fs::create_directory(Path("folder"));
  // A folder never reads as a file: its open or its first read says so.
  for (const char* name : {"folder", "FOLDER"}) {
    char byte;
    // Read runs only when Open accepted the folder, because of the short-circuit; either way, the
    // code left behind must be EISDIR.
    EXPECT_TRUE(!file.Open(Path(name), OpenMode::Read, error) || file.Read(&byte, 1, error) < 0);
    EXPECT_EQ(error.code, EISDIR) << name;
    // Runs whether or not the open succeeded, so Close must accept a file that is not open.
    file.Close();
  }
  for (OpenMode mode : {OpenMode::Write, OpenMode::Append}) {
    // Writing modes must refuse a folder at open time and leave the object closed.
    EXPECT_FALSE(file.Open(Path("folder"), mode, error));
    EXPECT_EQ(error.code, EISDIR);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(FilesTest, OpenTakesTheExactNameElseItsCaseVariant) {
  // Each case records the name the caller gives, the name that must actually be opened, and that
  // file's content after "+" is written.
  struct Case {
    const char* name;  // as the caller spells it
    OpenMode mode;
    const char* opened;
    const char* contentAfter;  // of the opened file, after "+" is written to it
  } cases[] = {
      {"Data.txt", OpenMode::Read, "Data.txt", "abc"},
      {"DATA.txt", OpenMode::Read, "Data.txt", "abc"},
      {"TWIN", OpenMode::Read, "TWIN", "upper"},  // the exact name before a variant
      {"twin", OpenMode::Read, "twin", "lower"},
      {"data.TXT", OpenMode::Append, "Data.txt", "abc+"},
      {"DATA.TXT", OpenMode::Write, "Data.txt", "+"},
      {"Data.txt", OpenMode::Write, "Data.txt", "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three files are rewritten before every case, so one case's truncation or append cannot
    // leak into the next.
    Write("Data.txt", "abc");
    Write("TWIN", "upper");
    Write("twin", "lower");
    IoError error;
    LockedFile file;
    ASSERT_TRUE(file.Open(Path(c.name), c.mode, error)) << error.description;
    // path() reports the real name on disk, not the caller's spelling.
    EXPECT_EQ(file.path(), Path(c.opened));
    if (c.mode != OpenMode::Read) {
      ASSERT_TRUE(file.Write("+", error));
    }
    file.Close();
    EXPECT_EQ(Read(c.opened), c.contentAfter);
    // Still exactly three names, so no open, not even a Write with "DATA.TXT", created a new file
    // under the caller's spelling.
    EXPECT_EQ(RawNames(), (std::vector<std::string>{"Data.txt", "TWIN", "twin"}));
  }
}

TEST_F(FilesTest, AReaderNeverWaitsForAPipe) {
  // mkfifo makes a named pipe. An ordinary open for reading with no writer waits, so this test
  // finishing at all is part of what it checks.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  IoError error;
  LockedFile file;
  ASSERT_TRUE(file.Open(Path("pipe"), OpenMode::Read, error));  // no writer: would block
  EXPECT_EQ(file.SizeWhenOpened(), -1);                         // no length to go by
  char buffer[8];
  // A read from the empty pipe returns 0 bytes, the same as end of file, instead of failing or
  // waiting.
  EXPECT_EQ(file.Read(buffer, sizeof buffer, error), 0);
}

TEST_F(FilesTest, SizeWhenOpenedIsTheLengthOnceLocked) {
  IoError error;
  LockedFile file;
  // -1 before any open and again after Close.
  EXPECT_EQ(file.SizeWhenOpened(), -1);
  for (OpenMode mode : {OpenMode::Read, OpenMode::Append, OpenMode::Write}) {
    Write("Data.txt", "abc");
    for (const char* name : {"Data.txt", "DATA.TXT"}) {
      // The inner loop opens the same object twice without a Close in between, so Open must accept
      // an object that is already open.
      ASSERT_TRUE(file.Open(Path(name), mode, error)) << name;
      // Write mode truncates before the size is taken, so it reports 0; Read and Append report 3
      // for "abc".
      EXPECT_EQ(file.SizeWhenOpened(), mode == OpenMode::Write ? 0 : 3) << name;
    }
    file.Close();
    EXPECT_EQ(file.SizeWhenOpened(), -1);
  }
  ASSERT_TRUE(file.CreateNew(Path("new.txt"), error));
  EXPECT_EQ(file.SizeWhenOpened(), 0);
}

TEST_F(FilesTest, CreateNewMakesOnlyANewFileAndHoldsIt) {
  Write("taken", "kept");
  IoError error;
  LockedFile file;
  // An existing name gives EEXIST and keeps its content untouched.
  EXPECT_FALSE(file.CreateNew(Path("taken"), error));
  EXPECT_EQ(error.code, EEXIST);
  EXPECT_EQ(Read("taken"), "kept");
  ASSERT_TRUE(file.CreateNew(Path("fresh"), error));
  LockedFile other;
  // The created file is already locked: another object opening it with false as its last argument
  // fails with EBUSY at once.
  EXPECT_FALSE(other.Open(Path("fresh"), OpenMode::Read, error, false));
  EXPECT_EQ(error.code, EBUSY);
}

TEST_F(FilesTest, WriteOpenEmptiesOnlyOnceItHoldsTheLock) {
  Write("data.txt", "old content");
  IoError error;
  LockedFile reader;
  // The reader's lock is what the writer below must respect.
  ASSERT_TRUE(reader.Open(Path("data.txt"), OpenMode::Read, error));

  LockedFile writer;
  // The writer is refused while the reader holds the file, and the content stays whole: truncation
  // must wait until the lock is held.
  EXPECT_FALSE(writer.Open(Path("DATA.TXT"), OpenMode::Write, error, false));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(Read("data.txt"), "old content");

  reader.Close();
  // After the reader closes, the same writer object opens. The caller's "DATA.TXT" resolves to the
  // real "data.txt", and the file is already empty before anything is written.
  ASSERT_TRUE(writer.Open(Path("DATA.TXT"), OpenMode::Write, error, false));
  EXPECT_EQ(writer.path(), Path("data.txt"));
  EXPECT_EQ(Read("data.txt"), "");
  ASSERT_TRUE(writer.Write("new", error));
  writer.Close();
  EXPECT_EQ(Read("data.txt"), "new");
}

TEST_F(FilesTest, SharedLocksAllowReadersAndExcludeWriters) {
  Write("data.txt", "abc");
  IoError error;
  LockedFile first, second, appender;
  // Two readers may hold the file together.
  ASSERT_TRUE(first.Open(Path("data.txt"), OpenMode::Read, error, false));
  ASSERT_TRUE(second.Open(Path("data.txt"), OpenMode::Read, error, false));
  // A writer in Append mode is shut out by them.
  EXPECT_FALSE(appender.Open(Path("data.txt"), OpenMode::Append, error, false));
  EXPECT_EQ(error.code, EBUSY);
  char buffer[8];
  // The first read returns all 3 bytes; the next returns 0 at end of file.
  EXPECT_EQ(first.Read(buffer, sizeof buffer, error), 3);
  EXPECT_EQ(first.Read(buffer, sizeof buffer, error), 0);
}

TEST_F(FilesTest, MovedFileKeepsItsDescriptor) {
  Write("data.txt", "abc");
  IoError error;
  LockedFile file;
  ASSERT_TRUE(file.Open(Path("data.txt"), OpenMode::Read, error));
  // The descriptor is saved to show that both moves hand over this very descriptor, not a reopened
  // one.
  int fd = file.fd();
  LockedFile moved(std::move(file));
  // The moved-from object reports closed, so only one object owns the descriptor.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(moved.fd(), fd);
  LockedFile assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.fd(), fd);
  EXPECT_EQ(assigned.path(), Path("data.txt"));
}

// ---- whole-file operations -----------------------------------------------

TEST_F(FilesTest, ReadWholeFileReadsBytes) {
  // The length argument keeps the embedded NUL, where a plain C string would stop at it. The CR LF
  // shows that no line-end translation happens.
  std::string binary("a\0b\r\nc", 6);
  Write("Bin.dat", binary);
  std::string content;
  IoError error;
  // "bin.DAT" resolves to "Bin.dat".
  ASSERT_TRUE(ReadWholeFile(Path("bin.DAT"), content, error));
  EXPECT_EQ(content, binary);
  EXPECT_FALSE(ReadWholeFile(Path("none.dat"), content, error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FilesTest, ReplaceFileCreatesAndReplacesLeavingNoTemporaryFile) {
  IoError error;
  // The first call creates the file because no target exists.
  ASSERT_TRUE(ReplaceFile(Path("new.txt"), "first", error));
  EXPECT_EQ(Read("new.txt"), "first");
  ASSERT_TRUE(ReplaceFile(Path("new.txt"), "second", error));
  EXPECT_EQ(Read("new.txt"), "second");
  // Only the target remains; no temporary file is left in the folder.
  EXPECT_EQ(RawNames(), std::vector<std::string>{"new.txt"});
}

TEST_F(FilesTest, ReplaceFileKeepsTheVariantNameAndPermissions) {
  Write("Settings.INI", "old");
  // 0640 differs from the usual default, so keeping it proves the mode was carried over from the
  // old file.
  fs::permissions(Path("Settings.INI"), fs::perms(0640));
  IoError error;
  ASSERT_TRUE(ReplaceFile(Path("settings.ini"), "new", error));
  // The caller's lower-case spelling resolves to Settings.INI and replaces it in place, making no
  // second name.
  EXPECT_EQ(RawNames(), std::vector<std::string>{"Settings.INI"});
  EXPECT_EQ(Read("Settings.INI"), "new");
  // Masking with perms::all keeps only the 0777 permission bits.
  EXPECT_EQ(fs::status(Path("Settings.INI")).permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(FilesTest, ReplaceFileLeavesAHeldTargetWhole) {
  Write("held.txt", "whole");
  IoError error;
  LockedFile holder;
  ASSERT_TRUE(holder.Open(Path("held.txt"), OpenMode::Read, error));
  // A held target makes the replacement fail with EBUSY, which reads as "Permission denied" as in
  // the error table. Unlike ReplaceWithLinks below, a lock here stops the change.
  EXPECT_FALSE(ReplaceFile(Path("HELD.txt"), "other", error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(error.description, "Permission denied");
  EXPECT_EQ(Read("held.txt"), "whole");
  EXPECT_EQ(RawNames(), std::vector<std::string>{"held.txt"});
}

// Runs check in a child that cannot write to the test folder (root writes
// anywhere, so a root child becomes "nobody"). Returns false when the child
// could not give up root.
bool RunWithoutWriteAccess(const std::string& folder, bool (*check)(const std::string&)) {
  // The folder is set to 0755 first, so the child starts from a known mode and a root-owned folder
  // gives other users no write access.
  fs::permissions(folder, fs::perms(0755));
  pid_t pid = fork();
  // The child's work changes no state in the test process except the folder's mode, which is
  // restored after waitpid.
  if (pid == 0) {
    // The group is changed before the user, because once setuid gives up root the process can no
    // longer change its group. Exit code 77 reports that root could not be given up.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    // Only a child that is not root can chmod here; a child that became "nobody" does not own a
    // root-owned folder, and 0755 already denies it writing.
    if (geteuid() != 0) chmod(folder.c_str(), 0555);
    // _exit skips the exit handlers and stdio flushing that would otherwise run a second time in
    // the forked copy.
    _exit(check(folder) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Write access is restored so that the parent's later checks and the fixture's cleanup can work.
  fs::permissions(folder, fs::perms(0755));
  // 77 is kept apart from a failed check, so the caller can skip rather than fail.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return true;
}

TEST_F(FilesTest, ReplaceFileLeavesTargetWholeInAFolderWithoutWriteAccess) {
  Write("target.txt", "whole");
  // 0666 leaves the file itself writable, so only the folder's missing write access can make the
  // replacement fail.
  fs::permissions(Path("target.txt"), fs::perms(0666));
  // The lambda captures nothing, so it converts to the plain function pointer
  // RunWithoutWriteAccess takes. The case-variant name also makes the child go through resolution.
  bool ran = RunWithoutWriteAccess(root_, [](const std::string& folder) {
    IoError error;
    return !ReplaceFile(folder + "/TARGET.txt", "other", error) && error.code == EACCES &&
           error.description == "Permission denied";
  });
  // The remaining checks run in the test process, after the child has ended.
  if (!ran) GTEST_SKIP() << "cannot drop root";
  EXPECT_EQ(Read("target.txt"), "whole");
  EXPECT_EQ(RawNames(), std::vector<std::string>{"target.txt"});
}

TEST_F(FilesTest, ReplacingWriterPublishesOnlyWhatIsCommitted) {
  Write("List.txt", "old");
  IoError error;
  {
    ReplacingWriter writer;
    // "list.txt" resolves to List.txt. The writer collects bytes away from the target until
    // Commit.
    ASSERT_TRUE(writer.Open(Path("list.txt"), error));
    ASSERT_TRUE(writer.Write("one\r\n", error));
    ASSERT_TRUE(writer.Write("two\r\n", error));
    EXPECT_EQ(Read("List.txt"), "old");  // nothing visible before the commit
    ASSERT_TRUE(writer.Commit(error));
    // Commit also closes the writer.
    EXPECT_FALSE(writer.IsOpen());
  }
  EXPECT_EQ(Read("List.txt"), "one\r\ntwo\r\n");
  {
    ReplacingWriter writer;
    ASSERT_TRUE(writer.Open(Path("list.txt"), error));
    ASSERT_TRUE(writer.Write("dropped", error));
    // After Abandon, Commit must fail and List.txt must keep the last committed content.
    writer.Abandon();
    EXPECT_FALSE(writer.Commit(error));
  }
  EXPECT_EQ(Read("List.txt"), "one\r\ntwo\r\n");
  // Dropped before its commit, with nothing yet or with part of it already
  // written out of the buffer: the target stays, the temporary file goes.
  for (std::size_t size : {std::size_t{5}, 3 * ReplacingWriter::kBufferSize}) {
    SCOPED_TRACE(size);
    {
      ReplacingWriter writer;
      ASSERT_TRUE(writer.Open(Path("LIST.TXT"), error));
      ASSERT_TRUE(writer.Write(std::string(size, 'x'), error));
      // Two names while the writer is open, List.txt and the temporary, so the temporary file
      // exists from Open onwards.
      ASSERT_EQ(RawNames().size(), 2u);
    }
    EXPECT_EQ(Read("List.txt"), "one\r\ntwo\r\n");
    EXPECT_EQ(RawNames(), std::vector<std::string>{"List.txt"});
  }
}

TEST_F(FilesTest, ReplacingWriterCopiesFilesOfEverySizeInOrder) {
  // Small files are read into the buffer, large ones copied by the kernel, a
  // file on another file system the plain way when the kernel will not copy
  // across; either way the bytes are those of the files and the writes in
  // their order, also across the buffer's end.
  const std::size_t small = ReplacingWriter::kSmallFile, buffer = ReplacingWriter::kBufferSize;
  std::vector<std::pair<std::string, std::string>> sources;  // path, content
  // The sizes sit on both sides of the small-file threshold and the buffer size, plus empty and
  // past several buffers.
  for (std::size_t size : {std::size_t{0}, small - 1, small, buffer - 3, buffer, 3 * buffer + 1}) {
    std::string content(size, 'a');
    // Marks every 997th byte so a chunk copied to the wrong place shows up. For example, i = 997
    // gives 997 % 23 = 8, so the byte becomes 'b' + 8 = 'j'.
    for (std::size_t i = 0; i < size; i += 997) content[i] = static_cast<char>('b' + i % 23);
    const std::string name = "source" + std::to_string(size);
    Write(name, content);
    sources.emplace_back(Path(name), content);
  }
  // An empty path means no folder could be made there, and that source is simply left out.
  testing_support::TempFolder elsewhere("/dev/shm");
  if (!elsewhere.path().empty()) {
    // Twice kSmallFile, so this source is not read into the buffer but taken by the copy path
    // across file systems.
    std::string content(2 * small, 'e');
    std::ofstream(elsewhere / "source", std::ios::binary) << content;
    sources.emplace_back(elsewhere / "source", content);
  }

  IoError error;
  ReplacingWriter writer;
  ASSERT_TRUE(writer.Open(Path("out.txt"), error));
  std::string expected;
  // In the second round the buffer starts nearly full from the first round's filler, so marks and
  // copies begin close to the buffer's end.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [path, content] : sources) {
      // Writing each source's path as a mark between copies shows that Write and CopyFrom keep
      // their order.
      const std::string mark = "<" + path + ">";
      ASSERT_TRUE(writer.Write(mark, error));
      LockedFile source;
      ASSERT_TRUE(source.Open(path, OpenMode::Read, error)) << path;
      ASSERT_TRUE(writer.CopyFrom(source, error)) << path << ": " << error.description;
      expected += mark + content;
    }
    const std::string filler(buffer - 10, 'f');  // leaves the buffer nearly full
    ASSERT_TRUE(writer.Write(filler, error));
    expected += filler;
  }
  // Results are not forced to the disk; the commit is the same otherwise.
  ASSERT_TRUE(writer.Commit(error, /*flush=*/false));
  // == is used instead of EXPECT_EQ so a mismatch does not print megabytes; the size check below
  // gives a short hint instead.
  EXPECT_TRUE(Read("out.txt") == expected) << "the copy differs";
  EXPECT_EQ(Read("out.txt").size(), expected.size());
}

TEST_F(FilesTest, ReplacingWriterRemovesItsTemporaryFileWhenTheRenameFails) {
  IoError error;
  ReplacingWriter writer;
  ASSERT_TRUE(writer.Open(Path("report.txt"), error));
  ASSERT_TRUE(writer.Write("text", error));
  // The folder appears after Open, so only the final rename into place can fail.
  Write("report.txt/inside", "x");  // a folder now stands where the file goes
  EXPECT_FALSE(writer.Commit(error));
  // The IoError converts to true once it holds a failure.
  EXPECT_TRUE(error);
  EXPECT_FALSE(writer.IsOpen());
  // The only name left is the folder, so the temporary file was removed even though the rename
  // failed.
  EXPECT_EQ(RawNames(), std::vector<std::string>{"report.txt"});
}

TEST_F(FilesTest, ReplacingWriterAbandonsAtTheFirstFailedWrite) {
  // A child with a small file size limit, so that writing fails part way,
  // however the failing bytes reach the file.
  constexpr rlim_t kLimit = 100000;
  // The test process has no size limit, so these source files are written in full before any child
  // runs.
  Write("small", std::string(1000, 's'));
  Write("large", std::string(2 * kLimit, 'l'));
  struct Case {
    const char* what;
    std::function<bool(ReplacingWriter&, IoError&)> write;  // false once a write failed
  } cases[] = {
      {"written past the buffer",
       [](ReplacingWriter& out, IoError& error) {
         return out.Write(std::string(2 * ReplacingWriter::kBufferSize, 'x'), error);
       }},
      {"copied by the kernel",
       [this](ReplacingWriter& out, IoError& error) {
         // The 2 × kLimit source is larger than the child's limit by itself.
         LockedFile source;
         return source.Open(Path("large"), OpenMode::Read, error) && out.CopyFrom(source, error);
       }},
      {"small copies, written out at the commit",
       [this](ReplacingWriter& out, IoError& error) {
         // 200 copies of 1000 bytes come to 200000 bytes, twice the 100000-byte limit, although
         // each copy is small.
         for (int i = 0; i < 200; ++i) {
           LockedFile source;
           if (!source.Open(Path("small"), OpenMode::Read, error) || !out.CopyFrom(source, error))
             return false;
         }
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("target.txt", "whole");
    pid_t pid = fork();
    if (pid == 0) {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{kLimit, kLimit};
      // Exit codes tell the failures apart: 2 means no limit could be set, 3 a failed Open, 4 a
      // write that should have failed but did not, 1 a failure that was not reported as expected,
      // and 0 success.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      IoError error;
      ReplacingWriter writer;
      if (!writer.Open(Path("target.txt"), error)) _exit(3);
      const bool wrote = c.write(writer, error);
      if (wrote && writer.Commit(error)) _exit(4);
      // Abandoned at the failure; later writes and the commit report it.
      IoError later;
      // The first failure must stick: the writer closes itself, and any later Write or Commit
      // reports the same EFBIG.
      const bool failed = error.code == EFBIG && !writer.IsOpen() && !writer.Write("x", later) &&
                          later.code == EFBIG && !writer.Commit(later) && later.code == EFBIG;
      _exit(failed ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // In the parent, the target still holds "whole", and RawNames proves no temporary outlived the
    // child.
    EXPECT_EQ(Read("target.txt"), "whole");
    EXPECT_EQ(RawNames(), (std::vector<std::string>{"large", "small", "target.txt"}));
  }
}

TEST_F(FilesTest, ReplacingWriterHoldsTheTargetWhileOpen) {
  Write("target.txt", "old");
  IoError error;
  ReplacingWriter writer;
  ASSERT_TRUE(writer.Open(Path("target.txt"), error));
  LockedFile reader;
  // While the writer is open, the target is locked against readers too.
  EXPECT_FALSE(reader.Open(Path("target.txt"), OpenMode::Read, error, false));
  EXPECT_EQ(error.code, EBUSY);
  ASSERT_TRUE(writer.Commit(error));
  // Commit releases the lock, so the same refused open now succeeds.
  ASSERT_TRUE(reader.Open(Path("target.txt"), OpenMode::Read, error, false));
}

TEST_F(FilesTest, ReplacingWriterThatKeepsTheContentAddsToItAndKeepsWritersOut) {
  Write("RESULTS.TXT", "old blocks\r\n");
  IoError error;
  ReplacingWriter writer;
  // KeepTarget with keepContent starts the new file from the old content, so writes add to it.
  ASSERT_TRUE(writer.Open(Path("results.txt"), error, ReplacingWriter::Mode::KeepTarget,
                          /*keepContent=*/true));
  // Meanwhile another writer is refused.
  EXPECT_FALSE(ReplaceFile(Path("RESULTS.TXT"), "another's", error));
  EXPECT_EQ(error.code, EBUSY);
  // Readers still see the old file until the commit.
  EXPECT_EQ(Read("RESULTS.TXT"), "old blocks\r\n");  // readers still see the old file
  ASSERT_TRUE(writer.Write("new blocks\r\n", error));
  ASSERT_TRUE(writer.Commit(error, /*flush=*/false));
  EXPECT_EQ(Read("RESULTS.TXT"), "old blocks\r\nnew blocks\r\n");
  EXPECT_EQ(RawNames(), std::vector<std::string>{"RESULTS.TXT"});

  // Without a target there is nothing to keep.
  ASSERT_TRUE(writer.Open(Path("fresh.txt"), error, ReplacingWriter::Mode::KeepTarget,
                          /*keepContent=*/true));
  ASSERT_TRUE(writer.Write("only", error));
  ASSERT_TRUE(writer.Commit(error));
  EXPECT_EQ(Read("fresh.txt"), "only");
}

TEST_F(FilesTest, AppendLineAddsWholeLines) {
  IoError error;
  ASSERT_TRUE(AppendLine(Path("Server.log"), "first", error));
  // An empty line still adds its CR LF. The three spellings resolve to the one existing name, so
  // no variant file appears.
  ASSERT_TRUE(AppendLine(Path("SERVER.LOG"), "", error));
  ASSERT_TRUE(AppendLine(Path("server.log"), "third", error));
  EXPECT_EQ(RawNames(), std::vector<std::string>{"Server.log"});
  EXPECT_EQ(Read("Server.log"), "first\r\n\r\nthird\r\n");

  LockedFile holder;
  ASSERT_TRUE(holder.Open(Path("Server.log"), OpenMode::Read, error));
  // A held log refuses the append with EBUSY and keeps its content.
  EXPECT_FALSE(AppendLine(Path("Server.log"), "blocked", error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(Read("Server.log"), "first\r\n\r\nthird\r\n");

  // A missing folder is not created.
  EXPECT_FALSE(AppendLine(Path("missing/x.log"), "line", error));
  EXPECT_EQ(error.description, "Path not found");
}

// A line that does not fit whole (a full disk, or here a file size limit) is
// not kept in part: the file is left as it was, and the next line that fits
// starts a line of its own.
TEST_F(FilesTest, AnAppendThatFailsPartWayLeavesNothingOfItsLine) {
  // "first line\r\n" is 12 bytes. A 4096-byte line plus CR LF would end at byte 4110, past the
  // 4096 limit. "short\r\n" ends at byte 19, within it.
  constexpr rlim_t kLimit = 4096;
  const std::string before = "first line\r\n";
  struct Case {
    const char* what;
    std::size_t length;  // of the line that fails
  } cases[] = {
      {"a line that crosses the limit", kLimit},
      {"a line far past the limit", 64 * kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("_4CLIENT.MESSAGE", before);
    const pid_t pid = fork();
    if (pid == 0) {
      // As above, SIGXFSZ is ignored, so the over-limit write returns EFBIG instead of ending the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{kLimit, kLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      IoError error;
      // Exit codes 2 to 5 each name the step that went wrong; 0 means the failed line left nothing
      // and the short line was kept.
      if (AppendLine(Path("_4CLIENT.MESSAGE"), std::string(c.length, 'x'), error)) _exit(3);
      if (error.code != EFBIG) _exit(4);
      _exit(AppendLine(Path("_4CLIENT.MESSAGE"), "short", error) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The file holds the earlier content plus only the short line, so no bytes of the failed line
    // survived.
    EXPECT_EQ(Read("_4CLIENT.MESSAGE"), before + "short\r\n");
  }
}

TEST_F(FilesTest, DeleteFileResolvesAndRespectsLocks) {
  Write("Doomed.txt", "x");
  IoError error;
  LockedFile holder;
  ASSERT_TRUE(holder.Open(Path("Doomed.txt"), OpenMode::Read, error));
  // A held file cannot be deleted, even when the name is spelled in another case.
  EXPECT_FALSE(DeleteFile(Path("doomed.txt"), error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_TRUE(fs::exists(Path("Doomed.txt")));
  holder.Close();

  EXPECT_TRUE(DeleteFile(Path("doomed.txt"), error));
  EXPECT_FALSE(fs::exists(Path("Doomed.txt")));
  // A second delete finds nothing and reports "File not found".
  EXPECT_FALSE(DeleteFile(Path("doomed.txt"), error));
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_EQ(error.description, "File not found");

  fs::create_directory(Path("folder"));
  // DeleteFile removes only files; a folder stays.
  EXPECT_FALSE(DeleteFile(Path("folder"), error));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
}

TEST_F(FilesTest, CopyFileCopiesThroughATemporaryName) {
  std::string content(200000, 'x');
  // Appends 4 bytes whose first is a NUL, to show the copy is byte-exact past 200000 bytes.
  content += std::string("\0end", 4);
  Write("src/Source.dat", content);
  // 0750 is a mode the copy must not take over.
  fs::permissions(Path("src/Source.dat"), fs::perms(0750));
  Write("dst/Existing.dat", "old");
  IoError error;

  ASSERT_TRUE(CopyFile(Path("SRC/source.dat"), Path("dst/new.dat"), error));
  EXPECT_EQ(Read("dst/new.dat"), content);
  // A copy is a file of ours: the source's mode does not come with it.
  const mode_t mask = umask(0);
  umask(mask);
  // A new copy gets the default mode: with a mask of 022, for example, 0666 & ~022 gives 0644.
  EXPECT_EQ(fs::status(Path("dst/new.dat")).permissions() & fs::perms::all,
            fs::perms(0666 & ~mask));

  // Both folder and file names resolve, so the existing Existing.dat is replaced in place.
  ASSERT_TRUE(CopyFile(Path("src/Source.dat"), Path("DST/existing.DAT"), error));
  EXPECT_EQ(Read("dst/Existing.dat"), content);
  // The destination folder holds no temporary name afterwards.
  EXPECT_EQ(RawNames("dst"), (std::vector<std::string>{"Existing.dat", "new.dat"}));
  EXPECT_EQ(RawNames("src"), std::vector<std::string>{"Source.dat"});
}

TEST_F(FilesTest, CopyFileFailuresLeaveEverythingAlone) {
  Write("Same.txt", "same");
  Write("other.txt", "other");
  fs::create_hard_link(Path("Same.txt"), Path("hardlink.txt"));
  IoError error;
  struct Case {
    const char* source;
    const char* destination;
    int code;
    const char* description;
  } cases[] = {
      {"Same.txt", "Same.txt", EINVAL, "Invalid procedure call or argument"},
      {"Same.txt", "SAME.TXT", EINVAL, "Invalid procedure call or argument"},
      {"missing.txt", "other.txt", ENOENT, "File not found"},
      {"missing.txt", "missing.txt", EINVAL, "Invalid procedure call or argument"},
      {"Same.txt", "nofolder/copy.txt", ENOENT, "Path not found"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CopyFile(Path(c.source), Path(c.destination), error)) << c.source;
    EXPECT_EQ(error.code, c.code) << c.source << " -> " << c.destination;
    EXPECT_EQ(error.description, c.description) << c.source << " -> " << c.destination;
  }
  EXPECT_EQ(Read("Same.txt"), "same");
  EXPECT_EQ(Read("other.txt"), "other");
  // Failed calls changed no content and added no names.
  EXPECT_EQ(RawNames(), (std::vector<std::string>{"Same.txt", "hardlink.txt", "other.txt"}));

  // Another name of the same file holds its content already: nothing to do.
  EXPECT_TRUE(CopyFile(Path("same.txt"), Path("hardlink.txt"), error));
  EXPECT_EQ(fs::hard_link_count(Path("Same.txt")), 2u);
  EXPECT_EQ(RawNames(), (std::vector<std::string>{"Same.txt", "hardlink.txt", "other.txt"}));
}

TEST_F(FilesTest, CopyFileDoesNotReplaceAHeldDestination) {
  Write("source.txt", "new");
  Write("dest.txt", "old");
  IoError error;
  LockedFile holder;
  ASSERT_TRUE(holder.Open(Path("dest.txt"), OpenMode::Read, error));
  // A held destination refuses the copy, keeps "old", and leaves no temporary file.
  EXPECT_FALSE(CopyFile(Path("source.txt"), Path("dest.txt"), error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(Read("dest.txt"), "old");
  EXPECT_EQ(RawNames(), (std::vector<std::string>{"dest.txt", "source.txt"}));
}

TEST_F(FilesTest, MakeFolderKeepsAnExistingVariant) {
  EXPECT_TRUE(MakeFolder(Path("Reports")));
  // A folder that already exists under another case counts as made, and no second folder appears.
  EXPECT_TRUE(MakeFolder(Path("REPORTS")));
  EXPECT_EQ(RawNames(), std::vector<std::string>{"Reports"});
  // Missing parents are not created, and a file standing at the name is a failure.
  EXPECT_FALSE(MakeFolder(Path("missing/child")));
  Write("file", "x");
  EXPECT_FALSE(MakeFolder(Path("file")));
}

// ---- line reading ------------------------------------------------------------

struct LineCase {
  // Shared by SplitLines and LineReader so that both follow the same rules. CR, LF and CR LF each
  // end a line, and a final end adds no empty line. For example, "\n\r\n\r" gives an LF, a CR LF
  // and a CR, so three empty lines.
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

std::vector<LineCase> LineCases() {
  return {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"no final end", "a\r\nlast", {"a", "last"}},
      {"empty", "", {}},
      {"one end", "a\r\n", {"a"}},
      {"empty last line", "a\r\n\r\n", {"a", ""}},
      {"lone CR at end", "a\r\nb\r", {"a", "b"}},
      {"CR then CR LF", "a\r\r\n", {"a", ""}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"only ends", "\n\r\n\r", {"", "", ""}},
      {"binary", std::string("x\0y\r\n\0", 6), {std::string("x\0y", 3), std::string("\0", 1)}},
  };
}

TEST(SplitLinesTest, Table) {
  // Each case is labelled with its name, so a failure shows which rule broke.
  for (const auto& c : LineCases()) EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
}

class LineReaderTest : public FilesTest {
 protected:
  // Reads through LineReader until AtEnd, then requires one more ReadLine to fail, so reaching the
  // end never yields an extra empty line.
  std::vector<std::string> ReadAll(const std::string& content) {
    Write("lines.txt", content);
    IoError error;
    LockedFile file;
    EXPECT_TRUE(file.Open(Path("lines.txt"), OpenMode::Read, error));
    // The reader is built on an open LockedFile and reads from it.
    LineReader reader(file);
    std::vector<std::string> lines;
    std::string line;
    while (!reader.AtEnd()) {
      if (!reader.ReadLine(line, error)) {
        ADD_FAILURE() << "ReadLine failed before AtEnd";
        break;
      }
      lines.push_back(line);
    }
    EXPECT_FALSE(reader.ReadLine(line, error));
    return lines;
  }
};

TEST_F(LineReaderTest, AgreesWithSplitLines) {
  for (const auto& c : LineCases()) EXPECT_EQ(ReadAll(c.text), c.lines) << c.name;
}

TEST_F(LineReaderTest, LineEndsAcrossTheBufferBoundary) {
  // Taken as the size of one read by the reader, so each case puts a CR or LF on either side of a
  // refill.
  const std::size_t chunk = 64 * 1024;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF split", std::string(chunk - 1, 'a') + "\r\nnext"},
      {"CR LF after boundary", std::string(chunk, 'a') + "\r\nnext"},
      {"CR last in buffer, then text", std::string(chunk - 1, 'a') + "\rnext"},
      {"CR last in file at boundary", std::string(chunk - 1, 'a') + "\r"},
      {"lines of every length",
       [] {
         std::string text;
         for (int i = 0; text.size() < 3 * 64 * 1024; ++i)
           text += std::string(i % 997, 'b') + "\r\n";
         return text;
       }()},
      {"long line", "short\r\n" + std::string(100000, 'L') + "\r\n" + std::string(40000, 'M')},
  };
  // Compared with SplitLines rather than literals, so the two implementations must agree on every
  // case.
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), SplitLines(c.text)) << c.name;
}

// Each line tells how it ended, a CR LF split over two reads too.
TEST_F(LineReaderTest, EachLineTellsItsEnd) {
  using End = LineReader::End;
  // Same read size as above; "CR LF split" must report one CRLF, not a CR followed by an LF.
  const std::size_t chunk = 64 * 1024;
  struct Case {
    const char* name;
    std::string text;
    std::vector<End> ends;
  } cases[] = {
      {"mixed", "a\r\nb\nc\rd", {End::CRLF, End::LF, End::CR, End::None}},
      {"CR then CR LF", "a\r\r\n", {End::CR, End::CRLF}},
      {"CR LF split", std::string(chunk - 1, 'a') + "\r\nnext", {End::CRLF, End::None}},
      {"CR last in buffer", std::string(chunk - 1, 'a') + "\rnext\n", {End::CR, End::LF}},
  };
  for (const auto& c : cases) {
    Write("lines.txt", c.text);
    IoError error;
    LockedFile file;
    ASSERT_TRUE(file.Open(Path("lines.txt"), OpenMode::Read, error));
    LineReader reader(file);
    std::vector<End> ends;
    // LastEnd gives the end of the line just read; a final line without an end reports None.
    for (std::string line; reader.ReadLine(line, error);) ends.push_back(reader.LastEnd());
    EXPECT_EQ(ends, c.ends) << c.name;
  }
}

TEST_F(LineReaderTest, AtEndOnlyWhenNothingIsLeft) {
  Write("lines.txt", "a\r\n");
  IoError error;
  LockedFile file;
  ASSERT_TRUE(file.Open(Path("lines.txt"), OpenMode::Read, error));
  LineReader reader(file);
  // Before any read there is content left.
  EXPECT_FALSE(reader.AtEnd());
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, error));
  EXPECT_EQ(line, "a");
  // AtEnd is already true once the last line has been read, before any failed ReadLine.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.ReadLine(line, error));
}

// A file without line ends is never held whole: past the longest line the
// reader fails, after the lines before it.
TEST_F(LineReaderTest, ALineOverTheLimitIsAReadError) {
  // A line of exactly kLongestLine is still returned; one byte more fails, and the "last" line
  // after it is not reached here.
  const std::size_t longest = LineReader::kLongestLine;
  Write("lines.txt", "first\r\n" + std::string(longest, 'a') + "\r\n" +
                         std::string(longest + 1, 'b') + "\r\nlast\r\n");
  IoError error;
  LockedFile file;
  ASSERT_TRUE(file.Open(Path("lines.txt"), OpenMode::Read, error));
  LineReader reader(file);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, error));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(reader.ReadLine(line, error));
  EXPECT_EQ(line.size(), longest);
  EXPECT_FALSE(reader.ReadLine(line, error));
  // The overflow is reported as EOVERFLOW with its own description.
  EXPECT_EQ(error.code, EOVERFLOW);
  EXPECT_EQ(error.description, "Line too long");
}

// ---- comparing and renaming -----------------------------------------------------

TEST_F(FilesTest, SameContentComparesPieceByPiece) {
  // 300000 bytes each; "c" differs only in its last byte, so the comparison must reach the end,
  // and "d" differs only in length.
  const std::string big(300000, 'x');
  Write("a", big);
  Write("b", big);
  Write("c", big.substr(0, big.size() - 1) + "y");
  Write("d", big + "x");
  // "B" resolves to "b".
  EXPECT_TRUE(SameContent(Path("a"), Path("B")));
  EXPECT_FALSE(SameContent(Path("a"), Path("c")));
  EXPECT_FALSE(SameContent(Path("a"), Path("d")));
  // A missing file compares as different, not as an error.
  EXPECT_FALSE(SameContent(Path("a"), Path("missing")));
  Write("empty1", "");
  Write("empty2", "");
  // Two empty files compare equal.
  EXPECT_TRUE(SameContent(Path("empty1"), Path("empty2")));
}

// renameat2 as an NFS client's file system answers it: the flag is refused.
int RefusingNoReplace(int, const char*, int, const char*, unsigned) {
  // Installed through SetRenameAt2ForTests, it makes every renameat2 call fail with EINVAL,
  // sending RenameFileNoReplace down its link-and-unlink path.
  errno = EINVAL;
  return -1;
}

// A rename that never replaces: the same where the file system refuses the
// flag for it, through a link and an unlink; and a rename that a kill cut
// short between the two (two names of one file) is completed.
TEST_F(FilesTest, ARenameWithoutReplacingLeavesEveryOtherFileAlone) {
  // Each case gives its setup, the source name, whether it is renamed, the expected code, and the
  // folder's names afterwards. The last case leaves the target as a hard link to MESSAGE.TXT, so
  // finishing means only removing the source name.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::string from;
    bool renamed;
    int code;
    std::vector<std::string> names;  // afterwards
  } cases[] = {
      {"to a free name, the source found in any case",
       [] {},
       "message.txt",
       true,
       0,
       {".MESSAGE.TXT.taken"}},
      {"to a name taken by a file",
       [this] { Write(".MESSAGE.TXT.taken", "newer"); },
       "MESSAGE.TXT",
       false,
       EEXIST,
       {".MESSAGE.TXT.taken", "MESSAGE.TXT"}},
      {"to a name taken by a folder",
       [this] { Write(".MESSAGE.TXT.taken/x", ""); },
       "MESSAGE.TXT",
       false,
       EEXIST,
       {".MESSAGE.TXT.taken", "MESSAGE.TXT"}},
      {"from a missing file", [] {}, "ADD.TXT", false, ENOENT, {"MESSAGE.TXT"}},
      {"cut short between its link and its unlink",
       [this] { fs::create_hard_link(Path("MESSAGE.TXT"), Path(".MESSAGE.TXT.taken")); },
       "MESSAGE.TXT",
       true,
       0,
       {".MESSAGE.TXT.taken"}},
  };
  // Every case runs twice: once with nullptr, the real call, and once with the flag refused.
  for (detail::RenameAt2Call call : {detail::RenameAt2Call{nullptr}, &RefusingNoReplace}) {
    detail::SetRenameAt2ForTests(call);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (call ? ", flag refused" : ""));
      // Removes the fixture folder itself; Write's create_directories makes it again, so each case
      // starts from an empty folder.
      fs::remove_all(root_);
      Write("MESSAGE.TXT", "Bob\r\n");
      c.before();
      IoError error;
      // The source spelling may differ in case; "message.txt" must still find MESSAGE.TXT.
      EXPECT_EQ(RenameFileNoReplace(Path(c.from), Path(".MESSAGE.TXT.taken"), error), c.renamed);
      EXPECT_EQ(error.code, c.code);
      EXPECT_EQ(RawNames(), c.names);
      if (c.renamed) {
        EXPECT_EQ(Read(".MESSAGE.TXT.taken"), "Bob\r\n");
        // After a rename, one name remains for the file, so no extra link is left from the
        // link-and-unlink path.
        EXPECT_EQ(fs::hard_link_count(Path(".MESSAGE.TXT.taken")), 1u);
      }
    }
  }
  // Puts back the real call so that later tests are not affected.
  detail::SetRenameAt2ForTests(nullptr);

  // A file that another of our programs holds keeps its name, as it would
  // on a delete.
  fs::remove_all(root_);
  Write("MESSAGE.TXT", "Bob\r\n");
  IoError error;
  LockedFile holder;
  // A lock held through LockedFile blocks the rename with EBUSY, and the name stays.
  ASSERT_TRUE(holder.Open(Path("MESSAGE.TXT"), OpenMode::Read, error));
  EXPECT_FALSE(RenameFileNoReplace(Path("MESSAGE.TXT"), Path(".MESSAGE.TXT.taken"), error));
  EXPECT_EQ(error.code, EBUSY);
  EXPECT_EQ(RawNames(), std::vector<std::string>{"MESSAGE.TXT"});
}

// ---- what the program's end stops ------------------------------------------------

// Once the program is to end, a copy stops between two pieces and leaves
// neither a temporary file nor a changed destination.
TEST_F(FilesTest, ACopyStopsWhenTheProgramIsToEnd) {
  // 3 << 20 is 3145728 bytes, a source large enough for more than one piece.
  Write("big.dat", std::string(3 << 20, 'x'));
  Write("small.dat", "small");
  Write("copy.dat", "old");
  // RunAskedToEnd runs the lambda once the program has been asked to end and returns its result,
  // which must be 0.
  EXPECT_EQ(testing_support::RunAskedToEnd([&] {
              IoError error;
              const bool big = CopyFile(Path("big.dat"), Path("copy.dat"), error);
              // The code is saved because the second CopyFile overwrites error.
              const int code = error.code;
              const bool small = CopyFile(Path("small.dat"), Path("copy.dat"), error);
              return !big && code == ECANCELED && !small ? 0 : 1;
            }),
            0);
  // Neither copy changed the destination or left a temporary file.
  EXPECT_EQ(Read("copy.dat"), "old");
  EXPECT_EQ(RawNames(), (std::vector<std::string>{"big.dat", "copy.dat", "small.dat"}));
}

// Nor is a very large folder read to its end.
TEST_F(FilesTest, AListingOfALargeFolderStopsWhenTheProgramIsToEnd) {
  fs::create_directory(Path("big"));
  // 8193 empty files.
  for (int i = 0; i < 2 * 4096 + 1; ++i) Write("big/f" + std::to_string(i), "");
  EXPECT_EQ(testing_support::RunAskedToEnd([&] {
              std::vector<FileEntry> files;
              IoError error;
              const bool listed = ListFilesWithSizes(
                  Path("big"), [](std::string_view) { return true; }, files, error);
              // The stop leaves files empty, never a partial list.
              return !listed && error.code == ECANCELED && files.empty() ? 0 : 1;
            }),
            0);
}

// ---- a large folder ------------------------------------------------------------

// More names than one thread looks up: the listing must still agree with the
// file system, name for name, in the upper-cased order.
TEST_F(FilesTest, ListingsOfALargeFolderAgreeWithTheFileSystem) {
  // 12388 entries mixing "d" and "D" prefixes and ".bak" and ".Ann" endings. For example, i = 15
  // gives "d15.bak" with 15 % 7 = 1 byte, and i = 7 gives "D7.Ann" with 0 bytes, a name the size
  // filter drops.
  fs::create_directory(Path("big"));
  for (int i = 0; i < 3 * 4096 + 100; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = (i % 3 == 0 ? "d" : "D") + number + (i % 5 == 0 ? ".bak" : ".Ann");
    std::ofstream(Path("big/" + name), std::ios::binary) << std::string(i % 7, 'x');
  }
  // A folder, a link to D1.Ann, a dangling link and a dot name add the cases that listings must
  // include or leave out.
  fs::create_directory(Path("big/Dfolder"));
  fs::create_symlink(Path("big/D1.Ann"), Path("big/Dlink"));
  fs::create_symlink(Path("big/gone"), Path("big/Ddangling"));
  Write("big/.Dhidden", "x");

  // What the file system says, sorted as the listings sort.
  struct Expected {
    std::string upper, name;
    bool isFolder;
    std::int64_t size;
  };
  std::vector<Expected> expected;
  // Builds the expected list with std::filesystem alone: it skips dot names, entries whose status
  // fails, such as the dangling link, and anything that is neither a file nor a folder. fs::status
  // follows links, so Dlink counts as a file with D1.Ann's size.
  for (const auto& entry : fs::directory_iterator(Path("big"))) {
    const std::string name = entry.path().filename().string();
    std::error_code missing;
    // The error_code overload reports the dangling link instead of throwing.
    const fs::file_status status = fs::status(entry.path(), missing);
    if (name[0] == '.' || missing || !(fs::is_regular_file(status) || fs::is_directory(status)))
      continue;
    const bool isFolder = fs::is_directory(status);
    expected.push_back(
        {UpperAscii(name), name, isFolder, isFolder ? 0 : std::int64_t(fs::file_size(entry))});
  }
  // Orders by the upper-cased name with the raw bytes breaking ties, the same order the listings
  // use.
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });

  std::vector<FileEntry> withSizes;
  IoError error;
  // The predicate drops names ending in "7.Ann" from the sized listing only; ListEntries and
  // ListFiles still show them.
  ASSERT_TRUE(ListFilesWithSizes(
      Path("big"), [](std::string_view name) { return !name.ends_with("7.Ann"); }, withSizes,
      error));
  std::vector<ListEntry> entries = ListEntries(Path("big"));
  std::vector<std::string> files = ListFiles(Path("big"));
  // Three cursors walk the three listings against one expected list: entries take everything,
  // files skip folders, and sized also skips the filtered names.
  std::size_t sized = 0, listed = 0, file = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_LT(listed, entries.size());
    EXPECT_EQ(entries[listed].name, e.name);
    EXPECT_EQ(entries[listed++].isFolder, e.isFolder);
    if (e.isFolder) continue;
    ASSERT_LT(file, files.size());
    EXPECT_EQ(files[file++], e.name);
    if (e.name.ends_with("7.Ann")) continue;
    ASSERT_LT(sized, withSizes.size());
    EXPECT_EQ(withSizes[sized].name, e.name);
    EXPECT_EQ(withSizes[sized++].size, e.size);
  }
  // The final counts prove that no listing holds extra names past the expected ones.
  EXPECT_EQ(listed, entries.size());
  EXPECT_EQ(file, files.size());
  EXPECT_EQ(sized, withSizes.size());
}

// ---- publishing one file into many folders -------------------------------------

TEST_F(FilesTest, ReplaceWithLinksPutsTheSourceItselfUnderEveryName) {
  // The source is read later through "cusers.txt", so its name resolves too. The targets cover an
  // exact name, a lower-case variant in Bob, a missing file in Cy, and 300 more folders.
  Write("CUSERS.TXT", "Ann , \r\nBob , \r\n");
  Write("Ann/USERS.TXT", "old");
  Write("Bob/users.txt", "old");
  fs::create_directory(Path("Cy"));
  // Enough folders for several threads.
  std::vector<std::string> targets = {Path("Ann/USERS.TXT"), Path("Bob/USERS.TXT"),
                                      Path("Cy/USERS.TXT")};
  for (int i = 0; i < 300; ++i) {
    fs::create_directory(Path("User" + std::to_string(i)));
    targets.push_back(Path("User" + std::to_string(i) + "/USERS.TXT"));
  }
  // The repeated target must find the link that its first occurrence made.
  targets.push_back(Path("Cy/USERS.TXT"));   // two users in one folder
  for (int round = 0; round < 2; ++round) {  // the second finds the links in place
    // One IoError per target, in target order.
    const std::vector<IoError> errors = ReplaceWithLinks(Path("cusers.txt"), targets);
    ASSERT_EQ(errors.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      EXPECT_FALSE(errors[i]) << targets[i] << ": " << errors[i].description;
      // fs::equivalent compares the underlying file, so each target must be the source itself, not
      // a copy.
      EXPECT_TRUE(fs::equivalent(Path("CUSERS.TXT"), ResolveName(targets[i]))) << targets[i];
    }
  }
  EXPECT_EQ(Read("Ann/USERS.TXT"), "Ann , \r\nBob , \r\n");
  EXPECT_EQ(RawNames("Ann"), std::vector<std::string>{"USERS.TXT"});
  // Bob's existing "users.txt" keeps its spelling instead of gaining "USERS.TXT".
  EXPECT_EQ(RawNames("Bob"), std::vector<std::string>{"users.txt"});
  EXPECT_EQ(RawNames("User299"), std::vector<std::string>{"USERS.TXT"});
}

// A reader keeps the file it opened, whole, also one that holds our lock.
TEST_F(FilesTest, ReplaceWithLinksLeavesReadersWithTheOldFile) {
  const std::string old(100000, 'o');
  Write("Ann/USERS.TXT", old);
  Write("list.txt", "new");
  // A plain reader opened before the replace; the rest of its data is read afterwards.
  std::ifstream client(Path("Ann/USERS.TXT"), std::ios::binary);
  char first[10];
  ASSERT_TRUE(client.read(first, sizeof first));
  IoError error;
  LockedFile reader;
  // A reader through LockedFile also holds the old file, yet the replace is not refused.
  ASSERT_TRUE(reader.Open(Path("Ann/USERS.TXT"), OpenMode::Read, error));

  EXPECT_FALSE(ReplaceWithLinks(Path("list.txt"), {Path("Ann/USERS.TXT")}).at(0));
  std::stringstream rest;
  rest << client.rdbuf();
  // The old reader still sees the old 100000 bytes, so the name was pointed at another file rather
  // than the old file being rewritten.
  EXPECT_EQ(std::string(first, sizeof first) + rest.str(), old);
  EXPECT_EQ(Read("Ann/USERS.TXT"), "new");
}

TEST_F(FilesTest, ReplaceWithLinksFailuresLeaveEverythingAlone) {
  Write("list.txt", "new");
  Write("Ann/USERS.TXT", "old");
  // A folder named USERS.TXT stands where Bob's file would go.
  fs::create_directories(Path("Bob/USERS.TXT"));
  struct Case {
    const char* source;
    const char* destination;
    int code;
  } cases[] = {
      {"list.txt", "LIST.TXT", EINVAL},
      {"missing.txt", "Ann/USERS.TXT", ENOENT},
      {"list.txt", "nofolder/USERS.TXT", ENOENT},
      {"list.txt", "Bob/USERS.TXT", EISDIR},
  };
  for (const auto& c : cases) {
    const std::vector<IoError> errors = ReplaceWithLinks(Path(c.source), {Path(c.destination)});
    EXPECT_EQ(errors.at(0).code, c.code) << c.source << " -> " << c.destination;
  }
  EXPECT_EQ(Read("Ann/USERS.TXT"), "old");
  // No temporary name or new file is left anywhere.
  EXPECT_EQ(RawNames(), (std::vector<std::string>{"Ann", "Bob", "list.txt"}));
  EXPECT_EQ(RawNames("Ann"), std::vector<std::string>{"USERS.TXT"});
  EXPECT_EQ(RawNames("Bob"), std::vector<std::string>{"USERS.TXT"});
}

// The caller copies instead; nothing of the attempt stays behind, and the
// other destinations are served.
TEST_F(FilesTest, ReplaceWithLinksFailsOnlyAcrossFileSystems) {
  const std::string other = testing_support::OtherFileSystemThan(root_);
  // OtherFileSystemThan returns an empty path when there is no other file system, and the test is
  // skipped.
  if (other.empty()) GTEST_SKIP() << "no second file system at hand";
  testing_support::TempFolder elsewhere(other);
  testing_support::WriteFile(elsewhere / "USERS.TXT", "old");
  Write("list.txt", "new");
  fs::create_directory(Path("Ann"));
  const std::vector<IoError> errors =
      ReplaceWithLinks(Path("list.txt"), {elsewhere / "USERS.TXT", Path("Ann/USERS.TXT")});
  // A hard link cannot cross file systems, so that target reports EXDEV, while the next target is
  // still linked.
  EXPECT_EQ(errors.at(0).code, EXDEV);
  EXPECT_FALSE(errors.at(1));
  EXPECT_EQ(testing_support::ReadFile(elsewhere / "USERS.TXT"), "old");
  // Exactly one name is left in the other folder: the untouched USERS.TXT, with no temporary file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(Read("Ann/USERS.TXT"), "new");
}

// Files of our own making are reached by their exact names: no other case
// of a name is looked for, nor taken.
TEST_F(FilesTest, OwnFilesAreReachedByTheirExactNames) {
  // Puts a variant in another case where the own file will go, so any lookup by case would find
  // it.
  Write(".d202612.ann.mark", "another case");
  const std::string mark = Path(".D202612.Ann.mark");
  std::string content;
  IoError error;
  // The variant is not taken: reading and deleting by the exact name both report ENOENT.
  EXPECT_FALSE(ReadOwnFile(mark, content, error, 100));
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_FALSE(DeleteOwnFile(mark, error));
  EXPECT_EQ(error.code, ENOENT);

  // Replacing twice creates the exact name beside the variant and then replaces it.
  ASSERT_TRUE(ReplaceOwnFile(mark, "first", error)) << error.description;
  ASSERT_TRUE(ReplaceOwnFile(mark, "second", error)) << error.description;
  EXPECT_TRUE(ReadOwnFile(mark, content, error, 100));
  EXPECT_EQ(content, "second");
  EXPECT_EQ(Read(".d202612.ann.mark"), "another case");
  // The last argument limits the size read: the 6-byte "second" fails with EFBIG at 5, while 100
  // passes.
  EXPECT_FALSE(ReadOwnFile(mark, content, error, 5));
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_EQ(RawNames(), (std::vector<std::string>{".D202612.Ann.mark", ".d202612.ann.mark"}));

  EXPECT_TRUE(DeleteOwnFile(mark, error));
  EXPECT_FALSE(fs::exists(mark));
  ASSERT_TRUE(CreateOwnFile(mark, "made", error)) << error.description;
  // CreateOwnFile refuses an existing name with EEXIST and keeps the first content.
  EXPECT_FALSE(CreateOwnFile(mark, "again", error));
  EXPECT_EQ(error.code, EEXIST);
  EXPECT_TRUE(ReadOwnFile(mark, content, error, 100));
  EXPECT_EQ(content, "made");
  EXPECT_TRUE(DeleteOwnFile(mark, error));
  // With a folder at the name, create, delete and read all fail, and the folder stays.
  fs::create_directory(mark);
  EXPECT_FALSE(CreateOwnFile(mark, "x", error));
  EXPECT_FALSE(DeleteOwnFile(mark, error));
  EXPECT_FALSE(ReadOwnFile(mark, content, error, 100));
  EXPECT_TRUE(fs::is_directory(mark));
  // A missing folder is not created for a replacement.
  EXPECT_FALSE(ReplaceOwnFile(Path("missing/.mark"), "x", error));
  EXPECT_EQ(RawNames(), (std::vector<std::string>{".D202612.Ann.mark", ".d202612.ann.mark"}));
}

// A hidden name beside a file fits the folder's limit, and two names give two.
TEST(HiddenNames, FitTheFolderAndTellNamesApart) {
  // ".unconfirmed" is 12 characters. The third name is NAME_MAX - 12 long, so "." + name + ending
  // is one over the limit and must be shortened too.
  const std::string ending = ".unconfirmed";
  EXPECT_EQ(HiddenNameFor("D202612.Ann", ending), ".D202612.Ann.unconfirmed");
  const std::string longest(NAME_MAX, 'x');
  // Differs from longest only in its last character, so the shortened hidden names must still keep
  // them apart.
  const std::string other = longest.substr(1) + "y";
  for (const std::string& name : {longest, other, longest.substr(0, NAME_MAX - ending.size())}) {
    const std::string hidden = HiddenNameFor(name, ending);
    EXPECT_LE(hidden.size(), std::size_t{NAME_MAX}) << hidden;
    // Each hidden name keeps the start of the original name and the full ending.
    EXPECT_TRUE(hidden.starts_with(".xxx") && hidden.ends_with(ending)) << hidden;
  }
  EXPECT_NE(HiddenNameFor(longest, ending), HiddenNameFor(other, ending));
}

}  // namespace
}  // namespace platform

namespace platform::detail {
namespace {

// A temporary name has the form "." + target + ".tmp." + process id + "." + number; TempNameOwner
// returns the id, or 0 for any name that breaks the form.
TEST(TempNames, OurTemporaryNamesCarryTheWritersProcessId) {
  // BaseNameOf keeps only the last component of the path from TempNameFor.
  const std::string fresh = BaseNameOf(TempNameFor("/srv/data/D202612.Ann"));
  EXPECT_EQ(TempNameOwner(fresh), static_cast<long>(getpid())) << fresh;
  struct Case {
    std::string name;
    long owner;
  } cases[] = {
      {".D202612.Ann.tmp.4242.7", 4242},
      {".RESULTS.TXT.tmp.17.1", 17},
      {".x.tmp.1.1", 1},
      {"D202612.Ann.tmp.4242.7", 0},  // not a "." name
      {".tmp.4242.7", 0},             // no target name
      {".D202612.Ann.tmp.42x.7", 0},
      {".D202612.Ann.tmp.4242.", 0},
      {".D202612.Ann.tmp..7", 0},
      {".D202612.Ann.4242.7", 0},
      {".D202612.Ann.tmp.12345678901.1", 0},
      {".users.txt", 0},
      {".", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TempNameOwner(c.name), c.owner) << c.name;
}

// A name that fills the folder's limit still gets a temporary name that fits.
TEST(TempNames, ALongNameGetsATemporaryNameThatFits) {
  const std::string longest(NAME_MAX, 'x');
  // The temporary name must still fit NAME_MAX, carry this process's id, and keep the start of the
  // target name.
  const std::string temporary = TempBaseNameFor(longest);
  EXPECT_LE(temporary.size(), std::size_t{NAME_MAX});
  EXPECT_EQ(TempNameOwner(temporary), static_cast<long>(getpid())) << temporary;
  EXPECT_TRUE(temporary.starts_with(".xxx")) << temporary;
}

}  // namespace
}  // namespace platform::detail
