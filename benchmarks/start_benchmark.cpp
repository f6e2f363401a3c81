// How long Gatherer takes to start and end, against a bare C program, and a
// command-line search over 1,200 small files (37 MB) against grep, as the
// server starts it: from an installation of its own, without a display.
//
//   build/benchmarks/start_benchmark [runs]
//
// Build first (cmake --build build): it runs bin/Gatherer and bin/Indexer of
// the same build, benchmarks/bare_start (the bare C program) and
// benchmarks/search_datagen, in a temporary folder that it removes at the end.
// Start-ups are timed runs times (default 200) and reported by their median;
// searches by the best of 7. Aims: each start at most 10 ms, each search at
// most 1.2 x `LC_ALL=C grep -F -i` into a file, with the same matching lines.
// Exits with 1 when an aim is missed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kBin = ORVANTA_BIN_DIR;
const std::string kBenchmarks = ORVANTA_BENCHMARK_DIR;
constexpr double kStartAim = 10;    // ms
constexpr double kSearchAim = 1.2;  // x grep
constexpr int kSearchRuns = 7;

// The environment of a server without a display, and LC_ALL=C for grep.
std::vector<std::string> Environment() {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
        name != "LC_ALL")
      kept.push_back(text);
  }
  kept.push_back("LC_ALL=C");
  return kept;
}

// Runs a program to its end, its standard output into a file when one is
// given; the milliseconds it took, or -1 when it could not start or was killed.
double TimedRun(const std::vector<std::string>& command, const std::string& output = "",
                const std::string& extraVariable = "") {
  std::vector<std::string> environment = Environment();
  if (!extraVariable.empty()) environment.push_back(extraVariable);
  std::vector<char*> argv, envp;
  for (const std::string& text : command) argv.push_back(const_cast<char*>(text.c_str()));
  argv.push_back(nullptr);
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Any end of its own counts: the usage road ends with 2, and grep with 1 when
  // nothing matched. What the run left is checked by the caller.
  return WIFEXITED(status) ? ms : -1;
}

// Times runs of the command, each after prepare; the median or the best.
double Timed(
    int runs, const std::vector<std::string>& command, bool best,
    const std::function<void()>& prepare = [] {}, const std::string& output = "") {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const double ms = TimedRun(command, output);
    if (ms < 0) return -1;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return best ? times.front() : times[times.size() / 2];
}

// Lines that loading the program brought in, as the dynamic loader lists
// them without running it.
std::vector<std::string> LoadedLibraries(const std::string& program) {
  const std::string list = fs::temp_directory_path() / ("orvanta-libs-" + std::to_string(getpid()));
  TimedRun({program}, list, "LD_TRACE_LOADED_OBJECTS=1");
  std::vector<std::string> libraries;
  const std::string text = ReadFile(list);
  fs::remove(list);
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = text.substr(start, end - start);
    line.erase(0, line.find_first_not_of(" \t"));
    libraries.push_back(line.substr(0, line.find(' ')));
  }
  return libraries;
}

struct Installation {
  testing_support::TempFolder folder;
  const std::string program = folder / "program/";
  const std::string data = folder / "data/";
  const std::string users = folder / "users/";
  const std::string userFolder = users + "USER0001/";
  const std::string criteria = userFolder + "REQUEST.TXT_IN_PROGRESS";
  const std::string results = userFolder + "RESULTS.TXT";
  const std::string confirmation = userFolder + "RESULTS.TXT.OK";

  // 1,200 data files of 10 users, or none (with one user folder).
  explicit Installation(bool smallData) {
    fs::create_directories(program);
    fs::create_directories(userFolder);
    for (const char* name : {"Gatherer", "GathererWindows", "Indexer"})
      fs::create_hard_link(kBin + "/" + name, program + name);
    WriteFile(program + "netServer.ini",
              "[server]\r\ndataPath=" + data + "\r\n[network]\r\nuserPath=" + users + "\r\n");
    if (!smallData) {
      fs::create_directories(data);
      return;
    }
    TimedRun({kBenchmarks + "/search_datagen", data, users, "10", "120", "160"});
    TimedRun({program + "Indexer", "runSilent"});
  }

