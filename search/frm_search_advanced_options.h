// "Advanced Search Options": one search text composed from up to 21 rows,
// each an include or exclude of a text joined to the next row by AND or OR.
// The search matches the composed text as one plain piece of text.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

class frmSearchAdvancedOptions : public QDialog {
 public:
  static constexpr int kRows = 21;

  // Loaded with only row 0 showing.
  explicit frmSearchAdvancedOptions(QWidget* parent = nullptr);

  // Hides the rows after ndx, adds 1 to ndx, and makes the window high
  // enough for the rows 0 to ndx as it was passed in.
  void ResizeForm(int& ndx);
  // " +" or " -", the row's text and " AND " or " OR " for every row shown.
  std::string BuildSearchText() const;

  void Form_Load();
  void cmbContain_Click(int Index);
  void cmbANDOR_Click(int Index);
  void txtSearch_Change(int Index);
  void cmdExplainLogic_Click();
  // Puts the composed text into gAdvancedSearchText, unless a row shown is
  // still empty.
  void cmdOK_Click();
  void cmdCancel_Click() { reject(); }

  QLabel* Label1;
  QComboBox* cmbContain[kRows];
  QLineEdit* txtSearch[kRows];
  QComboBox* cmbANDOR[kRows];
  QPushButton *cmdExplainLogic, *cmdOK, *cmdCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showRow(int row, bool shown);
  // Selects an item as code does, with the handler run also when the item
  // was selected already.
  void select(QComboBox* combo, int item, void (frmSearchAdvancedOptions::*handler)(int), int row);
  // Sets a row's text, then inserts at the caret, which VB leaves at the
  // start of a text set by code.
  void setTextAndInsert(int row, const QString& text, const QString& inserted);

  // Guard of the automatic next-row step.
  bool gAutoRowBusy = false;
  int gAutoRowIndex = -1;
};
