#include "data_file_list.h"

#include <cerrno>

namespace {

bool EndsInCapitalBak(std::string_view name) {
  return name.size() >= 3 && name.substr(name.size() - 3) == "BAK";
}

}  // namespace

bool IsIndexedName(std::string_view name) {
  return !name.empty() && (name[0] == 'D' || name[0] == 'd') && !EndsInCapitalBak(name) &&
         !platform::EqualsNoCase(name, kIndexFileName);
}

bool ListIndexedDataFiles(const std::string& folder, std::vector<std::string>& names,
                          platform::IoError& error) {
  // Names decide first, so a file the index would never take costs no lookup.
  std::vector<platform::FileEntry> files;
  if (!platform::ListFilesWithSizes(folder, IsIndexedName, files, error)) {
    // A missing folder is a path not found, whether or not its parent exists.
    if (error.code == ENOENT) error.description = "Path not found";
    return false;
  }
  names.clear();
  names.reserve(files.size());
  for (platform::FileEntry& file : files)
    if (file.size > 0) names.push_back(std::move(file.name));
  return true;
}

std::string IndexText(const std::vector<std::string>& names) {
  std::size_t size = 0;
  for (const std::string& name : names) size += name.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& name : names) text.append(name).append("\r\n");
  return text;
}
