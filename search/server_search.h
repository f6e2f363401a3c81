// One whole search, as the server hands it over: criteria in, results and
// their confirmation out.
#pragma once

#include <string>

// Reads the criteria into gCriteria, searches the chosen files and writes
// their blocks to fileOutput; when no file is searched there is no
// fileOutput. Then writes fileConfirm with the line "Whew" and deletes
// fileCriteria. The results and confirmation of an earlier search are gone
// from the start, so they are never mixed with this one's nor announce it.
// With appendResults the earlier results stay, and the new blocks follow
// them in the file that replaces them when it is complete. False when the
// results or the confirmation could not be written (the failure is logged).
bool RunServerSearch(const std::string& fileCriteria, const std::string& fileOutput,
                     const std::string& fileConfirm, bool appendResults = false);
