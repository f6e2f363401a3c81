#include "qt_program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "qt_dialogs.h"

namespace {

int signalPipe[2] = {-1, -1};

void writeSignal(int) {
  // Long loops stop at once; the program's own exit then runs from its loop.
  platform::RequestTermination();
  const int saved = errno;  // the interrupted code may be about to read it
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool windowSystemAvailable(const char* programName) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  std::fprintf(stderr,
               "%s: no display to show its window on (set DISPLAY, or QT_QPA_PLATFORM=offscreen "
               "to run without one)\n",
               programName);
  return false;
}

void installQtPlatform(QApplication& app, bool unattended) {
  // A file size limit fails a write, as a full disk does: what is half
  // written is then cut back, not left by a program that ended.
  platform::FailWritesPastTheSizeLimit();
  platform::SetDoEventsHook([] { QCoreApplication::processEvents(); });
  platform::SetBusyCursorHook([](bool busy) {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  });
  platform::SetScreenSizeHook([] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? platform::ScreenSize{screen->size().width(), screen->size().height()}
                  : platform::ScreenSize{};
  });
  static QtDialogs qtDialogs;
  if (!unattended && !platform::UnattendedRequested()) platform::SetDialogs(&qtDialogs);
  (void)app;
}

void onTerminationSignal(std::function<void()> onSignal) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  // A second signal while the first is handled (the exit lets events run)
  // must not start the exit again.
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [onSignal, ran = false]() mutable {
    char byte;
    while (read(signalPipe[0], &byte, 1) > 0) {
    }
    if (ran) return;
    ran = true;
    onSignal();
    // A box or window that waits for an answer gives way, as if closed by
    // its frame, and so does any that opens later: the program is ending.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = writeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
