/*
 * Tests the record-line form of cDiaryRecord. A line is read into its fifteen line fields and
 * written back with FormatAsText, where true gives the plain line form and false gives the
 * extended form with the amounts. The line fields decide whether anything is written at all.
 * Reading a length that is too long or negative replaces it with 30. The other tests cover
 * Currency text, the classifiers, the reminder state against a fixed time, init, AssignRecord,
 * Validation and Delete. Most tests are tables of cases, so a new rule can be added as one more
 * row.
 */
#include "records/cdiaryrecord.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/test_support.h"
#include "platform/dialogs.h"

namespace {

using Fields = std::vector<std::string>;

// Each field followed by the separator, as the data files hold them.

// The fifteen line fields of a record, in line order.
Fields LineFieldsOf(const cDiaryRecord& r) {
  // The line order puts Details last, after ActionToPerform, so comparing the result with a
  // fifteen-item vector checks every line position at once.
  return {r.ID(),         r.DateEvent(), r.Reference(), r.TimeEvent(),       r.length(),
          r.Action(),     r.ContactID(), r.URL(),       r.JobToDoID(),       r.DateRemind(),
          r.TimeRemind(), r.Priority(),  r.status(),    r.ActionToPerform(), r.Details()};
}

// Every position holds a different non-empty value, so a field that is dropped, moved or kept from
// an earlier read shows up in the comparison.
const Fields kFullLine = {
    "D202403150001", "20240315",   "Meeting",      "0930",     "45",   "Meeting ann bob",
    "C17",           "Room 4",     "J9",           "20240314", "1700", "High",
    "Open",          "Send notes", "Budget review"};

// Reading a full line and writing it in line form with the same separator must give back exactly
// the text that was read.
TEST(cDiaryRecord, FullLineRoundTripsUnchanged) {
  cDiaryRecord record;
  record.GetDiaryRecordFromText(FieldLine(kFullLine));
  EXPECT_EQ(LineFieldsOf(record), kFullLine);
  EXPECT_EQ(record.FormatAsText("\x1f", true), FieldLine(kFullLine));
}

// Reading overwrites the fifteen line fields and leaves the others alone. The creation date,
// group, private flag and credit set here must come through all four reads.
TEST(cDiaryRecord, ReadingReplacesOnlyTheLineFields) {
  cDiaryRecord record;
  record.GetDiaryRecordFromText(FieldLine(kFullLine));
  record.DateCreated("20240101");
  record.group("Sales");
  record.IsPrivate(true);
  record.AmountCredit(Currency::FromTenThousandths(5));

  struct Case {
    std::string text;
    Fields expected;
  } cases[] = {
      {"", Fields(15)},
      {"no separator at all", Fields(15)},
      {"A\x1f"
       "B\x1f"
       "unterminated tail",
       {"A", "B", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {FieldLine(kFullLine) + "sixteenth\x1f"
                              "more",
       kFullLine},
  };
  // One record is read again and again, so a field left over from the full line read in setup
  // would fail the first two cases.
  for (const auto& c : cases) {
    record.GetDiaryRecordFromText(c.text);
    EXPECT_EQ(LineFieldsOf(record), c.expected) << c.text;
  }
  // Each of these four fields was set before the first read in the table.
  EXPECT_EQ(record.DateCreated(), "20240101");
  EXPECT_EQ(record.group(), "Sales");
  EXPECT_TRUE(record.IsPrivate());
  EXPECT_EQ(record.AmountCredit(), Currency::FromTenThousandths(5));
}

// A length of 12345 is replaced by 30 and logged with the date and time of this line.
TEST(cDiaryRecord, OverlongLengthIsLoggedWithThisLinesDetails) {
  RecordingLog log;
  ScopedLogLevel level(0);
  cDiaryRecord record;
  // The old details differ from the new line's, which shows that the log line quotes "Budget
  // review" from the line just read.
  record.Details("details of the previous event");

  Fields fields = kFullLine;
  fields[4] = "12345";
  record.GetDiaryRecordFromText(FieldLine(fields));
  EXPECT_EQ(record.length(), "30");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "Event on 20240315 at 0930 has an invalid length - changing to 30 minute default\r\n"
            "Budget review");

  // A negative length is also replaced by 30, but the log stays at one line.
  fields[4] = "-5";
  record.GetDiaryRecordFromText(FieldLine(fields));
  EXPECT_EQ(record.length(), "30");
  EXPECT_EQ(log.lines.size(), 1u) << "a negative length is replaced silently";
}

// A record is written only if it has an identity. The empty record writes nothing, and so does a
// record whose only values are the date, the length and one other field that does not count.
TEST(cDiaryRecord, IdentityDecidesWhetherAnythingIsWritten) {
  RecordingLog log;
  ScopedLogLevel level(7);
  EXPECT_EQ(cDiaryRecord().FormatAsText("\x1f", true), "");

  struct Case {
    // A pointer to the setter lets one table try each field in turn.
    void (cDiaryRecord::*set)(const std::string&);
    std::size_t position;  // in the line
    std::string value;
    bool written;
  } cases[] = {
      {&cDiaryRecord::Details, 14, "Only details", true},
      {&cDiaryRecord::ID, 0, "D1", true},
      {&cDiaryRecord::Reference, 2, "Phone Call", true},
      {&cDiaryRecord::TimeEvent, 3, "0800", true},
      {&cDiaryRecord::Details, 14, "\t", true},  // only blanks are trimmed
      {&cDiaryRecord::Details, 14, "   ", false},
      {&cDiaryRecord::Action, 5, "Action alone is no identity", false},
  };
  // Each case starts from a fresh record with DateEvent and length set, so the expected line holds
  // the date at position 1, 30 at position 4 and the case's value at its own position.
  for (const auto& c : cases) {
    cDiaryRecord record;
    record.DateEvent("20240315");
    record.length("30");
    (record.*c.set)(c.value);
    Fields expected(15);
    expected[1] = "20240315";
    expected[4] = "30";
    expected[c.position] = c.value;
    EXPECT_EQ(record.FormatAsText("\x1f", true), c.written ? FieldLine(expected) : "") << c.value;
    // The extended form follows the same identity rule as the line form.
    EXPECT_EQ(record.FormatAsText("\x1f", false).empty(), !c.written) << c.value;
  }
  // This holds even at log level 7, whereas the CSV and network forms log their refusal at level
  // 3.
  EXPECT_TRUE(log.lines.empty()) << "the record writer refuses silently";
}

// Each field is followed by the separator, so fourteen separators come before Details and one
// after it.
TEST(cDiaryRecord, OnlyDetailsGivesFifteenFieldsWithTheLastFilled) {
  cDiaryRecord record;
  record.Details("Only details");
  EXPECT_EQ(record.FormatAsText("\x1f", true), std::string(14, '\x1f') + "Only details\x1f");
}

// When writing, each \r, \n or separator inside a field becomes one blank. "\r\n" becomes two
// blanks and the embedded \x1f becomes one, so the line holds only its fifteen separators.
TEST(cDiaryRecord, WritingBlanksSeparatorsAndLineBreaksInFields) {
  cDiaryRecord record;
  record.ID("D1");
  record.Details(
      "two\r\nlines\x1f"
      "and a split");
  record.URL("a\nb\rc");
  const std::string line = record.FormatAsText("\x1f", true);
  cDiaryRecord back;
  back.GetDiaryRecordFromText(line);
  EXPECT_EQ(back.Details(), "two  lines and a split");
  EXPECT_EQ(back.URL(), "a b c");
  EXPECT_EQ(std::count(line.begin(), line.end(), '\x1f'), 15);
  // With "|" as separator the \x1f in Details is still blanked, and no line end is appended.
  EXPECT_EQ(record.FormatAsText("|", false).find_first_of("\r\n\x1f"), std::string::npos);
}

// The extended form holds the first thirteen line fields, then debit and credit, then
// ActionToPerform and Details. That makes seventeen fields, and -125000 ten-thousandths is written
// as -12.5.
TEST(cDiaryRecord, ExtendedFormPutsTheAmountsAfterStatus) {
  cDiaryRecord record;
  record.GetDiaryRecordFromText(FieldLine(kFullLine));
  record.AmountDebit(Currency::FromTenThousandths(-125000));
  record.AmountCredit(Currency::FromTenThousandths(0));
  Fields expected(kFullLine.begin(), kFullLine.begin() + 13);
  expected.insert(expected.end(), {"-12.5", "0", "Send notes", "Budget review"});
  EXPECT_EQ(record.FormatAsText("\x1f", false), FieldLine(expected));

  // With a comma separator the same fields come out joined, each followed by a comma.
  std::string commas;
  for (const auto& field : expected) commas += field + ",";
  EXPECT_EQ(record.FormatAsText(",", false), commas);
}

// Amounts are held in ten-thousandths. The text drops trailing zeros and a bare point, so 15000
// gives 1.5 and 10000 gives 1, while the int64 extremes print every digit.
TEST(Currency, TextHasOnlyTheDecimalsNeeded) {
  struct Case {
    std::int64_t units;
    std::string text;
  } cases[] = {
      {0, "0"},
      {10000, "1"},
      {15000, "1.5"},
      {12345, "1.2345"},
      {1, "0.0001"},
      {-2500, "-0.25"},
      {-10000, "-1"},
      {12345678900000, "1234567890"},
      {INT64_MAX, "922337203685477.5807"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Currency::FromTenThousandths(c.units).ToText(), c.text) << c.units;
}

// Case and blanks matter in every check. Action "PCFile" or Reference "Autobackup" or "PCFile"
// mark file access, Action "Usage" or Reference "PCUsage" marks PC usage, and only status
// "Private" is private.
TEST(cDiaryRecord, ClassifiersCompareExactly) {
  struct Case {
    std::string action, reference, status;
    bool fileAccess, pcUsage, isPrivate, meeting;
  } cases[] = {
      {"Meeting with Ann and Bob", "", "", false, false, false, true},
      {"meeting with ann and bob", "", "", false, false, false, false},
      {"", "Meeting", "", false, false, false, true},
      {"Meetin", " Meeting", "", false, false, false, false},
      {"PCFile", "", "", true, false, false, false},
      {"", "Autobackup", "", true, false, false, false},
      {"", "PCFile", "", true, false, false, false},
      {"Autobackup", "pcfile", "", false, false, false, false},
      {"Usage", "", "", false, true, false, false},
      {"", "PCUsage", "", false, true, false, false},
      {"PCUsage ", "usage", "", false, false, false, false},
      {"", "", "Private", false, false, true, false},
      {"", "", "private", false, false, false, false},
  };
  for (const auto& c : cases) {
    cDiaryRecord record;
    record.Action(c.action);
    record.Reference(c.reference);
    record.status(c.status);
    SCOPED_TRACE(c.action + "|" + c.reference + "|" + c.status);
    EXPECT_EQ(record.IsDiaryEventAfileAccess(), c.fileAccess);
    EXPECT_EQ(record.IsDiaryEventPCUsage(), c.pcUsage);
    EXPECT_EQ(record.IsDiaryEventPrivate(), c.isPrivate);
    EXPECT_EQ(record.isDiaryRecordMeeting(), c.meeting);
  }
}

// The fixed now is 2024-03-05 09:07:30. A time later today, or this same minute, gives 1, and an
// earlier time gives 3. Any later day gives 2. A blank date, an empty time or "0000" gives 0.
TEST(cDiaryRecord, ReminderStateAgainstAFixedNow) {
  const vb::DateTime now{2024, 3, 5, 9, 7, 30};
  struct Case {
    std::string date, time;
    int expected;
  } cases[] = {
      {"20240305", "0908", 1},  // a minute ahead
      {"20240305", "0907", 1},  // this minute is still to come
      {"20240305", "0906", 3},  // a minute ago
      {"20240304", "2359", 3},  // yesterday
      {"20240306", "0001", 2},  // tomorrow
      {"20250101", "1200", 2}, {"20240305", "", 0},
      {"20240305", "0000", 0},  // midnight reads as no time
      {"", "0908", 0},         {"  ", "0908", 0},
  };
  for (const auto& c : cases) {
    cDiaryRecord record;
    record.DateEvent(c.date);
    record.TimeEvent(c.time);
    EXPECT_EQ(record.IsThisEventIsReminder(now), c.expected) << c.date << " " << c.time;
  }

  // Without an argument the current clock is used, so dates far in the future and the past give 2
  // and 3 whenever the test runs.
  cDiaryRecord record;
  record.DateEvent("29991231");
  record.TimeEvent("1200");
  EXPECT_EQ(record.IsThisEventIsReminder(), 2);
  record.DateEvent("19991231");
  EXPECT_EQ(record.IsThisEventIsReminder(), 3);
}

// Init stores the amount by its sign. A positive amount replaces the credit, a negative one
// replaces the debit, and zero empties the credit. The other side keeps its earlier value.
TEST(cDiaryRecord, InitStoresTheAmountBySign) {
  const Currency before = Currency::FromTenThousandths(777);
  struct Case {
    std::int64_t amount;
    Currency debit, credit;
  } cases[] = {
      {0, before, Currency()},
      {25000, before, Currency::FromTenThousandths(25000)},
      {-25000, Currency::FromTenThousandths(-25000), before},
  };
  for (const auto& c : cases) {
    cDiaryRecord record;
    record.AmountDebit(before);
    record.AmountCredit(before);
    // The length is set to 90 first to show that init resets it to "1". Every other line field is
    // cleared except Details, the date, the time and the Reference.
    record.length("90");
    record.init("Lunch", "20240305", "1230", "Phone Call", Currency::FromTenThousandths(c.amount),
                "product");
    EXPECT_EQ(record.AmountDebit(), c.debit) << c.amount;
    EXPECT_EQ(record.AmountCredit(), c.credit) << c.amount;
    EXPECT_EQ(LineFieldsOf(record), (Fields{"", "20240305", "Phone Call", "1230", "1", "", "", "",
                                            "", "", "", "", "", "", "Lunch"}));
  }
}

// The minute may turn between the calls, so the stamp may match either the time taken before init
// or the time taken after it.
TEST(cDiaryRecord, InitFillsAnEmptyDateAndTimeWithNow) {
  const vb::DateTime before = vb::DateTime::Now();
  cDiaryRecord record;
  record.init("Call back", "", "", "", Currency(), "");
  const vb::DateTime after = vb::DateTime::Now();
  const std::string stamp = record.DateEvent() + record.TimeEvent();
  EXPECT_TRUE(stamp == vb::Format(before, "yyyymmddhhnn") ||
              stamp == vb::Format(after, "yyyymmddhhnn"))
      << stamp;
}

// AssignRecord copies the line fields, the creation and owner fields, the group, the amounts and
// the set flags. The two flags left unset on the source come out false.
TEST(cDiaryRecord, AssignRecordCopiesEverythingOrClears) {
  cDiaryRecord source;
  source.GetDiaryRecordFromText(FieldLine(kFullLine));
  source.DateCreated("20240101");
  source.timeCreated("0800");
  source.UserCreatedBy("ann");
  source.UserOwnedBy("bob");
  source.group("Sales");
  source.AmountDebit(Currency::FromTenThousandths(-1));
  source.AmountCredit(Currency::FromTenThousandths(2));
  source.IsPrivate(true);
  source.IsSavedOnServer(true);

  cDiaryRecord copy;
  copy.AssignRecord(&source);
  EXPECT_EQ(LineFieldsOf(copy), kFullLine);
  EXPECT_EQ(copy.DateCreated() + copy.timeCreated() + copy.UserCreatedBy() + copy.UserOwnedBy() +
                copy.group(),
            "202401010800annbobSales");
  EXPECT_EQ(copy.AmountDebit(), source.AmountDebit());
  EXPECT_EQ(copy.AmountCredit(), source.AmountCredit());
  EXPECT_TRUE(copy.IsPrivate() && copy.IsSavedOnServer());
  EXPECT_FALSE(copy.IsSavedOnClient() || copy.IsConfirmedSave());

  // A null source empties the text fields and the amounts but sets all four flags to true.
  copy.AssignRecord(nullptr);
  EXPECT_EQ(LineFieldsOf(copy), Fields(15));
  EXPECT_EQ(copy.DateCreated() + copy.timeCreated() + copy.UserCreatedBy() + copy.UserOwnedBy() +
                copy.group(),
            "");
  EXPECT_EQ(copy.AmountDebit(), Currency());
  EXPECT_EQ(copy.AmountCredit(), Currency());
  EXPECT_TRUE(copy.IsPrivate() && copy.IsSavedOnServer() && copy.IsSavedOnClient() &&
              copy.IsConfirmedSave());
}

// One "- no … has been entered" line is written for each empty item, always in the order details,
// date, time.
TEST(cDiaryRecord, ValidationListsTheMissingItems) {
  struct Case {
    std::string details, date, time, expected;
  } cases[] = {
      {"Lunch", "20240305", "1230", ""},
      {"", "20240305", "1230", "- no details have been entered\r\n"},
      {"Lunch", "", "", "- no date has been entered\r\n- no time has been entered\r\n"},
      {"", "", "",
       "- no details have been entered\r\n- no date has been entered\r\n"
       "- no time has been entered\r\n"},
  };
  for (const auto& c : cases) {
    cDiaryRecord record;
    record.Details(c.details);
    record.DateEvent(c.date);
    record.TimeEvent(c.time);
    EXPECT_EQ(record.Validation(), c.expected);
  }
}

// Delete shows a single OK box and leaves every line field as it was.
TEST(cDiaryRecord, DeleteOnlyShowsItsBox) {
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope(dialogs);
  cDiaryRecord record;
  record.GetDiaryRecordFromText(FieldLine(kFullLine));
  record.Delete();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "TODO - delete the old event from the diary");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::OK);
  EXPECT_EQ(LineFieldsOf(record), kFullLine);
}

}  // namespace
