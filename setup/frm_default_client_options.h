// The default client options: two settings shown with their defaults and
// descriptions. Nothing here is stored yet.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <string>

class frmDefaultClientOptions : public QDialog {
 public:
  explicit frmDefaultClientOptions(QWidget* parent = nullptr);

  void Form_Load();
  void lvSettings_Click();
  void cmdCreateClientINI_Click();
  void cmdOK_Click();
  void cmdCancel_Click() { reject(); }

  QTreeWidget* lvSettings;
  QPushButton *cmdCreateClientINI, *cmdOK, *cmdCancel;

 private:
  void addSettingRow(const std::string& name, const std::string& value,
                     const std::string& description);
};
