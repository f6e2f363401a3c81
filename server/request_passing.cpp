// Meetings, changes and messages between users: a client drops a request into
// its own folder and the server copies the content into the folders of the
// users it names, as "_4CLIENT.*" answer files that their clients collect.
//
// A user name read from a request becomes part of a path only when it is one
// plain name; any other is an unknown user, and no file is touched for it.
#include "cdiaryserver.h"
#include "foundation/cfileio.h"
#include "foundation/clsarray.h"
#include "foundation/path_utils.h"
#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "platform/files.h"
#include "records/diary_event.h"
#include "server_startup.h"
#include "server_state.h"
#include "users/cusers.h"

namespace {

const std::string kSeparator(1, '\x1f');

// The user's folder in the users folder that the scan uses, ending in a
// separator; "" when there is no users folder to join it to.
std::string targetFolder(const std::string& userName) {
  const std::string root = usersFolder();
  return root.empty() ? "" : joinFolderAndName(root, userName);
}

// The next line of an open file; false (and an empty line) once none remains.
bool nextLine(cFileIO& file, std::string& line) {
  line = file.getLine();
  return file.moreData();
}

// What one addressed user gets: lines appended to an answer file, and a
// confirmation file written afresh.
struct Answer {
  const char* file;
  const char* confirmationFile;
  std::vector<std::string> lines;
  std::string confirmation;
  // A message reaches the users of the users database; a meeting or a change
  // every user with a folder.
  bool knownByName = false;
};

// Appends one line to an answer file. A failure is told once a pause for
// that file and otherwise ignored: the other addressed users still get theirs.
void appendAnswer(const std::string& file, const std::string& line, PacedNames& told) {
  platform::IoError error;
  if (!platform::AppendLine(file, line, error) && told.Due(file))
    programLog().log("Cannot write the answer " + file + " - " + error.description, 0);
}

// Hands the answer to one addressed user. The confirmation is deleted first,
// also for a user who then turns out to be unknown. False for an unknown user:
// nothing is written for it. A user folder that is not a folder reached
// without a link is no user's.
bool deliver(const std::string& userName, const Answer& answer, PacedNames& told) {
  if (!isPlainName(userName)) return false;
  const std::string folder = targetFolder(userName);
  if (folder.empty()) return false;
  platform::IoError ignored;
  platform::DeleteFile(folder + answer.confirmationFile, ignored);
  // The name may be upper-cased; the folder is found in any case.
  const bool known = platform::FolderExists(folder) &&
                     (!answer.knownByName || !gUsers.GetIdFromName(userName).empty());
  if (!known) return false;
  for (const std::string& line : answer.lines) appendAnswer(folder + answer.file, line, told);
  appendAnswer(folder + answer.confirmationFile, answer.confirmation, told);
  return true;
}

void logUnknownInvitee(const std::string& userName) {
  programLog().log("Invalid user name requested by client " + userName +
                       " - we should let them know by putting a response file",
                   0);
  requestLog("The user " + userName + "Does not exist", 0);
}

}  // namespace

bool cDiaryServer::ReadChangeRequest(const std::string& requestFile, const cUser& sender) {
  // A file that another program holds is not waited for: the request is
  // kept and tried again after a pause, and the other users are answered
  // meanwhile.
  cFileIO request;
  request.init(requestFile);
  request.OpenFile("INPUT");
  if (!request.isOpen()) return false;

  // Groups of three lines: a ";" header, "OLD " record, "NEW " record. A broken
  // group is dropped and reading goes on, so later groups still count.
  std::string line;
  while (nextLine(request, line)) {
    if (!line.starts_with(";")) {
      programLog().log("no header in _CHANGE_REQUEST file " + requestFile + " HEADER = " + line, 0);
      continue;
    }
    nextLine(request, line);
    if (!line.starts_with("OLD ")) {
      programLog().log("no 'old' record in _CHANGE_REQUEST file " + requestFile + " = " + line, 0);
      continue;
    }
    DiaryEvent oldRecord, newRecord;
    ParseDiaryEventLine(line.substr(4), oldRecord);
    nextLine(request, line);
    if (!line.starts_with("NEW ")) {
      programLog().log("no 'new' record in _CHANGE_REQUEST file " + requestFile + " = " + line, 0);
      continue;
    }
    ParseDiaryEventLine(line.substr(4), newRecord);
    ProcessChangeRequest(oldRecord, newRecord, sender);
  }
  request.closeFile();
  return true;
}

