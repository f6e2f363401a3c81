/*
 * Builds the version window and runs its actions. The constructor creates the labels, two report
 * lists and two buttons, parents them to the window, places them in twips and connects clicks to
 * the handler methods. Form_Load shows the window and then fills lvIni with the program path and
 * the configured settings, showing any setting that settingExists rejects in red. It then fills
 * lvPrograms with one row per program and sizes the columns. Save writes lvPrograms through
 * programsList_ in its current sort order, a double-click launches the path in a row's sixth
 * column, and every resize stretches the lists to the window's right and bottom edges.
 */
#include "frm_orvanta_info.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <functional>
#include <optional>

#include "cls_list_view.h"
#include "foundation/launcher.h"
#include "foundation/path_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/program.h"
#include "qtplatform/named.h"
#include "qtplatform/qt_text.h"
#include "qtplatform/twips.h"
#include "version_viewer.h"

namespace {

// The colour for a setting that settingExists rejects, and for the address once it has been
// opened.
const QColor kRed(255, 0, 0);
// The margin the lists keep to the window's right and bottom edges, in twips.
constexpr int kMargin = 50;

// A label that answers a click.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Stays empty until the window's constructor assigns it; a release with no handler does nothing.
  std::function<void()> clicked;

 protected:
  // Acts on release, not press, and only for the left button while the pointer is still over the
  // label, so pressing and then dragging off the label opens nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        clicked)
      clicked();
  }
};

// Builds a flat list with no tree indentation and whole-row focus. widths gives column widths in
// twips, in column order; an empty vector, as for lvPrograms, keeps the default widths until
// Form_Load fits them to their contents.
QTreeWidget* reportList(const char* name, const QStringList& headings,
                        const std::vector<int>& widths) {
  auto* list = named(new QTreeWidget, name);
  list->setHeaderLabels(headings);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  for (std::size_t i = 0; i < widths.size(); ++i)
    list->setColumnWidth(static_cast<int>(i), twips(widths[i]));
  return list;
}

// Converts all four values from twips to pixels, so every layout number in the constructor stays
// in the units the window was drawn in.
void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace

// programsList_ is declared after lvPrograms in the class, so lvPrograms already exists when it is
// wrapped here.
frmOrvantaInfo::frmOrvantaInfo()
    : lblHeading{named(new QLabel("   Program File Details"), "lblHeading0"),
                 named(new QLabel("   Current Configuration Settings"), "lblHeading1")},
      lvIni(reportList("lvIni", {"Configuration Name", "Current Value", "Default"},
                       {3300, 6000, 1200})),
      lvPrograms(reportList(
          "lvPrograms",
          {"Program", "Version", "Description", "Date", "Size", "Full Path and Filename"}, {})),
      cmdSave(named(new QPushButton("Save Report"), "cmdSave")),
      cmdOK(named(new QPushButton("Close"), "cmdOK")),
      lblCallingProgram(named(new QLabel("Quillmoor Softwares Orvanta"), "lblCallingProgram")),
      lblCopyright(named(new QLabel(toQString(platform::CopyrightNotice())), "lblCopyright")),
      lblURL(named(new ClickLabel(kMakerURL), "lblURL")),
      programsList_(lvPrograms) {
  setObjectName("frmOrvantaInfo");
  setWindowTitle("Orvanta Server Info");
  // The controls are created without a parent; here each becomes a child of the window, which then
  // deletes them along with itself.
  for (QWidget* control :
       std::initializer_list<QWidget*>{lblCallingProgram, lblCopyright, lblURL, cmdSave, cmdOK,
                                       lblHeading[1], lvIni, lblHeading[0], lvPrograms})
    control->setParent(this);

  QFont heading = lblCallingProgram->font();
  heading.setBold(true);
  // Enlarges the title by a quarter: a 10 pt font becomes 12.5 pt, in bold.
  heading.setPointSizeF(heading.pointSizeF() * 1.25);
  lblCallingProgram->setFont(heading);
  for (QLabel* label : lblHeading) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  lblURL->setToolTip("Visit Quillmoor Softwares website");
  lblURL->setCursor(Qt::PointingHandCursor);
  // Blue marks the address as a link; lblURL_Click turns it red after it has been opened.
  QPalette link = lblURL->palette();
  link.setColor(QPalette::WindowText, QColor(0, 0, 255));
  lblURL->setPalette(link);

  // Twips, as the window was drawn; the resize fits the lists to the window.
  place(lblCallingProgram, 120, 120, 6000, 360);
  place(lblCopyright, 120, 480, 6000, 300);
  place(lblURL, 120, 780, 3000, 300);
  place(cmdSave, 6480, 180, 1500, 420);
  place(cmdOK, 8100, 180, 1500, 420);
  place(lblHeading[1], 60, 1200, 11280, 300);
  place(lvIni, 60, 1500, 11280, 2040);
  place(lblHeading[0], 60, 3660, 11280, 300);
  place(lvPrograms, 60, 3960, 11280, 3600);
  setMinimumSize(twips(9900), twips(6600));
  resize(twips(13500), twips(8400));

  lvPrograms->header()->setSectionsClickable(true);
  // Header sections count from 0 and the handler counts from 1, hence the + 1.
  connect(lvPrograms->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { lvPrograms_ColumnClick(section + 1); });
  connect(lvPrograms, &QTreeWidget::itemDoubleClicked, this, [this] { lvPrograms_DblClick(); });
  connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  // lblURL is held as a plain QLabel, but the constructor built it as a ClickLabel, so this cast
  // reaches the real object.
  static_cast<ClickLabel*>(lblURL)->clicked = [this] { lblURL_Click(); };
}

