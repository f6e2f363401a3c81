#include "text_file_utils.h"

#include <cerrno>
#include <optional>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program.h"
#include "program_log.h"

std::string LoadTextFile(const std::string& fileName, bool byLines) {
  std::string content;
  platform::IoError error;
  if (!platform::ReadWholeFile(fileName, content, error)) {
    programLog().log("Cant load the file " + fileName, 0);
    return "";
  }
  if (!byLines) return content;
  std::string text;
  for (const auto& line : platform::SplitLines(content)) text += line + "\r\n";
  return text;
}

void SaveTextFile(const std::string& fileName, const std::string& text) {
  SaveFileContent(fileName, text + "\r\n");
}

bool SaveFileContent(const std::string& fileName, const std::string& content) {
  platform::IoError error;
  if (platform::ReplaceFile(fileName, content, error)) return true;
  platform::MsgBox("Cant Save the file " + fileName + "\r\nErr = " + error.description);
  programLog().log("Cant Save the file " + fileName, 0);
  return false;
}

namespace {

// The source is there; the copy failed. A caller that tells of it itself gets
// the reason instead.
bool copyFailed(const std::string& source, const std::string& destination, bool showError,
                const platform::IoError& error, std::string* failure) {
  if (failure) {
    *failure = error.description;
    return false;
  }
  programLog().log("SafeFileCopy Failed to copy " + source + " to " + destination, 0);
  std::string errLog = platform::ProgramFolder() + "err.log";
  programLog().pimlog(errLog, "SafeFileCopy - could not copy " + source + " to " + destination, 1,
                      0, "");
  if (showError)
    platform::MsgBox("Error copying the file \r\n" + source + "  to \r\n" + destination,
                     platform::Buttons::OK, "Error in SafeFileCopy", platform::Icon::Information);
  return false;
}

bool sourceExists(const std::string& source, std::string* failure) {
  if (platform::FileExists(source)) return true;
  if (failure)
    *failure = "the file is gone";
  else
    programLog().log("SafeFileCopy Failed - source file doesnt exist: " + source, 0);
  return false;
}

// Keeps the destination as it is now under the backup's name; failures do
// not matter (there may be no destination yet). A second name of its file
// costs nothing and becomes the old version's only name once the copy renames
// the new one into place. A destination that another program holds cannot be
// replaced, nor could its second name be parted from it afterwards, so its
// backup is a copy from the start. True when the backup may be a second
// name of the destination's file.
bool backUp(const std::string& destination, const std::string& backup) {
  platform::IoError error;
  platform::LockedFile probe;
  const bool free = probe.Open(destination, platform::OpenMode::Hold, error);
  probe.Close();
  if (!free && error.code == ENOENT) return false;
  if (free) return platform::LinkOrCopyFile(destination, backup, error);
  platform::CopyFile(destination, backup, error);
  return false;
}

// Where the copy did not replace the destination (it failed, or the source
// was the destination's file already), a backup that is still a second name
// of the destination's file becomes a file of its own: a later write to the
// destination would change it too.
void keepBackupApart(const std::string& destination, const std::string& backup) {
  const std::optional<platform::FileStamp> now = platform::ReadFileStamp(destination);
  const std::optional<platform::FileStamp> kept = platform::ReadFileStamp(backup);
  if (!now || !kept || now->device != kept->device || now->inode != kept->inode) return;
  platform::IoError error;
  if (platform::DeleteFile(backup, error) && platform::CopyFile(destination, backup, error)) return;
  programLog().log("SafeFileCopy could not keep the backup " + backup + " apart from " +
                       destination + ": " + error.description,
                   0);
}

}  // namespace

bool SafeFileCopy(const std::string& source, const std::string& destination, bool noBackup,
                  bool showError, bool flush, std::string* failure) {
  const std::string backup = destination + ".BAK";
  const bool linked = !noBackup && backUp(destination, backup);
  platform::IoError error;
  const bool copied = platform::CopyFile(source, destination, error, flush);
  if (linked) keepBackupApart(destination, backup);
  if (copied) return true;
  if (!sourceExists(source, failure)) return false;  // told
  return copyFailed(source, destination, showError, error, failure);
}