  std::string SearchArguments() const { return criteria + ", " + results + ", " + confirmation; }
  void Ask(const std::string& detail) const {
    WriteFile(criteria,
              "[search]\r\ndetail=" + detail +
                  "\r\nreference=\r\nusers=\r\ndateStart=19800101\r\ndateEnd=29991231\r\n");
    fs::remove(results);
    fs::remove(confirmation);
  }
  // The data files in index order, one full path a line, for grep.
  std::string FileList() const {
    const std::string list = folder / "files";
    std::string paths;
    const std::string index = ReadFile(data + "datafiles.lis");
    for (std::size_t start = 0, end; (end = index.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      paths += data + index.substr(start, end - start) + "\n";
    WriteFile(list, paths);
    return list;
  }
};

// The results without their headers and block ends: the lines grep gives.
std::string MatchingLines(const std::string& results) {
  std::string lines;
  const std::string text = ReadFile(results);
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start + 1);
    if (line != "\r\n" && line.rfind("; ----- Searching ", 0) != 0) lines += line;
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  bool reached = true;
  auto verdict = [&](bool ok) {
    reached = reached && ok;
    return ok ? "ok" : "MISSED";
  };

  std::printf("Start-ups (median of %d runs, no display):\n", runs);
  const Installation empty(false);
  const double bare = Timed(runs, {kBenchmarks + "/bare_start"}, false);
  const double usage = Timed(runs, {empty.program + "Gatherer", "x"}, false);
  const double search = Timed(runs, {empty.program + "Gatherer", empty.SearchArguments()}, false,
                              [&] { empty.Ask("lunch"); });
  const bool answered = ReadFile(empty.confirmation) == "Whew\r\n";
  std::printf("  bare C program          %6.2f ms\n", bare);
  std::printf("  Gatherer x (usage)      %6.2f ms  %s\n", usage,
              verdict(usage > 0 && usage <= kStartAim));
  std::printf("  Gatherer, empty search  %6.2f ms  %s%s\n", search,
              verdict(search > 0 && search <= kStartAim && answered),
              answered ? "" : " (no confirmation file)");
  // The libraries a start loads: a few of the system's own, and no window or
  // network library.
  const std::vector<std::string> libraries = LoadedLibraries(empty.program + "Gatherer");
  std::string unwanted;
  for (const std::string& library : libraries)
    if (library.find("libQt") == 0 || library.find("libsmbclient") == 0) unwanted += " " + library;
  std::printf("  libraries at its start  %zu  %s%s\n", libraries.size(),
              verdict(!libraries.empty() && unwanted.empty()), unwanted.c_str());

  std::printf("\nSmall-data search: 1,200 files of 10 users (best of %d runs):\n", kSearchRuns);
  const Installation small(true);
  const std::string files = small.FileList();
  const std::string grepOutput = small.folder / "grep.out";
  std::printf("  %-7s %10s %10s %6s\n", "query", "Gatherer", "grep", "ratio");
  for (const char* word : {"zephyr", "budget", "quokka"}) {
    const double gatherer =
        Timed(kSearchRuns, {small.program + "Gatherer", small.SearchArguments()}, true,
              [&] { small.Ask(word); });
    const double grep = Timed(
        kSearchRuns, {"xargs", "-a", files, "-d", "\n", "grep", "-F", "-i", "-h", "--", word}, true,
        [] {}, grepOutput);
    const double ratio = grep > 0 ? gatherer / grep : 0;
    const bool same = MatchingLines(small.results) == ReadFile(grepOutput);
    std::printf("  %-7s %8.1f ms %7.1f ms %6.2f  %s%s\n", word, gatherer, grep, ratio,
                verdict(gatherer > 0 && grep > 0 && ratio <= kSearchAim && same),
                same ? "" : " (lines differ from grep's)");
  }
  return reached ? 0 : 1;
}
