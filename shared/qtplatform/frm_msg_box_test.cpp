#include "qtplatform/frm_msg_box.h"

#include <gtest/gtest.h>

#include <QPointer>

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
  EXPECT_EQ(window.box->height(), 400 - 2 * 8 - 42);
  EXPECT_EQ(window.box->width(), 600 - 2 * 8);
  EXPECT_EQ(window.cmdOK->y(), 400 - 40);
  const QRect before = window.box->geometry();
  window.resize(10, 10);
  window.Form_Resize();
  EXPECT_EQ(window.box->geometry(), before);
}

}  // namespace
