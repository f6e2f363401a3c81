// The server's main window: the users and their state, the log list, the
// statistics, the scan speed, and the operator's commands. The logic lives in
// the engine, the ticks and the server commands.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "foundation/window_utils.h"
#include "qtplatform/qt_sinks.h"
#include "server_ticks.h"
#include "server_window.h"

class frmOrvantaServer : public QMainWindow, public ServerWindow, public TopMostWindow {
 public:
  frmOrvantaServer();

  // The start-up; false when the program must end (the setup program has
  // been started instead).
  bool Form_Load();
  // The program's end: halts the server, ends its searches and closes.
  void HaltServer();
  void timerServer_Timer() { ticks_.timerServer_Timer(); }
  void txtNice_Change() { ticks_.txtNice_Change(); }

  // Menus.
  void mnuFileBackup_Click();
  void mnuFileExit_Click();
  void mnuRunStart_Click();
  void mnuRunHalt_Click();
  void mnuRunTrace_Click();
  void mnuRunMonitor_Click();
  void mnuUserEdit_Click();
  void mnuUsersImport_Click() {}
  void mnuUsersExport_Click() {}
  void mnuUsersDeleteALL_Click();
  void mnuUsersCopyDefaultFiles_Click();
  void mnuSecurityPasswordToStop_Click();
  void mnuSecuritySetPassword_Click();
  void mnuOptionsAlwaysOnTop_Click();
  void mnuOptionsDebug_Click();
  void mnuOptionsClearList_Click();
  void mnuLogFilesDelete_Click();
  void mnuOptionsShowStats_Click();
  void mnuOptionsDataPath_Click();
  void mnuOptionsConfigure_Click();
  void mnuHelpContents_Click();
  void mnuHelpEmail_Click();
  void mnuHelpHistory_Click();
  void mnuHelpAbout_Click();
  void mnuSpeedRun_Click(int index);
  // Buttons and boxes.
  void cmdHalt_Click();
  void cmdSpeed_Click();
  void cmdConfigure_Click();
  void cmdLaunchMonitor_Click();
  void cmdDummy_Click();
  void Command2_Click();
  void Check1_Click();
  void lstUsers_DblClick() { mnuOptionsConfigure_Click(); }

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
  // TopMostWindow
  void SetTopMost(bool onTop) override;

  // Controls, named as the window's users know them.
  QLabel* lblInfo_;
  QLabel* Label2_;
  QListWidget* lstUsers_;
  QListWidget* lstLog_;
  QGroupBox* Frame1_;
  QLabel *lblUserInfo_, *lblCurrent_, *lblNumScans_, *Label1_;
  QLineEdit* txtNice_;
  QPushButton *cmdSpeed_, *cmdConfigure_, *cmdLaunchMonitor_, *cmdDummy_, *Command2_, *Command1_;
  QCheckBox *Check1_, *Check2_, *chkShowScans_;
  QGroupBox* frameHalt_;
  QLineEdit* txtPassword_;
  QPushButton* cmdHalt_;
  QTimer* timerServer_;
  // Menus and entries.
  QMenu *mnuFile_, *mnuRun_, *mnuUsers_, *mnuSecurity_, *mnuOptions_, *mnuHelp_, *mnuSpeed_;
  QAction *mnuFileBackup_, *mnuFileExit_, *mnuRunStart_, *mnuRunHalt_, *mnuRunTrace_,
      *mnuRunMonitor_, *mnuUserEdit_, *mnuUsersImport_, *mnuUsersExport_, *mnuUsersDeleteALL_,
      *mnuUsersCopyDefaultFiles_, *mnuSecurityPasswordToStop_, *mnuSecuritySetPassword_,
      *mnuOptionsAlwaysOnTop_, *mnuOptionsDebug_, *mnuOptionsClearList_, *mnuLogFilesDelete_,
      *mnuOptionsShowStats_, *mnuOptionsDataPath_, *mnuOptionsConfigure_, *mnuHelpContents_,
      *mnuHelpEmail_, *mnuHelpHistory_, *mnuHelpAbout_;
  std::array<QAction*, 5> mnuSpeedRun_;

 protected:
  // The frame's close box minimises the window; only File Exit ends the server.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildControls();
  void setLocked(bool locked);
  // The check mark of Run, Enable Trace Logging; the engine's trace is left as it is.
  void setTraceMark(bool on);
  void notTopMost();
  void launch(const std::string& programFile);
  // Runs a modal users window with the scan paused, so that no scan sees the
  // collection half edited.
  template <typename ShowWindow>
  void withScanPaused(ShowWindow show);

  ListWidgetSink lstLogSink_;
  ListWidgetSink lstUsersSink_;
  LabelSink lblInfoSink_, lblCurrentSink_, lblNumScansSink_, lblUserInfoSink_;
  ServerTicks ticks_;
  bool ending_ = false;
  bool followLog_ = true;  // the log list's scroll bar is at the bottom
};
