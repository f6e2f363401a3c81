/*
 * Checks that the clients' base folder is the same folder this server shares as "netserver", and
 * lists the names in the network neighbourhood. The check first deletes any old marker through the
 * share. It then confirms that the share's "users" folder can be reached, writes a marker through
 * the share whose first line is a fresh random id, and reads the marker back through the local
 * folder. Only a matching first line counts as success. A template holds the single body of the
 * check, so both list kinds receive the same information lines through the matching AddInfoLine
 * overload. Every failure path shows one critical message box and returns false.
 */
#include "network_check.h"

#include <vector>

#include "cfileio.h"
#include "path_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/vbruntime.h"
#include "program_log.h"
#include "sysinfo.h"
#include "text_utils.h"

namespace {

const char kShareName[] = "netserver";
const char kMarker[] = "SERVER.READY";

// Uses C++20 std::erase to remove every space, so a computer name with blanks can still form a UNC
// path.
std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The id goes first because the check compares only the first line it reads back against it.
std::string markerContent(const std::string& id, const std::string& sharePath) {
  const std::string lines[] = {
      id,
      " ",
      "This file shows that the server has found the shared folder",
      sharePath,
      "so the Clients should be able to autoconfigure to it.",
      " ",
      "(file created " + vb::Format(vb::DateTime::Now(), "DDD, d-MMM-yyyy hh:mm:ss") + ")",
      " ",
  };
  std::string content;
  // Each line ends in CRLF, so the eight entries give eight lines in the file.
  for (const auto& line : lines) content += line + "\r\n";
  return content;
}

// The network functions fail quietly; a missing client library is worth
// saying once per attempt, as nothing else would tell why.
void logMissingNetworkLibrary() {
  const std::string why = platform::NetworkLibraryFailure();
  if (!why.empty())
    programLog().log("The network cannot be reached - Samba's client library did not load: " + why,
                     0);
}

// Returns false so that callers can return its result directly as the failed check.
bool needToShare(const std::string& sharePath) {
  platform::DoEvents();
  platform::MsgBox("WARNING - you need to share the folder " + sharePath + "\r\n" +
                       "as read/write for all users of the diary",
                   platform::Buttons::OK, "You need to share the folder - " + sharePath,
                   platform::Icon::Critical);
  return false;
}

}  // namespace

// Pre-order recursion: each child's name is added before its own children. An Enumerate that fails
// ends that branch quietly.
void EnumNetResources(const platform::NetResource& record, platform::ListSink& list) {
  std::vector<platform::NetResource> children;
  if (!platform::TheNeighbourhood().Enumerate(record, children)) return;
  for (const auto& child : children) {
    list.AddItem(child.RemoteName());
    EnumNetResources(child, list);
  }
}

void ScanNetworkForPCs(platform::ListSink& list) {
  // An empty record is the top of the neighbourhood. The library failure, if any, is logged once
  // after the whole walk rather than once for each node.
  EnumNetResources({}, list);
  logMissingNetworkLibrary();
}

void AddInfoLine(platform::ListSink& list, const std::string& label, const std::string& value) {
  list.AddItem("     " + label + " := " + value);
}

void AddInfoLine(platform::RowSink& list, const std::string& label, const std::string& value) {
  list.AddRow({"--------", label, value});
}

namespace {

template <typename List>
bool checkServerShare(List& list, std::string& clientsBaseFolder) {
  const std::string computer = withoutBlanks(getMachineName());
  // A computer named "MY PC" gives "\\MYPC\netserver\". The text holds "\" and no "/", so
  // withSeparator appends "\".
  const std::string sharePath = withSeparator("\\\\" + computer + "\\" + kShareName);
  // The caller's folder is left ending in its separator, as the check shows it.
  if (!endsInSeparator(clientsBaseFolder)) clientsBaseFolder += separatorOf(clientsBaseFolder);
  const std::string localMarker = clientsBaseFolder + kMarker;
  const std::string networkMarker = platform::share::Url(computer, kShareName, kMarker);

  platform::IoError ignored;
  // Errors are ignored because there is normally no marker to delete.
  platform::share::Delete(networkMarker, ignored);
  AddInfoLine(list, "Share point", clientsBaseFolder);
  AddInfoLine(list, "Visible as ", sharePath);

  // Reaching "users" through the share is the test that the share exists; this is also the first
  // point where a client library that failed to load would show.
  if (!platform::share::FolderExists(platform::share::Url(computer, kShareName, "users"))) {
    logMissingNetworkLibrary();
    return needToShare(sharePath);
  }
  // A new id on each run means that a marker left by an earlier check can never match.
  const std::string id = MakeRandomID(20);
  // A share that cannot be written is not shared as the clients need it.
  if (!platform::share::Write(networkMarker, markerContent(id, sharePath), ignored))
    return needToShare(sharePath);
  platform::DoEvents();

  cFileIO marker;
  marker.init(localMarker);
  // When no local marker exists, no ERROR line is added and control goes straight to the box
  // below.
  const bool found = marker.Exists();
  if (found) {
    marker.OpenFile("INPUT");
    const std::string firstLine = marker.getLine();
    marker.closeFile();
    if (firstLine == id) {
      AddInfoLine(list, "SUCCESS ", "The file was read from local path");
      return true;
    }
    // A marker left by an earlier check, or by another server: the share
    // leads elsewhere, as when there is none here.
    AddInfoLine(list, "ERROR !!! ", "The file was not read from local path");
    programLog().log("The share check read another " + std::string(kMarker) + " from " +
                         localMarker + " than it wrote through " + sharePath +
                         " - the folder shared as '" + kShareName + "' is not this server's",
                     0);
  }
  // Reached when the local marker is absent or holds another id. The box shows the local folder,
  // which already ends in its separator.
  platform::MsgBox("WARNING - there is a folder shared on the LAN \r\ncalled " + sharePath +
                       "\r\nwhich this server has write access to, BUT\r\n\r\n"
                       "this servers local path root is -\r\n" +
                       GetFolderFromPath(localMarker),
                   platform::Buttons::OK, "Shared folder exists - bur not setup for this server",
                   platform::Icon::Critical);
  return false;
}

}  // namespace

bool CheckServerShare(platform::ListSink& list, std::string& clientsBaseFolder) {
  return checkServerShare(list, clientsBaseFolder);
}

bool CheckServerShare(platform::RowSink& list, std::string& clientsBaseFolder) {
  return checkServerShare(list, clientsBaseFolder);
}
