// Indexer: writes datafiles.lis, the index of the data folder. The server
// starts it with a command line and it runs once without a window; started by
// hand it shows its window.
#include <QApplication>
#include <string>

#include "foundation/text_utils.h"
#include "frm_indexer_about.h"
#include "indexer_main.h"
#include "qtplatform/qt_program.h"

int main(int argc, char** argv) {
  const std::string commandLine = JoinArguments(argc, argv);
  // A silent run needs no display, so it makes no QApplication at all; the
  // dialog service stays the unattended one.
  if (!commandLine.empty()) return IndexerMain(commandLine, nullptr);
  if (!windowSystemAvailable("Indexer")) return kNoDisplayStatus;
  QApplication app(argc, argv);
  installQtPlatform(app, /*unattended=*/false);
  return IndexerMain(commandLine, [] {
    frmIndexerAbout window;
    onTerminationSignal([&window] { window.cmdExit_Click(); });
    window.Form_Load();
    window.exec();
    return 0;
  });
}
