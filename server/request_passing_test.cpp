/*
 * Tests how the server passes change, invitation and message requests on into the answer files of
 * the users they name. Each test builds an Office, a fresh installation with users Ann, Bob and
 * Cy, and puts a request and its empty ".OK" into a folder. ProcessRequest then takes the request
 * up, or the test hands parsed records straight to ProcessChangeRequest. Results are checked in
 * the answer files, the program log, the operator window's lines and the named log files. Further
 * tests cover names that are not plain, a request still locked by its writer, answer files at
 * their size limit or on a full disk, and oversized requests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/test_support.h"
#include "platform/files.h"
#include "platform/test_support.h"
#include "records/diary_event.h"
#include "server/server_test_support.h"

namespace {

using testing_support::Exists;
using testing_support::FullDisk;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Character 31, the server's field separator; an invitation line is split at its first one into
// the invitee and the record.
const std::string kSep = "\x1f";
// The client's own text before the attendee list: 19 characters.
const std::string kClientText = "Meeting attendees: ";

// Each field followed by character 31.

// A record line in line order (ID, DateEvent, Reference, TimeEvent, length,
// Action, ..., Details).
std::string RecordLine(const std::string& action, const std::string& date = "20240105",
                       const std::string& time = "1000", const std::string& length = "60") {
  // Fifteen fields. The date and time defaults are what the operator lines expect, as in "from
  // 20240105 1000".
  return FieldLine(
      {"EV1", date, "REF", time, length, action, "C1", "", "", "", "", "1", "", "", "Budget talk"});
}

std::string ChangeGroup(const std::string& oldLine, const std::string& newLine) {
  // Header, "OLD " and "NEW " lines, each ended by CRLF: the three lines ReadChangeRequest takes
  // as one group. The text after ";" is not read.
  return ";change\r\nOLD " + oldLine + "\r\nNEW " + newLine + "\r\n";
}

DiaryEvent Event(const std::string& line) {
  // Parsed as the server parses, for tests that hand records to ProcessChangeRequest without a
  // file.
  DiaryEvent event;
  ParseDiaryEventLine(line, event);
  return event;
}

// An installation with the users Ann, Bob and Cy; Ann sends unless a test
// says otherwise.
struct Office {
  ServerInstallation install;
  // Members are initialised in declaration order, so install exists before the users are added to
  // it.
  cUser& ann = install.AddUser("Ann");
  cUser& bob = install.AddUser("Bob");
  cUser& cy = install.AddUser("Cy");

  std::string Put(const std::string& user, const std::string& name, const std::string& content) {
    // Returns the full path, which Send and the expected log lines use.
    std::string path = install.UserFile(user, name);
    WriteFile(path, content);
    return path;
  }
  // The client confirms its request, and the server's dispatcher takes it
  // up: true once it is passed on.
  bool Send(const std::string& request, cUser& sender) {
    // done() is true only when the request was passed on; the tests then find both it and its
    // ".OK" removed.
    WriteFile(request + ".OK", "");
    return install.server.ProcessRequest(request + ".OK", sender).done();
  }
  std::string Answer(const std::string& user, const std::string& name) const {
    return ReadFile(install.UserFile(user, name));
  }
  bool Has(const std::string& user, const std::string& name) const {
    return Exists(install.UserFile(user, name));
  }
  int LogCount(const std::string& line) const {
    int count = 0;
    // Counts exact matches, so a test can show that a line was written once and not merely at all.
    for (const auto& logged : install.log.lines) count += logged == line;
    return count;
  }
  bool Logged(const std::string& line) const { return LogCount(line) > 0; }
  // An operator line: the time stamp, then text.
  bool Listed(const std::string& text) const {
    // The stamp is 25 characters; requiring the exact total length keeps a text from matching only
    // the tail of a longer line.
    const std::size_t stamp = std::string("yyyy-mm-dd DDD hh:mm:ss  ").size();
    for (const auto& item : install.window.log.items)
      if (item.size() == stamp + text.size() && item.ends_with(text)) return true;
    return false;
  }
  // Only entries written to that file in the program folder with that line format: the request log
  // is checked with format 1, client_msg.log with 3.
  std::vector<std::string> Named(const std::string& fileName, int lineFormat) const {
    std::vector<std::string> texts;
    for (const auto& entry : install.log.named)
      if (entry.fileName == install.program / fileName && entry.lineFormat == lineFormat)
        texts.push_back(entry.text);
    return texts;
  }
};

// ---- changes ---------------------------------------------------------------

TEST(ChangeRequest, NotifiesEveryOtherAttendeeInTheirFolder) {
  Office office;
  // After the first 19 characters the attendees are "Ann, Bob, cy". The server parses " ," plus
  // them plus ",", so an empty first name is skipped and logged. Ann is skipped as the sender, and
  // Bob and CY are answered.
  const std::string oldLine = RecordLine(kClientText + "Ann, Bob, cy");
  const std::string newLine = RecordLine(kClientText + "Ann, Bob, cy", "20240106", "1130");
  std::string file = office.Put("Ann", "_CHANGE_REQUEST.TXT", ChangeGroup(oldLine, newLine));

  EXPECT_TRUE(office.Send(file, office.ann));

  // The server formats the records again; a well-formed RecordLine comes out the same.
  const std::string expected =
      "; CHANGE REQUEST BY Ann\r\nOLD " + oldLine + "\r\nNEW " + newLine + "\r\n";
  for (const char* user : {"Bob", "Cy"}) {
    SCOPED_TRACE(user);
    EXPECT_EQ(office.Answer(user, "_4CLIENT.CHANGE"), expected);
    EXPECT_EQ(office.Answer(user, "_4CLIENT.CHANGE.OK"), "requested by Ann\r\n");
  }
  // "cy" is upper-cased and still lands in the folder "Cy".
  EXPECT_FALSE(Exists(office.install.usersPath + "CY"));
  // The sender gets no answer to her own change.
  EXPECT_FALSE(office.Has("Ann", "_4CLIENT.CHANGE"));
  EXPECT_TRUE(office.Logged("Not sending message to '' from 'ANN'"));
  EXPECT_TRUE(office.Logged("Not sending message to 'ANN' from 'ANN'"));
  EXPECT_TRUE(office.Listed("Ann requested change of meeting from 20240105 1000 to 20240106 1130"));
  // The attendee text is joined to "They" with no space between, as the server writes it.
  EXPECT_TRUE(office.Logged(
      "Finished sending changes to appointments for Ann, Bob, cyThey will be notified in the "
      "next few minutes"));
  // Passed on, the request and its confirmation are gone.
  EXPECT_FALSE(office.Has("Ann", "_CHANGE_REQUEST.TXT"));
  EXPECT_FALSE(office.Has("Ann", "_CHANGE_REQUEST.TXT.OK"));
}

TEST(ChangeRequest, SenderIsSkippedWhateverTheCaseOfItsName) {
  // Trimmed and upper-cased, each spelling equals the sender's key ANN.
  for (const char* self : {"Ann", "ANN", "aNn", "  ann  "}) {
    SCOPED_TRACE(self);
    Office office;
    // An earlier confirmation in Ann's folder must stay as it was, showing that nothing was
    // addressed to her.
    office.Put("Ann", "_4CLIENT.CHANGE.OK", "requested by Bob\r\n");
    DiaryEvent meeting = Event(RecordLine(kClientText + self + ",Bob"));

    office.install.server.ProcessChangeRequest(meeting, meeting, office.ann);

    EXPECT_FALSE(office.Has("Ann", "_4CLIENT.CHANGE"));
    EXPECT_EQ(office.Answer("Ann", "_4CLIENT.CHANGE.OK"), "requested by Bob\r\n");
    EXPECT_TRUE(office.Has("Bob", "_4CLIENT.CHANGE"));
    // Exactly one line per run: the sender is skipped once, whatever spelling names her.
    EXPECT_EQ(office.LogCount("Not sending message to 'ANN' from 'ANN'"), 1);
  }
}

TEST(ChangeRequest, OnlyTheActionTextFromItsTwentiethCharacterNamesAttendees) {
  struct Case {
    std::string action;
    bool bobNotified;
  };
  // Action must be longer than 19 characters before anything is read, so "Bob" and the
  // 19-character text name nobody. With 18 dashes and "BBob", reading starts at index 19, which
  // gives "Bob", so the B in the nineteenth character is dropped.
  const Case cases[] = {
      {"", false},
      {"Bob", false},
      {"Bob,Bob,Bob,Bob,Bob", false},  // 19 characters
      {kClientText + "Bob", true},
      {std::string(18, '-') + "BBob", true},  // the 19th character is not read
      {kClientText + " , Bob ,", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Office office;
    DiaryEvent meeting = Event(RecordLine(c.action));

    office.install.server.ProcessChangeRequest(meeting, meeting, office.ann);

    EXPECT_EQ(office.Has("Bob", "_4CLIENT.CHANGE"), c.bobNotified);
    // The operator line is written whether or not any attendee was found.
    EXPECT_TRUE(
        office.Listed("Ann requested change of meeting from 20240105 1000 to 20240105 1000"));
    // With no attendees, one empty-name line is logged, and the finishing line reads "for "
    // followed directly by "They".
    if (!c.bobNotified) {
      EXPECT_EQ(office.LogCount("Not sending message to '' from 'ANN'"), 1);
      EXPECT_TRUE(office.Logged(
          "Finished sending changes to appointments for They will be notified in the next few "
          "minutes"));
    }
  }
}

TEST(ChangeRequest, UnknownAttendeeIsLoggedAndTheOthersAreServed) {
  Office office;
  DiaryEvent meeting = Event(RecordLine(kClientText + "Zed, Bob"));

  // Attendee names are upper-cased before they are looked up, so Zed shows as ZED in all three
  // logs.
  office.install.server.ProcessChangeRequest(meeting, meeting, office.ann);

  EXPECT_TRUE(office.Logged(
      "Invalid user name requested by client ZED - we should let them know by putting a "
      "response file"));
  EXPECT_EQ(office.Named("svr_req.log", 1), std::vector<std::string>{"The user ZEDDoes not exist"});
  EXPECT_TRUE(office.Listed("Ann requesting changes but user 'ZED' does not exist"));
  // No folder is made for an unknown user.
  EXPECT_FALSE(Exists(office.install.usersPath + "ZED"));
  // An unknown attendee stops nothing: Bob is still answered.
  EXPECT_TRUE(office.Has("Bob", "_4CLIENT.CHANGE"));
}

TEST(ChangeRequest, EveryCompleteGroupIsPassedOn) {
  Office office;
  const std::string first = RecordLine(kClientText + "Bob");
  const std::string second = RecordLine(kClientText + "Bob", "20240107", "0900");
  std::string file = office.Put("Ann", "_CHANGE_REQUEST.TXT",
                                ChangeGroup(first, second) + ChangeGroup(second, first));

  EXPECT_TRUE(office.Send(file, office.ann));

  // Both groups go into Bob's one answer file in request order, and the confirmation is written
  // once.
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.CHANGE"),
            "; CHANGE REQUEST BY Ann\r\nOLD " + first + "\r\nNEW " + second + "\r\n" +
                "; CHANGE REQUEST BY Ann\r\nOLD " + second + "\r\nNEW " + first + "\r\n");
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.CHANGE.OK"), "requested by Ann\r\n");
  EXPECT_TRUE(office.Listed("Ann requested change of meeting from 20240105 1000 to 20240107 0900"));
  EXPECT_TRUE(office.Listed("Ann requested change of meeting from 20240107 0900 to 20240105 1000"));
}

TEST(ChangeRequest, BrokenGroupsAreDroppedAndLaterGroupsStillCount) {
  const std::string meeting = RecordLine(kClientText + "Bob");
  const std::string good = ChangeGroup(meeting, meeting);
  struct Case {
    std::string content;
    std::vector<std::string> logged;  // "{file}" stands for the request's path
    int groupsPassed;
  };
  // In the first case, with no header, reading moves on line by line, so the OLD and NEW lines are
  // each taken as a header and logged before the good group passes. A group cut off at the end
  // reads empty lines past the last, and these are logged with an empty text.
  const Case cases[] = {
      {"change\r\nOLD " + meeting + "\r\nNEW " + meeting + "\r\n" + good,
       {"no header in _CHANGE_REQUEST file {file} HEADER = change",
        "no header in _CHANGE_REQUEST file {file} HEADER = OLD " + meeting,
        "no header in _CHANGE_REQUEST file {file} HEADER = NEW " + meeting},
       1},
      {"\r\n" + good, {"no header in _CHANGE_REQUEST file {file} HEADER = "}, 1},
      {";change\r\nOLDX\r\n" + good, {"no 'old' record in _CHANGE_REQUEST file {file} = OLDX"}, 1},
      {";change\r\nOLD " + meeting + "\r\nnew " + meeting + "\r\n" + good,
       {"no 'new' record in _CHANGE_REQUEST file {file} = new " + meeting},
       1},
      {good + ";change", {"no 'old' record in _CHANGE_REQUEST file {file} = "}, 1},
      {good + ";change\r\nOLD " + meeting,
       {"no 'new' record in _CHANGE_REQUEST file {file} = "},
       1},
      {"", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Office office;
    std::string file = office.Put("Ann", "_CHANGE_REQUEST.TXT", c.content);

    EXPECT_TRUE(office.Send(file, office.ann));

    for (std::string line : c.logged) {
      // Puts the request's path where the placeholder stands; six is the length of "{file}".
      line.replace(line.find("{file}"), 6, file);
      EXPECT_TRUE(office.Logged(line)) << line;
    }
    std::size_t lines =
        testing_support::ReadLines(office.install.UserFile("Bob", "_4CLIENT.CHANGE")).size();
    // Each group passed on adds three lines to Bob's file; the empty request passes and adds none.
    EXPECT_EQ(lines, 3u * c.groupsPassed);
  }
}

TEST(ChangeRequest, RecordsArePassedOnAsTheServerFormatsThem) {
  struct Case {
    std::string line;
    std::string formatted;
  };
  const std::string action = kClientText + "Bob";
  const std::vector<std::string> shortRecord = {"EV1", "20240105", "REF", "1000", "60", action};
  std::vector<std::string> padded = shortRecord;
  // Fifteen fields, the count that RecordLine writes, the added ones empty.
  padded.resize(15);
  // The server rewrites records rather than copying them: an over-long length becomes "30", and
  // fields that are missing are written empty.
  const Case cases[] = {
      // An over-long length becomes "30".
      {RecordLine(action, "20240105", "1000", "12345"),
       RecordLine(action, "20240105", "1000", "30")},
      // Fields the line does not supply are written empty.
      {FieldLine(shortRecord), FieldLine(padded)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Office office;
    std::string file = office.Put("Ann", "_CHANGE_REQUEST.TXT", ChangeGroup(c.line, c.line));

    EXPECT_TRUE(office.Send(file, office.ann));

    EXPECT_EQ(office.Answer("Bob", "_4CLIENT.CHANGE"),
              "; CHANGE REQUEST BY Ann\r\nOLD " + c.formatted + "\r\nNEW " + c.formatted + "\r\n");
  }
}

// ---- meeting invitations -----------------------------------------------------

TEST(AddRequest, PassesTheRecordLineOnUnchanged) {
  Office office;
  // Not a well-formed record: it is not parsed, so it arrives as sent.
  const std::string record = FieldLine({"EV9", "20240105", "", "1000", "99999"}) + "notes  ";
  std::string file = office.Put("Ann", "ADD.TXT", "Bob" + kSep + record + "\r\n");

  EXPECT_TRUE(office.Send(file, office.ann));

  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.ADD"), "000" + record + "\r\n");
  // An invitation's confirmation goes into the same ".OK" file that changes use.
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.CHANGE.OK"), "requested by Ann\r\n");
  EXPECT_FALSE(office.Has("Ann", "ADD.TXT"));
  EXPECT_FALSE(office.Has("Ann", "ADD.TXT.OK"));
}

TEST(AddRequest, TwoInvitationsAreBothKeptAndTheLaterSenderConfirmed) {
  Office office;
  const std::string first = RecordLine("first"), second = RecordLine("second");
  std::string fromAnn = office.Put("Ann", "ADD.TXT", "Bob" + kSep + first + "\r\n");
  std::string fromCy = office.Put("Cy", "ADD.TXT", "Bob" + kSep + second + "\r\n");

  EXPECT_TRUE(office.Send(fromAnn, office.ann));
  EXPECT_TRUE(office.Send(fromCy, office.cy));

  // Invitations from two senders are appended in the order they were passed on; the confirmation
  // is rewritten and names only the later sender.
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.ADD"), "000" + first + "\r\n000" + second + "\r\n");
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.CHANGE.OK"), "requested by Cy\r\n");
}

TEST(AddRequest, EachLineIsOneInvitationAndABadLineStopsNothing) {
  Office office;
  const std::string record = RecordLine("meet");
  // A line without a separator is logged, and blank and space-only lines are skipped silently. Zed
  // is unknown, bob is found in Bob's folder, and Ann invites herself.
  std::string file = office.Put("Ann", "ADD.TXT",
                                "no user here\r\n"
                                "\r\n"
                                "   \r\n"
                                "Zed" +
                                    kSep + record +
                                    "\r\n"
                                    "bob" +
                                    kSep + record +
                                    "\r\n"
                                    "Ann" +
                                    kSep + record + "\r\n");

  EXPECT_TRUE(office.Send(file, office.ann));

  EXPECT_TRUE(office.Logged("ADD request line names no user in " + file + " = no user here"));
  EXPECT_TRUE(office.Logged(
      "Invalid user name requested by client Zed - we should let them know by putting a "
      "response file"));
  // Unlike a change attendee, an invitee's name is logged as written, not upper-cased.
  EXPECT_EQ(office.Named("svr_req.log", 1), std::vector<std::string>{"The user ZedDoes not exist"});
  EXPECT_FALSE(Exists(office.install.usersPath + "Zed"));
  // Found in any case, and the sender invites itself like anyone else.
  EXPECT_EQ(office.Answer("Bob", "_4CLIENT.ADD"), "000" + record + "\r\n");
  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.ADD"), "000" + record + "\r\n");
  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.CHANGE.OK"), "requested by Ann\r\n");
  EXPECT_FALSE(Exists(office.install.usersPath + "bob"));
}

// ---- messages ----------------------------------------------------------------

TEST(MessageRequest, ReachesKnownRecipientsAndNamesTheLastInTheLog) {
  Office office;
  office.Put("Ann", "_4CLIENT.MESSAGE.OK", "done \r\n");
  // A trailing backslash on a name is dropped; lines after the third are not read.
  std::string file =
      office.Put("Cy", "MESSAGE.TXT", "Ann\\, Bobby\r\nSubject line\r\nHello there\r\nignored\r\n");
  office.Put("Cy", "MESSAGE.TXT.OK", "");

  // Cy's request reaches Ann; Ann's confirmation, already there, is kept and not doubled.
  EXPECT_TRUE(office.Send(file, office.cy));

  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.MESSAGE"), "Subject line\r\nCy\r\nHello there\r\n");
  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.MESSAGE.OK"), "done \r\n");
  EXPECT_TRUE(office.Logged("ERROR - user sent message to dummy user 'Bobby'"));
  EXPECT_FALSE(Exists(office.install.usersPath + "Bobby"));
  // One line, with format 3, naming Bobby: he is the last name in the list even though he is
  // unknown.
  EXPECT_EQ(office.Named("client_msg.log", 3),
            std::vector<std::string>{"Subject line ; Cy ; sent message to Bobby ; Hello there"});
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(Exists(file + ".OK"));
}

TEST(MessageRequest, AppendsToMessagesNotYetCollected) {
  Office office;
  for (const char* text : {"one", "two"}) {
    // Each message is sent as its own request with its own confirmation.
    std::string file = office.Put("Cy", "MESSAGE.TXT", std::string("Ann\r\nS\r\n") + text + "\r\n");
    EXPECT_TRUE(office.Send(file, office.cy));
  }
  // Both messages are appended to Ann's uncollected file, while the confirmation holds "done "
  // only once.
  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.MESSAGE"), "S\r\nCy\r\none\r\nS\r\nCy\r\ntwo\r\n");
  EXPECT_EQ(office.Answer("Ann", "_4CLIENT.MESSAGE.OK"), "done \r\n");
}

TEST(MessageRequest, WithoutRecipientsOrTextItIsDropped) {
  // Empty text, spaces only, no text line, recipients alone, blank recipients and an empty file
  // each end the request as handled, with nothing written.
  for (const char* content : {"Ann\r\nSubject\r\n\r\n", "Ann\r\nSubject\r\n   \r\n",
                              "Ann\r\nSubject\r\n", "Ann", "  \r\nSubject\r\nHello\r\n", ""}) {
    SCOPED_TRACE(content);
    Office office;
    office.Put("Ann", "_4CLIENT.MESSAGE.OK", "done \r\n");
    std::string file = office.Put("Cy", "MESSAGE.TXT", content);
    office.Put("Cy", "MESSAGE.TXT.OK", "");

    // Still true: such a request counts as passed on and is removed.
    EXPECT_TRUE(office.Send(file, office.cy));

    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(file + ".OK"));
    EXPECT_FALSE(office.Has("Ann", "_4CLIENT.MESSAGE"));
    EXPECT_EQ(office.Answer("Ann", "_4CLIENT.MESSAGE.OK"), "done \r\n");
    EXPECT_TRUE(office.Named("client_msg.log", 3).empty());
  }
}

// ---- names that are not plain names ----------------------------------------------

enum class Kind { Change, Add, Message };

// Every file and folder below the program folder, with the files' contents.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by normalised path, with "<folder>" for folders, so comparing two snapshots compares
  // both the tree and every file's content.
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    tree[entry.path().lexically_normal().string()] =
        entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  return tree;
}

TEST(RequestNames, ANameThatIsNotPlainIsAnUnknownUserAndTouchesNoFile) {
  struct Case {
    Kind kind;
    std::string name;   // as the request holds it
    std::string shown;  // as the log lines show it
  };
  // A change upper-cases its names, and a message drops a trailing backslash, so "\\" shows as an
  // empty name for a message.
  const Case cases[] = {
      {Kind::Change, "../x", "../X"}, {Kind::Change, "a/b", "A/B"}, {Kind::Change, "..", ".."},
      {Kind::Change, "\\", "\\"},     {Kind::Add, "../x", "../x"},  {Kind::Add, "a/b", "a/b"},
      {Kind::Add, "..", ".."},        {Kind::Add, "", ""},          {Kind::Message, "../x", "../x"},
      {Kind::Message, "a/b", "a/b"},  {Kind::Message, "..", ".."},  {Kind::Message, "\\", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Office office;
    const std::string clients = office.install.program / "clients/";
    const std::string users = office.install.usersPath;
    // Answer files where the names would lead: above the users folder, in it,
    // and in a folder below it.
    for (const std::string& folder : {clients, clients + "x/", users, users + "a/b/"}) {
      std::filesystem::create_directories(folder);
      for (const char* name : {"_4CLIENT.CHANGE.OK", "_4CLIENT.MESSAGE.OK"})
        WriteFile(folder + name, "earlier answer\r\n");
    }
    // An earlier answer file whose name begins with a backslash, in the users folder, for the case
    // named "\\".
    WriteFile(users + "\\_4CLIENT.CHANGE.OK", "earlier answer\r\n");
    std::string request;
    switch (c.kind) {
      case Kind::Change:
        request = office.Put("Ann", "_CHANGE_REQUEST.TXT",
                             ChangeGroup(RecordLine(kClientText + c.name), RecordLine("")));
        break;
      case Kind::Add:
        request = office.Put("Ann", "ADD.TXT", c.name + kSep + RecordLine("") + "\r\n");
        break;
      case Kind::Message:
        request = office.Put("Ann", "MESSAGE.TXT", c.name + "\r\nSubject\r\nHello\r\n");
        office.Put("Ann", "MESSAGE.TXT.OK", "");
        break;
    }
    auto before = Snapshot(office.install.program.path());
    // Passing the request on removes it and its ".OK", so they are left out of both snapshots.
    for (const auto& gone : {request, request + ".OK"})
      before.erase(std::filesystem::path(gone).lexically_normal().string());

    EXPECT_TRUE(office.Send(request, office.ann));
    auto after = Snapshot(office.install.program.path());
    for (const auto& gone : {request, request + ".OK"})
      after.erase(std::filesystem::path(gone).lexically_normal().string());
    // Apart from those, the tree must be the same byte for byte: no answer file was created or
    // appended anywhere.
    EXPECT_EQ(after, before);
    // A message has no request-log line, only its own error line.
    if (c.kind == Kind::Message) {
      EXPECT_TRUE(office.Logged("ERROR - user sent message to dummy user '" + c.shown + "'"));
      continue;
    }
    EXPECT_TRUE(office.Logged("Invalid user name requested by client " + c.shown +
                              " - we should let them know by putting a response file"));
    EXPECT_EQ(office.Named("svr_req.log", 1),
              std::vector<std::string>{"The user " + c.shown + "Does not exist"});
    if (c.kind == Kind::Change) {
      EXPECT_TRUE(
          office.Listed("Ann requesting changes but user '" + c.shown + "' does not exist"));
    }
  }
}

// ---- requests that cannot be read yet ----------------------------------------------

TEST(RequestReading, ARequestHeldByAnotherProgramIsKeptForALaterScan) {
  for (Kind kind : {Kind::Change, Kind::Add, Kind::Message}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Office office;
    std::string name, content, answer;
    switch (kind) {
      case Kind::Change:
        name = "_CHANGE_REQUEST.TXT";
        content = ChangeGroup(RecordLine(kClientText + "Bob"), RecordLine(kClientText + "Bob"));
        answer = "_4CLIENT.CHANGE";
        break;
      case Kind::Add:
        name = "ADD.TXT";
        content = "Bob" + kSep + RecordLine("") + "\r\n";
        answer = "_4CLIENT.ADD";
        break;
      case Kind::Message:
        name = "MESSAGE.TXT";
        content = "Bob\r\nSubject\r\nHello\r\n";
        answer = "_4CLIENT.MESSAGE";
        break;
    }
    const std::string file = office.install.UserFile("Ann", name);
    office.Put("Ann", name + ".OK", "");
    auto handle = [&] { return office.Send(file, office.ann); };
    platform::LockedFile writer;
    platform::IoError error;
    // The writer holds the request open for writing, under a lock, while the server tries it.
    ASSERT_TRUE(writer.Open(file, platform::OpenMode::Write, error));
    ASSERT_TRUE(writer.Write(content, error));

    // While the lock is held the request is not passed on; it and its ".OK" stay where they are
    // for a later attempt.
    EXPECT_FALSE(handle());
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(Exists(file + ".OK"));
    EXPECT_FALSE(office.Has("Bob", answer));

    writer.Close();
    // Once the writer has closed, the same request passes on.
    EXPECT_TRUE(handle());
    EXPECT_TRUE(office.Has("Bob", answer));
  }
}

// ---- answers that cannot all be written ---------------------------------------

// A request to Bob and Cy: its name, content, and the answer and
// confirmation files it writes.
struct ToBobAndCy {
  std::string name, content, answerFile, confirmationFile, answer, confirmation;
};

ToBobAndCy RequestOfKind(Kind kind) {
  const std::string meeting = RecordLine(kClientText + "Bob, Cy");
  switch (kind) {
    case Kind::Change:
      return {"_CHANGE_REQUEST.TXT",
              ChangeGroup(meeting, meeting),
              "_4CLIENT.CHANGE",
              "_4CLIENT.CHANGE.OK",
              "; CHANGE REQUEST BY Ann\r\nOLD " + meeting + "\r\nNEW " + meeting + "\r\n",
              "requested by Ann\r\n"};
    case Kind::Add:
      return {"ADD.TXT",
              "Bob" + kSep + meeting + "\r\nCy" + kSep + meeting + "\r\n",
              "_4CLIENT.ADD",
              "_4CLIENT.CHANGE.OK",
              "000" + meeting + "\r\n",
              "requested by Ann\r\n"};
    case Kind::Message:
      break;
  }
  // The Message case leaves the switch and is returned here.
  return {"MESSAGE.TXT",         "Bob, Cy\r\nSubject\r\nHello\r\n", "_4CLIENT.MESSAGE",
          "_4CLIENT.MESSAGE.OK", "Subject\r\nAnn\r\nHello\r\n",     "done \r\n"};
}

// A request whose answer to one user cannot be written is kept with its
// ".OK" and passed on again after the pause, until that user's answer is
// written: the users answered before get nothing twice, and nobody gets
// part of a line.
TEST(AnswersKept, ARequestIsKeptUntilEveryAnswerIsWrittenAndNobodyGetsItTwice) {
  // 64 KiB in Bob's file before the disk fills.
  constexpr std::int64_t kNearlyFull = 64 << 10;
  struct Way {
    const char* what;
    std::int64_t bobsSize;  // of Bob's answers file, not yet collected
    bool diskFull;          // the disk fills part-way through Bob's answer
    bool kept;
  } ways[] = {
      {"Bob's answers a byte below the limit", platform::kLargestClientFile - 1, false, false},
      {"Bob's answers at the limit", platform::kLargestClientFile, false, true},
      {"Bob's answers past the limit", platform::kLargestClientFile + 1, false, true},
      {"a full disk cuts Bob's answer short", kNearlyFull, true, true},
  };
  for (Kind kind : {Kind::Change, Kind::Add, Kind::Message}) {
    const ToBobAndCy request = RequestOfKind(kind);
    for (const Way& way : ways) {
      SCOPED_TRACE(request.name + ", " + way.what);
      Office office;
      const std::string file = office.Put("Ann", request.name, request.content);
      const std::string bobs = office.install.UserFile("Bob", request.answerFile);
      WriteFile(bobs, "");
      // Grows Bob's file with zero bytes to the chosen size, as answers not yet collected would.
      std::filesystem::resize_file(bobs, static_cast<std::uintmax_t>(way.bobsSize));
      auto passOn = [&] {
        office.install.Later();
        return office.install.server.ProcessRequest(file + ".OK", office.ann).done();
      };
      WriteFile(file + ".OK", "");
      bool first, again = false;
      {
        std::optional<FullDisk> full;
        // The limit allows 8 bytes beyond Bob's file, fewer than any of these answers, so Bob's
        // answer is cut short.
        if (way.diskFull) full.emplace(static_cast<rlim_t>(way.bobsSize) + 8);
        first = passOn();
        // The second attempt meets the same limit or full disk and must fail again.
        if (way.kept) again = passOn();
      }
      if (!way.kept) {
        EXPECT_TRUE(first);
        // Below the limit the whole answer is appended, even though the file then passes the
        // limit.
        EXPECT_EQ(std::filesystem::file_size(bobs),
                  static_cast<std::uintmax_t>(way.bobsSize) + request.answer.size());
        continue;
      }
      EXPECT_FALSE(first);
      EXPECT_FALSE(again);
      EXPECT_EQ(ReadFile(file), request.content) << "the request was not kept";
      EXPECT_TRUE(Exists(file + ".OK"));
      // A cut-short write must not be left in Bob's file.
      EXPECT_EQ(std::filesystem::file_size(bobs), static_cast<std::uintmax_t>(way.bobsSize))
          << "Bob's answers grew";
      EXPECT_FALSE(office.Has("Bob", request.confirmationFile));
      // Cy is answered on the first attempt while Bob's answer still fails.
      EXPECT_EQ(office.Answer("Cy", request.answerFile), request.answer);
      EXPECT_EQ(office.Answer("Cy", request.confirmationFile), request.confirmation);
      // (The name of a change's attendee is upper-cased on its way into the path.)
      EXPECT_TRUE(office.install.log.contains(request.answerFile + " - File too large"));
      // Nothing is logged as sent while Bob is still unanswered.
      EXPECT_TRUE(office.Named("client_msg.log", 3).empty()) << "logged as sent";

      // With Bob's file gone the third attempt succeeds, and Cy's unchanged file shows that the
      // users reached before are remembered.
      std::filesystem::remove(bobs);  // collected by Bob's client
      EXPECT_TRUE(passOn());
      EXPECT_EQ(office.Answer("Bob", request.answerFile), request.answer);
      EXPECT_EQ(office.Answer("Bob", request.confirmationFile), request.confirmation);
      EXPECT_EQ(office.Answer("Cy", request.answerFile), request.answer) << "Cy got it twice";
      EXPECT_FALSE(Exists(file) || Exists(file + ".OK"));
      if (kind == Kind::Message) {
        // Logged as sent exactly once, on the attempt that reached everyone.
        EXPECT_EQ(office.Named("client_msg.log", 3).size(), 1u);
      }
    }
  }
}

// A request at its size limit is passed on; one byte more and it is kept, not
// even taken up, and tried again later.
TEST(RequestReading, ARequestOverItsLimitIsKeptWithoutBeingTakenUp) {
  // The padding changes no answer: blank lines in an invitation are skipped, and a message reads
  // only its first three lines.
  for (Kind kind : {Kind::Add, Kind::Message}) {
    const ToBobAndCy request = RequestOfKind(kind);
    for (std::int64_t size : {kLargestRequestFile, kLargestRequestFile + 1}) {
      SCOPED_TRACE(request.name + " of " + std::to_string(size) + " bytes");
      Office office;
      // Blank lines pad an invitation; further lines a message.
      std::string content = request.content;
      // Pads with newlines to exactly size bytes.
      content += std::string(static_cast<std::size_t>(size) - content.size(), '\n');
      const std::string file = office.Put("Ann", request.name, content);
      WriteFile(file + ".OK", "");
      const RequestOutcome outcome = office.install.server.ProcessRequest(file + ".OK", office.ann);
      const bool passed = outcome.done();
      EXPECT_EQ(passed, size <= kLargestRequestFile);
      // Kept means that both the request and its ".OK" are still there.
      EXPECT_EQ(Exists(file) && Exists(file + ".OK"), !passed);
      EXPECT_EQ(office.Answer("Bob", request.answerFile), passed ? request.answer : "");
      if (!passed) {
        EXPECT_EQ(ReadFile(file), content);
        // The size is checked before the request is taken, so the failure reads "Cannot read" with
        // the file's own name.
        EXPECT_EQ(outcome.line, "Cannot read " + file + " of Ann - File too large");
      }
    }
  }
}

}  // namespace
