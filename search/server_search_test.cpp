// One whole search: the results file block by block, the confirmation, and
// what is left of earlier searches.
#include "server_search.h"

#include <gtest/gtest.h>

#include <regex>

#include "search_test_support.h"

namespace {

using search_test::Block;
using search_test::DataHeader;
using search_test::Exists;
using search_test::ReadFile;
using search_test::Record;
using search_test::SearchInstallation;
using search_test::SequenceLog;
using search_test::WriteFile;

// Fixture for one installation whose data folder holds two months of Ann's files and one of Bob's,
// with Ann's folder receiving the results and their confirmation. A test that writes no index
// relies on the search finding these files by scanning the folder.
class RunServerSearchTest : public ::testing::Test {
 protected:
  // Ann's October file has one record matching "lunch" and one that does not. Bob's October file
  // matches only "report". Ann's November file matches "lunch" only if case is ignored.
  RunServerSearchTest() {
    install.PutDataFile("D200310.Ann", ann10);
    install.PutDataFile("D200311.Ann", ann11);
    install.PutDataFile("D200310.Bob", bob10);
  }
  // The SearchOutcome is dropped here; tests that check a failure call RunServerSearch themselves.
  void Run(const std::string& criteria) { RunServerSearch(criteria, results, confirmation); }
  // Every file in a folder, to see that nothing partial is left.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // install must stay declared before folder, because members are initialised in declaration order
  // and folder calls install.UserFolder.
  SearchInstallation install;
  const std::string folder = install.UserFolder("Ann");
  const std::string results = folder + "RESULTS.TXT";
  const std::string confirmation = folder + "RESULTS.TXT.OK";
  const std::string ann10 =
      Record("20031015", "Lunch with Bob") + "\r\n" + Record("20031016", "Dentist") + "\r\n\r\n";
  const std::string ann11 = Record("20031101", "LUNCH meeting") + "\r\n";
  const std::string bob10 = Record("20031020", "Report") + "\r\n";
};

// Blocks follow the index order. Bob's October file still gets a header block with an empty body.
// Bob's _4CLIENT.ADD then adds a tentative-appointments block after all the data files.
TEST_F(RunServerSearchTest, WritesOneBlockPerFileInListOrderThenConfirms) {
  install.WriteIndex({"D200310.Ann", "D200311.Ann", "D200310.Bob"});
  WriteFile(install.UserFolder("Bob") + "_4CLIENT.ADD", Record("20031030", "lunch?") + "\r\n");
  const std::string criteria = install.WriteCriteria("lunch", "Ann, Bob");
  Run(criteria);
  EXPECT_EQ(ReadFile(results),
            Block(DataHeader(install.DataFile("D200310.Ann")),
                  Record("20031015", "Lunch with Bob") + "\r\n") +
                Block(DataHeader(install.DataFile("D200311.Ann")),
                      Record("20031101", "LUNCH meeting") + "\r\n") +
                Block(DataHeader(install.DataFile("D200310.Bob")), "") +
                Block("; ----- Searching Tentative Appointments for .Bob -----------",
                      Record("20031030", "lunch?") + "\r\n"));
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
  EXPECT_FALSE(Exists(criteria));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"RESULTS.TXT", "RESULTS.TXT.OK"}));
}

// With no index, the date range 20031001 to 20031031 keeps only the October files, so the two
// files logged are Bob's and Ann's. Bob comes first as the criteria name him first. "*" takes
// every record, and Bob's pending file is not searched even though it holds "lunch".
TEST_F(RunServerSearchTest, WithoutAnIndexTheFolderIsScannedAndNoPendingRequestsAreSearched) {
  WriteFile(install.UserFolder("Bob") + "_4CLIENT.ADD", "lunch\r\n");
  SequenceLog log;
  Run(install.WriteCriteria("*", "Bob, Ann", "20031001", "20031031"));
  EXPECT_EQ(ReadFile(results),
            Block(DataHeader(install.DataFile("D200310.Bob")), bob10 + "\r\n") +
                Block(DataHeader(install.DataFile("D200310.Ann")), ann10 + "\r\n"));
  // The two spaces before the count are part of the logged text and are matched as they stand.
  EXPECT_TRUE(log.Has("GetListOfFilesToSearch found  2 files"));
}

TEST_F(RunServerSearchTest, EarlierAnswersAreReplacedNeverMixedIn) {
  install.WriteIndex({"D200310.Bob"});
  WriteFile(results, "the answer to an earlier search\r\n");
  // A confirmation holding two "Whew" lines must come back as exactly one, so the file is written
  // afresh rather than appended to.
  WriteFile(confirmation, "Whew\r\nWhew\r\n");
  Run(install.WriteCriteria("report"));
  EXPECT_EQ(ReadFile(results), Block(DataHeader(install.DataFile("D200310.Bob")),
                                     Record("20031020", "Report") + "\r\n"));
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
}

