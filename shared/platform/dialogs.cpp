/*
 * Sends every message box and input box through one swappable DialogService pointer, which starts
 * as an unattended service. The unattended service answers each box with its default and appends
 * one line per box to dialogs.log in the program folder. The scripted service records every
 * request and hands out queued answers, falling back to defaults once its queues are empty. MsgBox
 * and InputBox build a request and pass it to the current service, and ScopedDialogs swaps a
 * service in for one scope and puts the previous one back.
 */
#include "dialogs.h"

#include <cstdlib>

#include "files.h"
#include "program.h"
#include "vbruntime.h"

namespace platform {
namespace {

// The pointer is a function-local static, so it already exists on first call, even from other
// static initialisers, and starts at this unattended instance.
DialogService*& Current() {
  static UnattendedDialogs unattended;
  static DialogService* current = &unattended;
  return current;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "\r\n" pair drops its '\r' so the pair becomes one escaped newline: "a\r\nb\rc" becomes
    // a\nb\nc, which keeps each box on one log line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\r' || text[i] == '\n')
      out += "\\n";
    else
      out += text[i];
  }
  return out;
}

void LogBox(const std::string& title, const std::string& text, const std::string& answer) {
  std::string line = vb::Format(vb::DateTime::Now(), "yyyy-mm-dd hh:mm:ss") + ", " +
                     ExecutableName() + ", " + Escaped(title) + ", " + Escaped(text) + ", " +
                     answer;
  // A failed log write is ignored, so the box still gets its answer.
  IoError ignored;
  AppendLogLine(ProgramFolder() + "dialogs.log", line, ignored);
}

}  // namespace

std::vector<Answer> ButtonAnswers(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
      return {Answer::OK};
    case Buttons::OKCancel:
      return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
      return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel:
      return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo:
      return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel:
      return {Answer::Retry, Answer::Cancel};
  }
  // Reached only for a value outside the listed enumerators.
  return {Answer::OK};
}

Answer DefaultAnswer(const MessageBoxRequest& request) {
  auto answers = ButtonAnswers(request.buttons);
  auto index = static_cast<std::size_t>(request.defaultButton);
  // An index past the set falls back to the first button: 2 with OKCancel gives OK. A negative
  // index turns huge when cast and falls back too.
  return index < answers.size() ? answers[index] : answers.front();
}

std::string AnswerName(Answer answer) {
  switch (answer) {
    case Answer::OK:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Abort:
      return "Abort";
    case Answer::Retry:
      return "Retry";
    case Answer::Ignore:
      return "Ignore";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
  }
  return "OK";
}

Answer UnattendedDialogs::ShowMessage(const MessageBoxRequest& request) {
  Answer answer = DefaultAnswer(request);
  LogBox(request.title.empty() ? ExecutableName() : request.title, request.text,
         AnswerName(answer));
  return answer;
}

std::optional<std::string> UnattendedDialogs::ShowInput(const InputBoxRequest& request) {
  LogBox(request.title.empty() ? ExecutableName() : request.title, request.prompt,
         "\"" + Escaped(request.defaultText) + "\"");
  // The default text comes back, never nullopt, so an unattended input box is never cancelled.
  return request.defaultText;
}

Answer ScriptedDialogs::ShowMessage(const MessageBoxRequest& request) {
  // The request is kept before answering, so boxes answered by default also appear in messages.
  messages.push_back(request);
  if (answers_.empty()) return DefaultAnswer(request);
  Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDialogs::ShowInput(const InputBoxRequest& request) {
  inputBoxes.push_back(request);
  if (inputs_.empty()) return request.defaultText;
  auto text = inputs_.front();
  inputs_.pop_front();
  return text;
}

DialogService& Dialogs() { return *Current(); }

void SetDialogs(DialogService* service) {
  // Passing null installs this separate fallback instance, not the one in Current.
  static UnattendedDialogs fallback;
  Current() = service ? service : &fallback;
}

bool UnattendedRequested() {
  // Only presence counts, so an empty value also asks for unattended mode.
  const char* value = std::getenv("ORVANTA_UNATTENDED");
  return value != nullptr;
}

Answer MsgBox(const std::string& text, Buttons buttons, const std::string& title, Icon icon,
              int defaultButton) {
  return Dialogs().ShowMessage({title, text, buttons, icon, defaultButton});
}

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
  return Dialogs().ShowInput({prompt, title, defaultText});
}

ScopedDialogs::ScopedDialogs(DialogService& service) : previous_(&Dialogs()) {
  SetDialogs(&service);
}
// Restores whatever was current at construction, so nested scopes must end in reverse order.
ScopedDialogs::~ScopedDialogs() { SetDialogs(previous_); }

}  // namespace platform
