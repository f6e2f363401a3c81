// GathererWindows: the search worker with its windows. Gatherer runs it in its
// own place whenever it shows a window; it is the same program, with the same
// log, settings and command line.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "foundation/text_utils.h"
#include "frm_gatherer_about.h"
#include "gatherer_startup.h"
#include "log/modlog.h"
#include "platform/program.h"
#include "qtplatform/qt_program.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether a window can be made at all. A search for the server must run on a
// machine without a display, and must not end at Qt's abort when the display
// it is given cannot be reached: it falls back to the offscreen platform.
bool prepareWindowPlatform(bool searchRun) {
  const bool display = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
  if (!isSet("QT_QPA_PLATFORM")) {
    if (!display) return false;
    if (searchRun)
      setenv("QT_QPA_PLATFORM",
             isSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    return true;
  }
  if (searchRun) {
    const std::string chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen.find("offscreen") == std::string::npos)
      setenv("QT_QPA_PLATFORM", (chosen + ";offscreen").c_str(), 1);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetExecutableName("Gatherer");
  ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  const std::string commandLine = JoinArguments(argc, argv);
  const bool searchRun = !Trim(commandLine).empty();
  if (!prepareWindowPlatform(searchRun)) return Main(commandLine, nullptr);

  QApplication app(argc, argv);
  installQtPlatform(app, /*unattended=*/searchRun);
  frmGathererAbout window;
  if (!searchRun) onTerminationSignal([&window] { window.cmdExit_Click(); });
  return Main(commandLine, &window);
}
