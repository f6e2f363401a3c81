// The log-file viewer: the program folder's log files, facts about the one
// selected, and its whole text, its first 100 lines or today's lines, or
// today's lines of every listed file. From the list a file can be opened
// with the desktop's program for it, or deleted.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>
#include <array>

#include "qtplatform/qt_report_list.h"

class frmLogView : public QWidget {
 public:
  explicit frmLogView(QWidget* parent = nullptr);

  void Form_Load();
  void cmdRefresh_Click();
  void cmdClose_Click() { close(); }
  void fileLogs_Click();
  // button 1 is the left one, 2 the right one; x and y within the list.
  void fileLogs_MouseDown(int button, int shift, int x, int y);
  void optView_Click(int index);
  void mnuLogOpen_Click();
  void mnuLogDelete_Click();

  // Where the monitor opens the viewer: txtPath and the file list's folder.
  void setFolder(const std::string& folder);
  // The folder the file list shows; the facts, the views, Open and Delete
  // name their file from it, whatever txtPath says meanwhile.
  const std::string& fileLogsPath() const { return fileLogsPath_; }

  QLabel* Label1;
  QLineEdit* txtPath;
  QListWidget* fileLogs;
  QTreeWidget* lvStats;
  std::array<QRadioButton*, 4> optView;
  QPlainTextEdit* txtLogFile;
  QLabel* lblLogFile;
  QLabel* lblFullFileName;
  QPushButton *cmdRefresh, *cmdClose;
  QMenu* mnuLogFile;
  QAction *mnuLogOpen, *mnuLogDelete;

 protected:
  // A mouse button over the file list goes to fileLogs_MouseDown first; a
  // right click on an entry selects it before.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void setFileLogsPath(const std::string& folder);
  void showSelectedLog();
  // lblFullFileName, with the name's bytes kept as they are.
  void setFullFileName(const std::string& fullName);
  void showText(const std::string& text);
  // The selected entry; "" when none is.
  std::string selectedEntry() const;
  std::vector<std::string> entries() const;
  // The chosen option; -1 when none is.
  int selectedView() const;
  // Chooses an option and runs its handler, as setting it does.
  void selectView(int index);

  std::string fileLogsPath_;
  std::string fullFileName_;
  TreeWidgetReportList stats_;
};
