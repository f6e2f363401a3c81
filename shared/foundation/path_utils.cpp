/*
 * Splits paths at the last "/" or "\", whichever comes later. Joins use the folder's own style:
 * "\" for a drive-letter path or one that holds "\" but no "/", and "/" for everything else,
 * including "".
 */
#include "path_utils.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

bool startsWithDrive(const std::string& path) {
  // A letter followed by a colon, as in "N:", marks a Windows path even with no "\" in it.
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

char separatorOf(const std::string& path) {
  // "/srv/mixed\name" holds both separators and so gets "/". An empty path also gets "/".
  bool windows = startsWithDrive(path) ||
                 (path.find('\\') != std::string::npos && path.find('/') == std::string::npos);
  return windows ? '\\' : '/';
}

bool endsInSeparator(const std::string& path) { return !path.empty() && isSeparator(path.back()); }

std::string GetFileNameFromPath(const std::string& path) {
  std::size_t at = lastSeparator(path);
  return at == std::string::npos ? "" : path.substr(at + 1);
}

std::string GetFolderFromPath(const std::string& path) {
  std::size_t at = lastSeparator(path);
  return at == std::string::npos ? "" : path.substr(0, at + 1);
}

std::string JoinPath(const std::string& folder, const std::string& fileName) {
  return endsInSeparator(folder) ? folder + fileName : folder + separatorOf(folder) + fileName;
}

std::string joinFolderAndName(const std::string& folder, const std::string& name) {
  const std::string joined = JoinPath(folder, name);
  // The trailing separator comes from the folder's style, not the name's.
  return endsInSeparator(name) ? joined : joined + separatorOf(folder);
}

std::string withSeparator(const std::string& folder) {
  return folder.empty() || endsInSeparator(folder) ? folder : folder + separatorOf(folder);
}

bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Reading the bytes as unsigned keeps characters at 128 and above from counting as control
  // characters. NUL, bytes below 32 and 127 are rejected.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
  return true;
}
