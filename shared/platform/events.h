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

}  // namespace platform
