// Random bytes through both readers of the record line: lines come from
// clients and data files, so no line may crash them or grow into more than it
// holds, and a record read and written again must read back the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/test_support.h"
#include "records/cdiaryrecord.h"
#include "records/diary_event.h"

namespace {

using Fields = std::vector<std::string>;

// Mostly the bytes that matter to the reader and the length check, with any
// byte now and then.
std::string RandomLine(std::mt19937& random) {
  static constexpr char kChars[] = "\x1f\x1f\x1f\x1f\r\n-+ .0123456789\0aZ";
  static const std::string kStructure(kChars, sizeof kChars - 1);
  std::uniform_int_distribution<std::size_t> sizes(0, 300);
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<std::size_t> pick(0, kStructure.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::string line(sizes(random), '\0');
  for (char& c : line)
    c = coin(random) == 0 ? static_cast<char>(anyByte(random)) : kStructure[pick(random)];
  return line;
}

Fields LineFieldsOf(const DiaryEvent& e) {
  return {e.ID,         e.DateEvent, e.Reference, e.TimeEvent,       e.length,
          e.Action,     e.ContactID, e.URL,       e.JobToDoID,       e.DateRemind,
          e.TimeRemind, e.Priority,  e.status,    e.ActionToPerform, e.Details};
}

Fields LineFieldsOf(const cDiaryRecord& r) {
  return {r.ID(),         r.DateEvent(), r.Reference(), r.TimeEvent(),       r.length(),
          r.Action(),     r.ContactID(), r.URL(),       r.JobToDoID(),       r.DateRemind(),
          r.TimeRemind(), r.Priority(),  r.status(),    r.ActionToPerform(), r.Details()};
}

std::size_t TotalSize(const Fields& fields) {
  std::size_t total = 0;
  for (const auto& field : fields) total += field.size();
  return total;
}

// What writing does to a field read from a line: line breaks become blanks.
std::string Blanked(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

TEST(RecordFuzz, RandomLinesAreReadSafelyAndReadBackTheSame) {
  RecordingLog log;
  std::mt19937 random(20240315);
  int written = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string line = RandomLine(random);
    SCOPED_TRACE("round " + std::to_string(round));

    DiaryEvent event;
    ParseDiaryEventLine(line, event);
    cDiaryRecord record;
    record.GetDiaryRecordFromText(line);
    const Fields first = LineFieldsOf(event);
    ASSERT_EQ(LineFieldsOf(record), first) << "both readers read alike";
    ASSERT_LE(TotalSize(first), line.size());

    const std::string out = FormatDiaryEventLine(event, "\x1f", "");
    ASSERT_EQ(record.FormatAsText("\x1f", true), out);
    record.FormatAsText("\x1f", false);
    if (out.empty()) continue;
    ++written;

    DiaryEvent again;
    ParseDiaryEventLine(out, again);
    const Fields second = LineFieldsOf(again);
    for (std::size_t i = 0; i < first.size(); ++i) {
      // A length whose minus sign only shows once a line break is blanked
      // turns into the default on the second read.
      if (i == 4 && second[i] == "30" && Blanked(first[i]) != first[i]) continue;
      ASSERT_EQ(second[i], Blanked(first[i])) << "field " << i;
    }
    // Once written, a record reads back exactly. (Blanking may leave it
    // without identity, and then it is not written at all.)
    const std::string outAgain = FormatDiaryEventLine(again, "\x1f", "");
    DiaryEvent third;
    ParseDiaryEventLine(outAgain, third);
    if (!outAgain.empty()) {
      ASSERT_EQ(third, again);
    }
  }
  EXPECT_GT(written, 1000) << "the inputs should mostly give records worth writing";
}

}  // namespace
