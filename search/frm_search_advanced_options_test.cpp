// The advanced criteria window offscreen: rows, the composed text, the
// automatic next row and its limits.
#include "frm_search_advanced_options.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/dialogs.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "search_state.h"

namespace {

class AdvancedOptionsTest : public ::testing::Test {
 protected:
  // cmdOK_Click writes the shared gAdvancedSearchText, so it is cleared on both ends to keep each
  // test's check to its own window.
  AdvancedOptionsTest() { gAdvancedSearchText.clear(); }
  ~AdvancedOptionsTest() override { gAdvancedSearchText.clear(); }

  // Types text into a row key by key, as a user would.
  static void Type(QLineEdit* box, const std::string& text) {
    // Any character but a blank is sent as Key_A, with the character as its text. Each press
    // changes the text once, so txtSearch_Change runs for every character, as it would for a user.
    for (char c : text) {
      QKeyEvent press(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                      QString(QChar(c)));
      QApplication::sendEvent(box, &press);
    }
  }
  int RowsShown() const {
    int shown = 0;
    // A row counts as shown when its text box is not hidden; showRow hides a row's three widgets
    // together.
    for (QLineEdit* box : window.txtSearch) shown += box->isHidden() ? 0 : 1;
    return shown;
  }
  // The Base colour that cmbContain_Click sets: green for Include, red for Exclude.
  QColor Colour(int row) const { return window.txtSearch[row]->palette().color(QPalette::Base); }

  platform::ScriptedDialogs dialogs;
  // Declared before window, so it exists for the window's whole life. The window's MsgBox calls
  // land in dialogs.messages.
  platform::ScopedDialogs scope{dialogs};
  frmSearchAdvancedOptions window;
};

TEST_F(AdvancedOptionsTest, OpensWithRowZeroOnly) {
  EXPECT_EQ(window.windowTitle(), "Advanced Search Options");
  EXPECT_EQ(RowsShown(), 1);
  // 2355 twips is the height with row 0 alone.
  EXPECT_EQ(window.height(), twips(2355));
  EXPECT_TRUE(window.cmdExplainLogic->isHidden());
  for (int i = 0; i < frmSearchAdvancedOptions::kRows; ++i) {
    EXPECT_EQ(window.cmbANDOR[i]->count(), 3);
    EXPECT_EQ(fromQString(window.cmbANDOR[i]->currentText()), "[thats all]");
    EXPECT_EQ(fromQString(window.cmbContain[i]->currentText()), i == 1 ? "Exclude" : "Include");
    // Hidden rows are coloured too, since Form_Load sets every row's choice.
    EXPECT_EQ(Colour(i), i == 1 ? QColor(255, 192, 192) : QColor(192, 255, 192)) << i;
  }
  EXPECT_EQ(fromQString(window.Label1->text()), "The Search must");
}

TEST_F(AdvancedOptionsTest, ComposesTheRowsShown) {
  window.txtSearch[0]->setText("lunch");
  EXPECT_EQ(window.BuildSearchText(), " +lunch");
  window.cmbANDOR[0]->setCurrentIndex(1);  // AND opens row 1, which starts on Exclude
  EXPECT_FALSE(window.cmdExplainLogic->isHidden());
  // One more row adds 351 twips.
  EXPECT_EQ(window.height(), twips(2355 + 351));
  window.txtSearch[1]->setText("visit");
  // Two blanks before the sign, since " AND " is followed by " -".
  EXPECT_EQ(window.BuildSearchText(), " +lunch AND  -visit");
  window.cmbANDOR[1]->setCurrentIndex(2);
  // Row 2 opened on Include; choosing Exclude turns it red.
  window.cmbContain[2]->setCurrentIndex(1);
  EXPECT_EQ(Colour(2), QColor(255, 192, 192));
  window.txtSearch[2]->setText("dentist");
  EXPECT_EQ(window.BuildSearchText(), " +lunch AND  -visit OR  -dentist");

  window.cmdExplainLogic_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, " +lunch AND  -visit OR  -dentist");

  // [thats all] closes the rows after it.
  window.cmbANDOR[0]->setCurrentIndex(0);
  // Rows 1 and 2 are hidden with their texts kept, so only row 0 is composed.
  EXPECT_EQ(RowsShown(), 1);
  EXPECT_EQ(window.height(), twips(2355));
  EXPECT_EQ(window.BuildSearchText(), " +lunch");

  window.cmdOK_Click();
  // No row shown is empty, so OK accepts at once.
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(gAdvancedSearchText, " +lunch");
}

