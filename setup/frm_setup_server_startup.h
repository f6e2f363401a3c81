// The setup program's main window: the checklist of the administrator's
// set-up tasks and a button for each step (Paths, Users, Client, Exit).
#pragma once

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <array>

class frmSetupServerStartup : public QMainWindow {
 public:
  frmSetupServerStartup();

  void Form_Load();
  // 0 Exit, 1 Paths, 2 Users, 3 Client; any other index does nothing.
  void cmdOption_Click(int index);
  // The label beside the button under the pointer turns bold.
  void cmdOption_MouseMove(int index);
  void Form_MouseMove();
  void mnuFileExit_Click();
  void mnuHelpContents_Click();
  void mnuHelpAbout_Click();

  QLabel* Label1;
  QListWidget* lstChecklist;
  std::array<QToolButton*, 4> cmdOption{};
  std::array<QLabel*, 4> lblOption{};
  QMenu *mnuFile, *mnuHelp;
  QAction *mnuFileExit, *mnuHelpContents, *mnuHelpDumm, *mnuHelpAbout;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  // Ticks a checklist row, counted from 1.
  void tick(int row);
  void enableUserSteps(bool enabled);

  QWidget* background_;
};
