#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "events.h"
#include "files.h"
#include "files_internal.h"

// Reading a folder for the listings. A folder of a hundred thousand files
// costs as many lookups as it has names; the file system answers them side by
// side, so large folders have them looked up on a few helper threads while
// the folder is still being read. The caller waits for all of them.
namespace platform::detail {
namespace {

// Entries handed to a helper at a time; a smaller folder starts no thread.
constexpr std::size_t kBatchSize = 4096;
// Helpers beside the reading thread, which helps too once it has read all.
constexpr unsigned kMostHelpers = 3;

struct Read {
  FolderEntry entry;
  bool lookUp = false;  // the folder did not tell enough of it
  bool isFile = false;
  bool isOdd = false;  // neither file nor folder, or a link that is not followed
};
using Batch = std::vector<Read>;

// How the entries of one folder are looked up: statFlags says whether a link
// is followed; with refuseLinked a file with more than one name counts as odd.
struct LookUp {
  int statFlags = 0;
  bool refuseLinked = false;
};

// The sort key, and the type and size where the folder did not tell them. A
// link loop or a dangling link is neither file nor folder.
void Complete(int folder, LookUp how, Batch& batch) {
  for (Read& read : batch) {
    read.entry.upper = UpperAscii(read.entry.name);
    if (!read.lookUp) continue;
    struct stat st;
    if (fstatat(folder, read.entry.name.c_str(), &st, how.statFlags) != 0) continue;
    read.isFile = S_ISREG(st.st_mode) && !(how.refuseLinked && st.st_nlink > 1);
    read.entry.isFolder = S_ISDIR(st.st_mode);
    read.isOdd = !read.isFile && !read.entry.isFolder;
    read.entry.size = st.st_size;
  }
}

class Completion {
 public:
  Completion(int folder, LookUp how) : folder_(folder), how_(how) {}
  ~Completion() { Finish(); }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  // A full batch, taken up by a helper; the first one starts the helpers.
  void Add(Batch&& batch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(batch));
    }
    if (!started_) StartHelpers();
    ready_.notify_one();
  }

  // Completes the last batch, and on this thread whatever the helpers have
  // not taken, and waits for them. The added batches, in the order added,
  // come before the last one.
  std::deque<Batch>& Finish(Batch& last) {
    Complete(folder_, how_, last);
    return Finish();
  }

 private:
  std::deque<Batch>& Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    ready_.notify_all();
    Work();
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
    return batches_;
  }

  // Without a thread to be had, the reading thread does the work in Finish.
  void StartHelpers() {
    started_ = true;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
      for (unsigned i = 1; i < cores && i <= kMostHelpers; ++i)
        helpers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }

  void Work() {
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return next_ < batches_.size() || finished_; });
        if (next_ == batches_.size()) return;
        batch = &batches_[next_++];  // a deque keeps it in place as others are added
      }
      Complete(folder_, how_, *batch);
    }
  }

  const int folder_;
  const LookUp how_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> batches_;
  std::size_t next_ = 0;
  bool finished_ = false;
  bool started_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace

namespace {

DIR* OpenReached(const std::string& folder, bool resolveCase, bool& confined, int& error) {
  Place place;
  if ((error = place.Reach(folder.empty() ? "." : folder, resolveCase)) != 0) return nullptr;
  confined = place.confined();
  const int opened =
      openat(place.folder(), place.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | place.NoFollow());
  if (opened < 0) {
    error = errno;
    if (error == ENOTDIR && IsLinkAt(place.folder(), place.name())) error = ELOOP;
    return nullptr;
  }
  DIR* dir = fdopendir(opened);
  if (!dir) {
    error = errno;
    close(opened);
  }
  return dir;
}

}  // namespace

DIR* OpenFolder(const std::string& folder, bool& confined, int& error) {
  // The name as spelled first: a scan opens every user folder, every time.
  DIR* dir = OpenReached(folder, /*resolveCase=*/false, confined, error);
  if (dir || error != ENOENT) return dir;
  return OpenReached(folder, /*resolveCase=*/true, confined, error);
}

int ReadFolder(const std::string& folder, const std::function<bool(std::string_view)>& keep,
               bool includeFolders, bool wantSizes, std::vector<FolderEntry>& found,
               std::vector<std::string>* odd) {
  bool confined = false;
  int error = 0;
  DIR* dir = OpenFolder(folder, confined, error);
  if (!dir) return error;
  // In the confined folder a link is never looked through, and where odd
  // entries are told, a file with a second name is one.
  const bool followLinks = !confined;
  const bool refuseLinked = confined && odd;
  {
    Completion completion(dirfd(dir), {confined ? AT_SYMLINK_NOFOLLOW : 0, refuseLinked});
    Batch batch;
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir);
      if (!entry) {
        error = errno;
        break;
      }
      const std::string_view name = entry->d_name;
      if (name.empty() || name[0] == '.' || !keep(name)) continue;
      Read read;
      read.entry.name = name;
      read.isFile = entry->d_type == DT_REG;
      read.entry.isFolder = entry->d_type == DT_DIR;
      read.isOdd = entry->d_type != DT_UNKNOWN && !read.isFile && !read.entry.isFolder &&
                   !(followLinks && entry->d_type == DT_LNK);
      read.lookUp = !read.isOdd && (wantSizes || !(read.isFile || read.entry.isFolder) ||
                                    (refuseLinked && read.isFile));
      batch.push_back(std::move(read));
      if (batch.size() < kBatchSize) continue;
      completion.Add(std::exchange(batch, {}));
      // A folder of a million names is not read to its end by a program
      // that is to end: what was read is listed, with ECANCELED.
      if (TerminationRequested()) {
        error = ECANCELED;
        break;
      }
    }
    std::deque<Batch>& added = completion.Finish(batch);
    std::size_t count = found.size() + batch.size();
    for (const Batch& part : added) count += part.size();
    found.reserve(count);
    auto gather = [&](Batch& part) {
      for (Read& read : part) {
        if (read.isFile || (includeFolders && read.entry.isFolder))
          found.push_back(std::move(read.entry));
        else if (read.isOdd && odd)
          odd->push_back(std::move(read.entry.name));
      }
    };
    for (Batch& part : added) gather(part);
    gather(batch);
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int order = a.upper.compare(b.upper);
    return order != 0 ? order < 0 : a.name < b.name;  // case variants in a fixed order
  });
  if (odd) std::sort(odd->begin(), odd->end());
  return error;
}

}  // namespace platform::detail
