// The criteria file: what the power-search window writes and what a search
// reads back, with its defaults.
#include "search_criteria.h"

#include <gtest/gtest.h>

#include "search_test_support.h"

namespace {

using search_test::ReadFile;
using search_test::SearchInstallation;
using search_test::SequenceLog;
using search_test::WriteFile;

// Each test gets a fresh installation. Put rewrites REQUEST.TXT in the program folder and returns
// its path, so every call in a test replaces the same file.
class SearchCriteriaTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& content) {
    WriteFile(path, content);
    return path;
  }
  SearchInstallation install;
  const std::string path = install.program / "REQUEST.TXT";
};

TEST_F(SearchCriteriaTest, MissingKeysGetTheirDefaults) {
  // The log must exist before the read, since it installs itself as the program log. The reader's
  // line is then recorded with the prefix "search.log: ".
  SequenceLog log;
  SearchCriteria criteria;
  ASSERT_TRUE(ReadSearchRequest(Put("[search]\r\ndetail=lunch\r\n"), criteria));
  EXPECT_EQ(criteria.detail, "lunch");
  EXPECT_EQ(criteria.reference, "");
  // An empty users key becomes the installation's three users, each followed by ",".
  EXPECT_EQ(criteria.users, "Ann,Bob,Joanne,");
  EXPECT_EQ(criteria.dateStart, "19000101");
  EXPECT_EQ(criteria.dateEnd, "21001231");
  EXPECT_TRUE(
      log.Has("search.log: Pimlog got request = det=lunch sd=19000101 ed=21001231 "
              "usrs=Ann,Bob,Joanne, refText="));
}

// Keys and the section name match in any case. Values lose only their outer blanks, so the doubled
// blanks inside "lunch  with  Bob" stay.
TEST_F(SearchCriteriaTest, ValuesAreReadWhateverTheCaseOfTheKeysAndLoseOuterBlanks) {
  SearchCriteria criteria;
  ASSERT_TRUE(ReadSearchRequest(Put("[SEARCH]\r\nDETAIL=  lunch  with  Bob  \r\nReference=Work\r\n"
                                    "USERS=Bob,\r\nDATESTART=20031001\r\ndateend=20031031\r\n"),
                                criteria));
  EXPECT_EQ(criteria.detail, "lunch  with  Bob");
  EXPECT_EQ(criteria.reference, "Work");
  EXPECT_EQ(criteria.users, "Bob,");
  EXPECT_EQ(criteria.dateStart, "20031001");
  EXPECT_EQ(criteria.dateEnd, "20031031");

  // A value of blanks only reads back as empty.
  ASSERT_TRUE(ReadSearchRequest(Put("[search]\r\ndetail= \r\n"), criteria));
  EXPECT_EQ(criteria.detail, "");
}

TEST_F(SearchCriteriaTest, AMissingFileIsReportedAndLeavesTheCriteriaAlone) {
  // The fields are given in declaration order: detail, reference, dateStart, dateEnd, users.
  SearchCriteria criteria{"kept", "r", "1", "2", "u"};
  EXPECT_FALSE(ReadSearchRequest(install.program / "NONE.TXT", criteria));
  EXPECT_EQ(criteria.detail, "kept");
  EXPECT_EQ(criteria.users, "u");
}

TEST_F(SearchCriteriaTest, TheWindowsDatesAreWrittenAsItsOptionSays) {
  PowerSearchValues window;
  window.txtSearch = "test";
  window.txtReference = "Work, Phone, ";
  window.txtUsers = "Ann, Bob, ";
  window.dtpickSearch[0] = vb::DateTime{2003, 9, 15};
  window.dtpickSearch[1] = vb::DateTime{2003, 11, 14};
  struct Case {
    int option;
    const char* dates;
  } cases[] = {
      {1, "dateStart=19800101\r\ndateEnd=29991231\r\n"},  // any date, whatever the pickers say
      {0, "dateStart=20030915\r\ndateEnd=20031114\r\n"},
      {2, "dateStart=20030915\r\ndateEnd=20031114\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // A two-line older file is written before each case, so the expected text also shows that the
    // writer replaces the file rather than appending to it.
    Put("an older request\r\nwith two lines\r\n");
    window.optDate = c.option;
    WriteSearchRequest(window, path);
    EXPECT_EQ(ReadFile(path), std::string("[search]\r\ndetail=test\r\nreference=Work, Phone, "
                                          "\r\nusers=Ann, Bob, \r\n") +
                                  c.dates);
  }
}

TEST_F(SearchCriteriaTest, WhatTheWindowWritesIsReadBack) {
  PowerSearchValues window;
  window.txtSearch = "Lunch AND NOT dinner";
  window.txtUsers = "Bob, ";
  WriteSearchRequest(window, path);
  SearchCriteria criteria;
  ASSERT_TRUE(ReadSearchRequest(path, criteria));
  EXPECT_EQ(criteria.detail, "Lunch AND NOT dinner");
  // "Bob, " comes back as "Bob,", because the reader trims the trailing blank.
  EXPECT_EQ(criteria.users, "Bob,");
  // No optDate is set, so its default of 1 writes the any-date range, which is read back
  // unchanged.
  EXPECT_EQ(criteria.dateStart, "19800101");
  EXPECT_EQ(criteria.dateEnd, "29991231");
}

}  // namespace
