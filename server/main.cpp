// OrvantaServer: the diary server with its window.
#include <QApplication>

#include "cdiaryserver.h"
#include "frm_orvanta_server.h"
#include "platform/events.h"
#include "qtplatform/qt_program.h"
#include "server_state.h"

int main(int argc, char** argv) {
  if (!windowSystemAvailable("OrvantaServer")) return kNoDisplayStatus;
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  installQtPlatform(app, /*unattended=*/false);
  frmOrvantaServer window;
  // A signal during the start-up is kept until the start-up is done, so that
  // the server halts once and nothing starts it again afterwards. The
  // start-up itself stops early as soon as the signal has come, maybe before
  // its event has run; a late event finds the halt below under way.
  bool starting = true;
  bool haltRequested = false;
  onTerminationSignal([&] {
    if (starting) {
      haltRequested = true;
      return;
    }
    window.HaltServer();
    QApplication::quit();
  });
  const bool started = window.Form_Load();
  // Not configured, or another server runs here: this one has not run.
  if (!started) return 1;
  if (haltRequested || platform::TerminationRequested()) {
    window.HaltServer();
    return 0;
  }
  starting = false;
  const int status = QApplication::exec();
  // However the program came to its end (a Configure that found no usable
  // settings, say), the searches it started end with it.
  if (gDiaryServer) gDiaryServer->EndSearches();
  return status;
}
