// "Power Search Orvanta": a search composed at the server and run inside the
// search worker on files in the program folder, its results opened for the
// user; for trying the search without a diary client.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "search_criteria.h"

class frmOrvantaPowerSearch : public QDialog {
 public:
  // Loaded with its start values and the users of gUsers.
  explicit frmOrvantaPowerSearch(QWidget* parent = nullptr);

  void Form_Load();
  void lstReference_ItemCheck();
  void lvUsers_ItemCheck();
  void cmdAdvancedText_Click();
  void cmdDateAdvanced_Click();
  // Searches afresh: the program folder's REQUEST.TXT, RESULTS.TXT and
  // RESULTS.TXT.OK are deleted first, then the results are opened.
  void cmdOK_Click();
  // Searches again, adding the new blocks to the results, and opens them.
  void cmdTest_Click();
  void cmdCancel_Click() { close(); }

  // The criteria as the window shows them.
  PowerSearchValues Values() const;

  QGroupBox* Frame2;
  QLineEdit* txtSearch;
  QPushButton* cmdAdvancedText;
  // Shown, but the search does not use them.
  QCheckBox* chkCase;
  QLabel* Label1[2];
  QComboBox *cmbLocations, *cmbEventType;
  QLineEdit* txtReference;
  QListWidget* lstReference;
  QLineEdit* txtUsers;
  QTreeWidget* lvUsers;
  QGroupBox* frameWhere;
  QRadioButton* optDate[3];
  QDateEdit* dtpickSearch[2];
  QLabel* lblLabel[2];
  QPushButton* cmdDateAdvanced;
  QProgressBar* ProgressBar1;  // not driven
  QPushButton *cmdOK, *cmdCancel, *cmdTest;

 private:
  void runSearch(bool addToResults);
};
