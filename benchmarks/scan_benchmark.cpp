// One scan over 1,000 idle user folders, each holding only the files the scan
// passes over, against listing the same folders alone. The ratio shows what
// the scan adds to the file system's own cost; it should stay within 3.
//
// Then the users list published to the same 1,000 users, as every scan that
// changed a user's state does: it should take no longer than one idle scan,
// and write at most twice the list's size.
//
// Usage: build/benchmarks/scan_benchmark [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/path_utils.h"
#include "platform/files.h"
#include "server/default_lists.h"
#include "server/server_test_support.h"

namespace {

constexpr int kUsers = 1000;

// The files that stay in a user folder between requests.
const char* const kPermanentFiles[] = {
    "USERS.TXT",          "SERVER.FIN",           "CHAT.TXT.OK",
    "ALL_DATA.TXT",       "common_locations.txt", "common_references.txt",
    "sample-orvanta.ini", "_4CLIENT.ADD"};

ServerInstallation* installation = nullptr;
std::vector<std::string> folders;

void BuildInstallation() {
  installation = new ServerInstallation();
  for (int i = 1; i <= kUsers; ++i) {
    const std::string name = "User" + std::to_string(i);
    // As in a busy office, where every client keeps pinging.
    installation->AddUser(name).status = "last polled 09:15:07";
    for (const char* file : kPermanentFiles)
      testing_support::WriteFile(installation->UserFile(name, file), "kept\r\n");
    folders.push_back(installation->usersPath + name + "/");
  }
}

void BM_ScanIdleFolders(benchmark::State& state) {
  for (auto _ : state) installation->server.ScanForRequests();
  state.counters["folders"] = kUsers;
}

void BM_ListFoldersOnly(benchmark::State& state) {
  std::size_t files = 0;
  for (auto _ : state)
    for (const std::string& folder : folders) files += platform::ListFiles(folder).size();
  benchmark::DoNotOptimize(files);
  state.counters["folders"] = kUsers;
}

// Bytes this process has handed to write() so far.
double BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

double listBytes = 0;
double bytesPerPublish = 0;

void BM_PublishUsersList(benchmark::State& state) {
  const double before = BytesWritten();
  for (auto _ : state) CopyUsersListToUsers(gUsers);
  bytesPerPublish = (BytesWritten() - before) / static_cast<double>(state.iterations());
  listBytes = static_cast<double>(
      platform::FileSize(JoinPath(GetFolderFromPath(gUsers.Filename()), "CUSERS.TXT")));
  state.counters["folders"] = kUsers;
  state.counters["bytes_written"] = bytesPerPublish;
  state.counters["list_bytes"] = listBytes;
}

BENCHMARK(BM_ScanIdleFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFoldersOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishUsersList)->Unit(benchmark::kMillisecond);

// Keeps the times of every benchmark (one per repetition) for the ratio of
// their medians at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only for a terminal, so that the table can be read by a script.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration)
        realTimes[name].push_back(run.GetAdjustedRealTime());
      else if (run.aggregate_name == "median")  // when only aggregates are reported
        medians[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name) {
    std::vector<double>& times = realTimes[name];
    if (times.empty()) return medians[name];
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }
  std::map<std::string, std::vector<double>> realTimes;
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BuildInstallation();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // An idle folder must stay idle: a file handed to the dispatcher would
  // make this measure something else.
  if (gNumRequests != 0) std::printf("warning: %d files were handled\n", gNumRequests);
  const double scan = reporter.Median("BM_ScanIdleFolders");
  const double list = reporter.Median("BM_ListFoldersOnly");
  if (scan > 0 && list > 0)
    std::printf("scan %.2f ms / bare listing %.2f ms = %.2f (goal: at most 3)\n", scan, list,
                scan / list);
  const double publish = reporter.Median("BM_PublishUsersList");
  if (scan > 0 && publish > 0)
    std::printf("publish %.2f ms / idle scan %.2f ms = %.2f (goal: at most 1)\n", publish, scan,
                publish / scan);
  if (listBytes > 0)
    std::printf("bytes written per publish %.0f / list %.0f = %.2f (goal: at most 2)\n",
                bytesPerPublish, listBytes, bytesPerPublish / listBytes);
  delete installation;
  benchmark::Shutdown();
  return 0;
}
