/*
 * Checks the dialog calls against substitutes installed through ScopedDialogs. UnattendedDialogs,
 * by these expectations, answers with defaults and appends one line per box to dialogs.log in the
 * program's folder. ScriptedDialogs hands out queued answers before defaults and records each
 * request.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include "platform/test_support.h"

namespace platform {
namespace {

// The index picks within the button set: YesNo with 1 gives No, and 7, past its two buttons,
// expects the first, Yes.
TEST(Dialogs, DefaultAnswerIsTheDefaultButtonOfItsSet) {
  struct Case {
    Buttons buttons;
    int defaultButton;
    Answer expected;
  } cases[] = {
      {Buttons::OK, 0, Answer::OK},
      {Buttons::YesNo, 0, Answer::Yes},
      {Buttons::YesNo, 1, Answer::No},
      {Buttons::OKCancel, 1, Answer::Cancel},
      {Buttons::AbortRetryIgnore, 2, Answer::Ignore},
      {Buttons::YesNoCancel, 2, Answer::Cancel},
      {Buttons::RetryCancel, 0, Answer::Retry},
      {Buttons::YesNo, 7, Answer::Yes},  // out of range falls back to the first
  };
  for (const auto& c : cases) {
    MessageBoxRequest request;
    request.buttons = c.buttons;
    request.defaultButton = c.defaultButton;
    EXPECT_EQ(DefaultAnswer(request), c.expected) << static_cast<int>(c.buttons);
  }
}

TEST(Dialogs, UnattendedBoxesGoToDialogsLogWithTheirDefaults) {
  testing_support::InstalledProgram folder("Gatherer");
  UnattendedDialogs unattended;
  ScopedDialogs scope(unattended);

  // Default index 1 of YesNo gives No, and the log line expects the CRLF written as a literal
  // backslash-n.
  EXPECT_EQ(MsgBox("first line\r\nsecond", Buttons::YesNo, "Question", Icon::Question, 1),
            Answer::No);
  EXPECT_EQ(InputBox("Enter a name", "Import", "users.txt"), "users.txt");
  MsgBox("Cannot save \x1b[2JEve\xff", Buttons::OK, "Saving");

  std::string log = testing_support::ReadFile(folder / "dialogs.log");
  // Searching from the first comma skips whatever each line starts with; every line is expected to
  // end in CRLF.
  EXPECT_NE(log.find(", Gatherer, Question, first line\\nsecond, No\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(", Gatherer, Import, Enter a name, \"users.txt\"\r\n"), std::string::npos)
      << log;
  // Control and non-ASCII bytes are expected as \x with two upper-case hex digits.
  EXPECT_NE(log.find(", Gatherer, Saving, Cannot save \\x1B[2JEve\\xFF, OK\r\n"), std::string::npos)
      << log;
}

TEST(Dialogs, ScriptedAnswersComeInOrderThenDefaults) {
  ScriptedDialogs scripted;
  ScopedDialogs scope(scripted);
  scripted.QueueAnswer(Answer::Retry);
  scripted.QueueInput(std::nullopt);

  // The queued Retry is used once; the second box falls back to its default index 2, Ignore.
  EXPECT_EQ(MsgBox("read failed", Buttons::AbortRetryIgnore, "Error", Icon::None, 2),
            Answer::Retry);
  EXPECT_EQ(MsgBox("read failed", Buttons::AbortRetryIgnore, "Error", Icon::None, 2),
            Answer::Ignore);
  // The queued empty input is used first, then the default text comes back.
  EXPECT_EQ(InputBox("name?"), std::nullopt);
  EXPECT_EQ(InputBox("name?", "", "Ann"), "Ann");
  ASSERT_EQ(scripted.messages.size(), 2u);
  EXPECT_EQ(scripted.messages[0].title, "Error");
  EXPECT_EQ(scripted.inputBoxes.size(), 2u);
}

}  // namespace
}  // namespace platform
