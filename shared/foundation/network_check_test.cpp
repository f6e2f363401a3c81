/*
 * Tests the neighbourhood walk against a text fixture, the two AddInfoLine formats, and the share
 * check against a private Samba server on loopback. Share tests skip when that server cannot
 * start. The failure cases cover no share, another folder shared under the name, a port that
 * refuses connections, a server that never answers, and an absent client library. Dialogs and the
 * program log are recorded, so each test can assert the exact boxes, lines and log entries.
 */
#include "foundation/network_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "foundation/sysinfo.h"
#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "tests/private_smbd.h"

namespace {

using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Indentation in the fixture gives nesting. The expected list is pre-order: top groups keep plain
// names, servers get "\\", and shares get "\\server\share".
TEST(Neighbourhood, NamesAreListedDepthFirst) {
  TempFolder folder;
  WriteFile(folder / "network.txt",
            "OFFICE\n"
            "  PC1\n"
            "    netserver\n"
            "    public\n"
            "  PC2\n"
            "HOME\n"
            "  LAPTOP\n"
            "    music\n");
  auto fixture = platform::FixtureNeighbourhood(folder / "network.txt");
  platform::SetNeighbourhood(fixture.get());
  platform::MemoryList list;
  ScanNetworkForPCs(list);
  // The fixture is uninstalled afterwards so that later tests do not enumerate it.
  platform::SetNeighbourhood(nullptr);
  EXPECT_EQ(list.items,
            (std::vector<std::string>{"OFFICE", "\\\\PC1", "\\\\PC1\\netserver", "\\\\PC1\\public",
                                      "\\\\PC2", "HOME", "\\\\LAPTOP", "\\\\LAPTOP\\music"}));
}

// An unreadable fixture makes the top Enumerate fail, which yields an empty list with no error.
TEST(Neighbourhood, AMissingFixtureIsAnEmptyNetwork) {
  auto fixture = platform::FixtureNeighbourhood("/nonexistent/network.txt");
  platform::SetNeighbourhood(fixture.get());
  platform::MemoryList list;
  ScanNetworkForPCs(list);
  platform::SetNeighbourhood(nullptr);
  EXPECT_TRUE(list.items.empty());
}

TEST(AddInfoLine, ListsAndListViews) {
  platform::MemoryList list;
  AddInfoLine(list, "Share point", "D:\\netdata\\public\\");
  EXPECT_EQ(list.items, std::vector<std::string>{"     Share point := D:\\netdata\\public\\"});
  platform::MemoryRows rows;
  AddInfoLine(rows, "Share point", "/srv/netdata/public/");
  EXPECT_EQ(
      rows.rows,
      (std::vector<std::vector<std::string>>{{"--------", "Share point", "/srv/netdata/public/"}}));
}

// The share check against a real Samba server on loopback.
class ShareCheckTest : public ::testing::Test {
 protected:
  // Both folders need "users", or the check would stop at its folder test before writing any
  // marker.
  ShareCheckTest() {
    std::filesystem::create_directory(base / "users");
    std::filesystem::create_directory(other / "users");
  }
  std::string SharePath() const { return "\\\\" + getMachineName() + "\\netserver\\"; }

