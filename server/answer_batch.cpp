#include "answer_batch.h"

#include "foundation/path_utils.h"
#include "foundation/server_settings.h"
#include "platform/files.h"
#include "users/cusers.h"

std::size_t AnswerBatch::AddAnswer(const std::string& text) {
  answers_.push_back(text);
  return answers_.size() - 1;
}

AnswerBatch::Recipient& AnswerBatch::Find(const std::string& userName) {
  auto [entry, added] = recipients_.try_emplace(userName);
  Recipient& recipient = entry->second;
  if (!added) return recipient;
  order_.push_back(&recipient);
  recipient.name = userName;
  // The user's folder in the users folder that the scan uses; a name read
  // from a request reaches a folder only when it is one plain name.
  const std::string root = usersFolder();
  if (root.empty() || !isPlainName(userName)) return recipient;
  recipient.folder = joinFolderAndName(root, userName);
  // The name may be upper-cased; the folder is found in any case.
  recipient.known = platform::FolderExists(recipient.folder) &&
                    (!kind_.knownByName || !gUsers.GetIdFromName(userName).empty());
  return recipient;
}

bool AnswerBatch::Address(const std::string& userName, std::size_t answer,
                          const std::string& confirmation) {
  Recipient& recipient = Find(userName);
  if (!recipient.known) return false;
  // A name repeated within one answer gets one copy of it.
  if (recipient.answers.empty() || recipient.answers.back() != answer)
    recipient.answers.push_back(answer);
  recipient.confirmation = confirmation;
  return true;
}

bool AnswerBatch::Write(PacedNames& told, FailureBudget& budget, Delivered& delivered) {
  delivered.steps.resize(order_.size(), Delivered::None);
  bool whole = true;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Recipient* recipient = order_[i];
    Delivered::Step& step = delivered.steps[i];
    if (recipient->folder.empty() || step == Delivered::Done) continue;
    auto failed = [&](const std::string& file, const platform::IoError& error) {
      whole = false;
      if (told.Due(file))
        budget.Log(file, recipient->name,
                   "Cannot write the answer " + file + " - " + error.description);
    };
    // The confirmation goes first, also for a user who turns out to be
    // unknown by name, and is written afresh once the answers are in place.
    const std::string confirmation = recipient->folder + kind_.confirmationFile;
    platform::IoError error;
    platform::DeleteFile(confirmation, error);
    if (!recipient->known) {
      step = Delivered::Done;
      continue;
    }
    if (step == Delivered::None) {
      std::string text;
      for (std::size_t answer : recipient->answers) {
        if (!text.empty()) text += "\r\n";
        text += answers_[answer];
      }
      const std::string file = recipient->folder + kind_.file;
      if (!platform::AppendLine(file, text, error)) {
        failed(file, error);
        continue;
      }
      step = Delivered::Answered;
    }
    if (!platform::AppendLine(confirmation, recipient->confirmation, error)) {
      failed(confirmation, error);
      continue;
    }
    step = Delivered::Done;
  }
  return whole;
}

DeliveredAnswers::Key DeliveredAnswers::KeyOf(const platform::FileStamp& request) {
  return {request.device, request.inode, request.size, request.modifiedNs};
}

Delivered& DeliveredAnswers::For(const platform::FileStamp& request) {
  const auto now = now_();
  DropOld(now);
  auto [entry, added] = kept_.try_emplace(KeyOf(request));
  if (!added) entry->second.delivered.again = true;
  entry->second.used = now;
  return entry->second.delivered;
}

void DeliveredAnswers::Forget(const platform::FileStamp& request) { kept_.erase(KeyOf(request)); }

void DeliveredAnswers::DropOld(PacedNames::Clock::time_point now) {
  constexpr int kPausesKept = 10;
  const auto keep = RetryPause() * kPausesKept;
  if (now - lastDrop_ < keep) return;
  lastDrop_ = now;
  std::erase_if(kept_, [&](const auto& entry) { return now - entry.second.used >= keep; });
}
