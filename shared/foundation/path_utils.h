// Joining and splitting paths. Server paths use "/"; paths that the diary
// clients read as their own keep "\", so the joins use the separator that the
// folder already uses, and the splits accept either.
#pragma once

#include <string>

// "\" for a Windows path (one that holds "\" but no "/", or starts with a
// drive letter), "/" otherwise.
char separatorOf(const std::string& path);
bool endsInSeparator(const std::string& path);

// The text after the last separator; "" when there is none.
std::string GetFileNameFromPath(const std::string& path);
// The text up to and including the last separator; "" when there is none.
std::string GetFolderFromPath(const std::string& path);
// folder, a separator when it has none at its end, and fileName.
std::string JoinPath(const std::string& folder, const std::string& fileName);
// folder, a separator when it has none at its end, name, and a separator when
// name has none at its end: the folder of that name.
std::string joinFolderAndName(const std::string& folder, const std::string& name);
// folder with a separator at its end ("" stays "").
std::string withSeparator(const std::string& folder);

// A name taken from a file's content may become part of a path only when it
// is one plain name: not empty, not "." or "..", and without "/", "\", NUL or
// any other control character.
bool isPlainName(const std::string& name);
