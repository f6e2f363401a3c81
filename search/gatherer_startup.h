// The search worker's start: settings, logs and users, then either the about
// window (no command line) or one search for the server.
#pragma once

#include <string>
#include <vector>

// What the start needs of the about window.
class GathererWindow {
 public:
  virtual ~GathererWindow() = default;
  // Shows the window and returns when it has been closed.
  virtual void ShowModal() = 0;
  // Shows the window without waiting, with no way to close it, while the
  // search runs.
  virtual void ShowWhileSearching() = 0;
};

// The program beside Gatherer that holds its windows.
inline constexpr char kWindowProgram[] = "GathererWindows";

// Whether this run shows a window: started by hand (an empty command line)
// where windows can be made at all; started for a search only where there is
// a display to show it on, and no platform without a screen (offscreen) was
// chosen.
bool ShowsWindow(const std::string& commandLine);

// "Gatherer [fileCriteria], [fileOutput], [fileConfirm]" and what each is.
std::string UsageText();

// The command line split at ",", each part trimmed of blanks.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Reads the folder settings of netServer.ini into the program-wide state.
void LoadIniPaths();

// The whole program. window may be null where no window can be shown: the
// about road then prints the usage. Returns the exit status: 0 when the
// search was answered (or the about window closed), 1 when the search ended
// unanswered because it was no longer asked for (search_until_answered.h),
// 2 for a command line that names no search. SIGTERM and SIGINT end a search
// at once, also while it waits to be tried again.
int Main(const std::string& commandLine, GathererWindow* window);
