// Saves under random kills on the real server. In several independent runs at
// once, a client saves one month again and again, as a client does: it writes
// the file whole, then its ".OK", waits for a DONE in SERVER.FIN, reads it
// and removes SERVER.FIN. Meanwhile the server is SIGKILLed at random moments
// (now and then while it starts) and started again. After every kill and
// every restart, the version the client last read a DONE for must be the
// master or the backup, and so must the version that a DONE waiting in
// SERVER.FIN answers. Prints the rounds, runs and losses.
//
//   build/benchmarks/kill_rounds [runs] [rounds] [server program]
//
// Defaults: 4 runs of 600 rounds with bin/OrvantaServer of this build.
// Another build's server may be named, to show that the check finds a
// fault there. Exits with 1 when a version was lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/server_installation.h"

namespace {

using e2e::Exists;
using e2e::ReadFile;
using e2e::WaitUntil;
using e2e::WriteFile;

std::string FirstLine(const std::string& content) {
  return content.empty() ? "-" : content.substr(0, content.find('\r'));
}

// One run in an installation of its own; returns the rounds that lost a
// version, telling the first of them.
int RunRounds(int run, int rounds, const std::string& serverProgram) {
  // The servers' chatter on their error output would bury the figures.
  if (!std::freopen("/dev/null", "w", stderr)) return -1;
  e2e::ServerInstallation install({"Ann"});
  if (!serverProgram.empty()) {
    std::filesystem::remove(install.ProgramFile("OrvantaServer"));
    std::filesystem::copy_file(serverProgram, install.ProgramFile("OrvantaServer"));
  }
  std::mt19937 random(20261213 + run);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
  };
  const std::string file = install.UserFile("Ann", "D202612.DAT");
  const std::string confirmation = file + ".OK";
  const std::string finished = install.UserFile("Ann", "SERVER.FIN");
  const std::string master = install.data + "D202612.Ann";
  const std::string backup = install.backup + "D202612.Ann";

  int version = 0;
  std::string lastWritten;  // the version the client wrote last
  std::string confirmed;    // the version it last read a DONE for
  int losses = 0;
  std::string told;
  auto holdsDone = [&] { return ReadFile(finished).find("DONE") != std::string::npos; };
  // Each DONE answers the version written last: the client writes the next
  // only once it has read the DONE of this one.
  auto takeAnswers = [&] {
    if (!Exists(finished)) return false;
    const bool done = holdsDone();
    if (done) confirmed = lastWritten;
    std::filesystem::remove(finished);
    return done;
  };
  // After a restart the server may be saving meanwhile. It writes the
  // backup, then the master, then the DONE: read in the other order, the
  // files show no loss that is not there.
  auto check = [&](int round, const char* when) {
    const bool waiting = holdsDone();
    const std::string kept[] = {ReadFile(master), ReadFile(backup)};
    auto isKept = [&](const std::string& v) { return v == kept[0] || v == kept[1]; };
    if ((confirmed.empty() || isKept(confirmed)) && (!waiting || isKept(lastWritten))) return true;
    if (told.empty())
      told = "round " + std::to_string(round) + ", " + when + ": confirmed " +
             FirstLine(confirmed) +
             (waiting ? ", a DONE waits for " + FirstLine(lastWritten) : "") + "; master " +
             FirstLine(kept[0]) + ", backup " + FirstLine(kept[1]);
    confirmed = kept[0];  // counted once: the next rounds start from here
    return false;
  };

  for (int round = 1; round <= rounds; ++round) {
    bool lost = false;
    if (between(0, 3) == 0) {
      // Killed while it starts and takes up what was left.
      if (!install.Start()) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(between(0, 150)));
      install.Kill();
      if (between(0, 1) == 0) takeAnswers();
      lost |= !check(round, "killed while starting");
    }
    if (!install.StartRunning()) {
      std::printf("run %d: the server did not start\n", run);
      return -1;
    }
    lost |= !check(round, "after the restart");

    {
      const e2e::KillAfter killer(install.pid(), std::chrono::milliseconds(between(5, 300)));
      while (!killer.Sent()) {
        // A save left over from before a kill is waited for; otherwise the
        // client writes its next version.
        if (!Exists(confirmation)) {
          takeAnswers();
          ++version;
          lastWritten = "version " + std::to_string(version) + "\r\n" +
                        std::string(between(1, 100000), static_cast<char>('a' + version % 26));
          WriteFile(file, lastWritten);
          WriteFile(confirmation, "");
        }
        WaitUntil([&] {
          return killer.Sent() || (holdsDone() && !Exists(file) && !Exists(confirmation));
        });
        if (!killer.Sent()) takeAnswers();
      }
    }
    install.Kill();
    if (between(0, 1) == 0) takeAnswers();  // before the restart, or after it
    lost |= !check(round, "after the kill");
    if (lost) ++losses;
  }
  if (!told.empty()) std::printf("run %d: first loss: %s\n", run, told.c_str());
  std::printf("run %d: %d rounds, %d saves, %d rounds lost a version\n", run, rounds, version,
              losses);
  std::fflush(stdout);
  return losses;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 4;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 600;
  const std::string serverProgram =
      argc > 3 ? std::filesystem::absolute(argv[3]).string() : std::string();
  if (runs < 1 || rounds < 1 || (!serverProgram.empty() && !Exists(serverProgram))) {
    std::fprintf(stderr, "usage: %s [runs] [rounds] [server program]\n", argv[0]);
    return 2;
  }
  std::printf("%d runs of %d rounds at once, server %s\n", runs, rounds,
              serverProgram.empty() ? "of this build" : serverProgram.c_str());
  std::fflush(stdout);
  std::vector<pid_t> children;
  for (int run = 1; run <= runs; ++run) {
    const pid_t child = fork();
    if (child == 0) {
      const int losses = RunRounds(run, rounds, serverProgram);
      _exit(losses < 0 ? 255 : std::min(losses, 254));
    }
    children.push_back(child);
  }
  int losses = 0, lossyRuns = 0, failedRuns = 0;
  for (pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    if (code == 255) ++failedRuns;
    if (code > 0 && code < 255) {
      losses += code;
      ++lossyRuns;
    }
  }
  std::printf("%d runs of %d rounds: %d rounds lost a version, in %d of the runs\n", runs, rounds,
              losses, lossyRuns);
  if (failedRuns > 0) std::printf("%d runs could not start the server\n", failedRuns);
  return losses > 0 || failedRuns > 0 ? 1 : 0;
}
