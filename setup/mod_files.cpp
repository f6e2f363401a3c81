/*
 * Loads one level of a folder picker's tree on demand: it lists the sub-folders of a node's folder
 * and adds a child node below it for each one.
 */
#include "mod_files.h"

#include <vector>

#include "platform/drives.h"

void addSubFoldersToTree(FolderTree& tree, int node) {
  const std::string parent = tree.Node(node).folder;
  std::vector<std::string> names;
  if (!platform::ListSubFolders(parent, names)) return;
  // A separator is added only when missing, so "/" gives "/usr" and "/home" gives "/home/usr".
  const std::string prefix = parent.ends_with('/') ? parent : parent + "/";
  for (const std::string& name : names) {
    FolderNode child;
    child.folder = prefix + name;
    child.key = child.folder + "Dir";
    child.text = name;
    tree.AddNode(node, child);
  }
}
