// What Outfitter installs before its first window is made.
#pragma once

#include <functional>

// Its log through the program log module, the user editing window behind
// the users window's Edit, its own network scan for the users window, and
// how Exit ends the program.
void installOutfitter(std::function<void()> end);
