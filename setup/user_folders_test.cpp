/*
 * Tests the Users step against SetupTest's temporary installation. The cases cover two users with
 * their folders, settings and lists, and stopping when asked to end. They also cover the network
 * path with or without its backslash, a second run, and no users. The rest are an empty or
 * relative users folder, names that would leave the users folder, and a collection without a file
 * name. ExpectNothingAtTheRoot checks that nothing was written to "/" in the cases that could do
 * so.
 */
#include "user_folders.h"

#include <filesystem>

#include "platform/files.h"
#include "setup_test_support.h"

namespace {

using namespace setup_test;

class UserFoldersTest : public SetupTest {};

TEST_F(UserFoldersTest, TwoUsersGetTheirFoldersClientSettingsAndUsersLists) {
  AddUsers({"Alice", "Bob"});
  // Passing the folder without its "/" checks that createUserFolders adds it in the caller's text.
  std::string folder = users.substr(0, users.size() - 1);  // no trailing "/"
  createUserFolders(folder);
  EXPECT_EQ(folder, users);

  // Alice's file is compared whole once its DateCreated stamp is masked; Bob's is checked only for
  // his own lines.
  EXPECT_EQ(WithoutDateCreated(ReadFile(users + "Alice/sample-orvanta.ini")),
            AlicesClientSettings());
  const std::string bobs = WithoutDateCreated(ReadFile(users + "Bob/sample-orvanta.ini"));
  EXPECT_NE(bobs.find("[network]\r\ndataPath=N:\\users\\Bob\\\r\n"), std::string::npos) << bobs;
  EXPECT_NE(bobs.find("userName=Bob\r\n"), std::string::npos);

  // Each user folder lacked USERS.TXT, so both receive the same list as CUSERS.TXT.
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "Alice , \r\nBob , \r\n");
  for (const char* name : {"Alice", "Bob"}) {
    EXPECT_EQ(ReadFile(users + name + "/USERS.TXT"), "Alice , \r\nBob , \r\n") << name;
    EXPECT_TRUE(log.contains("Creating user path for server at " + users + name + "/"));
    EXPECT_TRUE(log.contains(std::string("No users.txt file for ") + name +
                             " .. copying to N:\\users\\" + name + "\\"));
  }
  // The three folders of every user are stored; the name is not touched.
  cUsers stored;
  // A fresh collection read back from the data folder shows the paths were saved to disk, not only
  // set in memory.
  stored.init(data);
  stored.LoadFromDisk(false);
  ASSERT_EQ(stored.Count(), 2);
  const cUser& alice = *stored.Item(1);
  EXPECT_EQ(alice.DisplayName, "Alice");
  EXPECT_EQ(alice.serverPath, users + "Alice/");
  EXPECT_EQ(alice.NetPath, "N:\\users\\Alice\\");
  EXPECT_EQ(alice.LocalPath, "C:\\Program Files\\quillmoor\\Orvanta");
  EXPECT_TRUE(dialogs.messages.empty());
}

// Stopped between two users, as SIGTERM stops it: the users database and the
// lists stay as they were, and a later run makes what is still missing.
TEST_F(UserFoldersTest, AProgramThatIsToEndMakesNoMoreFoldersAndKeepsTheDatabase) {
  AddUsers({"Alice", "Bob"});
  WriteFile(data + "users.txt", "the database as it was\r\n");
  EXPECT_EQ(testing_support::RunAskedToEnd([&] {
              createUserFolders(gUserPath);
              return 0;
            }),
            0);
  // The database file written before the run is unchanged, because the step returned before
  // saving.
  EXPECT_EQ(ReadFile(data + "users.txt"), "the database as it was\r\n");
  EXPECT_FALSE(Exists(data + "CUSERS.TXT"));
  EXPECT_TRUE(std::filesystem::is_empty(users));
}

TEST_F(UserFoldersTest, TheClientsNetworkPathWithOrWithoutItsBackslash) {
  // Both forms must give the same NetPath, with a single backslash before the name.
  for (const char* network : {"N:\\users\\", "N:\\users"}) {
    SCOPED_TRACE(network);
    gDefaultClientsNetworkPath = network;
    // The collection is reset on each pass, so Alice is again the only user.
    gUsers = cUsers();
    AddUsers({"Alice"});
    createUserFolders(gUserPath);
    EXPECT_EQ(gUsers.Item(1)->NetPath, "N:\\users\\Alice\\");
    EXPECT_EQ(gUsers.Item(1)->DisplayName, "Alice");
    EXPECT_NE(ReadFile(users + "Alice/sample-orvanta.ini").find("dataPath=N:\\users\\Alice\\\r\n"),
              std::string::npos);
  }
}

