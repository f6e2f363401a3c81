// Verscope: the version viewer. Lists the configured folders and the six
// programs with their versions; arguments are ignored and no log is kept.
#include <QApplication>
#include <cstdlib>

#include "frm_orvanta_info.h"
#include "qtplatform/qt_program.h"

int main(int argc, char** argv) {
  if (!windowSystemAvailable("Verscope")) return kNoDisplayStatus;
  QApplication app(argc, argv);
  installQtPlatform(app, /*unattended=*/false);
  frmOrvantaInfo window;
  // The viewer keeps nothing that needs finishing: a signal during the load,
  // which may stand at a message box, ends it at once.
  bool loading = true;
  onTerminationSignal([&] {
    if (loading) std::_Exit(0);
    window.cmdOK_Click();
  });
  window.Form_Load();
  loading = false;
  return QApplication::exec();
}
