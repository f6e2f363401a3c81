/*
 * Tests mod_outfitter against SetupTest's temporary installation. It checks which folder
 * findServerIniFolder picks, how fileExistsInFolder shortens its argument, and that
 * readServerPaths fills the globals from a written settings file. It also checks that
 * checkServerSettings creates the folders, offers to quit without settings, and refuses a relative
 * folder.
 */
#include "mod_outfitter.h"

#include <unistd.h>

#include <filesystem>

#include "foundation/path_utils.h"
#include "setup_test_support.h"

namespace {

using namespace setup_test;

class OutfitterTest : public SetupTest {};

TEST_F(OutfitterTest, TheSettingsFolderIsTheProgramFolderOrTheFirstCandidateThatHoldsIt) {
  testing_support::TempFolder candidates;
  // Two candidates end in "/" and one does not, so the lookup is tried with and without a trailing
  // separator.
  const std::vector<std::string> folders = {candidates / "orvanta/", candidates / "diary/",
                                            candidates / "other"};
  for (const std::string& folder : folders) std::filesystem::create_directories(folder);
  // The program folder without its trailing "/", which is the form findServerIniFolder returns.
  const std::string programFolder = program.path().substr(0, program.path().size() - 1);
  struct Case {
    const char* what;
    std::vector<std::string> holding;  // folders with a settings file
    const char* name;
    std::string found;
  } cases[] = {
      {"only in the second candidate", {folders[1]}, "netServer.ini", candidates / "diary"},
      {"in two candidates", {folders[2], folders[1]}, "NETSERVER.INI", candidates / "diary"},
      {"in the program folder too", {program.path(), folders[0]}, "netserver.ini", programFolder},
      {"nowhere", {}, "netserver.ini", programFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case's files are written before it runs and removed after it, so no case sees another's
    // file.
    for (const std::string& folder : c.holding) WriteFile(withSeparator(folder) + c.name, "");
    log.lines.clear();
    EXPECT_EQ(findServerIniFolder(folders), c.found);
    // The fallback log line must appear exactly when no folder held the file.
    EXPECT_EQ(log.contains("Cant find INI file - using default path"), c.holding.empty());
    for (const std::string& folder : c.holding)
      std::filesystem::remove(withSeparator(folder) + c.name);
  }
}

TEST_F(OutfitterTest, FileExistsInFolderShortensTheCallersFolderByItsSeparator) {
  WriteFile(program / "netServer.ini", "");
  std::string folder = program.path();
  EXPECT_TRUE(fileExistsInFolder(folder, "netserver.ini"));
  // The caller's trailing "/" was removed, so adding one back gives the original text.
  EXPECT_EQ(folder + "/", program.path());
  EXPECT_FALSE(fileExistsInFolder(folder, "users.txt"));
  std::string missing = program / "missing/";
  // A missing folder is shortened too, and reports false.
  EXPECT_FALSE(fileExistsInFolder(missing, "netserver.ini"));
  EXPECT_EQ(missing, program / "missing");
}

TEST_F(OutfitterTest, ReadServerPathsFillsTheFolderValues) {
  WriteSettings();
  // These are cleared so the client values can only come from the settings file.
  gDefaultLocalPath = gDefaultClientsNetworkPath = "";
  readServerPaths();
  EXPECT_EQ(gDataPath, data);
  EXPECT_EQ(gUserPath, users);
  EXPECT_EQ(gBackupDataPath, root + "backup/");
  EXPECT_EQ(gClientRootDataPath, clients);
  EXPECT_EQ(gPublicMessagesPath, clients + "messages/");
  EXPECT_EQ(gClientToolsPath, clients + "tools/");
  EXPECT_EQ(gDefaultLocalPath, "C:\\Program Files\\quillmoor\\Orvanta");
  EXPECT_EQ(gDefaultClientsNetworkPath, "N:\\users\\");
}

TEST_F(OutfitterTest, CheckServerSettingsCreatesTheSixFolders) {
  // Removing root first proves the folders are made by the check, not left over from the fixture.
  std::filesystem::remove_all(root);
  WriteSettings();
  EXPECT_TRUE(checkServerSettings());
  for (const std::string& folder :
       {data, users, root + "backup/", clients, clients + "messages/", clients + "tools/"})
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ended, 0);
}

TEST_F(OutfitterTest, WithoutSettingsItOffersToQuit) {
  // No settings were written, so the data folder stays empty and the box appears on both passes.
  // Yes ends the program and returns false; No goes on. The end hook therefore runs once in all.
  for (platform::Answer answer : {platform::Answer::Yes, platform::Answer::No}) {
    dialogs.messages.clear();
    dialogs.QueueAnswer(answer);
    const bool goesOn = checkServerSettings();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Cant read any server settings");
    EXPECT_EQ(dialogs.messages[0].text, "Do you want to quit?");
    EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(goesOn, answer == platform::Answer::No);
  }
  EXPECT_EQ(ended, 1);
}

TEST_F(OutfitterTest, ARelativeFolderIsNotCreatedWhereTheProgramRuns) {
  WriteSettings();
  // The process id keeps this relative name apart from other runs. The name must not appear in the
  // working folder.
  const std::string relative = "outfitter-relative-" + std::to_string(getpid()) + "/";
  WriteIniValue("server", "BackupDataPath", relative, gIniPath);
  // An empty users folder is refused as well, yet the remaining folders, such as the tools folder,
  // are still created.
  WriteIniValue("network", "userPath", "", gIniPath);
  EXPECT_TRUE(checkServerSettings());
  EXPECT_FALSE(Exists(relative));
  EXPECT_TRUE(
      log.contains("Server folder not created - '" + relative + "' is not an absolute folder"));
  EXPECT_TRUE(std::filesystem::is_directory(clients + "tools/"));
}

}  // namespace
