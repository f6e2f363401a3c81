/*
 * Tests for cUsers run against a temporary installation: each UsersTest makes a program folder
 * holding a settings file and a data folder, then checks what loading, saving, lookups, import and
 * automatic creation leave in the collection, on disk, in the recording log and in the scripted
 * dialogs. Load writes users.txt first and only then calls init and LoadFromDisk, the order every
 * loading test relies on. Answers and input for a dialog are queued before the call that asks for
 * them. The count of recorded messages is the usual proof that a warning was shown once and no
 * more.
 */
#include "users/cusers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/settings_access.h"
#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/network.h"
#include "platform/test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Character 31, the separator that ends each field of a users.txt line; it is passed to
// ImportFieldsFromTextLine and FormatAsText so that a user's record can be compared with a line
// FieldLine builds.
const std::string kSep(1, '\x1f');

// The header line with the same 25 names as kUsersHeader, in the same order, so a test can check
// that a saved file starts with it and that loading skips it.
std::string HeaderLine() {
  return FieldLine(
      {"HDR2",           "DisplayName", "Logon",           "Password",       "LocalPath",
       "NetPath",        "serverPath",  "Location",        "Comments",       "RealName",
       "JobTitle",       "LevelJob",    "LevelData",       "PCName",         "PCSpeed",
       "Phone",          "Email",       "rightsActive",    "rightsMeetings", "rightsTasks",
       "rightsMessages", "rightsAdmin", "rightsSecretary", "rightsMisc",     "groups"});
}

// Display names from position 1 upward, so a comparison shows both which lines became users and in
// what order.
std::vector<std::string> Names(const cUsers& users) {
  std::vector<std::string> names;
  for (const auto& user : users.NewEnum()) names.push_back(user->DisplayName);
  return names;
}

// An installation: a program folder with its settings file, and a data folder.
class UsersTest : public ::testing::Test {
 protected:
  // The settings give the data path, the clients root, the users folder with its trailing slash
  // and a default local path. The expected NetPath, serverPath and LocalPath of imported users are
  // built from these values.
  UsersTest() {
    std::filesystem::create_directories(program / "data");
    const std::string ini = program / "netServer.ini";
    WriteIniValue("server", "dataPath", data, ini);
    WriteIniValue("server", "ClientRootDataPath", program / "clients", ini);
    WriteIniValue("network", "userPath", program / "clients/users/", ini);
    WriteIniValue("client", "DefaultLocalPath", "C:\\Program Files\\Orvanta\\", ini);
  }
  // A database with the given user lines, loaded.
  void Load(const std::string& content, bool warnings = false) {
    // The file is written before init so that init finds a database and adds no default user.
    // LoadFromDisk then replaces what the collection held, which lets one test call Load several
    // times.
    WriteFile(data + "users.txt", content);
    users.init(data);
    users.LoadFromDisk(warnings);
  }

  testing_support::InstalledProgram program;
  const std::string data = program / "data/";
  // Collects log lines, which tests count or search for warnings.
  RecordingLog log;
  // Records message boxes and input boxes and hands out queued answers. scope is declared after
  // it, so it is built after dialogs and destroyed before them.
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  cUsers users;
};

