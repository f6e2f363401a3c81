// The window that edits one user. EditUserDetails fills it from the user,
// shows it modally and reads it back unless it was cancelled.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include "cuser.h"

class frmEditUser : public QDialog {
 public:
  explicit frmEditUser(QWidget* parent = nullptr);

  void Fill(const UserEditForm& form);
  void ReadInto(UserEditForm& form) const;

  void txtDisplayName_Change();
  // The typed password is never shown, not even as a tool tip.
  void txtPassword_Change() {}
  void txtConfirm_Change() {}
  void cmdDefaultPaths_Click();
  void cmdServer_Click();
  void Command1_Click();
  void Form_Resize();
  void cmdOK_Click();
  void cmdCancel_Click();
  // Cancel, Escape and the window's close button all end here.
  void reject() override;

  QLabel* lblName;
  QLineEdit *txtDisplayName, *txtLogonName, *txtPassword, *txtConfirm, *txtPathLocal,
      *txtUsersNetPath, *txtServerPath, *txtPhysical;
  QTextEdit* txtComments;
  QLineEdit *txtRealName, *txtJobTitle, *txtPCname, *txtPCSpeed, *txtPhone, *txtEmail;
  QPushButton *cmdDefaultPaths, *Command1, *cmdServer;
  QListWidget* lvGroups;
  QCheckBox *chkActivated, *chkMeetings, *chkTasks, *chkSendMessage, *chkAdmin;
  QPushButton *cmdOK, *cmdCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Makes EditUserDetails show this window.
void installUserEditWindow();
