// Helpers shared by the parts of the file layer; not for use outside it.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>

namespace platform::detail {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;

bool SameFile(const struct stat& a, const struct stat& b);
std::string JoinName(const std::string& folder, const std::string& name);
// The folder part of a path, without its final "/"; "." for a bare name.
std::string ParentOf(std::string path);
std::string BaseNameOf(const std::string& path);

// A fresh temporary name beside target: "." + its name + ".tmp." + this
// process's id + "." + a counter. The start-up clean-up knows our temporary
// files by this form.
std::string TempNameFor(const std::string& target);
// The writing process's id when name has the form above, else 0.
long TempNameOwner(const std::string& name);

}  // namespace platform::detail
