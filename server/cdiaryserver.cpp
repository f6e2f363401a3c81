// The engine's life: init, Run, Halt and its properties.
#include "cdiaryserver.h"

#include <cerrno>

#include "default_lists.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/settings_access.h"
#include "foundation/text_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/vbruntime.h"
#include "server_startup.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

std::string now(const char* pattern) { return vb::Format(vb::DateTime::Now(), pattern); }

void checkFolder(const std::string& folder) {
  if (!platform::FolderExists(folder)) platform::MsgBox("Directory doesnt exist");
}

}  // namespace

std::string cDiaryServer::GetTimeStamp() const { return ::GetTimeStamp(); }

void cDiaryServer::addLogLine(const std::string& text) {
  if (logList_) logList_->AddItem(GetTimeStamp() + text);
}

void cDiaryServer::init(platform::ListSink& logList, platform::CaptionSink& currentLabel,
                        platform::CaptionSink& infoLabel, std::int16_t trace,
                        ServerWindow& window) {
  scanCount_ = 0;
  logList_ = &logList;
  currentLabel_ = &currentLabel;
  infoLabel_ = &infoLabel;
  trace_ = trace;
  ownerWindow_ = &window;
  lockFilePath_ = runningLockPath();
  dataPath_ = Trim(ReadIniValue(gIniPath, "server", "dataPath"));
  if (dataPath_.empty()) {
    programLog().log("WARNING - Datapath not setup, you need to run Config", 0);
    platform::MsgBox("WARNING - Datapath not setup, you need to run Config");
  }
  if (!endsInSeparator(dataPath_)) dataPath_ += "/";
  CountDataFiles();
}

void cDiaryServer::dataPath(const std::string& folder) {
  checkFolder(folder);
  dataPath_ = folder;
}

void cDiaryServer::dataPathBackup(const std::string& folder) {
  checkFolder(folder);
  dataPathBackup_ = folder;
}

void cDiaryServer::ChangeDataPath() {
  auto answer =
      platform::InputBox("Enter the new datapath ", "Changing Master Root Datapath", dataPath_);
  if (!answer || answer->empty()) return;
  if (!platform::FolderExists(*answer)) {
    platform::MsgBox("The directory doesnt exist USE PATH CLASS");
    return;
  }
  dataPath_ = *answer;
}

bool cDiaryServer::Run() {
  // The lock first, so that a server that finds another one running starts
  // nothing. A second Run without a Halt keeps the lock it already holds. A
  // Monitor's poll holds a stale file for a moment while it deletes it: the
  // open's short wait outlasts that, so a lock still held is another server.
  platform::IoError error;
  bool locked = lockFile_.IsOpen();
  if (!locked) locked = lockFile_.Open(lockFilePath_, platform::OpenMode::Write, error);
  if (!locked && error.code == EBUSY) {
    TellAnotherServerRuns();
    return false;
  }
  isRunning_ = true;
  RunIndexer();
  // Any other failure leaves the server running without its lock.
  if (!locked || !lockFile_.Write(now("yyyymmdd hh:mm:ss") + " , started server\r\n", error))
    programLog().log("ERROR - cant lock file when starting server!!", 0);
  const std::string started = now("dd-MMM-yyyy hh:mm:ss");
  if (infoLabel_) infoLabel_->SetCaption("Started Orvanta Server at " + started);
  addLogLine("The Orvanta Server started running at " + started);
  if (logList_) CopyCommonFilesToUsers(*logList_, gDataPath, gUsers);
  if (ownerWindow_) ownerWindow_->setTimerEnabled(true);
  return true;
}

void cDiaryServer::Halt() {
  isRunning_ = false;
  for (int i = 0; i < 7; ++i) platform::DoEvents();
  if (ownerWindow_) ownerWindow_->setTimerEnabled(false);
  const std::string caption = "HALTED Orvanta Server after " +
                              vb::Format(static_cast<double>(scanCount_), "###,###,###") +
                              " scans at " + now("dd-MMM-yyyy hh:mm:ss");
  if (infoLabel_) infoLabel_->SetCaption(caption);
  addLogLine(caption);
  if (!lockFile_.IsOpen()) return;
  platform::IoError ignored;
  lockFile_.Write(now("yyyymmdd hh:mm:ss") + " , stopped server\r\n", ignored);
  lockFile_.Close();
}
