/*
 * Builds the event dialog and moves one element of gEvents into and out of it. The constructor
 * lays out a folded left part (identifier, date, time, details and reminder) and a hidden right
 * part holding the further fields and two lists. It connects the buttons and the reminder box,
 * then calls Form_Load, which fills the widgets from CurrentEvent. cmdOK_Click copies the editable
 * widgets into an EditedEvent and lets SaveEditedEvent write it; the outcome decides whether the
 * dialog stays open, is rejected or is accepted. reject clears gEventSaved and sets gCancelled, so
 * Cancel, Escape and a save with no event leave the same flags.
 */
#include "frm_edit_event.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "event_editing.h"
#include "foundation/program_log.h"
#include "platform/dialogs.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_dates.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "users/cuser.h"  // gCancelled

namespace {

// Window sizes in twips, which twips() converts: the folded width holds the left part only, and
// the unfolded width also holds the further fields.
constexpr int kFoldedWidth = 4085;
constexpr int kUnfoldedWidth = 9000;
constexpr int kHeight = 3695;
constexpr char kUnfold[] = "Details >>";
constexpr char kFold[] = "Details <<";
// The character code that eventFilter passes to txtDetails_KeyPress for Enter.
constexpr int kEnter = 13;

// Shown in lstReference only; nothing in this window stores a choice from it.
const char* const kReferences[] = {"PCFile",  "Programming", "PIM",          "Research",
                                   "Sales",   "Admin",       "Distribution", "Personal",
                                   "General", "House",       "Car"};
const char* const kActions[] = {"View",    "Edit",  "Phone", "Email",
                                "Website", "Visit", "Work",  "Idea"};

QLineEdit* textBox(const char* name) { return named(new QLineEdit, name); }

}  // namespace

