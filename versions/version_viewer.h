// What the version viewer lists, as plain texts: the configured folders of
// netServer.ini and the six programs of the system with their details.
#pragma once

#include <string>
#include <vector>

#include "platform/vbruntime.h"

struct ConfigurationSetting {
  const char* title;
  const char* section;
  const char* key;
};
// The settings rows after "Program Path", in order.
const std::vector<ConfigurationSetting>& configurationSettings();

struct OrvantaProgram {
  const char* file;  // as the system names it: "OrvantaServer.exe"
  const char* description;
};
// The six programs, in order.
const std::vector<OrvantaProgram>& orvantaPrograms();

// The program folder as it shows on its own: without its final "/".
std::string programFolderText();
// netServer.ini in the program folder, whichever case its name has.
std::string settingsFile();

// The value of a setting, and whether it names an existing file or folder
// (an empty value does not).
std::string settingValue(const std::string& section, const std::string& key);
bool settingExists(const std::string& value);

// The program file that "X.exe" stands for in the program folder; the path of
// X itself when there is none.
std::string programPath(const std::string& file);

// A program's row: name, version, description, "yyyy-mm-dd DDD hh:mm:ss",
// length "000000" and the full name. A file that cannot be read shows the
// warning of the file properties and gives only the first three texts.
struct ProgramRow {
  std::vector<std::string> texts;
  bool complete = false;
};
ProgramRow programRow(const std::string& fullFileName, const std::string& description);

// rep-versions-yyyymmdd.csv in the program folder.
std::string defaultReportName(const vb::DateTime& today);
