// The Monitor's statistics window: the server window's layout and menus
// without a server behind them. It lists the users, locks and unlocks its own
// menus with the stop password, starts the setup program and the version
// viewer, edits the users and writes log lines; it never touches the server.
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

#include "foundation/window_utils.h"
#include "qtplatform/qt_sinks.h"

class frmServerMonitor : public QMainWindow, public TopMostWindow {
 public:
  explicit frmServerMonitor(QWidget* parent = nullptr);

  // Raises the log level to 7, shows the window and lists the users.
  void Form_Load();
  void Form_Unload() {}
  void cmdHalt_Click();
  void txtNice_Change();
  void lstUsers_DblClick() {}
  void mnuFileBackup_Click() {}
  void mnuFileExit_Click();
  void mnuRunStart_Click();
  void mnuRunHalt_Click() {}
  void mnuRunTrace_Click();
  void mnuUserEdit_Click();
  void mnuUsersImport_Click() {}
  void mnuUsersExport_Click() {}
  void mnuSecurityPasswordToStop_Click();
  void mnuSecuritySetPassword_Click();
  void mnuOptionsAlwaysOnTop_Click();
  void mnuOptionsClearList_Click();
  void mnuOptionsShowStats_Click();
  void mnuOptionsConfigure_Click();
  void mnuHelpContents_Click() {}
  void mnuHelpAbout_Click();

  // TopMostWindow
  void SetTopMost(bool onTop) override;

  QListWidget *lstUsers, *lstLog;
  QLabel *lblInfo, *lblCurrent, *lblNumScans;
  QGroupBox *Frame1, *Frame2;
  QCheckBox* chkShowScans;
  QLabel* Label1;
  QLineEdit* txtNice;
  QGroupBox* frameHalt;
  QLineEdit* txtPassword;
  QPushButton* cmdHalt;
  QMenu *mnuFile, *mnuRun, *mnuUsers, *mnuSecurity, *mnuOptions, *mnuHelp;
  QAction *mnuFileBackup, *mnuFileExit, *mnuRunStart, *mnuRunHalt, *mnuRunTrace, *mnuUserEdit,
      *mnuUsersImport, *mnuUsersExport, *mnuSecurityPasswordToStop, *mnuSecuritySetPassword,
      *mnuOptionsAlwaysOnTop, *mnuOptionsClearList, *mnuOptionsShowStats, *mnuOptionsConfigure,
      *mnuHelpContents, *mnuHelpAbout;

 private:
  void buildControls();
  void buildMenus();
  void setLocked(bool locked);
  void notTopMost();

  ListWidgetSink lstUsersSink_;
};