// The folder is given without a trailing slash, yet GetPath returns data, which ends in "/", and
// the file name is that folder plus users.txt.
TEST_F(UsersTest, InitFindsTheDatabaseInTheGivenFolder) {
  WriteFile(data + "users.txt", HeaderLine());
  users.init(program / "data");
  EXPECT_EQ(users.GetPath(), data);
  EXPECT_EQ(users.Filename(), data + "users.txt");
  EXPECT_EQ(users.Count(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

// With no users.txt, init adds one default user and logs one line but writes no file. LoadFromDisk
// on the missing file then leaves the collection empty.
TEST_F(UsersTest, InitWithoutADatabaseAddsADefaultUserThatLoadingClears) {
  users.init(data);
  ASSERT_EQ(users.Count(), 1);
  const cUser& admin = *users.Item(1);
  EXPECT_EQ(admin.UserID, "U01");
  EXPECT_EQ(admin.Password, "wosk");
  EXPECT_EQ(admin.serverPath, "N:\\");
  EXPECT_EQ(admin.location, "server room");
  EXPECT_EQ(admin.NetPath, program.path());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FALSE(testing_support::Exists(data + "users.txt"));
  users.LoadFromDisk(false);
  EXPECT_EQ(users.Count(), 0);
}

// An empty folder falls back to the settings' userPath, which is created here so that it exists.
TEST_F(UsersTest, InitWithAnEmptyFolderUsesTheUsersFolderOfTheSettings) {
  std::filesystem::create_directories(program / "clients/users");
  users.init("");
  EXPECT_EQ(users.Filename(), program / "clients/users/users.txt");
}

// With userPath blank, init logs a warning, falls back to the program folder as its path, shows
// two messages and leaves Filename empty. A folder that does not exist also leaves Filename empty.
TEST_F(UsersTest, InitWithAnInvalidFolderSaysSoAndHasNoFile) {
  WriteIniValue("network", "userPath", "", program / "netServer.ini");
  users.init("");
  EXPECT_TRUE(log.contains("WARNING - No userpath in the inifile"));
  EXPECT_EQ(users.Filename(), "");
  EXPECT_EQ(users.GetPath(), program.path());
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text,
            "User path invalid - using default path of " + program.path());
  EXPECT_EQ(dialogs.messages[1].title, "No Users Path");
  EXPECT_EQ(dialogs.messages[1].text,
            "The users dataPath is invalid - you need to run server setup");

  users.init(program / "missing");
  EXPECT_EQ(users.Filename(), "");
}

// Round trip: the saved file starts with the header and CR LF, the users load back in the same
// order, and a second save is byte for byte the same. LevelJob given as the number 3 reads back as
// "3", and groups "Everyone, " reads back as "Everyone".
TEST_F(UsersTest, ASavedDatabaseReadsBackIdentically) {
  users.init(data);
  users.LoadFromDisk(false);
  users.AddDefault("U01", "Ann", "N:\\users\\Ann\\", "C:\\Orvanta\\", "ann", "pw",
                   program / "clients/users/Ann/", "Room 1", "first user", "");
  users.AddAllDetails("U02", "Bob", "N:\\users\\Bob\\", "C:\\Orvanta\\", "bob", "pw2", "/srv/Bob/",
                      "Room 2", "", "Robert", "Clerk", 3, 7, "PC2", "20", "555", "b@x", "1", "0",
                      "1", "0", "1", "0", "1", "Everyone, ", "");
  users.SaveToDisk("");
  const std::string saved = ReadFile(data + "users.txt");
  // The length covers the header plus the two characters CR and LF.
  EXPECT_EQ(saved.substr(0, HeaderLine().size() + 2), HeaderLine() + "\r\n");

  cUsers reloaded;
  reloaded.init(data);
  reloaded.LoadFromDisk(true);
  EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(reloaded.Item(2)->LevelJob, "3");
  EXPECT_EQ(reloaded.Item(1)->groups, "Everyone");
  reloaded.SaveToDisk("");
  EXPECT_EQ(ReadFile(data + "users.txt"), saved);
  EXPECT_TRUE(dialogs.messages.empty());
}

// The comments box has no limit; a record far longer than any old line limit
// keeps its user and every field.
TEST_F(UsersTest, ALongRecordLoadsAndSavesWhole) {
  users.init(data);
  users.LoadFromDisk(false);
  std::vector<std::string> fields;
  // Fields f1 to f25. Index 8, the comments field, becomes 40000 'c' characters plus " end", so
  // the line is over 40000 characters long.
  for (int i = 1; i <= cUser::kFieldCount; ++i) fields.push_back("f" + std::to_string(i));
  fields[8] = std::string(40000, 'c') + " end";
  auto user = std::make_unique<cUser>();
  // The user is built from the line itself, so every field, including the user ID f1, comes from
  // FieldLine. Adding it with key "" stores it with no key.
  user->ImportFieldsFromTextLine(FieldLine(fields), kSep);
  users.Add(std::move(user), "");
  users.AddDefault("U02", "Bob", "", "", "bob", "pw", "", "", "", "");
  users.SaveToDisk("");
  const std::string saved = ReadFile(data + "users.txt");

  cUsers reloaded;
  reloaded.init(data);
  reloaded.LoadFromDisk(true);
  ASSERT_EQ(reloaded.Count(), 2);
  // EXPECT_TRUE with a streamed message is used so that a failure prints only the length and the
  // user ID, not two 40000-character strings.
  EXPECT_TRUE(reloaded.Item(1)->FormatAsText(kSep) == FieldLine(fields))
      << "the long record came back as " << reloaded.Item(1)->FormatAsText(kSep).size()
      << " characters with user ID '" << reloaded.Item(1)->UserID << "'";
  EXPECT_EQ(reloaded.Item(2)->DisplayName, "Bob");
  reloaded.SaveToDisk("");
  EXPECT_EQ(ReadFile(data + "users.txt"), saved);
  EXPECT_TRUE(dialogs.messages.empty());
}

// Lines with no header line are the old format: both users still load, and one message, not one
// per line, tells of the conversion.
TEST_F(UsersTest, OldFormatIsReadWithOneConversionMessage) {
  Load(FieldLine({"U01", "Ann"}) + "\r\n" + FieldLine({"U02", "Bob"}) + "\r\n");
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Ann", "Bob"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Converting old user database to new format");
}

// The header line, a line beginning "HDR junk", an empty line and an all-blank line are all
// skipped, and none of them shows a message.
TEST_F(UsersTest, BlankAndHeaderLinesAreSkippedWhereverTheyStand) {
  Load(HeaderLine() + "\r\n\r\n" + FieldLine({"U01", "Ann"}) + "\r\n   \r\nHDR junk\r\n" +
       FieldLine({"U02", "Bob"}));
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UsersTest, AwkwardFilesStillLoad) {
  // converts marks the cases that expect the conversion message; an empty file has no header, so
  // it counts as old format. A last line cut short still becomes a user from what is left. The
  // binary name is built with length 4 so that its NUL byte is kept.
  struct Case {
    std::string name, content;
    std::vector<std::string> names;
    bool converts;
  } cases[] = {
      {"empty", "", {}, true},
      {"LF ends", HeaderLine() + "\n" + FieldLine({"U01", "Ann"}) + "\n", {"Ann"}, false},
      {"CR ends",
       HeaderLine() + "\r" + FieldLine({"U01", "Ann"}) + "\r" + FieldLine({"U02", "Bob"}) + "\r",
       {"Ann", "Bob"},
       false},
      {"byte order mark",
       "\xEF\xBB\xBF" + HeaderLine() + "\r\n" + FieldLine({"U01", "Ann"}),
       {"Ann"},
       false},
      {"truncated mid-line",
       HeaderLine() + "\r\n" + FieldLine({"U01", "Ann"}) + "\r\nU02\x1f" + "Bo",
       {"Ann", "Bo"},
       false},
      {"binary",
       HeaderLine() + "\r\nU01\x1f" + std::string("B\0b\xff", 4) + "\x1f\r\n",
       {std::string("B\0b\xff", 4)},
       false},
  };
  // Each case reloads into the same collection, so the names check also shows that loading drops
  // earlier users. Messages are cleared for each case so that the counts don't add up across
  // cases.
  for (const auto& c : cases) {
    dialogs.messages.clear();
    Load(c.content);
    EXPECT_EQ(Names(users), c.names) << c.name;
    EXPECT_EQ(dialogs.messages.size(), c.converts ? 1u : 0u) << c.name;
  }
  // The byte-order-mark case leaves a log line that names it.
  EXPECT_TRUE(log.contains("byte order mark"));
}

// A CR inside a field does not split its line into users that were never
// made: the user is read whole, and the load says so once.
TEST_F(UsersTest, ACarriageReturnInsideAFieldKeepsItsLineWhole) {
  // Ann's CR is in her comments and Bob's is in his display name. If a CR split lines, the "U09"
  // after Bob's CR would look like the start of a new user.
  Load(HeaderLine() + "\r\n" +
       FieldLine({"U01", "Ann", "ann", "pw", "", "", "", "Room 1", "first\rsecond"}) + "\r\n" +
       FieldLine({"U02", "Bob\rU09", "bob"}) + "\r\n" + FieldLine({"U03", "Cy"}) + "\r\n");
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Ann", "Bob\rU09", "Cy"}));
  EXPECT_EQ(users.Item(1)->comments, "first\rsecond");
  EXPECT_EQ(users.Item(2)->Logon, "bob");
  // Exactly one log line mentions the carriage return, however many users have one, and it names
  // each of them as ID and display name.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) {
                            return line.find("carriage return") != std::string::npos;
                          }),
            1);
  EXPECT_TRUE(log.contains("WARNING - the users database " + data +
                           "users.txt has 2 users with a carriage return inside a field; each is "
                           "read as one user: U01 Ann, U02 Bob\rU09"));
  EXPECT_TRUE(dialogs.messages.empty());

  // Saved, the break becomes a blank, as a typed one does.
  users.SaveToDisk("");
  // On save each CR became a blank, so the reloaded name and comments have spaces where the breaks
  // were.
  cUsers reloaded;
  reloaded.init(data);
  reloaded.LoadFromDisk(true);
  EXPECT_EQ(Names(reloaded), (std::vector<std::string>{"Ann", "Bob U09", "Cy"}));
  EXPECT_EQ(reloaded.Item(1)->comments, "first second");
}

