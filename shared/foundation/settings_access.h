// Reading and writing single values of a sectioned settings file.
#pragma once

#include <string>

// The value, blanks around it removed; "" for a missing file, section or key or
// an empty value, which also logs a level-3 warning.
std::string ReadIniValue(const std::string& iniFile, const std::string& section,
                         const std::string& key);
// Note the order: the file comes last. Failures are silent.
void WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& iniFile);
