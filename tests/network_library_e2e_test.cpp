// Samba's client library is loaded only when a program reaches the network:
// no program loads it when it starts, and the server runs without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server_installation.h"

namespace {

using e2e::ReadFile;
using e2e::ServerInstallation;
using e2e::WaitUntil;

// What the dynamic loader loads when the program starts, as ldd lists it.
std::string LibrariesAtStart(const std::string& program) {
  FILE* listing = popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  if (!listing) return "";
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, listing)) > 0;) text.append(buffer, n);
  pclose(listing);
  return text;
}

TEST(NetworkLibraryTest, NoProgramLoadsItWhenItStarts) {
  if (platform::KindOfFile("/usr/bin/ldd") != platform::FileKind::Program)
    GTEST_SKIP() << "no ldd to list the libraries";
  for (const char* name :
       {"OrvantaServer", "Indexer", "Gatherer", "Outfitter", "Monitor", "Verscope"}) {
    const std::string libraries = LibrariesAtStart(std::string(ORVANTA_BIN_DIR) + "/" + name);
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << name << ": " << libraries;
    EXPECT_EQ(libraries.find("libsmbclient"), std::string::npos) << name << ": " << libraries;
  }
}

// The share check fails as when nothing is shared, the log says why, and the
// server runs on.
TEST(NetworkLibraryTest, WithoutItTheServerAsksForTheShareLogsWhyAndRuns) {
  ServerInstallation install;
  setenv("ORVANTA_SMBCLIENT", "/nonexistent/libsmbclient.so.0", 1);
  const bool running = install.StartRunning();
  unsetenv("ORVANTA_SMBCLIENT");
  ASSERT_TRUE(running);
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile(install.ProgramFile("dialogs.log")).find("You need to share the folder - ") !=
           std::string::npos;
  })) << ReadFile(install.ProgramFile("dialogs.log"));
  const std::string log = ReadFile(install.ProgramFile("OrvantaServer.log"));
  EXPECT_NE(log.find("The network cannot be reached - Samba's client library did not load: "
                     "/nonexistent/libsmbclient.so.0"),
            std::string::npos)
      << log;
  EXPECT_TRUE(install.WaitForFullScan("Ann"));
  EXPECT_TRUE(install.Stop());
}

}  // namespace
