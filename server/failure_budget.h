// One budget for everything that keeps failing in the user folders: requests
// that cannot be handled, odd entries, folders that cannot be scanned, answers
// that cannot be written. Each of those is paced by name already (about once
// a minute each); the budget bounds them all together, so that a thousand of
// them at once still give only a few log lines and boxes a minute.
#pragma once

#include <string>

#include "foundation/retry_pause.h"

class FailureBudget {
 public:
  // Log lines, and boxes, in one pause (RetryPause) for all failures together.
  static constexpr int kLines = 10;
  static constexpr int kBoxes = 3;

  explicit FailureBudget(PacedNames::Now now = PacedNames::Clock::now) : now_(std::move(now)) {}

  // Logs the line (level 0), which tells of a failure of file (a file or
  // folder of user's), while the pause's lines last; counts it after.
  void Log(const std::string& file, const std::string& user, const std::string& line);
  // Shows the box while the pause's boxes last.
  void Box(const std::string& text);
  // Once a pause has passed: tells in one line how many failures went
  // untold in it, and opens the next.
  void Tick();

 private:
  void Roll();

  PacedNames::Now now_;
  PacedNames::Clock::time_point opened_{};
  bool open_ = false;
  int lines_ = 0;
  int boxes_ = 0;
  long untold_ = 0;
};
