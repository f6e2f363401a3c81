// The size of the screen the program shows its windows on.
#pragma once

#include <functional>

namespace platform {

struct ScreenSize {
  int width = 0;  // pixels
  int height = 0;
};

// The primary screen, where a program with windows has installed the hook;
// else, or when the hook knows no screen, the standard 1024 by 768.
ScreenSize PrimaryScreenSize();
void SetScreenSizeHook(std::function<ScreenSize()> hook);

}  // namespace platform
