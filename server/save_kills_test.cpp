// A save killed inside any of its file operations, once, or twice with a
// restart between, and with or without the client reading its answers in
// between, never loses the version that its client was last told was saved,
// and the client's last version is saved in the end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/kill_seam_test_support.h"
#include "server/server_startup.h"
#include "server/server_test_support.h"
#include "server/unconfirmed_saves.h"

namespace {

using kill_seam::Counted;
using kill_seam::When;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Step = cDiaryServer::SaveStep;

// Where a save is killed: at its nth counted call of the file layer, before
// or after it is performed; never (0): it completes.
struct Kill {
  long call = 0;
  When when = When::After;
  Counted counted = Counted::AllCalls;
};
constexpr Kill kNever{};

// What one run of the server did: the calls it made, and whether the kill
// came before it ended by itself.
struct ServerRun {
  std::vector<std::string> calls;
  bool killed = false;
};

// Thousands of saves need no disk: where a memory file system is at hand,
// the installations lie there, which spares each save's flush to the disk.
class FoldersInMemory : public ::testing::Environment {
 public:
  void SetUp() override {
    if (access("/dev/shm", W_OK | X_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  }
};
const auto* const kFoldersInMemory = ::testing::AddGlobalTestEnvironment(new FoldersInMemory);

bool HoldsDone(const std::string& path) { return ReadFile(path).find("DONE") != std::string::npos; }

// A client of one user who saves a month again and again, and a server that
// may be killed anywhere in a save and started again.
class SaveCutShort {
 public:
  SaveCutShort() : ann(install.AddUser("Ann")) {}

  // As new, in the same installation: the data, backup and user folders
  // emptied, nothing written yet.
  void Reset() {
    for (const std::string& folder :
         {install.dataPath, install.backupPath, install.usersPath + "Ann/"})
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    written_ = 0;
    confirmed_.clear();
    history_.clear();
  }

  // The client reads the answers to its last version, then writes and
  // confirms its next version; the server takes it up, killed as kill says.
  ServerRun Save(Kill kill) {
    ClientReads();
    const std::string version = "version " + std::to_string(++written_) + "\r\n";
    WriteFile(file_, version);
    WriteFile(file_ + ".OK", "");
    history_ += "\n  version " + std::to_string(written_) + " written";
    return SaveLeftOver(kill);
  }
  // The server takes up what the client left confirmed, if anything.
  ServerRun SaveLeftOver(Kill kill) {
    if (!Exists(file_ + ".OK")) return {};
    const ServerRun run = RunServer(kill);
    history_ += ", saved";
    if (run.killed && !run.calls.empty()) {
      std::string call = run.calls.back();
      std::replace(call.begin(), call.end(), '\t', ' ');
      history_ +=
          std::string(", killed ") + (kill.when == When::Before ? "before " : "after ") + call;
    }
    ExpectConfirmedKept("after the kill");
    return run;
  }
  // As a client does before it writes its next version: it reads the DONE
  // lines, each an answer to the version it wrote last, and removes
  // SERVER.FIN.
  void ClientReads() {
    if (!Exists(finished_)) return;
    if (HoldsDone(finished_)) {
      confirmed_ = LastWritten();
      history_ += ", DONE read";
    }
    std::filesystem::remove(finished_);
  }
  // What a start of the server does before it scans.
  void Restart() {
    ClearUserRequestFiles();
    RemoveLeftoverTempFiles();
    history_ += ", restarted";
    ExpectConfirmedKept("after the restart");
  }
  // The version the client last read a DONE for is the master or the
  // backup, and so is the one a DONE waiting in SERVER.FIN answers.
  void ExpectConfirmedKept(const std::string& when) {
    const std::string master = Master();
    const std::string backup = ReadFile(install.backupPath + "D202612.Ann");
    auto kept = [&](const std::string& version) { return master == version || backup == version; };
    if (!confirmed_.empty()) {
      EXPECT_TRUE(kept(confirmed_)) << when << ": lost " << confirmed_ << "master " << master
                                    << "backup " << backup << "history:" << history_;
    }
    if (HoldsDone(finished_)) {
      EXPECT_TRUE(kept(LastWritten()))
          << when << ": a DONE waits for " << LastWritten() << "master " << master << "backup "
          << backup << "history:" << history_;
    }
  }
  // Once nothing is left over: the client's last version is the master, no
  // mark stands, and no temporary file of an ended server is left.
  void ExpectAllSaved() {
    EXPECT_EQ(Master(), LastWritten()) << "history:" << history_;
    EXPECT_EQ(ResolveUnconfirmedSaves(install.dataPath), 0) << "a mark stays; history:" << history_;
    for (const std::string& folder :
         {install.dataPath, install.backupPath, install.usersPath + "Ann/"})
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
            << entry.path() << " left; history:" << history_;
  }

  std::string LastWritten() const { return "version " + std::to_string(written_) + "\r\n"; }
  std::string Master() const { return ReadFile(install.dataPath + "D202612.Ann"); }

  ServerInstallation install;
  cUser& ann;

 private:
  // A child is the server: the seam ends it as a kill would, without
  // cleaning up, and tells each call it made through a pipe.
  ServerRun RunServer(Kill kill) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
      ADD_FAILURE() << "no pipe: " << std::strerror(errno);
      return {};
    }
    const pid_t server = fork();
    if (server == 0) {
      ::close(pipe[0]);
      kill_seam::Arm(kill.call, kill.when, kill.counted, pipe[1]);
      install.server.ProcessRequest(file_ + ".OK", ann);
      _exit(0);
    }
    ::close(pipe[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) told.append(buffer, static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR) break;
    }
    ::close(pipe[0]);
    int status = 0;
    while (waitpid(server, &status, 0) < 0 && errno == EINTR) {
    }
    ServerRun run;
    for (std::size_t start = 0, end; (end = told.find('\n', start)) != std::string::npos;
         start = end + 1)
      run.calls.push_back(told.substr(start, end - start));
    run.killed = WIFEXITED(status) && WEXITSTATUS(status) == kill_seam::kKilled;
    EXPECT_TRUE(WIFEXITED(status) && (run.killed || WEXITSTATUS(status) == 0))
        << "the server ended otherwise: " << status;
    return run;
  }

