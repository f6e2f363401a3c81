// One whole search, as the server hands it over: criteria in, results and
// their confirmation out.
#pragma once

#include <string>

// What became of one search.
struct SearchOutcome {
  // Its results were written whole (or there were none to write) and
  // confirmed.
  bool answered = false;
  // Otherwise why not, as one line for the log.
  std::string failure;
};

// Reads the criteria into gCriteria, searches the chosen files and writes
// their blocks to fileOutput; when no file is searched there is no
// fileOutput. Then writes fileConfirm with the line "Whew" and deletes
// fileCriteria. The results and confirmation of an earlier search are gone
// from the start, so they are never mixed with this one's nor announce it.
// With appendResults the earlier results stay, and the new blocks follow
// them in the file that replaces them when it is complete.
// Results that cannot be written are never confirmed: the search is not
// answered, fileCriteria stays for another try, and the outcome tells why
// (the caller logs it).
SearchOutcome RunServerSearch(const std::string& fileCriteria, const std::string& fileOutput,
                              const std::string& fileConfirm, bool appendResults = false);
