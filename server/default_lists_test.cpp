#include "server/default_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/test_support.h"
#include "platform/test_support.h"
#include "server/server_state.h"
#include "users/cusers.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

class DefaultListsTest : public ::testing::Test {
 protected:
  DefaultListsTest() {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(program / "users");
    gUserPath = program / "users/";
  }
  ~DefaultListsTest() override { gUserPath.clear(); }
  cUser& AddUser(const std::string& name, bool withFolder = true) {
    const std::string folder = program / ("users/" + name + "/");
    if (withFolder) std::filesystem::create_directories(folder);
    return users.AddDefault("U" + name, name, "", "", "", "", folder, "", "", "");
  }

  testing_support::InstalledProgram program;
  const std::string data = program / "data/";
  RecordingLog log;
  cUsers users;
  platform::MemoryList errors;
};

TEST_F(DefaultListsTest, MastersAreMadeWhenMissingAndCopiedToEveryUser) {
  AddUser("Ann");
  AddUser("Bob");
  EXPECT_EQ(CopyCommonFilesToUsers(errors, data, users), "");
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
  EXPECT_EQ(ReadFile(data + "common_locations.txt"), "Head Office\r\nWarehouse\r\n");
  EXPECT_EQ(ReadFile(program / "users/Ann/common_locations.txt"), "Head Office\r\nWarehouse\r\n");
}

TEST_F(DefaultListsTest, AUserWithoutAFolderGetsErrorLinesAndTheOthersAreServed) {
  AddUser("Ann", /*withFolder=*/false);
  AddUser("Bob");
  CopyCommonFilesToUsers(errors, data, users);
  EXPECT_EQ(errors.items,
            (std::vector<std::string>{"ERROR : locations file not copied to " +
                                          (program / "users/Ann/common_locations.txt"),
                                      "ERROR : reference file not copied to " +
                                          (program / "users/Ann/common_references.txt")}));
  EXPECT_TRUE(testing_support::Exists(program / "users/Bob/common_references.txt"));
}

TEST_F(DefaultListsTest, WithNoUsersOnlyTheMastersAndAnEmptyListAreWritten) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  CopyCommonFilesToUsers(errors, data, users);
  CopyUsersListToUsers(users);
  EXPECT_TRUE(testing_support::Exists(data + "common_locations.txt"));
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "");
  EXPECT_TRUE(std::filesystem::is_empty(program / "users"));
}

TEST_F(DefaultListsTest, UsersListShowsEachUsersState) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  AddUser("Ann").status = "LOGGED ON 09:15:02";
  AddUser("Bob");
  CopyUsersListToUsers(users);
  const std::string expected = "Ann , LOGGED ON 09:15:02\r\nBob , \r\n";
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), expected);
  EXPECT_EQ(ReadFile(program / "users/Ann/USERS.TXT"), expected);
  EXPECT_EQ(ReadFile(program / "users/Bob/USERS.TXT"), expected);
}

TEST_F(DefaultListsTest, NoFolderIsWrittenForANameThatCannotBeOne) {
  WriteFile(data + "users.txt", "");
  users.init(data);
  cUser& bad = AddUser("Ann");
  bad.DisplayName = "../Ann";
  CopyCommonFilesToUsers(errors, data, users);
  CopyUsersListToUsers(users);
  EXPECT_FALSE(testing_support::Exists(program / "users/Ann/common_locations.txt"));
  EXPECT_FALSE(testing_support::Exists(program / "users/Ann/USERS.TXT"));
  EXPECT_EQ(ReadFile(data + "CUSERS.TXT"), "../Ann , \r\n");
}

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
  EXPECT_EQ(window.box.substr(0, 39), "History of Changes for Orvanta Server\r\n");
  EXPECT_EQ(window.box.substr(window.box.size() - 6), "\r\n\r\n\r\n");
}

}  // namespace
