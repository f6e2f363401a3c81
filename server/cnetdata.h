// The client side of the file exchange: moves a request file out of the way
// into a local temporary folder, and copies a local users file to the server
// with a size check. The server carries the class; nothing in it calls it.
#pragma once

#include <string>

class cNetData {
 public:
  // Keeps the two names and the temporary folder; false, after a box, when
  // the names are equal.
  bool init(const std::string& localFile, const std::string& serverFile);
  // Copies the file into the temporary folder under its own name and deletes
  // it once the copy is there. The folder must exist.
  void MoveRequestFileToTempDir(const std::string& file);
  void AppendRecord(const std::string& unused1, const std::string& unused2) {}
  // Copies the local file's bytes to the server file. A size that does not
  // match, before or after the copy, ends the program with status 1.
  void CopyUsersFileToServer();

  const std::string& tempFolder() const { return tempFolder_; }
  const std::string& localFile() const { return localFile_; }
  const std::string& serverFile() const { return serverFile_; }

 private:
  static bool FileExists(const std::string& fileName);
  [[noreturn]] static void EndOnSizeMismatch();

  std::string tempFolder_;
  std::string localFile_;
  std::string serverFile_;
};

// "_netdata/_temp/" under $TMPDIR, else under /tmp.
std::string netDataTempFolder();
