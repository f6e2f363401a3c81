// The real server program in a temporary installation of its own: a program
// folder with the executable, netServer.ini and stand-ins for the programs the
// server starts; data, backup and users folders with a users database. The
// test plays the diary clients by writing files into the user folders.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/test_support.h"
#include "tests/private_smbd.h"
#include "users/cusers.h"

namespace e2e {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ScopedRetryPause;
using testing_support::WaitUntil;
using testing_support::WriteFile;

inline constexpr std::chrono::milliseconds kWaitLimit{30000};
inline const std::string kSetpriv = "/usr/bin/setpriv";
inline const std::string kSeparator(1, '\x1f');

// The lines of a text, each without its CR LF or LF.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::size_t CountLines(const std::string& path) { return Lines(ReadFile(path)).size(); }

// Our temporary files (".<name>.tmp.<process id>.<n>") in the folders, but
// those of the process running (which writes its users lists on every scan).
inline std::vector<std::string> TemporaryFiles(const std::vector<std::string>& folders,
                                               pid_t running) {
  static const std::regex ours(R"(\..+\.tmp\.(\d+)\.\d+)");
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      std::smatch parts;
      if (std::regex_match(name, parts, ours) && std::stol(parts[1]) != running)
        found.push_back(entry.path().string());
    }
  }
  return found;
}

inline std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "\n  " + name;
  return text;
}

// One line of the users database: the 25 fields, each followed by character 31.
inline std::string UserLine(const std::string& displayName, const std::string& serverPath) {
  std::vector<std::string> fields(cUser::kFieldCount);
  fields[0] = "U" + displayName;                   // UserID
  fields[1] = displayName;                         // DisplayName
  fields[2] = "logon";                             // Logon
  fields[3] = "pw";                                // Password
  fields[4] = "C:\\Orvanta\\";                     // LocalPath
  fields[5] = "N:\\users\\" + displayName + "\\";  // NetPath
  fields[6] = serverPath;                          // serverPath
  std::string line;
  for (const std::string& field : fields) line += field + kSeparator;
  return line + "\r\n";
}

// A meeting's record line as a client writes it: fifteen fields, each
// followed by character 31; action holds the attendees from character 20 on.
inline std::string RecordLine(const std::string& action, const std::string& details) {
  const std::string fields[] = {
      "7", "20031015", "General Work", "10:00", "60", action, "", "", "", "", "", "1",
      "",  "",         details};
  std::string line;
  for (const std::string& field : fields) line += field + kSeparator;
  return line;
}

