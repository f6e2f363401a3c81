/*
 * Checks the message window's behaviour: each click handler stores its button's code and hides the
 * window, Form_Resize lays out the text and buttons in pixels worked out from twips and leaves
 * them alone when the window is too small, and the first show centres the window over the active
 * window or the screen while keeping its frame on the screen.
 */
#include "qtplatform/frm_msg_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace {

TEST(frmMsgBox, EachButtonClosesTheWindowAndGivesItsAnswer) {
  struct Case {
    void (frmMsgBox::*click)();
    int code;
  } cases[] = {{&frmMsgBox::cmdYes_Click, 6},
               {&frmMsgBox::cmdNo_Click, 7},
               {&frmMsgBox::cmdOK_Click, 1},
               {&frmMsgBox::cmdCancel_Click, 2}};
  for (const auto& c : cases) {
    int answer = 0;
    // The window deletes itself on close; QPointer turns null once it is gone, and deleting a null
    // pointer does nothing.
    QPointer<frmMsgBox> window = new frmMsgBox(&answer);
    window->box->setPlainText("History of Changes");
    window->show();
    (window->*c.click)();
    EXPECT_EQ(answer, c.code);
    EXPECT_FALSE(window->isVisible());
    delete window.data();
  }
}

TEST(frmMsgBox, ResizingLaysOutTheTextAndButtonsAndSurvivesATinyWindow) {
  frmMsgBox window;
  EXPECT_EQ(window.windowTitle(), "Information");
  window.resize(600, 400);
  window.Form_Resize();
  // At this scale the 120-twip margins come to 8 pixels and the 630 twips kept for the buttons
  // come to 42.
  EXPECT_EQ(window.box->height(), 400 - 2 * 8 - 42);
  EXPECT_EQ(window.box->width(), 600 - 2 * 8);
  EXPECT_EQ(window.cmdOK->y(), 400 - 40);
  const QRect before = window.box->geometry();
  window.resize(10, 10);
  window.Form_Resize();
  // At 10 by 10 the computed height and width are negative, so the box keeps its old geometry.
  EXPECT_EQ(window.box->geometry(), before);
}

TEST(frmMsgBox, OpensCentredOverTheActiveWindowOrTheScreenAndStaysOnIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QRect active;  // empty: no active window
    bool centred;  // else only kept on the screen
  } cases[] = {
      {"no active window", QRect(), true},
      {"an active window", QRect(area.left() + 100, area.top() + 80, 400, 300), true},
      {"an active window in the corner", QRect(area.right() - 50, area.bottom() - 50, 40, 40),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget active;
    // An empty rectangle means no window is shown or made active.
    if (!c.active.isEmpty()) {
      active.setGeometry(c.active);
      active.show();
      QApplication::setActiveWindow(&active);
    }
    frmMsgBox window;
    window.show();
    const QRect placed = window.frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << "off the screen";
    const QPoint centre = c.active.isEmpty() ? area.center() : active.frameGeometry().center();
    if (c.centred) {
      // Within one pixel, because the centre of a rectangle with an odd size is rounded.
      EXPECT_LE((placed.center() - centre).manhattanLength(), 1);
    }
  }
}

}  // namespace
