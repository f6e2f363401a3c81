// Reading a program's version block (see version_block.h), in place of the
// version-resource functions of Windows. A file is untrusted: every bound of
// its ELF headers and of the block's nodes is checked, and nothing is read
// outside the file or the block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxVersionBlock = 64 * 1024;

// The size of the file's version block: its ELF section ".orvanta_version",
// found by the section headers of a 32- or 64-bit ELF file. 0 when there is
// none, when the headers or the section lie outside the file, or when the
// section is larger than kMaxVersionBlock.
std::size_t VersionBlockSize(const std::string& path);

// Reads the file's version block; false when VersionBlockSize would give 0.
bool ReadVersionBlock(const std::string& path, std::string& block);

// The value of the node that subBlock names, key by key from below the root
// ("\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\FileVersion");
// keys match without regard to case. The value lies within block, cut at its
// node's end. False when a key is missing or a node on the way is damaged.
bool QueryVersionValue(std::string_view block, std::string_view subBlock, std::string_view& value);

}  // namespace platform