TEST_F(AdvancedOptionsTest, AFinishedWordOpensTheNextRowOnce) {
  // The trailing blank of "lunch " opens row 1: AND on row 0, Include on row 1, and "   hi" put
  // into it.
  Type(window.txtSearch[0], "lunch ");
  EXPECT_EQ(fromQString(window.txtSearch[0]->text()), "lunch ");
  EXPECT_EQ(fromQString(window.cmbANDOR[0]->currentText()), "AND");
  EXPECT_EQ(fromQString(window.cmbContain[1]->currentText()), "Include");
  EXPECT_EQ(Colour(1), QColor(192, 255, 192));
  EXPECT_EQ(fromQString(window.txtSearch[1]->text()), "   hi");
  // The selection starts after the first blank: position 1, 4 characters.
  EXPECT_EQ(window.txtSearch[1]->selectionStart(), 1);
  EXPECT_EQ(fromQString(window.txtSearch[1]->selectedText()), "  hi");
  // Row 1's text ends in "hi", not a blank, so its own change opens nothing.
  EXPECT_EQ(RowsShown(), 2) << "it never cascades";
  EXPECT_EQ(fromQString(window.cmbANDOR[1]->currentText()), "[thats all]");
  EXPECT_EQ(window.height(), twips(2355 + 351));
  EXPECT_EQ(fromQString(window.txtSearch[0]->toolTip()), " 0");
  // Row 0's trailing blank plus " AND " gives two blanks.
  EXPECT_EQ(window.BuildSearchText(), " +lunch  AND  +   hi");

  // Typing on in row 0 opens nothing more; a word in row 1 opens row 2.
  Type(window.txtSearch[0], "x");
  EXPECT_EQ(RowsShown(), 2);
  // Text set by code runs the same step as typing.
  window.txtSearch[1]->setText("visit ");
  EXPECT_EQ(RowsShown(), 3);
  EXPECT_EQ(fromQString(window.txtSearch[2]->text()), "   hi");
}

TEST_F(AdvancedOptionsTest, AQuoteTurnsTheAutomaticStepOff) {
  Type(window.txtSearch[0], "\"lunch ");
  EXPECT_EQ(RowsShown(), 1);
  EXPECT_EQ(fromQString(window.cmbANDOR[0]->currentText()), "[thats all]");
  // A quote anywhere turns the step off, also one just before the final blank.
  window.txtSearch[0]->setText("lunch\" ");
  EXPECT_EQ(RowsShown(), 1);
}

TEST_F(AdvancedOptionsTest, AnAndAlreadyChosenStillOpensTheNextRow) {
  window.cmbANDOR[0]->setCurrentIndex(1);
  window.cmbANDOR[1]->setCurrentIndex(1);
  // OR on row 0 shows row 1 and hides everything after it, while row 1 still reads AND.
  window.cmbANDOR[0]->setCurrentIndex(2);  // shows row 1 again and closes row 2
  ASSERT_TRUE(window.txtSearch[2]->isHidden());
  ASSERT_EQ(fromQString(window.cmbANDOR[1]->currentText()), "AND");
  // AND is already current on row 1, so select calls cmbANDOR_Click directly and row 2 still
  // opens.
  window.txtSearch[1]->setText("word ");
  EXPECT_FALSE(window.txtSearch[2]->isHidden());
  EXPECT_EQ(fromQString(window.txtSearch[2]->text()), "   hi");
  EXPECT_EQ(RowsShown(), 3);
}

TEST_F(AdvancedOptionsTest, OKWithAnEmptyRowAsksForTextAndStaysOpen) {
  window.txtSearch[0]->setText("lunch");
  window.cmbANDOR[0]->setCurrentIndex(1);
  // Row 1 is shown, empty and started on Exclude, so the message names Exclude.
  window.cmdOK_Click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Enter some text");
  EXPECT_EQ(dialogs.messages[0].text,
            "Enter text to Exclude\r\nbefore adding another search criteria");
  EXPECT_EQ(dialogs.messages[0].icon, platform::Icon::Information);
  // 0 means neither accepted nor rejected.
  EXPECT_EQ(window.result(), 0);
  // The two blanks were put in under the guard.
  EXPECT_EQ(fromQString(window.txtSearch[1]->text()), "  ");
  // Those blanks are no finished word: no row 2.
  EXPECT_EQ(RowsShown(), 2);
  EXPECT_EQ(fromQString(window.cmbANDOR[1]->currentText()), "[thats all]");
  EXPECT_EQ(gAdvancedSearchText, "");

  // The blanks count as text, so the second OK accepts.
  window.cmdOK_Click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(gAdvancedSearchText, " +lunch AND  -  ");
}

TEST_F(AdvancedOptionsTest, RowTwentyHasNoNextRow) {
  // OR on rows 0 to 19 opens all 21 rows.
  for (int i = 0; i < 20; ++i) window.cmbANDOR[i]->setCurrentIndex(2);
  EXPECT_EQ(RowsShown(), 21);
  EXPECT_EQ(window.height(), twips(2355 + 351 * 20));
  // The last row can't join a next one: its AND is undone to [thats all], with nothing left to
  // hide.
  window.cmbANDOR[20]->setCurrentIndex(1);
  EXPECT_EQ(fromQString(window.cmbANDOR[20]->currentText()), "[thats all]");
  EXPECT_EQ(RowsShown(), 21);
  EXPECT_EQ(window.height(), twips(2355 + 351 * 20));
  // A finished word in the last row opens nothing either.
  Type(window.txtSearch[20], "last ");
  EXPECT_EQ(fromQString(window.txtSearch[20]->text()), "last ");
  EXPECT_EQ(fromQString(window.cmbANDOR[20]->currentText()), "[thats all]");
  EXPECT_EQ(RowsShown(), 21);
}

TEST_F(AdvancedOptionsTest, CancelLeavesTheSearchTextEmpty) {
  window.txtSearch[0]->setText("lunch");
  // Cancel rejects without writing gAdvancedSearchText.
  window.cmdCancel_Click();
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(gAdvancedSearchText, "");
}

}  // namespace
