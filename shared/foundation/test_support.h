// For tests of the shared code: a program log that keeps its lines in memory,
// the program-wide level for a scope, and the items of a list.
#pragma once

#include <string>
#include <vector>

#include "clsarray.h"
#include "program_log.h"

// Sets the program-wide level for a scope.
class ScopedLogLevel {
 public:
  explicit ScopedLogLevel(std::int16_t level) : previous_(gLogLevel) { gLogLevel = level; }
  ~ScopedLogLevel() { gLogLevel = previous_; }

 private:
  std::int16_t previous_;
};

// Filtered by the program-wide level like the real logs; installed for its
// lifetime.
class RecordingLog : public ProgramLog {
 public:
  RecordingLog() { setProgramLog(this); }
  ~RecordingLog() override { setProgramLog(nullptr); }

  void log(const std::string& text, int level) override {
    if (gLogLevel >= level) lines.push_back(text);
  }
  void pimlog(const std::string& fileName, const std::string& text, int lineFormat, int level,
              const std::string& extra) override {
    if (gLogLevel >= level) named.push_back({fileName, text, lineFormat});
  }
  bool contains(const std::string& piece) const {
    for (const auto& line : lines)
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }

  struct Named {
    std::string fileName;
    std::string text;
    int lineFormat;
  };
  std::vector<std::string> lines;
  std::vector<Named> named;
};

inline std::vector<std::string> ItemsOf(const clsArray& list) {
  std::vector<std::string> items;
  for (long i = 1; i <= list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

// Each field followed by the character 31, as records are stored.
inline std::string FieldLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const auto& field : fields) line += field + '\x1f';
  return line;
}
