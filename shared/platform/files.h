// The file layer: names resolved like Windows resolves them (without regard to
// case), sorted folder listings, the advisory locks that stand in for Windows
// share modes, atomic replacement and one-line appends.
//
// Every descriptor is opened close-on-exec and without blocking, and only a
// regular file is used: a pipe, socket or device fails with ENXIO, a folder
// with EISDIR. Reads hold a shared flock, writes an exclusive one, taken
// without blocking: when another process holds a conflicting lock the open
// waits up to kLockWait and then fails with EBUSY, like a sharing violation.
// A delete does not wait at all.
//
// Below the confined folder (the users folder, where clients decide what
// lies) no link is ever followed, for reading, writing, deleting or listing:
// a link there fails with ELOOP, or is left out of a listing.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail {
class Place;
}

inline constexpr std::chrono::milliseconds kLockWait{250};

// The longest name a folder holds; a longer one fails (ENAMETOOLONG).
inline constexpr std::size_t kLongestName = 255;

// The largest file that is read from below the confined folder, far above any
// real diary: a client sets a file's end in one call, at no cost to itself.
// A larger one fails to open for reading (EFBIG), and a file that grows past
// it while it is read fails at that read. A file there that holds this much
// takes no appended line either (EFBIG): a client that never collects its
// answers cannot have them fill the disk.
inline constexpr std::int64_t kLargestClientFile = std::int64_t{64} << 20;

// ---- the confined folder ---------------------------------------------------

// folder() names the confined folder. It is asked when a path is first looked
// at, again after RefreshConfinedFolder, and while the folder is missing.
// Empty: none.
void SetConfinedFolder(std::function<std::string()> folder);
// Looks at the confined folder again, should it have been replaced or its
// setting changed: whenever the settings are loaded, and before each pass
// over the user folders.
void RefreshConfinedFolder();
// Whether path lies below the confined folder by its spelling (without
// regard to case), with no ".." after it.
bool LiesInConfinedFolder(const std::string& path);

// ---- names --------------------------------------------------------------

// ASCII-only case folding, as every "without regard to case" rule uses.
std::string UpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The exact path when it exists; else each missing component replaced by the
// first name of its folder (in listing order) that matches it without regard
// to case; else the path as spelled. Never fails.
std::string ResolveName(const std::string& path);

// The real path of a folder (links and "." or ".." resolved), also of one
// that does not exist yet: the real path of its deepest existing folder and
// the names below it. "" when a name below that is ".." or nothing of the
// path exists.
std::string RealFolder(std::string folder);

// "." + name + ending: a name that no listing shows, for a file of ours kept
// beside the one named (a mark, a temporary file). A name too long for its
// folder keeps its start and gains a hash of the whole, so that two names
// still give two names.
std::string HiddenNameFor(std::string_view name, std::string_view ending);

// "*" and "?" match without regard to case; "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- queries -----------------------------------------------------------------

bool FileExists(const std::string& path);  // a regular file, name resolved
// A regular file that the opens here use: below the confined folder, one
// with a single name (a second name is left alone, as a link is).
bool UsableFileExists(const std::string& path);
bool FolderExists(const std::string& path);  // a folder, name resolved
// Anything under the name: a file, a folder, a pipe, a link (which below the
// confined folder is not followed).
bool NameIsTaken(const std::string& path);
// Modification time of a file or folder (name resolved); false when missing.
bool FileTime(const std::string& path, std::time_t& out);
// Size in bytes; -1 when missing.
std::int64_t FileSize(const std::string& path);
// What changes whenever a file is written, replaced, linked or given another
// mode: to tell that a file is no longer as it was left. None when it is no
// regular file.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;  // the status change time: writes, links, modes
  unsigned permissions = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> ReadFileStamp(const std::string& path);

// Whether a process holds the file for writing, as the server holds
// SERVER.RUNNING while it runs: Held while one does, Free when none does,
// Untested when the file cannot be opened to look.
enum class LockState { Free, Held, Untested };
LockState FileLockState(const std::string& path);

// ---- listings ----------------------------------------------------------------

struct ListEntry {
  std::string name;
  bool isFolder = false;
};

