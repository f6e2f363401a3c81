#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "server/server_startup.h"
#include "server/server_test_support.h"
#include "server/unconfirmed_saves.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

std::size_t LinesWith(const RecordingLog& log, const std::string& piece) {
  return static_cast<std::size_t>(std::count_if(
      log.lines.begin(), log.lines.end(),
      [&](const std::string& line) { return line.find(piece) != std::string::npos; }));
}

// Ann's master of December 2026 is not confirmed (version 2), its backup is
// the version she was last told was saved (version 1), and a mark of some
// kind and age says so. A start, the Backup command (twice, with a start
// between) and the next save end each mark, or leave it, as its age says.
// A mark that a kill cut short while it was made stands for nothing: its
// save was stopped before the master changed.
TEST(SaveMarkTest, AMarkEndsWithTheNextConfirmedSaveOrOnceItHasStoodItsTime) {
  const std::int64_t day = 24 * 60 * 60;
  enum class Form {
    Whole,
    Older,     // two lines: SERVER.FIN and how it stood, dated by its file
    CutShort,  // all but its last line
    Empty,     // made, nothing written
  };
  struct Case {
    const char* what;
    Form form;
    std::int64_t age;
    bool stands;
  } cases[] = {
      {"a fresh mark", Form::Whole, 60, true},
      {"a mark a day short of its time", Form::Whole, kMarkLifetimeSeconds - day, true},
      {"a mark that has stood its time", Form::Whole, kMarkLifetimeSeconds, false},
      {"a fresh mark of the older form", Form::Older, 60, true},
      {"a mark of the older form past its time", Form::Older, kMarkLifetimeSeconds + 60, false},
      {"a fresh mark cut short", Form::CutShort, 60, false},
      {"a fresh mark left empty", Form::Empty, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerInstallation install;
    cUser& ann = install.AddUser("Ann");
    const std::string master = install.dataPath + "D202612.Ann";
    const std::string backup = install.backupPath + "D202612.Ann";
    const std::string finished = install.UserFile("Ann", "SERVER.FIN");
    WriteFile(master, "version 2");
    WriteFile(backup, "version 1");
    const std::int64_t since = static_cast<std::int64_t>(std::time(nullptr)) - c.age;
    const std::string mark = install.dataPath + ".D202612.Ann.unconfirmed";
    std::string failure;
    ASSERT_TRUE(WriteMark({master, finished, since, "", {}}, failure)) << failure;
    const std::string whole = ReadFile(mark);
    if (c.form == Form::Older) WriteFile(mark, finished + "\n" + "none\n");
    if (c.form == Form::CutShort)
      WriteFile(mark, whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1));
    if (c.form == Form::Empty) WriteFile(mark, "");
    std::filesystem::last_write_time(
        mark, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(c.age));
    const bool endTold = !c.stands && (c.form == Form::Whole || c.form == Form::Older);
    const std::string ended = "No DONE has reached the client of " + master + " in 7 days";
    const std::string skipped = "Not backed up, its save is not yet confirmed: " + master;

    EXPECT_EQ(ResolveUnconfirmedSaves(install.dataPath), c.stands ? 1 : 0);
    install.server.Backup();
    ResolveUnconfirmedSaves(install.dataPath);
    install.server.Backup();
    EXPECT_EQ(ReadFile(backup), c.stands ? "version 1" : "version 2");
    EXPECT_EQ(LinesWith(install.log, skipped), c.stands ? 1u : 0u) << "told once per mark";
    EXPECT_EQ(LinesWith(install.log, ended), endTold ? 1u : 0u) << "its end told once";
    EXPECT_EQ(Exists(mark), c.stands);
    EXPECT_EQ(IsUnconfirmed(master), c.stands);

    // The next confirmed save ends any mark; a mark that stood kept the
    // backup it guarded.
    WriteFile(install.UserFile("Ann", "D202612.DAT"), "version 3");
    WriteFile(install.UserFile("Ann", "D202612.DAT.OK"), "");
    EXPECT_TRUE(
        install.server.ProcessRequest(install.UserFile("Ann", "D202612.DAT.OK"), ann).done());
    EXPECT_FALSE(IsUnconfirmed(master));
    EXPECT_EQ(ReadFile(master), "version 3");
    EXPECT_EQ(ReadFile(backup), c.stands ? "version 1" : "version 2");
    EXPECT_EQ(ReadFile(finished), "DONE\r\n");
  }
}

// The program's end stops a save's copy. That is no failure: one line, no
// box; the client's files stay for the next start, and the master, its
// backup and SERVER.FIN are as they were, with no mark and no temporary file.
TEST(SaveDataFileTest, AnEndStopsASaveWithOneLineAndNoBox) {
  ServerInstallation install;
  cUser& ann = install.AddUser("Ann");
  const std::string master = install.dataPath + "D202612.Ann";
  const std::string file = install.UserFile("Ann", "D202612.DAT");
  WriteFile(master, "version 1");
  WriteFile(file, "version 2");
  WriteFile(file + ".OK", "");
  enum Fault { None, AFailure, ABox, NotOneLine, Told };
  const int fault = testing_support::RunAskedToEnd([&] {
    const RequestOutcome outcome = install.server.ProcessRequest(file + ".OK", ann);
    if (outcome.kind == RequestOutcome::Kind::Failed) return int{AFailure};
    if (!outcome.box.empty() || !install.dialogs.messages.empty()) return int{ABox};
    if (LinesWith(install.log, "stopped: the server is ending") != 1) return int{NotOneLine};
    if (LinesWith(install.log, "PROBLEM COPYING FILE") != 0) return int{Told};
    return int{None};
  });
  EXPECT_EQ(fault, None) << "1: a failure, 2: a box, 3: not one line, 4: a problem told";
  EXPECT_EQ(ReadFile(file), "version 2");
  EXPECT_TRUE(Exists(file + ".OK"));
  EXPECT_EQ(ReadFile(master), "version 1");
  EXPECT_FALSE(Exists(install.UserFile("Ann", "SERVER.FIN")));
  EXPECT_FALSE(IsUnconfirmed(master));
  for (const std::string& folder : {install.dataPath, install.usersPath + "Ann/"})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

}  // namespace
