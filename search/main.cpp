// Gatherer: the search worker. The server starts it once for every search
// request, with three paths; started by hand it shows its about window. Its
// windows live in a program of their own beside it, which it runs in its
// place when it shows one: a search where there is no display to show a
// window on loads no window library.
#include <string>
#include <vector>

#include "foundation/program_log.h"
#include "foundation/text_utils.h"
#include "gatherer_startup.h"
#include "log/modlog.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  const std::string commandLine = JoinArguments(argc, argv);
  if (ShowsWindow(commandLine)) {
    const std::string windows = platform::ProgramFolder() + kWindowProgram;
    const int failure =
        platform::ReplaceProgram(windows, std::vector<std::string>(argv + 1, argv + argc));
    programLog().log("Gatherer : cannot run its window program " + windows + " - " +
                         platform::MakeIoError(failure, windows).description +
                         " - going on without a window",
                     0);
  }
  return Main(commandLine, nullptr);
}