// Regular files of a folder whose names match the pattern, names starting with
// "." left out, sorted by upper-cased name. A missing folder lists nothing.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern = "*");
// Files and folders alike, under the same rules.
std::vector<ListEntry> ListEntries(const std::string& folder, std::string_view pattern = "*");
// The regular files that every other listing leaves out, those whose names
// start with ".", ending in suffix (an exact ending); in no order.
std::vector<std::string> ListHiddenFiles(const std::string& folder, std::string_view suffix);

// ---- errors --------------------------------------------------------------

// A failed operation: the errno value and the description a user is shown
// (the familiar "File not found", "Path not found", "Permission denied").
struct IoError {
  int code = 0;
  std::string description;
  explicit operator bool() const { return code != 0; }
};
IoError MakeIoError(int code, const std::string& path = "");

struct FileEntry {
  std::string name;
  std::int64_t size = 0;
};
// Regular files with their sizes, under the same rules; keep decides on a
// name before anything is looked up. False, with the error, when the folder
// cannot be read.
bool ListFilesWithSizes(const std::string& folder,
                        const std::function<bool(std::string_view)>& keep,
                        std::vector<FileEntry>& files, IoError& error);

// Regular files, as ListFiles lists them, of a folder that clients fill: false, with the error,
// when the folder cannot be opened (ELOOP when it is a link below the confined folder); odd gets
// the names of what is neither a file nor a folder, links below the confined folder included,
// and there files with more than one name (hard links), which no open there uses. keep decides
// on a name before anything is looked up; a name it turns down is neither listed nor reported.
bool ListFilesReportingOdd(const std::string& folder,
                           const std::function<bool(std::string_view)>& keep,
                           std::vector<std::string>& files, std::vector<std::string>& odd,
                           IoError& error);

// ---- open files with their locks ----------------------------------------

enum class OpenMode {
  Read,    // shared lock; the file must exist
  Write,   // exclusive lock; created, or emptied in place
  Append,  // exclusive lock; created when missing, every write lands at the end
  Hold,    // exclusive lock on a file that must exist, opened for reading: keeps
           // others out of a file about to be replaced, one without write
           // permission too
};

