/*
 * Tests how the common location and reference lists and the users list reach each user folder
 * under a temporary installed program, and how the history window gets its text. The fixture
 * points gUserPath at the program's users folder and refreshes the confined folder, then undoes
 * both on teardown. CopyCommonFilesToUsers creates the data-folder masters when they are missing,
 * copies them to each user's folder and reports failures into a MemoryList. CopyUsersListToUsers
 * writes CUSERS.TXT in the data folder and hands that file to every folder: as the same file where
 * a link can be made, and as a copy where it cannot. Its failures go to the log, or to a teller
 * when one is given.
 */
#include "server/default_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/test_support.h"
#include "platform/files.h"
#include "platform/test_support.h"
#include "server/server_state.h"
#include "users/cusers.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Every name in a folder, dot names too, in byte order.
std::vector<std::string> AllNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // std::string compares by char value, so "USERS.TXT" sorts before "users.txt", and the result
  // compares with a literal vector whatever order the directory lists its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

class DefaultListsTest : public ::testing::Test {
 protected:
  DefaultListsTest() {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(program / "users");
    gUserPath = program / "users/";
    platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
  }
  ~DefaultListsTest() override {
    // Teardown undoes the constructor, so the next test starts with no user path confined.
    gUserPath.clear();
    platform::RefreshConfinedFolder();
  }
  // The ID is the name with a U in front, and the folder ends with a slash. withFolder false
  // leaves the folder absent, so every copy into it fails.
  cUser& AddUser(const std::string& name, bool withFolder = true) {
    const std::string folder = program / ("users/" + name + "/");
    if (withFolder) std::filesystem::create_directories(folder);
    return users.AddDefault("U" + name, name, "", "", "", "", folder, "", "", "");
  }

  testing_support::InstalledProgram program;
  // Members are built in declaration order, so program exists before this path is taken from it;
  // the trailing slash lets file names be appended directly.
  const std::string data = program / "data/";
  RecordingLog log;
  cUsers users;
  // Collects the error lines CopyCommonFilesToUsers reports for folders it cannot write.
  platform::MemoryList errors;
};

TEST_F(DefaultListsTest, MastersAreMadeWhenMissingAndCopiedToEveryUser) {
  AddUser("Ann");
  AddUser("Bob");
  // An empty result is what this run gives when nothing fails.
  EXPECT_EQ(CopyCommonFilesToUsers(errors, data, users), "");
  // The masters use CRLF line ends, and each user's copy must match them byte for byte.
  EXPECT_EQ(ReadFile(data + "common_locations.txt"),
            "Work Office\r\nHome Office\r\nOut of Office\r\nMeeting Room\r\nClients Office\r\n"
            "On the Road\r\nNot at Work\r\n");
  EXPECT_EQ(ReadFile(data + "common_references.txt"),
            "General Work\r\nPhone Call\r\nMeeting\r\nVisit\r\nAdmin\r\nProduction\r\n"
            "Development\r\nDocumentation\r\nSupport\r\nSales\r\nMarketing\r\n");
  for (const char* name : {"Ann", "Bob"}) {
    EXPECT_EQ(ReadFile(program / ("users/" + std::string(name) + "/common_locations.txt")),
              ReadFile(data + "common_locations.txt"));
    EXPECT_EQ(ReadFile(program / ("users/" + std::string(name) + "/common_references.txt")),
              ReadFile(data + "common_references.txt"));
  }
  EXPECT_TRUE(errors.items.empty());
}

TEST_F(DefaultListsTest, AnEditedMasterIsCopiedAsItIs) {
  AddUser("Ann");
  WriteFile(data + "common_locations.txt", "Head Office\r\nWarehouse\r\n");
  CopyCommonFilesToUsers(errors, data, users);
  // An existing master is neither reset to the defaults nor rewritten.
  EXPECT_EQ(ReadFile(data + "common_locations.txt"), "Head Office\r\nWarehouse\r\n");
  EXPECT_EQ(ReadFile(program / "users/Ann/common_locations.txt"), "Head Office\r\nWarehouse\r\n");
}

TEST_F(DefaultListsTest, AUserWithoutAFolderGetsErrorLinesAndTheOthersAreServed) {
  AddUser("Ann", /*withFolder=*/false);
  AddUser("Bob");
  CopyCommonFilesToUsers(errors, data, users);
  // One line per missing file, locations before references, and only for Ann; Bob's copy still
  // goes through.
  EXPECT_EQ(errors.items,
            (std::vector<std::string>{"ERROR : locations file not copied to " +
                                          (program / "users/Ann/common_locations.txt"),
                                      "ERROR : reference file not copied to " +
                                          (program / "users/Ann/common_references.txt")}));
  EXPECT_TRUE(testing_support::Exists(program / "users/Bob/common_references.txt"));
}

