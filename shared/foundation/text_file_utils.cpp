#include "text_file_utils.h"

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

// The source is there; the copy failed.
bool copyFailed(const std::string& source, const std::string& destination, bool showError) {
  programLog().log("SafeFileCopy Failed to copy " + source + " to " + destination, 0);
  std::string errLog = platform::ProgramFolder() + "err.log";
  programLog().pimlog(errLog, "SafeFileCopy - could not copy " + source + " to " + destination, 1,
                      0, "");
  if (showError)
    platform::MsgBox("Error copying the file \r\n" + source + "  to \r\n" + destination,
                     platform::Buttons::OK, "Error in SafeFileCopy", platform::Icon::Information);
  return false;
}

bool sourceExists(const std::string& source) {
  if (platform::FileExists(source)) return true;
  programLog().log("SafeFileCopy Failed - source file doesnt exist: " + source, 0);
  return false;
}

}  // namespace

bool SafeFileCopy(const std::string& source, const std::string& destination, bool noBackup,
                  bool showError, bool flush) {
  platform::IoError error;
  if (!noBackup) {
    // There may be no destination yet: failures here do not matter. A ".BAK"
    // is never written again and the destination is replaced by renaming, so
    // a second name of its file keeps the old version as well as a copy.
    if (platform::FileExists(destination))
      platform::LinkOrCopyFile(destination, destination + ".BAK", error);
  }
  if (!sourceExists(source)) return false;
  if (platform::CopyFile(source, destination, error, flush)) return true;
  return copyFailed(source, destination, showError);
}

bool SafeFileLinkOrCopy(const std::string& source, const std::string& destination) {
  if (!sourceExists(source)) return false;
  platform::IoError error;
  if (platform::LinkOrCopyFile(source, destination, error)) return true;
  return copyFailed(source, destination, false);
}
