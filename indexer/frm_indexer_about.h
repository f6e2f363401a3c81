// The indexer's window when it is started by hand: it indexes by itself after
// 4000 ms unless it is clicked first, which switches it to the buttons.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>

class frmIndexerAbout : public QDialog {
 public:
  frmIndexerAbout();

  void Form_Load();
  void timerStart_Timer();
  // Stops the automatic run; the buttons then do the work.
  void RunManually();
  void Form_Click() { RunManually(); }
  void Label1_Click() { RunManually(); }
  void Label2_Click() { RunManually(); }
  void cmdExit_MouseDown() { RunManually(); }
  void cmdExit_Click();
  void cmdManual_Click(int index);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A failed index ends the program as closing the window does.
  void EndProgram();

  QTimer* timerStart_;
  std::array<QPushButton*, 2> cmdManual_;
  QPushButton* cmdExit_;
  QLabel* Label2_;
  QLabel* lblVersion_;
  QLabel* Image1_;
  QLabel* Label1_;
};
