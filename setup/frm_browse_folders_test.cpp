/*
 * Drives the folder picker against a temporary folder tree set up as the machine's mount table. It
 * checks the nodes the picker builds, what a click loads and shows, and what OK, Cancel and
 * closing leave in gBrowsePath. Each test sets gBrowsePath before building its picker, because the
 * picker reads its start folder while it is constructed. The fixture swaps in its mount table
 * before any picker exists, and when each test ends it restores the real table and clears the
 * event hook.
 */
#include "frm_browse_folders.h"

#include <filesystem>

#include "platform/drives.h"
#include "platform/events.h"
#include "qtplatform/qt_text.h"
#include "setup_test_support.h"

namespace {

using namespace setup_test;

// A mount table whose drives are folders of a temporary tree:
//   disk/ with Beta/, alpha/, .hidden/, a link to alpha, and a file;
//   net/ (a network drive), ram/ (a RAM disk), media/stick (removable).
class PickerTest : public SetupTest {
 protected:
  // Only disk/, net/ and ram/ become drives in the tests below. The /dev/sr0 line points at a
  // "gone" folder that is never made, and the proc line adds no drive.
  PickerTest() {
    for (const char* folder : {"disk/Beta/deeper", "disk/alpha", "disk/.hidden", "net", "ram"})
      std::filesystem::create_directories(tree / folder);
    // The link to alpha must be listed as a folder of its own, "linked", next to alpha.
    std::filesystem::create_directory_symlink(tree / "disk/alpha", tree / "disk/linked");
    // notes.txt is the only file directly in disk/, so the file list holds just it after disk is
    // clicked. inside.txt sits one level lower and must not show there.
    WriteFile(tree / "disk/notes.txt", "");
    WriteFile(tree / "disk/Beta/inside.txt", "");
    WriteFile(table / "mounts",
              "proc /proc proc rw 0 0\n"
              "/dev/vdb " +
                  tree / "disk" +
                  " ext4 rw 0 0\n"
                  "tmpfs " +
                  tree / "ram" +
                  " tmpfs rw 0 0\n"
                  "server:/export " +
                  tree / "net" +
                  " nfs4 rw 0 0\n"
                  "/dev/sr0 " +
                  tree / "gone" + " iso9660 ro 0 0\n");
    platform::SetMountTable(table / "mounts");
  }
  // Resetting both hooks keeps a later test from seeing this tree as the machine's drives or from
  // running a stale click.
  ~PickerTest() override {
    platform::SetMountTable("");
    platform::SetDoEventsHook(nullptr);
  }
  // The node whose folder this is; -1 when there is none.
  static int NodeOf(const frmBrowseFolders& picker, const std::string& folder) {
    for (int node = 0; node < picker.NodeCount(); ++node)
      if (picker.Node(node).folder == folder) return node;
    return -1;
  }
  // The texts of a node's direct children in tree order, which the tests compare with the expected
  // sort.
  static std::vector<std::string> Children(const frmBrowseFolders& picker, int node) {
    std::vector<std::string> texts;
    for (int child = 0; child < picker.NodeItem(node)->childCount(); ++child)
      texts.push_back(picker.NodeItem(node)->child(child)->text(0).toStdString());
    return texts;
  }

