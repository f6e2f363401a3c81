/*
 * Builds a message window whose text box takes the rectangle of a hidden label, with four buttons
 * in a row below it; sizes are set in twips and turned into pixels by twips(). Form_Resize runs
 * after every resize to stretch the label and box and move the buttons to the bottom, and the
 * first show places the window on the screen. Any button stores its code through the caller's
 * pointer, when there is one, and closes the window, which then deletes itself.
 */
#include "frm_msg_box.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

namespace {
// Where the text starts, in twips; the resize keeps the same margin right and
// below, and room for the buttons under it.
constexpr int kLabelLeft = 120;
constexpr int kLabelTop = 120;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
}  // namespace

frmMsgBox::frmMsgBox(int* answer, QWidget* parent)
    : QWidget(parent, Qt::Window),
      box(new QTextEdit(this)),
      lblText(new QLabel("lblText", this)),
      cmdYes(new QPushButton("Yes", this)),
      cmdNo(new QPushButton("No", this)),
      cmdOK(new QPushButton("OK", this)),
      cmdCancel(new QPushButton("Cancel", this)),
      answer_(answer) {
  setObjectName("frmMsgBox");
  setWindowTitle("Information");
  setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("box");
  box->setPlainText("RichTextBox1");
  lblText->setObjectName("lblText");
  lblText->hide();  // the box stands where the label's text would
  cmdYes->setObjectName("cmdYes");
  cmdNo->setObjectName("cmdNo");
  cmdOK->setObjectName("cmdOK");
  cmdCancel->setObjectName("cmdCancel");
  lblText->move(twips(kLabelLeft), twips(kLabelTop));
  // The buttons start at the label's left edge, each 1215 twips wide with 120 twips between them;
  // their height from the top is set by Form_Resize.
  int left = twips(kLabelLeft);
  for (QPushButton* button : {cmdYes, cmdNo, cmdOK, cmdCancel}) {
    button->setGeometry(left, 0, twips(kButtonWidth), twips(kButtonHeight));
    left += twips(kButtonWidth + 120);
  }
  connect(cmdYes, &QPushButton::clicked, this, [this] { cmdYes_Click(); });
  connect(cmdNo, &QPushButton::clicked, this, [this] { cmdNo_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // A hidden widget gets its resize event only when it is shown, so the first layout is done here
  // at once.
  resize(twips(7200), twips(5400));
  Form_Resize();
}

void frmMsgBox::answerWith(int code) {
  // A window made without an answer pointer only closes.
  if (answer_) *answer_ = code;
  close();
}

void frmMsgBox::Form_Resize() {
  // The top margin is kept below as well, with 630 twips for the buttons: at 600 by 400 pixels
  // with 8-pixel margins, the height is 400 - 16 - 42 = 342.
  const int height = this->height() - 2 * lblText->y() - twips(630);
  const int width = this->width() - 2 * lblText->x();
  // A window made too small leaves the controls where they were.
  if (height > 0 && width > 0) {
    lblText->resize(width, height);
    box->setGeometry(lblText->geometry());
  }
  // The buttons sit 600 twips above the bottom edge, which is 40 pixels at the test's scale.
  const int buttonsTop = this->height() - twips(600);
  if (buttonsTop > 0)
    for (QPushButton* button : {cmdYes, cmdNo, cmdOK, cmdCancel})
      button->move(button->x(), buttonsTop);
}

void frmMsgBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmMsgBox::showEvent(QShowEvent* event) {
  // The window is placed only on its first show, so a later show keeps the place it was moved to.
  if (!placed_) {
    placed_ = true;
    placeOnScreen();
  }
  QWidget::showEvent(event);
}

void frmMsgBox::placeOnScreen() {
  QWidget* over = QApplication::activeWindow();
  // When the message window is itself active, it is centred on the screen instead.
  if (over == this) over = nullptr;
  QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect placed(QPoint(), frameGeometry().size());
  placed.moveCenter(over ? over->frameGeometry().center() : area.center());
  // Never with an edge off the screen, where its buttons would be out of reach.
  placed.moveRight(std::min(placed.right(), area.right()));
  placed.moveBottom(std::min(placed.bottom(), area.bottom()));
  // Left and top are clamped last, so a window larger than the area keeps its top-left corner, and
  // its title bar, on the screen.
  placed.moveLeft(std::max(placed.left(), area.left()));
  placed.moveTop(std::max(placed.top(), area.top()));
  move(placed.topLeft());
}
