/*
 * Builds the search worker's about window and shows it in one of two ways. ShowModal, for a start
 * by hand, blocks until OK closes the window. ShowWhileSearching, for a start by the server, hides
 * OK, greys TEST, shows the window and returns at once. Both call Form_Load first to fill the
 * version and usage labels, and TEST opens the power-search window modally over this one.
 */
#include "frm_gatherer_about.h"

#include <QStyle>

#include "foundation/sysinfo.h"
#include "frm_orvanta_power_search.h"
#include "platform/events.h"
#include "qtplatform/about_layout.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"

frmGathererAbout::frmGathererAbout()
    : cmdTest_(named(new QPushButton("TEST"), "cmdTest")),
      cmdExit_(named(new QPushButton("OK"), "cmdExit")),
      Label2_(named(new QLabel, "Label2")),
      lblVersion_(named(new QLabel, "lblVersion")),
      Image1_(named(new QLabel, "Image1")),
      Label1_(named(new QLabel("This program is started by the server as a separate program for "
                               "each client request. It searches the master diary data and "
                               "writes the results for the client."),
                    "Label1")) {
  setObjectName("frmGathererAbout");
  setWindowTitle("Gatherer - Server side");
  // The image label shows a standard style icon drawn at 48 by 48 pixels.
  Image1_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(48, 48));
  layOutAboutWindow(this, Image1_, lblVersion_, Label1_, Label2_, {cmdTest_}, cmdExit_);

  connect(cmdTest_, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
  connect(cmdExit_, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmGathererAbout::Form_Load() {
  lblVersion_->setText(toQString(programVersionLabel("Gatherer")));
  Label2_->setText(toQString(UsageText()));
}

void frmGathererAbout::cmdTest_Click() {
  frmOrvantaPowerSearch search(this);
  search.exec();
}

void frmGathererAbout::ShowModal() {
  Form_Load();
  exec();
}

void frmGathererAbout::ShowWhileSearching() {
  Form_Load();
  cmdExit_->hide();
  // The power search belongs to a worker started by hand: opened now it would
  // take over the paths of the search that is running.
  cmdTest_->setEnabled(false);
  show();
  // Runs pending events so the window is drawn before the caller goes on with the search, which
  // would otherwise keep the thread busy.
  platform::DoEvents();
}
