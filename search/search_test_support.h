// A search worker installed in a temporary folder for in-process tests: the
// program folder with netServer.ini, a data folder with users.txt, and a
// users folder with one folder a user.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/test_support.h"
#include "gatherer_startup.h"
#include "platform/files.h"
#include "platform/test_support.h"
#include "search_state.h"
#include "users/cusers.h"

namespace search_test {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A diary record line: fifteen fields, each followed by character 31.
inline std::string Record(const std::string& date, const std::string& details) {
  return FieldLine({"7", date, "Work", "1000", "60", "", "", "", "", "", "", "1", "", "", details});
}

// The block of one file as the results hold it.
inline std::string Block(const std::string& header, const std::string& text) {
  return "\r\n" + header + "\r\n" + text + "\r\n";
}
inline std::string DataHeader(const std::string& path) {
  return "; ----- Searching " + path + " -----------";
}

class SearchInstallation {
 public:
  explicit SearchInstallation(const std::vector<std::string>& userNames = {"Ann", "Bob", "Joanne"})
      : program("Gatherer") {
    for (const std::string& folder : {data, users}) std::filesystem::create_directories(folder);
    WriteSettings(data, users);
    for (const std::string& name : userNames) {
      std::filesystem::create_directories(UserFolder(name));
      entries_.push_back({name, UserFolder(name)});
    }
    WriteUsers(entries_);
    Load();
  }
  ~SearchInstallation() {
    gCriteria = SearchCriteria{};
    setObjectLog(nullptr);
  }

  // netServer.ini; "" leaves a key empty.
  void WriteSettings(const std::string& dataPath, const std::string& userPath) {
    WriteFile(program / "netServer.ini", "[server]\r\ndataPath=" + dataPath +
                                             "\r\nBackupDataPath=" + root + "backup/" +
                                             "\r\n[network]\r\nuserPath=" + userPath + "\r\n");
  }
  void WriteUsers(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string content = FieldLine(std::vector<std::string>(kUsersHeader, kUsersHeader + 25));
    content += "\r\n";
    for (const auto& [name, folder] : entries) {
      std::vector<std::string> fields(cUser::kFieldCount);
      fields[0] = "U" + name;
      fields[1] = name;
      fields[6] = folder;
      content += FieldLine(fields) + "\r\n";
    }
    WriteFile(data + "users.txt", content);
  }
  // The settings and the users as the program's start reads them.
  void Load() {
    gIniPath = program / "netServer.ini";
    LoadIniPaths();
    gUsers.init(gDataPath);
    gUsers.LoadFromDisk(false);
    gCriteria = SearchCriteria{};
  }

  std::string UserFolder(const std::string& name) const { return users + name + "/"; }
  std::string DataFile(const std::string& name) const { return data + name; }
  void PutDataFile(const std::string& name, const std::string& content) {
    WriteFile(data + name, content);
  }
  void WriteIndex(const std::vector<std::string>& names) {
    std::string content;
    for (const std::string& name : names) content += name + "\r\n";
    WriteFile(data + "datafiles.lis", content);
  }
  // A criteria file in the program folder; returns its path.
  std::string WriteCriteria(const std::string& detail, const std::string& userNames = "",
                            const std::string& dateStart = "19800101",
                            const std::string& dateEnd = "29991231") {
    const std::string path = program / "REQUEST.TXT_IN_PROGRESS";
    WriteFile(path, "[search]\r\ndetail=" + detail + "\r\nreference=\r\nusers=" + userNames +
                        "\r\ndateStart=" + dateStart + "\r\ndateEnd=" + dateEnd + "\r\n");
    return path;
  }

  testing_support::InstalledProgram program;
  testing_support::TempFolder outer;
  const std::string root = outer.path();
  const std::string data = root + "data/";
  const std::string users = root + "users/";

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// What a writer put into a file: the search of one file, as text.
template <typename Search>
std::string WrittenBy(Search search) {
  testing_support::TempFolder folder;
  const std::string path = folder / "out";
  platform::ReplacingWriter out;
  platform::IoError error;
  if (!out.Open(path, error)) return "cannot write " + path + ": " + error.description;
  search(out);
  if (!out.Commit(error, /*flush=*/false)) return "not committed: " + error.description;
  return ReadFile(path);
}

// Records the program log module and the program log object in one
// sequence; lines of the object start with "object: ", lines of named logs
// with the log's file name.
class SequenceLog : public ProgramLog {
 public:
  SequenceLog() {
    setProgramLog(this);
    setObjectLog(&object_);
  }
  ~SequenceLog() override {
    setProgramLog(nullptr);
    setObjectLog(nullptr);
  }
  void log(const std::string& text, int level) override {
    if (gLogLevel >= level) lines.push_back(text);
  }
  void pimlog(const std::string& fileName, const std::string& text, int lineFormat, int level,
              const std::string& extra) override {
    if (gLogLevel >= level)
      lines.push_back(std::filesystem::path(fileName).filename().string() + ": " + text);
  }
  bool Has(const std::string& piece) const {
    for (const std::string& line : lines)
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  // The object writes every line, whatever its level.
  class ObjectSide : public ProgramLog {
   public:
    explicit ObjectSide(std::vector<std::string>& lines) : lines_(lines) {}
    void log(const std::string& text, int) override { lines_.push_back("object: " + text); }
    void pimlog(const std::string&, const std::string& text, int, int,
                const std::string&) override {
      lines_.push_back("object: " + text);
    }

   private:
    std::vector<std::string>& lines_;
  };
  ObjectSide object_{lines};
};

}  // namespace search_test
