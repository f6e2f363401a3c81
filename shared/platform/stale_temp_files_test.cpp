/*
 * Checks which files RemoveStaleTempFiles deletes from a fresh folder: hidden temporary names
 * whose writer has ended go, while a running writer, a name the keep callback claims, a name
 * without the leading dot or with a non-numeric counter, other files and a directory all stay.
 * Further calls then find nothing more until the callback is dropped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/test_support.h"

namespace platform {
namespace {

// The id of a process that has ended.
long EndedProcess() {
  Spawned child = SpawnProgram("true", {});
  EXPECT_TRUE(child.started());
  while (!ChildEnded(child.pid)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return child.pid;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(StaleTempFiles, OnlyOurNamesOfEndedProcessesGo) {
  testing_support::TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(getpid());
  const std::set<std::string> gone = {".D202612.Ann.tmp." + ended + ".3",
                                      ".RESULTS.TXT.tmp." + ended + ".1"};
  const std::string named = ".SERVER.FIN.tmp." + ended + ".4";
  const std::set<std::string> kept = {
      ".D202612.Ann.tmp." + running + ".1",  // its writer still runs
      named,                                 // a record of ours names it
      "D202612.Ann.tmp." + ended + ".3",     // not a "." name
      ".D202612.Ann.tmp." + ended + ".x",    // not our form
      ".users.txt",
      "D202612.Ann",
  };
  for (const std::string& name : gone) testing_support::WriteFile(folder / name, "partial");
  for (const std::string& name : kept) testing_support::WriteFile(folder / name, "kept");
  // This directory has the temporary form of an ended writer but stays, since only regular files
  // go.
  std::filesystem::create_directory(folder / (".folder.tmp." + ended + ".2"));

  auto isNamed = [&](std::string_view name) { return name == named; };
  EXPECT_EQ(RemoveStaleTempFiles(folder.path(), isNamed), 2);
  std::set<std::string> expected = kept;
  expected.insert(".folder.tmp." + ended + ".2");
  EXPECT_EQ(NamesIn(folder.path()), expected);
  EXPECT_EQ(RemoveStaleTempFiles(folder.path(), isNamed), 0);
  // With no callback the named file is stale as well, so it alone goes.
  EXPECT_EQ(RemoveStaleTempFiles(folder.path()), 1) << "no longer named";
  // A folder that is missing removes nothing.
  EXPECT_EQ(RemoveStaleTempFiles(folder / "missing/"), 0);
}

}  // namespace
}  // namespace platform
