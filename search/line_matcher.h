// Finds the lines of a file that hold a piece of text, without regard to
// (ASCII) case, and writes each one, as read and without its line end,
// followed by CR LF. The file streams through a fixed buffer: memory does not
// grow with the file, only with its longest line.
#pragma once

#include <string_view>

#include "platform/files.h"

// upperText is already upper-cased and holds no CR or LF. Lines end in CR LF,
// LF or CR; lines that are empty or only blanks never match. False when the
// file could not be read to its end (error says why); the lines found before
// are written.
bool WriteMatchingLines(platform::LockedFile& file, std::string_view upperText,
                        platform::ReplacingWriter& out, platform::IoError& error);