// With warnings on, a line with no user ID asks Yes/No/Cancel. Yes stops loading there, which
// keeps only Ann; Cancel keeps the user with no ID and goes on to Cy. With warnings off nothing is
// asked and all three users load.
TEST_F(UsersTest, AMissingUserIdAsksWhetherToGoOn) {
  const std::string content = HeaderLine() + "\r\n" + FieldLine({"U01", "Ann"}) + "\r\n" +
                              FieldLine({"", "NoId"}) + "\r\n" + FieldLine({"U03", "Cy"}) + "\r\n";
  dialogs.QueueAnswer(platform::Answer::Yes);
  Load(content, true);
  EXPECT_EQ(Names(users), std::vector<std::string>{"Ann"});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Missing Info in USERS.TXT File");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::YesNoCancel);
  // The first 49 characters are the warning, CR LF, and the first letter of the text that follows.
  EXPECT_EQ(dialogs.messages[0].text.substr(0, 49),
            "WARNING - there is no UserId for the user NoId\r\nD");

  dialogs.QueueAnswer(platform::Answer::Cancel);
  Load(content, true);
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Ann", "NoId", "Cy"}));

  dialogs.messages.clear();
  Load(content, false);
  EXPECT_EQ(users.Count(), 3);
  EXPECT_TRUE(dialogs.messages.empty());
}