TEST_F(UserFoldersTest, ASecondRunRewritesTheClientSettingsAndKeepsTheUsersLists) {
  AddUsers({"Alice", "Bob"});
  std::filesystem::create_directories(users + "Bob");
  // Bob's existing list must survive the first run.
  WriteFile(users + "Bob/USERS.TXT", "Bob's own list\r\n");
  createUserFolders(gUserPath);
  EXPECT_EQ(ReadFile(users + "Bob/USERS.TXT"), "Bob's own list\r\n");

  // For the second run, Alice's settings are changed and Bob is removed. Her file is rewritten,
  // her USERS.TXT still lists both names, but CUSERS.TXT now lists only Alice.
  WriteFile(users + "Alice/sample-orvanta.ini", "[info]\r\nchanged=by the client\r\n");
  gUsers.Remove(2);
  createUserFolders(gUserPath);
  EXPECT_EQ(WithoutDateCreated(ReadFile(users + "Alice/sample-orvanta.ini")),
            AlicesClientSettings());
  EXPECT_EQ(ReadFile(users + "Alice/USERS.TXT"), "Alice , \r\nBob , \r\n");
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "Alice , \r\n");
}

TEST_F(UserFoldersTest, NoUsersSavesTheDatabaseAndLeavesNoUsersList) {
  AddUsers({});
  // A list left from before must be cleared when there are no users, while the database is still
  // saved.
  WriteFile(data + "CUSERS.TXT", "Old , \r\n");
  createUserFolders(gUserPath);
  EXPECT_FALSE(Exists(data + "CUSERS.TXT"));
  EXPECT_TRUE(ReadFile(data + "users.txt").starts_with("HDR2\x1f"));
  EXPECT_TRUE(std::filesystem::is_empty(users));
}

// Nothing of a users step may land at the root of the disk.
void ExpectNothingAtTheRoot() {
  // These are the names a users step could create at the root of the disk from an empty users
  // folder.
  for (const char* name :
       {"/Alice", "/Bob", "/CUSERS.TXT", "/USERS.TXT", "/users.txt", "/sample-orvanta.ini"})
    EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(UserFoldersTest, AnEmptyOrRelativeUsersFolderCreatesNothingAndSaysSoOnce) {
  // An empty path, a relative one and a Windows-style one: none starts with "/", so each is
  // refused.
  for (const char* folder : {"", "public/users/", "N:\\users\\"}) {
    SCOPED_TRACE(folder);
    AddUsers({"Alice", "Bob"});
    dialogs.messages.clear();
    log.lines.clear();
    std::string given = folder;
    createUserFolders(given);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "No Users Folder");
    EXPECT_NE(dialogs.messages[0].text.find("'" + std::string(folder) + "'"), std::string::npos);
    // Each refusal gives exactly one log line and one box.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("no user folders were created"));
    // "public" would be the relative folder made in the working folder.
    EXPECT_FALSE(Exists("public"));
    EXPECT_TRUE(std::filesystem::is_empty(users));
    EXPECT_FALSE(Exists(data + "users.txt"));
    ExpectNothingAtTheRoot();
  }
}

TEST_F(UserFoldersTest, AUserWhoseNameOrFolderLeavesTheUsersFolderIsSkipped) {
  testing_support::TempFolder outside;
  // "Linked" inside the users folder leads to a folder outside it.
  std::filesystem::create_directory_symlink(outside.path(), users + "Linked");
  // "..", "a/b" and "" fail the name check, and "Linked" fails the folder check, so only Alice
  // gets a folder.
  AddUsers({"..", "Alice", "a/b", "Linked", ""});
  createUserFolders(gUserPath);

  EXPECT_TRUE(Exists(users + "Alice/sample-orvanta.ini"));
  EXPECT_TRUE(Exists(users + "Alice/USERS.TXT"));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  EXPECT_FALSE(Exists(clients + "sample-orvanta.ini"));
  EXPECT_FALSE(Exists(users + "a"));
  for (const char* name : {"'..'", "'a/b'", "''"})
    EXPECT_TRUE(log.contains(std::string("skipped - the display name ") + name)) << name;
  EXPECT_TRUE(log.contains("User Linked skipped - the folder " + users + "Linked/"));
  // Skipped users keep what they had, and are still listed.
  EXPECT_EQ(gUsers.Item(4)->serverPath, "");
  // All five users are listed in order, skipped ones included.
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), ".. , \r\nAlice , \r\na/b , \r\nLinked , \r\n , \r\n");
  ExpectNothingAtTheRoot();
}

TEST_F(UserFoldersTest, ACollectionWithoutAFileNameWritesNoUsersList) {
  // AddUsers is not used here, so gUsers never gets a file name.
  gUserPath = users;
  platform::RefreshConfinedFolder();
  gUsers.AddDefault("U01", "Alice", "", "", "alice", "pw", "", "", "", "");
  createUserFolders(gUserPath);
  EXPECT_TRUE(Exists(users + "Alice/sample-orvanta.ini"));
  EXPECT_TRUE(log.contains("The users database has no file name - no CUSERS.TXT written"));
  // The only box is the database's own warning, not one from the Users step.
  ASSERT_EQ(dialogs.messages.size(), 1u);  // the database's own "not saved"
  // Without CUSERS.TXT there is nothing to copy, so Alice gets no USERS.TXT.
  EXPECT_FALSE(Exists(users + "Alice/USERS.TXT"));
  ExpectNothingAtTheRoot();
}

}  // namespace
