#include "qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

platform::Answer QtDialogs::ShowMessage(const platform::MessageBoxRequest& request) {
  QMessageBox box(qtIcon(request.icon), titleOf(request.title),
                  toQString(request.text).replace("\r\n", "\n"), QMessageBox::NoButton,
                  QApplication::activeWindow());
  const auto answers = platform::ButtonAnswers(request.buttons);
  for (platform::Answer answer : answers) box.addButton(standardButton(answer));
  box.setDefaultButton(standardButton(platform::DefaultAnswer(request)));
  const int pressed = box.exec();
  for (platform::Answer answer : answers)
    if (pressed == standardButton(answer)) return answer;
  // Closed by its frame: the cancelling answer where there is one.
  for (platform::Answer answer : answers)
    if (answer == platform::Answer::Cancel) return answer;
  return answers.back();
}

std::optional<std::string> QtDialogs::ShowInput(const platform::InputBoxRequest& request) {
  bool accepted = false;
  QString text =
      QInputDialog::getText(QApplication::activeWindow(), titleOf(request.title),
                            toQString(request.prompt).replace("\r\n", "\n"), QLineEdit::Normal,
                            toQString(request.defaultText), &accepted);
  if (!accepted) return std::nullopt;
  return fromQString(text);
}