  TempFolder base;
  TempFolder other;
  RecordingLog log;
  platform::ScriptedDialogs dialogs;
  // While the fixture lives, message boxes are recorded in dialogs.messages instead of being
  // shown.
  platform::ScopedDialogs scope{dialogs};
  platform::MemoryList list;
};

TEST_F(ShareCheckTest, TheSharedBaseFolderReadsTheMarkerBack) {
  testing_support::PrivateSmbd smbd(base.path());
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  // A stale marker already sits in the folder. The check deletes it and writes its own through the
  // share, so the read-back still matches.
  WriteFile(base / "SERVER.READY", "RND STALEMARKERFROMBEFORE\r\n");
  std::string folder = base.path();
  // The trailing separator is removed so that the next assertions confirm the check put it back in
  // place.
  folder.pop_back();  // the check adds the separator itself

  EXPECT_TRUE(CheckServerShare(list, folder));
  EXPECT_EQ(folder, base.path());
  EXPECT_EQ(list.items,
            (std::vector<std::string>{"     Share point := " + base.path(),
                                      "     Visible as  := " + SharePath(),
                                      "     SUCCESS  := The file was read from local path"}));
  EXPECT_TRUE(dialogs.messages.empty());

  auto lines = ReadLines(base / "SERVER.READY");
  // Eight lines, one for each entry of the marker text.
  ASSERT_EQ(lines.size(), 8u);
  // Only the shape of the id is checked, because it is random.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("RND [A-Z]{17}"))) << lines[0];
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "This file shows that the server has found the shared folder");
  EXPECT_EQ(lines[3], SharePath());
  EXPECT_EQ(lines[4], "so the Clients should be able to autoconfigure to it.");
  EXPECT_TRUE(std::regex_match(
      lines[6],
      std::regex(R"(\(file created [A-Z][a-z]{2}, \d{1,2}-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d\))")))
      << lines[6];
  EXPECT_EQ(lines[7], " ");
}

TEST_F(ShareCheckTest, AListViewGetsTheLinesAsRows) {
  testing_support::PrivateSmbd smbd(base.path());
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  std::string folder = base.path();
  platform::MemoryRows rows;
  EXPECT_TRUE(CheckServerShare(rows, folder));
  EXPECT_EQ(rows.rows, (std::vector<std::vector<std::string>>{
                           {"--------", "Share point", base.path()},
                           {"--------", "Visible as ", SharePath()},
                           {"--------", "SUCCESS ", "The file was read from local path"}}));
}

TEST_F(ShareCheckTest, SambaListsTheComputersDiskShares) {
  testing_support::PrivateSmbd smbd(base.path());
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  auto samba = platform::SambaNeighbourhood();
  platform::SetNeighbourhood(samba.get());
  platform::MemoryList names;
  // A server-kind record for this machine should list just its one disk share.
  EnumNetResources({platform::NetKind::Server, getMachineName(), ""}, names);
  platform::SetNeighbourhood(nullptr);
  EXPECT_EQ(names.items, std::vector<std::string>{"\\\\" + getMachineName() + "\\netserver"});
}

TEST_F(ShareCheckTest, NothingSharedAsksForTheShare) {
  // The server runs without the share, so "users" is unreachable. The list holds only the two
  // lines written before that test.
  testing_support::PrivateSmbd smbd("");
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  std::string folder = base.path();
  EXPECT_FALSE(CheckServerShare(list, folder));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "You need to share the folder - " + SharePath());
  EXPECT_EQ(dialogs.messages[0].text, "WARNING - you need to share the folder " + SharePath() +
                                          "\r\nas read/write for all users of the diary");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Critical);
  EXPECT_EQ(list.items.size(), 2u);
}

