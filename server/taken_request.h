// A confirmed request taken out of its client's hands before it is acted on:
// its ".OK" goes first, so that no ".OK" is ever left to confirm a later file
// of that name half-written, and the request is then renamed to a name of the
// server's, so that it is acted on once at most. A request that cannot be
// acted on after all is given back, with a ".OK" anew, for a later scan.
#pragma once

#include <string>

class TakenRequest {
 public:
  // Takes baseName up under the name to; an empty to is a hidden name of
  // this process, which the next start clears away should the server end
  // before it is done. False, with what went wrong, when it stays the
  // client's, confirmed as it was.
  bool Take(const std::string& baseName, const std::string& to, std::string& failure);
  // Where the request lies now.
  const std::string& path() const { return taken_; }
  // Its name and its ".OK" back; told in the log when the client has put
  // another file of that name meanwhile.
  void GiveBack();

 private:
  void Reconfirm();

  std::string baseName_;
  std::string taken_;
};
