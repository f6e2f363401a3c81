// Outfitter: the setup program. It writes the server's settings and folders,
// the users, their folders and the client settings files. Started with any
// argument at all it ends at once.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "frm_setup_server_startup.h"
#include "mod_outfitter.h"
#include "outfitter_program.h"
#include "qtplatform/qt_program.h"

int main(int argc, char** argv) {
  // Before anything is made: no window, no file, no display needed.
  if (argc > 1) return EXIT_SUCCESS;
  if (!windowSystemAvailable("Outfitter")) return kNoDisplayStatus;

  QApplication app(argc, argv);
  installQtPlatform(app, /*unattended=*/false);
  // Exit ends the program at once, also from inside a modal window; every
  // file is complete by then, as each write replaces or appends whole.
  installOutfitter([] {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
  });
  onTerminationSignal(endProgram);

  frmSetupServerStartup window;
  window.show();
  return QApplication::exec();
}
