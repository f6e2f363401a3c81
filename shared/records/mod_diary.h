// The monthly diary data files of a diary folder and the identifiers of new
// records: "D" + year + month + ".dat" holds a month's events, one record
// line each, and an identifier is a prefix letter, the event date and a
// sequence number of at least four digits.
#pragma once

#include <string>
#include <vector>

#include "platform/vbruntime.h"

// The folder of the monthly data files, set once at start-up. Empty means
// there is none: nothing is then named, created or listed.
extern std::string gDiaryDataPath;

// The full name of the month's data file of date; the file is created,
// holding one empty line (CR LF), when no file of that name exists in any
// case. "" when there is no diary folder.
std::string GetDiaryFileNameForDate(const vb::DateTime& date);

// A new identifier for a record of recordDate in fileName, following the
// highest one of that date; "" when the file cannot be read.
std::string GetUniqueID(const std::string& fileName, const vb::DateTime& recordDate,
                        const std::string& separator);

// The identifier that follows oldID on recordDate: the next sequence number
// on oldID's own date, else 0001; oldID's prefix is kept. "" for an empty oldID.
std::string createNextID(const vb::DateTime& recordDate, const std::string& oldID);

// Lists the full names of the data files, every one (allFiles) or those of
// the months from fromDate to toDate, which are created when missing; returns
// how many. A toDate in a month before fromDate's lists nothing.
int CreateDiaryDataFileList(const vb::DateTime& fromDate, const vb::DateTime& toDate,
                            std::vector<std::string>& files, bool allFiles);
