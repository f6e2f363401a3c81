// A burst of saves on the real server with many users: 50 clients each save
// 20 data files (with their ".OK") and ping (CHAT.TXT) while they wait for
// each save's "DONE". Reports how long the pings wait against the timer
// interval and the time of one idle scan of the same folders, how many index
// runs the saves caused, and whether every master and backup copy holds the
// bytes of the right version.
//
//   build/benchmarks/burst_benchmark [users] [savers] [saves] [speed]
//
// Defaults: 2,000 users, 50 savers, 20 saves each, speed 220 (a 10 ms timer).
// Build first (cmake --build build): it runs bin/OrvantaServer and bin/Indexer
// of the same build in a temporary installation. Exits with 1 when an aim is
// missed or a file is wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/settings_access.h"
#include "platform/files.h"
#include "server/server_test_support.h"
#include "server/server_ticks.h"
#include "tests/server_installation.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr auto kAnswerLimit = std::chrono::seconds(120);
constexpr char kPingAnswer[] = "Yes, the server is here!\r\n";
constexpr int kMonths = 5;  // the saves of one client cycle through these months (at most 9)

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

std::int64_t SizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string UserName(int i) { return "User" + std::to_string(i); }
// A client saves month after month of 2003: "D200301" and so on.
std::string MonthName(int save) { return "D20030" + std::to_string(save % kMonths + 1); }
std::string ClientFileName(int save) { return MonthName(save) + ".dat"; }
std::string MasterName(int save, const std::string& user) { return MonthName(save) + "." + user; }

// About 16 KB of record lines that tell user and version apart.
std::string DataFile(const std::string& user, int save) {
  std::string content;
  for (int line = 0; content.size() < 16000; ++line)
    content += std::to_string(line) + "\x1f" + MonthName(save).substr(1) +
               "15\x1fGeneral Work\x1f" + "1000\x1f" + "60\x1f" + user + " version " +
               std::to_string(save) + "\x1f\x1f\x1f\x1f\x1f\x1f" + "1\x1f\x1f\x1f" +
               "Details of the meeting\x1f\r\n";
  return content;
}

struct Results {
  std::mutex mutex;
  std::vector<double> pings;  // ms
  std::vector<double> saves;  // ms from the ".OK" to "DONE"
  std::vector<std::string> failures;
};

// Polls until condition holds or the limit has passed.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = Clock::now() + kAnswerLimit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

// One diary client: saves, and pings until each save is done.
void Client(e2e::ServerInstallation& installation, const std::string& user, int saves,
            Results& results) {
  std::vector<double> pings, saveTimes;
  std::string failure;
  const std::string chat = installation.UserFile(user, "CHAT.TXT");
  const std::string answers = installation.UserFile(user, "CHAT.TXT.OK");
  const std::string fin = installation.UserFile(user, "SERVER.FIN");
  for (int save = 0; save < saves && failure.empty(); ++save) {
    const std::string file = installation.UserFile(user, ClientFileName(save));
    WriteFile(file, DataFile(user, save));
    WriteFile(file + ".OK", "ok");
    const auto confirmed = Clock::now();
    const std::int64_t done = static_cast<std::int64_t>(save + 1) * 6;  // "DONE\r\n" per save
    while (SizeOf(fin) < done) {
      const std::int64_t before = std::max<std::int64_t>(SizeOf(answers), 0);
      WriteFile(chat, "ping");
      const auto sent = Clock::now();
      if (!WaitFor([&] {
            return SizeOf(answers) >= before + std::int64_t(sizeof kPingAnswer - 1) &&
                   !std::filesystem::exists(chat);
          })) {
        failure = user + ": no answer to a ping";
        break;
      }
      pings.push_back(Milliseconds(Clock::now() - sent));
      if (Clock::now() - confirmed > kAnswerLimit) {
        failure = user + ": save " + std::to_string(save) + " not done";
        break;
      }
    }
    saveTimes.push_back(Milliseconds(Clock::now() - confirmed));
  }
  std::lock_guard<std::mutex> lock(results.mutex);
  results.pings.insert(results.pings.end(), pings.begin(), pings.end());
  results.saves.insert(results.saves.end(), saveTimes.begin(), saveTimes.end());
  if (!failure.empty()) results.failures.push_back(failure);
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
  return values[index];
}

