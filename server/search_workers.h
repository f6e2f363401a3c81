// The search workers that the server has started and not yet seen end: one
// per user at a time, and a few in all, so that searches that cannot be
// answered (a results name taken by a folder, say) never pile up. A search
// that finds no free place waits in its user's folder for its turn. A pause
// of the server leaves them running; they end with the program.
#pragma once

#include <map>
#include <string>

#include "platform/process.h"

class SearchWorkers {
 public:
  static constexpr std::size_t kMostAtOnce = 4;

  SearchWorkers() = default;
  ~SearchWorkers() { EndAll(); }
  SearchWorkers(const SearchWorkers&) = delete;
  SearchWorkers& operator=(const SearchWorkers&) = delete;

  // Takes over the workers of other (an engine made anew takes those of the
  // one before), which is left with none.
  void TakeOver(SearchWorkers& other);

  // Whether a search of this user may start now.
  bool MayStart(const std::string& user);
  // Starts program ("Gatherer.exe" finds Gatherer) with the arguments (one
  // argument) for the user; false, with what went wrong, when it could not.
  bool Start(const std::string& user, const std::string& program, const std::string& arguments,
             std::string& failure);
  // How many run; those that have ended are reaped.
  std::size_t Running();
  // Ends every worker still running, at once: the program ends.
  void EndAll();

 private:
  void ForgetEnded();

  std::map<std::string, platform::ProcessId> running_;  // by upper-cased user name
};