  const std::string file_ = install.UserFile("Ann", "D202612.DAT");
  const std::string finished_ = install.UserFile("Ann", "SERVER.FIN");
  int written_ = 0;
  std::string confirmed_;
  std::string history_;
};

// Killed at each call of a save, before or after it, and started again; the
// client reads its answers before the restart, or only after it.
TEST(SaveCutShortTest, AKillAtAnyCallOfASaveLosesNoConfirmedVersion) {
  for (const When when : {When::Before, When::After}) {
    for (const bool readsFirst : {true, false}) {
      SaveCutShort office;
      for (long call = 1;; ++call) {
        SCOPED_TRACE(std::string(when == When::Before ? "before" : "after") + " call " +
                     std::to_string(call) + (readsFirst ? ", read before the restart" : ""));
        office.Reset();
        office.Save(kNever);  // a master, confirmed
        const bool killed = office.Save({call, when}).killed;
        if (readsFirst) office.ClientReads();
        office.Restart();
        office.SaveLeftOver(kNever);
        office.Save(kNever);
        office.ExpectAllSaved();
        if (::testing::Test::HasFailure() || !killed) break;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Two kills in a row, at every pair of the points where a save has changed
// the folders (a kill at any other call leaves them as the one before did),
// with a restart after each: by the next version, or by the same one taken
// up again after the restart.
struct PairRow {
  const char* what;
  bool readsBeforeRestart;
  bool secondTakesUpTheFirst;
};

void PrintTo(const PairRow& row, std::ostream* out) { *out << row.what; }

class SaveKilledTwiceTest : public ::testing::TestWithParam<PairRow> {};

TEST_P(SaveKilledTwiceTest, TheLastConfirmedVersionIsAlwaysTheMasterOrTheBackup) {
  const PairRow row = GetParam();
  // -1: never; 0: before the first change; n: after the nth.
  auto killAt = [](long point) {
    if (point < 0) return kNever;
    return point == 0 ? Kill{1, When::Before, Counted::ChangingCalls}
                      : Kill{point, When::After, Counted::ChangingCalls};
  };
  SaveCutShort office;
  for (long first = -1;; ++first) {
    bool firstKilled = false;
    for (long second = -1;; ++second) {
      office.Reset();
      office.Save(kNever);
      firstKilled = office.Save(killAt(first)).killed;
      if (row.readsBeforeRestart) office.ClientReads();
      office.Restart();
      const ServerRun secondRun = row.secondTakesUpTheFirst ? office.SaveLeftOver(killAt(second))
                                                            : office.Save(killAt(second));
      if (row.readsBeforeRestart) office.ClientReads();
      office.Restart();
      office.SaveLeftOver(kNever);
      office.Save(kNever);
      office.ExpectAllSaved();
      if (::testing::Test::HasFailure()) return;
      if (second >= 0 && !secondRun.killed) break;
    }
    if (first >= 0 && !firstKilled) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveKilledTwiceTest,
    ::testing::Values(PairRow{"NextVersion_ReadBeforeRestart", true, false},
                      PairRow{"NextVersion_ReadAfterRestart", false, false},
                      PairRow{"SameVersionAgain_ReadBeforeRestart", true, true},
                      PairRow{"SameVersionAgain_ReadAfterRestart", false, true}),
    [](const ::testing::TestParamInfo<PairRow>& row) { return row.param.what; });

// A kill right after the DONE, before the mark went: whether or not the
// client has read and removed SERVER.FIN, the restart finds the DONE
// delivered, so the next save moves the confirmed master into the backup.
TEST(SaveCutShortTest, AMarkWhoseDoneWasDeliveredGoesAtTheRestart) {
  for (const bool readsFirst : {true, false}) {
    SCOPED_TRACE(readsFirst ? "read before the restart" : "read after it");
    SaveCutShort office;
    office.Save(kNever);
    const std::string master = office.install.dataPath + "D202612.Ann";
    office.install.server.onSaveStep([](Step reached) {
      if (reached == Step::Done) _exit(kill_seam::kKilled);
    });
    EXPECT_TRUE(office.Save(kNever).killed);
    office.install.server.onSaveStep(nullptr);
    const std::string confirmed = office.Master();
    EXPECT_TRUE(IsUnconfirmed(master));
    if (readsFirst) office.ClientReads();
    office.Restart();
    EXPECT_FALSE(IsUnconfirmed(master));
    office.Save(kNever);
    EXPECT_EQ(ReadFile(office.install.backupPath + "D202612.Ann"), confirmed);
  }
}

// A kill before the DONE was delivered: the mark stands after the restart,
// named after no pending file, and the clean-up removes the pending file.
TEST(SaveCutShortTest, AMarkWhoseDoneWasNotDeliveredStandsAtTheRestart) {
  SaveCutShort office;
  office.Save(kNever);
  const std::string confirmed = office.Master();
  office.install.server.onSaveStep([](Step reached) {
    if (reached == Step::ClientFilesDeleted) _exit(kill_seam::kKilled);
  });
  EXPECT_TRUE(office.Save(kNever).killed);
  office.install.server.onSaveStep(nullptr);
  office.Restart();
  const std::string master = office.install.dataPath + "D202612.Ann";
  const std::optional<SaveMark> mark = StandingMark(master);
  ASSERT_TRUE(mark.has_value());
  EXPECT_EQ(mark->pending, "");
  EXPECT_TRUE(office.install.log.contains(
      "1 saves were cut short before their DONE: their backups are kept"));
  office.Save(kNever);
  EXPECT_EQ(ReadFile(office.install.backupPath + "D202612.Ann"), confirmed);
  office.ExpectAllSaved();
}

}  // namespace
