// What the log-file viewer shows: the facts about a log file, and its four
// views (the whole file, its first lines, today's lines of one file or of
// every listed one), read afresh from the file's start each time. A file
// that cannot be read to its end shows what could be read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sinks.h"
#include "platform/vbruntime.h"

// The options of the viewer, by index.
enum LogView { kViewContents = 0, kFirstLines = 1, kTodaysEntries = 2, kAllTodaysEntries = 3 };

// A day as the logs begin their lines with it: "yyyymmdd" in the program log
// module's lines and the named logs, "yyyy-mm-dd" in the program log object's.
struct DayKey {
  std::string compact;
  std::string dashed;
};
DayKey todaysKey(const vb::DateTime& now);
// The line begins with the day in either form.
bool isLineOfDay(std::string_view line, const DayKey& key);

// The four rows of facts: name, folder, size and last change. A file that is
// not there gives an empty name and folder, no size and the zero date.
void addLogFileFacts(platform::RowSink& rows, const std::string& fullName);

// Each line of the file without its end (CR LF, LF or CR), until handle
// returns false.
void forEachLine(const std::string& fullName,
                 const std::function<bool(std::string_view line)>& handle);

// The file as it is.
std::string wholeLog(const std::string& fullName);
// The first count lines, each followed by CR LF.
std::string firstLines(const std::string& fullName, int count);
// The lines of the day, each followed by CR LF.
std::string todaysEntries(const std::string& fullName, const DayKey& key);
// For each listed file of folder that is there: its name framed by two lines
// of dashes, its lines of the day, and an empty line.
std::string allTodaysEntries(const std::string& folder, const std::vector<std::string>& names,
                             const DayKey& key);

// What lblLogFile says of the view shown; shownFile is "" when no file is.
std::string shownLogLabel(int view, const std::string& shownFile);

// lblLogFile's texts, in the three spellings the viewer uses.
inline constexpr char kNoLogFileAtStart[] = "No LogFile displayed";
inline constexpr char kNoLogFileListed[] = "No Log File displayed";
inline constexpr char kNoLogFileShown[] = "No Log file displayed";
