/*
 * Paces failure reports from the user folders in pauses of RetryPause length. Each pause allows
 * kLines log lines for repeats and kBoxes boxes, and the first failure of any file is always
 * logged. Log, Box and Tick all call Roll first. Roll opens a pause on first use, and once a pause
 * has passed it logs one summary of the untold failures and their users before opening the next.
 */
#include "failure_budget.h"

#include <algorithm>

#include "foundation/program_log.h"
#include "platform/dialogs.h"

void FailureBudget::Roll() {
  const auto now = now_();
  if (open_ && now - opened_ < RetryPause()) return;
  if (untold_ > 0)
    programLog().log(std::to_string(untold_) + " more failures in the user folders in the last " +
                         RetryPauseText() + ", not logged one by one" + UntoldUsers(),
                     0);
  open_ = true;
  opened_ = now;
  lines_ = boxes_ = 0;
  untold_ = 0;
  untoldUsers_.clear();
  untoldUserIndex_.clear();
}

std::string FailureBudget::UntoldUsers() const {
  if (untoldUsers_.empty()) return "";
  std::string text = " - users:";
  const std::size_t named = std::min(untoldUsers_.size(), kNamedUsers);
  for (std::size_t i = 0; i < named; ++i)
    text += (i ? ", " : " ") + untoldUsers_[i].first + " (" +
            std::to_string(untoldUsers_[i].second) + ")";
  if (untoldUsers_.size() > named)
    text += " and " + std::to_string(untoldUsers_.size() - named) + " more";
  return text;
}

void FailureBudget::Log(const std::string& file, const std::string& user,
                        const std::string& line) {
  Roll();
  // Meet's result marks the file's first failure, which is logged even when the lines are spent.
  const bool first = told_.Meet(file);
  if (first || lines_ < kLines) {
    ++lines_;
    programLog().log(line, 0);
    return;
  }
  ++untold_;
  if (user.empty()) return;
  // The index gives each user's slot in the vector, so counts stay in the order the users were
  // first met.
  auto [entry, added] = untoldUserIndex_.try_emplace(user, untoldUsers_.size());
  if (added) untoldUsers_.emplace_back(user, 0);
  ++untoldUsers_[entry->second].second;
}

void FailureBudget::Box(const std::string& text) {
  Roll();
  if (boxes_ >= kBoxes) return;
  ++boxes_;
  platform::MsgBox(text);
}

void FailureBudget::Tick() {
  // A budget that was never used opens no pause here.
  if (open_) Roll();
}