// A display name that cannot be a folder still loads, but it is marked as not plain and named in a
// log warning.
TEST_F(UsersTest, AStoredUserWhoseNameCannotBeAFolderLoadsWithAWarning) {
  Load(HeaderLine() + "\r\n" + FieldLine({"U01", "../etc"}) + "\r\n");
  ASSERT_EQ(users.Count(), 1);
  EXPECT_FALSE(users.Item(1)->hasPlainDisplayName());
  EXPECT_TRUE(log.contains("WARNING - user U01 has the display name '../etc'"));
}

// With no file name set and none given, the save shows one message and logs one line. A path whose
// folder is missing shows "Cant Save the file" with that path.
TEST_F(UsersTest, SavingWithoutAFileNameReportsOnceAndWritesNothing) {
  users.SaveToDisk("");
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(log.lines.size(), 1u);

  dialogs.messages.clear();
  users.AddDefault("U01", "Ann", "", "", "", "", "", "", "", "");
  users.AddDefault("U02", "Bob", "", "", "", "", "", "", "", "");
  users.SaveToDisk(program / "no-folder/users.txt");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Cant Save the file " + (program / "no-folder/users.txt"));
}

TEST_F(UsersTest, LookupsCountsAndLists) {
  users.AddDefault("U01", "Ann", "", "", "", "", "", "", "", "");
  users.AddDefault("U02", "Bob", "", "", "", "", "", "", "", "key-b");
  users.Item(1)->status = "LOGGED ON 09:15:02";
  // A status of three blanks counts as blank, so only Ann is active.
  users.Item(2)->status = "   ";
  EXPECT_EQ(users.CountActive(), 1);
  EXPECT_EQ(users.GetIdFromName("Bob"), "U02");
  // Name lookup is case-sensitive: "bob" finds nothing.
  EXPECT_EQ(users.GetIdFromName("bob"), "");
  // The separator follows every name, the last one included.
  EXPECT_EQ(users.GetAllUsersAsText(","), "Ann,Bob,");
  EXPECT_EQ(users.Item("key-b")->DisplayName, "Bob");
  EXPECT_EQ(users.Item(3), nullptr);

  platform::MemoryList list;
  list.AddItem("stale");
  users.ListUsers(list);
  // ListUsers replaces the list's items, so "stale" is gone. Each item is the name, two spaces,
  // then the status, so Bob's three-blank status gives "Bob" followed by five spaces.
  EXPECT_EQ(list.items, (std::vector<std::string>{"Ann  LOGGED ON 09:15:02", "Bob     "}));
  platform::MemoryRows view;
  users.DisplayStatus(view);
  EXPECT_EQ(view.rows[0], (std::vector<std::string>{"Ann", "LOGGED ON 09:15:02"}));

  // The unknown position 7 and the unknown key are passed over. Removing by key and then by
  // position empties the collection.
  users.Remove(7);
  users.Remove("no-such-key");
  EXPECT_EQ(users.Count(), 2);
  users.Remove("key-b");
  users.Remove(1);
  EXPECT_EQ(users.Count(), 0);
}