// Shows the window and processes pending events first, so the window appears before the lists are
// filled from the settings and the program files.
void frmOrvantaInfo::Form_Load() {
  show();
  platform::DoEvents();
  lblHeading[1]->setText(toQString("   Current Configuration Settings from " + programFolderText() +
                                   "/" + GetFileNameFromPath(settingsFile())));
  // The Program Path row goes in before GetOrvantaDetails adds the settings rows, so it is always
  // the first row of lvIni.
  addReportRow(lvIni, {"Program Path", programFolderText()});
  GetOrvantaDetails(lvPrograms);
  // Names, versions, dates and sizes shown whole, whatever the font.
  for (int column = 0; column < lvPrograms->columnCount(); ++column)
    lvPrograms->resizeColumnToContents(column);
  lvIni->resizeColumnToContents(0);
  // Keeps the wider of the designed width and the width the contents need, so short values never
  // shrink the value column below its 6000-twip layout width.
  const int valueWidth = lvIni->columnWidth(1);
  lvIni->resizeColumnToContents(1);
  lvIni->setColumnWidth(1, std::max(valueWidth, lvIni->columnWidth(1)));
}

// The settings always go into lvIni, whichever list is passed; only the program rows go to
// programs. Both come in the order of the configured lists.
void frmOrvantaInfo::GetOrvantaDetails(QTreeWidget* programs) {
  for (const ConfigurationSetting& setting : configurationSettings())
    GetIniSettingToListView(lvIni, setting.section, setting.key, setting.title);
  for (const OrvantaProgram& program : orvantaPrograms())
    GetProgramDetails(programs, programPath(program.file), program.description);
}

// The row's value column turns red when settingExists rejects the value. The tests show that an
// empty value and a folder that does not exist are both rejected.
void frmOrvantaInfo::GetIniSettingToListView(QTreeWidget* list, const std::string& section,
                                             const std::string& key, const std::string& title) {
  const std::string value = settingValue(section, key);
  QTreeWidgetItem* item = addReportRow(list, {title, value});
  if (!settingExists(value)) item->setForeground(1, kRed);
}

void frmOrvantaInfo::GetProgramDetails(QTreeWidget* list, const std::string& fullFileName,
                                       const std::string& description) {
  // A row that programRow marks incomplete gets no tooltips. A complete row carries its
  // description as the tooltip on every column.
  const ProgramRow row = programRow(fullFileName, description);
  QTreeWidgetItem* item = addReportRow(list, row.texts);
  if (!row.complete) return;
  for (int column = 0; column < list->columnCount(); ++column)
    item->setToolTip(column, toQString(description));
}

