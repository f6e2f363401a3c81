// Search workers that cannot answer never keep their place for ever: one past
// its time is ended and its request kept for a later try, and one that waits
// to try again gives way to a newer search of its user.
#include "search_workers.h"

#include <gtest/gtest.h>

#include "server/server_test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ProcessRuns;
using testing_support::ReadFile;
using testing_support::WaitUntil;
using testing_support::WriteFile;

const std::string kCriteria = "[search]\r\ndetail=lunch\r\n";

// An installation whose search worker answers only once released.
class SearchOffice {
 public:
  SearchOffice() { install.WaitingSearchWorker(release); }

  cUser& User(const std::string& name) { return install.AddUser(name); }
  std::string File(const std::string& name, const std::string& user = "Ann") const {
    return install.UserFile(user, name);
  }
  // A client's confirmed request.
  void Send(const std::string& name, const std::string& content = kCriteria,
            const std::string& user = "Ann") {
    WriteFile(File(name, user), content);
    WriteFile(File(name + ".OK", user), "");
  }
  void Scan() { install.server.ScanForRequests(); }
  // Scans until the condition holds: a worker that has ended is reaped by a
  // scan, which may then hand the next search on.
  bool ScanUntil(const std::function<bool()>& condition) {
    return WaitUntil([&] {
      Scan();
      return condition();
    });
  }
  // The worker's starts, waiting a while for the expected number.
  std::size_t Started(std::size_t expected) { return install.Calls("Gatherer", expected).size(); }
  // What the folder and the log held, for a failure.
  std::string Seen(const std::string& user = "Ann") const {
    std::string seen = "\nfolder:";
    for (const auto& entry : std::filesystem::directory_iterator(install.usersPath + user))
      seen += " " + entry.path().filename().string();
    seen += "\nlog:";
    for (const std::string& line : install.log.lines) seen += "\n  " + line;
    return seen;
  }

  ServerInstallation install;
  const std::string release = install.program / "release";
};

TEST(SearchWorkers, AWorkerEndedUnansweredGivesItsRequestBackForALaterTry) {
  struct Case {
    const char* how;
    std::function<void(SearchOffice&, platform::ProcessId)> end;
    std::string told;
  } cases[] = {
      {"at the time limit",
       [](SearchOffice& office, platform::ProcessId worker) {
         // Just under the limit it runs on.
         office.install.now += SearchWorkers::kLongestSearch - std::chrono::seconds(1);
         office.Scan();
         EXPECT_TRUE(ProcessRuns(worker)) << "ended before its time";
         office.install.now += std::chrono::seconds(1);
       },
       " was not answered in 5 min and was ended - its request is kept - tried again in "},
      {"by a signal from elsewhere",
       [](SearchOffice&, platform::ProcessId worker) { kill(worker, SIGKILL); },
       " was ended by a signal - its request is kept - tried again in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SearchOffice office;  // an installation of its own
    office.User("Ann");
    office.Send("FIND.1");
    office.Scan();
    ASSERT_EQ(office.Started(1), 1u);
    const platform::ProcessId worker = office.install.SearchWorkerIds().at(0);
    c.end(office, worker);
    ASSERT_TRUE(office.ScanUntil([&] { return Exists(office.File("FIND.1.OK")); }))
        << "the request was not given back" << office.Seen();
    EXPECT_FALSE(ProcessRuns(worker));
    EXPECT_EQ(ReadFile(office.File("FIND.1")), kCriteria);
    EXPECT_FALSE(Exists(office.File("FIND.1_IN_PROGRESS")));
    EXPECT_TRUE(
        office.install.log.contains("The search " + office.File("FIND.1") + " of Ann" + c.told))
        << office.Seen();

    // Tried again after the pause, not before.
    office.Scan();
    EXPECT_TRUE(Exists(office.File("FIND.1.OK"))) << "tried again before its pause";
    office.install.Later();
    office.Scan();
    EXPECT_EQ(ReadFile(office.File("FIND.1_IN_PROGRESS")), kCriteria);
    EXPECT_EQ(office.Started(2), 2u) << office.Seen();
  }
}

// Before, four users whose results could not be written held every place
// for as long as their requests stood, and nobody else's search started.
TEST(SearchWorkers, SearchesStuckInEveryPlaceMakeWayAtTheirTimeLimit) {
  SearchOffice office;
  const std::vector<std::string> stuck = {"Ann", "Bob", "Cy", "Dee"};
  ASSERT_EQ(stuck.size(), SearchWorkers::kMostAtOnce);
  for (const std::string& user : stuck) {
    office.User(user);
    office.Send("FIND.1", kCriteria, user);
  }
  office.User("Eve");
  office.Send("FIND.1", kCriteria, "Eve");
  office.Scan();
  ASSERT_EQ(office.Started(SearchWorkers::kMostAtOnce), SearchWorkers::kMostAtOnce);
  office.Scan();
  EXPECT_TRUE(Exists(office.File("FIND.1.OK", "Eve")))
      << "more searches started than there are places";

  office.install.now += SearchWorkers::kLongestSearch;
  EXPECT_TRUE(office.ScanUntil([&] { return !Exists(office.File("FIND.1", "Eve")); }))
      << "Eve's search never got a place" << office.Seen("Eve");
  EXPECT_TRUE(Exists(office.File("FIND.1_IN_PROGRESS", "Eve")));
  for (const std::string& user : stuck)
    EXPECT_TRUE(office.ScanUntil([&] { return Exists(office.File("FIND.1.OK", user)); }))
        << user << "'s request was not kept" << office.Seen(user);
}

// A search that waits to try again (it has run a retry pause) gives way to a
// newer one of its user: it is ended, its request dropped, and the newer one
// takes its place once a scan has reaped it. The scans wait for nothing.
TEST(SearchWorkers, ANewerSearchReplacesOneThatWaitsToTryAgain) {
  const std::string newer = "[search]\r\ndetail=supper\r\n";
  struct Case {
    std::string first, second;
  } cases[] = {{"FIND.1", "FIND.2"}, {"REQUEST.TXT", "REQUEST.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " then " + c.second);
    SearchOffice office;
    office.User("Ann");
    office.Send(c.first);
    office.Scan();
    ASSERT_EQ(office.Started(1), 1u);
    const platform::ProcessId worker = office.install.SearchWorkerIds().at(0);
    office.Send(c.second, newer);
    // A search that may still be working is left alone.
    office.Scan();
    office.Scan();
    EXPECT_TRUE(ProcessRuns(worker));
    EXPECT_TRUE(Exists(office.File(c.second + ".OK")));

    office.install.now += RetryPause();
    ASSERT_TRUE(office.ScanUntil([&] { return !Exists(office.File(c.second + ".OK")); }))
        << "the newer search did not take the place" << office.Seen();
    EXPECT_FALSE(ProcessRuns(worker));
    EXPECT_EQ(ReadFile(office.File(c.second + "_IN_PROGRESS")), newer);
    EXPECT_EQ(office.Started(2), 2u);
    if (c.first != c.second) {
      for (const std::string& left : {c.first, c.first + ".OK", c.first + "_IN_PROGRESS"})
        EXPECT_FALSE(Exists(office.File(left))) << left << " was kept" << office.Seen();
    }
    EXPECT_TRUE(office.install.log.contains("The search " + office.File(c.first) +
                                            " of Ann gave way to a newer search"))
        << office.Seen();

    WriteFile(office.release, "");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(office.File("RESULTS.TXT.OK")) == "Whew\r\n"; }))
        << "the newer search was not answered" << office.Seen();
  }
}

}  // namespace
