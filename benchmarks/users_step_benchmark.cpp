// The setup program's Users step for 1,000 users: a folder, the client
// settings file and the users list for each, against a baseline that only
// makes the same folders and writes each user's two final files once.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "log/modlog.h"
#include "platform/files.h"
#include "platform/test_support.h"
#include "setup/client_settings.h"
#include "setup/mod_outfitter.h"
#include "setup/user_folders.h"
#include "users/cusers.h"

namespace {

std::string Name(long i) { return "User" + std::to_string(i); }

// An installation whose users folder is emptied before every round.
class Installation {
 public:
  explicit Installation(long count) : count_(count) {
    std::filesystem::create_directories(data_);
    gUserPath = users_;
    platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
    gDefaultLocalPath = "C:\\Program Files\\quillmoor\\Orvanta";
    gDefaultClientsNetworkPath = "N:\\users\\";
    setProgramLog(&log_);
  }
  ~Installation() { setProgramLog(nullptr); }

  void Empty() {
    std::filesystem::remove_all(users_);
    std::filesystem::create_directories(users_);
    gUsers = cUsers();
    gUsers.init(data_);
    for (long i = 1; i <= count_; ++i)
      gUsers.AddDefault("U" + std::to_string(i), Name(i), "", "", Name(i), "tarnwick", "", "", "",
                        "");
  }
  const std::string& users() const { return users_; }

 private:
  testing_support::InstalledProgram program_{"Outfitter"};
  const std::string data_ = program_.path() + "data/";
  const std::string users_ = program_.path() + "public/users/";
  ModuleLog log_;
  long count_;
};

void BM_UsersStep(benchmark::State& state) {
  Installation install(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    install.Empty();
    state.ResumeTiming();
    createUserFolders(gUserPath);
  }
}

void BM_Baseline(benchmark::State& state) {
  Installation install(state.range(0));
  install.Empty();
  // The files as the Users step leaves them, made before the clock runs.
  std::string usersList;
  std::vector<std::string> clientFiles;
  for (long i = 1; i <= state.range(0); ++i) {
    cUser& user = *gUsers.Item(i);
    user.NetPath = "N:\\users\\" + Name(i) + "\\";
    user.LocalPath = gDefaultLocalPath;
    platform::ProfileText file;
    writeClientIniHeader(file);
    writeClientIniInfo(file, user);
    writeDefaultClientSettings(file, user);
    clientFiles.push_back(file.Text());
    usersList += Name(i) + " , \r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    install.Empty();
    state.ResumeTiming();
    platform::IoError error;
    for (long i = 1; i <= state.range(0); ++i) {
      const std::string folder = install.users() + Name(i) + "/";
      platform::MakeFolder(folder);
      platform::ReplaceFile(folder + kClientIniName, clientFiles[i - 1], error);
      platform::ReplaceFile(folder + "USERS.TXT", usersList, error);
    }
  }
}

BENCHMARK(BM_Baseline)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UsersStep)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
