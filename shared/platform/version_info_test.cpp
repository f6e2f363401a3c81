// Version blocks read from small ELF files that the tests write, whole and
// damaged: the reader finds the block only where every bound holds, and the
// node walk never hands back bytes from outside the block.
#include "platform/version_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/elf_test_support.h"
#include "platform/test_support.h"

namespace platform {
namespace {

using testing_support::ElfImage;
using testing_support::MakeElf;
using testing_support::SampleStrings;
using testing_support::VersionBlock;

// Turns a failed query into the marker "(none)", so a table of cases can check success and value
// as one string; a found value is copied out of the block.
std::string Query(std::string_view block, std::string_view path) {
  std::string_view value;
  if (!QueryVersionValue(block, path, value)) return "(none)";
  return std::string(value);
}

// The text of a string value, without the NUL that its value length counts.
std::string Text(const std::string& value) { return value.substr(0, value.find('\0')); }

// Each file test embeds block, the sample version block, in an ELF image through MakeElf and
// writes it with the fixture's Write.
class VersionFileTest : public testing_support::ProgramFileTest {
 protected:
  const std::string block = VersionBlock(SampleStrings());
};

// Both ELF classes, 64-bit first, must give the block byte for byte, and the size from
// VersionBlockSize must match the length ReadVersionBlock returns.
TEST_F(VersionFileTest, FindsTheBlockIn32And64BitFiles) {
  for (bool is64 : {true, false}) {
    SCOPED_TRACE(is64);
    Write(MakeElf(block, is64).bytes);
    EXPECT_EQ(VersionBlockSize(file), block.size());
    std::string read;
    ASSERT_TRUE(ReadVersionBlock(file, read));
    EXPECT_EQ(read, block);
  }
}

// The program file is still found when the name under folder is spelled in capitals.
TEST_F(VersionFileTest, NamesCompareWithoutRegardToCase) {
  Write(MakeElf(block).bytes);
  EXPECT_EQ(VersionBlockSize(folder / "PROGRAM"), block.size());
}

// Exactly kMaxVersionBlock bytes is still accepted; OtherFilesHaveNoBlock checks that one byte
// more gives 0.
TEST_F(VersionFileTest, ABlockOfTheLargestSizeIsRead) {
  Write(MakeElf(std::string(kMaxVersionBlock, 'x')).bytes);
  EXPECT_EQ(VersionBlockSize(file), kMaxVersionBlock);
}

TEST_F(VersionFileTest, DamagedOrForeignFilesHaveNoBlock) {
  struct Case {
    const char* name;
    std::function<std::string(ElfImage&)> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", [](ElfImage&) { return std::string(); }},
      {"script", [](ElfImage&) { return std::string("#!/bin/sh\necho .orvanta_version\n"); }},
      {"magic only", [](ElfImage& e) { return e.bytes.substr(0, 4); }},
      {"header cut short", [](ElfImage& e) { return e.bytes.substr(0, 40); }},
      {"unknown class",
       [](ElfImage& e) {
         // Byte 4 of the ELF identification is the class, where 1 is 32-bit and 2 is 64-bit, so 3
         // is neither.
         e.bytes[4] = 3;
         return e.bytes;
       }},
      {"big-endian",
       [](ElfImage& e) {
         // Byte 5 is the data encoding, and 2 marks big-endian, which the reader turns down.
         e.bytes[5] = 2;
         return e.bytes;
       }},
      {"section table beyond the file",
       [](ElfImage& e) {
         // The section header table offset is set eight bytes past the end of the file, written at
         // the width of this class's offsets.
         e.Put(e.shoffField(), e.bytes.size() + 8, e.offsetWidth());
         return e.bytes;
       }},
      {"section table offset overflows",
       [](ElfImage& e) {
         // An offset 16 short of the largest 64-bit value, so adding the table's size to it would
         // wrap past zero.
         e.Put(e.shoffField(), ~std::uint64_t{0} - 16, e.offsetWidth());
         return e.bytes;
       }},
      {"section table runs past the end",
       [](ElfImage& e) {
         // 200 section headers cannot fit between the table's offset and the end of this small
         // file.
         e.Put(e.shnumField(), 200, 2);
         return e.bytes;
       }},
      {"no sections",
       [](ElfImage& e) {
         // With no section headers there is nothing to search.
         e.Put(e.shnumField(), 0, 2);
         return e.bytes;
       }},
      {"entries smaller than a section header",
       [](ElfImage& e) {
         // 16 is less than one section header in either class (40 bytes in 32-bit files, 64 in
         // 64-bit), so the entries cannot be read as headers.
         e.Put(e.shentsizeField(), 16, 2);
         return e.bytes;
       }},
      {"names table index out of range",
       [](ElfImage& e) {
         // An e_shstrndx of 3 is expected to lie past the image's last section, so the table of
         // section names cannot be found.
         e.Put(e.shstrndxField(), 3, 2);
         return e.bytes;
       }},
      {"name beyond the names table",
       [](ElfImage& e) {
         // The version section's name offset of 4000 points past the end of the names table.
         e.Put(e.nameField(), 4000, 4);
         return e.bytes;
       }},
      {"section beyond the file",
       [](ElfImage& e) {
         // The version section starts one byte past the end of the file.
         e.Put(e.offsetField(), e.bytes.size() + 1, e.offsetWidth());
         return e.bytes;
       }},
      {"section runs past the end",
       [](ElfImage& e) {
         // A size as large as the whole file, added to the section's nonzero offset, ends past the
         // file.
         e.Put(e.sizeField(), e.bytes.size(), e.offsetWidth());
         return e.bytes;
       }},
      {"section size overflows",
       [](ElfImage& e) {
         // All ones at the field's width, so offset plus size either wraps or lies far past the
         // file.
         e.Put(e.sizeField(), ~std::uint64_t{0}, e.offsetWidth());
         return e.bytes;
       }},
      {"empty section",
       [](ElfImage& e) {
         // A section of size 0 counts as no block, since 0 is also the size that means absence.
         e.Put(e.sizeField(), 0, e.offsetWidth());
         return e.bytes;
       }},
      {"section without bytes in the file",
       [](ElfImage& e) {
         // Type 8 is SHT_NOBITS, a section that holds no bytes in the file, so its offset and size
         // describe nothing to read.
         e.Put(e.typeField(), 8, 4);
         return e.bytes;
       }},
      {"file cut inside the section table",
       [](ElfImage& e) { return e.bytes.substr(0, e.bytes.size() - 8); }},
  };
  for (bool is64 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (is64 ? " (64-bit)" : " (32-bit)"));
      // A fresh image for each case, because the lambdas edit it in place.
      ElfImage image = MakeElf(block, is64);
      Write(c.bytes(image));
      EXPECT_EQ(VersionBlockSize(file), 0u);
      std::string read = "untouched";
      EXPECT_FALSE(ReadVersionBlock(file, read));
    }
  }
}

