// Saves whose "DONE" has not surely reached their client. A save replaces the
// master copy and only then appends "DONE" to the user's SERVER.FIN; a server
// killed between the two leaves a master that its client was never told of.
// While a master is marked so, its backup holds the last version the client
// was told was saved, and the next save of that month keeps that backup
// rather than moving the unconfirmed master into it. So the version last
// confirmed is always the master or the backup, however the saves are cut
// short.
//
// The mark lies beside the master in the data folder under a "." name, which
// no listing (and so neither the indexer nor a search) shows. It names the
// SERVER.FIN that the DONE goes to and how that file stood before it.
#pragma once

#include <string>

// Whether the master is marked unconfirmed.
bool IsUnconfirmed(const std::string& master);
// Marks the master unconfirmed before it is replaced, or notes anew how
// finished (the SERVER.FIN that will confirm it) stands; false, with what
// went wrong, when the mark cannot be written.
bool MarkUnconfirmed(const std::string& master, const std::string& finished,
                     std::string& failure);
// Its DONE is in SERVER.FIN: the mark goes.
void ClearUnconfirmed(const std::string& master);
// Drops the marks whose DONE did reach their SERVER.FIN, which an end between
// the DONE and the clearing of the mark leaves: before any SERVER.FIN is
// cleared away. Returns how many marks stand, each an unconfirmed master.
int ResolveUnconfirmedSaves(const std::string& dataFolder);
