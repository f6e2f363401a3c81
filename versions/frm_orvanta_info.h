// The version viewer's window: the folders configured in netServer.ini and
// the six programs with version, description, date and size. A double-click
// starts a program; Save Report writes the program list as a CSV report.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <string>

#include "qtplatform/qt_report_list.h"

class frmOrvantaInfo : public QWidget {
 public:
  frmOrvantaInfo();

  void Form_Load();
  void Form_Resize();
  // Settings rows 2 to 6 into lvIni, then the six program rows into programs.
  void GetOrvantaDetails(QTreeWidget* programs);
  void GetIniSettingToListView(QTreeWidget* list, const std::string& section,
                               const std::string& key, const std::string& title);
  void GetProgramDetails(QTreeWidget* list, const std::string& fullFileName,
                         const std::string& description);
  void cmdSave_Click();
  void cmdOK_Click() { close(); }
  // columnIndex counts from 1.
  void lvPrograms_ColumnClick(int columnIndex);
  void lvPrograms_DblClick();
  void lblURL_Click();

  // Controls, named as the window's users know them; lblHeading[1] heads
  // lvIni, lblHeading[0] lvPrograms.
  std::array<QLabel*, 2> lblHeading;
  QTreeWidget* lvIni;
  QTreeWidget* lvPrograms;
  QPushButton* cmdSave;
  QPushButton* cmdOK;
  QLabel* lblCallingProgram;
  QLabel* lblCopyright;
  QLabel* lblURL;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TreeWidgetReportList programsList_;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The maker's web address that lblURL opens.
inline constexpr char kMakerURL[] = "https://quillmoor.example/";
