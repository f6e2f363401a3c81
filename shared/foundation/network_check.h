// The office network: the names in the network neighbourhood, and the check
// that the clients' base folder is the folder shared as "netserver".
#pragma once

#include <string>

#include "platform/network.h"
#include "platform/sinks.h"

// Adds the remote name of every entry below record to the list, depth first.
void EnumNetResources(const platform::NetResource& record, platform::ListSink& list);
// Every name of the neighbourhood, from its top.
void ScanNetworkForPCs(platform::ListSink& list);

// "     label := value" in a list; a "--------" row with label and value in a
// list view.
void AddInfoLine(platform::ListSink& list, const std::string& label, const std::string& value);
void AddInfoLine(platform::RowSink& list, const std::string& label, const std::string& value);

// Writes SERVER.READY through \\COMPUTER\netserver\ and reads it back through
// the local folder (a separator is appended in place when missing). True when
// the marker came back. Its information lines go to a list or a list view.
bool CheckServerShare(platform::ListSink& list, std::string& clientsBaseFolder);
bool CheckServerShare(platform::RowSink& list, std::string& clientsBaseFolder);
