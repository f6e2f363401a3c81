// What every program with windows installs at its start: the event pump, the
// busy pointer, the dialog service (Qt's, or the unattended one), and an end
// on SIGTERM or SIGINT that runs the program's own exit.
#pragma once

#include <functional>

class QApplication;

// unattended: no modal box is shown (ORVANTA_UNATTENDED, or a program started
// with a command line by another program).
void installQtPlatform(QApplication& app, bool unattended);
// Runs onSignal on the program's own thread when SIGTERM or SIGINT arrives.
void onTerminationSignal(std::function<void()> onSignal);
