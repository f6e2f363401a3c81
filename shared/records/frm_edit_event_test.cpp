// The event window offscreen, driven through its handlers with scripted
// answers to its boxes.
#include "records/frm_edit_event.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "foundation/test_support.h"
#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "qtplatform/qt_dates.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "records/event_editing.h"
#include "records/mod_diary.h"
#include "users/cuser.h"

namespace {

using testing_support::ReadFile;

// Every field gets a distinct value, so a field copied into the wrong place shows up. Reference
// and Action are filled so tests can check that OK leaves them alone.
DiaryEvent Event(const std::string& date, const std::string& time) {
  DiaryEvent event;
  event.ID = "D" + date + "0007";
  event.DateEvent = date;
  event.TimeEvent = time;
  event.Reference = "Meeting";
  event.Action = "Meeting ann bob";
  event.Details = "Budget review";
  event.length = "45";
  event.ContactID = "C17";
  event.URL = "Room 4";
  event.JobToDoID = "J9";
  event.Priority = "High";
  event.status = "Open";
  event.ActionToPerform = "Send notes";
  return event;
}

std::string Text(const QString& text) { return fromQString(text); }

// Each test starts with one event at index 0, being edited, with both flags cleared. The
// destructor empties the list and the data path, so no state reaches the next test.
class EditEventTest : public ::testing::Test {
 protected:
  EditEventTest() {
    gEvents = {Event("20030821", "0930")};
    gintCurrentEvent = 0;
    gEditingEvent = true;
    gEventSaved = false;
    gCancelled = false;
    // Points the month data files into the temporary folder, so a new identifier creates its file
    // there.
    gDiaryDataPath = folder.path();
  }
  ~EditEventTest() override {
    gEvents.clear();
    gDiaryDataPath.clear();
  }

  void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sent directly to the widget, so the dialog's eventFilter sees it as it would see a typed
    // key.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& message : dialogs.messages) texts.push_back(message.text);
    return texts;
  }

  testing_support::TempFolder folder;
  // ScriptedDialogs records the text of each MsgBox, and the scope installs it for the fixture's
  // lifetime so no box waits for a click.
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  // Captures the program log lines that Form_Load writes.
  RecordingLog log;
};

TEST_F(EditEventTest, LoadsTheEventFolded) {
  // Level 3 is the level of Form_Load's two log lines, so both are recorded.
  ScopedLogLevel level(3);
  gEvents[0].DateRemind = "20030821";
  gEvents[0].TimeRemind = "0900";
  frmEditEvent window;
  EXPECT_EQ(window.windowTitle(), "Editing event in Diary");
  EXPECT_EQ(Text(window.lblID->text()), "D200308210007");
  EXPECT_EQ(window.dtPickDate->date(), QDate(2003, 8, 21));
  EXPECT_EQ(window.dtPickTime->time(), QTime(9, 30));
  EXPECT_EQ(Text(window.txtDetails->toPlainText()), "Budget review");
  EXPECT_EQ(Text(window.txtReference->text()), "Meeting");
  EXPECT_EQ(Text(window.cmbAction->currentText()), "Meeting ann bob");
  EXPECT_EQ(Text(window.cmbPriority->currentText()), "High");
  EXPECT_EQ(Text(window.txtLength->text() + window.txtContact->text() + window.txtURL->text() +
                 window.txtJobToDo->text() + window.txtStatus->text() +
                 window.txtActionToPerform->text()),
            "45C17Room 4J9OpenSend notes");
  EXPECT_TRUE(window.chkRemind->isChecked());
  // The window is never shown here, so isHidden tells whether the picker was hidden explicitly.
  EXPECT_FALSE(window.DTPicker1->isHidden());
  EXPECT_EQ(window.DTPicker2->time(), QTime(9, 0));

  EXPECT_EQ(window.lstReference->count(), 11);
  EXPECT_EQ(Text(window.lstReference->item(10)->text()), "Car");
  EXPECT_EQ(window.lstProducts->count(), 0);
  EXPECT_EQ(window.cmbAction->count(), 8);
  // Priority is typed, never picked, so its list stays empty.
  EXPECT_EQ(window.cmbPriority->count(), 0);
  EXPECT_TRUE(window.cmbPriority->isEditable());
  EXPECT_TRUE(window.txtReference->isReadOnly());
  EXPECT_FALSE(window.cmbAction->isEnabled());

  EXPECT_EQ(window.width(), twips(4085));
  EXPECT_EQ(window.height(), twips(3695));
  EXPECT_EQ(Text(window.cmdDetails->text()), "Details >>");
  // When folded, the URL box is hidden either itself or through the unfolded part that holds it.
  EXPECT_TRUE(window.txtURL->isHidden() || !window.txtURL->isVisibleTo(&window));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"Edit form: formload gintcurrentevent = 0",
                                      "Edit form: [exiting] formload gintcurrentevent = 0"}));
}