// One open descriptor with its flock. Move-only; closes on destruction.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the resolved name. The exact name, when it exists and nobody holds
  // it, is opened at once; otherwise the name is resolved and a held lock
  // waited for. wait=false fails at once on a held lock. Outside the confined
  // folder a reader's quick road looks nothing up: it may learn only at its
  // first read that it holds a folder (EISDIR), and a pipe gives it no bytes
  // rather than stalling it.
  bool Open(const std::string& path, OpenMode mode, IoError& error, bool wait = true);
  // The same for a name already reached, in a folder held open.
  bool OpenReached(const detail::Place& place, OpenMode mode, IoError& error, bool wait = true);
  // Creates a new file of exactly this name under an exclusive lock; fails
  // with EEXIST when the name is taken. For names of our own making, such as
  // temporary ones: no case variant is looked for.
  bool CreateNew(const std::string& path, IoError& error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The length of a regular file while its lock is held (0 after emptying
  // it); -1 for anything else, such as a pipe. Looked up on first use.
  std::int64_t SizeWhenOpened() const;

  // Writes all of data in one write() where the kernel allows it.
  bool Write(std::string_view data, IoError& error);
  // Reads up to size bytes; 0 at the end. -1 on error, and (EFBIG) once a
  // file of the confined folder has given more than kLargestClientFile.
  long Read(char* buffer, std::size_t size, IoError& error);

 private:
  bool OpenQuickly(const std::string& path, OpenMode mode);
  void Opened(int fd, std::string path, std::int64_t size);

  static constexpr std::int64_t kSizeNotLookedUp = -2;

  int fd_ = -1;
  std::string path_;
  mutable std::int64_t sizeWhenOpened_ = -1;
  std::int64_t readLimit_ = -1;  // -1: none
  std::int64_t bytesRead_ = 0;
};

// ---- whole-file operations -----------------------------------------------

// Reads the whole file under a shared lock; a file of more than maxBytes
// (when not negative) fails with EFBIG, whatever it grows to meanwhile.
bool ReadWholeFile(const std::string& path, std::string& content, IoError& error,
                   std::int64_t maxBytes = -1);

// Whether both files can be read and hold the same bytes; compared piece by
// piece, so that neither is ever held whole.
bool SameContent(const std::string& a, const std::string& b);

// Writes content to a temporary "." name in the same folder, flushes it and
// renames it over the resolved name (keeping an existing case variant's name).
// Fails, leaving the old file whole, when another process holds it.
bool ReplaceFile(const std::string& path, std::string_view content, IoError& error);

// Appends text and "\r\n" in one write under an exclusive lock: the whole
// line or, when a write fails part-way (a full disk), nothing. Below the
// confined folder a file of kLargestClientFile or more takes nothing more
// (EFBIG).
bool AppendLine(const std::string& path, std::string_view text, IoError& error);
// The text with each control character (CR and LF too) and each byte that is
// not part of valid UTF-8 shown as "\x" and two hex digits; all else, a
// backslash too, as it is.
std::string EscapedForLog(std::string_view text);
// AppendLine for a log file: the text as EscapedForLog shows it.
bool AppendLogLine(const std::string& path, std::string_view text, IoError& error);

// Deletes a file after taking its exclusive lock without waiting: fails with
// EBUSY while another process holds the file. A missing file fails with ENOENT.
bool DeleteFile(const std::string& path, IoError& error);

// Renames a file without replacing anything: fails with EEXIST while the
// name to is taken, by anything. Only a file that could be deleted is renamed
// (below the confined folder, one of a single name; EBUSY while another of
// our programs holds it), except where to is
// already a second name of from's file, as a rename cut short can leave it:
// then from's name goes, and the rename is complete. from is resolved like
// every name; to, a name of the caller's making, is used as spelled.
bool RenameFileNoReplace(const std::string& from, const std::string& to, IoError& error);
// Renames a file within its folder, replacing a file of the new name (and
// nothing else: not a folder, pipe or link). Only a file that could be
// deleted is renamed.
bool RenameFile(const std::string& from, const std::string& to, IoError& error);

// Copies source over destination through a temporary name and a rename, so the
// destination is never lost; copying a file onto its own name fails with
// EINVAL and leaves it alone. A destination that is another name of the
// source's file (a hard link) holds its content already: true, nothing is
// written. Without flush the copy is not forced to the disk before it
// replaces the destination: for files rewritten so often that losing one in a
// crash does no harm.
bool CopyFile(const std::string& source, const std::string& destination, IoError& error,
              bool flush = true);

// Puts source's content under destination, replacing it at once, as CopyFile
// does; where the file system allows, as a second name (a hard link) of the
// source's file rather than a copy, so nothing is written or flushed. The two
// names then share one file: only for files that are replaced by renaming and
// never rewritten in place, such as master data files and their backups.
bool LinkOrCopyFile(const std::string& source, const std::string& destination, IoError& error);

// Creates one folder; true when it exists afterwards.
bool MakeFolder(const std::string& path);

// ---- files of our own making, by their exact names ---------------------------

// Files under names that only our programs make (such as a mark kept beside
// a file of ours) are reached by the name exactly as spelled, never resolved,
// so that a missing one costs no search of its folder for another case of
// it. Only our programs write them, by renaming a whole new file over the
// old one or by making a new one in place, so they are read without a lock.

// Reads the whole file; EFBIG when it holds more than maxBytes, ENOENT
// (without a look at its folder) when it is missing.
bool ReadOwnFile(const std::string& path, std::string& content, IoError& error,
                 std::int64_t maxBytes);
// Writes content under a temporary name beside path and renames it over
// path, without forcing it to the disk.
bool ReplaceOwnFile(const std::string& path, std::string_view content, IoError& error);
// Makes a new file of exactly this name, with content written in place:
// EEXIST when the name is taken. A write that fails takes the file away
// again, but a kill may leave it cut short, so content must show where it
// ends.
bool CreateOwnFile(const std::string& path, std::string_view content, IoError& error);
// Deletes the file, but never a folder; ENOENT when it is missing.
bool DeleteOwnFile(const std::string& path, IoError& error);

// ---- an atomic writer ---------------------------------------------------------

// Writes a file under a temporary "." name beside it and puts it in place with
// one rename, so that nobody ever sees it half-written. Holds the target's
// exclusive lock (when the target exists) until then. Output goes through a
// large buffer; whole files are copied into it, large ones by the kernel
// without passing through this process. The first failed write abandons the
// temporary file, and everything after it fails with that write's error.
class ReplacingWriter {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  // Files copied in shorter than this join the buffer; longer ones are
  // copied by the kernel.
  static constexpr std::int64_t kSmallFile = 16 << 10;

  ReplacingWriter();
  ~ReplacingWriter();  // abandons what was not committed
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // The new file's permission bits: KeepTarget keeps those of the file it
  // replaces where that lies outside the confined folder (a client's file
  // never lends its mode); otherwise, and with Own, the program's own for new
  // files (0666 less its umask).
  enum class Mode { KeepTarget, Own };
  // With keepContent the new file starts with the target's content, and the
  // target is held with a shared lock, which keeps other writers out as well.
  bool Open(const std::string& path, IoError& error, Mode mode = Mode::KeepTarget,
            bool keepContent = false);
  bool IsOpen() const { return temp_.IsOpen(); }
  bool Write(std::string_view data, IoError& error);
  // Copies the rest of an open file. False with the error when the source
  // could not be read (what was read is written and the writer stays open)
  // or when writing failed (the writer is abandoned: IsOpen() turns false).
  // A copy that the program's end interrupts (TerminationRequested) is
  // abandoned too, with ECANCELED.
  bool CopyFrom(LockedFile& source, IoError& error);
  // Writes out the buffer and renames the file over the target. Without
  // flush the file is not forced to the disk first: for files that are
  // cheap to lose in a crash.
  bool Commit(IoError& error, bool flush = true);
  void Abandon();
  // The permission bits the file gets, whatever the file it replaces had.
  bool SetPermissions(unsigned permissions, IoError& error);

 private:
  bool Fail(const IoError& failure, IoError& error);
  bool Flush(IoError& error);
  bool WriteOut(std::string_view data, IoError& error);
  bool CopyByReading(LockedFile& source, std::int64_t size, IoError& error);

  std::string target_;
  std::unique_ptr<detail::Place> place_;  // the target's folder, held open
  std::string tempName_;                  // beside the target, in place_'s folder
  LockedFile temp_;
  LockedFile targetLock_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  IoError failure_;  // of the write that abandoned the file
};

// ---- line reading ------------------------------------------------------------

// Lines end in CR LF, LF or CR; the ends are not returned. A last line without
// an end is still a line; an empty input has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Reads an open descriptor a line at a time through a buffer.
class LineReader {
 public:
  // Far above any real line; a longer one is a read error (EOVERFLOW), so
  // that a file without line ends is never held whole.
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

  explicit LineReader(LockedFile& file) : file_(file) {}
  // True when no further line can be read.
  bool AtEnd();
  // The next line without its end. False at the end or on a read error.
  bool ReadLine(std::string& line, IoError& error);
  // How the line that ReadLine gave last ended: None for a last line
  // without an end.
  enum class End { None, CR, LF, CRLF };
  End LastEnd() const { return lastEnd_; }

 private:
  bool Fill(IoError& error);
  LockedFile& file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  End lastEnd_ = End::None;
};

// ---- publishing one file into many folders -------------------------------------

// Puts source under each destination as a hard link: linked under a temporary
// "." name beside the destination, then renamed over the resolved name
// (keeping an existing case variant's name). A reader that holds the old
// destination open keeps reading it whole. One error for each destination,
// code 0 where it now is source (also where it already was). A destination
// where no link can be made (another file system, one without links) is left
// as it was: the caller copies instead (NoLinkHere). Many destinations are
// served by a few threads.
std::vector<IoError> ReplaceWithLinks(const std::string& source,
                                      const std::vector<std::string>& destinations);
// The error says that no link can be made there, though a copy may be.
bool NoLinkHere(const IoError& error);

}  // namespace platform

namespace platform {

// ---- temporary files left behind ----------------------------------------------

// Removes from a folder the temporary files that our programs name
// ".<name>.tmp.<process id>.<n>", where that process no longer runs; any other
// name, a file of a process that still runs, and a name that keep holds on
// to (a record of ours names it) is kept. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder,
                         const std::function<bool(std::string_view)>& keep = nullptr);

}  // namespace platform
