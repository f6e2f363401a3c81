#include "frm_orvanta_server.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cdiaryserver.h"
#include "foundation/window_utils.h"
#include "qtplatform/qt_text.h"
#include "server_startup.h"
#include "server_state.h"

namespace {

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

frmOrvantaServer::frmOrvantaServer()
    : lblInfo_(named(new QLabel("Welcome to Quillmoor Softwares Orvanta Server"), "lblInfo")),
      Label2_(named(new QLabel(" List of Users"), "Label2")),
      lstUsers_(named(new QListWidget, "lstUsers")),
      lstLog_(named(new QListWidget, "lstLog")),
      Frame1_(named(new QGroupBox("Statistics"), "Frame1")),
      lblUserInfo_(named(new QLabel, "lblUserInfo")),
      lblCurrent_(named(new QLabel, "lblCurrent")),
      lblNumScans_(named(new QLabel, "lblNumScans")),
      Label1_(named(new QLabel("Niceness"), "Label1")),
      txtNice_(named(new QLineEdit("2000"), "txtNice")),
      chkShowScans_(named(new QCheckBox("Show Timing"), "chkShowScans")),
      timerServer_(named(new QTimer(this), "timerServer")),
      lstLogSink_(lstLog_),
      lstUsersSink_(lstUsers_),
      lblInfoSink_(lblInfo_),
      lblCurrentSink_(lblCurrent_),
      lblNumScansSink_(lblNumScans_),
      lblUserInfoSink_(lblUserInfo_),
      ticks_(*this) {
  setObjectName("frmOrvantaServer");
  setWindowTitle("Orvanta Server");
  txtNice_->setToolTip("Enter a number from 1 (flat out) to 32000 (slooowww)");
  timerServer_->setTimerType(Qt::PreciseTimer);

  auto* statistics = new QVBoxLayout(Frame1_);
  statistics->addWidget(lblUserInfo_);
  statistics->addWidget(lblCurrent_);
  statistics->addWidget(lblNumScans_);

  auto* users = new QVBoxLayout;
  users->addWidget(Label2_);
  users->addWidget(lstUsers_);

  auto* speed = new QHBoxLayout;
  speed->addWidget(Label1_);
  speed->addWidget(txtNice_);
  // The command buttons and check boxes of the window's other commands
  // take their place in this column.
  auto* controls = new QVBoxLayout;
  controls->addWidget(Frame1_);
  controls->addLayout(speed);
  controls->addWidget(chkShowScans_);
  controls->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(users, 1);
  top->addLayout(controls);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(lblInfo_);
  layout->addLayout(top, 1);
  layout->addWidget(lstLog_, 2);
  setCentralWidget(central);
  resize(720, 560);

  connect(timerServer_, &QTimer::timeout, this, [this] { timerServer_Timer(); });
  connect(txtNice_, &QLineEdit::textChanged, this, [this] { txtNice_Change(); });
}

bool frmOrvantaServer::Form_Load() {
  show();
  return StartServer(*this);
}

void frmOrvantaServer::HaltServer() {
  if (gDiaryServer) gDiaryServer->Halt();
  RemoveTrayIcon();
  ending_ = true;
  close();
}

std::string frmOrvantaServer::txtNice() const { return fromQString(txtNice_->text()); }

void frmOrvantaServer::setTxtNice(const std::string& text) {
  const QString value = toQString(text);
  // The same text raises no change, but the timer must still follow it.
  if (txtNice_->text() == value)
    txtNice_Change();
  else
    txtNice_->setText(value);
}

void frmOrvantaServer::setTimerEnabled(bool enabled) {
  if (enabled)
    timerServer_->start();
  else
    timerServer_->stop();
}

void frmOrvantaServer::setCaption(const std::string& caption) {
  setWindowTitle(toQString(caption));
}

void frmOrvantaServer::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  event->ignore();
  showMinimized();
}
