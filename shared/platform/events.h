// The hook through which long operations let pending window events run. It does
// nothing until a program with windows installs its event pump.
#pragma once

#include <functional>

namespace platform {

void DoEvents();
void SetDoEventsHook(std::function<void()> hook);

// Shows the busy pointer for the life of a scope, where a program has one.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
// The hook is called with true when a wait begins and false when it ends.
void SetBusyCursorHook(std::function<void(bool busy)> hook);

// SIGTERM or SIGINT has come: the program is to end. Set from the signal
// handler (async-signal-safe); long loops look at it between pieces and stop,
// leaving no half-written file, so that a busy program ends within a second.
void RequestTermination();
bool TerminationRequested();

}  // namespace platform