TEST_F(VersionFileTest, OtherFilesHaveNoBlock) {
  // A name one character shorter than the version section's does not match, so names are compared
  // in full and not by prefix.
  Write(MakeElf(block, true, ".orvanta_versio").bytes);
  EXPECT_EQ(VersionBlockSize(file), 0u) << "another section's name";
  // One byte over the limit gives 0, even though the section is whole.
  Write(MakeElf(std::string(kMaxVersionBlock + 1, 'x')).bytes);
  EXPECT_EQ(VersionBlockSize(file), 0u) << "a section over 64 KiB";
  EXPECT_EQ(VersionBlockSize(folder / "missing"), 0u);
  EXPECT_EQ(VersionBlockSize(folder.path()), 0u) << "a folder";
}

// A path walks down key by key from the root's children, and each key is compared without regard
// to case.
TEST(VersionBlockTest, QueriesFollowKeysWithoutRegardToCase) {
  const std::string block = VersionBlock(SampleStrings());
  EXPECT_EQ(Text(Query(block, "\\StringFileInfo\\040904B0\\FileVersion")), "1.0.12");
  EXPECT_EQ(Text(Query(block, "\\stringfileinfo\\040904b0\\ORIGINALFILENAME")), "Gatherer");
  // Translation is a binary value, so it is compared whole with its four bytes and not cut at a
  // NUL.
  EXPECT_EQ(Query(block, "\\VarFileInfo\\Translation"), std::string("\x09\x04\xB0\x04", 4));
  EXPECT_EQ(Query(block, "\\StringFileInfo\\040904E4\\FileVersion"), "(none)");
  EXPECT_EQ(Query(block, "\\StringFileInfo\\040904B0\\Comments"), "(none)");
  // A key is looked up only among the children of the node above it.
  EXPECT_EQ(Query(block, "\\FileVersion"), "(none)") << "keys are not searched below their level";
}

// The place of a node in a block, found by its key.
std::size_t NodeOf(const std::string& block, const std::string& key) {
  // The key is searched together with its NUL so that a key which is a prefix of another does not
  // match; the node starts 4 bytes before the key, with its 16-bit length followed by its 16-bit
  // value length.
  return block.find(key + '\0') - 4;
}

