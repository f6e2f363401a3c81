// A confirmed request taken out of its client's hands before it is acted on,
// so that it is acted on once at most and nothing a kill leaves is lost. Its
// ".OK" is taken first, to a hidden name of the server's (".<name>.taken.OK"),
// so that it can never confirm a later file of that name half-written; then
// the request, to another (".<name>.taken"), or for a search to the worker's
// in-progress name. Finishing deletes the request, then its ".OK". A request
// that cannot be acted on after all is given back with its ".OK", under its
// name or, where the client has put another file there meanwhile, under a
// free name of its kind ("MESSAGE.TXT.1"). What a kill leaves taken goes back
// at the next start. None of these names is a temporary file's: the start's
// clean-up leaves them alone.
#pragma once

#include <functional>
#include <string>

class TakenRequest {
 public:
  // The points between two changes on the disk; a test may end the server at
  // each.
  enum class Step {
    ConfirmationTaken,  // the ".OK" is ours
    RequestTaken,       // the request is ours too
    Finishing,          // done with, nothing deleted yet
    RequestDeleted,     // the request is gone, its ".OK" not yet
    ConfirmationReady,  // given back: its ".OK" waits under the name it goes back to
    RequestGivenBack,   // the request is back, its ".OK" not yet
  };
  static void onStep(std::function<void(Step)> hook);

  // Takes baseName up, to its hidden name or, given handedOn, to that name
  // (replacing a file there). False, with what went wrong, when it stays
  // the client's: its ".OK" is back beside it while it is still there.
  bool Take(const std::string& baseName, std::string& failure, const std::string& handedOn = "");
  // Where the request lies now.
  const std::string& path() const { return taken_; }
  // Done with: the request is deleted (not when handed on), then its ".OK".
  // False, with what went wrong, while the request is still taken.
  bool Finish(std::string& failure);
  // Back with its ".OK", told in the log when it cannot be.
  void GiveBack();

 private:
  std::string baseName_;
  std::string taken_;
  std::string confirmation_;
  bool handedOn_ = false;
};

// What the start found taken and not finished in one user folder.
struct TakenAtStart {
  int requests = 0;       // given back with a ".OK"
  int confirmations = 0;  // ".OK"s given back to requests never taken
  int cleared = 0;        // searches of REQUEST.TXT, cleared as the start clears it
};

// Gives back, in a user folder, whatever was taken and not finished before
// the server ended: each taken request and search in progress with its
// ".OK" (a REQUEST.TXT in progress is cleared instead), and each taken ".OK"
// whose request was never taken, while that request is still the file it
// confirmed (not written since). tell gets a line for each request.
TakenAtStart GiveBackTakenRequests(const std::string& folder,
                                   const std::function<void(const std::string&)>& tell);
