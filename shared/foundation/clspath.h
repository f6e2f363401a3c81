// One folder: creation of its whole chain, and listings of its files and
// subfolders into a clsArray.
#pragma once

#include <string>

#include "clsarray.h"
#include "platform/vbruntime.h"

class clsPath {
 public:
  bool deleteAllFiles() { return false; }  // kept for callers; does nothing
  void createSubDir() {}                   // kept for callers; does nothing
  // The folder, with a trailing "/" when asked; a box and "" before initFull.
  std::string getFullName(bool withTrailingSeparator);
  // Keeps the folder already held (see initFull); creates it when asked.
  void init(const std::string& unused1, const std::string& unused2, bool create);
  // Trims blanks and one trailing separator (in the caller's text too), keeps
  // the folder and creates it when asked.
  void initFull(std::string& path, bool create);
  // The text up to and including the last separator.
  std::string ExtractParent(const std::string& path) const;
  // Creates every missing level of path; true when the folder exists after.
  bool MakePathAux(const std::string& path);
  bool Exists();
  vb::DateTime DateCreated();
  int numfiles() const { return numfiles_; }
  int numSubFolders() const { return numSubFolders_; }
  // Full paths of the files matching pattern, sorted; returns their count.
  long GetListOFiles(clsArray& list, const std::string& pattern);
  // Names of the entries, files made empty; returns the count of entries.
  long GetListOfSubDirectories(clsArray& list);

 private:
  void CreateFullDirectory();

  std::string folderPath_;
  int numSubFolders_ = 0;
  int numfiles_ = 0;
  vb::DateTime dateCreated_;
  int lastError_ = 0;  // of the last level MakePathAux could not create
};
