// The password that unlocks the server window, and the Monitor's statistics
// window in its image, once the server was started with it required.
#pragma once

inline constexpr char kStopPassword[] = "806";