std::size_t CountOccurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// CPU time of a process in ms, from /proc.
double CpuMilliseconds(pid_t pid) {
  const std::string content = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = content.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(content.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// The median time of one scan over the installation's idle folders, by the
// server's own engine in this process, once the server has stopped.
double IdleScanMilliseconds(const e2e::ServerInstallation& installation) {
  testing_support::InstalledProgram program;
  gIniPath = installation.ProgramFile("netServer.ini");
  gDataPath = installation.data;
  gBackupDataPath = installation.backup;
  gUserPath = installation.users;
  platform::RefreshConfinedFolder();  // set here, not loaded: the file layer is told
  gUsers = cUsers();
  gUsers.init(installation.data);
  gUsers.LoadFromDisk(false);
  MemoryServerWindow window;
  cDiaryServer server;
  server.init(window.log, window.current, window.info, 0, window);
  server.dataPath(installation.data);
  server.dataPathBackup(installation.backup);
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    const auto start = Clock::now();
    server.ScanForRequests();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  if (gNumRequests != 0) std::printf("warning: the idle scans handled %d files\n", gNumRequests);
  gUsers = cUsers();
  return Percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  const int users = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int savers = argc > 2 ? std::atoi(argv[2]) : 50;
  const int saves = argc > 3 ? std::atoi(argv[3]) : 20;
  const int speed = argc > 4 ? std::atoi(argv[4]) : 220;
  if (users < 1 || savers < 1 || savers > users || saves < 1 || speed < 1) {
    std::fprintf(stderr, "usage: %s [users] [savers] [saves] [speed]\n", argv[0]);
    return 2;
  }
  const int interval = timerIntervalFor(speed);

  std::vector<std::string> names;
  for (int i = 1; i <= users; ++i) names.push_back(UserName(i));
  std::printf("Making %d user folders ...\n", users);
  e2e::ServerInstallation installation(names);
  installation.UseRealProgram("Indexer");
  WriteIniValue("performance", "interval", std::to_string(speed),
                installation.ProgramFile("netServer.ini"));

  if (!installation.StartRunning()) {
    std::fprintf(stderr, "the server did not start\n%s",
                 ReadFile(installation.ProgramFile("dialogs.log")).c_str());
    return 1;
  }
  // The start copies the default lists into every folder before the scans
  // begin; two answered pings show the scans running.
  if (!installation.WaitForFullScan(UserName(1))) {
    std::fprintf(stderr, "the server does not answer\n");
    return 1;
  }

  // The savers are spread over the users list.
  std::printf("%d clients save %d files each ...\n", savers, saves);
  Results results;
  std::vector<std::thread> clients;
  const double cpuBefore = CpuMilliseconds(installation.pid());
  const auto burstStart = Clock::now();
  for (int i = 0; i < savers; ++i) {
    const std::string user = UserName(1 + i * (users / savers));
    clients.emplace_back(Client, std::ref(installation), user, saves, std::ref(results));
  }
  for (std::thread& client : clients) client.join();
  const double burstMs = Milliseconds(Clock::now() - burstStart);
  const double cpuMs = CpuMilliseconds(installation.pid()) - cpuBefore;

  // The last index run may still be going.
  const std::string timing = installation.ProgramFile("svr_timing.log");
  WaitFor([&] {
    const std::string log = ReadFile(timing);
    return CountOccurrences(log, "indexer started") == CountOccurrences(log, "indexer finished");
  });
  installation.Stop();
  const std::string timingLog = ReadFile(timing);
  const std::size_t indexRuns = CountOccurrences(timingLog, "indexer started");
  const std::size_t endedAtOnce =
      CountOccurrences(ReadFile(installation.ProgramFile("Indexer.log")), "already running");

  // Every master holds the last version, its backup the one before, and the
  // index lists every master.
  int wrong = 0;
  const std::string index = ReadFile(installation.data + "datafiles.lis");
  for (int i = 0; i < savers; ++i) {
    const std::string user = UserName(1 + i * (users / savers));
    for (int month = 0; month < std::min(kMonths, saves); ++month) {
      int last = month;
      while (last + kMonths < saves) last += kMonths;
      const std::string master = MasterName(month, user);
      if (ReadFile(installation.data + master) != DataFile(user, last)) ++wrong;
      if (last >= kMonths &&
          ReadFile(installation.backup + master) != DataFile(user, last - kMonths))
        ++wrong;
      if (index.find(master + "\r\n") == std::string::npos) ++wrong;
    }
  }

  const double scan = IdleScanMilliseconds(installation);
  const double median = Percentile(results.pings, 0.5);
  const double p95 = Percentile(results.pings, 0.95);
  const double worst = Percentile(results.pings, 1.0);
  const double bound2 = 2 * interval + 2 * scan;
  const double bound4 = 4 * interval + 4 * scan;
  const bool reached = median <= bound2 && p95 <= bound4 && wrong == 0 && results.failures.empty();

  std::printf("\nusers:             %d, of them %d saving %d files each\n", users, savers, saves);
  std::printf("timer interval:    %d ms (speed %d)\n", interval, speed);
  std::printf("one idle scan:     %.1f ms (median of 21, this installation, after the burst)\n",
              scan);
  std::printf("burst:             %.1f s, server CPU %.1f s\n", burstMs / 1000, cpuMs / 1000);
  std::printf("pings:             %zu; median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
              results.pings.size(), median, p95, worst);
  std::printf("aim:               median <= 2 intervals + 2 scans = %.1f ms: %s\n", bound2,
              median <= bound2 ? "yes" : "NO");
  std::printf("                   95th percentile <= 4 intervals + 4 scans = %.1f ms: %s\n", bound4,
              p95 <= bound4 ? "yes" : "NO");
  std::printf("saves:             %zu; median %.1f ms, max %.1f ms from .OK to DONE\n",
              results.saves.size(), Percentile(results.saves, 0.5), Percentile(results.saves, 1.0));
  std::printf("index runs:        %zu indexed, %zu ended at once (server start included)\n",
              indexRuns, endedAtOnce);
  std::printf("masters, backups:  %s\n",
              wrong == 0 ? "every one holds the right version, and the index lists every master"
                         : (std::to_string(wrong) + " WRONG").c_str());
  for (const std::string& failure : results.failures) std::printf("FAILED: %s\n", failure.c_str());
  return reached ? 0 : 1;
}
