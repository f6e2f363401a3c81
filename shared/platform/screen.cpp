/*
 * Keeps the hook in a function-local static built on first use; a missing hook or a non-positive
 * side gives 1024 by 768.
 */
#include "screen.h"

#include <utility>

namespace platform {
namespace {
std::function<ScreenSize()>& Hook() {
  static std::function<ScreenSize()> hook;
  return hook;
}
}  // namespace

ScreenSize PrimaryScreenSize() {
  const ScreenSize size = Hook() ? Hook()() : ScreenSize{};
  if (size.width <= 0 || size.height <= 0) return {1024, 768};
  return size;
}

void SetScreenSizeHook(std::function<ScreenSize()> hook) { Hook() = std::move(hook); }

}  // namespace platform
