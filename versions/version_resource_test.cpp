// The version viewer's two ways of reading a version block, the query by keys
// and the raw text search of the file properties: on every program of this
// build, and on small ELF files with damaged blocks.
#include "version_resource.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "cls_file_prop.h"
#include "platform/dialogs.h"
#include "platform/elf_test_support.h"
#include "platform/version_block.h"
#include "versions_test_support.h"

namespace {

using testing_support::MakeElf;
using testing_support::SampleStrings;
using testing_support::VersionBlock;

// Lists the fields in the same order as RawValues, so the two readings can be compared item by
// item.
std::vector<std::string> QueriedValues() {
  const VersionResourceStrings& s = gVersionStrings;
  return {s.CompanyName,    s.FileDescription,  s.FileVersion, s.InternalName,
          s.LegalCopyright, s.OriginalFileName, s.ProductName, s.ProductVersion};
}

std::vector<std::string> RawValues(const clsFileProp& p) {
  return {p.CompanyName(),    p.FileDescription(),  p.FileVersion(), p.InternalName(),
          p.LegalCopyright(), p.OriginalFileName(), p.ProductName(), p.ProductVersion()};
}

// Gives the raw text search's reading of the file, which is independent of the key query in
// version_resource.
std::vector<std::string> RawValuesOf(const std::string& file) {
  clsFileProp properties;
  properties.FindFileInfo(file, true);
  return RawValues(properties);
}

// Every built program must pass the key query, carry this build's version, and give the same eight
// values from both readings.
TEST(BuiltProgramsTest, EachCarriesTheVersionOfTheBuild) {
  const std::map<std::string, std::string> descriptions = {
      {"OrvantaServer", "The Main Diary Server"},
      {"Outfitter", "Configuration Program"},
      {"Verscope", "This Program - shows version info"},
      {"Gatherer", "Tool to retrieve users data"},
      {"Indexer", "Tool to indexing user data"},
      {"Monitor", "Watches server performance"}};
  const std::string version = versions_test::BuildVersion();
  for (const auto& [name, description] : descriptions) {
    SCOPED_TRACE(name);
    const std::string file = versions_test::BuiltProgram(name);
    ASSERT_TRUE(readVersionResource(file));
    EXPECT_EQ(GetFileVersionString(file), version);
    EXPECT_EQ(gVersionLangCodepage, "040904B0");
    EXPECT_EQ(QueriedValues(),
              (std::vector<std::string>{"Quillmoor Softwares", description, version, name,
                                        platform::CopyrightNotice(), name, "Orvanta", version}));
    // Runs after the queries above, so it compares the raw search with the values that this
    // program's read left.
    EXPECT_EQ(RawValuesOf(file), QueriedValues());
  }
}

// Scripted dialogs record any box instead of showing it; DamagedFilesGiveEmptyVersions expects
// that none are raised.
class DamagedBlockTest : public testing_support::ProgramFileTest {
 protected:
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
};

// A block whose string table is built by the test: keys and values as given,
// each value's length with or without its NUL.
struct Entry {
  std::string key;
  std::string value;
  bool withNul = true;
};
// With translationFirst, the string table comes last, so its last entry sits at the very end of
// the block.
std::string BlockOf(const std::vector<Entry>& entries, bool translationFirst = false) {
  using namespace platform::versionblock;
  Bytes out;
  const std::size_t root = BeginNode(out, "VS_VERSION_INFO", "", 0);
  auto translation = [&] {
    const std::size_t info = BeginNode(out, "VarFileInfo", "", 0);
    // The Translation value is four bytes long, the least that readVersionResource accepts.
    EndNode(out, BeginNode(out, "Translation", std::string_view("\x09\x04\xB0\x04", 4), 4));
    EndNode(out, info);
  };
  if (translationFirst) translation();
  const std::size_t info = BeginNode(out, "StringFileInfo", "", 0);
  // Queries look strings up under the hex text built from Translation, so this table's name must
  // match that text.
  const std::size_t table = BeginNode(out, "040904B0", "", 0);
  for (const Entry& e : entries)
    EndNode(out, BeginNode(out, e.key, e.value, e.value.size() + (e.withNul ? 1 : 0)));
  EndNode(out, table);
  EndNode(out, info);
  if (!translationFirst) translation();
  EndNode(out, root);
  return std::string(out.begin(), out.end());
}

TEST_F(DamagedBlockTest, DamagedFilesGiveEmptyVersions) {
  const std::string good = VersionBlock(SampleStrings());
  const std::string longText(200, 'v');
  struct Case {
    const char* name;
    std::string bytes;
    std::string fileVersion;  // GetFileVersionString
    std::string rawVersion;   // the file properties' FileVersion
  };
  // Keeps the first size bytes, leaving the file truncated.
  auto cut = [](std::string text, std::size_t size) { return text.substr(0, size); };
  std::string renamed = good;
  // The replacement has the same length, so every offset stays the same. Only the key query's
  // Translation lookup fails, and the raw search still finds "1.0.12".
  renamed.replace(renamed.find("Translation"), 11, "Translatiox");
  testing_support::ElfImage overrun = MakeElf(good);
  // Writes 0xff over the first content byte, which makes the root node claim more bytes than the
  // block holds.
  overrun.bytes[overrun.contentAt] = '\xff';  // the root claims more than the block
  // fileVersion comes from the key query and rawVersion from the raw search. For example, an empty
  // ProductVersion makes the query give "" while the raw search still gives "1.0.12".
  const std::vector<Case> cases = {
      {"empty file", "", "", ""},
      {"script", "#!/bin/sh\necho FileVersion\n", "", ""},
      {"truncated headers", cut(MakeElf(good).bytes, 30), "", ""},
      {"section beyond the file", cut(MakeElf(good).bytes, MakeElf(good).contentAt + 8), "", ""},
      {"root overruns the block", overrun.bytes, "", "1.0.12"},
      {"no translation", MakeElf(renamed).bytes, "", "1.0.12"},
      {"value of 200 characters",
       MakeElf(BlockOf({{"FileVersion", longText}, {"ProductVersion", "1.0.12"}})).bytes,
       longText.substr(0, 128), longText.substr(0, 128)},
      {"empty ProductVersion with a FileVersion",
       MakeElf(BlockOf({{"FileVersion", "1.0.12"}, {"ProductVersion", ""}})).bytes, "", "1.0.12"},
      {"value without NUL at the block's end",
       MakeElf(BlockOf({{"ProductVersion", "1.0.12"}, {"FileVersion", "1.0.12AB", false}},
                       /*translationFirst=*/true))
           .bytes,
       "1.0.12AB", "1.0.12AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case because a failed read keeps the values of the case before it.
    gVersionStrings = {};
    Write(c.bytes);
    EXPECT_EQ(GetFileVersionString(file), c.fileVersion);
    EXPECT_EQ(RawValuesOf(file)[2], c.rawVersion);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// Because " " trims to empty, the read fails, yet the FileVersion it read stays in
// gVersionStrings.
TEST_F(DamagedBlockTest, AnEmptyProductVersionFailsTheReadButKeepsTheValues) {
  Write(MakeElf(BlockOf({{"FileVersion", "1.0.12"}, {"ProductVersion", " "}})).bytes);
  EXPECT_FALSE(readVersionResource(file));
  EXPECT_EQ(gVersionStrings.FileVersion, "1.0.12");
  EXPECT_EQ(gVersionStrings.CompanyName, "") << "a key that the block lacks";
}

TEST_F(DamagedBlockTest, RandomBytesOverARealBlockGiveShortValues) {
  const testing_support::ElfImage whole = MakeElf(VersionBlock(SampleStrings()));
  const std::size_t blockSize = VersionBlock(SampleStrings()).size();
  // The fixed seed makes every run damage the same bytes.
  std::mt19937 random(20030806);
  std::uniform_int_distribution<std::size_t> place(0, blockSize - 1);
  std::uniform_int_distribution<int> count(1, 12);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = whole.bytes;
    // Overwrites between 1 and 12 bytes, each chosen from within the block's own bytes.
    for (int i = count(random); i > 0; --i)
      bytes[whole.contentAt + place(random)] = static_cast<char>(anyByte(random));
    Write(bytes);
    GetFileVersionString(file);
    // Only the 128-character cut is checked here, so a damaged block may give any values that
    // respect it.
    for (const std::string& value : QueriedValues()) ASSERT_LE(value.size(), 128u) << round;
    for (const std::string& value : RawValuesOf(file)) ASSERT_LE(value.size(), 128u) << round;
  }
}

}  // namespace