TEST_F(RunServerSearchTest, AnAddingRunKeepsTheEarlierResultsBeforeItsBlocks) {
  install.WriteIndex({"D200310.Bob"});
  const std::string block =
      Block(DataHeader(install.DataFile("D200310.Bob")), Record("20031020", "Report") + "\r\n");
  WriteFile(results, "the answer to an earlier search\r\n");
  WriteFile(confirmation, "Whew\r\nWhew\r\n");
  // The fourth argument true asks for adding: the earlier results stay, and each run's block
  // follows them.
  RunServerSearch(install.WriteCriteria("report"), results, confirmation, true);
  EXPECT_EQ(ReadFile(results), "the answer to an earlier search\r\n" + block);
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
  RunServerSearch(install.WriteCriteria("report"), results, confirmation, true);
  EXPECT_EQ(ReadFile(results), "the answer to an earlier search\r\n" + block + block);
  // Even after two adding runs, no temporary or partial file remains beside the two answer files.
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"RESULTS.TXT", "RESULTS.TXT.OK"}));

  // Nothing to search: the earlier results stay whole.
  RunServerSearch(install.WriteCriteria("report", "Ann", "19990101", "19991231"), results,
                  confirmation, true);
  EXPECT_EQ(ReadFile(results), "the answer to an earlier search\r\n" + block + block);
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");

  // Without earlier results the file holds this run's blocks alone.
  std::filesystem::remove(results);
  RunServerSearch(install.WriteCriteria("report"), results, confirmation, true);
  EXPECT_EQ(ReadFile(results), block);
}

TEST_F(RunServerSearchTest, WhileTheSearchRunsNoAnswerIsThereToBeRead) {
  // The log lines of the list and of an unreadable file come while the
  // search runs; at each, neither an earlier answer nor a part of this one
  // may be where the client looks. The part written so far has a temporary
  // name that listings and the server's scan pass over.
  class Watcher : public ProgramLog {
   public:
    explicit Watcher(const std::string& folder) : folder_(folder) { setProgramLog(this); }
    ~Watcher() override { setProgramLog(nullptr); }
    void log(const std::string& text, int) override {
      // rfind(prefix, 0) == 0 tests whether the text starts with the prefix. Only the file-list
      // line and the unreadable-file line take a snapshot of the folder.
      if (text.rfind("TEST - found", 0) != 0 && text.rfind("Error searching", 0) != 0) return;
      ++seen;
      // Every name present at each snapshot is collected. A name seen twice is pushed twice, so
      // the size below counts appearances across both snapshots.
      for (const std::string& name : Names(folder_)) present.push_back(name);
    }
    void pimlog(const std::string&, const std::string&, int, int, const std::string&) override {}
    int seen = 0;
    std::vector<std::string> present;

   private:
    std::string folder_;
  } watcher(folder);
  // The fixture never puts D200301.Ann, so reading it fails. That failure logs the second watched
  // line.
  install.WriteIndex({"D200301.Ann", "D200310.Bob"});  // the first is gone
  WriteFile(install.UserFolder("Bob") + "_4CLIENT.ADD", "lunch\r\n");
  WriteFile(results, "an earlier answer");
  WriteFile(confirmation, "Whew\r\n");
  Run(install.WriteCriteria("report"));
  EXPECT_EQ(watcher.seen, 2);
  // Nothing at all while the list is made; the temporary file once the
  // files are searched.
  ASSERT_EQ(watcher.present.size(), 1u);
  EXPECT_TRUE(std::regex_match(watcher.present[0], std::regex(R"(\.RESULTS\.TXT\.tmp\.\d+\.\d+)")))
      << watcher.present[0];
  EXPECT_EQ(platform::ListFiles(folder),
            (std::vector<std::string>{"RESULTS.TXT", "RESULTS.TXT.OK"}));
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
}

TEST_F(RunServerSearchTest, ASearchThatListsNoFileLeavesOnlyTheConfirmation) {
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // returns the criteria path
    const char* logged;
  } cases[] = {
      {"no user's files in range",
       [&] { return install.WriteCriteria("lunch", "Ann", "19990101", "19991231"); },
       "NO FILES TO SEARCH"},
      {"no criteria file", [&] { return install.program / "REQUEST.TXT_IN_PROGRESS"; },
       "Gatherer : Could not read the spec file "},
      {"no data folder set",
       [&] {
         // An empty data folder in the settings, reloaded, so the search finds no data folder.
         install.WriteSettings("", install.users);
         install.Load();
         return install.WriteCriteria("lunch");
       },
       "Gatherer : no data folder (dataPath) in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stale results must vanish and a stale confirmation must become "Whew", even though no file
    // is searched.
    WriteFile(results, "stale");
    WriteFile(confirmation, "stale");
    SequenceLog log;
    const std::string criteria = c.prepare();
    Run(criteria);
    EXPECT_FALSE(Exists(results));
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_FALSE(Exists(criteria));
    EXPECT_TRUE(log.Has(c.logged));
  }
}

