// The search criteria file: a settings-style file with one section [search]
// and the keys detail, reference, users, dateStart and dateEnd.
#pragma once

#include <string>

#include "platform/vbruntime.h"

struct SearchCriteria {
  std::string detail;     // the text to find; "", " ", "*" or "\"" ask for everything
  std::string reference;  // read and logged only
  std::string dateStart;  // "yyyymmdd"
  std::string dateEnd;    // "yyyymmdd"
  std::string users;      // display names, each followed by ","
};

// What the power-search window shows, as the criteria writer reads it.
struct PowerSearchValues {
  std::string txtSearch;
  std::string txtReference;
  std::string txtUsers;
  // The selected optDate: 0 the month on the calendar, 1 any date, 2 between
  // the two dates.
  int optDate = 1;
  vb::DateTime dtpickSearch[2];
};

inline constexpr char kAnyDateStart[] = "19800101";
inline constexpr char kAnyDateEnd[] = "29991231";

// Writes the window's criteria into FileName; a line that fails is passed over.
void WriteSearchRequest(const PowerSearchValues& frm, const std::string& FileName);
// Fills criteria from FileName; false, leaving criteria alone, when there is
// no such file. Empty dates and users get their defaults.
bool ReadSearchRequest(const std::string& FileName, SearchCriteria& criteria);
