// Every message box and input box of the programs goes through one dialog
// service, so a program with nobody at the screen never stops at a box and a
// test can script the answers.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// The standard answer codes.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
  std::string title;  // empty: the program's own title
  std::string text;
  Buttons buttons = Buttons::OK;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0-based index into the buttons
};

struct InputBoxRequest {
  std::string prompt;
  std::string title;
  std::string defaultText;
};

// The buttons of a set, in the order they are shown.
std::vector<Answer> ButtonAnswers(Buttons buttons);
// The answer of the default button.
Answer DefaultAnswer(const MessageBoxRequest& request);
std::string AnswerName(Answer answer);

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual Answer ShowMessage(const MessageBoxRequest& request) = 0;
  // The typed text, or nothing when the box was cancelled.
  virtual std::optional<std::string> ShowInput(const InputBoxRequest& request) = 0;
};

// Nothing modal: each box becomes one line of dialogs.log in the program folder
// and is answered with its default.
class UnattendedDialogs : public DialogService {
 public:
  Answer ShowMessage(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInput(const InputBoxRequest& request) override;
};

// For tests: answers come from a queue; once it is empty, boxes get their
// defaults. Every box shown is kept.
class ScriptedDialogs : public DialogService {
 public:
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  void QueueInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  Answer ShowMessage(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInput(const InputBoxRequest& request) override;

  std::vector<MessageBoxRequest> messages;
  std::vector<InputBoxRequest> inputBoxes;

 private:
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> inputs_;
};

// The program's service. Unattended until a program installs another; the
// service is not owned.
DialogService& Dialogs();
void SetDialogs(DialogService* service);
// True when ORVANTA_UNATTENDED is set in the environment.
bool UnattendedRequested();

// Shorthands in the shape of VB's MsgBox and InputBox.
Answer MsgBox(const std::string& text, Buttons buttons = Buttons::OK, const std::string& title = "",
              Icon icon = Icon::None, int defaultButton = 0);
std::optional<std::string> InputBox(const std::string& prompt, const std::string& title = "",
                                    const std::string& defaultText = "");

// Installs a scripted service for the life of a scope and restores the old one.
class ScopedDialogs {
 public:
  explicit ScopedDialogs(DialogService& service);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  DialogService* previous_;
};

}  // namespace platform