class ImportTest : public UsersTest {
 protected:
  // Loads an empty database and adds the existing users with IDs U1, U2 and so on. It then writes
  // the names file at the path the input box offers by default and expects the import to report
  // true.
  void Import(const std::string& names, int existing) {
    users.init(data);
    users.LoadFromDisk(false);
    for (int i = 0; i < existing; ++i)
      users.AddDefault("U" + std::to_string(i + 1), "User" + std::to_string(i + 1), "", "", "", "",
                       "", "", "", "");
    WriteFile(data + "userlist.txt", names);
    EXPECT_TRUE(users.importUserList());
  }
};

// The empty line is skipped, and the three names are added after the two existing users as U03 to
// U05, numbered by position. Each name keeps its first letter upper-case and the rest lower-case,
// trailing blank included: "BOB SMITH " becomes "Bob smith ". That form also serves as logon,
// office location and folder name in NetPath and serverPath. Rights and groups stay empty.
TEST_F(ImportTest, NamesBecomeUsersWithNumberedIdsAndTheirFolders) {
  Import("ann\r\n\r\nBOB SMITH \r\ncarl\r\n", 2);
  ASSERT_EQ(users.Count(), 5);
  EXPECT_EQ(dialogs.inputBoxes.at(0).defaultText, data + "userlist.txt");
  EXPECT_EQ(dialogs.inputBoxes.at(0).title, "Import List of Users");
  const cUser& bob = *users.Item(4);
  EXPECT_EQ(users.Item(3)->UserID, "U03");
  EXPECT_EQ(bob.UserID, "U04");
  EXPECT_EQ(users.Item(5)->UserID, "U05");
  EXPECT_EQ(bob.DisplayName, "Bob smith ");
  EXPECT_EQ(bob.Logon, "Bob smith ");
  EXPECT_EQ(bob.Password, "tarnwick");
  EXPECT_EQ(bob.location, "Bob smith 's Office");
  EXPECT_EQ(bob.comments, "User imported from text file");
  EXPECT_EQ(bob.LocalPath, "C:\\Program Files\\Orvanta\\");
  EXPECT_EQ(bob.NetPath, (program / "clients/") + "Bob smith /");
  EXPECT_EQ(bob.serverPath, (program / "clients/users/") + "Bob smith /");
  EXPECT_EQ(bob.rightsActive, "");
  EXPECT_EQ(bob.groups, "");
}

