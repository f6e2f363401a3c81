// Helpers shared by the parts of the file layer; not for use outside it.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace platform::detail {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;

bool SameFile(const struct stat& a, const struct stat& b);
std::string JoinName(const std::string& folder, const std::string& name);
// The folder part of a path, without its final "/"; "." for a bare name.
std::string ParentOf(std::string path);
std::string BaseNameOf(const std::string& path);

struct FolderEntry {
  std::string upper;  // the sort key, made once
  std::string name;
  bool isFolder = false;
  std::int64_t size = 0;  // where sizes were asked for
};

// Reads a folder: names starting with "." are left out, and a name that keep
// turns down costs no lookup. The entry's type comes from the folder itself
// where it can; a link is followed, and a link loop or a dangling link is left
// out. Sorted by upper-cased name. errno's value when the folder cannot be read.
int ReadFolder(const std::string& folder, const std::function<bool(std::string_view)>& keep,
               bool includeFolders, bool wantSizes, std::vector<FolderEntry>& found);

// A fresh temporary name beside target: "." + its name + ".tmp." + this
// process's id + "." + a counter. The start-up clean-up knows our temporary
// files by this form.
std::string TempNameFor(const std::string& target);
// The writing process's id when name has the form above, else 0.
long TempNameOwner(const std::string& name);

// Gives the file from the name to, in one step: a link under a temporary name
// beside to, renamed over it. The link's or the rename's error.
IoError LinkOver(const std::string& from, const std::string& to);

}  // namespace platform::detail
