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

void AnswerBatch::Write(PacedNames& told, FailureBudget& budget) {
  for (const Recipient* recipient : order_) {
    auto tell = [&](const std::string& file, const platform::IoError& error) {
      if (told.Due(file))
        budget.Log(file, recipient->name,
                   "Cannot write the answer " + file + " - " + error.description);
    };
    if (recipient->folder.empty()) continue;
    // The confirmation goes first, also for a user who turns out to be
    // unknown by name, and is written afresh once the answers are in place.
    const std::string confirmation = recipient->folder + kind_.confirmationFile;
    platform::IoError error;
    platform::DeleteFile(confirmation, error);
    if (!recipient->known) continue;
    std::string text;
    for (std::size_t answer : recipient->answers) {
      if (!text.empty()) text += "\r\n";
      text += answers_[answer];
    }
    const std::string file = recipient->folder + kind_.file;
    if (!platform::AppendLine(file, text, error)) tell(file, error);
    if (!platform::AppendLine(confirmation, recipient->confirmation, error))
      tell(confirmation, error);
  }
}
