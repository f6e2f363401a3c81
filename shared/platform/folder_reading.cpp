#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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
};
using Batch = std::vector<Read>;

// The sort key, and the type and size where the folder did not tell them: a
// link is followed, and a link loop or a dangling link is neither file nor
// folder.
void Complete(int folder, Batch& batch) {
  for (Read& read : batch) {
    read.entry.upper = UpperAscii(read.entry.name);
    if (!read.lookUp) continue;
    struct stat st;
    if (fstatat(folder, read.entry.name.c_str(), &st, 0) != 0) continue;
    read.isFile = S_ISREG(st.st_mode);
    read.entry.isFolder = S_ISDIR(st.st_mode);
    read.entry.size = st.st_size;
  }
}

class Completion {
 public:
  explicit Completion(int folder) : folder_(folder) {}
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
    Complete(folder_, last);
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
      Complete(folder_, *batch);
    }
  }

  const int folder_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> batches_;
  std::size_t next_ = 0;
  bool finished_ = false;
  bool started_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace

int ReadFolder(const std::string& folder, const std::function<bool(std::string_view)>& keep,
               bool includeFolders, bool wantSizes, std::vector<FolderEntry>& found) {
  const std::string resolved = ResolveName(folder.empty() ? "." : folder);
  DIR* dir = opendir(resolved.c_str());
  if (!dir) return errno;
  int error = 0;
  {
    Completion completion(dirfd(dir));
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
      read.lookUp = wantSizes || !(read.isFile || read.entry.isFolder);
      batch.push_back(std::move(read));
      if (batch.size() == kBatchSize) completion.Add(std::exchange(batch, {}));
    }
    std::deque<Batch>& added = completion.Finish(batch);
    std::size_t count = found.size() + batch.size();
    for (const Batch& part : added) count += part.size();
    found.reserve(count);
    auto gather = [&](Batch& part) {
      for (Read& read : part)
        if (read.isFile || (includeFolders && read.entry.isFolder))
          found.push_back(std::move(read.entry));
    };
    for (Batch& part : added) gather(part);
    gather(batch);
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const int order = a.upper.compare(b.upper);
    return order != 0 ? order < 0 : a.name < b.name;  // case variants in a fixed order
  });
  return error;
}

}  // namespace platform::detail
