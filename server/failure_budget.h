// One budget for everything that keeps failing in the user folders: requests
// that cannot be handled, odd entries, folders that cannot be scanned, answers
// that cannot be written. Each of those is paced by name already (about once
// a minute each); the budget bounds their repeats all together, so that a
// thousand of them at once still give only a few log lines and boxes a minute.
// The first failure of each file is always told: a file that fails behind a
// thousand others is still named once, and the summary of each pause names
// the users whose failures went untold.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/retry_pause.h"

class FailureBudget {
 public:
  // Log lines of repeated failures, and boxes, in one pause (RetryPause) for
  // all failures together.
  static constexpr int kLines = 10;
  static constexpr int kBoxes = 3;
  // Users named in a pause's summary; the others are counted.
  static constexpr std::size_t kNamedUsers = 20;

  explicit FailureBudget(PacedNames::Now now = PacedNames::Clock::now)
      : now_(now), told_(std::move(now)) {}

  // Logs the line (level 0), which tells of a failure of file (a file or
  // folder of user's): always at the file's first failure, and for a repeat
  // while the pause's lines last; counts it under its user after.
  void Log(const std::string& file, const std::string& user, const std::string& line);
  // Shows the box while the pause's boxes last.
  void Box(const std::string& text);
  // Once a pause has passed: tells in one line how many failures went
  // untold in it, and whose, and opens the next.
  void Tick();

 private:
  void Roll();
  std::string UntoldUsers() const;

  PacedNames::Now now_;
  PacedNames::Clock::time_point opened_{};
  bool open_ = false;
  int lines_ = 0;
  int boxes_ = 0;
  long untold_ = 0;
  // The files whose failure has been told; a file not met for many pauses
  // is forgotten, so that this stays as small as the failures of late.
  PacedNames told_;
  // The users of this pause's untold failures in the order met, with counts.
  std::vector<std::pair<std::string, long>> untoldUsers_;
  std::unordered_map<std::string, std::size_t> untoldUserIndex_;
};
