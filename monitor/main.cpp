// Monitor: watches whether the diary server runs, starts it and the other
// programs, and views and deletes the programs' log files.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "frm_monitor_startup.h"
#include "log/modlog.h"
#include "qtplatform/qt_program.h"
#include "users/frm_edit_user.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
  ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  gLogLevel = 0;
  // Qt would end at its own abort without a display; say it plainly instead.
  if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
    std::fputs(
        "Monitor: no display; set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one\n",
        stderr);
    return 2;
  }
  // The command line is not used.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  installQtPlatform(app, /*unattended=*/false);
  installUserEditWindow();
  frmMonitorStartup window;
  // A signal during the start-up ends the program once the start-up is done.
  bool starting = true;
  bool endRequested = false;
  onTerminationSignal([&] {
    if (starting)
      endRequested = true;
    else
      window.mnuFileExit_Click();
  });
  const bool configured = window.Form_Load();
  starting = false;
  if (!configured || endRequested) return 0;
  window.show();
  return QApplication::exec();
}
