// The Monitor's main window: it polls the server's running lock on its timer,
// keeps a short list of events, and carries the commands that start the
// other programs, clear the users' folders, delete the log files and open the
// log-file viewer.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "mod_monitor.h"
#include "qtplatform/qt_report_list.h"

class frmLogView;
class frmServerMonitor;

class frmMonitorStartup : public QMainWindow, public MonitorWindow {
 public:
  frmMonitorStartup();
  ~frmMonitorStartup() override;

  // The start-up; false when the program must end (it was not started from
  // the program folder of a configured server).
  bool Form_Load();
  void chkPollStats_Click();
  void timerPoll_Timer();
  void chkSendEmail_Click();
  void mnuFileExit_Click();
  void mnuViewStats_Click();
  void mnuViewUserPaths_Click();
  void mnuViewLogfiles_Click();
  void mnuRunClearExtraFiles_Click();
  void mnuRunServer_Click();
  void mnuRunServerSetup_Click();
  void mnuOptionsClearListView_Click();
  void mnuOptionDeleteLogs_Click();
  void mnuHelpAbout_Click();

  // The other two windows, once opened; null before.
  frmLogView* logView() const;
  frmServerMonitor* serverMonitor() const { return serverMonitor_.get(); }

  // MonitorWindow
  platform::RowSink& messageRows() override { return messages_; }
  bool listsEveryPoll() const override { return chkListLog->isChecked(); }
  std::string rowLimit() const override;
  void setStateLabel(const std::string& caption, Colour back) override;
  void setCaption(const std::string& caption) override;

  QCheckBox* chkPollStats;
  QComboBox* cmbSeconds;
  QLabel* Label1;
  QTimer* timerPoll;
  QCheckBox* chkListLog;
  QLineEdit* txtLogLimit;
  QLabel* Label2;
  QTreeWidget* lvMessages;
  QLabel* lblMessage;
  QCheckBox* chkSendEmail;
  QComboBox* cmbEmail;
  QMenu *mnuFile, *mnuView, *mnuRun, *mnuOptions, *mnuHelp;
  QAction *mnuFileExit, *mnuViewStats, *mnuViewUserPaths, *mnuViewLogfiles, *mnuRunClearExtraFiles,
      *mnuDumm2, *mnuRunServer, *mnuRunServerSetup, *mnuOptionsClearListView, *mnuOptionDeleteLogs,
      *mnuHelpAbout;

 private:
  void buildControls();
  void buildMenus();

  TreeWidgetReportList messages_;
  QPointer<frmLogView> logView_;
  std::unique_ptr<frmServerMonitor> serverMonitor_;
};
