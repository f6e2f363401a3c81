// Preloaded into a program by the end-to-end tests: ends the process with
// SIGKILL right after it has renamed a file to a name that ends in
// ORVANTA_KILL_AFTER_RENAME_TO, as a kill could at that instant.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace {

void KillIfChosen(int result, const char* to) {
  const char* ending = std::getenv("ORVANTA_KILL_AFTER_RENAME_TO");
  if (result != 0 || !ending || !*ending || !to) return;
  const std::size_t length = std::strlen(to), endingLength = std::strlen(ending);
  if (length >= endingLength && std::strcmp(to + length - endingLength, ending) == 0)
    raise(SIGKILL);
}

template <class Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
  using Call = int (*)(int, const char*, int, const char*, unsigned);
  static const Call next = Next<Call>("renameat2");
  const int result = next(fromFolder, from, toFolder, to, flags);
  KillIfChosen(result, to);
  return result;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  using Call = int (*)(int, const char*, int, const char*);
  static const Call next = Next<Call>("renameat");
  const int result = next(fromFolder, from, toFolder, to);
  KillIfChosen(result, to);
  return result;
}
