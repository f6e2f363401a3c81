#include "qt_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <algorithm>

#include "platform/program.h"
#include "qt_text.h"

namespace {

QMessageBox::StandardButton standardButton(platform::Answer answer) {
  switch (answer) {
    case platform::Answer::OK:
      return QMessageBox::Ok;
    case platform::Answer::Cancel:
      return QMessageBox::Cancel;
    case platform::Answer::Abort:
      return QMessageBox::Abort;
    case platform::Answer::Retry:
      return QMessageBox::Retry;
    case platform::Answer::Ignore:
      return QMessageBox::Ignore;
    case platform::Answer::Yes:
      return QMessageBox::Yes;
    case platform::Answer::No:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(platform::Icon icon) {
  switch (icon) {
    case platform::Icon::Critical:
      return QMessageBox::Critical;
    case platform::Icon::Question:
      return QMessageBox::Question;
    case platform::Icon::Exclamation:
      return QMessageBox::Warning;
    case platform::Icon::Information:
      return QMessageBox::Information;
    case platform::Icon::None:
      return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

QString titleOf(const std::string& title) {
  return toQString(title.empty() ? platform::ExecutableName() : title);
}

QString boxText(const std::string& text) { return toQString(text).replace("\r\n", "\n"); }

int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The width a box may take: the screen's, less room for the window's frame.
int screenRoom(const QWidget& box) { return box.screen()->availableGeometry().width() * 9 / 10; }

// Qt's message box never grows wider than this.
int messageBoxLimit(const QWidget& box) {
  const int screen = box.screen()->availableGeometry().width();
  return screen <= 1024 ? screen : std::min(screen - 480, 1000);
}

// Gives widget at least its wish of width, as far as the box stays within
// limit; the widget's own minimum is the one that gives way.
void widenWithin(QWidget& box, QWidget& widget, int wish, int limit) {
  widget.setMinimumWidth(wish);
  if (!box.layout()) return;
  box.layout()->activate();
  const int excess = box.layout()->totalMinimumSize().width() - limit;
  if (excess > 0) widget.setMinimumWidth(std::max(0, wish - excess));
}

// Qt wraps a message line wider than about 500 pixels, mid-sentence. The
// label takes its widest line (and a little for rounding) instead.
void fitMessage(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (!label) return;
  widenWithin(box, *label, widestLine(label->fontMetrics(), label->text()) + 2,
              std::min(messageBoxLimit(box), screenRoom(box)));
}

// The width of a line edit that shows text whole, with its frame, margins,
// and room for the cursor after the last character.
int lineEditWidthFor(const QLineEdit& edit, const QString& text) {
  const QFontMetrics metrics = edit.fontMetrics();
  const QMargins margins = edit.textMargins();
  constexpr int kInnerMargin = 2;  // the line edit's own, on either side
  QStyleOptionFrame frame;
  frame.initFrom(&edit);
  frame.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &edit);
  const int contents = metrics.horizontalAdvance(text) + metrics.averageCharWidth() +
                       2 * kInnerMargin + margins.left() + margins.right();
  return edit.style()
      ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(contents, edit.sizeHint().height()),
                         &edit)
      .width();
}

// The window's title shows whole in a frame that has room for it and its buttons.
int titleWidth(const QWidget& box) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  return metrics.horizontalAdvance(box.windowTitle()) + 50;
}

// QInputDialog keeps to a narrow line edit that cuts off a long default text.
void fitInput(QInputDialog& box) {
  box.sizeHint();  // lays the box out, which it does only when asked
  const int room = screenRoom(box);
  box.setMinimumWidth(std::min(titleWidth(box), room));
  if (auto* prompt = box.findChild<QLabel*>()) {
    prompt->setWordWrap(true);
    widenWithin(box, *prompt, widestLine(prompt->fontMetrics(), prompt->text()) + 2, room);
  }
  if (auto* edit = box.findChild<QLineEdit*>())
    widenWithin(box, *edit, lineEditWidthFor(*edit, box.textValue()), room);
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const platform::MessageBoxRequest& request,
                                            QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(qtIcon(request.icon), titleOf(request.title),
                                           boxText(request.text), QMessageBox::NoButton, parent);
  // A file's name or content in the text is shown as it is, never as markup.
  box->setTextFormat(Qt::PlainText);
  for (platform::Answer answer : platform::ButtonAnswers(request.buttons))
    box->addButton(standardButton(answer));
  box->setDefaultButton(standardButton(platform::DefaultAnswer(request)));
  fitMessage(*box);
  return box;
}

std::unique_ptr<QInputDialog> makeInputBox(const platform::InputBoxRequest& request,
                                           QWidget* parent) {
  auto box = std::make_unique<QInputDialog>(parent);
  box->setWindowTitle(titleOf(request.title));
  box->setLabelText(boxText(request.prompt));
  box->setTextValue(toQString(request.defaultText));
  // A default path whose bytes are not valid UTF-8 comes back as it was
  // given, unless it is edited.
  if (auto* edit = box->findChild<QLineEdit*>()) setBoxBytes(edit, request.defaultText);
  fitInput(*box);
  return box;
}

platform::Answer QtDialogs::ShowMessage(const platform::MessageBoxRequest& request) {
  const auto box = makeMessageBox(request, QApplication::activeWindow());
  const int pressed = box->exec();
  const auto answers = platform::ButtonAnswers(request.buttons);
  for (platform::Answer answer : answers)
    if (pressed == standardButton(answer)) return answer;
  // Closed by its frame: the cancelling answer where there is one.
  for (platform::Answer answer : answers)
    if (answer == platform::Answer::Cancel) return answer;
  return answers.back();
}

std::optional<std::string> QtDialogs::ShowInput(const platform::InputBoxRequest& request) {
  const auto box = makeInputBox(request, QApplication::activeWindow());
  if (box->exec() != QDialog::Accepted) return std::nullopt;
  if (const auto* edit = box->findChild<QLineEdit*>()) return boxBytes(edit);
  return fromQString(box->textValue());
}
