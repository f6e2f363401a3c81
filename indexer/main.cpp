// Indexer: writes datafiles.lis, the index of the data folder. The server
// starts it with a command line and it runs once without a window; started by
// hand it shows its window.
#include <QApplication>
#include <string>

#include "frm_indexer_about.h"
#include "indexer_main.h"
#include "qtplatform/qt_program.h"

namespace {

std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string commandLine = CommandLine(argc, argv);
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
