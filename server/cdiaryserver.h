// The diary server's engine: it scans every user folder for request files,
// dispatches them by name, passes meetings, changes and messages between
// users, keeps the master data files and hands searches to the search worker.
// It holds SERVER.RUNNING locked while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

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
  // Acts on one listed file of a user's folder.
  void ProcessRequest(const std::string& path, cUser& user);
  void ShowStats(platform::ListSink& list) const;
  // Copies every master data file into the backup folder.
  void Backup();
  void init(platform::ListSink& logList, platform::CaptionSink& currentLabel,
            platform::CaptionSink& infoLabel, std::int16_t trace, ServerWindow& window);
  // False, with nothing started, when another server holds SERVER.RUNNING.
  bool Run();
  std::int64_t scanCount() const { return scanCount_; }
  const std::string& lockFilePath() const { return lockFilePath_; }

  // The handlers the dispatcher calls, with the request file's name without
  // ".OK". Those that read a request say whether they could; a request that
  // could not be read is kept for a later scan.
  bool ReadChangeRequest(const std::string& requestFile, const cUser& sender);
  void ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                            const cUser& sender);
  bool ProcessAddRequest(const std::string& requestFile, const cUser& sender);
  bool ProcessMessageRequest(const std::string& requestFile, const cUser& sender);
  // A search whose worker could not start keeps its request and ".OK" for a
  // later scan.
  void FindData(const std::string& baseName, const cUser& user);
  // True when the client's file is now the master copy; its ".OK" and the
  // file itself are deleted then, before "DONE" is written.
  bool SaveDataFile(const std::string& baseName, const cUser& user);

 private:
  std::string GetTimeStamp() const;
  // Notes a search that could not be handed on; true when its failure is to
  // be told now (the first time, then once a minute).
  bool searchWaits(const std::string& baseName);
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
  // The user folders that may be scanned: a plain display name and a folder
  // inside the users folder. Only a yes is kept: a folder may be made while
  // the server runs.
  OwnUserFolders ownFolders_;
  // A save of this scan has changed the data folder: it is indexed and
  // counted when the scan ends, or before a search is handed on.
  bool dataFolderChanged_ = false;
  // Searches whose worker could not start, with when that was last logged.
  std::map<std::string, std::chrono::steady_clock::time_point> searchesWaiting_;
};
