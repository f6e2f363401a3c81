// Who and where the program runs.
#pragma once

#include <string>

namespace platform {

// The short host name upper-cased, at most 15 characters.
std::string ComputerName();
// The login name of the running user.
std::string UserName();
// The system settings folder, in place of the Windows folder.
std::string SystemFolder();

}  // namespace platform
