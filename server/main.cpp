// OrvantaServer: the diary server with its window.
#include <QApplication>

#include "frm_orvanta_server.h"
#include "qtplatform/qt_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  installQtPlatform(app, /*unattended=*/false);
  frmOrvantaServer window;
  onTerminationSignal([&] {
    window.HaltServer();
    QApplication::quit();
  });
  if (!window.Form_Load()) return 0;
  return QApplication::exec();
}
