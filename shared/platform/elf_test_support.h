// For tests: small little-endian ELF files with one named section, and the
// places of their header fields, so that a test can damage them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/test_support.h"
#include "platform/version_block.h"

namespace testing_support {

struct ElfImage {
  std::string bytes;
  bool is64 = true;
  std::size_t contentAt = 0;        // the section's bytes
  std::size_t namesAt = 0;          // the section names table
  std::size_t sectionHeaderAt = 0;  // the named section's header

  // Fields of the file header.
  std::size_t shoffField() const { return is64 ? 0x28 : 0x20; }
  std::size_t shentsizeField() const { return is64 ? 0x3A : 0x2E; }
  std::size_t shnumField() const { return is64 ? 0x3C : 0x30; }
  std::size_t shstrndxField() const { return is64 ? 0x3E : 0x32; }
  std::size_t offsetWidth() const { return is64 ? 8 : 4; }
  // Fields of the named section's header.
  std::size_t nameField() const { return sectionHeaderAt; }
  std::size_t typeField() const { return sectionHeaderAt + 4; }
  std::size_t offsetField() const { return sectionHeaderAt + (is64 ? 0x18 : 0x10); }
  std::size_t sizeField() const { return sectionHeaderAt + (is64 ? 0x20 : 0x14); }

  void Put(std::size_t at, std::uint64_t value, std::size_t width) {
    if (bytes.size() < at + width) bytes.resize(at + width, '\0');
    for (std::size_t i = 0; i < width; ++i)
      bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
};

// An ELF file of three sections: none, the named one with content, and the
// section names table.
inline ElfImage MakeElf(std::string_view content, bool is64 = true,
                        std::string_view name = platform::kVersionSection) {
  ElfImage elf;
  elf.is64 = is64;
  const std::size_t headerSize = is64 ? 64 : 52;
  const std::size_t entrySize = is64 ? 0x40 : 0x28;
  const std::size_t width = elf.offsetWidth();
  elf.bytes.assign(headerSize, '\0');
  elf.bytes[0] = '\x7f';
  elf.bytes.replace(1, 3, "ELF");
  elf.bytes[4] = is64 ? 2 : 1;  // class
  elf.bytes[5] = 1;             // little-endian
  elf.bytes[6] = 1;             // version
  elf.Put(0x10, 2, 2);          // an executable
  elf.Put(0x12, is64 ? 0x3E : 0x03, 2);

  auto align = [&elf](std::size_t to) {
    while (elf.bytes.size() % to != 0) elf.bytes.push_back('\0');
  };
  align(4);
  elf.contentAt = elf.bytes.size();
  elf.bytes.append(content);
  elf.namesAt = elf.bytes.size();
  const std::string names = std::string(1, '\0') + std::string(name) + '\0' + ".shstrtab" + '\0';
  elf.bytes.append(names);
  align(8);
  const std::size_t table = elf.bytes.size();
  elf.bytes.append(3 * entrySize, '\0');
  elf.sectionHeaderAt = table + entrySize;
  const std::size_t namesHeader = table + 2 * entrySize;

  elf.Put(elf.shoffField(), table, width);
  elf.Put(is64 ? 0x34 : 0x28, headerSize, 2);  // e_ehsize
  elf.Put(elf.shentsizeField(), entrySize, 2);
  elf.Put(elf.shnumField(), 3, 2);
  elf.Put(elf.shstrndxField(), 2, 2);

  elf.Put(elf.nameField(), 1, 4);
  elf.Put(elf.typeField(), 1, 4);  // bytes in the file
  elf.Put(elf.offsetField(), elf.contentAt, width);
  elf.Put(elf.sizeField(), content.size(), width);

  elf.Put(namesHeader, 1 + name.size() + 1, 4);
  elf.Put(namesHeader + 4, 3, 4);  // a string table
  elf.Put(namesHeader + (is64 ? 0x18 : 0x10), elf.namesAt, width);
  elf.Put(namesHeader + (is64 ? 0x20 : 0x14), names.size(), width);
  return elf;
}

// The block that a program of this build carries, with the strings given.
inline std::string VersionBlock(const platform::VersionStrings& strings) {
  const auto bytes = platform::versionblock::Build(strings);
  return std::string(bytes.begin(), bytes.end());
}

inline platform::VersionStrings SampleStrings() {
  return {"Quillmoor Softwares",
          "Tool to retrieve users data",
          "1.0.12",
          "Gatherer",
          "Copyright",
          "Gatherer",
          "Orvanta",
          "1.0.12"};
}

// Tests that write one program file again and again.
class ProgramFileTest : public ::testing::Test {
 protected:
  const std::string& Write(const std::string& bytes) {
    WriteFile(file, bytes);
    return file;
  }
  TempFolder folder;
  const std::string file = folder / "Program";
};

}  // namespace testing_support
