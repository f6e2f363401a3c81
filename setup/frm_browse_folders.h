// The folder picker: a tree with the machine at its top and a node for every
// drive; a click on a drive or folder loads its sub-folders once and shows
// the chosen folder. The caller puts the start folder into gBrowsePath and
// reads the chosen one from there ("" when cancelled).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "mod_files.h"
#include "platform/drives.h"

class frmBrowseFolders : public QDialog, public FolderTree {
 public:
  explicit frmBrowseFolders(QWidget* parent = nullptr);

  void Form_Load();
  void tvwControl_NodeClick(int node);
  void Drive1_Change();
  void Dir1_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  // Cancel, Escape and the frame's close alike return no folder.
  void reject() override;

  // FolderTree, over the tree view's items.
  int AddNode(int parent, const FolderNode& node) override;
  const FolderNode& Node(int number) const override { return nodes_[number]; }
  int NodeCount() const override { return static_cast<int>(nodes_.size()); }
  bool HasChildren(int number) const override { return items_[number]->childCount() > 0; }
  QTreeWidgetItem* NodeItem(int number) const { return items_[number]; }

  QTreeWidget* tvwControl;
  QLabel *lblMessage, *lblFullPath;
  QComboBox* Drive1;
  QListWidget *Dir1, *File1;
  QPushButton *cmdOK, *cmdCancel;

 private:
  void loadDriveTree();
  static int getDriveImageIndex(const platform::Drive& drive);
  void setDir1Folder(const std::string& folder);
  void setFile1Folder(const std::string& folder);
  void showFullPath(const std::string& path);

  std::vector<QIcon> ImageList1;  // pictures 1 to 9
  std::vector<FolderNode> nodes_;
  std::vector<QTreeWidgetItem*> items_;
  std::string dir1Folder_;
  // The folder lblFullPath shows, as its bytes: a name that is not UTF-8
  // would not come back whole from the label's text.
  std::string fullPath_;
  int chosen_ = -1;  // the node clicked last
  bool loading_ = false;
};
