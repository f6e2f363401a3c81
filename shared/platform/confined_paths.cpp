#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>

#include "files.h"
#include "files_internal.h"

// The users folder, where the clients decide what lies: every path below it is
// reached one folder at a time from the users folder itself, and no link on
// the way, nor the last name when it is a link, is ever followed.
namespace platform {
namespace {

using namespace detail;

std::string Normalised(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Whether path starts with root without regard to case, each run of "/" in
// it taken as one: whether Normalised(path) would, without making it. Where
// it does not, seen is how many of its first bytes showed that (npos: its
// end did), so that any path starting with those bytes does not either.
bool StartsLike(std::string_view path, std::string_view root, std::size_t& seen) {
  std::size_t at = 0;
  for (char c : root) {
    if (at == path.size()) {
      seen = std::string_view::npos;
      return false;
    }
    if (path[at] != c && UpperChar(path[at]) != UpperChar(c)) {
      seen = at + 1;
      return false;
    }
    ++at;
    if (c == '/')
      while (at < path.size() && path[at] == '/') ++at;
  }
  return true;
}

// The users folder as it was found: the spellings a path may start with (as
// written, and its real path), and the folder itself held open, where every
// path below it starts. Kept alive by whoever still uses it.
struct Roots {
  explicit Roots(const std::string& folder) {
    const std::string spelled = Normalised(folder);
    if (spelled.empty() || spelled == "/") return;
    spellings.push_back(spelled);
    const std::string real = RealFolder(spelled);
    if (!real.empty() && real != "/" && real != spelled) spellings.push_back(real);
    // The users folder itself is the installation's: it may be reached
    // through a link.
    descriptor = open(ResolveUnconfined(spelled).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  ~Roots() {
    if (descriptor >= 0) close(descriptor);
  }
  Roots(const Roots&) = delete;
  Roots& operator=(const Roots&) = delete;

  // Whether path may lie below the users folder: only a path that starts
  // like one of its spellings needs a close look. Where none does, seen is
  // as for StartsLike.
  bool MayHold(std::string_view path, std::size_t& seen) const {
    seen = 0;
    for (const std::string& root : spellings) {
      std::size_t shown;
      if (StartsLike(path, root, shown)) return true;
      seen = std::max(seen, shown);
    }
    return false;
  }

  std::vector<std::string> spellings;
  int descriptor = -1;
};

struct Confinement {
  std::mutex mutex;
  std::function<std::string()> folder;
  std::shared_ptr<const Roots> roots;
  // The first bytes of a path that showed it to lie outside the roots: a
  // search opens thousands of files in one folder, and each then costs no
  // more than comparing these.
  std::string outside;
};

Confinement& State() {
  static Confinement state;
  return state;
}

// Each thread keeps the last prefix it learnt to lie outside, so that the
// next file of the same folder costs one comparison and no lock. The prefix
// holds until the users folder is looked up again, which counts a new
// generation.
std::atomic<std::uint64_t> rootsGeneration{1};
struct OutsideSeen {
  std::uint64_t generation = 0;
  std::string prefix;
};
thread_local OutsideSeen outsideSeen;

// The roots are dropped or made anew: what any thread learnt of them goes.
void ForgetRoots(Confinement& state) {
  state.outside.clear();
  rootsGeneration.fetch_add(1, std::memory_order_release);
}

// The users folder when path may lie below it, else null. It is found when
// first asked for, and looked for again after a refresh (the settings were
// loaded, or a pass over the user folders starts) or while it is not there
// (the setup program makes it).
std::shared_ptr<const Roots> RootsFor(const std::string& path) {
  Confinement& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.folder) return nullptr;
  if (!state.roots || state.roots->descriptor < 0) {
    state.roots = std::make_shared<const Roots>(state.folder());
    ForgetRoots(state);
  }
  if (state.outside.empty() || !path.starts_with(state.outside)) {
    std::size_t seen;
    if (state.roots->MayHold(path, seen)) return state.roots;
    if (seen == std::string::npos) return nullptr;
    state.outside.assign(path, 0, seen);
  }
  outsideSeen = {rootsGeneration.load(std::memory_order_acquire), state.outside};
  return nullptr;
}

// Whether path starts with root (without regard to case) and goes on below
// it; rest is what follows.
bool StartsBelow(const std::string& path, const std::string& root, std::string& rest) {
  if (path.size() <= root.size() || path[root.size()] != '/') return false;
  if (!EqualsNoCase(std::string_view(path).substr(0, root.size()), root)) return false;
  rest = path.substr(root.size() + 1);
  return true;
}

// The names of a path, "." left out.
std::vector<std::string> Names(const std::string& rest) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    std::string name = rest.substr(start, slash - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = slash + 1;
  }
  return names;
}

// The path with each ".." taking the name before it away, by spelling: below
// the users folder no link is followed, so a name before ".." is never looked
// through either.
std::string WithoutDots(const std::string& path) {
  std::vector<std::string> kept;
  for (std::string& name : Names(path)) {
    if (name == ".." && !kept.empty() && kept.back() != "..")
      kept.pop_back();
    else
      kept.push_back(std::move(name));
  }
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
  return out.empty() ? "." : out;
}

// The spelling of the root that path lies below, after WithoutDots; rest and
// spelled are set then, and respelled when the dots were taken out. Empty
// when it lies below none.
std::string RootOf(const std::string& path, const Roots* roots, std::string& spelled,
                   std::string& rest, bool& respelled) {
  respelled = false;
  if (!roots) return "";
  spelled = Normalised(path);
  for (const std::string& root : roots->spellings) {
    if (!StartsBelow(spelled, root, rest)) continue;
    const bool dotted = rest.starts_with('.') || rest.find("/.") != std::string::npos;
    if (!dotted) return root;
    spelled = WithoutDots(spelled);
    respelled = true;
    for (const std::string& again : roots->spellings)
      if (StartsBelow(spelled, again, rest)) return again;
    return "";
  }
  return "";
}

int OpenFolderAt(int folder, const std::string& name) {
  return openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

void SetConfinedFolder(std::function<std::string()> folder) {
  Confinement& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.folder = std::move(folder);
  state.roots.reset();
  ForgetRoots(state);
}

void RefreshConfinedFolder() {
  Confinement& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.roots.reset();
  ForgetRoots(state);
}

bool LiesInConfinedFolder(const std::string& path) {
  std::string spelled, rest;
  bool respelled;
  return !RootOf(path, RootsFor(path).get(), spelled, rest, respelled).empty() &&
         !Names(rest).empty();
}

namespace detail {

bool SurelyOutsideConfinedFolder(const std::string& path) {
  const OutsideSeen& seen = outsideSeen;
  if (seen.generation == rootsGeneration.load(std::memory_order_acquire) &&
      !seen.prefix.empty() && path.starts_with(seen.prefix))
    return true;
  return !RootsFor(path);
}

bool IsLinkAt(int folder, const char* name) {
  struct stat st;
  return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Place::~Place() { Release(); }

void Place::Release() {
  if (ownsFolder_) close(folder_);
  folder_ = AT_FDCWD;
  ownsFolder_ = false;
  confined_ = false;
  roots_.reset();
}

std::string Place::Beside(const std::string& name) const { return JoinName(ParentOf(path_), name); }

std::string Place::NameBeside(const std::string& name) const {
  return confined_ ? name : Beside(name);
}

std::string Place::FindCaseVariantAt(int folder, const std::string& name) {
  const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return "";
  DIR* dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return "";
  }
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (EqualsNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best;
}

int Place::ReachOutside(const std::string& path, bool resolveCase) {
  if (resolveCase)
    path_ = ResolveUnconfined(path);
  else
    path_ = path;
  return 0;
}

int Place::Reach(const std::string& path, bool resolveCase) {
  Release();
  std::shared_ptr<const Roots> roots = RootsFor(path);
  if (!roots) return ReachOutside(path, resolveCase);
  std::string spelled, rest;
  bool respelled;
  const std::string root = RootOf(path, roots.get(), spelled, rest, respelled);
  const std::vector<std::string> names = root.empty() ? std::vector<std::string>{} : Names(rest);
  // Not below the users folder after all (or the folder itself), or spelled
  // with dots that lead out of it.
  if (names.empty()) return ReachOutside(respelled ? spelled : path, resolveCase);
  confined_ = true;
  path_ = root;
  roots_ = roots;
  if (roots->descriptor < 0) {
    path_ = spelled;
    name_ = names.back();
    return ENOENT;
  }
  folder_ = roots->descriptor;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (name == "..") return EACCES;  // above the root's own folder: never
    const bool last = i + 1 == names.size();
    // The last name is looked up only to find a case variant of it.
    struct stat st;
    int code = 0;
    if (last && resolveCase && fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      code = errno;
    int next = -1;
    if (!last) {
      next = OpenFolderAt(folder_, name);
      code = next >= 0 ? 0 : errno;
    }
    if (code == ENOENT && resolveCase) {
      const std::string variant = FindCaseVariantAt(folder_, name);
      if (!variant.empty()) {
        name = variant;
        if (!last) {
          next = OpenFolderAt(folder_, name);
          code = next >= 0 ? 0 : errno;
        }
      }
    }
    path_ += "/" + name;
    if (last) {
      name_ = name;
      if (path.size() > 1 && path.back() == '/') path_ += "/";
      return 0;
    }
    // A missing folder on the way: the rest stays as spelled, and the
    // operation fails where it needs the folder.
    if (code != 0) {
      for (std::size_t j = i + 1; j < names.size(); ++j) path_ += "/" + names[j];
      name_ = names.back();
      return IsLinkAt(folder_, name.c_str()) ? ELOOP : code;
    }
    if (ownsFolder_) close(folder_);
    folder_ = next;
    ownsFolder_ = true;
  }
  return 0;
}

}  // namespace detail
}  // namespace platform
