// The pace of faults that come back at every scan: a request that cannot be
// handled, a search that cannot be answered, an odd entry in a user folder.
// Each is tried or told again about once a minute, so that a fault never
// grows a log by more than a few lines a minute nor slows anyone else.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>

// About a minute; ORVANTA_RETRY_SECONDS (a whole number of seconds, at least
// 1) sets another pause, so that tests need not wait a minute.
std::chrono::milliseconds RetryPause();
// The pause as log lines tell it: "60 s".
std::string RetryPauseText();

// When each name was last tried or told.
class PacedNames {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  explicit PacedNames(Now now = Clock::now) : now_(std::move(now)) {}

  // True, and the name marked as tried now, when it is met for the first
  // time or its pause has passed; false while it waits.
  bool Due(const std::string& name);
  // Whether the name waits out its pause; marks nothing.
  bool Waiting(const std::string& name) const;
  // The name went through: it is due at once when it fails again.
  void Forget(const std::string& name);
  // Marks the name as met now; true when it was not known (never met, or
  // not met for many pauses).
  bool Meet(const std::string& name);
  std::size_t size() const { return last_.size(); }

 private:
  // Names not met for many pauses are dropped: their files are gone.
  void DropOld(Clock::time_point now);

  Now now_;
  std::unordered_map<std::string, Clock::time_point> last_;
  Clock::time_point lastDrop_{};
};
