/*
 * Builds the diary's main window with two labels above a headerless task list and a status bar,
 * and ends the program. ShutdownDiary writes the frame's position and size, converted to twips at
 * 15 per pixel, into the display section of the server ini file unless the window is minimised. It
 * then calls the function given to setDiaryEnd, or exits with status 0 when none is set.
 * GetBeginningDate forwards to the free function, so the window follows gViewMode.
 */
#include "frm_diary_main99.h"

#include <QVBoxLayout>
#include <cstdlib>

#include "event_editing.h"
#include "foundation/server_settings.h"
#include "foundation/settings_access.h"
#include "qtplatform/named.h"

namespace {

// 15 twips per pixel: a 400-pixel width is stored as " 6000".
constexpr int kTwipsPerPixel = 15;

// A function-local static, so the hook is ready before its first use from either setDiaryEnd or
// ShutdownDiary.
std::function<void()>& diaryEnd() {
  static std::function<void()> end;
  return end;
}

}  // namespace

void setDiaryEnd(std::function<void()> end) { diaryEnd() = std::move(end); }

frmDiaryMain99::frmDiaryMain99(QWidget* parent)
    : QMainWindow(parent),
      lstTasks(named(new QTreeWidget, "lstTasks")),
      StatusBar1(named(new QStatusBar, "StatusBar1")),
      Label1(named(new QLabel("Label1"), "Label1")),
      Label2(named(new QLabel("Label2"), "Label2")) {
  setObjectName("frmDiaryMain99");
  lstTasks->setHeaderHidden(true);
  setWindowTitle("Form1");
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(lstTasks, 1);
  setCentralWidget(central);
  setStatusBar(StatusBar1);
  Form_Load();
}

void frmDiaryMain99::ShutdownDiary() {
  // A minimised window skips the writing, but the program still ends below.
  if (!isMinimized()) {
    const QRect frame = frameGeometry();
    const std::string ini = serverini::path();
    // Str's form: a blank before a number that is not negative.
    WriteIniValue("display", "left", vb::Str(frame.x() * kTwipsPerPixel), ini);
    WriteIniValue("display", "top", vb::Str(frame.y() * kTwipsPerPixel), ini);
    WriteIniValue("display", "height", vb::Str(frame.height() * kTwipsPerPixel), ini);
    WriteIniValue("display", "width", vb::Str(frame.width() * kTwipsPerPixel), ini);
  }
  // An empty std::function tests false, so setDiaryEnd(nullptr) brings back the exit.
  if (diaryEnd())
    diaryEnd()();
  else
    std::exit(0);
}

vb::DateTime frmDiaryMain99::GetBeginningDate(const vb::DateTime& date) const {
  return ::GetBeginningDate(date);
}
