#include "failure_budget.h"

#include "foundation/program_log.h"
#include "platform/dialogs.h"

void FailureBudget::Roll() {
  const auto now = now_();
  if (open_ && now - opened_ < RetryPause()) return;
  if (untold_ > 0)
    programLog().log(std::to_string(untold_) + " more failures in the user folders in the last " +
                         RetryPauseText() + ", not logged one by one",
                     0);
  open_ = true;
  opened_ = now;
  lines_ = boxes_ = 0;
  untold_ = 0;
}

void FailureBudget::Log(const std::string& file, const std::string& user,
                        const std::string& line) {
  (void)file;
  (void)user;
  Roll();
  if (lines_ >= kLines) {
    ++untold_;
    return;
  }
  ++lines_;
  programLog().log(line, 0);
}

void FailureBudget::Box(const std::string& text) {
  Roll();
  if (boxes_ >= kBoxes) return;
  ++boxes_;
  platform::MsgBox(text);
}

void FailureBudget::Tick() {
  if (open_) Roll();
}
