/*
 * Writes the power-search window's values into a criteria file and reads such a file back into a
 * SearchCriteria. Writing clears the file and appends the [search] section one line at a time.
 * Reading fetches each key on its own with ReadIniValue, fills in defaults for empty dates and
 * users, and logs the request to search.log.
 */
#include "search_criteria.h"

#include "foundation/cfileio.h"
#include "foundation/program_log.h"
#include "foundation/settings_access.h"
#include "platform/files.h"
#include "search_state.h"
#include "users/cusers.h"

namespace {
constexpr char kSection[] = "search";
}  // namespace

// The file is cleared first, so no line of an older request is left behind. optDate 1 writes the
// fixed any-date range whatever the pickers hold. Any other option writes both pickers as
// yyyymmdd.
void WriteSearchRequest(const PowerSearchValues& frm, const std::string& FileName) {
  cFileIO file;
  file.init(FileName);
  file.Clear();
  file.appendLine("[search]");
  file.appendLine("detail=" + frm.txtSearch);
  file.appendLine("reference=" + frm.txtReference);
  file.appendLine("users=" + frm.txtUsers);
  if (frm.optDate == 1) {
    file.appendLine(std::string("dateStart=") + kAnyDateStart);
    file.appendLine(std::string("dateEnd=") + kAnyDateEnd);
  } else {
    file.appendLine("dateStart=" + vb::Format(frm.dtpickSearch[0], "yyyymmdd"));
    file.appendLine("dateEnd=" + vb::Format(frm.dtpickSearch[1], "yyyymmdd"));
  }
}

bool ReadSearchRequest(const std::string& FileName, SearchCriteria& criteria) {
  // Returning here leaves criteria exactly as the caller passed it.
  if (!platform::FileExists(FileName)) return false;
  criteria.detail = ReadIniValue(FileName, kSection, "detail");
  criteria.reference = ReadIniValue(FileName, kSection, "reference");
  criteria.dateStart = ReadIniValue(FileName, kSection, "dateStart");
  criteria.dateEnd = ReadIniValue(FileName, kSection, "dateEnd");
  criteria.users = ReadIniValue(FileName, kSection, "users");
  // These defaults differ from kAnyDateStart and kAnyDateEnd: a file without dates searches
  // 19000101 to 21001231.
  if (criteria.dateStart.empty()) criteria.dateStart = "19000101";
  if (criteria.dateEnd.empty()) criteria.dateEnd = "21001231";
  // With the users Ann, Bob and Joanne this gives "Ann,Bob,Joanne,", so each name is followed by a
  // comma.
  if (criteria.users.empty()) criteria.users = gUsers.GetAllUsersAsText(",");
  programLog().pimlog(inProgramFolder("search.log"),
                      "Pimlog got request = det=" + criteria.detail + " sd=" + criteria.dateStart +
                          " ed=" + criteria.dateEnd + " usrs=" + criteria.users +
                          " refText=" + criteria.reference,
                      1, 0, "");
  return true;
}