// Writes a 16-bit value low byte first, so 0x1234 becomes 34 12; bits above 16 are dropped by the
// casts.
void PutU16(std::string& block, std::size_t at, std::size_t value) {
  block[at] = static_cast<char>(value & 0xff);
  block[at + 1] = static_cast<char>(value >> 8);
}

// Each case damages a copy of the block and gives what the FileVersion and CompanyName queries
// return afterwards, so it shows where the walk stops and where it goes on.
TEST(VersionBlockTest, DamagedNodesEndTheWalk) {
  const std::string whole = VersionBlock(SampleStrings());
  const std::string fileVersion = "\\StringFileInfo\\040904B0\\FileVersion";
  const std::string company = "\\StringFileInfo\\040904B0\\CompanyName";
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* fileVersion;  // what the query gives afterwards
    const char* company;
  };
  const std::vector<Case> cases = {
      {"root longer than the block", [](std::string& b) { PutU16(b, 0, b.size() + 4); }, "(none)",
       "(none)"},
      {"root shorter than its head", [](std::string& b) { PutU16(b, 0, 3); }, "(none)", "(none)"},
      {"node overruns its parent",
       [](std::string& b) { PutU16(b, NodeOf(b, "FileVersion"), 0xFFFF); }, "(none)",
       "Quillmoor Softwares"},
      {"node of length 0", [](std::string& b) { PutU16(b, NodeOf(b, "FileDescription"), 0); },
       "(none)", "Quillmoor Softwares"},
      {"value runs past its node",
       [](std::string& b) { PutU16(b, NodeOf(b, "FileVersion") + 2, 0xFFFF); }, "1.0.12",
       "Quillmoor Softwares"},
      {"block cut inside a key", [](std::string& b) { b.resize(NodeOf(b, "CompanyName") + 8); },
       "(none)", "(none)"},
      {"block of three bytes", [](std::string& b) { b.resize(3); }, "(none)", "(none)"},
      {"empty block", [](std::string& b) { b.clear(); }, "(none)", "(none)"},
  };
  // A damaged sibling ends the walk at that node: keys before it, such as CompanyName, are still
  // found, and keys after it are not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string block = whole;
    c.damage(block);
    EXPECT_EQ(Text(Query(block, fileVersion)), c.fileVersion);
    EXPECT_EQ(Text(Query(block, company)), c.company);
  }
}

// A value length that is too large is cut to its node's end and does not fail the query.
TEST(VersionBlockTest, ValuesStayInsideTheirNodes) {
  std::string block = VersionBlock(SampleStrings());
  // FileVersion's value length made to reach into the next node: the value
  // ends where its node ends.
  const std::size_t node = NodeOf(block, "FileVersion");
  PutU16(block, node + 2, 40);
  const std::string value = Query(block, "\\StringFileInfo\\040904B0\\FileVersion");
  // The node's length minus 16, the bytes before the value: 4 for the two lengths and 12 for
  // "FileVersion" with its NUL. Only the low byte is read, so this holds while the node is under
  // 256 bytes.
  EXPECT_EQ(value.size(), static_cast<unsigned char>(block[node]) - 16u);
}

// Random bytes must never make a successful query return a view that reaches outside the block.
TEST(VersionBlockTest, RandomBytesOverARealBlockAreReadSafely) {
  const std::string whole = VersionBlock(SampleStrings());
  const std::vector<std::string> paths = {
      "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\CompanyName",
      "\\StringFileInfo\\040904B0\\FileVersion", "\\StringFileInfo\\040904B0\\ProductVersion",
      "\\StringFileInfo\\040904B0\\OriginalFilename"};
  // A fixed seed makes each round repeat, so the round number in a failure is enough to find it
  // again.
  std::mt19937 random(20030806);
  std::uniform_int_distribution<std::size_t> place(0, whole.size() - 1);
  std::uniform_int_distribution<int> count(1, 12);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string block = whole;
    for (int i = count(random); i > 0; --i)
      block[place(random)] = static_cast<char>(anyByte(random));
    // Every seventh round the block is also cut at a random place, which may leave it empty.
    if (round % 7 == 0) block.resize(place(random));
    for (const std::string& path : paths) {
      std::string_view value;
      // A query may fail on damaged bytes; a query that succeeds must give a value that lies
      // inside the block.
      if (!QueryVersionValue(block, path, value)) continue;
      ASSERT_GE(value.data(), block.data()) << "round " << round;
      ASSERT_LE(value.data() + value.size(), block.data() + block.size()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace platform
