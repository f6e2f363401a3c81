/*
 * Paces faults that recur. RetryPause reads its pause from the environment once and keeps it.
 * PacedNames keeps, for each name, the time it was last tried or met, taken from a clock passed
 * in. Due and Meet first sweep out old names and then add or refresh the name; Waiting only looks.
 * A sweep runs at most once per ten pauses and drops names untouched for that long, so the map
 * holds only names seen lately.
 */
#include "retry_pause.h"

#include <cstdlib>

namespace {

constexpr std::chrono::seconds kDefaultPause{60};
constexpr int kPausesKept = 10;

}  // namespace

std::chrono::milliseconds RetryPause() {
  // Computed on the first call only, so later changes to the environment are ignored. A missing,
  // non-numeric, zero or negative value gives 60 s; "30" gives 30000 ms, and so does "30x", since
  // strtol stops at the first non-digit.
  static const std::chrono::milliseconds pause = [] {
    const char* text = std::getenv("ORVANTA_RETRY_SECONDS");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    if (seconds >= 1) return std::chrono::milliseconds(std::chrono::seconds(seconds));
    return std::chrono::milliseconds(kDefaultPause);
  }();
  return pause;
}

std::string RetryPauseText() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(RetryPause()).count()) +
         " s";
}

bool PacedNames::Due(const std::string& name) {
  const Clock::time_point now = now_();
  DropOld(now);
  // try_emplace leaves an existing entry alone, so a name still in its pause keeps the time of its
  // last try, not of this call.
  auto [entry, added] = last_.try_emplace(name, now);
  if (added) return true;
  if (now - entry->second < RetryPause()) return false;
  entry->second = now;
  return true;
}

bool PacedNames::Waiting(const std::string& name) const {
  auto entry = last_.find(name);
  return entry != last_.end() && now_() - entry->second < RetryPause();
}

void PacedNames::Forget(const std::string& name) { last_.erase(name); }

bool PacedNames::Meet(const std::string& name) {
  const Clock::time_point now = now_();
  DropOld(now);
  auto [entry, added] = last_.try_emplace(name, now);
  // Unlike Due, Meet refreshes the time on every call, so a name met more often than every ten
  // pauses never ages out.
  entry->second = now;
  return added;
}

void PacedNames::DropOld(Clock::time_point now) {
  // With a 60 s pause, keep is 600 s. The sweep runs at most once per 600 s and drops names last
  // touched 600 s ago or more.
  const auto keep = RetryPause() * kPausesKept;
  if (now - lastDrop_ < keep) return;
  lastDrop_ = now;
  std::erase_if(last_, [&](const auto& entry) { return now - entry.second >= keep; });
}
