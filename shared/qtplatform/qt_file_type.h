// The type name of a file, in place of the shell's: the comment of its type
// in Qt's MIME database ("plain text document", "executable").
#pragma once

#include <string>

std::string fileTypeName(const std::string& path);
