// Verscope: the version viewer. Lists the configured folders and the six
// programs with their versions; arguments are ignored and no log is kept.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "frm_orvanta_info.h"
#include "qtplatform/qt_program.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
    std::fputs("Verscope: no display to show the window on (set DISPLAY, or QT_QPA_PLATFORM)\n",
               stderr);
    return 2;
  }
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
