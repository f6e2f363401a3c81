/*
 * Builds a dialog of 21 rows, each an Include or Exclude choice, a text box and a [thats all], AND
 * or OR joiner, and composes the rows shown into one search string. Only cmbANDOR_Click shows a
 * row; ResizeForm hides every row after a given one and sets the height. Rows are never removed,
 * only hidden, so their texts and choices survive. Every change to a combo or a text box, whether
 * by code or by the user, reaches its handler through the signals wired in the constructor.
 * Form_Load must run after that wiring so that its changes colour and close the rows. A word typed
 * with a trailing blank drives the same path through txtSearch_Change, under the gAutoRowBusy and
 * gAutoRowIndex guard.
 */
#include "frm_search_advanced_options.h"

#include <QResizeEvent>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/vbruntime.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "search_state.h"

namespace {

// Item positions in cmbContain (Include first) and in cmbANDOR, in the order Form_Load adds the
// items.
constexpr int kInclude = 0;
constexpr int kThatsAll = 0, kAnd = 1, kOr = 2;
// Row 20, whose joiner can never open another row.
constexpr int kLastRow = frmSearchAdvancedOptions::kRows - 1;

// Measures in twips, as the window was drawn.
constexpr int kRowSpacing = 351;
// Window height with row 0 alone. Each further row shown adds kRowSpacing, so all 21 rows give
// 2355 + 351 * 20 twips.
constexpr int kBaseHeight = 2355;
constexpr int kWidth = 7200;
constexpr int kFirstRowTop = 480;

// Base colours of a row's text box, set by cmbContain_Click.
const QColor kIncludeColour(192, 255, 192);
const QColor kExcludeColour(255, 192, 192);

// Names in the manner of a control array: indexed("txtSearch", 3) gives "txtSearch(3)".
std::string indexed(const char* name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

}  // namespace

frmSearchAdvancedOptions::frmSearchAdvancedOptions(QWidget* parent)
    : QDialog(parent),
      Label1(named(new QLabel("The Search must", this), "Label1")),
      cmdExplainLogic(named(new QPushButton("Explain Logic", this), "cmdExplainLogic")),
      cmdOK(named(new QPushButton("OK", this), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel", this), "cmdCancel")) {
  setObjectName("frmSearchAdvancedOptions");
  setWindowTitle("Advanced Search Options");
  cmdOK->setDefault(true);  // Enter in a box is OK
  Label1->setGeometry(twips(150), twips(120), twips(3000), twips(300));
  for (int i = 0; i < kRows; ++i) {
    const int top = twips(kFirstRowTop + kRowSpacing * i);
    // One pixel less than the spacing, so rows one above the other don't touch.
    const int height = twips(kRowSpacing) - 1;
    cmbContain[i] = new QComboBox(this);
    cmbContain[i]->setObjectName(QString::fromStdString(indexed("cmbContain", i)));
    cmbContain[i]->addItems({"Include", "Exclude"});
    cmbContain[i]->setCurrentIndex(-1);  // chosen at load, which colours the row
    cmbContain[i]->setGeometry(twips(150), top, twips(1350), height);
    txtSearch[i] = new QLineEdit(this);
    txtSearch[i]->setObjectName(QString::fromStdString(indexed("txtSearch", i)));
    txtSearch[i]->setGeometry(twips(1590), top, twips(3900), height);
    cmbANDOR[i] = new QComboBox(this);
    cmbANDOR[i]->setObjectName(QString::fromStdString(indexed("cmbANDOR", i)));
    cmbANDOR[i]->setGeometry(twips(5580), top, twips(1470), height);

    // Each lambda carries its row number. The handlers also run on changes made by code, which
    // Form_Load and select rely on.
    connect(cmbContain[i], &QComboBox::currentIndexChanged, this,
            [this, i] { cmbContain_Click(i); });
    connect(cmbANDOR[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbANDOR_Click(i); });
    connect(txtSearch[i], &QLineEdit::textChanged, this, [this, i] { txtSearch_Change(i); });
  }
  connect(cmdExplainLogic, &QPushButton::clicked, this, [this] { cmdExplainLogic_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  setFixedSize(twips(kWidth), twips(kBaseHeight));
  // Runs after the connections so that its index changes reach the handlers.
  Form_Load();
}

void frmSearchAdvancedOptions::Form_Load() {
  cmdExplainLogic->hide();
  for (int i = 0; i < kRows; ++i) {
    // clear can emit index -1, which cmbANDOR_Click ignores. addItems then selects [thats all] on
    // the empty box, and that handler closes the rows after i, so the setCurrentIndex below
    // changes nothing.
    cmbANDOR[i]->clear();
    cmbANDOR[i]->addItems({"[thats all]", "AND", "OR"});
    txtSearch[i]->clear();
    cmbANDOR[i]->setCurrentIndex(kThatsAll);
    // Moves from -1 to Include, so the change fires and the row turns green.
    cmbContain[i]->setCurrentIndex(kInclude);
  }
  cmbContain[1]->setCurrentIndex(1);
  int shown = 0;
  // No rows beyond row 0: hides rows 1 to 20 and sets the base height.
  ResizeForm(shown);
}

void frmSearchAdvancedOptions::showRow(int row, bool shown) {
  cmbContain[row]->setVisible(shown);
  txtSearch[row]->setVisible(shown);
  cmbANDOR[row]->setVisible(shown);
}

// Only hides rows; showing one is up to the caller. For example, ndx 2 hides rows 3 to 20, sets
// 2355 + 702 twips and leaves ndx at 3. A negative ndx also hides row 0 but gives the base height.
void frmSearchAdvancedOptions::ResizeForm(int& ndx) {
  for (int row = std::max(ndx + 1, 0); row < kRows; ++row) showRow(row, false);
  const int rows = ndx;
  ++ndx;
  setFixedSize(width(), twips(kBaseHeight + kRowSpacing * std::max(rows, 0)));
}

void frmSearchAdvancedOptions::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The buttons sit 540 twips above the bottom, so they follow each height that ResizeForm sets.
  // OK and Cancel are measured from the right edge.
  const int top = height() - twips(540);
  const int buttonHeight = twips(375);
  cmdExplainLogic->setGeometry(twips(150), top, twips(1500), buttonHeight);
  cmdOK->setGeometry(width() - twips(2700), top, twips(1200), buttonHeight);
  cmdCancel->setGeometry(width() - twips(1350), top, twips(1200), buttonHeight);
}

std::string frmSearchAdvancedOptions::BuildSearchText() const {
  std::string text;
  for (int i = 0; i < kRows; ++i) {
    // Hidden rows keep their text but add nothing.
    if (txtSearch[i]->isHidden()) continue;
    text += cmbContain[i]->currentIndex() == kInclude ? " +" : " -";
    text += fromQString(txtSearch[i]->text());
    // The joiner follows the row's text, so the next row's sign comes after it, as in " +lunch AND
    // -visit".
    if (cmbANDOR[i]->currentIndex() == kAnd) text += " AND ";
    if (cmbANDOR[i]->currentIndex() == kOr) text += " OR ";
  }
  return text;
}

void frmSearchAdvancedOptions::cmbContain_Click(int Index) {
  // -1 comes from the reset in the constructor and has no colour.
  if (cmbContain[Index]->currentIndex() < 0) return;
  QPalette palette = txtSearch[Index]->palette();
  palette.setColor(QPalette::Base,
                   cmbContain[Index]->currentIndex() == kInclude ? kIncludeColour : kExcludeColour);
  txtSearch[Index]->setPalette(palette);
}

void frmSearchAdvancedOptions::cmbANDOR_Click(int Index) {
  const int choice = cmbANDOR[Index]->currentIndex();
  if (choice < 0) return;  // emptied while it is refilled
  // Closes every row after this one and shrinks the window to rows 0 to Index.
  if (choice == kThatsAll) {
    if (Index < kLastRow) showRow(Index + 1, false);
    int ndx = Index;
    ResizeForm(ndx);
    return;
  }
  // The reset below re-enters through the signal and takes the [thats all] branch.
  if (Index == kLastRow) {
    // There is no row after the last one to join.
    cmbANDOR[Index]->setCurrentIndex(kThatsAll);
    return;
  }
  // Only the next row is shown. ResizeForm(Index + 1) hides the rows after it, even when that
  // row's own joiner still reads AND or OR.
  showRow(Index + 1, true);
  // Stays shown until Form_Load hides it again.
  cmdExplainLogic->show();
  int ndx = Index + 1;
  ResizeForm(ndx);
}

void frmSearchAdvancedOptions::select(QComboBox* combo, int item,
                                      void (frmSearchAdvancedOptions::*handler)(int), int row) {
  // setCurrentIndex emits nothing when the item is already current, so the handler is called
  // directly.
  if (combo->currentIndex() == item)
    (this->*handler)(row);
  else
    combo->setCurrentIndex(item);  // the handler runs on the change
}

void frmSearchAdvancedOptions::setTextAndInsert(int row, const QString& text,
                                                const QString& inserted) {
  // setText leaves the caret at the end, so it is put back to 0 first. " hi" with "  " inserted
  // gives "   hi".
  txtSearch[row]->setText(text);
  txtSearch[row]->setCursorPosition(0);
  txtSearch[row]->insert(inserted);
}

void frmSearchAdvancedOptions::txtSearch_Change(int Index) {
  // Set before the guard, so every change updates it; row 0 gets " 0".
  txtSearch[Index]->setToolTip(toQString(vb::Str(Index)));
  // Skips a change made while busy on row gAutoRowIndex, which covers the blanks that cmdOK_Click
  // puts in.
  if (gAutoRowBusy && gAutoRowIndex == Index) return;
  const QString text = txtSearch[Index]->text();
  // A word finished with a blank opens the next row, unless the text holds a
  // quote or there is no next row.
  if (text.contains('"') || !text.endsWith(' ') || Index == kLastRow) return;
  // Chooses AND on this row, which opens the next one, and Include on the next row. Each handler
  // runs even if its item was already chosen.
  gAutoRowBusy = true;
  select(cmbANDOR[Index], kAnd, &frmSearchAdvancedOptions::cmbANDOR_Click, Index);
  select(cmbContain[Index + 1], kInclude, &frmSearchAdvancedOptions::cmbContain_Click, Index + 1);
  gAutoRowIndex = Index;
  // Neither " hi" nor "   hi" ends with a blank, so the next row's change events stop at the test
  // above and open nothing more.
  setTextAndInsert(Index + 1, " hi", "  ");
  // From position 1 to the end: "  hi", 4 characters.
  txtSearch[Index + 1]->setSelection(1, txtSearch[Index + 1]->text().size() - 1);
  gAutoRowBusy = false;
}

void frmSearchAdvancedOptions::cmdExplainLogic_Click() {
  platform::MsgBox(BuildSearchText(), platform::Buttons::OK);
}

void frmSearchAdvancedOptions::cmdOK_Click() {
  for (int i = 0; i < kRows; ++i) {
    // Only rows shown are checked, and blanks count as text.
    if (txtSearch[i]->isHidden() || !txtSearch[i]->text().isEmpty()) continue;
    platform::MsgBox("Enter text to " + fromQString(cmbContain[i]->currentText()) +
                         "\r\nbefore adding another search criteria",
                     platform::Buttons::OK, "Enter some text", platform::Icon::Information);
    // These blanks are not a finished word: no next row for them.
    gAutoRowBusy = true;
    // With the guard on row i, txtSearch_Change returns early even though "  " ends with a blank,
    // so no row opens.
    gAutoRowIndex = i;
    setTextAndInsert(i, " ", " ");
    gAutoRowBusy = false;
    // The window stays open; a second OK finds "  " there and accepts.
    return;
  }
  gAdvancedSearchText = BuildSearchText();
  accept();
}
