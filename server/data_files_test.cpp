#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "server/server_startup.h"
#include "server/server_test_support.h"
#include "server/unconfirmed_saves.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Step = cDiaryServer::SaveStep;

const Step kSteps[] = {Step::BackedUp,           Step::Marked, Step::MasterReplaced,
                       Step::ClientFilesDeleted, Step::Done,   Step::Unmarked};

std::string Name(std::optional<Step> step) {
  if (!step) return "never";
  const char* const names[] = {"backed up",         "marked", "master replaced",
                               "client files gone", "done",   "unmarked"};
  return names[static_cast<int>(*step)];
}

// A client of one user who saves a month again and again, and a server that
// may be killed at any step of a save and started again.
class SaveCutShort {
 public:
  SaveCutShort() : ann(install.AddUser("Ann")) {}

  // The client writes a new version and confirms it; the server takes it up
  // and is killed once it has reached the step (never: the save completes).
  void Save(std::optional<Step> killedAt) {
    const std::string version = "version " + std::to_string(++written_) + "\r\n";
    WriteFile(file_, version);
    WriteFile(file_ + ".OK", "");
    SaveLeftOver(killedAt, version);
  }
  // The server takes up what the client left confirmed, if anything.
  void SaveLeftOver(std::optional<Step> killedAt, std::string version = "") {
    if (!Exists(file_ + ".OK")) return;
    if (version.empty()) version = ReadFile(file_);
    const std::size_t before = DoneLines();
    // A child is the server: it ends at the step as a killed one would,
    // without cleaning up.
    const pid_t server = fork();
    if (server == 0) {
      install.server.onSaveStep([&](Step reached) {
        if (killedAt && reached == *killedAt) _exit(0);
      });
      install.server.ProcessRequest(file_ + ".OK", ann);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, 0), server);
    history_ += "\n" + version.substr(0, version.size() - 2) + ", killed when " + Name(killedAt);
    if (DoneLines() > before) confirmed_ = version;
    ExpectConfirmedKept("after the kill");
  }
  // What a start of the server does before it scans.
  void Restart() {
    ClearUserRequestFiles();
    ExpectConfirmedKept("after the restart");
  }
  // The last version the server said DONE to is the master or the backup.
  void ExpectConfirmedKept(const std::string& when) {
    if (confirmed_.empty()) return;
    const std::string master = ReadFile(install.dataPath + "D202612.Ann");
    const std::string backup = ReadFile(install.backupPath + "D202612.Ann");
    EXPECT_TRUE(master == confirmed_ || backup == confirmed_)
        << when << ": confirmed " << confirmed_ << "master " << master << "backup " << backup
        << "history:" << history_;
  }
  std::string LastWritten() const { return "version " + std::to_string(written_) + "\r\n"; }
  std::string Master() const { return ReadFile(install.dataPath + "D202612.Ann"); }

  ServerInstallation install;
  cUser& ann;

 private:
  std::size_t DoneLines() const {
    const std::string fin = ReadFile(install.UserFile("Ann", "SERVER.FIN"));
    std::size_t count = 0;
    for (std::size_t at = fin.find("DONE"); at != std::string::npos; at = fin.find("DONE", at + 1))
      ++count;
    return count;
  }

  const std::string file_ = install.UserFile("Ann", "D202612.DAT");
  int written_ = 0;
  std::string confirmed_;
  std::string history_;
};

// Two kills in a row, at every pair of steps: the version the client was last
// told was saved is never lost, and the client's last version is saved in the
// end.
TEST(SaveCutShortTest, TheLastConfirmedVersionIsAlwaysTheMasterOrTheBackup) {
  std::vector<std::optional<Step>> kills = {std::nullopt};
  kills.insert(kills.end(), std::begin(kSteps), std::end(kSteps));
  for (const auto& first : kills) {
    for (const auto& second : kills) {
      SCOPED_TRACE("killed when " + Name(first) + ", then when " + Name(second));
      SaveCutShort office;
      office.Save(std::nullopt);  // a master, confirmed
      office.Save(first);
      office.Restart();
      office.Save(second);
      office.Restart();
      office.SaveLeftOver(std::nullopt);
      office.Save(std::nullopt);
      EXPECT_EQ(office.Master(), office.LastWritten());
      EXPECT_EQ(ResolveUnconfirmedSaves(office.install.dataPath), 0) << "a mark stays behind";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A kill right after the DONE, before the mark went: the restart finds the
// DONE in SERVER.FIN before it clears that away, so the next save moves the
// confirmed master into the backup.
TEST(SaveCutShortTest, AMarkWhoseDoneWasWrittenGoesAtTheRestart) {
  SaveCutShort office;
  office.Save(std::nullopt);
  office.Save(Step::Done);
  const std::string confirmed = office.Master();
  EXPECT_TRUE(IsUnconfirmed(office.install.dataPath + "D202612.Ann"));
  office.Restart();
  EXPECT_FALSE(IsUnconfirmed(office.install.dataPath + "D202612.Ann"));
  office.Save(Step::MasterReplaced);
  EXPECT_EQ(ReadFile(office.install.backupPath + "D202612.Ann"), confirmed);
}

// The Backup command leaves the backup of a master not yet confirmed alone.
TEST(SaveCutShortTest, TheBackupCommandKeepsTheBackupOfAnUnconfirmedMaster) {
  SaveCutShort office;
  office.Save(std::nullopt);
  const std::string confirmed = office.Master();
  office.Save(Step::MasterReplaced);
  office.install.server.Backup();
  EXPECT_EQ(ReadFile(office.install.backupPath + "D202612.Ann"), confirmed);
  EXPECT_TRUE(office.install.log.contains("Not backed up, its save is not yet confirmed: " +
                                          office.install.dataPath + "D202612.Ann"));
}

}  // namespace