frmEditEvent::frmEditEvent(QWidget* parent)
    : QDialog(parent),
      lblID(named(new QLabel, "lblID")),
      dtPickDate(datePicker("dtPickDate", "dd-MMM-yyyy")),
      dtPickTime(timePicker("dtPickTime")),
      txtDetails(named(new QTextEdit, "txtDetails")),
      txtLength(textBox("txtLength")),
      txtContact(textBox("txtContact")),
      txtURL(textBox("txtURL")),
      txtJobToDo(textBox("txtJobToDo")),
      txtActionToPerform(textBox("txtActionToPerform")),
      txtStatus(textBox("txtStatus")),
      cmbPriority(named(new QComboBox, "cmbPriority")),
      txtReference(textBox("txtReference")),
      cmbAction(named(new QComboBox, "cmbAction")),
      lstReference(named(new QListWidget, "lstReference")),
      lstProducts(named(new QListWidget, "lstProducts")),
      chkRemind(named(new QCheckBox("Remind Me on"), "chkRemind")),
      DTPicker1(datePicker("DTPicker1", "dd-MMM-yyyy")),
      DTPicker2(timePicker("DTPicker2")),
      cmdDetails(named(new QPushButton(kUnfold), "cmdDetails")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")),
      moreDetails_(new QWidget) {
  setObjectName("frmEditEvent");
  setWindowTitle("Edit Diary Event");
  cmdOK->setDefault(true);  // Enter in a box is OK
  txtDetails->setAcceptRichText(false);
  // QTextEdit takes Enter itself as a new line, so the filter is needed to turn Enter into a save.
  txtDetails->installEventFilter(this);
  cmbPriority->setEditable(true);
  cmbPriority->setInsertPolicy(QComboBox::NoInsert);  // typed, never a list
  // Shown only: OK does not store them.
  txtReference->setReadOnly(true);
  cmbAction->setEditable(true);
  // Disabled, so the event's Action is shown and cannot be changed.
  cmbAction->setEnabled(false);

  auto* id = new QHBoxLayout;
  id->addWidget(new QLabel("ID#"));
  id->addWidget(lblID, 1);
  auto* folded = new QGridLayout;
  folded->addLayout(id, 0, 0, 1, 2);
  folded->addWidget(dtPickDate, 1, 0);
  folded->addWidget(dtPickTime, 1, 1);
  folded->addWidget(txtDetails, 2, 0, 1, 2);
  folded->addWidget(chkRemind, 3, 0, 1, 2);
  folded->addWidget(DTPicker1, 4, 0);
  folded->addWidget(DTPicker2, 4, 1);
  folded->setRowStretch(2, 1);
  folded->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdDetails);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* left = new QVBoxLayout;
  left->addLayout(folded, 1);
  left->addLayout(buttons);

  auto* fields = new QGridLayout;
  int row = 0;
  // Each field gets its caption in the row above it. A call for column 1 moves down two rows, so
  // calls must alternate column 0 then column 1.
  auto add = [&](const char* caption, QWidget* field, int column) {
    fields->addWidget(new QLabel(caption), row, column);
    fields->addWidget(field, row + 1, column);
    if (column == 1) row += 2;
  };
  add("Length", txtLength, 0);
  add("ContactID", txtContact, 1);
  add("Job to Do ID", txtJobToDo, 0);
  add("Status", txtStatus, 1);
  add("Action to Perform", txtActionToPerform, 0);
  add("Priority", cmbPriority, 1);
  add("Reference", txtReference, 0);
  add("Action (type of event)", cmbAction, 1);
  // The URL spans both columns below the last pair.
  fields->addWidget(new QLabel("Full Filename or website address for this event"), row, 0, 1, 2);
  fields->addWidget(txtURL, row + 1, 0, 1, 2);
  fields->setVerticalSpacing(2);
  auto* lists = new QVBoxLayout;
  lists->addWidget(lstReference);
  lists->addWidget(lstProducts);
  auto* more = new QHBoxLayout(moreDetails_);
  more->setContentsMargins(0, 0, 0, 0);
  more->addLayout(fields, 1);
  more->addLayout(lists);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(left);
  layout->addWidget(moreDetails_, 1);

  // toggled fires for setChecked from code as well as for clicks, so Form_Load and the tests run
  // chkRemind_Click too.
  connect(chkRemind, &QCheckBox::toggled, this, [this] { chkRemind_Click(); });
  connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

void frmEditEvent::Form_Load() {
  programLog().log("Edit form: formload gintcurrentevent = " + std::to_string(gintCurrentEvent), 3);
  txtDetails->clear();
  // The layout is activated after hiding, so the minimum size no longer counts the hidden part
  // before the resize to the folded width.
  moreDetails_->hide();
  layout()->activate();
  cmdDetails->setText(kUnfold);
  resize(twips(kFoldedWidth), twips(kHeight));
  if (gEditingEvent) {
    setWindowTitle("Editing event in Diary");
  } else {
    setWindowTitle("Adding event to Diary");
    // Warns only when adding with a negative index; editing with one just shows empty fields.
    if (gintCurrentEvent < 0)
      platform::MsgBox("Warning - adding event without id being generated - BUG");
  }

  lstReference->clear();
  for (const char* reference : kReferences) lstReference->addItem(reference);
  lstProducts->clear();  // nothing reads it; the maker's other programs are not named here
  // As wide as the longest reference, so that none is cut off.
  const int listWidth = lstReference->sizeHintForColumn(0) + 2 * lstReference->frameWidth() +
                        lstReference->verticalScrollBar()->sizeHint().width() + 4;
  lstReference->setFixedWidth(listWidth);
  lstProducts->setFixedWidth(listWidth);
  cmbAction->clear();
  for (const char* action : kActions) cmbAction->addItem(action);

  // Null when gintCurrentEvent lies outside gEvents.
  const DiaryEvent* event = CurrentEvent();
  if (!event) {
    // Outside the list there is nothing to show, and OK will store nothing.
    chkRemind->setChecked(false);
    setReminderShown(false);
  } else {
    // now is read once, so every fallback below uses the same moment.
    const vb::DateTime now = vb::DateTime::Now();
    lblID->setText(toQString(event->ID));
    dtPickDate->setDate(toQDate(DateOfText(event->DateEvent, now)));
    dtPickTime->setTime(toQTime(TimeOfText(event->TimeEvent, now)));
    txtDetails->setPlainText(toQString(event->Details));
    txtURL->setText(toQString(event->URL));
    txtContact->setText(toQString(event->ContactID));
    txtLength->setText(toQString(event->length));
    txtReference->setText(toQString(event->Reference));
    txtJobToDo->setText(toQString(event->JobToDoID));
    txtActionToPerform->setText(toQString(event->ActionToPerform));
    txtStatus->setText(toQString(event->status));
    cmbPriority->setEditText(toQString(event->Priority));
    cmbAction->setEditText(toQString(event->Action));
    // A reminder counts as set when the first four characters of DateRemind read as a non-zero
    // number. An empty text gives none, while "2003" alone counts and its date falls back to
    // today.
    const bool remind = vb::Val(event->DateRemind.substr(0, 4)) != 0;
    // Ticking fires chkRemind_Click, which writes proposed values; the two lines after this
    // overwrite them with the stored reminder, so this order must hold.
    chkRemind->setChecked(remind);
    // Without a reminder, the hidden pickers hold the event's own date and time.
    DTPicker1->setDate(remind ? toQDate(DateOfText(event->DateRemind, now)) : dtPickDate->date());
    DTPicker2->setTime(remind ? toQTime(TimeOfText(event->TimeRemind, now)) : dtPickTime->time());
    setReminderShown(remind);
  }
  programLog().log(
      "Edit form: [exiting] formload gintcurrentevent = " + std::to_string(gintCurrentEvent), 3);
}

// The pickers are only hidden. OK still reads them, but SaveEditedEvent stores them only when the
// box is ticked.
void frmEditEvent::setReminderShown(bool shown) {
  DTPicker1->setVisible(shown);
  DTPicker2->setVisible(shown);
}

void frmEditEvent::chkRemind_Click() {
  // Ticking proposes the event's date and a time 15 minutes earlier, clamped at midnight.
  // Unticking leaves the pickers' values as they were.
  if (chkRemind->isChecked()) {
    DTPicker1->setDate(dtPickDate->date());
    DTPicker2->setTime(toQTime(ProposedReminderTime(fromQTime(dtPickTime->time()))));
  }
  setReminderShown(chkRemind->isChecked());
}

void frmEditEvent::cmdDetails_Click() {
  // The button's text is the only record of whether the window is folded.
  const bool unfold = cmdDetails->text() == kUnfold;
  cmdDetails->setText(unfold ? kFold : kUnfold);
  moreDetails_->setVisible(unfold);
  layout()->activate();  // the window's smallest size follows at once
  // The further fields need a little more than their 9000 twips here.
  resize(std::max(twips(unfold ? kUnfoldedWidth : kFoldedWidth), minimumSizeHint().width()),
         twips(kHeight));
}

void frmEditEvent::txtDetails_KeyPress(int KeyAscii) {
  // Any other character code does nothing.
  if (KeyAscii == kEnter) cmdOK_Click();
}

bool frmEditEvent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtDetails && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Enter is the keypad key and Key_Return the main one.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Shift+Enter breaks the line instead; OK stores each break as a blank.
      if (key->modifiers() & Qt::ShiftModifier)
        txtDetails->textCursor().insertText("\n");
      else
        txtDetails_KeyPress(kEnter);
      // Returning true consumes the key, so QTextEdit does not add a break of its own.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmEditEvent::cmdOK_Click() {
  EditedEvent form;
  form.lblID = fromQString(lblID->text());
  form.date = fromQDate(dtPickDate->date());
  form.time = fromQTime(dtPickTime->time());
  form.details = fromQString(txtDetails->toPlainText());
  form.url = fromQString(txtURL->text());
  form.contact = fromQString(txtContact->text());
  form.length = fromQString(txtLength->text());
  form.jobToDo = fromQString(txtJobToDo->text());
  form.actionToPerform = fromQString(txtActionToPerform->text());
  form.status = fromQString(txtStatus->text());
  // For the editable combo this is the typed text, since the list is empty.
  form.priority = fromQString(cmbPriority->currentText());
  form.remind = chkRemind->isChecked();
  // The pickers are read even when the box is unticked; SaveEditedEvent then ignores them.
  form.remindDate = fromQDate(DTPicker1->date());
  form.remindTime = fromQTime(DTPicker2->time());
  switch (SaveEditedEvent(form)) {
    case SaveOutcome::Refused:
      // SaveEditedEvent has already shown its message, and the dialog stays open so the reminder
      // can be corrected.
      return;
    case SaveOutcome::NoEvent:
      // Goes through reject, so gEventSaved ends false and gCancelled true.
      reject();
      return;
    case SaveOutcome::Saved:
      // gCancelled is cleared before accept, since a previous window may have left it true.
      gCancelled = false;
      accept();
      return;
  }
}

void frmEditEvent::reject() {
  // Cleared on every rejection, including when no event could be found.
  gEventSaved = false;
  gCancelled = true;
  QDialog::reject();
}
