// The search workers that the server has started and not yet seen end: one
// per user at a time, and a few in all, so that searches that cannot be
// answered (a results name taken by a folder, say) never pile up. A search
// that finds no free place waits in its user's folder for its turn.
//
// A pause of the server leaves them running; they end with the program. A
// worker that cannot write its results tries again for as long as its
// request stands, so none may keep its place for ever: one that runs past
// kLongestSearch is ended and its request given back, and one that has
// waited to try again gives way to a newer search of its user.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "foundation/retry_pause.h"
#include "platform/process.h"
#include "taken_request.h"

class SearchWorkers {
 public:
  static constexpr std::size_t kMostAtOnce = 4;
  // A real search takes seconds; one still running after this waits for
  // results it cannot write.
  static constexpr std::chrono::minutes kLongestSearch{5};

  using Clock = PacedNames::Clock;

  explicit SearchWorkers(PacedNames::Now now = Clock::now) : now_(std::move(now)) {}
  ~SearchWorkers() { EndAll(); }
  SearchWorkers(const SearchWorkers&) = delete;
  SearchWorkers& operator=(const SearchWorkers&) = delete;

  // The clock of the time limit and the retry pause; tests set theirs.
  void clock(PacedNames::Now now) { now_ = std::move(now); }
  // Takes over the workers of other (an engine made anew takes those of the
  // one before), which is left with none.
  void TakeOver(SearchWorkers& other);

  // Whether a search of this user may start now.
  bool MayStart(const std::string& user);
  // Starts program ("Gatherer.exe" finds Gatherer) with the arguments (one
  // argument) for the user, on the request taken for it; false, with what
  // went wrong, when it could not.
  bool Start(const std::string& user, const std::string& program, const std::string& arguments,
             const TakenRequest& request, std::string& failure);
  // A newer search of the user waits for the user's worker: when that one
  // has run a retry pause (it waits to try again) it is asked to end, and
  // true. The newer search takes its place once it is reaped.
  bool MakeWayFor(const std::string& user);

  // A worker that ended without answering, with its request.
  struct Ended {
    enum class Why { TimedOut, Signalled, Replaced };
    std::string user;  // as the search was started for
    TakenRequest request;
    Why why;
  };
  // Reaps the workers that have ended and returns those, reaped since the
  // last call, whose request is left (ended by a signal, the time limit's or
  // another's, or replaced); asks those past kLongestSearch to end, and
  // kills those asked a while ago. Waits for nothing.
  std::vector<Ended> Tend();
  // How many run; those that have ended are reaped.
  std::size_t Running();
  // Ends every worker still running, at once: the program ends.
  void EndAll();

 private:
  struct Worker {
    platform::ProcessId pid = -1;
    std::string user;
    TakenRequest request;
    Clock::time_point started{};
    Ended::Why ending{};
    bool asked = false;  // to end, at askedAt, for ending
    Clock::time_point askedAt{};
  };

  void Reap();
  void Ask(Worker& worker, Ended::Why why);

  PacedNames::Now now_;
  std::map<std::string, Worker> running_;  // by upper-cased user name
  std::vector<Ended> ended_;               // reaped, for Tend to return
};
