/*
 * Holds a local file name, a server file name and a temporary folder taken from TMPDIR, all set by
 * a successful init, which must come before the other calls. MoveRequestFileToTempDir copies a
 * file into that folder and deletes the source only once the copy exists. CopyUsersFileToServer
 * checks the bytes read against the local file's size, writes them to the server file, and checks
 * that file's size, ending the program on either mismatch.
 */
#include "cnetdata.h"

#include <cstdlib>

#include "foundation/path_utils.h"
#include "foundation/text_file_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"

// An empty TMPDIR counts as unset; with /x or /x/ the result is /x/_netdata/_temp/, ending in a
// separator.
std::string netDataTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  return joinFolderAndName(joinFolderAndName(base, "_netdata"), "_temp");
}

bool cNetData::init(const std::string& localFile, const std::string& serverFile) {
  if (localFile == serverFile) {
    platform::MsgBox("Src and dest are the same");
    return false;
  }
  localFile_ = localFile;
  serverFile_ = serverFile;
  tempFolder_ = netDataTempFolder();
  return true;
}

bool cNetData::FileExists(const std::string& fileName) { return platform::FileExists(fileName); }

void cNetData::MoveRequestFileToTempDir(const std::string& file) {
  // The folder already ends in a separator, so the name is appended directly.
  const std::string target = tempFolder_ + GetFileNameFromPath(file);
  // The source goes only once its copy is there.
  if (!SafeFileCopy(file, target, /*noBackup=*/true, /*showError=*/false)) return;
  if (!FileExists(target)) return;
  // A failed delete is ignored, leaving the request in both places.
  platform::IoError ignored;
  platform::DeleteFile(file, ignored);
}

void cNetData::EndOnSizeMismatch() {
  platform::MsgBox("The text read in from the local file is different to the size of the file");
  std::exit(1);
}

void cNetData::CopyUsersFileToServer() {
  if (localFile_ == serverFile_) {
    platform::MsgBox("Local and Server filenames are the same");
    return;
  }
  const std::string text = LoadTextFile(localFile_, /*byLines=*/false);
  const std::int64_t localSize = platform::FileSize(localFile_);
  // A local file that cannot be read also fails here.
  if (static_cast<std::int64_t>(text.size()) != localSize) EndOnSizeMismatch();
  // Exactly the bytes read, so that the server's copy can match in size.
  SaveFileContent(serverFile_, text);
  // A server file that could not be written, for example in a missing folder, fails this check.
  if (platform::FileSize(serverFile_) != localSize) EndOnSizeMismatch();
}
