// The diary server's engine: it scans every user folder for request files,
// dispatches them by name, passes meetings, changes and messages between
// users, keeps the master data files and hands searches to the search worker.
// It holds SERVER.RUNNING locked while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/retry_pause.h"
#include "foundation/server_settings.h"
#include "platform/files.h"
#include "platform/sinks.h"
#include "records/diary_event.h"
#include "server_window.h"
#include "users/cuser.h"

class cDiaryServer {
 public:
  void Halt();
  void Niceness(std::int32_t niceness) { niceness_ = niceness; }
  std::int32_t Niceness() const { return niceness_; }
  // Only the value 1 turns the trace lines on.
  void Trace(std::int16_t trace) { trace_ = trace; }
  std::int16_t Trace() const { return trace_; }
  // Set with a check that the folder exists; stored in any case.
  void dataPathBackup(const std::string& folder);
  const std::string& dataPathBackup() const { return dataPathBackup_; }
  void dataPath(const std::string& folder);
  const std::string& dataPath() const { return dataPath_; }
  // Asks for a new data folder.
  void ChangeDataPath();
  void isRunning(bool running) { isRunning_ = running; }
  bool isRunning() const { return isRunning_; }
  // One pass over every user folder.
  void ScanForRequests();
  // Acts on one listed file of a user's folder. False when it could not be
  // handled: it is kept, and the scan tries it again after a pause.
  bool ProcessRequest(const std::string& path, cUser& user);
  void ShowStats(platform::ListSink& list) const;
  // Copies every master data file into the backup folder.
  void Backup();
  void init(platform::ListSink& logList, platform::CaptionSink& currentLabel,
            platform::CaptionSink& infoLabel, std::int16_t trace, ServerWindow& window);
  // False, with nothing started, when another server holds SERVER.RUNNING.
  bool Run();
  std::int64_t scanCount() const { return scanCount_; }
  // The clock that paces failing requests and odd entries; tests set theirs.
  void pacingClock(const PacedNames::Now& now) {
    failing_ = PacedNames(now);
    told_ = PacedNames(now);
  }
  const std::string& lockFilePath() const { return lockFilePath_; }

  // The handlers the dispatcher calls, with the request file's name without
  // ".OK". Each says whether it could do its work; a request that could not
  // be handled is kept for a later scan.
  bool ReadChangeRequest(const std::string& requestFile, const cUser& sender);
  void ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                            const cUser& sender);
  bool ProcessAddRequest(const std::string& requestFile, const cUser& sender);
  bool ProcessMessageRequest(const std::string& requestFile, const cUser& sender);
  // A search whose worker could not start keeps its request and ".OK" for a
  // later scan.
  bool FindData(const std::string& baseName, const cUser& user);
  // True when the client's file is now the master copy; its ".OK" and the
  // file itself are deleted then, before "DONE" is written.
  bool SaveDataFile(const std::string& baseName, const cUser& user);

 private:
  std::string GetTimeStamp() const;
  // Lists a user's folder; false when it cannot be scanned (told once a
  // minute). Entries that are neither files nor folders are told the same way.
  bool listUserFolder(const cUser& user, std::vector<std::string>& names);
  void addLogLine(const std::string& text);
  // gNumDataFiles from the data folder.
  void CountDataFiles();
  // One index run, and one count, for the saves of the scan so far: a burst
  // of saves does not start a crowd of indexers.
  void IndexSavedFiles();

  bool isRunning_ = false;
  std::int64_t scanCount_ = 0;
  platform::ListSink* logList_ = nullptr;
  platform::CaptionSink* currentLabel_ = nullptr;
  platform::CaptionSink* infoLabel_ = nullptr;
  std::int16_t trace_ = 0;
  std::string dataPath_;
  std::string dataPathBackup_;
  ServerWindow* ownerWindow_ = nullptr;
  std::int32_t niceness_ = 0;
  platform::LockedFile lockFile_;
  std::string lockFilePath_;
  // Requests that could not be handled, each tried again after its pause.
  PacedNames failing_;
  // Odd entries and folders that cannot be scanned, each told once a pause.
  PacedNames told_;
  // A save of this scan has changed the data folder: it is indexed and
  // counted when the scan ends, or before a search is handed on.
  bool dataFolderChanged_ = false;
};
