// Which files of the data folder the index names, and the index's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

inline constexpr char kIndexFileName[] = "datafiles.lis";

// True for a name the index takes when its file holds at least one byte: it
// starts with "D" or "d" and does not end in the capitals "BAK" (a small "bak"
// is taken). The index file itself is never taken.
bool IsIndexedName(std::string_view name);

// The bare names of the folder's regular files that pass IsIndexedName and hold
// at least one byte, in the platform's listing order (by upper-cased name).
// False, with the error, when the folder cannot be read.
bool ListIndexedDataFiles(const std::string& folder, std::vector<std::string>& names,
                          platform::IoError& error);

// Each name followed by CR LF; nothing else.
std::string IndexText(const std::vector<std::string>& names);
