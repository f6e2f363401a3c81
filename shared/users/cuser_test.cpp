/*
 * Tests the user line format, with the character 31 as separator, and the edit round trip through
 * an installed window. Each edit test installs a lambda that plays the window, either recording
 * the form as shown or changing it. The fixture's destructor removes the lambda again.
 */
#include "users/cuser.h"

#include <gtest/gtest.h>

#include "foundation/test_support.h"

namespace {

const std::string kSep(1, '\x1f');

std::vector<std::string> AllFields() {
  std::vector<std::string> fields;
  // Values "f1" to "f25" show where each field lands.
  for (int i = 1; i <= cUser::kFieldCount; ++i) fields.push_back("f" + std::to_string(i));
  return fields;
}

TEST(cUser, FreshUserIsTwentyFiveSeparators) {
  // 25 empty fields, each still followed by its separator.
  EXPECT_EQ(cUser().FormatAsText(kSep), std::string(25, '\x1f'));
}

TEST(cUser, LineRoundTripsAndFieldsLandInFileOrder) {
  cUser user;
  user.ImportFieldsFromTextLine(FieldLine(AllFields()), kSep);
  EXPECT_EQ(user.UserID, "f1");
  EXPECT_EQ(user.DisplayName, "f2");
  // LocalPath is the fifth field in the file, though it is declared third.
  EXPECT_EQ(user.LocalPath, "f5");
  EXPECT_EQ(user.serverPath, "f7");
  EXPECT_EQ(user.PCSpeed, "f15");
  EXPECT_EQ(user.rightsMisc, "f24");
  EXPECT_EQ(user.groups, "f25");
  EXPECT_EQ(user.FormatAsText(kSep), FieldLine(AllFields()));
}

TEST(cUser, ShortAndLongLines) {
  cUser shortLine;
  shortLine.ImportFieldsFromTextLine(FieldLine({"U01", "Ann", "ann"}), kSep);
  // The three given fields, then the other 22 empty ones as bare separators.
  EXPECT_EQ(shortLine.FormatAsText(kSep),
            FieldLine({"U01", "Ann", "ann"}) + std::string(22, '\x1f'));

  auto extra = AllFields();
  extra.push_back("ignored");
  cUser longLine;
  longLine.ImportFieldsFromTextLine(FieldLine(extra), kSep);
  // The 26th field is dropped.
  EXPECT_EQ(longLine.FormatAsText(kSep), FieldLine(AllFields()));
}

TEST(cUser, SeparatorsAndLineBreaksInsideFieldsBecomeBlanks) {
  cUser user;
  user.UserID = "U01";
  user.comments = "first\r\nsecond\x1fthird";
  user.groups = "Everyone, ";
  cUser back;
  back.ImportFieldsFromTextLine(user.FormatAsText(kSep), kSep);
  // CR, LF and the character 31 each become one blank, hence two blanks between first and second.
  EXPECT_EQ(back.comments, "first  second third");
  EXPECT_EQ(back.groups, "Everyone, ");
}

TEST(cUser, GroupsFromTheTickedRows) {
  cUser user;
  user.GetGroupsFromListView({{"Everyone", true}, {"Sales", false}, {"Admin", true}});
  EXPECT_EQ(user.groups, "Everyone, Admin, ");
  user.GetGroupsFromListView({{"Everyone", false}});
  EXPECT_EQ(user.groups, "");
}

class EditUserDetailsTest : public ::testing::Test {
 protected:
  // rightsSecretary is set here because the window cannot change it, so the test can show it
  // survives.
  EditUserDetailsTest() {
    user.DisplayName = "Ann";
    user.groups = "Everyone, Sales, ";
    user.rightsActive = "1";
    user.rightsSecretary = "1";
    user.comments = "old";
  }
  // Puts the cancelling default back, so no test inherits another's window.
  ~EditUserDetailsTest() override { setUserEditWindow(nullptr); }
  cUser user;
  UserEditForm shown;
};

TEST_F(EditUserDetailsTest, AnAcceptedEditIsCopiedBack) {
  setUserEditWindow([&](UserEditForm& form) {
    shown = form;
    form.txtComments = "two\r\nlines";
    form.txtPCSpeed = "abc";
    form.chkActivated = false;
    form.chkAdmin = true;
    form.txtPassword = "secret";
    // Left false so the edit counts as accepted.
    gCancelled = false;
  });
  user.EditUserDetails();
  EXPECT_EQ(shown.txtDisplayName, "Ann");
  EXPECT_EQ(shown.txtPCSpeed, "15");
  EXPECT_TRUE(shown.chkActivated);
  EXPECT_EQ(shown.lvGroups,
            (std::vector<std::pair<std::string, bool>>{{"Everyone", true}, {"Sales", true}}));

  EXPECT_EQ(user.comments, "two  lines");
  // "abc" has no leading number, so the speed is read as 0.
  EXPECT_EQ(user.PCSpeed, "0");
  EXPECT_EQ(user.rightsActive, "0");
  EXPECT_EQ(user.rightsAdmin, "1");
  EXPECT_EQ(user.rightsSecretary, "1");         // not on the window
  EXPECT_EQ(user.groups, "Everyone, Sales, ");  // the user keeps its groups
  EXPECT_EQ(user.Password, "secret");
}

TEST_F(EditUserDetailsTest, SpeedIsReadFromTheStartOfItsText) {
  // This window never sets gCancelled, and the edit is still accepted because EditUserDetails
  // cleared it first.
  setUserEditWindow([](UserEditForm& form) {
    form.txtPCSpeed = "25 seconds";
    for (auto& row : form.lvGroups) row.second = false;
  });
  user.EditUserDetails();
  EXPECT_EQ(user.PCSpeed, "25");
  EXPECT_EQ(user.groups, "");
}

TEST_F(EditUserDetailsTest, ACancelledEditKeepsEverythingButAnEmptySpeed) {
  setUserEditWindow([](UserEditForm& form) {
    form.txtDisplayName = "Changed";
    gCancelled = true;
  });
  user.EditUserDetails();
  EXPECT_EQ(user.DisplayName, "Ann");
  EXPECT_EQ(user.groups, "Everyone, Sales, ");
  // The empty speed was set to "15" before the window opened, so cancelling does not undo it.
  EXPECT_EQ(user.PCSpeed, "15");
}

TEST_F(EditUserDetailsTest, WithoutAWindowEveryEditIsCancelled) {
  user.EditUserDetails();
  EXPECT_TRUE(gCancelled);
  EXPECT_EQ(user.comments, "old");
}

}  // namespace
