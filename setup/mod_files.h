// modFiles: the folder picker's tree as plain data, and the routine that
// loads a folder's sub-folders into it.
#pragma once

#include <string>

// The pictures of the picker's image list.
enum FolderImage {
  kImageMachine = 1,  // the top node, and a drive of unknown type
  kImageFloppy = 2,
  kImageFixedDisk = 3,
  kImageCdRom = 4,
  kImageRemovable = 5,
  kImageNetwork = 6,
  kImageRamDisk = 7,
  kImageClosedFolder = 8,
  kImageOpenFolder = 9,
};

struct FolderNode {
  std::string key;     // "Root" for the top node; a folder's ends in "Dir"
  std::string text;    // what the tree shows
  std::string folder;  // absolute; "" for the top node
  int image = kImageClosedFolder;
  int selectedImage = kImageOpenFolder;
};

// A tree of folder nodes, numbered in the order they were added.
class FolderTree {
 public:
  virtual ~FolderTree() = default;
  // Adds node below parent (-1: at the top) and returns its number.
  virtual int AddNode(int parent, const FolderNode& node) = 0;
  virtual const FolderNode& Node(int number) const = 0;
  virtual int NodeCount() const = 0;
  virtual bool HasChildren(int number) const = 0;
};

// Adds a node for every sub-folder of node's folder below it, in listing
// order; a folder that cannot be listed adds none.
void addSubFoldersToTree(FolderTree& tree, int node);
