// The service's boxes offscreen, before they run: sized to their text, within the screen.
#include "qtplatform/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

// The line edit shows its text from the first character to the last: moving
// the cursor from one end to the other crosses the text's whole width.
bool ShowsWholeText(QLineEdit& edit) {
  auto cursorX = [&](int position) {
    edit.setCursorPosition(position);
    edit.repaint();  // the line edit scrolls to its cursor as it paints
    return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  };
  const int start = cursorX(0);
  const int end = cursorX(edit.text().size());
  return end - start >= edit.fontMetrics().horizontalAdvance(edit.text()) - 1 &&
         end < edit.contentsRect().right();
}

// No line of the label's text is broken: it takes no more height at its
// width than where it has all the width it could want.
bool KeepsLinesWhole(const QLabel& label) {
  return label.heightForWidth(label.contentsRect().width()) <= label.heightForWidth(100000);
}

bool WithinTheScreen(const QWidget& box) {
  return box.screen()->availableGeometry().contains(box.frameGeometry());
}

const std::string kBeyondTheScreen = "/srv/" + std::string(400, 'x') + "/report.csv";
std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}
const std::string kLongSentence = Repeated("a message that goes on ", 40);

TEST(InputBoxes, ShowTheWholeDefaultTextAndPromptWithinTheScreen) {
  struct Case {
    const char* what;
    platform::InputBoxRequest request;
    bool fits;
  } cases[] = {
      {"the version report",
       {"Enter filename to save report", "Saving Details of Orvanta Versions",
        "/srv/netdata/orvanta/program/rep-versions-20260301.csv"},
       true},
      {"the import of users",
       {"Enter the name of the text file\r\nto import the list of users from",
        "Import List of Users", "/srv/netdata/orvanta/data/userlist.txt"},
       true},
      {"a new user", {"Enter the name of the User to add", "Enter Users Name", ""}, true},
      {"a default wider than the screen", {"Enter filename", "Save", kBeyondTheScreen}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto box = makeInputBox(c.request, nullptr);
    box->show();
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), c.request.defaultText);
    if (c.fits) {
      EXPECT_TRUE(ShowsWholeText(*edit));
    }
    auto* prompt = box->findChild<QLabel*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(KeepsLinesWhole(*prompt));
    EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()));
    EXPECT_TRUE(WithinTheScreen(*box)) << box->frameGeometry().width();
  }
}

TEST(MessageBoxes, KeepEachLineWholeWithinTheScreen) {
  struct Case {
    const char* what;
    std::string text;
    bool fits;
  } cases[] = {
      {"the monitor outside its program folder",
       "This program is an updated SERVER testing tool for Quillmoor Softwares Orvanta\r\n"
       "You need to copy this exe file to the path where you installed the server and run\r\n"
       "it from there. If it still does not launch correctly you should run the serversetup\r\n"
       "program first.",
       true},
      {"a short message", "There are no logfiles to delete", true},
      {"a sentence wider than the screen", kLongSentence, false},
      {"a name wider than the screen", "Cant save the report to " + kBeyondTheScreen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto box = makeMessageBox({"Title", c.text, platform::Buttons::OK}, nullptr);
    box->show();
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    if (c.fits) {
      EXPECT_TRUE(KeepsLinesWhole(*label));
    }
    EXPECT_TRUE(WithinTheScreen(*box)) << box->frameGeometry().width();
  }
}

// A file's name in a message is shown as it is, never read as markup.
TEST(MessageBoxes, ShowTheirTextAsPlainText) {
  const auto box =
      makeMessageBox({"", "Cant find <b>users</b>.txt\r\nin /srv", platform::Buttons::OK}, nullptr);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), "Cant find <b>users</b>.txt\nin /srv");
}

}  // namespace
