// The users list window: add, edit, delete, clear, automatic creation from
// folders or from the computers of the network, and import of a name list.
// It works on the program's users collection gUsers.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include "qtplatform/qt_sinks.h"
#include "users/cusers.h"

// The network scan of "AutoCreate from PC's on LAN" and AUTOSCAN in every
// users window of the program; the shared scan until a program installs its own.
void setUsersNetworkScan(cUsers::NetworkScan scan);

class frmUsers : public QDialog {
 public:
  explicit frmUsers(QWidget* parent = nullptr);

  void Form_Load();
  void lstUsers_Click();
  void lstUsers_DblClick() { cmdEdit_Click(); }
  void cmdAdd_Click();
  void cmdEdit_Click();
  void cmdDelete_Click();
  void cmdClear_Click();
  void cmdAutoCreate_Click();
  void cmdAutoListPC_Click();
  void cmdAutoScan_Click();
  void cmdUserImport_Click();
  void cmdUserExport_Click() {}
  void cmdOK_Click();
  void cmdCancel_Click();
  // Cancel, Escape and the window's close button all end here.
  void reject() override;

  QListWidget* lstUsers;
  QListWidget* tmpList;
  QPushButton *cmdAdd, *cmdEdit, *cmdDelete, *cmdClear, *cmdAutoCreate, *cmdAutoListPC,
      *cmdAutoScan, *cmdUserImport, *cmdUserExport, *cmdOK, *cmdCancel;

 private:
  void refresh();
  // The selected user's position in gUsers, or 0 when none is selected.
  long selectedPosition() const;
  void saveAndRefresh();
  // Asks whether to clear the list first; false on Cancel.
  bool askToRecreate(const std::string& text);
  std::string usersFolder() const;

  ListWidgetSink usersSink_;
  ListWidgetSink scanSink_;
};
