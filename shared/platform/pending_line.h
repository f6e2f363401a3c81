// A line added to a file that its reader removes once read, delivered at one
// instant by replacing the file: the new file is made beforehand, empty,
// under a temporary "." name beside it (the pending file); at delivery it
// receives the file's content as it stands then and the line, and is renamed
// over it. So the line is never seen before it is delivered, and a pending
// file that still lies under its temporary name shows that it was not.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "file_info.h"
#include "files.h"

namespace platform {

class PendingLine {
 public:
  PendingLine();
  ~PendingLine();  // abandons what was not delivered
  PendingLine(const PendingLine&) = delete;
  PendingLine& operator=(const PendingLine&) = delete;

  // Makes the pending file beside path (name resolved). False, with the
  // error, when the folder cannot be reached, the file cannot be made, or
  // path names something else than a file that is used (ELOOP for a link,
  // EISDIR, ENXIO, and below the confined folder EMLINK for a second name).
  bool Prepare(const std::string& path, IoError& error);
  // The file the line goes to, name resolved.
  const std::string& path() const { return path_; }
  const std::string& pendingPath() const { return pendingPath_; }
  const FileIdentity& pendingIdentity() const { return identity_; }

  // The file as it stands now (nothing when it is missing), read under its
  // lock and within the limits of the file layer, then line and CR LF,
  // renamed over it. On failure the pending file stays where it is.
  bool Deliver(std::string_view line, IoError& error);
  // Removes the pending file, unless delivered.
  void Abandon();
  // Leaves the pending file where it lies, for a record that names it.
  void Release();

 private:
  std::unique_ptr<detail::Place> place_;  // the file's folder, held open
  std::string path_;
  std::string tempName_;
  std::string pendingPath_;
  int fd_ = -1;
  FileIdentity identity_;
};

}  // namespace platform
