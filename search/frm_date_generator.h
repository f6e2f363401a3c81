// "Create List of Dates": a list of dates from a start day, a length and a
// repeat interval, shown in the window; nothing else reads it.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

class frmDateGenerator : public QDialog {
 public:
  // Loaded with its start values.
  explicit frmDateGenerator(QWidget* parent = nullptr);

  void Form_Load();
  // Fills lvDateList from the start day to the end day, both included.
  void CalcDateRange();
  void Command1_Click() { CalcDateRange(); }
  void cmdOK_Click();
  void cmdCancel_Click() { close(); }

  QGroupBox* Frame1;
  QDateEdit* dtPickDate;
  QGroupBox* Frame3;
  QRadioButton* optFinish[2];
  QDateEdit* dtPickEndDate;
  QLineEdit* txtNumDays;
  QComboBox* cmbLengthUnit;
  QGroupBox* Frame2;
  QComboBox* cmbDays;
  QLabel* Label1;
  // The weekdays, all ticked; the calculation does not read them.
  QListWidget* lvDays;
  QTreeWidget* lvDateList;
  QPushButton *Command1, *cmdOK, *cmdCancel;
};

// Adds the row of day number day to lv (its tag under Qt::UserRole), then
// lets pending window events run.
void AddDateRow(QTreeWidget* lv, long day);