TEST_F(EditEventTest, DetailsUnfoldsAndFoldsTheWindow) {
  frmEditEvent window;
  // Shown, so that the widths measured are those of a real window.
  window.show();
  EXPECT_EQ(window.width(), twips(4085));
  EXPECT_EQ(window.height(), twips(3695));
  window.cmdDetails_Click();
  EXPECT_EQ(Text(window.cmdDetails->text()), "Details <<");
  // At least its 9000 twips; wider where the fonts ask for it.
  EXPECT_GE(window.width(), twips(9000));
  // The same formula cmdDetails_Click uses, so wider fonts do not fail the test.
  EXPECT_EQ(window.width(), std::max(twips(9000), window.minimumSizeHint().width()));
  EXPECT_EQ(window.height(), twips(3695));
  EXPECT_TRUE(window.txtURL->isVisibleTo(&window));
  window.cmdDetails_Click();
  EXPECT_EQ(Text(window.cmdDetails->text()), "Details >>");
  EXPECT_EQ(window.width(), twips(4085));
  EXPECT_FALSE(window.txtURL->isVisibleTo(&window));
}

TEST_F(EditEventTest, UntickingTheReminderStoresNone) {
  gEvents[0].DateRemind = "20030821";
  gEvents[0].TimeRemind = "0900";
  frmEditEvent window;
  // setChecked fires toggled, which runs chkRemind_Click and hides the pickers.
  window.chkRemind->setChecked(false);
  EXPECT_TRUE(window.DTPicker1->isHidden());
  window.txtDetails->setPlainText("Budget review, moved");
  // Reference and Action are changed in the window, yet the expected event below keeps their old
  // values.
  window.txtReference->setText("edited but shown only");
  window.cmbAction->setEditText("edited too");
  window.cmbPriority->setEditText("Low");
  window.cmdOK_Click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(gEventSaved);
  EXPECT_FALSE(gCancelled);
  DiaryEvent expected = Event("20030821", "0930");
  expected.Details = "Budget review, moved";
  expected.Priority = "Low";
  EXPECT_EQ(gEvents[0], expected);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EditEventTest, TickingTheReminderProposesAQuarterOfAnHourBefore) {
  struct Case {
    std::string time;
    QTime proposed;
  } cases[] = {{"0930", QTime(9, 15)}, {"0010", QTime(0, 0)}, {"0015", QTime(0, 0)}};
  for (const Case& c : cases) {
    // A fresh list on each pass; gintCurrentEvent stays 0 from the fixture.
    gEvents = {Event("20030821", c.time)};
    frmEditEvent window;
    EXPECT_FALSE(window.chkRemind->isChecked());
    EXPECT_TRUE(window.DTPicker1->isHidden());
    window.chkRemind->setChecked(true);
    EXPECT_FALSE(window.DTPicker1->isHidden());
    EXPECT_EQ(window.DTPicker1->date(), QDate(2003, 8, 21));
    EXPECT_EQ(window.DTPicker2->time(), c.proposed) << c.time;
    window.cmdOK_Click();
    EXPECT_EQ(gEvents[0].DateRemind, "20030821");
    // "HHmm" gives the same four digits as the stored time text.
    EXPECT_EQ(gEvents[0].TimeRemind, Text(c.proposed.toString("HHmm")));
  }
}

TEST_F(EditEventTest, AReminderInAnotherMonthIsRefusedOnlyWhenTicked) {
  gEvents = {Event("20030831", "0930")};
  gEvents[0].DateRemind = "20030901";
  gEvents[0].TimeRemind = "0800";
  frmEditEvent window;
  // The stored reminder loads ticked, and 1 Sep falls in a different month from the 31 Aug event,
  // so OK is refused.
  window.cmdOK_Click();
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "The remind date must be within the same month as the date of the event"});
  // A result of 0 means the dialog was neither accepted nor rejected.
  EXPECT_EQ(window.result(), 0) << "the window stays open";
  EXPECT_FALSE(gEventSaved);
  EXPECT_EQ(gEvents[0].DateRemind, "20030901");

  // Once unticked, the month check is skipped even though the picker still says 1 Sep.
  window.chkRemind->setChecked(false);
  window.DTPicker1->setDate(QDate(2003, 9, 1));
  window.cmdOK_Click();
  // Still the single message from the first attempt.
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(gEvents[0].DateRemind, "");
}

TEST_F(EditEventTest, LineBreaksInTheDetailsAreStoredAsBlanks) {
  frmEditEvent window;
  window.txtDetails->clear();
  for (const char* line : {"first", "second", "third"}) {
    if (!window.txtDetails->toPlainText().isEmpty())
      Press(window.txtDetails, Qt::Key_Return, Qt::ShiftModifier);
    window.txtDetails->insertPlainText(line);
  }
  EXPECT_EQ(Text(window.txtDetails->toPlainText()), "first\nsecond\nthird");
  EXPECT_EQ(window.result(), 0);
  // The pasted text brings a break of its own. Enter then saves, and every break is stored as a
  // blank.
  QApplication::clipboard()->setText(" pasted\nlines");
  window.txtDetails->paste();
  Press(window.txtDetails, Qt::Key_Return);  // Enter saves
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(gEvents[0].Details, "first second third pasted lines");
}

