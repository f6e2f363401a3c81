// What every program with windows installs at its start: the event pump, the
// busy pointer, the screen size, the dialog service (Qt's, or the unattended
// one), and an end on SIGTERM or SIGINT that runs the program's own exit.
#pragma once

#include <functional>

class QApplication;

// The exit status of a program that has no display to show its window on.
inline constexpr int kNoDisplayStatus = 2;

// Whether windows can be made: a display (DISPLAY, WAYLAND_DISPLAY) or a Qt
// platform chosen by QT_QPA_PLATFORM. Where Qt would abort, the program writes
// this one line to standard error instead, before it touches anything.
bool windowSystemAvailable(const char* programName);

// unattended: no modal box is shown (ORVANTA_UNATTENDED, or a program started
// with a command line by another program).
void installQtPlatform(QApplication& app, bool unattended);
// Runs onSignal on the program's own thread when SIGTERM or SIGINT arrives,
// once: later signals find the exit under way. Then every event loop ends,
// the program's own included, and boxes opened later close at once.
void onTerminationSignal(std::function<void()> onSignal);
