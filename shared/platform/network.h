// The network neighbourhood (workgroups, their computers, the computers'
// shared folders) and files reached through a shared folder.
//
// The neighbourhood comes from Samba's client library; a fixture file can
// stand in for it (ORVANTA_NEIGHBOURHOOD names the file). The client library
// takes its settings from the smb.conf that ORVANTA_SMB_CONF names, else from
// the system's; its "smb ports" setting is honoured too. The library is loaded
// when a program first reaches the network, not when it starts
// (ORVANTA_SMBCLIENT names another library file); without it every branch of
// the neighbourhood fails to open, and so does every file of a share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files.h"

namespace platform {

enum class NetKind { Top, Workgroup, Server, Share };

struct NetResource {
  NetKind kind = NetKind::Top;
  std::string name;    // "WORKGROUP", "PC1" or "netserver"
  std::string server;  // the computer of a share
  // As the neighbourhood shows it: "WORKGROUP", "\\PC1", "\\PC1\netserver".
  std::string RemoteName() const;
};

class Neighbourhood {
 public:
  virtual ~Neighbourhood() = default;
  // The entries one level below parent, in the order they come; false when
  // that branch cannot be opened (a share has no entries below it).
  virtual bool Enumerate(const NetResource& parent, std::vector<NetResource>& children) = 0;
};

// Reads a neighbourhood from a text file: one entry a line, indented by two
// blanks a level (workgroups, then computers, then shares).
std::unique_ptr<Neighbourhood> FixtureNeighbourhood(const std::string& path);
std::unique_ptr<Neighbourhood> SambaNeighbourhood();
// Why Samba's client library could not be loaded; "" when it was, or when no
// one has reached the network yet.
std::string NetworkLibraryFailure();

// The program's neighbourhood: the fixture when ORVANTA_NEIGHBOURHOOD is set,
// else Samba's, until a test installs another (not owned).
Neighbourhood& TheNeighbourhood();
void SetNeighbourhood(Neighbourhood* neighbourhood);

// Files in a shared folder of a computer, by a "/"-separated path below it.
namespace share {
std::string Url(const std::string& computer, const std::string& shareName,
                const std::string& path = "");
bool FolderExists(const std::string& url);
bool Delete(const std::string& url, IoError& error);
// Creates or replaces the file with content.
bool Write(const std::string& url, const std::string& content, IoError& error);
}  // namespace share

}  // namespace platform
