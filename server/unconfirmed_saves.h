// Saves whose "DONE" has not surely reached their client. A save replaces the
// master copy and only then delivers "DONE" in the user's SERVER.FIN; a server
// killed between the two leaves a master that its client was never told of.
// While a master is marked so, its backup holds the last version the client
// was told was saved, and the next save of that month keeps that backup
// rather than moving the unconfirmed master into it. So the version last
// confirmed is always the master or the backup, however the saves are cut
// short.
//
// The DONE is delivered by renaming a pending SERVER.FIN over the old one
// (platform::PendingLine), made before the master is replaced. The mark, the
// save's one record of it, names that pending file, so that after a kill the
// server can tell from its own record and the files it finds whether the
// DONE was delivered.
//
// The mark lies beside the master in the data folder under a "." name, which
// no listing (and so neither the indexer nor a search) shows.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/file_info.h"

// The longest a mark stands, far beyond any client's resending of a save:
// after that the master, a whole file that its client confirmed with its
// ".OK", counts as the user's version.
inline constexpr std::int64_t kMarkLifetimeSeconds = 7 * 24 * 60 * 60;

struct SaveMark {
  std::string master;      // named by the mark's own name, beside it
  std::string finished;    // the SERVER.FIN that the DONE goes to
  std::int64_t since = 0;  // when a save marked it, in seconds since 1970
  // The pending SERVER.FIN that carries the DONE; empty once the mark no
  // longer names one.
  std::string pending;
  platform::FileIdentity pendingIdentity;
  bool told = false;  // the Backup command has said that it left the backup alone
};

// The master's mark, when one stands. A mark that has stood for
// kMarkLifetimeSeconds ends here, logged once, and its master counts as
// confirmed.
std::optional<SaveMark> StandingMark(const std::string& master);
bool IsUnconfirmed(const std::string& master);
// Marks the master before it is replaced: the save's one write of its mark.
// False, with what went wrong, when the mark cannot be written.
bool WriteMark(const SaveMark& mark, std::string& failure);
// The save stopped with its DONE undelivered and the master perhaps replaced:
// the mark stands, naming no pending file, which may go then. False when the
// mark could not be rewritten: the pending file must stay where it lies.
bool KeepMarkWithoutPending(SaveMark mark);
// The DONE was delivered, or the master was never replaced: the mark goes.
void ClearMark(const std::string& master);

// At the start, before any SERVER.FIN is cleared away or any temporary file
// removed: drops the marks whose DONE was delivered, and rewrites the others
// without their pending files. Returns how many marks stand, each an
// unconfirmed master.
int ResolveUnconfirmedSaves(const std::string& dataFolder);
// The names of the pending files that marks still name (those that could not
// be rewritten): the clean-up of temporary files leaves them alone.
std::set<std::string> PendingFilesOfMarks(const std::string& dataFolder);

// The marked masters of a data folder, listed once, for the Backup command.
class MarkedMasters {
 public:
  explicit MarkedMasters(const std::string& dataFolder);
  // Whether the Backup command leaves the master's backup alone: its save is
  // not yet confirmed. Told in the log once per mark, which notes it.
  bool KeepBackupOf(const std::string& master);

 private:
  std::set<std::string> marks_;
};
