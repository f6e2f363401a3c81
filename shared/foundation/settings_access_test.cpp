/*
 * Tests ReadIniValue and WriteIniValue on files in a temporary folder. A RecordingLog catches the
 * warning, and ScopedLogLevel sets which levels it keeps.
 */
#include "foundation/settings_access.h"

#include <gtest/gtest.h>

#include "foundation/test_support.h"
#include "platform/test_support.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(ReadIniValue, MissingValuesReadEmptyWithOneWarning) {
  TempFolder folder;
  const std::string ini = folder / "netServer.ini";
  WriteFile(ini, "[server]\r\ndataPath=\r\nbackupDataPath =   /srv/netdata/backup/  \r\n");
  RecordingLog log;
  // Level 3 lets the level-3 warning through; the next test shows level 2 drops it.
  ScopedLogLevel level(3);

  struct Case {
    std::string file, section, key;
  } misses[] = {
      {folder / "missing.ini", "server", "dataPath"},
      {ini, "server", "dataPath"},         // nothing after the equals sign
      {ini, "server", "ClientToolsPath"},  // no such key
      {ini, "network", "userPath"},        // no such section
  };
  for (const auto& c : misses) {
    // Cleared for each case, so each miss must log exactly one line even though the read is tried
    // twice.
    log.lines.clear();
    EXPECT_EQ(ReadIniValue(c.file, c.section, c.key), "") << c.key;
    ASSERT_EQ(log.lines.size(), 1u) << c.key;
    EXPECT_EQ(log.lines[0], "Warning - failed to read INI :file=" + c.file +
                                "    sect=" + c.section + "   key=" + c.key);
  }

  log.lines.clear();
  // Section and key match whatever their case, and the blanks around both the key and the value
  // are dropped.
  EXPECT_EQ(ReadIniValue(ini, "SERVER", "BackupDataPath"), "/srv/netdata/backup/");
  EXPECT_TRUE(log.lines.empty());
}

TEST(ReadIniValue, WarningIsALevelThreeLine) {
  RecordingLog log;
  ScopedLogLevel level(2);
  EXPECT_EQ(ReadIniValue("/nonexistent/netServer.ini", "server", "dataPath"), "");
  EXPECT_TRUE(log.lines.empty());
}

TEST(ReadIniValue, LongValueIsCutToTheBuffer) {
  TempFolder folder;
  const std::string ini = folder / "big.ini";
  WriteFile(ini, "[search]\r\ndetail=" + std::string(40000, 'x') + "\r\n");
  // 40000 characters are cut to 31999, one fewer than the 32000-byte buffer.
  EXPECT_EQ(ReadIniValue(ini, "search", "detail").size(), 31999u);
}

TEST(WriteIniValue, FileComesLastAndValuesReadBack) {
  TempFolder folder;
  const std::string ini = folder / "netServer.ini";
  // The file does not exist before this write; the write creates it.
  WriteIniValue("server", "dataPath", "/srv/netdata/data/", ini);
  WriteIniValue("performance", "interval", "2200", ini);
  EXPECT_EQ(ReadIniValue(ini, "server", "dataPath"), "/srv/netdata/data/");
  EXPECT_EQ(ReadIniValue(ini, "performance", "interval"), "2200");
}

}  // namespace
