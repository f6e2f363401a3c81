// The search worker's window: what the program is and how it is started.
// Started by hand it stays until OK is clicked; while the server's search
// runs it is shown without its OK button, and TEST is greyed.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "gatherer_startup.h"

class frmGathererAbout : public QDialog, public GathererWindow {
 public:
  frmGathererAbout();

  void Form_Load();
  void cmdExit_Click() { close(); }
  // Opens the power-search window and waits for it to close.
  void cmdTest_Click();

  // GathererWindow
  void ShowModal() override;
  void ShowWhileSearching() override;

 private:
  QPushButton* cmdTest_;
  QPushButton* cmdExit_;
  QLabel* Label2_;
  QLabel* lblVersion_;
  QLabel* Image1_;
  QLabel* Label1_;
};