// The default name is built from the current date. Cancel (no answer) or an empty name returns
// without writing anything or showing a message.
void frmOrvantaInfo::cmdSave_Click() {
  const std::optional<std::string> answer =
      platform::InputBox("Enter filename to save report", "Saving Details of Orvanta Versions",
                         defaultReportName(vb::DateTime::Now()));
  if (!answer || answer->empty()) return;
  bool saved;
  clsListView report;
  {
    // The busy cursor lasts only for the inner block, so the pointer is restored before either
    // message box appears, including when saving fails.
    platform::BusyCursor busy;
    report.init(&programsList_, *answer);
    // The report is written from programsList_, which wraps lvPrograms, so rows come out in the
    // list's current sort order. Fields are separated by commas.
    saved = report.SaveAsDatabase(",", "");
  }
  if (saved)
    platform::MsgBox("Report has been saved to \r\n" + *answer, platform::Buttons::OK,
                     "Report Saved");
  else
    platform::MsgBox("Cant save the report to " + *answer + "\r\n" + report.lastError().description,
                     platform::Buttons::OK, "Report Not Saved", platform::Icon::Exclamation);
}

// One order is shared by all columns and flips on every click. After load it is ascending, so the
// first click on any column sorts descending, the second ascending and the third descending again,
// whichever column the third click is on.
void frmOrvantaInfo::lvPrograms_ColumnClick(int columnIndex) {
  sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  lvPrograms->header()->setSortIndicatorShown(true);
  // columnIndex counts from 1, while the list counts columns from 0.
  lvPrograms->sortItems(columnIndex - 1, sortOrder_);
}

// Uses the first selected row, not the clicked one. Rows for missing programs have only three
// columns, so they fail the column test and get the message instead.
void frmOrvantaInfo::lvPrograms_DblClick() {
  const QList<QTreeWidgetItem*> selected = lvPrograms->selectedItems();
  const QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
  constexpr int kFullPath = 5;
  if (item && item->columnCount() > kFullPath && !item->text(kFullPath).isEmpty()) {
    LaunchProgram(fromQString(item->text(kFullPath)), /*minimized=*/false, "");
    return;
  }
  // With nothing selected, the message names no file.
  const std::string rowText = item ? fromQString(item->text(0)) : "";
  platform::MsgBox("Cant launch the file " + rowText + "\r\nIt may not exist in the directory " +
                       programFolderText() + "\r\n",
                   platform::Buttons::OK, "Problem Launching Program");
}

// The busy cursor lasts until LaunchProgram returns. Only then does the address turn red to show
// it has been visited.
void frmOrvantaInfo::lblURL_Click() {
  platform::BusyCursor busy;
  LaunchProgram(kMakerURL, /*minimized=*/false, "");
  QPalette visited = lblURL->palette();
  visited.setColor(QPalette::WindowText, kRed);
  lblURL->setPalette(visited);
}

void frmOrvantaInfo::Form_Resize() {
  // The list keeps its left and top edges and ends kMargin twips short of the window's right and
  // bottom edges; for example, a list at x = 4 in a 1000-pixel window, with a 3-pixel margin,
  // becomes 993 pixels wide.
  const int right = width() - lvPrograms->x() - twips(kMargin);
  const int bottom = height() - lvPrograms->y() - twips(kMargin);
  // A window too small for the lists leaves them as they are.
  if (right <= 0 || bottom <= 0) return;
  lvPrograms->resize(right, bottom);
  // lvIni and both headings take the program list's width and keep their own heights, so every
  // wide control ends on the same right edge.
  for (QWidget* control : std::initializer_list<QWidget*>{lvIni, lblHeading[0], lblHeading[1]})
    control->resize(right, control->height());
}

void frmOrvantaInfo::resizeEvent(QResizeEvent* event) {
  // The base handler runs first; Form_Resize then reads the new width() and height().
  QWidget::resizeEvent(event);
  Form_Resize();
}
