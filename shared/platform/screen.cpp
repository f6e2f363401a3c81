#include "screen.h"

#include <utility>

namespace platform {
namespace {
std::function<ScreenSize()>& Hook() {
  static std::function<ScreenSize()> hook;
  return hook;
}
}  // namespace

ScreenSize PrimaryScreenSize() { return Hook() ? Hook()() : ScreenSize{1024, 768}; }

void SetScreenSizeHook(std::function<ScreenSize()> hook) { Hook() = std::move(hook); }

}  // namespace platform
