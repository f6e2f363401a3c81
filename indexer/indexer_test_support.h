// For tests of the indexer's logic and window: the program installed in a
// temporary folder beside a data folder, and the data folder of the edge case
// that every index must get right.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mod_indexer.h"
#include "platform/test_support.h"

namespace indexer_testing {

using testing_support::WriteFile;

// The folder of a data file, its BAK copy, a small-d data file, an empty D
// file and the two lists that are no data files.
inline void WriteTypicalDataFolder(const std::string& folder) {
  WriteFile(folder + "D200310.ANN", "a record\r\n");
  WriteFile(folder + "D200310.ANNBAK", "an older record\r\n");
  WriteFile(folder + "d200311.bob", "a record\r\n");
  WriteFile(folder + "D200312.CY", "");
  WriteFile(folder + "common_locations.txt", "Office\r\n");
  WriteFile(folder + "users.txt", "HDR2\r\n");
}
// Its index, in listing order.
inline const std::vector<std::string> kTypicalIndex = {"D200310.ANN", "d200311.bob"};

// Every name in a folder, those starting with "." too.
inline std::set<std::string> AllNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

class IndexerInstallation {
 public:
  IndexerInstallation() {
    std::filesystem::create_directory(data);
    WriteSettings(data);
    LoadIniPaths();
  }

  void WriteSettings(const std::string& dataPath) {
    WriteFile(program / "netServer.ini",
              "[server]\r\ndataPath=" + dataPath + "\r\nBackupDataPath=" + program.path() +
                  "backup/\r\n[network]\r\nuserPath=" + program.path() + "users/\r\n");
  }
  // The settings with another data folder, read again.
  void UseDataPath(const std::string& dataPath) {
    WriteSettings(dataPath);
    LoadIniPaths();
  }

  std::string IndexFile() const { return data + "datafiles.lis"; }
  std::vector<std::string> IndexLines() const { return testing_support::ReadLines(IndexFile()); }
  std::vector<std::string> LogLines(const std::string& name) const {
    return testing_support::ReadLines(program / name);
  }

  testing_support::InstalledProgram program{"Indexer"};
  testing_support::TempFolder dataParent;
  const std::string data = dataParent.path() + "data/";
};

}  // namespace indexer_testing
