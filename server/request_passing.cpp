// Meetings, changes and messages between users: a client drops a request into
// its own folder and the server copies the content into the folders of the
// users it names, as "_4CLIENT.*" answer files that their clients collect.
//
// A user name read from a request becomes part of a path only when it is one
// plain name; any other is an unknown user, and no file is touched for it.
#include <cerrno>
#include <optional>

#include "answer_batch.h"
#include "cdiaryserver.h"
#include "foundation/clsarray.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/events.h"
#include "platform/files.h"
#include "records/diary_event.h"
#include "server_startup.h"
#include "server_state.h"
#include "taken_request.h"
#include "users/cusers.h"

namespace {

const std::string kSeparator(1, '\x1f');

const AnswerBatch::Kind kChange{"_4CLIENT.CHANGE", "_4CLIENT.CHANGE.OK", false};
const AnswerBatch::Kind kInvitation{"_4CLIENT.ADD", "_4CLIENT.CHANGE.OK", false};
const AnswerBatch::Kind kMessage{"_4CLIENT.MESSAGE", "_4CLIENT.MESSAGE.OK", true};

// The lines of a request, read one at a time; past the last, empty lines.
class RequestLines {
 public:
  explicit RequestLines(const std::string& content) : lines_(platform::SplitLines(content)) {}
  bool Next(std::string& line) {
    if (next_ == lines_.size()) {
      line.clear();
      return false;
    }
    line = lines_[next_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

void logUnknownInvitee(const std::string& userName) {
  programLog().log("Invalid user name requested by client " + userName +
                       " - we should let them know by putting a response file",
                   0);
  requestLog("The user " + userName + "Does not exist", 0);
}

}  // namespace

// What one request has to tell, line by line: a request that names ten
// thousand meetings or unknown users does not write as many lines, and one
// passed on again after a failure tells nothing again.
class RequestTelling {
 public:
  static constexpr int kTold = 50;
  RequestTelling(std::string requestFile, bool again)
      : requestFile_(std::move(requestFile)), told_(again ? kTold : 0), again_(again) {}
  ~RequestTelling() {
    if (untold_ > 0 && !again_)
      programLog().log(std::to_string(untold_) + " more things to tell of " + requestFile_ +
                           ", not logged one by one",
                       0);
  }
  RequestTelling(const RequestTelling&) = delete;
  RequestTelling& operator=(const RequestTelling&) = delete;
  // True while the request may still tell something; counts it after.
  bool Tell() {
    if (told_ < kTold) {
      ++told_;
      return true;
    }
    ++untold_;
    return false;
  }

 private:
  std::string requestFile_;
  int told_ = 0;
  bool again_ = false;
  long untold_ = 0;
};

bool overRequestLimit(const std::string& requestFile, std::string& failure) {
  if (platform::FileSize(requestFile) <= kLargestRequestFile) return false;
  failure = platform::MakeIoError(EFBIG).description;
  return true;
}

RequestOutcome cDiaryServer::PassOn(const std::string& kind, const std::string& requestFile,
                                    const cUser& sender) {
  const std::string who = requestFile + " of " + sender.DisplayName;
  // One over its limit is not even taken up: given back at every pause, it
  // would lose its name whenever the client wrote its next request meanwhile.
  std::string failure;
  if (overRequestLimit(requestFile, failure))
    return RequestOutcome::Failed("Cannot read " + who + " - " + failure);
  // Taken out of the client's hands first, so that it is passed on once at
  // most, and given back whenever it cannot be passed on whole.
  TakenRequest request;
  if (!request.Take(requestFile, failure))
    return RequestOutcome::Failed("Cannot pass on " + who + ": " + failure);
  std::string content;
  platform::IoError error;
  if (!platform::ReadWholeFile(request.path(), content, error, kLargestRequestFile)) {
    request.GiveBack();
    return RequestOutcome::Failed("Cannot read " + who + " - " + error.description);
  }
  // The users it reached before are remembered while it waits, so that
  // passing it on again answers only the others.
  const std::optional<platform::FileStamp> stamp = platform::ReadFileStamp(request.path());
  Delivered unremembered;
  Delivered& delivered = stamp ? delivered_.For(*stamp) : unremembered;
  bool whole;
  if (kind == "MESSAGE") {
    whole = ProcessMessageRequest(requestFile, content, sender, delivered);
  } else {
    whole = kind == "ADD" ? ProcessAddRequest(requestFile, content, sender, delivered)
                          : ReadChangeRequest(requestFile, content, sender, delivered);
    if (whole)
      programLog().log("ProcessRequests - about to kill " + requestFile + ".OK and " + requestFile,
                       1);
  }
  if (!whole) {
    request.GiveBack();
    return RequestOutcome::Failed("Not every answer to " + who +
                                  " could be written: it is kept for the users not yet answered");
  }
  if (!request.Finish(failure)) {
    request.GiveBack();
    return RequestOutcome::Failed("Cannot finish " + who + ", passed on already: " + failure);
  }
  if (stamp) delivered_.Forget(*stamp);
  return RequestOutcome::Done();
}

bool cDiaryServer::ReadChangeRequest(const std::string& requestFile, const std::string& content,
                                     const cUser& sender, Delivered& delivered) {
  // Groups of three lines: a ";" header, "OLD " record, "NEW " record. A broken
  // group is dropped and reading goes on, so later groups still count.
  AnswerBatch answers(kChange);
  RequestTelling telling(requestFile, delivered.again);
  RequestLines request(content);
  std::string line;
  while (request.Next(line)) {
    if (!line.starts_with(";")) {
      if (telling.Tell())
        programLog().log("no header in _CHANGE_REQUEST file " + requestFile + " HEADER = " + line,
                         0);
      continue;
    }
    request.Next(line);
    if (!line.starts_with("OLD ")) {
      if (telling.Tell())
        programLog().log("no 'old' record in _CHANGE_REQUEST file " + requestFile + " = " + line,
                         0);
      continue;
    }
    DiaryEvent oldRecord, newRecord;
    ParseDiaryEventLine(line.substr(4), oldRecord);
    request.Next(line);
    if (!line.starts_with("NEW ")) {
      if (telling.Tell())
        programLog().log("no 'new' record in _CHANGE_REQUEST file " + requestFile + " = " + line,
                         0);
      continue;
    }
    ParseDiaryEventLine(line.substr(4), newRecord);
    notifyAttendees(oldRecord, newRecord, sender, answers, telling);
  }
  return answers.Write(told_, budget_, delivered);
}

void cDiaryServer::ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                                        const cUser& sender) {
  AnswerBatch answers(kChange);
  RequestTelling telling("a meeting change of " + sender.DisplayName, false);
  notifyAttendees(oldRecord, newRecord, sender, answers, telling);
  Delivered delivered;
  answers.Write(told_, budget_, delivered);
}

void cDiaryServer::notifyAttendees(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                                   const cUser& sender, AnswerBatch& answers,
                                   RequestTelling& telling) {
  // The client keeps its own text in the first 19 characters of Action; the
  // attendees follow, separated by ",".
  const std::string attendees =
      oldRecord.Action.size() > 19 ? Trim(oldRecord.Action.substr(19)) : "";
  const std::string senderKey = platform::UpperAscii(sender.DisplayName);
  clsArray names;
  names.CreateByParsingText(" ," + attendees + ",", ",");

  const std::size_t change =
      answers.AddAnswer("; CHANGE REQUEST BY " + sender.DisplayName + "\r\nOLD " +
                        FormatDiaryEventLine(oldRecord, kSeparator, "") + "\r\nNEW " +
                        FormatDiaryEventLine(newRecord, kSeparator, ""));
  for (long i = 1; i <= names.Count(); ++i) {
    const std::string name = platform::UpperAscii(Trim(names.Item(i)));
    if (name.empty() || name == senderKey) {
      if (telling.Tell())
        programLog().log("Not sending message to '" + name + "' from '" + senderKey + "'", 0);
      continue;
    }
    if (!answers.Address(name, change, "requested by " + sender.DisplayName) && telling.Tell()) {
      logUnknownInvitee(name);
      addLogLine(sender.DisplayName + " requesting changes but user '" + name + "' does not exist");
    }
  }
  if (!telling.Tell()) return;
  addLogLine(sender.DisplayName + " requested change of meeting from " + oldRecord.DateEvent + " " +
             oldRecord.TimeEvent + " to " + newRecord.DateEvent + " " + newRecord.TimeEvent);
  programLog().log("Finished sending changes to appointments for " + attendees +
                       "They will be notified in the next few minutes",
                   0);
}

bool cDiaryServer::ProcessAddRequest(const std::string& requestFile, const std::string& content,
                                     const cUser& sender, Delivered& delivered) {
  // One invitation a line: the invited user's name, character 31, the record
  // line, which is passed on as it is.
  AnswerBatch answers(kInvitation);
  RequestTelling telling(requestFile, delivered.again);
  RequestLines request(content);
  std::string line;
  while (request.Next(line)) {
    if (Trim(line).empty()) continue;
    const std::size_t at = line.find(kSeparator);
    if (at == std::string::npos) {
      if (telling.Tell())
        programLog().log("ADD request line names no user in " + requestFile + " = " + line, 0);
      continue;
    }
    const std::string invitee = line.substr(0, at);
    if (!answers.Address(invitee, answers.AddAnswer("000" + line.substr(at + 1)),
                         "requested by " + sender.DisplayName) &&
        telling.Tell())
      logUnknownInvitee(invitee);
  }
  return answers.Write(told_, budget_, delivered);
}

bool cDiaryServer::ProcessMessageRequest(const std::string& requestFile, const std::string& content,
                                         const cUser& sender, Delivered& delivered) {
  // Recipients, a first line passed on as it is, the message text.
  RequestLines request(content);
  std::string recipients, heading, text;
  if (request.Next(recipients)) {
    request.Next(heading);
    request.Next(text);
  }
  if (Trim(recipients).empty() || Trim(text).empty()) return true;

  AnswerBatch answers(kMessage);
  RequestTelling telling(requestFile, delivered.again);
  const std::size_t message =
      answers.AddAnswer(heading + "\r\n" + sender.DisplayName + "\r\n" + text);
  clsArray names;
  names.CreateByParsingText(recipients, ",");
  std::string lastName;
  for (long i = 1; i <= names.Count(); ++i) {
    std::string name = Trim(names.Item(i));
    if (name.ends_with("\\")) name.pop_back();
    lastName = name;
    if (!answers.Address(name, message, "done ") && telling.Tell())
      programLog().log("ERROR - user sent message to dummy user '" + name + "'", 0);
  }
  // Logged as sent once it has reached every recipient.
  if (!answers.Write(told_, budget_, delivered)) return false;
  programLog().pimlog(
      inProgramFolder("client_msg.log"),
      heading + " ; " + sender.DisplayName + " ; sent message to " + lastName + " ; " + text, 3, 0,
      "");
  return true;
}
