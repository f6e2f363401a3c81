// Which files a search reads: the monthly data files of the data folder
// ("D" yyyy mm "." owner), chosen by name alone, from the index datafiles.lis
// or by listing the folder, and on the index road every user's pending
// meeting requests.
#pragma once

#include <string>
#include <vector>

inline constexpr char kIndexName[] = "datafiles.lis";
inline constexpr char kPendingRequestsName[] = "_4CLIENT.ADD";

// The owner of a data file name: the text after its first ".", trimmed and
// upper-cased; the whole name when it has no ".".
std::string DataFileOwner(const std::string& name);

// A month passes when its "yyyymm" (characters 2 to 7 of the name) lies
// between the first six characters of dateStart and of dateEnd, so a start in
// the middle of a month still selects that month.
bool IsDataFileInRange(const std::string& fileName, const std::string& dateStart,
                       const std::string& dateEnd);

// The data files named in dataFolder's datafiles.lis whose owner is one of
// users (display names separated by ","; empty means every user) and whose
// month is in range, then every user's pending meeting requests that exist.
// Appends full paths to list; returns the count of the whole list.
long ReadListOfFilesToSearch(std::vector<std::string>& list, const std::string& dataFolder,
                             const std::string& dateStart, const std::string& dateEnd,
                             std::string& users);

// The same data files found by listing dataFolder, user by user in the order
// users names them.
long GetListOfFilesToSearch(std::vector<std::string>& list, const std::string& dataFolder,
                            const std::string& dateStart, const std::string& dateEnd,
                            std::string& users);

// One user's data files in range, in listing order; returns how many were
// appended.
long ScanUserDataFiles(std::vector<std::string>& list, const std::string& dataFolder,
                       const std::string& displayName, const std::string& dateStart,
                       const std::string& dateEnd);
