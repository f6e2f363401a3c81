// Samba's client library is loaded when a program first reaches the network.
// Each case runs in a fresh process of its own (a death test that starts the
// test program again), since a process loads the library once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "network.h"
#include "test_support.h"

namespace platform {
namespace {

bool SambaInProcess() {
  return testing_support::ReadFile("/proc/self/maps").find("libsmbclient") != std::string::npos;
}

// Ends the fresh process: 0 when every check held, else 1 with the first
// that did not on the error output.
[[noreturn]] void EndWith(const std::vector<std::pair<bool, const char*>>& checks) {
  for (const auto& [held, what] : checks) {
    if (held) continue;
    std::fprintf(stderr, "not so: %s (%s)\n", what, NetworkLibraryFailure().c_str());
    std::exit(1);
  }
  std::exit(0);
}

class NetworkLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing listens on port 1, so a share is refused at once.
    testing_support::WriteFile(folder / "smb.conf", "[global]\r\nsmb ports = 1\r\n");
    setenv("ORVANTA_SMB_CONF", (folder / "smb.conf").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORVANTA_SMB_CONF");
    unsetenv("ORVANTA_SMBCLIENT");
  }

  testing_support::TempFolder folder;
};

TEST_F(NetworkLibraryTest, FilesAloneLeaveItUnloadedAndTheFirstShareLoadsIt) {
  EXPECT_EXIT(
      {
        IoError error;
        ReplaceFile(folder / "a.txt", "a", error);
        CopyFile(folder / "a.txt", folder / "b.txt", error);
        ListFiles(folder.path());
        const bool before = SambaInProcess();
        const bool failed = !share::FolderExists(share::Url("127.0.0.1", "netserver", "users"));
        EndWith({{!before, "no Samba library before the first share"},
                 {failed, "the refused share fails"},
                 {SambaInProcess(), "the Samba library once a share was asked for"},
                 {NetworkLibraryFailure().empty(), "no load failure"}});
      },
      ::testing::ExitedWithCode(0), "");
}

// The failure answers: every branch of the neighbourhood and every file of a
// share fails; the reason is there to be logged.
TEST_F(NetworkLibraryTest, WithoutItEverythingOnTheNetworkFailsWithTheReason) {
  EXPECT_EXIT(
      {
        setenv("ORVANTA_SMBCLIENT", "/nonexistent/libsmbclient.so.0", 1);
        std::vector<NetResource> children;
        const bool enumerated = SambaNeighbourhood()->Enumerate({}, children);
        IoError written;
        IoError deleted;
        const std::string marker = share::Url("127.0.0.1", "netserver", "SERVER.READY");
        const bool wrote = share::Write(marker, "x", written);
        const bool removed = share::Delete(marker, deleted);
        EndWith(
            {{!enumerated && children.empty(), "the top of the neighbourhood fails"},
             {!share::FolderExists(share::Url("127.0.0.1", "netserver", "users")),
              "no shared folder exists"},
             {!wrote && written.code == ENETUNREACH, "writing fails, unreachable"},
             {!removed && deleted.code == ENETUNREACH, "deleting fails, unreachable"},
             {NetworkLibraryFailure().find("/nonexistent/libsmbclient.so.0") != std::string::npos,
              "the reason names the library"}});
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
