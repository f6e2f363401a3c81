// For tests that kill the server inside a file operation: a seam between the
// file layer and the C library, linked into the test program alone. The
// calls that open, write, flush, rename, link, delete or close files pass
// through it; once armed in a process it counts them, and ends the process
// at the chosen one, before or after performing it, as a kill would: at
// once, with nothing cleaned up.
#pragma once

namespace kill_seam {

// The exit status of a process that the seam ended.
inline constexpr int kKilled = 86;

enum class When { Before, After };
// Which calls count: all, or those that change what the folders hold
// (create, write, rename, link, delete); a kill after any other call leaves
// the folders as the one before it did.
enum class Counted { AllCalls, ChangingCalls };

// From now on this process counts its calls; with nth > 0 the nth of them
// (1: the next) ends it with kKilled, before or after it is performed. Each
// counted call is told at once, as a line "name<TAB>path" (the first name it
// was given, if any), to the descriptor report when it is not negative: the
// last line a killed process told names the call it was killed at.
void Arm(long nth, When when, Counted counted, int report);
void Disarm();

}  // namespace kill_seam
