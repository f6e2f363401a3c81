// The window that adds one diary event to, or edits one event of, gEvents:
// date and time, details, an optional reminder, and behind "Details >>" the
// event's other fields. The caller sets gEvents, gintCurrentEvent and
// gEditingEvent first and reads gEventSaved (or gCancelled) afterwards.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeEdit>

class frmEditEvent : public QDialog {
 public:
  // Loads the current event.
  explicit frmEditEvent(QWidget* parent = nullptr);

  void Form_Load();
  void chkRemind_Click();
  void cmdDetails_Click();
  // Enter (character 13) saves as OK does.
  void txtDetails_KeyPress(int KeyAscii);
  void cmdOK_Click();
  void cmdCancel_Click() { reject(); }

  QLabel* lblID;
  QDateEdit* dtPickDate;
  QTimeEdit* dtPickTime;
  QTextEdit* txtDetails;
  QLineEdit *txtLength, *txtContact, *txtURL, *txtJobToDo, *txtActionToPerform, *txtStatus;
  QComboBox* cmbPriority;
  QLineEdit* txtReference;
  QComboBox* cmbAction;
  QListWidget *lstReference, *lstProducts;
  QCheckBox* chkRemind;
  QDateEdit* DTPicker1;
  QTimeEdit* DTPicker2;
  QPushButton *cmdDetails, *cmdOK, *cmdCancel;

  // Cancel, Escape and the window's frame: the event stays as it was.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setReminderShown(bool shown);

  QWidget* moreDetails_;  // what "Details >>" unfolds
};
