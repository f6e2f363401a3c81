// The Monitor's shared state and the procedures both of its windows use: the
// settings it reads, the poll of the server's running lock, the rows of
// events, and its own logged deletion of a file.
#pragma once

#include <string>

#include "platform/sinks.h"

// A background colour of a label.
struct Colour {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};
inline constexpr Colour kLightGreen{192, 255, 192};
inline constexpr Colour kLightRed{255, 192, 192};
inline constexpr Colour kRed{255, 0, 0};

// What a poll needs of the main window.
class MonitorWindow {
 public:
  virtual ~MonitorWindow() = default;
  // lvMessages, the events.
  virtual platform::RowSink& messageRows() = 0;
  // chkListLog: every poll gets a row too.
  virtual bool listsEveryPoll() const = 0;
  // txtLogLimit's text.
  virtual std::string rowLimit() const = 0;
  // lblMessage's text and background.
  virtual void setStateLabel(const std::string& caption, Colour back) = 0;
  virtual void setCaption(const std::string& caption) = 0;
};

// The settings file; the six folders are the shared globals of
// foundation/server_settings.h.
extern std::string gIniPath;
extern std::string gDefaultLocalPath, gDefaultClientsNetworkPath;
// What the last poll saw: true while the server runs.
extern bool gServerUp;

inline constexpr char kRunningLock[] = "SERVER.RUNNING";

// The program folder joined with a file name.
std::string inProgramFolder(const std::string& name);
// "Server Monitor " and the version text.
std::string monitorCaption();

// Deletes one file and logs what happened; a file it could not delete is
// also recorded in svr_err.log.
void SafeKill(const std::string& fileName);
// The settings, the users afresh, and the users into lstUsers.
void initMonitor(platform::ListSink& lstUsers);
// The eight settings of netServer.ini that the Monitor keeps.
void readServerPaths();
// An event row; the list is emptied first when it holds more rows than the
// number at the start of logLimit.
void addMonitorMessage(platform::RowSink& list, const std::string& logLimit,
                       const std::string& kind, const std::string& text);
// One poll of SERVER.RUNNING: the label, and a row at each change of state.
void pollServer(MonitorWindow& window);
void showServerDown(MonitorWindow& window);
void showServerUp(MonitorWindow& window);
