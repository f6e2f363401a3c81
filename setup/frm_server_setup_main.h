// The folders window: one base folder on the server from which the data,
// backup, clients' base, messages, tools and users folders follow (each can
// be unlinked and typed), and how the client machines see them. OK writes
// netServer.ini, creates the folders and puts the template users database
// into the users folder.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "server_folders.h"

class frmServerSetupMain : public QDialog {
 public:
  explicit frmServerSetupMain(QWidget* parent = nullptr);

  void Form_Load();
  void updateDerivedPaths();
  void txtPathRoot_Change() { updateDerivedPaths(); }
  void Text1_Change(int index);
  void chkLinkPaths_Click(int) { updateDerivedPaths(); }
  void cmbDrive_Click() { updateDerivedPaths(); }
  void cmdDetails_Click();
  // The right button shows the tools and users rows.
  void cmdDetails_MouseDown(Qt::MouseButton button);
  void cmdBrowse_Click();
  void cmdOK_Click();
  void cmdExit_Click() { reject(); }

  QLineEdit* txtPathRoot;
  QPushButton *cmdBrowse, *cmdDetails;
  QLineEdit* txtClientRoot;
  std::array<QLineEdit*, kFolderRows + 1> Text1{};         // [1] to [6]
  std::array<QCheckBox*, kFolderRows + 1> chkLinkPaths{};  // [1] to [6]
  std::array<QLabel*, 10> Label1{};                        // [0] to [9]
  QLabel *Label3, *Label4, *Label5;
  QGroupBox* Frame1;
  QLabel* Label2;
  QComboBox* cmbDrive;
  std::array<QLabel*, 2> lbl{};
  QLabel* lblMapping;
  QLineEdit* txtDefaultLocal;
  QPushButton *cmdOK, *cmdExit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  ServerFolders shown() const;

  QWidget* details_;
  bool updating_ = false;
};
