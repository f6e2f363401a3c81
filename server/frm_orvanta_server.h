// The server's main window: the users and their state, the log list, the
// statistics and the scan speed. The logic lives in the engine and the ticks.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "qtplatform/qt_sinks.h"
#include "server_ticks.h"
#include "server_window.h"

class frmOrvantaServer : public QMainWindow, public ServerWindow {
 public:
  frmOrvantaServer();

  // The start-up; false when the program must end (the setup program has
  // been started instead).
  bool Form_Load();
  // File Exit without its question: halt and end.
  void HaltServer();
  void timerServer_Timer() { ticks_.timerServer_Timer(); }
  void txtNice_Change() { ticks_.txtNice_Change(); }

  // ServerWindow
  platform::ListSink& lstLog() override { return lstLogSink_; }
  platform::ListSink& lstUsers() override { return lstUsersSink_; }
  platform::CaptionSink& lblCurrent() override { return lblCurrentSink_; }
  platform::CaptionSink& lblInfo() override { return lblInfoSink_; }
  platform::CaptionSink& lblNumScans() override { return lblNumScansSink_; }
  platform::CaptionSink& lblUserInfo() override { return lblUserInfoSink_; }
  bool chkShowScans() const override { return chkShowScans_->isChecked(); }
  std::string txtNice() const override;
  void setTxtNice(const std::string& text) override;
  void setTimerEnabled(bool enabled) override;
  void setTimerInterval(int milliseconds) override { timerServer_->setInterval(milliseconds); }
  void setCaption(const std::string& caption) override;

 protected:
  // The frame's close box minimises the window; only File Exit ends the server.
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* lblInfo_;
  QLabel* Label2_;
  QListWidget* lstUsers_;
  QListWidget* lstLog_;
  QGroupBox* Frame1_;
  QLabel* lblUserInfo_;
  QLabel* lblCurrent_;
  QLabel* lblNumScans_;
  QLabel* Label1_;
  QLineEdit* txtNice_;
  QCheckBox* chkShowScans_;
  QTimer* timerServer_;
  ListWidgetSink lstLogSink_;
  ListWidgetSink lstUsersSink_;
  LabelSink lblInfoSink_, lblCurrentSink_, lblNumScansSink_, lblUserInfoSink_;
  ServerTicks ticks_;
  bool ending_ = false;
};