  testing_support::TempFolder tree;
  testing_support::TempFolder table;
};

TEST_F(PickerTest, TheTreeHoldsTheMachineAndEveryDriveWithItsPicture) {
  gBrowsePath = tree / "disk/Beta";
  frmBrowseFolders picker;
  EXPECT_EQ(picker.windowTitle(), "Select Folder");
  // Four nodes: the machine, then disk, net and ram. The order is not that of the mount table's
  // lines.
  ASSERT_EQ(picker.NodeCount(), 4);  // the machine and three drives
  EXPECT_EQ(gTreeBaseCount, 4);
  struct Expected {
    std::string text;
    int image;
  } expected[] = {{"My Computer", kImageMachine},
                  {tree / "disk", kImageFixedDisk},
                  {tree / "net", kImageNetwork},
                  {tree / "ram", kImageRamDisk}};
  // Drive nodes keep one picture whether selected or not. Only folder nodes switch pictures, as
  // the next test shows.
  for (int node = 0; node < 4; ++node) {
    EXPECT_EQ(picker.Node(node).text, expected[node].text) << node;
    EXPECT_EQ(picker.Node(node).image, expected[node].image) << node;
    EXPECT_EQ(picker.Node(node).selectedImage, expected[node].image) << node;
  }
  EXPECT_EQ(picker.Node(0).key, "Root");
  EXPECT_EQ(picker.Node(1).folder, tree / "disk");
  // The key is the folder with "Dir" appended, so tree/disk gives tree/diskDir.
  EXPECT_EQ(picker.Node(1).key, tree / "diskDir");
  EXPECT_EQ(picker.NodeItem(1)->parent(), picker.NodeItem(0));
  EXPECT_EQ(picker.lblMessage->text(), "Set your Load options, then click any drive.");
  // Before any click the label shows the start folder exactly as given, with no slash added.
  EXPECT_EQ(picker.lblFullPath->text().toStdString(), tree / "disk/Beta");
}

TEST_F(PickerTest, AClickLoadsTheSubFoldersOnceAndShowsTheFolder) {
  frmBrowseFolders picker;
  const int disk = NodeOf(picker, tree / "disk");
  picker.tvwControl_NodeClick(disk);
  // The sort ignores case (alpha before Beta). The hidden folder and the folder link are listed,
  // and the file notes.txt is left out.
  EXPECT_EQ(Children(picker, disk),
            (std::vector<std::string>{".hidden", "alpha", "Beta", "linked"}));
  EXPECT_EQ(picker.Node(NodeOf(picker, tree / "disk/Beta")).image, kImageClosedFolder);
  EXPECT_EQ(picker.Node(NodeOf(picker, tree / "disk/Beta")).selectedImage, kImageOpenFolder);
  // The count covers every folder node added so far: 4 here, then 5 once Beta adds deeper.
  EXPECT_EQ(picker.lblMessage->text(), "Total folders displayed : 4");
  // A clicked node's folder is shown with a trailing slash.
  EXPECT_EQ(picker.lblFullPath->text().toStdString(), tree / "disk/");
  ASSERT_EQ(picker.File1->count(), 1);
  EXPECT_EQ(picker.File1->item(0)->text(), "notes.txt");

  // A second click on the same drive adds no duplicate children and leaves the count at 4.
  picker.tvwControl_NodeClick(disk);
  EXPECT_EQ(Children(picker, disk).size(), 4u);
  EXPECT_EQ(picker.lblMessage->text(), "Total folders displayed : 4");

  const int beta = NodeOf(picker, tree / "disk/Beta");
  picker.tvwControl_NodeClick(beta);
  EXPECT_EQ(Children(picker, beta), std::vector<std::string>{"deeper"});
  // Loading children does not expand the clicked node.
  EXPECT_FALSE(picker.NodeItem(beta)->isExpanded());
  EXPECT_EQ(picker.lblMessage->text(), "Total folders displayed : 5");
  EXPECT_EQ(picker.lblFullPath->text().toStdString(), tree / "disk/Beta/");
  picker.cmdOK_Click();
  // OK returns the shown folder, trailing slash included.
  EXPECT_EQ(gBrowsePath, tree / "disk/Beta/");
}

TEST_F(PickerTest, AClickDuringALoadIsIgnored) {
  frmBrowseFolders picker;
  const int disk = NodeOf(picker, tree / "disk");
  const int net = NodeOf(picker, tree / "net");
  std::filesystem::create_directory(tree / "net/share");
  // The hook runs while the picker pumps events during the disk load, so the click on net arrives
  // mid-load and must be dropped. net gets no children although net/share exists, and the label
  // stays on disk.
  platform::SetDoEventsHook([&] { picker.tvwControl_NodeClick(net); });
  picker.tvwControl_NodeClick(disk);
  EXPECT_EQ(Children(picker, disk).size(), 4u);
  EXPECT_TRUE(Children(picker, net).empty());
  EXPECT_EQ(picker.lblFullPath->text().toStdString(), tree / "disk/");
}

TEST_F(PickerTest, AFolderThatCannotBeListedAddsNothing) {
  frmBrowseFolders picker;
  const int ram = NodeOf(picker, tree / "ram");
  // Removing the folder after the picker is built makes the listing fail. The click still shows
  // the folder and a count of 0.
  std::filesystem::remove(tree / "ram");
  picker.tvwControl_NodeClick(ram);
  EXPECT_TRUE(Children(picker, ram).empty());
  EXPECT_EQ(picker.lblMessage->text(), "Total folders displayed : 0");
  EXPECT_EQ(picker.lblFullPath->text().toStdString(), tree / "ram/");
}

// A folder name that is not valid UTF-8 is shown as best it can be; the
// folder returned is the one on disk, byte for byte.
TEST_F(PickerTest, OkReturnsThePickedFolderByteForByte) {
  // A folder name that is not valid UTF-8.
  const std::string name = "caf\xe9 \xff";
  const std::string folder = tree / "disk/" + name;
  std::filesystem::create_directory(folder);
  struct Case {
    const char* how;
    std::string start;
    std::function<void(frmBrowseFolders&)> pick;
    std::string result;
  } cases[] = {
      {"its tree node", tree / "disk",
       [&](frmBrowseFolders& p) {
         p.tvwControl_NodeClick(NodeOf(p, tree / "disk"));
         p.tvwControl_NodeClick(NodeOf(p, folder));
       },
       folder + "/"},
      {"the folder list", tree / "disk",
       [&](frmBrowseFolders& p) {
         const auto found = p.Dir1->findItems(toQString(name), Qt::MatchExactly);
         ASSERT_EQ(found.size(), 1);
         p.Dir1->setCurrentItem(found[0]);
         p.Dir1_Click();
       },
       folder},
      {"the start folder", folder, [](frmBrowseFolders&) {}, folder},
  };
  // The three ways differ only in the trailing slash: a tree node returns its folder with "/",
  // while the folder list and the start folder return it without one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    gBrowsePath = c.start;
    frmBrowseFolders picker;
    c.pick(picker);
    picker.cmdOK_Click();
    EXPECT_EQ(gBrowsePath, c.result);
  }
}

