/*
 * A modal Qt dialog for editing one user's details. The constructor builds the widgets, lays them
 * out and connects each button to its handler. Fill copies a UserEditForm into the widgets and
 * ReadInto copies them back. installUserEditWindow registers a callback that creates the window,
 * fills it, runs it with exec and reads it back only when it was accepted, setting gCancelled
 * either way. OK accepts only when the two password boxes match; every other way out goes through
 * reject, which sets gCancelled to true.
 */
#include "frm_edit_user.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "platform/dialogs.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"

namespace {

QLineEdit* textBox(const char* name) { return named(new QLineEdit, name); }

// Changes only the Base role, the background of the editable area, on a copy of the widget's
// palette, then sets the copy back so that the change takes effect.
void paint(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  widget->setPalette(palette);
}

// The grey used to dim the path boxes that the chosen side does not use.
const QColor kLightGrey(192, 192, 192);

}  // namespace

frmEditUser::frmEditUser(QWidget* parent)
    : QDialog(parent),
      lblName(named(new QLabel("Name"), "lblName")),
      txtDisplayName(textBox("txtDisplayName")),
      txtLogonName(textBox("txtLogonName")),
      txtPassword(textBox("txtPassword")),
      txtConfirm(textBox("txtConfirm")),
      txtPathLocal(textBox("txtPathLocal")),
      txtUsersNetPath(textBox("txtUsersNetPath")),
      txtServerPath(textBox("txtServerPath")),
      txtPhysical(textBox("txtPhysical")),
      txtComments(named(new QTextEdit, "txtComments")),
      txtRealName(textBox("txtRealName")),
      txtJobTitle(textBox("txtJobTitle")),
      txtPCname(textBox("txtPCname")),
      txtPCSpeed(textBox("txtPCSpeed")),
      txtPhone(textBox("txtPhone")),
      txtEmail(textBox("txtEmail")),
      cmdDefaultPaths(named(new QPushButton("Defaults"), "cmdDefaultPaths")),
      Command1(named(new QPushButton("CLIENTS DETAILS"), "Command1")),
      cmdServer(named(new QPushButton("What the Server sees"), "cmdServer")),
      lvGroups(named(new QListWidget, "lvGroups")),
      chkActivated(named(new QCheckBox("Is Active"), "chkActivated")),
      chkMeetings(named(new QCheckBox("Can book meetings"), "chkMeetings")),
      chkTasks(named(new QCheckBox("Can assign tasks"), "chkTasks")),
      chkSendMessage(named(new QCheckBox("Can send messages"), "chkSendMessage")),
      chkAdmin(named(new QCheckBox("Has Admin rights"), "chkAdmin")),
      cmdOK(named(new QPushButton("OK"), "cmdOK")),
      cmdCancel(named(new QPushButton("Cancel"), "cmdCancel")) {
  setObjectName("frmEditUser");
  setWindowTitle("Form1");
  lblName->setFont(QFont("Arial Narrow", 14));
  // Both password boxes show masked characters.
  txtPassword->setEchoMode(QLineEdit::Password);
  txtConfirm->setEchoMode(QLineEdit::Password);
  // Physical Location starts as "Office" until Fill overwrites it.
  txtPhysical->setText("Office");
  // Plain text only, so pasted formatting is dropped and toPlainText returns just the typed text.
  txtComments->setAcceptRichText(false);

  auto* fields = new QGridLayout;
  int row = 0;
  // Puts the caption in column 0 and the field in column 1 of the current row, then moves to the
  // next row, so rows follow the order of the calls. row is captured by reference so that each
  // call advances it.
  auto add = [&](const char* caption, QWidget* field) {
    fields->addWidget(new QLabel(caption), row, 0);
    fields->addWidget(field, row++, 1);
  };
  add("Display Name", txtDisplayName);
  add("Logon Name", txtLogonName);
  add("Password", txtPassword);
  add("Confirm", txtConfirm);
  add("Clients Local Path", txtPathLocal);
  add("Clients Network Path", txtUsersNetPath);
  add("SERVER Path", txtServerPath);
  add("Physical Location", txtPhysical);
  add("Real Name", txtRealName);
  add("Job Title", txtJobTitle);
  add("PC Name", txtPCname);
  add("Timeout", txtPCSpeed);
  add("Contact Phone", txtPhone);
  add("Email Address", txtEmail);

  auto* pathButtons = new QHBoxLayout;
  pathButtons->addWidget(cmdDefaultPaths);
  pathButtons->addWidget(Command1);
  pathButtons->addWidget(cmdServer);

  auto* rights = new QVBoxLayout;
  rights->addWidget(new QLabel("Groups"));
  rights->addWidget(lvGroups);
  for (QCheckBox* box : {chkActivated, chkMeetings, chkTasks, chkSendMessage, chkAdmin})
    rights->addWidget(box);

  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(lblName);
  left->addLayout(fields);
  left->addLayout(pathButtons);
  // The fields side gets two parts of the width and the groups and rights side one part.
  top->addLayout(left, 2);
  top->addLayout(rights, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(new QLabel("Comments"));
  // Stretch 1 gives the comments box all spare height, so it grows with the window without code in
  // Form_Resize.
  layout->addWidget(txtComments, 1);
  layout->addLayout(buttons);
  resize(twips(9600), twips(8400));

  // Each edit of the display name is copied to the large heading label.
  connect(txtDisplayName, &QLineEdit::textChanged, this, [this] { txtDisplayName_Change(); });
  connect(cmdDefaultPaths, &QPushButton::clicked, this, [this] { cmdDefaultPaths_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(cmdServer, &QPushButton::clicked, this, [this] { cmdServer_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmEditUser::Fill(const UserEditForm& form) {
  txtDisplayName->setText(toQString(form.txtDisplayName));
  txtPathLocal->setText(toQString(form.txtPathLocal));
  txtUsersNetPath->setText(toQString(form.txtUsersNetPath));
  txtLogonName->setText(toQString(form.txtLogonName));
  txtPassword->setText(toQString(form.txtPassword));
  txtConfirm->setText(toQString(form.txtConfirm));
  txtServerPath->setText(toQString(form.txtServerPath));
  txtComments->setPlainText(toQString(form.txtComments));
  txtPhysical->setText(toQString(form.txtPhysical));
  // Cleared first so that a second Fill does not add to the groups of the first one.
  lvGroups->clear();
  for (const auto& [name, ticked] : form.lvGroups) {
    auto* item = new QListWidgetItem(toQString(name), lvGroups);
    // Each group becomes a check box item, ticked as the form says.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  txtRealName->setText(toQString(form.txtRealName));
  txtJobTitle->setText(toQString(form.txtJobTitle));
  txtPCname->setText(toQString(form.txtPCname));
  txtPhone->setText(toQString(form.txtPhone));
  txtEmail->setText(toQString(form.txtEmail));
  txtPCSpeed->setText(toQString(form.txtPCSpeed));
  chkActivated->setChecked(form.chkActivated);
  chkMeetings->setChecked(form.chkMeetings);
  chkTasks->setChecked(form.chkTasks);
  chkSendMessage->setChecked(form.chkSendMessage);
  chkAdmin->setChecked(form.chkAdmin);
}

void frmEditUser::ReadInto(UserEditForm& form) const {
  form.txtDisplayName = fromQString(txtDisplayName->text());
  form.txtPathLocal = fromQString(txtPathLocal->text());
  form.txtUsersNetPath = fromQString(txtUsersNetPath->text());
  form.txtLogonName = fromQString(txtLogonName->text());
  form.txtPassword = fromQString(txtPassword->text());
  form.txtConfirm = fromQString(txtConfirm->text());
  form.txtServerPath = fromQString(txtServerPath->text());
  form.txtComments = fromQString(txtComments->toPlainText());
  form.txtPhysical = fromQString(txtPhysical->text());
  // The groups are read back in list order with their ticks and replace what the form held.
  form.lvGroups.clear();
  for (int i = 0; i < lvGroups->count(); ++i)
    form.lvGroups.push_back(
        {fromQString(lvGroups->item(i)->text()), lvGroups->item(i)->checkState() == Qt::Checked});
  form.txtRealName = fromQString(txtRealName->text());
  form.txtJobTitle = fromQString(txtJobTitle->text());
  form.txtPCname = fromQString(txtPCname->text());
  form.txtPhone = fromQString(txtPhone->text());
  form.txtEmail = fromQString(txtEmail->text());
  form.txtPCSpeed = fromQString(txtPCSpeed->text());
  form.chkActivated = chkActivated->isChecked();
  form.chkMeetings = chkMeetings->isChecked();
  form.chkTasks = chkTasks->isChecked();
  form.chkSendMessage = chkSendMessage->isChecked();
  form.chkAdmin = chkAdmin->isChecked();
}

void frmEditUser::txtDisplayName_Change() { lblName->setText(txtDisplayName->text()); }

// Fills the three path boxes from the server settings. The local path is used as stored. The
// server path and network path are the users folder and the clients network path, each joined with
// the display name as it reads at the moment of the click.
void frmEditUser::cmdDefaultPaths_Click() {
  const std::string ini = serverini::path();
  const std::string name = fromQString(txtDisplayName->text());
  txtPathLocal->setText(
      toQString(ReadIniValue(ini, serverini::kClient, serverini::kDefaultLocalPath)));
  txtServerPath->setText(toQString(
      joinFolderAndName(ReadIniValue(ini, serverini::kNetwork, serverini::kUserPath), name)));
  txtUsersNetPath->setText(toQString(joinFolderAndName(
      ReadIniValue(ini, serverini::kClient, serverini::kDefaultClientsNetworkPath), name)));
}

// Shows the server path white and the two client paths grey; Command1_Click does the reverse.
void frmEditUser::cmdServer_Click() {
  paint(txtServerPath, Qt::white);
  paint(txtUsersNetPath, kLightGrey);
  paint(txtPathLocal, kLightGrey);
}

void frmEditUser::Command1_Click() {
  paint(txtServerPath, kLightGrey);
  paint(txtUsersNetPath, Qt::white);
  paint(txtPathLocal, Qt::white);
}

void frmEditUser::Form_Resize() {
  // The comments box is in the window's layout, which grows it with the window.
}

void frmEditUser::cmdOK_Click() {
  // A mismatch keeps the dialog open with a message and leaves both password boxes as typed.
  if (txtConfirm->text() != txtPassword->text()) {
    platform::MsgBox("You need to confirm the password");
    return;
  }
  gCancelled = false;
  accept();
}

void frmEditUser::cmdCancel_Click() { reject(); }

void frmEditUser::reject() {
  // gCancelled is set before QDialog::reject closes the dialog.
  gCancelled = true;
  QDialog::reject();
}

void frmEditUser::resizeEvent(QResizeEvent* event) {
  // The base handler runs first, then Form_Resize.
  QDialog::resizeEvent(event);
  Form_Resize();
}

void installUserEditWindow() {
  setUserEditWindow([](UserEditForm& form) {
    // A new window is built for each edit. exec blocks until OK accepts or reject runs. gCancelled
    // is set again from exec's result, and ReadInto runs only on accept, so a cancelled edit
    // leaves the form unchanged.
    frmEditUser window;
    window.Fill(form);
    gCancelled = window.exec() != QDialog::Accepted;
    if (!gCancelled) window.ReadInto(form);
  });
}
