// The network, CSV and HTML forms of an event and the CSV import.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "records/cdiaryrecord.h"

namespace {

using Fields = std::vector<std::string>;

const Fields kFullLine = {
    "D202403150001", "20240315",   "Meeting",      "0930",     "45",   "Meeting ann bob",
    "C17",           "Room 4",     "J9",           "20240314", "1700", "High",
    "Open",          "Send notes", "Budget review"};

cDiaryRecord RecordOf(const Fields& fields) {
  cDiaryRecord record;
  record.GetDiaryRecordFromText(FieldLine(fields));
  return record;
}

std::string Network(const cDiaryRecord& record, const std::string& level) {
  return cDiaryRecord::FormatDiaryRecordForNetwork(record, "|", "#", level);
}

std::string Bars(const Fields& fields) {
  std::string line;
  for (const std::string& field : fields) line += field + "|";
  return line;
}

TEST(RecordForms, NetworkLevelsAndHidingRules) {
  const Fields levelOne = {
      "D202403150001", "20240315", "", "0930", "45", "", "", "", "", "", "", "", "", "", ""};
  const Fields levelTwo = {"D202403150001",
                           "20240315",
                           "Meeting",
                           "0930",
                           "45",
                           "Meeting ann bob",
                           "C17",
                           "Room 4",
                           "",
                           "20240314",
                           "1700",
                           "",
                           "",
                           "Send notes",
                           ""};
  Fields pcUsage = kFullLine;
  pcUsage[2] = "PCUsage";
  Fields fileAccess = kFullLine;
  fileAccess[5] = "PCFile";
  Fields privateEvent = kFullLine;
  privateEvent[12] = "Private";

  struct Case {
    Fields record;
    std::string level;
    std::string expected;
  } cases[] = {
      {kFullLine, "0", ""},
      {kFullLine, "", ""},
      {kFullLine, "  ", ""},
      {kFullLine, "1", Bars(levelOne) + "#"},
      {kFullLine, "2", Bars(levelTwo) + "#"},
      {kFullLine, "3", Bars(kFullLine) + "#"},
      {kFullLine, " 3 ", Bars(kFullLine) + "#"},
      {kFullLine, "4", Bars(kFullLine) + "#"},
      {kFullLine, "5", "#"},
      {kFullLine, "high", "#"},
      {pcUsage, "3", ""},
      {pcUsage, " 4", ""},  // only exactly "4" shows them
      {pcUsage, "4", Bars(pcUsage) + "#"},
      {fileAccess, "2", ""},
      {fileAccess, "4", Bars(fileAccess) + "#"},
      {privateEvent, "3", ""},
      {privateEvent, "4", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Network(RecordOf(c.record), c.level), c.expected)
        << c.record[2] << " at '" << c.level << "'";
}

TEST(RecordForms, NetworkFormNeedsAnIdentityWithTheReminderTime) {
  RecordingLog log;
  ScopedLogLevel level(3);
  cDiaryRecord timeOnly;
  timeOnly.TimeEvent("0930");
  timeOnly.DateRemind("20240314");
  EXPECT_EQ(Network(timeOnly, "3"), "");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "This record does not have an id - 20240314  ");

  cDiaryRecord reminderOnly;
  reminderOnly.TimeRemind("0915");
  EXPECT_EQ(Network(reminderOnly, "1"), Bars(Fields(15)) + "#");

  const std::string line = cDiaryRecord::FormatDiaryRecordForNetwork(
      RecordOf(kFullLine), std::string(1, '\x1f'), "\r\n", "4");
  cDiaryRecord back;
  back.GetDiaryRecordFromText(line);
  EXPECT_EQ(back.FormatAsText(std::string(1, '\x1f'), true) + "\r\n", line);
}

TEST(RecordForms, AwkwardCharactersThroughCSVAndHTML) {
  cDiaryRecord record;
  record.ID("D1");
  record.TimeEvent("09:30 <am>");
  record.Details(
      "Lunch, \"the\" <b>boss</b> & co\x1f"
      "done");
  record.URL("a\r\nb");
  EXPECT_EQ(record.FormatDiaryRecordAsCSV(",", "\r\n"),
            "D1,,,09:30 <am>,,,,a  b,,,,,,,\"Lunch, \"\"the\"\" <b>boss</b> & co done\",\r\n");
  // With character 31 nothing can need quotes: the record line itself.
  EXPECT_EQ(record.FormatDiaryRecordAsCSV("\x1f", ""), record.FormatAsText("\x1f", true));
  // A separator that is not a comma quotes only what holds it or a quote.
  cDiaryRecord tabs;
  tabs.ID("D2");
  tabs.Details("a\tb");
  tabs.URL("x, y");
  EXPECT_EQ(tabs.FormatDiaryRecordAsCSV("\t", ""), "D2\t\t\t\t\t\t\tx, y\t\t\t\t\t\t\t\"a\tb\"\t");

  EXPECT_EQ(record.FormatDiaryRecordAsHTML(),
            "<TD valign=top width=40>09:30 &lt;am&gt;</td><td valign=top >Lunch, &quot;the&quot; "
            "&lt;b&gt;boss&lt;/b&gt; &amp; co\x1f"
            "done</td></tr>");
  cDiaryRecord plain;
  plain.TimeEvent("0930");
  plain.Details("Lunch");
  EXPECT_EQ(plain.FormatDiaryRecordAsHTML(),
            "<TD valign=top width=40>0930</td><td valign=top >Lunch</td></tr>");
}

TEST(RecordForms, CSVOfARecordWithoutIdentityIsEmpty) {
  RecordingLog log;
  ScopedLogLevel level(3);
  cDiaryRecord record;
  record.DateEvent("20240315");
  record.TimeRemind("0900");
  EXPECT_EQ(record.FormatDiaryRecordAsCSV(",", "\r\n"), "");
  EXPECT_EQ(log.lines, std::vector<std::string>{"This record does not have an id - 20240315  "});
}

class CsvImportTest : public ::testing::Test {
 protected:
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  std::vector<std::string> headings;
};

TEST_F(CsvImportTest, ThePartsHeadingLine) {
  std::string line = "Date,Time,Title,Location,Notes";
  cDiaryRecord::ParseCSVHeader(line, headings);
  EXPECT_EQ(line, "Date\x1fTime\x1fTitle\x1fLocation\x1fNotes");
  ASSERT_EQ(headings.size(), 100u);
  EXPECT_EQ(Fields(headings.begin(), headings.begin() + 7),
            (Fields{"", "DATE", "TIME", "DETAILS", "URL", "DETAILS", ""}));
  EXPECT_TRUE(dialogs.messages.empty());

  std::string other = " eventdate , TIMEEVENT,Notes , ";
  cDiaryRecord::ParseCSVHeader(other, headings);
  EXPECT_EQ(Fields(headings.begin(), headings.begin() + 5),
            (Fields{"", "DATE", "TIME", "DETAILS", ""}));
}

TEST_F(CsvImportTest, UnknownHeadingsShowOneBoxPerCall) {
  std::string line = "Date,Colour, Size ,Notes";
  cDiaryRecord::ParseCSVHeader(line, headings);
  EXPECT_EQ(Fields(headings.begin(), headings.begin() + 5),
            (Fields{"", "DATE", "COLOUR", " SIZE ", "DETAILS"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Dont know how to Parse this Field Heading");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Critical);
  EXPECT_EQ(dialogs.messages[0].text,
            "Unknown Field in ParseCSVHeader :\r\n\r\nCOLOUR\r\n\r\nThis import will continue, but "
            "will ignore this field - you can edit this file with a text editor and retry the "
            "import");

  // The monitor's build does not know LOCATION.
  std::string monitor = "Date,Location";
  cDiaryRecord::ParseCSVHeader(monitor, headings, /*withLocation=*/false);
  EXPECT_EQ(headings[2], "LOCATION");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_NE(dialogs.messages[1].text.find("\r\nLOCATION\r\n"), std::string::npos);
}

TEST_F(CsvImportTest, QuotesCommasAndCharacter31InValues) {
  std::string heading = "Date,Time,Title,Location,Notes";
  cDiaryRecord::ParseCSVHeader(heading, headings);
  std::string line =
      "20240315,0930,\"Lunch, then \"\"the\"\" walk\",\"Room\x1f"
      "4\",\"\"";
  cDiaryRecord record;
  record.Reference("kept?");
  record.ContactID("C9");
  record.ParseCSVRecord(line, headings);
  const std::string today = vb::Format(vb::DateTime::Now(), "yyyymmdd");
  EXPECT_EQ(record.ID(), "D" + today + "0000");
  EXPECT_EQ(record.DateEvent(), "20240315");
  // The Notes column is also DETAILS and comes last: its empty value wins.
  EXPECT_EQ(record.Details(), "");
  EXPECT_EQ(record.URL(), "Room 4");
  EXPECT_EQ(record.Reference(), "");  // init empties it
  EXPECT_EQ(record.ContactID(), "C9");
  EXPECT_EQ(record.length(), "1");
  EXPECT_EQ(record.TimeEvent().size(), 4u);  // the time of the import, not 0930
  EXPECT_NE(record.TimeEvent(), "0930");

  std::string titles = "Title,Date";
  cDiaryRecord::ParseCSVHeader(titles, headings);
  std::string second = "\"Lunch, then \"\"the\"\" walk\",";
  record.ParseCSVRecord(second, headings);
  EXPECT_EQ(record.Details(), "Lunch, then \"the\" walk");
  EXPECT_EQ(record.DateEvent(), "");
  EXPECT_EQ(record.ID(), "D" + today + "0000");
}

TEST_F(CsvImportTest, ColumnsPastTheListsAreIgnored) {
  std::string heading;
  for (int i = 1; i <= 150; ++i)
    heading += (i == 99 ? std::string("Date") : i == 120 ? std::string("Notes") : "c") + ",";
  cDiaryRecord::ParseCSVHeader(heading, headings);
  EXPECT_EQ(headings.size(), 100u);
  std::string values;
  for (int i = 1; i <= 250; ++i) values += std::to_string(i) + ",";
  cDiaryRecord record;
  record.Details("before");
  record.ParseCSVRecord(values, headings);
  EXPECT_EQ(record.DateEvent(), "99");
  EXPECT_EQ(record.Details(), "");  // column 120 lies past the headings
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
