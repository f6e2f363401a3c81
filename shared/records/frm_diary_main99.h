// The desktop diary's main-window shell: its task list, status bar and two
// labels, the end of the program with its window's place stored, and the
// first day of the period that the view shows.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTreeWidget>
#include <functional>

#include "platform/vbruntime.h"

class frmDiaryMain99 : public QMainWindow {
 public:
  explicit frmDiaryMain99(QWidget* parent = nullptr);

  void Form_Load() {}
  // Stores the window's place and size in twips in section display of the
  // program's netServer.ini (unless it is minimised), then ends the program.
  void ShutdownDiary();
  // See GetBeginningDate of the event editing module.
  vb::DateTime GetBeginningDate(const vb::DateTime& date) const;

  QTreeWidget* lstTasks;
  QStatusBar* StatusBar1;
  QLabel *Label1, *Label2;
};

// How ShutdownDiary ends the program: at once, unless a test puts something
// else in its place. An empty function restores the real end.
void setDiaryEnd(std::function<void()> end);
