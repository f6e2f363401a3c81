/*
 * Finds the version section in an ELF file and reads the node tree that version_block.h builds.
 * FindVersionSection reads the file header, then the section header table, then the section-name
 * string table, and checks every offset and size against the file size before reading.
 * VersionBlockSize and ReadVersionBlock each open the file and run that search. QueryVersionValue
 * walks a backslash-separated path of keys from the root node, and FindChild matches keys without
 * regard to case. ParseNode clamps each node's offsets to the node's end, so a damaged block
 * cannot point reads outside it.
 */
#include "version_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files.h"
#include "version_block.h"

namespace platform {
namespace {

// ---- the ELF section ---------------------------------------------------------

constexpr char kElfMagic[] = {'\x7f', 'E', 'L', 'F'};
constexpr std::uint32_t kNoBits = 8;  // SHT_NOBITS: a section without bytes in the file
// Far more section headers than any program has; a larger table is damage.
constexpr std::uint64_t kMaxSectionTable = 4 * 1024 * 1024;

// Owns one read-only descriptor and closes it on destruction; copying is deleted so it is never
// closed twice.
class OpenFile {
 public:
  // O_NONBLOCK: a named pipe in a program's place must not stall the open;
  // Size() then turns it down.
  explicit OpenFile(const std::string& path)
      : fd_(open(ResolveName(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The file's size; -1 when it is not an open regular file.
  std::int64_t Size() const {
    struct stat st;
    // S_ISREG turns down pipes, directories and devices, as well as a failed open.
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
  }
  // Exactly size bytes at offset, or false.
  bool ReadAt(std::uint64_t offset, std::size_t size, void* out) const {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
      ssize_t n = pread(fd_, bytes, size, static_cast<off_t>(offset));
      // A read interrupted by a signal is retried. A short read moves on and asks for the rest.
      if (n < 0 && errno == EINTR) continue;
      // 0 means end of file before size bytes were read, which counts as failure just like an
      // error.
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// Reads little-endian whole numbers from a header.
class Fields {
 public:
  explicit Fields(const unsigned char* bytes) : bytes_(bytes) {}
  std::uint64_t At(std::size_t offset, std::size_t width) const {
    std::uint64_t value = 0;
    // Builds the value from the highest byte down: bytes 34 12 with width 2 give 0x1234.
    for (std::size_t i = width; i > 0; --i) value = (value << 8) | bytes_[offset + i - 1];
    return value;
  }

 private:
  const unsigned char* bytes_;
};

// Where the fields of the file header and of a section header lie.
struct ElfLayout {
  // Offsets of the ELF header fields that locate the section table and of the name, type, offset
  // and size fields in one section header; offsetWidth is 4 or 8.
  std::size_t headerSize, shoff, shentsize, shnum, shstrndx, offsetWidth;
  std::size_t entrySize, name, type, offset, size;
};
constexpr ElfLayout kElf32{52, 0x20, 0x2E, 0x30, 0x32, 4, 0x28, 0x00, 0x04, 0x10, 0x14};
constexpr ElfLayout kElf64{64, 0x28, 0x3A, 0x3C, 0x3E, 8, 0x40, 0x00, 0x04, 0x18, 0x20};

struct Section {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// True when [offset, offset + size) lies within a file of fileSize bytes.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  // The offset is compared first, so fileSize - offset cannot wrap: offset 90, size 20, file 100
  // fails because 20 > 10.
  return offset <= fileSize && size <= fileSize - offset;
}

bool FindVersionSection(const OpenFile& file, Section& found) {
  const std::int64_t signedSize = file.Size();
  // 16 bytes are the identification bytes read next.
  if (signedSize < 16) return false;
  const auto fileSize = static_cast<std::uint64_t>(signedSize);
  unsigned char header[64] = {};
  if (!file.ReadAt(0, 16, header) || std::memcmp(header, kElfMagic, sizeof kElfMagic) != 0)
    return false;
  // Byte 4 picks 32- or 64-bit layout; byte 5 must be 1, little-endian.
  const ElfLayout* layout = header[4] == 1 ? &kElf32 : header[4] == 2 ? &kElf64 : nullptr;
  if (!layout || header[5] != 1) return false;  // version blocks are little-endian, as we are
  if (!Within(0, layout->headerSize, fileSize) || !file.ReadAt(0, layout->headerSize, header))
    return false;
  const Fields head(header);
  const std::uint64_t shoff = head.At(layout->shoff, layout->offsetWidth);
  const std::uint64_t entrySize = head.At(layout->shentsize, 2);
  const std::uint64_t count = head.At(layout->shnum, 2);
  const std::uint64_t names = head.At(layout->shstrndx, 2);
  // Entries may be larger than the layout needs, since they are stepped through by entrySize. Both
  // factors come from 16-bit fields, so the product cannot overflow, and it is capped before the
  // table is allocated.
  if (entrySize < layout->entrySize || count == 0 || names >= count ||
      entrySize * count > kMaxSectionTable || !Within(shoff, entrySize * count, fileSize))
    return false;

  std::vector<unsigned char> table(entrySize * count);
  if (!file.ReadAt(shoff, table.size(), table.data())) return false;
  // Called only with index < count, so the slice lies inside the table.
  auto entry = [&](std::uint64_t index) { return Fields(&table[index * entrySize]); };
  const Fields nameTable = entry(names);
  const std::uint64_t namesOffset = nameTable.At(layout->offset, layout->offsetWidth);
  const std::uint64_t namesSize = nameTable.At(layout->size, layout->offsetWidth);
  // A string table of type NOBITS has no bytes in the file to read names from.
  if (nameTable.At(layout->type, 4) == kNoBits || !Within(namesOffset, namesSize, fileSize))
    return false;

  // The NUL takes part in the comparison, so a longer name that starts with the section's name
  // does not match.
  const std::string_view wanted(kVersionSection, sizeof kVersionSection);  // with its NUL
  std::string name(wanted.size(), '\0');
  for (std::uint64_t i = 0; i < count; ++i) {
    const Fields section = entry(i);
    const std::uint64_t nameOffset = section.At(layout->name, 4);
    // The name and its NUL must lie inside the string table; names that do not fit are skipped.
    if (!Within(nameOffset, wanted.size(), namesSize) ||
        !file.ReadAt(namesOffset + nameOffset, name.size(), name.data()) || name != wanted)
      continue;
    found.offset = section.At(layout->offset, layout->offsetWidth);
    found.size = section.At(layout->size, layout->offsetWidth);
    // The first section with the right name decides: it must have bytes in the file, be non-empty,
    // fit kMaxVersionBlock and lie inside the file.
    return section.At(layout->type, 4) != kNoBits && found.size > 0 &&
           found.size <= kMaxVersionBlock && Within(found.offset, found.size, fileSize);
  }
  return false;
}

// ---- the nodes of a block ------------------------------------------------------

struct Node {
  // The fields are offsets into the block; key views the block's own bytes.
  std::string_view key;
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;
  std::size_t childrenStart = 0;
  std::size_t end = 0;
};

std::size_t U16(std::string_view block, std::size_t at) {
  return static_cast<unsigned char>(block[at]) |
         (static_cast<std::size_t>(static_cast<unsigned char>(block[at + 1])) << 8);
}

// The node at `at`, which must end by limit; false when it does not fit.
bool ParseNode(std::string_view block, std::size_t at, std::size_t limit, Node& node) {
  // At least the 4-byte head must fit between at and limit.
  if (limit > block.size() || at > limit || limit - at < 4) return false;
  const std::size_t length = U16(block, at);
  const std::size_t valueLength = U16(block, at + 2);
  if (length < 4 || length > limit - at) return false;
  node.end = at + length;
  const std::size_t keyStart = at + 4;
  // The key's NUL is searched for only within the node.
  const std::size_t keyEnd = block.substr(0, node.end).find('\0', keyStart);
  if (keyEnd == std::string_view::npos) return false;
  node.key = block.substr(keyStart, keyEnd - keyStart);
  // For key "ab" at 0, the NUL is at 6, so the value starts at Align4(7) = 8; with value length 5
  // the value ends at 13 and the children start at 16. Every offset is clamped to the node's end.
  node.valueStart = std::min(versionblock::Align4(keyEnd + 1), node.end);
  node.valueEnd = std::min(node.valueStart + valueLength, node.end);
  node.childrenStart = std::min(versionblock::Align4(node.valueStart + valueLength), node.end);
  return true;
}

bool FindChild(std::string_view block, const Node& parent, std::string_view key, Node& child) {
  std::size_t at = parent.childrenStart;
  // A child that does not parse ends the walk and the key counts as absent.
  while (at < parent.end && ParseNode(block, at, parent.end, child)) {
    if (EqualsNoCase(child.key, key)) return true;
    at = versionblock::Align4(child.end);  // a node is at least 4 bytes: the walk moves on
  }
  return false;
}

}  // namespace

// 0 means there is no usable section.
std::size_t VersionBlockSize(const std::string& path) {
  OpenFile file(path);
  Section section;
  return FindVersionSection(file, section) ? static_cast<std::size_t>(section.size) : 0;
}

bool ReadVersionBlock(const std::string& path, std::string& block) {
  OpenFile file(path);
  Section section;
  if (!FindVersionSection(file, section)) return false;
  block.assign(static_cast<std::size_t>(section.size), '\0');
  // The block is sized first and then filled; a short read gives false.
  return file.ReadAt(section.offset, block.size(), block.data());
}

// Pieces are split on "\"; empty pieces are skipped, so "\" alone or an empty path gives the
// root's value, and doubled or trailing separators do no harm.
bool QueryVersionValue(std::string_view block, std::string_view subBlock, std::string_view& value) {
  Node node;
  if (!ParseNode(block, 0, block.size(), node)) return false;
  std::size_t start = 0;
  while (start <= subBlock.size()) {
    std::size_t end = subBlock.find('\\', start);
    if (end == std::string_view::npos) end = subBlock.size();
    const std::string_view key = subBlock.substr(start, end - start);
    start = end + 1;
    if (key.empty()) continue;
    Node child;
    if (!FindChild(block, node, key, child)) return false;
    node = child;
  }
  // For a text node the view ends with its NUL, because the stored value length counts it.
  value = block.substr(node.valueStart, node.valueEnd - node.valueStart);
  return true;
}

}  // namespace platform
