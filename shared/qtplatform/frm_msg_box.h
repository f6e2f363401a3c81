// The programs' own message window for longer texts: a rich text box that the
// caller fills, shown without waiting, and four buttons that close it.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include "twips.h"

class frmMsgBox : public QWidget {
 public:
  // answer, when given, receives the code of the pressed button (OK 1,
  // Cancel 2, Yes 6, No 7), as the monitor, setup program, search worker and
  // indexer keep it; the server and the version viewer pass none.
  explicit frmMsgBox(int* answer = nullptr, QWidget* parent = nullptr);

  void cmdYes_Click() { answerWith(6); }
  void cmdNo_Click() { answerWith(7); }
  void cmdOK_Click() { answerWith(1); }
  void cmdCancel_Click() { answerWith(2); }
  void Form_Resize();

  QTextEdit* box;
  QLabel* lblText;
  QPushButton* cmdYes;
  QPushButton* cmdNo;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void answerWith(int code);
  // Centred over the active window, else the screen, and kept on the screen.
  void placeOnScreen();
  int* answer_;
  bool placed_ = false;
};
