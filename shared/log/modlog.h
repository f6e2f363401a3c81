// The program log module of the monitor, the setup program, the search worker
// and the indexer: comma-separated lines in the program's own log and in named
// logs that several programs append to.
#pragma once

#include <string>

#include "foundation/program_log.h"

// date,time,executable,user,computer,text in the program's own log.
void logMessage(const std::string& text, int level);
// A named-log line; an empty fileName means the program's own log.
void logToNamedFile(const std::string& fileName, const std::string& text, int lineFormat, int level,
                    const std::string& extra);
std::string getVersionText();
// The login name, asked once and kept.
std::string getLoginName();

// The shared procedures of these programs log through this module.
class ModuleLog : public ProgramLog {
 public:
  void log(const std::string& text, int level) override { logMessage(text, level); }
  void pimlog(const std::string& fileName, const std::string& text, int lineFormat, int level,
              const std::string& extra) override {
    logToNamedFile(fileName, text, lineFormat, level, extra);
  }
};