void cDiaryServer::ProcessChangeRequest(const DiaryEvent& oldRecord, const DiaryEvent& newRecord,
                                        const cUser& sender) {
  // The client keeps its own text in the first 19 characters of Action; the
  // attendees follow, separated by ",".
  const std::string attendees =
      oldRecord.Action.size() > 19 ? Trim(oldRecord.Action.substr(19)) : "";
  const std::string senderKey = platform::UpperAscii(sender.DisplayName);
  clsArray names;
  names.CreateByParsingText(" ," + attendees + ",", ",");

  const Answer change{"_4CLIENT.CHANGE",
                      "_4CLIENT.CHANGE.OK",
                      {"; CHANGE REQUEST BY " + sender.DisplayName,
                       "OLD " + FormatDiaryEventLine(oldRecord, kSeparator, ""),
                       "NEW " + FormatDiaryEventLine(newRecord, kSeparator, "")},
                      "requested by " + sender.DisplayName};
  for (long i = 1; i <= names.Count(); ++i) {
    const std::string name = platform::UpperAscii(Trim(names.Item(i)));
    if (name.empty() || name == senderKey) {
      programLog().log("Not sending message to '" + name + "' from '" + senderKey + "'", 0);
      continue;
    }
    if (!deliver(name, change, told_)) {
      logUnknownInvitee(name);
      addLogLine(sender.DisplayName + " requesting changes but user '" + name + "' does not exist");
    }
  }

  addLogLine(sender.DisplayName + " requested change of meeting from " + oldRecord.DateEvent + " " +
             oldRecord.TimeEvent + " to " + newRecord.DateEvent + " " + newRecord.TimeEvent);
  programLog().log("Finished sending changes to appointments for " + attendees +
                       "They will be notified in the next few minutes",
                   0);
}

bool cDiaryServer::ProcessAddRequest(const std::string& requestFile, const cUser& sender) {
  cFileIO request;
  request.init(requestFile);
  request.OpenFile("INPUT");
  if (!request.isOpen()) return false;

  // One invitation a line: the invited user's name, character 31, the record
  // line, which is passed on as it is.
  std::string line;
  while (nextLine(request, line)) {
    if (Trim(line).empty()) continue;
    const std::size_t at = line.find(kSeparator);
    if (at == std::string::npos) {
      programLog().log("ADD request line names no user in " + requestFile + " = " + line, 0);
      continue;
    }
    const std::string invitee = line.substr(0, at);
    const Answer invitation{"_4CLIENT.ADD",
                            "_4CLIENT.CHANGE.OK",
                            {"000" + line.substr(at + 1)},
                            "requested by " + sender.DisplayName};
    if (!deliver(invitee, invitation, told_)) logUnknownInvitee(invitee);
  }
  request.closeFile();
  return true;
}

bool cDiaryServer::ProcessMessageRequest(const std::string& requestFile, const cUser& sender) {
  cFileIO request;
  request.init(requestFile);
  request.OpenFile("INPUT");
  if (!request.isOpen()) return false;
  // Recipients, a first line passed on as it is, the message text.
  std::string recipients, heading, text;
  if (nextLine(request, recipients)) {
    nextLine(request, heading);
    nextLine(request, text);
  }
  request.closeFile();

  if (Trim(recipients).empty() || Trim(text).empty()) return DeleteHandledRequest(requestFile);

  const Answer message{"_4CLIENT.MESSAGE",
                       "_4CLIENT.MESSAGE.OK",
                       {heading, sender.DisplayName, text},
                       "done ",
                       /*knownByName=*/true};
  clsArray names;
  names.CreateByParsingText(recipients, ",");
  std::string lastName;
  for (long i = 1; i <= names.Count(); ++i) {
    std::string name = Trim(names.Item(i));
    if (name.ends_with("\\")) name.pop_back();
    lastName = name;
    if (!deliver(name, message, told_))
      programLog().log("ERROR - user sent message to dummy user '" + name + "'", 0);
  }

  programLog().pimlog(
      inProgramFolder("client_msg.log"),
      heading + " ; " + sender.DisplayName + " ; sent message to " + lastName + " ; " + text, 3, 0,
      "");
  return DeleteHandledRequest(requestFile);
}
