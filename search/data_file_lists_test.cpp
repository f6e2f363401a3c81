// The choice of files by name alone: month ranges, owners and the two roads
// (the index datafiles.lis, or a listing of the data folder).
#include "data_file_lists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "search_test_support.h"

namespace {

using search_test::SearchInstallation;
using search_test::SequenceLog;
using search_test::WriteFile;

// Each case compares the name's "yyyymm" with the first six characters of both dates.
// "D200310.ANN" gives 200310, and "20031015" to "20031231" give 200310 to 200312, so October
// passes. An end of "20031001" still gives 200310, so that file passes too.
TEST(IsDataFileInRangeTest, MonthsBetweenTheMonthsOfStartAndEndPass) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    bool passes;
  } cases[] = {
      {"D200310.ANN", "19800101", "29991231", true},
      {"D200310.ANN", "20031001", "20031031", true},   // first to last day of the month
      {"D200310.ANN", "20031015", "20031231", true},   // a start in the middle of the month
      {"D200310.ANN", "20031031", "20031031", true},   // the last day alone
      {"D200309.ANN", "20031015", "20031231", false},  // the month before the start
      {"D200311.ANN", "20031001", "20031031", false},  // the month after the end
      {"D200310.ANN", "20030101", "20031001", true},   // the end on the month's first day
      {"D199912.ANN", "20000101", "29991231", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDataFileInRange(c.name, c.start, c.end), c.passes)
        << c.name << " " << c.start << "-" << c.end;
}

// Only the first "." splits, so "D200310.Mary.Jo" keeps its second dot in "MARY.JO". A name with
// no dot is its own owner, upper-cased. A trailing dot leaves an empty owner.
TEST(DataFileOwnerTest, TheTextAfterTheFirstDotTrimmedAndUpperCased) {
  struct Case {
    const char* name;
    const char* owner;
  } cases[] = {{"D200310.Ann", "ANN"},
               {"D200310. ann ", "ANN"},
               {"D200310.Mary.Jo", "MARY.JO"},
               {"Dnodot", "DNODOT"},
               {"D200310.", ""}};
  for (const Case& c : cases) EXPECT_EQ(DataFileOwner(c.name), c.owner) << c.name;
}

// Both roads choose the same data files: through the index, and by listing
// the folder when there is no index.
class BothRoadsTest : public ::testing::TestWithParam<bool> {
 protected:
  // The folder gets seven data files, but the index lists six. "D200310.Ann.BAK" exists only on
  // disk, and its owner "ANN.BAK" keeps it out on the folder road too. "d200310.ann2" and
  // "D200310.Joanne" share letters with ANN, to show that owners are compared whole.
  BothRoadsTest() {
    for (const char* name : {"D200309.Ann", "D200310.Ann", "D200311.Ann", "D200310.Bob",
                             "D200310.Joanne", "d200310.ann2", "D200310.Ann.BAK"})
      install.PutDataFile(name, "x\r\n");
    install.PutDataFile("users.txt.copy", "x");
    if (UsesIndex())
      install.WriteIndex({"D200309.Ann", "D200310.Ann", "D200311.Ann", "D200310.Bob",
                          "D200310.Joanne", "d200310.ann2"});
  }
  // True reads the index through ReadListOfFilesToSearch; false lists the folder through
  // GetListOfFilesToSearch.
  bool UsesIndex() const { return GetParam(); }

  // users is taken by value because both roads take it as a non-const reference and may rewrite
  // it. The data folder prefix is stripped so cases can name bare files; a path outside the folder
  // keeps its prefix and fails the comparison.
  std::vector<std::string> Chosen(std::string users, const std::string& start = "19800101",
                                  const std::string& end = "29991231") {
    std::vector<std::string> list;
    if (UsesIndex())
      ReadListOfFilesToSearch(list, install.data, start, end, users);
    else
      GetListOfFilesToSearch(list, install.data, start, end, users);
    for (std::string& path : list)
      if (path.compare(0, install.data.size(), install.data) == 0)
        path.erase(0, install.data.size());
    return list;
  }

  SearchInstallation install;
};

