// The version block that every program carries in its ELF section
// ".orvanta_version", in place of a Windows version resource, and how it is
// made. The build makes each program's block at compile time (see
// cmake/OrvantaVersion.cmake); tests make damaged ones at run time.
//
// Layout, little-endian. A node starts at a multiple of 4 and is: a u16
// length (the whole node, children included), a u16 value length (a text's
// NUL included), the key, NUL, zeros to 4, the value, zeros to 4, and its
// children. The tree:
//   VS_VERSION_INFO
//     StringFileInfo
//       040904B0: the eight strings, in the order of VersionStrings
//     VarFileInfo
//       Translation: 09 04 B0 04 (language 0x0409, code page 0x04B0)
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char kVersionSection[] = ".orvanta_version";

struct VersionStrings {
  std::string_view CompanyName;
  std::string_view FileDescription;
  std::string_view FileVersion;
  std::string_view InternalName;
  std::string_view LegalCopyright;
  std::string_view OriginalFilename;
  std::string_view ProductName;
  std::string_view ProductVersion;
};

namespace versionblock {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

constexpr void PutU16(Bytes& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<unsigned char>(value & 0xff);
  out[at + 1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

constexpr void PadTo4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// Writes a node's head, key and value; returns where the node starts, for
// EndNode once its children are written.
constexpr std::size_t BeginNode(Bytes& out, std::string_view key, std::string_view value,
                                std::size_t valueLength) {
  PadTo4(out);
  const std::size_t start = out.size();
  out.insert(out.end(), 4, 0);
  PutU16(out, start + 2, valueLength);
  for (char c : key) out.push_back(static_cast<unsigned char>(c));
  out.push_back(0);
  PadTo4(out);
  for (std::size_t i = 0; i < valueLength; ++i)
    out.push_back(i < value.size() ? static_cast<unsigned char>(value[i]) : 0);
  PadTo4(out);
  return start;
}

constexpr void EndNode(Bytes& out, std::size_t start) { PutU16(out, start, out.size() - start); }

constexpr void TextNode(Bytes& out, std::string_view key, std::string_view text) {
  EndNode(out, BeginNode(out, key, text, text.size() + 1));
}

constexpr Bytes Build(const VersionStrings& strings) {
  Bytes out;
  const std::size_t root = BeginNode(out, "VS_VERSION_INFO", "", 0);
  const std::size_t stringInfo = BeginNode(out, "StringFileInfo", "", 0);
  const std::size_t table = BeginNode(out, "040904B0", "", 0);
  TextNode(out, "CompanyName", strings.CompanyName);
  TextNode(out, "FileDescription", strings.FileDescription);
  TextNode(out, "FileVersion", strings.FileVersion);
  TextNode(out, "InternalName", strings.InternalName);
  TextNode(out, "LegalCopyright", strings.LegalCopyright);
  TextNode(out, "OriginalFilename", strings.OriginalFilename);
  TextNode(out, "ProductName", strings.ProductName);
  TextNode(out, "ProductVersion", strings.ProductVersion);
  EndNode(out, table);
  EndNode(out, stringInfo);
  const std::size_t varInfo = BeginNode(out, "VarFileInfo", "", 0);
  constexpr char kTranslation[] = {'\x09', '\x04', '\xB0', '\x04'};
  EndNode(out, BeginNode(out, "Translation", std::string_view(kTranslation, 4), 4));
  EndNode(out, varInfo);
  EndNode(out, root);
  return out;
}

// The block as an array of its own size, for a program's section:
// Array<Build(strings).size()>(strings).
template <std::size_t N>
constexpr std::array<unsigned char, N> Array(const VersionStrings& strings) {
  const Bytes bytes = Build(strings);
  std::array<unsigned char, N> out{};
  for (std::size_t i = 0; i < N && i < bytes.size(); ++i) out[i] = bytes[i];
  return out;
}

}  // namespace versionblock
}  // namespace platform
