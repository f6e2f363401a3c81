// modCompNet_autoscan: the setup program's scan of the network neighbourhood
// for its users window's automatic creation by computers.
#pragma once

#include <string>

#include "platform/network.h"
#include "platform/sinks.h"

// Every name of the neighbourhood from its top, parents before their children.
void scanNetwork(platform::ListSink& list);
// The names below record, depth first, each cut as pointerToString cuts it.
void enumNetworkResources(const platform::NetResource& record, platform::ListSink& list);
// The text at address up to its NUL, at most 254 characters of it.
std::string pointerToString(const char* address);
