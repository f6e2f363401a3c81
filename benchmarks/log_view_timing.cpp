// The Monitor's log-file viewer timed on generated logs, for
// log_view_benchmark.sh, which times grep over the same files in the same run.
//
//   log_view_timing generate <folder>   writes big.log (100 MB) and twenty/ (20 x 5 MB)
//   log_view_timing today <folder> <file>
//   log_view_timing all <folder>
//   log_view_timing contents <folder> <file>
//   log_view_timing plain <file>         a bare setPlainText of the file's text
//   log_view_timing todaytext <file>     today's lines as the view has them, to stdout
//
// Each timing prints the seconds of the best of three runs. The views are
// timed through the viewer's own handler in an offscreen window, the text put
// into its box included.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "monitor/frm_log_view.h"
#include "monitor/log_views.h"
#include "platform/vbruntime.h"
#include "qtplatform/qt_text.h"

namespace {

constexpr int kRuns = 3;
constexpr int kDays = 30;  // a log's lines spread over this many days, today's last

// Lines as the program log module writes them, over the last kDays days.
void writeLog(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  const std::time_t now = std::time(nullptr);
  const std::size_t lines = bytes / 100;
  std::string line;
  for (std::size_t i = 0; i < lines; ++i) {
    const int daysAgo = kDays - 1 - static_cast<int>(i * kDays / lines);
    vb::DateTime when = vb::DateTime::FromTime(now - daysAgo * 86400);
    const int second = static_cast<int>(i % 86400);
    when.hour = second / 3600;
    when.minute = second / 60 % 60;
    when.second = second % 60;
    line = vb::Format(when, "yyyymmdd,hh:mm:ss") + ",Monitor,operator,OFFICE-PC,";
    line +=
        "SafeKill - Successfully Deleted /srv/netdata/users/Ann/REQUEST.TXT " + std::to_string(i);
    line.resize(98, ' ');
    out << line << "\r\n";
  }
}

// The best of kRuns runs; prepare runs before each, outside the time.
double seconds(
    const std::function<void()>& run, const std::function<void()>& prepare = [] {}) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The viewer on folder with file selected and view chosen, showing something
// small meanwhile, so that a run does not pay for clearing an earlier one.
double timeView(const std::string& folder, const std::string& file, int view) {
  frmLogView viewer;
  viewer.setAttribute(Qt::WA_DeleteOnClose, false);
  viewer.setFolder(folder);
  viewer.optView[kFirstLines]->setChecked(true);
  if (!file.empty()) {
    const auto found = viewer.fileLogs->findItems(QString::fromStdString(file), Qt::MatchExactly);
    if (found.isEmpty()) return -1;
    viewer.fileLogs->setCurrentItem(found[0]);
  }
  return seconds(
      [&] {
        viewer.optView[view]->setChecked(true);
        viewer.optView_Click(view);
        QCoreApplication::processEvents();
      },
      [&] {
        viewer.optView[kFirstLines]->setChecked(true);
        viewer.optView_Click(kFirstLines);
        QCoreApplication::processEvents();
      });
}

double timePlain(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QString text = toQString(bytes);
  return seconds([&] {
    QPlainTextEdit box;
    box.setReadOnly(true);
    box.setUndoRedoEnabled(false);
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setPlainText(text);
    QCoreApplication::processEvents();
  });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) {
    const std::string folder = argv[2];
    std::filesystem::create_directories(folder + "/twenty");
    writeLog(folder + "/big.log", 100'000'000);
    for (int i = 1; i <= 20; ++i)
      writeLog(folder + "/twenty/log" + std::to_string(i) + ".log", 5'000'000);
    return 0;
  }
  if (mode == "todaytext" && argc == 3) {
    const std::string text = todaysEntries(argv[2], todaysKey(vb::DateTime::Now()));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  double result = -1;
  if (mode == "today" && argc == 4) result = timeView(argv[2], argv[3], kTodaysEntries);
  if (mode == "all" && argc == 3) result = timeView(argv[2], "", kAllTodaysEntries);
  if (mode == "contents" && argc == 4) result = timeView(argv[2], argv[3], kViewContents);
  if (mode == "plain" && argc == 3) result = timePlain(argv[2]);
  if (result < 0) {
    std::fputs("usage: log_view_timing generate|today|all|contents|plain|todaytext ...\n", stderr);
    return 2;
  }
  std::printf("%.3f\n", result);
  return 0;
}
