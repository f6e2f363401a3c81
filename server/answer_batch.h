// The answers of one request, gathered per addressed user and written once
// each when the request is done: a request that names a user ten thousand
// times opens that user's answer file once, not ten thousand times, and holds
// the scan no longer than its own size takes.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "failure_budget.h"
#include "foundation/retry_pause.h"

class AnswerBatch {
 public:
  // Which files one kind of answer goes to, and who counts as a user: a
  // message reaches the users of the users database, a meeting or a change
  // every user with a folder.
  struct Kind {
    const char* file;
    const char* confirmationFile;
    bool knownByName;
  };

  explicit AnswerBatch(Kind kind) : kind_(kind) {}

  // One answer, its lines joined by CR LF; its index, for Address.
  std::size_t AddAnswer(const std::string& text);
  // Gives the answer to the user of that name, whose confirmation then reads
  // confirmation (the last one given counts). False for a name that is not
  // one plain name or names no user: nothing is written for it.
  bool Address(const std::string& userName, std::size_t answer, const std::string& confirmation);
  // Writes every addressed user's answers in one append and its
  // confirmation afresh. A file that cannot be written is told once a pause
  // for that file, within the budget; the other users still get theirs.
  void Write(PacedNames& told, FailureBudget& budget);

 private:
  struct Recipient {
    std::string name;    // as addressed
    std::string folder;  // with its separator; "" for a name that reaches no folder
    bool known = false;
    std::vector<std::size_t> answers;
    std::string confirmation;
  };
  Recipient& Find(const std::string& userName);

  Kind kind_;
  std::vector<std::string> answers_;
  std::map<std::string, Recipient> recipients_;  // by the name as addressed
  std::vector<const Recipient*> order_;          // in the order first addressed
};