// The users text is split at ",", trimmed and upper-cased, and owners must match whole, so JOANNE
// and ANN2 stay apart from ANN. The third case covers 200310 to 200311, so October counts though
// the range starts on the 15th.
TEST_P(BothRoadsTest, UsersAndDatesChooseTheDataFiles) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* users;
    const char* start;
    const char* end;
    Names chosen;
  } cases[] = {
      {"every date", "Ann,", "19800101", "29991231", {"D200309.Ann", "D200310.Ann", "D200311.Ann"}},
      {"one month, first to last day", "Ann,", "20031001", "20031031", {"D200310.Ann"}},
      {"a start in the middle of a month selects it",
       "Ann,",
       "20031015",
       "20031130",
       {"D200310.Ann", "D200311.Ann"}},
      {"names in any case, blanks around them",
       " ann , BOB",
       "20031001",
       "20031031",
       {"D200310.Ann", "D200310.Bob"}},
      {"JOANNE does not select ANN", "JOANNE", "20031001", "20031031", {"D200310.Joanne"}},
      {"ANN does not select ANN2", "ANN", "20031001", "20031031", {"D200310.Ann"}},
      {"an unknown user", "Cy", "19800101", "29991231", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Chosen(c.users, c.start, c.end), c.chosen);
  }
}

// An empty users text is filled in with every display name, each followed by ",". For October that
// selects the three files of Ann, Bob and Joanne. d200310.ann2 stays out because ANN2 is not among
// those names.
TEST_P(BothRoadsTest, NoUsersMeansEveryUser) {
  std::string users;
  std::vector<std::string> list;
  if (UsesIndex())
    ReadListOfFilesToSearch(list, install.data, "20031001", "20031031", users);
  else
    GetListOfFilesToSearch(list, install.data, "20031001", "20031031", users);
  EXPECT_EQ(users, "Ann,Bob,Joanne,");
  EXPECT_EQ(list.size(), 3u);
}

// A data-named file sits in the installation root, so a name that reached outside the data folder
// would find it.
TEST_P(BothRoadsTest, DisplayNamesAreTakenLiterally) {
  // No pattern is built from a name, and no name leads out of the data folder.
  WriteFile(install.root + "D200310.X", "outside\r\n");
  for (const char* users : {"*", "A*", "?nn", "../D200310.X", "..", "*.*"})
    EXPECT_EQ(Chosen(users), std::vector<std::string>{}) << users;
}

// With an empty folder text neither road appends a path, even for a known user.
TEST_P(BothRoadsTest, AnEmptyDataFolderChoosesNothing) {
  std::string users = "Ann";
  std::vector<std::string> list;
  if (UsesIndex())
    ReadListOfFilesToSearch(list, "", "19800101", "29991231", users);
  else
    GetListOfFilesToSearch(list, "", "19800101", "29991231", users);
  EXPECT_EQ(list, std::vector<std::string>{});
}

// Each BothRoadsTest test runs twice, once named Index and once FolderScan.
INSTANTIATE_TEST_SUITE_P(Roads, BothRoadsTest, ::testing::Values(true, false),
                         [](const auto& road) { return road.param ? "Index" : "FolderScan"; });

// Only "D_NOTES.Ann" survives, since it has no yyyymm and is taken whatever the range.
// "D200310.Ann" lies before 2004. Entries with "/" or "..", and the empty one, are skipped, and
// Bob is not asked for. No pending requests file is written here, so the count is 1.
TEST(ReadListOfFilesToSearchTest, TakesUndatedFilesAndSkipsNamesThatAreNoPlainName) {
  SearchInstallation install;
  install.WriteIndex(
      {"D_NOTES.Ann", "D200310.Ann", "../D200310.Ann", "sub/D200310.Ann", "", "D200310.Bob"});
  std::vector<std::string> list;
  std::string users = "Ann";
  EXPECT_EQ(ReadListOfFilesToSearch(list, install.data, "20040101", "20041231", users), 1);
  EXPECT_EQ(list, std::vector<std::string>{install.data + "D_NOTES.Ann"});
}