// The share leads to another folder: whether this server's folder holds no
// marker or one left by an earlier check, the check fails with its box.
TEST_F(ShareCheckTest, AnotherFolderSharedUnderTheNameIsNotThisServers) {
  // The share leads to "other". The loop runs once with no local marker and once with a stale one,
  // clearing every recorder between runs.
  testing_support::PrivateSmbd smbd(other.path());
  if (!smbd.ready()) GTEST_SKIP() << smbd.whyNotReady();
  const std::string stale = "RND STALEMARKERFROMBEFORE\r\n";
  for (const bool leftOver : {false, true}) {
    SCOPED_TRACE(leftOver ? "a marker left over" : "no marker");
    dialogs.messages.clear();
    list.items.clear();
    log.lines.clear();
    if (leftOver) WriteFile(base / "SERVER.READY", stale);
    std::string folder = base.path();
    EXPECT_FALSE(CheckServerShare(list, folder));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Shared folder exists - bur not setup for this server");
    EXPECT_EQ(dialogs.messages[0].text,
              "WARNING - there is a folder shared on the LAN \r\ncalled " + SharePath() +
                  "\r\nwhich this server has write access to, BUT\r\n\r\n"
                  "this servers local path root is -\r\n" +
                  base.path());
    // The check writes only through the share, so a local marker exists only when the test wrote
    // one.
    EXPECT_EQ(testing_support::Exists(base / "SERVER.READY"), leftOver);
    EXPECT_TRUE(testing_support::Exists(other / "SERVER.READY"));
    // The marker in "other" is fresh from this run, not the stale text.
    EXPECT_NE(ReadFile(other / "SERVER.READY").substr(0, stale.size()), stale);
    // With no local marker there is neither an ERROR line nor a log entry, so the rest applies
    // only to the leftover case.
    if (!leftOver) continue;
    EXPECT_EQ(list.items.back(), "     ERROR !!!  := The file was not read from local path");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "The share check read another SERVER.READY from " + base.path() +
                                "SERVER.READY than it wrote through " + SharePath() +
                                " - the folder shared as 'netserver' is not this server's");
  }
}

TEST_F(ShareCheckTest, NoServerFailsWithTheSameMessage) {
  TempFolder settings;
  // With clients pointed at a refusing port, the folder test fails and gives the same
  // need-to-share box. The setting is unset afterwards so later tests reach the real server.
  testing_support::PointClientsAt(settings, testing_support::RefusingPort());
  std::string folder = base.path();
  EXPECT_FALSE(CheckServerShare(list, folder));
  unsetenv("ORVANTA_SMB_CONF");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "You need to share the folder - " + SharePath());
}

// A server that takes the connection but never answers must not hang the check.
TEST_F(ShareCheckTest, AServerThatNeverAnswersFailsAfterTheTimeout) {
  // Binding to port 0 lets the system choose a port, which getsockname then reads. The listener
  // accepts connections but never answers.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // If the computer's name does not lead to loopback, the client would connect elsewhere, so the
  // test is skipped.
  if (testing_support::LoopbackAddressOf(platform::ComputerName()) != "127.0.0.1")
    GTEST_SKIP() << "the computer's name does not lead to 127.0.0.1";

  TempFolder settings;
  testing_support::PointClientsAt(settings, ntohs(address.sin_port));
  std::string folder = base.path();
  EXPECT_FALSE(CheckServerShare(list, folder));
  unsetenv("ORVANTA_SMB_CONF");
  // The listener stays open until the check returns, so the check can only end through its own
  // timeout.
  close(listener);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "You need to share the folder - " + SharePath());
}

// Run in a fresh process of its own (a death test that starts the test program
// again), since a process tries to load the library only once.
TEST_F(ShareCheckTest, WithoutSambasLibraryTheCheckAsksForTheShareAndTheLogSaysWhy) {
  // The child process points the library at a nonexistent file. It exits with 0 only when the
  // check fails with the box, the scan is empty, and exactly two log lines appear, one from the
  // check and one from the scan. The stderr line is for diagnosis; "" accepts any output.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ORVANTA_SMBCLIENT", "/nonexistent/libsmbclient.so.0", 1);
        std::string folder = base.path();
        const bool shared = CheckServerShare(list, folder);
        platform::MemoryList neighbourhood;
        ScanNetworkForPCs(neighbourhood);
        const std::string why =
            "The network cannot be reached - Samba's client library did not load: "
            "/nonexistent/libsmbclient.so.0";
        int logged = 0;
        for (const std::string& line : log.lines) logged += line.starts_with(why);
        const bool asked =
            dialogs.messages.size() == 1 &&
            dialogs.messages[0].title == "You need to share the folder - " + SharePath();
        std::fprintf(stderr, "shared %d, asked %d, %zu entries, logged %d\n", shared, asked,
                     neighbourhood.items.size(), logged);
        std::exit(!shared && asked && neighbourhood.items.empty() && logged == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