TEST_F(EditEventTest, AnEmptyOrInvalidDateOrTimeLoadsAsTodayOrNow) {
  for (const auto& [date, time] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"2003", "9"}, {"20031345", "2561"}}) {
    gEvents = {Event(date, time)};
    // "2003" reads as a non-zero year, so the reminder is ticked while its date falls back to
    // today.
    gEvents[0].DateRemind = "2003";
    const QDateTime before = QDateTime::currentDateTime();
    frmEditEvent window;
    const QDateTime after = QDateTime::currentDateTime();
    // Comparing with readings taken before and after allows for the date or hour changing while
    // the window loads.
    EXPECT_TRUE(window.dtPickDate->date() == before.date() ||
                window.dtPickDate->date() == after.date());
    const QTime shown = window.dtPickTime->time();
    EXPECT_TRUE(shown.hour() == before.time().hour() || shown.hour() == after.time().hour());
    EXPECT_TRUE(window.chkRemind->isChecked());
    EXPECT_TRUE(window.DTPicker1->date() == before.date() ||
                window.DTPicker1->date() == after.date());
  }
}

TEST_F(EditEventTest, AddingTakesANewIdentifierFromTheMonthsFile) {
  gEditingEvent = false;
  // An empty new element at index 1 for the window to fill.
  gEvents.push_back(DiaryEvent{});
  gintCurrentEvent = 1;
  frmEditEvent window;
  EXPECT_EQ(window.windowTitle(), "Adding event to Diary");
  window.dtPickDate->setDate(QDate(2003, 8, 21));
  window.dtPickTime->setTime(QTime(14, 5));
  window.txtDetails->setPlainText("Dentist");
  window.cmdOK_Click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  // In an empty folder the first identifier for the day ends in 0001, and the month's file
  // D200308.dat is created holding a single line break.
  EXPECT_EQ(gEvents[1].ID, "D200308210001");
  EXPECT_EQ(gEvents[1].DateEvent, "20030821");
  EXPECT_EQ(gEvents[1].TimeEvent, "1405");
  EXPECT_EQ(gEvents[1].Details, "Dentist");
  EXPECT_EQ(ReadFile(folder / "D200308.dat"), "\r\n");
  // The other element is left untouched.
  EXPECT_EQ(gEvents[0], Event("20030821", "0930"));
}

TEST_F(EditEventTest, AnEmptyIdentifierWhileEditingIsReportedAndSaved) {
  gEvents[0].ID = "";
  frmEditEvent window;
  window.cmdOK_Click();
  EXPECT_EQ(Shown(), std::vector<std::string>{"ID missing ?"});
  EXPECT_EQ(window.result(), QDialog::Accepted);
  // The empty identifier is stored as it is, after the message.
  EXPECT_EQ(gEvents[0].ID, "");
  EXPECT_TRUE(gEventSaved);
}

TEST_F(EditEventTest, AnIndexOutsideTheListLoadsAndStoresNothing) {
  struct Case {
    std::int16_t index;
    bool editing;
    std::vector<std::string> atLoad;
  } cases[] = {
      {1, true, {}},
      {1, false, {}},
      {-1, false, {"Warning - adding event without id being generated - BUG"}},
      {-1, true, {}},
  };
  // Index 1 is outside a one-element list just as -1 is. Only -1 while adding warns at load.
  for (const Case& c : cases) {
    dialogs.messages.clear();
    gintCurrentEvent = c.index;
    gEditingEvent = c.editing;
    gCancelled = false;
    frmEditEvent window;
    EXPECT_EQ(Shown(), c.atLoad) << c.index;
    EXPECT_EQ(Text(window.lblID->text()), "");
    EXPECT_EQ(Text(window.txtDetails->toPlainText()), "");
    window.txtDetails->setPlainText("typed");
    window.cmdOK_Click();
    // "Error " comes at OK, after any load warning.
    EXPECT_EQ(dialogs.messages.back().text, "Error ");
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(gEventSaved);
    EXPECT_TRUE(gCancelled);
    EXPECT_EQ(gEvents, std::vector<DiaryEvent>{Event("20030821", "0930")});
  }
  // SaveEditedEvent returns NoEvent before an identifier is made, so no data file is created.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no data file for a new ID";
}

TEST_F(EditEventTest, CancelLeavesTheEventAsItWas) {
  frmEditEvent window;
  window.txtDetails->setPlainText("changed");
  // Cancel goes through reject, just as a save with no event does.
  window.cmdCancel_Click();
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_FALSE(gEventSaved);
  EXPECT_TRUE(gCancelled);
  EXPECT_EQ(gEvents[0], Event("20030821", "0930"));
}

}  // namespace
