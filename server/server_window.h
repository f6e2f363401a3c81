// What the server's logic needs of its main window. The Qt window implements
// it with its widgets; tests implement it in memory.
#pragma once

#include <string>

#include "platform/sinks.h"

class ServerWindow {
 public:
  virtual ~ServerWindow() = default;
  virtual platform::ListSink& lstLog() = 0;
  virtual platform::ListSink& lstUsers() = 0;
  virtual platform::CaptionSink& lblCurrent() = 0;
  virtual platform::CaptionSink& lblInfo() = 0;
  virtual platform::CaptionSink& lblNumScans() = 0;
  virtual platform::CaptionSink& lblUserInfo() = 0;
  virtual bool chkShowScans() const = 0;
  virtual std::string txtNice() const = 0;
  // Setting the text raises its change handler, as typing would.
  virtual void setTxtNice(const std::string& text) = 0;
  virtual void setTimerEnabled(bool enabled) = 0;
  virtual void setTimerInterval(int milliseconds) = 0;
  virtual void setCaption(const std::string& caption) = 0;
};
