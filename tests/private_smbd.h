// For tests: a private Samba server on a loopback address and a free port,
// with its own configuration and state under a temporary folder, and the
// client settings that point our programs at it.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/identity.h"
#include "platform/process.h"
#include "platform/test_support.h"

namespace testing_support {

// The loopback address the computer's own name leads to; "" when it leads
// elsewhere (a test must not reach beyond loopback then).
inline std::string LoopbackAddressOf(const std::string& computer) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(computer.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
  auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
  bool loopback = (ntohl(address->sin_addr.s_addr) >> 24) == 127;
  freeaddrinfo(found);
  return loopback ? text : "";
}

// A port on address that no one who asks for a free port gets while it is
// held: bound, not listening, so a connection to it is refused. With
// shareWithListener, a server that binds it with SO_REUSEADDR (as smbd does)
// can still listen on it, so a test program keeps the port it chose for its
// server until the server has it.
class HeldPort {
 public:
  HeldPort(const std::string& address, bool shareWithListener) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (shareWithListener) setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
    socklen_t length = sizeof bound;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
      port_ = ntohs(bound.sin_port);
  }
  ~HeldPort() {
    if (fd_ >= 0) close(fd_);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port where nothing listens, on every address of this computer, held
// until the test program ends: a connection to it is refused at once.
inline int RefusingPort() {
  static HeldPort held("0.0.0.0", /*shareWithListener=*/false);
  return held.port();
}

inline bool Accepts(const std::string& address, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &target.sin_addr);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
  close(fd);
  return connected;
}

// Writes the client settings for a port and points the programs at them.
inline void PointClientsAt(const TempFolder& folder, int port) {
  const std::string config = folder / "client.conf";
  WriteFile(config,
            "[global]\n"
            "  smb ports = " +
                std::to_string(port) +
                "\n"
                "  name resolve order = host\n"
                "  disable netbios = yes\n");
  setenv("ORVANTA_SMB_CONF", config.c_str(), 1);
}

class PrivateSmbd {
 public:
  // Shares sharedFolder as "netserver"; an empty folder shares nothing.
  explicit PrivateSmbd(const std::string& sharedFolder) {
    address_ = LoopbackAddressOf(platform::ComputerName());
    if (address_.empty()) return;
    HeldPort held(address_, /*shareWithListener=*/true);
    port_ = held.port();
    const std::string state = folder_.path();
    for (const char* sub : {"run", "lock", "state", "cache", "private", "ncalrpc"})
      std::filesystem::create_directory(folder_ / sub);
    std::string config =
        "[global]\n"
        "  workgroup = WORKGROUP\n"
        "  interfaces = " +
        address_ +
        "\n"
        "  bind interfaces only = yes\n"
        "  smb ports = " +
        std::to_string(port_) +
        "\n"
        "  disable netbios = yes\n"
        "  server role = standalone server\n"
        "  map to guest = Bad User\n"
        "  guest account = " +
        platform::UserName() +
        "\n"
        "  restrict anonymous = 0\n"
        "  pid directory = " +
        state +
        "run\n"
        "  lock directory = " +
        state +
        "lock\n"
        "  state directory = " +
        state +
        "state\n"
        "  cache directory = " +
        state +
        "cache\n"
        "  private dir = " +
        state +
        "private\n"
        "  ncalrpc dir = " +
        state +
        "ncalrpc\n"
        "  log file = " +
        state +
        "smbd.log\n"
        "  passdb backend = tdbsam:" +
        state +
        "private/passdb.tdb\n"
        "  load printers = no\n"
        "  printcap name = /dev/null\n"
        "  disable spoolss = yes\n";
    if (!sharedFolder.empty())
      config += "[netserver]\n  path = " + sharedFolder + "\n  guest ok = yes\n  read only = no\n";
    WriteFile(folder_ / "smb.conf", config);
    platform::Spawned smbd = platform::SpawnProgram(
        "/usr/sbin/smbd", {"--foreground", "--configfile=" + (folder_ / "smb.conf")});
    pid_ = smbd.pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid_ > 0 && !Accepts(address_, port_) && std::chrono::steady_clock::now() < deadline) {
      if (platform::ChildEnded(pid_)) {
        pid_ = -1;  // it could not start: its log says why
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ready_ = pid_ > 0 && Accepts(address_, port_);
    PointClientsAt(folder_, port_);
  }
  ~PrivateSmbd() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);  // smbd leads its own process group, with its children
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (!address_.empty()) StopHelpers();
    unsetenv("ORVANTA_SMB_CONF");
  }
  PrivateSmbd(const PrivateSmbd&) = delete;
  PrivateSmbd& operator=(const PrivateSmbd&) = delete;

  bool ready() const { return ready_; }
  // Why the server is not there, for a test that cannot go on.
  std::string whyNotReady() const {
    if (address_.empty()) return "the computer's name does not lead to a loopback address";
    return "smbd did not start; its log: " + ReadFile(folder_ / "smbd.log");
  }

 private:
  // The processes started with our configuration file, found by their
  // command lines: smbd starts samba-dcerpcd in a session of its own, which
  // starts rpcd_* workers, and none of them ends with smbd.
  std::vector<pid_t> Helpers() const {
    const std::string mark = "--configfile=" + (folder_ / "smb.conf");
    std::vector<pid_t> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string line = ReadFile(entry->path() / "cmdline");  // "" once it has ended
      for (char& c : line)
        if (c == '\0') c = ' ';
      if (line.find(mark + " ") != std::string::npos)  // every argument ends in a NUL
        found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
  }

  // Stops each helper by its own process id, and waits until none is left.
  void StopHelpers() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int signal = SIGTERM;;
         signal = std::chrono::steady_clock::now() < deadline ? SIGTERM : SIGKILL) {
      const std::vector<pid_t> left = Helpers();
      if (left.empty()) return;
      for (pid_t pid : left) kill(pid, signal);
      if (signal == SIGKILL) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  TempFolder folder_;
  std::string address_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace testing_support