TEST_F(RunServerSearchTest, AListedFileThatCannotBeReadDoesNotStopTheSearch) {
  install.WriteIndex({"D200309.Ann", "D200310.Bob"});  // the first is gone
  Run(install.WriteCriteria("report"));
  // An unreadable listed file still gets a block, with an error line in place of records. The next
  // file is then searched as usual.
  EXPECT_EQ(ReadFile(results),
            Block(DataHeader(install.DataFile("D200309.Ann")),
                  "Error searching the file " + install.DataFile("D200309.Ann") + "\r\n") +
                Block(DataHeader(install.DataFile("D200310.Bob")),
                      Record("20031020", "Report") + "\r\n"));
  EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
}

// The power search runs in a program with windows, which SIGTERM asks to end:
// the search stops between two files and leaves nothing half-written.
TEST_F(RunServerSearchTest, AProgramThatIsToEndStopsTheSearchUnanswered) {
  install.WriteIndex({"D200310.Ann", "D200311.Ann", "D200310.Bob"});
  const std::string earlier = "the answer to an earlier search\r\n";
  // Each pass rewrites the earlier results, since the fresh pass removes them.
  for (bool adding : {false, true}) {
    SCOPED_TRACE(adding ? "adding to the results" : "afresh");
    WriteFile(results, earlier);
    const std::string criteria = install.WriteCriteria("lunch");
    const std::string stopped =
        "Gatherer : the search for " + results + " was stopped - the program is to end";
    EXPECT_EQ(testing_support::RunAskedToEnd([&] {
                const SearchOutcome outcome =
                    RunServerSearch(criteria, results, confirmation, adding);
                // The lambda returns 0 only when the search is unanswered and its failure is
                // exactly the stopped line. The EXPECT_EQ below checks for that 0.
                return !outcome.answered && outcome.failure == stopped ? 0 : 1;
              }),
              0);
    // Earlier results are gone only where a fresh search removes them first.
    EXPECT_EQ(Names(folder),
              adding ? std::vector<std::string>{"RESULTS.TXT"} : std::vector<std::string>{});
    if (adding) {
      EXPECT_EQ(ReadFile(results), earlier);
    }
    EXPECT_TRUE(Exists(criteria)) << "the search must stay to be asked again";
  }
}

TEST_F(RunServerSearchTest, ResultsThatCannotBeWrittenAreNeverConfirmedAndTheSearchStays) {
  install.WriteIndex({"D200310.Bob"});
  const std::string answer =
      Block(DataHeader(install.DataFile("D200310.Bob")), Record("20031020", "Report") + "\r\n");
  // A folder with something in it: no rename replaces it.
  auto inTheWay = [](const std::string& name) {
    std::filesystem::remove(name);
    std::filesystem::create_directory(name);
    WriteFile(name + "/inside", "");
  };
  // Never created until its case's cure runs, so writing a results file inside it fails.
  const std::string missing = folder + "missing/";
  struct Case {
    const char* what;
    std::string output;  // the results file asked for
    std::function<void()> fault, cure;
    const char* failure;
  } cases[] = {
      {"a results folder that is missing", missing + "RESULTS.TXT", [] {},
       [&] { std::filesystem::create_directory(missing); },
       "Gatherer : could not write the results file "},
      {"a results name taken by a folder", results, [&] { inTheWay(results); },
       [&] { std::filesystem::remove_all(results); },
       "Gatherer : could not write the results file "},
      {"a confirmation name taken by a folder", results, [&] { inTheWay(confirmation); },
       [&] { std::filesystem::remove_all(confirmation); },
       "Gatherer : could not write the confirmation "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault();
    const std::string criteria = install.WriteCriteria("report");
    SearchOutcome outcome = RunServerSearch(criteria, c.output, confirmation);
    EXPECT_FALSE(outcome.answered);
    // rfind(prefix, 0) == 0 checks that the failure line starts with the expected prefix. The rest
    // of the line is left open.
    EXPECT_EQ(outcome.failure.rfind(c.failure, 0), 0u) << outcome.failure;
    EXPECT_TRUE(Exists(criteria)) << "the search must stay to be tried again";
    // In the confirmation case, this name is a folder; FileExists is expected to be false for it
    // as well as for a missing file.
    EXPECT_FALSE(platform::FileExists(confirmation)) << "an unwritten answer was confirmed";

    // Once the cause is gone, the next try answers.
    c.cure();
    outcome = RunServerSearch(criteria, c.output, confirmation);
    EXPECT_TRUE(outcome.answered) << outcome.failure;
    EXPECT_EQ(ReadFile(c.output), answer);
    EXPECT_EQ(ReadFile(confirmation), "Whew\r\n");
    EXPECT_FALSE(Exists(criteria));
  }
}

}  // namespace