// Another program of the installation started as a child of the test, through
// setpriv where it is there, so that it ends with a test that crashes.
class ChildProgram {
 public:
  ~ChildProgram() { Kill(); }

  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workingFolder) {
    std::vector<std::string> guarded = {"--pdeathsig", "KILL", "--", program};
    guarded.insert(guarded.end(), arguments.begin(), arguments.end());
    const bool canGuard = platform::KindOfFile(kSetpriv) == platform::FileKind::Program;
    platform::Spawned child = canGuard ? platform::SpawnProgram(kSetpriv, guarded, workingFolder)
                                       : platform::SpawnProgram(program, arguments, workingFolder);
    pid_ = child.pid;
    exitCode_ = -1;
    return child.started();
  }
  bool Alive() {
    if (pid_ <= 0) return false;
    int code = -1;
    if (!platform::ChildEnded(pid_, &code)) return true;
    exitCode_ = code;
    pid_ = -1;
    return false;
  }
  bool WaitForExit(std::chrono::milliseconds limit = kWaitLimit) {
    return WaitUntil([&] { return !Alive(); }, limit);
  }
  // Sends the signal; false when the program does not end by itself (it is
  // killed then).
  bool Stop(int signal = SIGTERM) {
    if (!Alive()) return false;
    kill(pid_, signal);
    if (WaitForExit()) return true;
    Kill();
    return false;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode_ = 128 + SIGKILL;
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  // Its exit status, or 128 + the signal that ended it; -1 while unknown.
  int exitCode() const { return exitCode_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// SIGKILL for a process after a delay, sent from a thread of its own: a kill
// at whatever moment the process has reached by then. Its end waits for it.
class KillAfter {
 public:
  KillAfter(pid_t pid, std::chrono::milliseconds delay)
      : thread_([this, pid, delay] {
          std::this_thread::sleep_for(delay);
          kill(pid, SIGKILL);
          sent_ = true;
        }) {}
  ~KillAfter() { thread_.join(); }
  KillAfter(const KillAfter&) = delete;
  KillAfter& operator=(const KillAfter&) = delete;
  bool Sent() const { return sent_; }

 private:
  std::atomic<bool> sent_{false};
  std::thread thread_;
};

class ServerInstallation {
 private:
  testing_support::TempFolder outer_;
  testing_support::TempFolder private_;  // client settings of the share check, Qt's runtime folder

 public:
  // Users whose folders lie in the users folder, under their display names.
  explicit ServerInstallation(const std::vector<std::string>& userNames = {"Ann", "Bob"}) {
    for (const std::string& folder : {program, data, backup, users})
      std::filesystem::create_directories(folder);
    InstallProgram();
    for (const char* name : {"Indexer", "Gatherer", "Outfitter"}) StandIn(name);
    WriteSettings(data, backup);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : userNames) {
      std::filesystem::create_directories(UserFolder(name));
      entries.push_back({name, UserFolder(name)});
    }
    WriteUsers(entries);

    // No test ever shows a window or waits at a box.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORVANTA_UNATTENDED", "1", 1);
    const std::string runtime = private_ / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The share check meets a port where nothing listens and fails at once.
    testing_support::PointClientsAt(private_, testing_support::RefusingPort());
  }
  ~ServerInstallation() {
    Kill();
    unsetenv("ORVANTA_SMB_CONF");
  }
  ServerInstallation(const ServerInstallation&) = delete;
  ServerInstallation& operator=(const ServerInstallation&) = delete;

  // Folders, each ending in "/". The installation lies in a folder of its
  // own (parent), so a test can tell that nothing is written beside it.
  const std::string parent = outer_.path();
  const std::string root = parent + "installation/";
  const std::string program = root + "program/";
  const std::string data = root + "data/";
  const std::string backup = root + "backup/";
  const std::string clients = root + "clients/";
  const std::string users = clients + "users/";

  std::string UserFolder(const std::string& user) const { return users + user + "/"; }
  std::string UserFile(const std::string& user, const std::string& name) const {
    return UserFolder(user) + name;
  }
  std::string ProgramFile(const std::string& name) const { return program + name; }
  // Puts the real program in place of its stand-in.
  void UseRealProgram(const std::string& name) {
    std::filesystem::remove(ProgramFile(name));
    Install(name);
  }

  // The real Monitor, started from the program folder with these arguments.
  bool StartMonitor(ChildProgram& monitor, const std::vector<std::string>& arguments = {}) {
    if (!Exists(ProgramFile("Monitor"))) Install("Monitor");
    return monitor.Start(ProgramFile("Monitor"), arguments, parent);
  }

  // ---- the installation ---------------------------------------------------

  // netServer.ini with the given data and backup folders and the fastest scan.
  void WriteSettings(const std::string& dataPath, const std::string& backupPath) {
    WriteFile(ProgramFile("netServer.ini"),
              "[server]\r\ndataPath=" + dataPath + "\r\nBackupDataPath=" + backupPath +
                  "\r\nClientRootDataPath=" + clients + "\r\n[network]\r\nuserPath=" + users +
                  "\r\n[performance]\r\ninterval=22\r\n");
  }
  void RemoveSettings() { std::filesystem::remove(ProgramFile("netServer.ini")); }

  // users.txt in the data folder: display name and server folder of each user.
  void WriteUsers(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string content;
    for (const char* field : kUsersHeader) content += field + kSeparator;
    content += "\r\n";
    for (const auto& [name, folder] : entries) content += UserLine(name, folder);
    WriteFile(data + "users.txt", content);
  }

  // A client drops a file into its user folder. It appears whole, as a
  // careful client makes it: written under a name that starts with "." (which
  // no scan lists), then renamed, so that no scan meets it half-written.
  void Put(const std::string& user, const std::string& name, const std::string& content = "x") {
    const std::string unlisted = UserFile(user, "." + name + ".part");
    WriteFile(unlisted, content);
    std::error_code failed;  // where the folder is missing, nothing is put
    std::filesystem::rename(unlisted, UserFile(user, name), failed);
  }

  // The starts of a stand-in, one argument line a start.
  std::vector<std::string> Calls(const std::string& programName) const {
    return Lines(ReadFile(ProgramFile(programName + ".calls")));
  }
  // Waits until the stand-in has been started at least count times.
  std::vector<std::string> WaitForCalls(const std::string& programName, std::size_t count) const {
    WaitUntil([&] { return Calls(programName).size() >= count; });
    return Calls(programName);
  }

  // ---- the server process -------------------------------------------------

  // A killed server leaves its SERVER.RUNNING behind; it is removed first so
  // that WaitUntilRunning sees this start's line.
  bool Start() {
    if (Alive()) return false;
    std::filesystem::remove(ProgramFile("SERVER.RUNNING"));
    // Started from the folder beside the installation, so that a file written
    // to a relative name lands there and is noticed; a test that crashes takes
    // its server along rather than leaving it running (and holding ctest's
    // output open).
    return server_.Start(ProgramFile("OrvantaServer"), {}, parent);
  }
  // True once SERVER.RUNNING holds its started line; false when the server
  // ended instead.
  bool WaitUntilRunning() {
    WaitUntil([&] { return HasStartedLine() || !Alive(); });
    return Alive() && HasStartedLine();
  }
  bool StartRunning() { return Start() && WaitUntilRunning(); }
  // Another server in the same program folder, started as Start starts this
  // one but leaving SERVER.RUNNING as it is.
  bool StartBeside(ChildProgram& other) {
    return other.Start(ProgramFile("OrvantaServer"), {}, parent);
  }

  bool Alive() { return server_.Alive(); }
  pid_t pid() const { return server_.pid(); }
  // Its exit status, or 128 + the signal that ended it; -1 while unknown.
  int exitCode() const { return server_.exitCode(); }
  bool WaitForExit() { return server_.WaitForExit(); }
  // Ends the server as the system would at shut-down; false when it does not
  // end by itself (it is killed then).
  bool Stop() { return server_.Stop(); }
  void Kill() { server_.Kill(); }

  // A client's ping: true once the server has answered it.
  bool Ping(const std::string& user) {
    const std::string answer = UserFile(user, "CHAT.TXT.OK");
    const std::size_t before = CountLines(answer);
    Put(user, "CHAT.TXT", "ping");
    return WaitUntil(
        [&] { return !Exists(UserFile(user, "CHAT.TXT")) && CountLines(answer) > before; });
  }
  // Two answered pings: the scan that answered the first has ended by the
  // time the second is answered, so everything that was in the folders
  // before has been looked at and the users lists have been published.
  bool WaitForFullScan(const std::string& pingingUser) {
    return Ping(pingingUser) && Ping(pingingUser);
  }

 private:
  void InstallProgram() { Install("OrvantaServer"); }
  void Install(const std::string& name) {
    const std::string built = std::string(ORVANTA_BIN_DIR) + "/" + name;
    const std::string installed = ProgramFile(name);
    std::error_code linked;
    std::filesystem::create_hard_link(built, installed, linked);
    if (linked) std::filesystem::copy_file(built, installed);
  }

  // A stand-in for one of the other programs: it appends its arguments, one
  // line a start, to <name>.calls in the program folder.
  void StandIn(const std::string& name) {
    const std::string script = ProgramFile(name);
    WriteFile(script, "#!/bin/sh\necho \"$*\" >> '" + script + ".calls' 2>/dev/null\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  bool HasStartedLine() const {
    return ReadFile(ProgramFile("SERVER.RUNNING")).find(" , started server\r\n") !=
           std::string::npos;
  }

  ChildProgram server_;
};

}  // namespace e2e
