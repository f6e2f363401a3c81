// The client settings file "sample-orvanta.ini" that the diary client reads
// from its user folder. It is built in memory by the settings writer's rules,
// a key at a time in the order the client's readers expect, and then written
// once.
#pragma once

#include <string>

#include "platform/profile.h"
#include "users/cuser.h"

inline constexpr char kClientIniName[] = "sample-orvanta.ini";

// Starts the file afresh with its four comment lines.
void writeClientIniHeader(platform::ProfileText& file);
// Section info, then where the client finds the user's folder and its own.
void writeClientIniInfo(platform::ProfileText& file, const cUser& user);
// The user's name and every default setting of the client.
void writeDefaultClientSettings(platform::ProfileText& file, const cUser& user);
