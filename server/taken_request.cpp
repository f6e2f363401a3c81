#include "taken_request.h"

#include <cerrno>

#include "foundation/program_log.h"
#include "platform/files.h"

bool TakenRequest::Take(const std::string& baseName, const std::string& to,
                        std::string& failure) {
  baseName_ = baseName;
  platform::IoError error;
  if (!platform::DeleteFile(baseName + ".OK", error) && error.code != ENOENT) {
    failure = "cannot delete " + baseName + ".OK - " + error.description;
    return false;
  }
  taken_ = to;
  const bool moved = to.empty() ? platform::ClaimFile(baseName, taken_, error)
                                : platform::RenameFile(baseName, to, error);
  if (moved) return true;
  failure = "cannot take it up - " + error.description;
  Reconfirm();
  return false;
}

void TakenRequest::Reconfirm() {
  platform::IoError error;
  if (!platform::ReplaceFile(baseName_ + ".OK", "", error))
    programLog().log("Cannot confirm " + baseName_ + " again - " + error.description, 0);
}

void TakenRequest::GiveBack() {
  platform::IoError error;
  const bool back = platform::UnclaimFile(taken_, baseName_, error);
  if (!back) {
    programLog().log("Cannot give " + baseName_ + " its name back - " + error.description, 0);
    return;
  }
  Reconfirm();
}
