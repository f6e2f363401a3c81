// The system calls of one save: the engine takes up a client's confirmed data
// file again and again in a temporary installation, and marks the start and
// end of each save with calls it makes nowhere else (getppid, then
// getpgid(0)), so that a trace can count what lies between. Run through
// benchmarks/save_calls.sh, which counts; the client's own writes and reads
// lie outside the marks.
//
//   build/benchmarks/save_calls [saves] [data folder files]
//
// Defaults: 200 saves of one month, 2,000 other master files in the data
// folder (a folder of an office's masters, which a look-up by case reads).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/server_test_support.h"

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 200;
  const int others = argc > 2 ? std::atoi(argv[2]) : 2000;
  gLogLevel = 0;
  ServerInstallation install;
  cUser& ann = install.AddUser("Ann");
  for (int i = 0; i < others; ++i)
    testing_support::WriteFile(
        install.dataPath + "D2003" + std::to_string(1000 + i) + ".U" + std::to_string(i), "x");
  const std::string file = install.UserFile("Ann", "D202612.DAT");
  const std::string finished = install.UserFile("Ann", "SERVER.FIN");
  std::string content;
  while (content.size() < 16000) content += "a diary line of the month, as a client writes it\r\n";
  for (int save = 1; save <= saves; ++save) {
    testing_support::WriteFile(file, "version " + std::to_string(save) + "\r\n" + content);
    testing_support::WriteFile(file + ".OK", "");
    getppid();
    install.server.ProcessRequest(file + ".OK", ann);
    getpgid(0);
    // The client reads its DONE and removes SERVER.FIN.
    if (testing_support::ReadFile(finished).find("DONE") == std::string::npos) {
      std::fprintf(stderr, "save %d was not answered DONE\n", save);
      return 1;
    }
    std::remove(finished.c_str());
  }
  return 0;
}
