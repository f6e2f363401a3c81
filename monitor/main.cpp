// Monitor: watches whether the diary server runs, starts it and the other
// programs, and views and deletes the programs' log files.
#include <QApplication>

#include "frm_monitor_startup.h"
#include "log/modlog.h"
#include "qtplatform/qt_program.h"
#include "users/frm_edit_user.h"

int main(int argc, char** argv) {
  ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  gLogLevel = 0;
  if (!windowSystemAvailable("Monitor")) return kNoDisplayStatus;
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
