// Meetings, changes and messages between users: a client drops a request into
// its own folder and the server copies the content into the folders of the
// users it names, as "_4CLIENT.*" answer files that their clients collect.
//
// A user name read from a request becomes part of a path only when it is one
// plain name; any other is an unknown user, and no file is touched for it.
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
// thousand meetings or unknown users does not write as many lines.
class RequestTelling {
 public:
  static constexpr int kTold = 50;
  explicit RequestTelling(std::string requestFile) : requestFile_(std::move(requestFile)) {}
  ~RequestTelling() {
    if (untold_ > 0)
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
  long untold_ = 0;
};

RequestOutcome cDiaryServer::PassOn(const std::string& kind, const std::string& requestFile,
                                    const cUser& sender) {
  const std::string who = requestFile + " of " + sender.DisplayName;
  // Taken out of the client's hands first, so that it is passed on once at
  // most, whatever fails afterwards.
  TakenRequest request;
  std::string failure;
  if (!request.Take(requestFile, "", failure))
    return RequestOutcome::Failed("Cannot pass on " + who + ": " + failure);
  std::string content;
  platform::IoError error;
  if (!platform::ReadWholeFile(request.path(), content, error, kLargestRequestFile)) {
    request.GiveBack();
    return RequestOutcome::Failed("Cannot read " + who + " - " + error.description);
  }
  if (kind == "MESSAGE") {
    ProcessMessageRequest(requestFile, content, sender);
  } else {
    if (kind == "ADD")
      ProcessAddRequest(requestFile, content, sender);
    else
      ReadChangeRequest(requestFile, content, sender);
    programLog().log("ProcessRequests - about to kill " + requestFile + ".OK and " + requestFile,
                     1);
  }
  if (!platform::DeleteFile(request.path(), error) && told_.Due(request.path()))
    budget_.Log(request.path(), sender.DisplayName,
                "Cannot delete " + request.path() + ", passed on already - " + error.description);
  return RequestOutcome::Done();
}

void cDiaryServer::ReadChangeRequest(const std::string& requestFile, const std::string& content,
                                     const cUser& sender) {
  // Groups of three lines: a ";" header, "OLD " record, "NEW " record. A broken
  // group is dropped and reading goes on, so later groups still count.
  AnswerBatch answers(kChange);
  RequestTelling telling(requestFile);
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
  answers.Write(told_, budget_);
}

void cDiaryServer::ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                                        const cUser& sender) {
  AnswerBatch answers(kChange);
  RequestTelling telling("a meeting change of " + sender.DisplayName);
  notifyAttendees(oldRecord, newRecord, sender, answers, telling);
  answers.Write(told_, budget_);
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

void cDiaryServer::ProcessAddRequest(const std::string& requestFile, const std::string& content,
                                     const cUser& sender) {
  // One invitation a line: the invited user's name, character 31, the record
  // line, which is passed on as it is.
  AnswerBatch answers(kInvitation);
  RequestTelling telling(requestFile);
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
  answers.Write(told_, budget_);
}

void cDiaryServer::ProcessMessageRequest(const std::string& requestFile, const std::string& content,
                                         const cUser& sender) {
  // Recipients, a first line passed on as it is, the message text.
  RequestLines request(content);
  std::string recipients, heading, text;
  if (request.Next(recipients)) {
    request.Next(heading);
    request.Next(text);
  }
  if (Trim(recipients).empty() || Trim(text).empty()) return;

  AnswerBatch answers(kMessage);
  RequestTelling telling(requestFile);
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
  answers.Write(told_, budget_);
  programLog().pimlog(
      inProgramFolder("client_msg.log"),
      heading + " ; " + sender.DisplayName + " ; sent message to " + lastName + " ; " + text, 3, 0,
      "");
}