TEST_F(PickerTest, WhatOkAndCancelReturn) {
  struct Case {
    const char* what;
    std::string start;
    std::function<void(frmBrowseFolders&)> act;
    std::string result;
    bool closed;
  } cases[] = {
      {"OK at once: the start folder", tree / "net/", [](frmBrowseFolders& p) { p.cmdOK_Click(); },
       tree / "net", true},
      {"a start folder that is missing: the folder list's own", tree / "missing",
       [](frmBrowseFolders& p) { p.cmdOK_Click(); },
       program.path().substr(0, program.path().size() - 1), true},
      {"the machine is no folder", tree / "net",
       [](frmBrowseFolders& p) {
         // Node 0 is the machine. Its label reads "My Computer/", and OK then neither closes the
         // picker nor changes gBrowsePath.
         p.tvwControl_NodeClick(0);
         EXPECT_EQ(p.lblFullPath->text(), "My Computer/");
         p.cmdOK_Click();
       },
       tree / "net", false},
      {"cancel", tree / "net", [](frmBrowseFolders& p) { p.cmdCancel_Click(); }, "", true},
      {"the frame's close", tree / "net", [](frmBrowseFolders& p) { p.close(); }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gBrowsePath = c.start;
    frmBrowseFolders picker;
    picker.show();
    c.act(picker);
    // A picker that stays open must leave gBrowsePath as it was set; a closed one must hold the
    // expected result.
    EXPECT_EQ(picker.isVisible(), !c.closed);
    EXPECT_EQ(gBrowsePath, c.closed ? c.result : c.start);
  }
}

}  // namespace