TEST_F(DefaultListsTest, WithNoUsersOnlyTheMastersAndAnEmptyListAreWritten) {
  WriteFile(data + "users.txt", "");
  // An empty users.txt loads no users.
  users.init(data);
  CopyCommonFilesToUsers(errors, data, users);
  CopyUsersListToUsers(users);
  EXPECT_TRUE(testing_support::Exists(data + "common_locations.txt"));
  // With no users the list is still written, empty, and no user folder is created.
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "");
  EXPECT_TRUE(std::filesystem::is_empty(program / "users"));
}

TEST_F(DefaultListsTest, UsersListShowsEachUsersState) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  AddUser("Ann").status = "LOGGED ON 09:15:02";
  AddUser("Bob");
  CopyUsersListToUsers(users);
  // Each user gives "DisplayName , status" and CRLF, in the order added; Bob's empty status leaves
  // "Bob , " with the space kept.
  const std::string expected = "Ann , LOGGED ON 09:15:02\r\nBob , \r\n";
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), expected);
  EXPECT_EQ(ReadFile(program / "users/Ann/USERS.TXT"), expected);
  EXPECT_EQ(ReadFile(program / "users/Bob/USERS.TXT"), expected);
}

TEST_F(DefaultListsTest, AListThatCannotBeWrittenIsLoggedOnceAndTheFoldersKeepTheirs) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  for (const char* name : {"Ann", "Bob", "Cy"}) AddUser(name);
  CopyUsersListToUsers(users);
  const std::string before = ReadFile(program / "users/Ann/USERS.TXT");
  // Item counts from 1, so this is Ann, and the next list differs from the one saved in before.
  users.Item(1)->status = "LOGGED ON 09:15:02";

  platform::LockedFile holder;  // as another program reading the list
  platform::IoError error;
  // Holding CUSERS.TXT open for reading makes the next publish fail to replace it.
  ASSERT_TRUE(holder.Open(data + "CUSERS.TXT", platform::OpenMode::Read, error));
  CopyUsersListToUsers(users);
  holder.Close();

  // Anything recorded as a dialog is streamed out when this fails.
  EXPECT_FALSE(testing_support::Exists(program / "dialogs.log"))
      << ReadFile(program / "dialogs.log");
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) {
                            return line.find("Cannot write the users list") != std::string::npos;
                          }),
            1);
  // A failed publish leaves every folder with the list it had before.
  for (const char* name : {"Ann", "Bob", "Cy"})
    EXPECT_EQ(ReadFile(program / ("users/" + std::string(name) + "/USERS.TXT")), before) << name;
}

// The scan tells of each failure through its budget: with the file and the
// user it concerns, and nothing logged beside.
TEST_F(DefaultListsTest, FailuresGoToTheTellerWithTheirFileAndUser) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  AddUser("Ann");
  AddUser("Bob");
  // A folder under the list's name cannot be replaced, so only Bob's delivery fails.
  std::filesystem::create_directory(program / "users/Bob/USERS.TXT");  // refuses the list
  std::vector<std::vector<std::string>> told;
  auto tell = [&](const std::string& file, const std::string& user, const std::string& line) {
    told.push_back({file, user, line});
  };
  CopyUsersListToUsers(users, tell);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0][0], program / "users/Bob/USERS.TXT");
  EXPECT_EQ(told[0][1], "Bob");
  EXPECT_TRUE(told[0][2].starts_with("Cannot give the users list to " +
                                     (program / "users/Bob/USERS.TXT") + " - "))
      << told[0][2];
  // Ann is served even though Bob failed.
  EXPECT_EQ(ReadFile(program / "users/Ann/USERS.TXT"), "Ann , \r\nBob , \r\n");

  std::filesystem::remove(data + "CUSERS.TXT");
  std::filesystem::create_directory(data + "CUSERS.TXT");  // nothing can replace it
  told.clear();
  CopyUsersListToUsers(users, tell);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0][0], data + "CUSERS.TXT");
  // A failure of the master list concerns no user, so the user field is empty.
  EXPECT_EQ(told[0][1], "");
  EXPECT_TRUE(told[0][2].starts_with("Cannot write the users list " + data + "CUSERS.TXT - "))
      << told[0][2];
  // log.lines.front() is streamed only when the check fails, which is when the log is not empty.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// The list is written once: every folder holds the list file itself, under
// the name it had, and nothing else of the publish stays behind.
TEST_F(DefaultListsTest, EveryFolderGetsTheListItselfUnderTheNameItKept) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  AddUser("Ann").status = "LOGGED ON 09:15:02";
  AddUser("Bob");
  // Bob already has a lowercase users.txt, so the list must arrive under that name and not as a
  // second file.
  WriteFile(program / "users/Bob/users.txt", "Ann , \r\n");
  // Two publishes in a row show that the second one keeps each folder linked to the new list.
  for (const char* status : {"last polled 09:15:07", "Saving Data"}) {
    users.Item(2)->status = status;
    CopyUsersListToUsers(users);
    const std::string expected =
        "Ann , LOGGED ON 09:15:02\r\nBob , " + std::string(status) + "\r\n";
    for (const std::string& file :
         {program / "users/Ann/USERS.TXT", program / "users/Bob/users.txt"}) {
      EXPECT_EQ(ReadFile(file), expected) << file;
      // equivalent holds only when both names refer to one file, so each folder carries the master
      // list itself.
      EXPECT_TRUE(std::filesystem::equivalent(file, data + "CUSERS.TXT")) << file;
    }
  }
  // No temporary or leftover file of the publish stays in either folder.
  EXPECT_EQ(AllNames(program / "users/Ann"), std::vector<std::string>{"USERS.TXT"});
  EXPECT_EQ(AllNames(program / "users/Bob"), std::vector<std::string>{"users.txt"});
}

