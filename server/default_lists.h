// The lists that only the server gives the clients: the office's locations and
// work references (masters in the data folder, copied into every user folder)
// and the users list with each user's state.
#pragma once

#include <functional>
#include <string>

#include "platform/sinks.h"

class cUsers;

// Tells of a failure of file, of user's folder ("" for the server's own list
// file) in one line.
using TellListFailure =
    std::function<void(const std::string& file, const std::string& user, const std::string& line)>;

// CUSERS.TXT beside the users database, then USERS.TXT in every user folder:
// a link to it, or a copy where the folder cannot take a link. Each failure
// is logged, or handed to tell when one is given.
void CopyUsersListToUsers(cUsers& users, const TellListFailure& tell = nullptr);
// The same with the list's content made already (UsersStateListText).
void PublishUsersList(const cUsers& users, const std::string& list, const TellListFailure& tell);
// Whether the list that the last publish left has been changed since (a
// client that rewrote its USERS.TXT in place rewrote everyone's): it is to be
// published anew.
bool UsersListAltered(const cUsers& users);
// Whether the list, as its content now reads, is to be published: the users'
// states differ from those the last publish wrote, that publish failed, or
// the list was altered since.
bool UsersListOutdated(const cUsers& users, const std::string& list);
// Creates the masters when missing and copies them into every user folder;
// a copy that is not there afterwards gives an error line in errors.
std::string CopyCommonFilesToUsers(platform::ListSink& errors, const std::string& dataPath,
                                   cUsers& users);
void CreateDefaultLocationsFile(const std::string& fileName);
void CreateDefaultReferencesFile(const std::string& fileName);

// The server's history of changes, into a window's text box.
class HistoryWindow {
 public:
  virtual ~HistoryWindow() = default;
  virtual void SetBoxText(const std::string& text) = 0;
  virtual void ShowNonModal() = 0;
};
std::string historyOfChanges();
void ShowHistory(HistoryWindow& window);
