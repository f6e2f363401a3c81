// Outfitter: the setup program. It writes the server's settings and folders,
// the users, their folders and the client settings files. Started with any
// argument at all it ends at once.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "frm_setup_server_startup.h"
#include "log/modlog.h"
#include "mod_comp_net_autoscan.h"
#include "mod_outfitter.h"
#include "qtplatform/qt_program.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

int main(int argc, char** argv) {
  // Before anything is made: no window, no file, no display needed.
  if (argc > 1) return EXIT_SUCCESS;
  if (!windowSystemAvailable("Outfitter")) return kNoDisplayStatus;

  QApplication app(argc, argv);
  installQtPlatform(app, /*unattended=*/false);
  ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  installUserEditWindow();
  setUsersNetworkScan(scanNetwork);
  // Exit ends the program at once, also from inside a modal window; every
  // file is complete by then, as each write replaces or appends whole.
  setEndProgram([] {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
  });
  onTerminationSignal(endProgram);

  frmSetupServerStartup window;
  window.show();
  return QApplication::exec();
}
