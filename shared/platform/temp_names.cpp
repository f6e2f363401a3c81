#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files_internal.h"

namespace platform::detail {

namespace {

constexpr char kTempMark[] = ".tmp.";

bool allDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// This process's id, asked of the system once (and again in a forked child):
// a publish names a temporary file in every user folder.
std::atomic<pid_t> processId{0};

pid_t ProcessId() {
  static const bool reset = pthread_atfork(nullptr, nullptr, [] { processId = 0; }) == 0;
  (void)reset;
  pid_t id = processId;
  if (id == 0) processId = id = getpid();
  return id;
}

}  // namespace

std::string TempBaseNameFor(const std::string& targetName) {
  static std::atomic<unsigned> counter{0};
  return HiddenNameFor(targetName,
                       kTempMark + std::to_string(ProcessId()) + "." + std::to_string(++counter));
}

std::string TempNameFor(const std::string& target) {
  return JoinName(ParentOf(target), TempBaseNameFor(BaseNameOf(target)));
}

long TempNameOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t lastDot = name.rfind('.');
  if (lastDot == std::string::npos || !allDigits(name, lastDot + 1, name.size())) return 0;
  const std::size_t pidDot = name.rfind('.', lastDot - 1);
  if (pidDot == std::string::npos || pidDot == 0 || !allDigits(name, pidDot + 1, lastDot)) return 0;
  const std::size_t markLength = sizeof kTempMark - 1;
  // The mark ends at the process id's dot and follows at least one character
  // of the target's name.
  if (pidDot + 1 < markLength + 2 ||
      name.compare(pidDot + 1 - markLength, markLength, kTempMark) != 0)
    return 0;
  if (lastDot - pidDot - 1 > 9) return 0;
  return std::strtol(name.c_str() + pidDot + 1, nullptr, 10);
}

}  // namespace platform::detail

namespace platform {

std::string HiddenNameFor(std::string_view name, std::string_view ending) {
  if (1 + name.size() + ending.size() <= NAME_MAX)
    return "." + std::string(name) + std::string(ending);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char hex[18];
  std::snprintf(hex, sizeof hex, ".%016llx", static_cast<unsigned long long>(hash));
  const std::size_t room = NAME_MAX - 1 - (sizeof hex - 1) - ending.size();
  return "." + std::string(name.substr(0, room)) + hex + std::string(ending);
}

}  // namespace platform
