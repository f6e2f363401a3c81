// The answers of one request, gathered per addressed user and written once
// each when the request is done: a request that names a user ten thousand
// times opens that user's answer file once, not ten thousand times, and holds
// the scan no longer than its own size takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "failure_budget.h"
#include "foundation/retry_pause.h"
#include "platform/files.h"

// How far each user that one request names has been answered, in the order
// the request first names them. A request passed on again after a failure
// skips what is done and tells nothing again.
struct Delivered {
  enum Step : std::uint8_t { None, Answered, Done };  // Answered: not yet confirmed
  std::vector<Step> steps;
  bool again = false;  // it has been passed on before
};

// The Delivered of each request not yet finished, while it waits to be passed
// on again. A request is known by its file, whose identity survives its take
// and give-back (renames); a file written since is another request. Lost at
// a restart, when the users answered get the request again: a duplicate is
// better than a loss.
class DeliveredAnswers {
 public:
  explicit DeliveredAnswers(PacedNames::Now now = PacedNames::Clock::now) : now_(std::move(now)) {}
  Delivered& For(const platform::FileStamp& request);
  void Forget(const platform::FileStamp& request);

 private:
  using Key = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;
  struct Kept {
    Delivered delivered;
    PacedNames::Clock::time_point used;
  };
  static Key KeyOf(const platform::FileStamp& request);
  // Requests not passed on for many pauses are dropped: their files are gone.
  void DropOld(PacedNames::Clock::time_point now);

  PacedNames::Now now_;
  std::map<Key, Kept> kept_;
  PacedNames::Clock::time_point lastDrop_{};
};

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
  // confirmation afresh, but what delivered says is done, and notes there
  // what it writes. A file that cannot be written is told once a pause for
  // that file, within the budget; the other users still get theirs. True
  // when every answer and confirmation is written.
  bool Write(PacedNames& told, FailureBudget& budget, Delivered& delivered);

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