// With 99 users the next ID has three digits, U100; two digits are only the minimum width.
TEST_F(ImportTest, TheHundredthUserIsU100) {
  Import("zed\r\n", 99);
  EXPECT_EQ(users.Item(100)->UserID, "U100");
}

// '../x' is refused with one message quoting it, and the valid name before it is kept.
TEST_F(ImportTest, NamesThatCannotBeFoldersAreRefused) {
  Import("ann\r\n../x\r\n", 0);
  EXPECT_EQ(Names(users), std::vector<std::string>{"Ann"});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].text.find("'../x'"), std::string::npos);
}

// A cancelled input box returns false with no message. A file that does not exist returns false
// after one message naming it.
TEST_F(ImportTest, CancelledOrMissingFileImportsNothing) {
  users.init(data);
  dialogs.QueueInput(std::nullopt);
  EXPECT_FALSE(users.importUserList());
  dialogs.QueueInput(program / "nothing.txt");
  EXPECT_FALSE(users.importUserList());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Cant find file to import");
  EXPECT_EQ(dialogs.messages[0].text, "The file does not exist - \r\n" + (program / "nothing.txt"));
}

// "bad\\name" is refused with one message. ann and BOB become Ann and Bob after the existing user,
// with IDs by position, real name and PC name set to the name, speed 15, and the rights listed
// below. The empty users.txt is a file, not a subfolder, and makes no user.
TEST_F(UsersTest, AutoCreateMakesAUserForEachSubfolder) {
  for (const char* name : {"ann", "BOB", "bad\\name"})
    std::filesystem::create_directories(program / "clients/users/" + name);
  WriteFile(program / "clients/users/users.txt", "");
  users.AddDefault("U01", "Existing", "", "", "", "", "", "", "", "");
  users.AutoCreate(program / "clients/users/");
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Existing", "Ann", "Bob"}));
  const cUser& ann = *users.Item(2);
  EXPECT_EQ(ann.UserID, "U02");
  EXPECT_EQ(ann.realName, "Ann");
  EXPECT_EQ(ann.pcName, "Ann");
  EXPECT_EQ(ann.PCSpeed, "15");
  EXPECT_EQ(ann.rightsActive, "1");
  EXPECT_EQ(ann.rightsTasks, "0");
  EXPECT_EQ(ann.rightsMisc, "");
  EXPECT_EQ(ann.comments, "User autocreated by scanning directories");
  EXPECT_EQ(dialogs.messages.size(), 1u);  // the refused name
}

// The fixture neighbourhood is read from indented text with a top entry, computers one level in
// and a share under PC7. Every entry goes to the list, computers as \\name and the share under its
// computer, but only the two computers become users. The neighbourhood is reset to nullptr
// afterwards.
TEST_F(UsersTest, AutoCreateByPcTakesComputersOnly) {
  WriteFile(program / "network.txt", "OFFICE\n  PC7\n    netserver\n  ann-laptop\n");
  auto fixture = platform::FixtureNeighbourhood(program / "network.txt");
  platform::SetNeighbourhood(fixture.get());
  platform::MemoryList shown;
  users.AutoCreateByPC("", shown);
  platform::SetNeighbourhood(nullptr);
  EXPECT_EQ(shown.items, (std::vector<std::string>{"OFFICE", "\\\\PC7", "\\\\PC7\\netserver",
                                                   "\\\\ann-laptop"}));
  EXPECT_EQ(Names(users), (std::vector<std::string>{"Pc7", "Ann-laptop"}));
  EXPECT_EQ(users.Item(1)->comments,
            "User autocreated by scanning PC's on Network which were turned on and had sharing "
            "enabled");
}

}  // namespace
