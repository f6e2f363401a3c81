// The search of one file and the block it adds to the results.
#pragma once

#include <string>

#include "platform/files.h"

// "", " ", "*" and a single double quote ask for every file whole.
bool AsksForEverything(const std::string& upperDetail);

// "; ----- Searching <path> -----------" for a data file; for a user's
// pending meeting requests (_4CLIENT.ADD) the tentative-appointments header
// with the name of the folder the file lies in.
std::string BlockHeader(const std::string& path);

// Writes the block of one file: CR LF, the header, CR LF; then the whole file
// and CR LF, or each line holding detail (without regard to case) as read and
// CR LF; then the CR LF that closes the block. A file without a matching line
// still gets its block. A file that cannot be read gets "Error searching the
// file " and its path as its block's text. detail is upper-cased in place;
// reference and the dates play no part here. False only for an empty path,
// which has no block. A failed write abandons out, which then says why.
bool SearchDataFile(const std::string& path, std::string& detail, const std::string& reference,
                    const std::string& dateStart, const std::string& dateEnd,
                    platform::ReplacingWriter& out);
