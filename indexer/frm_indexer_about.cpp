/*
 * Builds the indexer's window and drives its two modes. Form_Load shows the version, logs the
 * start and starts the timer. If the timer fires first, timerStart_Timer builds the data-file
 * list, then the keyword list, and closes the window. A left click on the window or either label,
 * or a press on Exit, calls RunManually, which stops the timer and hides the automatic-mode label,
 * leaving the buttons to do the work. A failed data-file list closes the window through EndProgram
 * in either mode, with no box.
 */
#include "frm_indexer_about.h"

#include <QMouseEvent>
#include <QStyle>

#include "foundation/sysinfo.h"
#include "log/modlog.h"
#include "mod_indexer.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "qtplatform/about_layout.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"

namespace {

constexpr int kAutomaticRunDelayMs = 4000;

}  // namespace

// Each control gets an object name, so findChild can reach it by that name.
frmIndexerAbout::frmIndexerAbout()
    : timerStart_(named(new QTimer(this), "timerStart")),
      cmdManual_{named(new QPushButton("Create List of Data Files"), "cmdManual_0"),
                 named(new QPushButton("Create List of Keywords"), "cmdManual_1")},
      cmdExit_(named(new QPushButton("Exit"), "cmdExit")),
      Label2_(named(new QLabel("AUTOMATIC MODE - Click Anywhere for Manual mode"), "Label2")),
      lblVersion_(named(new QLabel, "lblVersion")),
      Image1_(named(new QLabel, "Image1")),
      Label1_(named(new QLabel("This program is used by the server to index data. It is called "
                               "from the server when a new datafile is changed"),
                    "Label1")) {
  setObjectName("frmIndexerAbout");
  setWindowTitle("Indexer - Server side");
  // Only the interval is set here. The timer starts in Form_Load.
  timerStart_->setInterval(kAutomaticRunDelayMs);
  Image1_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
  layOutAboutWindow(this, Image1_, lblVersion_, Label1_, Label2_,
                    {cmdManual_.begin(), cmdManual_.end()}, cmdExit_);

  // A release on either label then passes through eventFilter below.
  Label1_->installEventFilter(this);
  Label2_->installEventFilter(this);
  connect(timerStart_, &QTimer::timeout, this, [this] { timerStart_Timer(); });
  for (int index = 0; index < 2; ++index)
    connect(cmdManual_[index], &QPushButton::clicked, this,
            [this, index] { cmdManual_Click(index); });
  // pressed comes before clicked, so RunManually stops the automatic run before Exit closes the
  // window.
  connect(cmdExit_, &QPushButton::pressed, this, [this] { cmdExit_MouseDown(); });
  connect(cmdExit_, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmIndexerAbout::Form_Load() {
  lblVersion_->setText(toQString(programVersionLabel("Indexer")));
  logMessage("Indexer started", 0);
  timerStart_->start();
}

void frmIndexerAbout::timerStart_Timer() {
  // Stopped first so a repeating tick cannot start a second run while DoEvents lets events
  // through.
  timerStart_->stop();
  if (!CreateListofDataFiles()) {
    EndProgram();
    return;
  }
  platform::DoEvents();
  CreateListofKeywords();
  platform::DoEvents();
  EndProgram();
}

void frmIndexerAbout::RunManually() {
  timerStart_->stop();
  Label2_->hide();
}

void frmIndexerAbout::cmdExit_Click() { close(); }

void frmIndexerAbout::cmdManual_Click(int index) {
  RunManually();
  // On success, button 0 reports gIndexPath in an information box. Button 1 builds the keyword
  // list and always shows the not-implemented box.
  if (index == 0) {
    if (!CreateListofDataFiles()) {
      EndProgram();
      return;
    }
    platform::MsgBox("Finished Creating list of Data Files in \r\n" + gIndexPath,
                     platform::Buttons::OK, "Diary Indexing", platform::Icon::Information);
  } else if (index == 1) {
    CreateListofKeywords();
    platform::MsgBox("Not Yet Implemented - create keyword list " + gKeywordIndexPath);
  }
}

void frmIndexerAbout::EndProgram() {
  timerStart_->stop();
  close();
}

void frmIndexerAbout::mouseReleaseEvent(QMouseEvent* event) {
  // A left release on the dialog's own area switches to manual mode. The event still goes on to
  // QDialog.
  if (event->button() == Qt::LeftButton) Form_Click();
  QDialog::mouseReleaseEvent(event);
}

bool frmIndexerAbout::eventFilter(QObject* watched, QEvent* event) {
  // Left releases on the two labels are consumed by returning true. Every other event goes to the
  // base filter.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label1_) {
      Label1_Click();
      return true;
    }
    if (watched == Label2_) {
      Label2_Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