// A client that is reading its list while the next one is published reads the
// old list to its end.
TEST_F(DefaultListsTest, AClientReadingTheOldListReadsItWhole) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  // A list longer than the client's read buffer.
  for (int i = 0; i < 800; ++i)
    AddUser("User" + std::to_string(i), i < 2).status = "last polled 09:15:07";
  CopyUsersListToUsers(users);
  ASSERT_GT(std::filesystem::file_size(data + "CUSERS.TXT"), 20000u);
  const std::string old = ReadFile(data + "CUSERS.TXT");
  // The client opens User1's name for the list and keeps the open file while the next list is
  // published.
  std::ifstream client(program / "users/User1/USERS.TXT", std::ios::binary);
  std::string start(100, '\0');
  ASSERT_TRUE(client.read(start.data(), start.size()));

  users.Item(1)->status = "LOGGED ON 09:15:02";
  CopyUsersListToUsers(users);
  std::stringstream rest;
  rest << client.rdbuf();
  // The open file still reads as the old list, so the publish puts a new file in place rather than
  // rewriting the old one.
  EXPECT_EQ(start + rest.str(), old);
  // After the publish the folder's name refers to the new master.
  EXPECT_EQ(ReadFile(program / "users/User1/USERS.TXT"), ReadFile(data + "CUSERS.TXT"));
  // Item(1) is User0, whose changed status now leads the list.
  EXPECT_TRUE(ReadFile(program / "users/User1/USERS.TXT").starts_with("User0 , LOGGED ON"));
}

// User folders on another file system than the data folder cannot take a
// link: they get copies, as they always did.
TEST_F(DefaultListsTest, FoldersThatCannotTakeALinkGetCopies) {
  const std::string other = testing_support::OtherFileSystemThan(data);
  // Without a second file system this test cannot run, so it is skipped rather than failed.
  if (other.empty()) GTEST_SKIP() << "no second file system at hand";
  testing_support::TempFolder elsewhere(other);
  gUserPath = elsewhere.path();
  platform::RefreshConfinedFolder();
  WriteFile(data + "users.txt", "");
  users.init(data);
  for (const char* name : {"Ann", "Bob"}) {
    std::filesystem::create_directories(elsewhere / name);
    users.AddDefault(std::string("U") + name, name, "", "", "", "", elsewhere / name + "/", "", "",
                     "");
  }
  // Bob's old copy must be replaced, not left beside the new one.
  WriteFile(elsewhere / "Bob/USERS.TXT", "an old list\r\n");
  CopyUsersListToUsers(users);
  for (const char* name : {"Ann", "Bob"}) {
    const std::string file = elsewhere / name + "/USERS.TXT";
    EXPECT_EQ(ReadFile(file), "Ann , \r\nBob , \r\n") << file;
    EXPECT_EQ(AllNames(elsewhere / name), std::vector<std::string>{"USERS.TXT"}) << file;
  }
  // The copies must succeed without the copy routine logging a failure.
  EXPECT_FALSE(log.contains("SafeFileCopy Failed"));
}

TEST_F(DefaultListsTest, NoFolderIsWrittenForANameThatCannotBeOne) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  cUser& bad = AddUser("Ann");
  // The folder stays users/Ann/, but the display name is rejected as a folder name, so neither
  // copy nor list goes there.
  bad.DisplayName = "../Ann";
  CopyCommonFilesToUsers(errors, data, users);
  CopyUsersListToUsers(users);
  EXPECT_FALSE(testing_support::Exists(program / "users/Ann/common_locations.txt"));
  EXPECT_FALSE(testing_support::Exists(program / "users/Ann/USERS.TXT"));
  // The list still carries the rejected name as it stands.
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "../Ann , \r\n");
}

// Records the text the history sets and whether it asked to be shown.
class MemoryWindow : public HistoryWindow {
 public:
  void SetBoxText(const std::string& text) override { box = text; }
  void ShowNonModal() override { shown = true; }
  std::string box;
  bool shown = false;
};

TEST(ShowHistory, FillsTheBoxAndShowsTheWindow) {
  MemoryWindow window;
  ShowHistory(window);
  EXPECT_TRUE(window.shown);
  // The box starts with its heading line and CRLF, 39 characters, and ends with three CRLFs.
  EXPECT_EQ(window.box.substr(0, 39), "History of Changes for Orvanta Server\r\n");
  EXPECT_EQ(window.box.substr(window.box.size() - 6), "\r\n\r\n\r\n");
}

}  // namespace
