// The diary server's engine: it scans every user folder for request files,
// dispatches them by name, passes meetings, changes and messages between
// users, keeps the master data files and hands searches to the search worker.
// It holds SERVER.RUNNING locked while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "answer_batch.h"
#include "failure_budget.h"
#include "foundation/retry_pause.h"
#include "foundation/server_settings.h"
#include "platform/files.h"
#include "platform/sinks.h"
#include "records/diary_event.h"
#include "search_workers.h"
#include "server_window.h"
#include "users/cuser.h"

class RequestTelling;

// The largest request (a meeting, change, message or search request) that a
// client may send, far above any real one; a larger one is kept and tried
// again later, never passed on. Data files may be as large as the file layer
// reads from a user folder at all (platform::kLargestClientFile).
inline constexpr std::int64_t kLargestRequestFile = std::int64_t{1} << 20;
// True, with the reason, for a request over that limit: it is not taken up.
bool overRequestLimit(const std::string& requestFile, std::string& failure);

// What became of one listed file: done (or nothing to do), waiting (for its
// ".OK", or for its turn), or failed, with the one line that tells of this
// try and the box, if any, that it shows.
struct RequestOutcome {
  enum class Kind { Done, Waiting, Failed };
  Kind kind = Kind::Done;
  std::string line;
  std::string box;

  static RequestOutcome Done() { return {}; }
  static RequestOutcome Waiting() { return {Kind::Waiting, "", ""}; }
  static RequestOutcome Failed(std::string line, std::string box = "") {
    return {Kind::Failed, std::move(line), std::move(box)};
  }
  bool done() const { return kind == Kind::Done; }
};

class cDiaryServer {
 public:
  // A pause: the scans stop, and the searches under way go on.
  void Halt();
  // The program ends: the searches it started end with it.
  void EndSearches() { workers_.EndAll(); }
  // An engine made anew keeps the searches the one before started.
  void TakeSearchesOf(cDiaryServer& before) { workers_.TakeOver(before.workers_); }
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
  // Acts on one listed file of a user's folder. A file that could not be
  // handled is kept, and the scan tries it again after a pause.
  RequestOutcome ProcessRequest(const std::string& path, cUser& user);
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
    budget_ = FailureBudget(now);
    workers_.clock(now);
    delivered_ = DeliveredAnswers(now);
  }
  const std::string& lockFilePath() const { return lockFilePath_; }

  // Passes a confirmed meeting (kind "ADD"), change ("_CHANGE_REQUEST") or
  // message ("MESSAGE") request on: takes it up with its ".OK", reads it (up
  // to kLargestRequestFile), hands it to its handler and deletes it, then its
  // ".OK". One that cannot be taken up or read is kept, and nothing of it is
  // passed on; one whose answers could not all be written is given back, and
  // passed on again later to the users not yet answered.
  RequestOutcome PassOn(const std::string& kind, const std::string& requestFile,
                        const cUser& sender);
  // The handlers, with the request's name (for the log) and content: true
  // when every answer is written. delivered says who is answered already
  // and gets who is answered now.
  bool ReadChangeRequest(const std::string& requestFile, const std::string& content,
                         const cUser& sender, Delivered& delivered);
  void ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                            const cUser& sender);
  bool ProcessAddRequest(const std::string& requestFile, const std::string& content,
                         const cUser& sender, Delivered& delivered);
  bool ProcessMessageRequest(const std::string& requestFile, const std::string& content,
                             const cUser& sender, Delivered& delivered);
  // Whether a search of the user may be handed to a worker now; otherwise
  // it waits for its turn.
  bool SearchMayStart(const cUser& user) { return workers_.MayStart(user.DisplayName); }
  // The search workers running now; those that have ended are reaped.
  std::size_t SearchesRunning() { return workers_.Running(); }
  // A search whose worker could not start keeps its request and ".OK" for a
  // later scan.
  RequestOutcome FindData(const std::string& baseName, const cUser& user);
  // Done when the client's file is now the master copy; its ".OK" and the
  // file itself are deleted then, before "DONE" is written.
  RequestOutcome SaveDataFile(const std::string& baseName, const cUser& user);
  // The steps of a save, in their order; a test may end the server at each.
  enum class SaveStep { BackedUp, Marked, MasterReplaced, ClientFilesDeleted, Done, Unmarked };
  void onSaveStep(std::function<void(SaveStep)> hook) { saveStep_ = std::move(hook); }

 private:
  std::string GetTimeStamp() const;
  // Lists a user's folder; false when it cannot be scanned (told once a
  // minute). Entries that are neither files nor folders are told the same way.
  bool listUserFolder(const cUser& user, std::vector<std::string>& names);
  void addLogLine(const std::string& text);
  // Reaps the search workers that have ended, and keeps the requests of
  // those that ended unanswered (given back for a later try) or drops them
  // (replaced by a newer search); ends those past their time.
  void TendSearches();
  // gNumDataFiles from the data folder.
  void CountDataFiles();
  // One index run, and one count, for the saves of the scan so far: a burst
  // of saves does not start a crowd of indexers.
  void IndexSavedFiles();
  void notifyAttendees(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                       const cUser& sender, AnswerBatch& answers, RequestTelling& telling);
  void step(SaveStep reached) {
    if (saveStep_) saveStep_(reached);
  }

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
  // All of those together, within a few lines and boxes a pause.
  FailureBudget budget_;
  // Who has been answered of each request that waits to be passed on again.
  DeliveredAnswers delivered_;
  SearchWorkers workers_;
  std::function<void(SaveStep)> saveStep_;
  bool toldNoUsersFolder_ = false;
  // A save of this scan has changed the data folder: it is indexed and
  // counted when the scan ends, or before a search is handed on.
  bool dataFolderChanged_ = false;
};
