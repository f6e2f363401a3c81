// A client's search answered end to end by the real programs: the server saves
// the clients' data files and starts the indexer, then hands the search to the
// search worker, whose results come back into the client's folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "server_installation.h"

namespace e2e {
namespace {

// A diary record line: fifteen fields, each followed by character 31.
std::string Record(const std::string& id, const std::string& date, const std::string& details) {
  const std::string fields[] = {
      id, date, "General Work", "1200", "60", "Ann's meeting      Bob", "", "", "", "", "", "1",
      "", "",   details};
  std::string line;
  for (const std::string& field : fields) line += field + kSeparator;
  return line;
}

// One block of the results: a line break, the header, the lines found.
std::string Block(const std::string& header, const std::vector<std::string>& lines) {
  std::string block = "\r\n" + header + "\r\n";
  for (const std::string& line : lines) block += line + "\r\n";
  return block + "\r\n";
}

class SearchEndToEndTest : public ::testing::Test {
 protected:
  SearchEndToEndTest() {
    install.UseRealProgram("Indexer");
    install.UseRealProgram("Gatherer");
  }
  // A client saves a data file and waits for the server's DONE.
  void Save(const std::string& user, const std::string& content) {
    const std::string fin = install.UserFile(user, "SERVER.FIN");
    const std::size_t done = CountLines(fin);
    install.Put(user, "D200310.DAT", content);
    install.Put(user, "D200310.DAT.OK", "");
    ASSERT_TRUE(WaitUntil([&] { return CountLines(fin) > done; })) << user;
  }
  // The server deletes Ann's request once the worker has started, and a
  // quick worker may answer before that.
  bool WaitUntilTheRequestIsDeleted() {
    return WaitUntil([&] {
      return !Exists(install.UserFile("Ann", "REQUEST.TXT")) &&
             !Exists(install.UserFile("Ann", "REQUEST.TXT.OK"));
    });
  }

  ServerInstallation install;
};

TEST_F(SearchEndToEndTest, AClientsSearchComesBackFromTheRealPrograms) {
  ASSERT_TRUE(install.StartRunning());
  const std::string annLunch = Record("A1", "20031014", "Lunch with the auditors");
  const std::string annOther = Record("A2", "20031015", "Budget review");
  const std::string bobLunch = Record("B1", "20031020", "team LUNCH");
  Save("Ann", annLunch + "\r\n" + annOther + "\r\n");
  Save("Bob", bobLunch + "\r\n\r\n");
  // The indexer has listed both master copies.
  const std::string index = install.data + "datafiles.lis";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(index) == "D200310.Ann\r\nD200310.Bob\r\n"; }))
      << ReadFile(index);

  // Ann invites Bob: a pending meeting request in Bob's folder.
  const std::string invitation = Record("M1", "20031030", "Lunch meeting");
  install.Put("Ann", "ADD.TXT", "Bob" + kSeparator + invitation + "\r\n");
  install.Put("Ann", "ADD.TXT.OK", "");
  ASSERT_TRUE(WaitUntil([&] { return Exists(install.UserFile("Bob", "_4CLIENT.ADD")); }));

  install.Put("Ann", "REQUEST.TXT",
              "[search]\r\ndetail=lunch\r\nreference=\r\nusers=Ann,Bob\r\n"
              "dateStart=20031001\r\ndateEnd=20031031\r\n");
  install.Put("Ann", "REQUEST.TXT.OK", "");
  const std::string confirm = install.UserFile("Ann", "RESULTS.TXT.OK");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(confirm) == "Whew\r\n"; })) << ReadFile(confirm);

  const std::string expected =
      Block("; ----- Searching " + install.data + "D200310.Ann -----------", {annLunch}) +
      Block("; ----- Searching " + install.data + "D200310.Bob -----------", {bobLunch}) +
      Block("; ----- Searching Tentative Appointments for .Bob -----------", {"000" + invitation});
  EXPECT_EQ(ReadFile(install.UserFile("Ann", "RESULTS.TXT")), expected);
  // The search worker deletes its criteria after the confirmation.
  EXPECT_TRUE(
      WaitUntil([&] { return !Exists(install.UserFile("Ann", "REQUEST.TXT_IN_PROGRESS")); }));
  EXPECT_TRUE(WaitUntilTheRequestIsDeleted()) << "the handed-on request was not deleted";
  // The search worker logs its end after the confirmation.
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile(install.ProgramFile("svr_timing.log")).find("Gatherer finished search") !=
           std::string::npos;
  }));
  EXPECT_TRUE(install.Stop());
}

// The lines of a log file in the program folder that hold piece.
std::size_t LinesWith(const ServerInstallation& install, const std::string& logFile,
                      const std::string& piece) {
  const std::vector<std::string> lines = Lines(ReadFile(install.ProgramFile(logFile)));
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
    return line.find(piece) != std::string::npos;
  }));
}

// Tried again once a pause, and told at each try only.
TEST_F(SearchEndToEndTest, ASearchWaitsForAMissingSearchWorkerAndIsAnsweredOnceItIsBack) {
  constexpr int kPauseSeconds = 2;
  ScopedRetryPause pause(kPauseSeconds);
  std::filesystem::remove(install.ProgramFile("Gatherer"));
  ASSERT_TRUE(install.StartRunning());
  install.Put("Ann", "REQUEST.TXT", "[search]\r\ndetail=lunch\r\nusers=Ann\r\n");
  install.Put("Ann", "REQUEST.TXT.OK", "");
  const std::string told = "FindData : could not start " + install.ProgramFile("Gatherer.exe");
  ASSERT_TRUE(WaitUntil([&] { return LinesWith(install, "OrvantaServer.log", told) > 0; }));
  const auto firstTold = std::chrono::steady_clock::now();
  // Many scans later the request is still there, and was told of once a pause.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(install.WaitForFullScan("Ann"));
  EXPECT_TRUE(Exists(install.UserFile("Ann", "REQUEST.TXT")));
  EXPECT_TRUE(Exists(install.UserFile("Ann", "REQUEST.TXT.OK")));
  // A try's in-progress copy goes again when the worker cannot start.
  EXPECT_TRUE(
      WaitUntil([&] { return !Exists(install.UserFile("Ann", "REQUEST.TXT_IN_PROGRESS")); }));
  const auto pauses =
      (std::chrono::steady_clock::now() - firstTold) / std::chrono::seconds(kPauseSeconds);
  EXPECT_LE(LinesWith(install, "OrvantaServer.log", told), 1u + pauses);
  EXPECT_EQ(LinesWith(install, "dialogs.log", "File not found"), 0u);

  install.UseRealProgram("Gatherer");
  const std::string confirm = install.UserFile("Ann", "RESULTS.TXT.OK");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(confirm) == "Whew\r\n"; })) << ReadFile(confirm);
  EXPECT_TRUE(WaitUntilTheRequestIsDeleted()) << "the handed-on request was not deleted";
  EXPECT_TRUE(install.Stop());
}

}  // namespace
}  // namespace e2e