// A LockedFile holds the index for 600 ms, longer than one lock wait. The read must still return
// the listed file, so it has to outlast that lock. The join comes before the check so that the
// holder has closed the file.
TEST(ReadListOfFilesToSearchTest, WaitsForAnIndexThatTheIndexerIsRewriting) {
  SearchInstallation install;
  install.WriteIndex({"D200310.Ann"});
  platform::LockedFile indexer;  // holds the index as a rewrite does
  platform::IoError error;
  ASSERT_TRUE(indexer.Open(install.data + "datafiles.lis", platform::OpenMode::Append, error));
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // longer than a lock wait
    indexer.Close();
  });
  std::vector<std::string> list;
  std::string users = "Ann";
  ReadListOfFilesToSearch(list, install.data, "19800101", "29991231", users);
  done.join();
  EXPECT_EQ(list, std::vector<std::string>{install.data + "D200310.Ann"});
}

// Pending requests come from every user, not only those in users. Bob's "_4CLIENT.ADD" and
// Joanne's lower-case "_4client.add" follow Ann's data file under their on-disk names, making 3.
// The log lines are matched exactly, including the doubled blank before the count.
TEST(ReadListOfFilesToSearchTest, AddsEveryUsersPendingMeetingRequestsWhateverTheUsersText) {
  SearchInstallation install;
  install.WriteIndex({"D200310.Ann"});
  WriteFile(install.UserFolder("Bob") + "_4CLIENT.ADD", "a meeting\r\n");
  WriteFile(install.UserFolder("Joanne") + "_4client.add", "a meeting\r\n");
  SequenceLog log;
  std::vector<std::string> list;
  std::string users = "Ann";
  EXPECT_EQ(ReadListOfFilesToSearch(list, install.data, "19800101", "29991231", users), 3);
  EXPECT_EQ(list, (std::vector<std::string>{install.data + "D200310.Ann",
                                            install.UserFolder("Bob") + "_4CLIENT.ADD",
                                            install.UserFolder("Joanne") + "_4client.add"}));
  EXPECT_TRUE(
      log.Has("TEST - found file in users Netpath :" + install.UserFolder("Bob") + "_4CLIENT.ADD"));
  EXPECT_TRUE(log.Has("search.log: Gatherer : ReadListOfFilesToSearch found  3 files"));
}

// Ann's folder is empty and Bob's is only blanks. So with an empty index neither adds a pending
// requests path, and the count is 0.
TEST(ReadListOfFilesToSearchTest, AUserWithoutAFolderAddsNoPendingRequests) {
  SearchInstallation install;
  install.WriteUsers({{"Ann", ""}, {"Bob", "   "}});
  install.Load();
  install.WriteIndex({});
  std::vector<std::string> list;
  std::string users;
  EXPECT_EQ(ReadListOfFilesToSearch(list, install.data, "19800101", "29991231", users), 0);
}

// 150 extra names show the users text has no fixed limit. Files follow the order of users: U149
// before Bob, then Ann's two months in listing order, making 4.
TEST(GetListOfFilesToSearchTest, FindsUserByUserAndTakesAnyNumberOfUsers) {
  SearchInstallation install;
  std::string users;
  for (int i = 0; i < 150; ++i) users += "U" + std::to_string(i) + ", ";
  users += "Bob, Ann";
  install.PutDataFile("D200310.Ann", "x");
  install.PutDataFile("D200311.Ann", "x");
  install.PutDataFile("D200310.Bob", "x");
  install.PutDataFile("D200310.U149", "x");
  SequenceLog log;
  std::vector<std::string> list;
  EXPECT_EQ(GetListOfFilesToSearch(list, install.data, "19800101", "29991231", users), 4);
  EXPECT_EQ(list,
            (std::vector<std::string>{install.data + "D200310.U149", install.data + "D200310.Bob",
                                      install.data + "D200310.Ann", install.data + "D200311.Ann"}));
  EXPECT_TRUE(log.Has("GetListOfFilesToSearch found  4 files"));
}

// "kept" stays first, and the return counts only the 2 appended files. D200401 is past 200312, and
// "E200310.Ann" is not a D name. "D200312.ann" matches ANN without regard to case.
TEST(ScanUserDataFilesTest, OneUsersFilesInRangeInListingOrder) {
  SearchInstallation install;
  for (const char* name : {"D200312.ann", "D200310.Ann", "D200401.ANN", "E200310.Ann"})
    install.PutDataFile(name, "x");
  std::vector<std::string> list{"kept"};
  EXPECT_EQ(ScanUserDataFiles(list, install.data, "Ann", "20031001", "20031231"), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", install.data + "D200310.Ann",
                                            install.data + "D200312.ann"}));
}

}  // namespace
