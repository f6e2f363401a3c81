/*
 * Tests the network scan against fixture neighbourhoods read from a text file, where two spaces of
 * indent put an entry one level down. Use installs the fixture for a single test, and the
 * destructor removes it. The expected lists show computers and the entries below them named with
 * two leading backslashes.
 */
#include "mod_comp_net_autoscan.h"

#include <gtest/gtest.h>

#include "platform/test_support.h"
#include "users/cusers.h"

namespace {

using testing_support::WriteFile;

class NetworkScanTest : public ::testing::Test {
 protected:
  void Use(const std::string& fixture) {
    WriteFile(folder / "network.txt", fixture);
    // The fixture is kept in the member, so it stays alive as long as it is installed.
    neighbourhood_ = platform::FixtureNeighbourhood(folder / "network.txt");
    platform::SetNeighbourhood(neighbourhood_.get());
  }
  // Clears the neighbourhood so later tests do not see this fixture.
  ~NetworkScanTest() override { platform::SetNeighbourhood(nullptr); }

  testing_support::TempFolder folder;

 private:
  std::unique_ptr<platform::Neighbourhood> neighbourhood_;
};

TEST_F(NetworkScanTest, EveryEntryIsFollowedByTheEntriesBelowIt) {
  // Workgroups sit at the top level, computers one level down and their shares two levels down.
  Use("OFFICE\n  PC1\n    netserver\n    docs\n  PC2\nHOME\n  LAPTOP\n");
  platform::MemoryList list;
  scanNetwork(list);
  EXPECT_EQ(list.items,
            (std::vector<std::string>{"OFFICE", "\\\\PC1", "\\\\PC1\\netserver", "\\\\PC1\\docs",
                                      "\\\\PC2", "HOME", "\\\\LAPTOP"}));
}

TEST_F(NetworkScanTest, ANetworkWithoutComputersLeavesTheListEmpty) {
  Use("");
  platform::MemoryList list;
  scanNetwork(list);
  EXPECT_TRUE(list.items.empty());
}

TEST_F(NetworkScanTest, ANameIsCutToWhatTheNameBufferHolds) {
  Use("OFFICE\n  " + std::string(300, 'P') + "\n");
  platform::MemoryList list;
  scanNetwork(list);
  ASSERT_EQ(list.items.size(), 2u);
  // The two backslashes count toward the limit: 2 + 252 makes the 254 characters the buffer holds.
  EXPECT_EQ(list.items[1], "\\\\" + std::string(252, 'P'));
  // The cut stops at an embedded NUL as well.
  EXPECT_EQ(pointerToString("name\0rest"), "name");
}

TEST_F(NetworkScanTest, TheUsersCollectionMakesAUserForEachComputer) {
  Use("OFFICE\n  PC1\n    netserver\n  PC2\n");
  cUsers users;
  platform::MemoryList shown;
  users.AutoCreateByPC("", shown, scanNetwork);
  ASSERT_EQ(users.Count(), 2);
  // Only the computers become users, not the workgroup or the share, and each display name comes
  // back as "Pc1" rather than "PC1".
  EXPECT_EQ(users.Item(1)->DisplayName, "Pc1");
  EXPECT_EQ(users.Item(2)->DisplayName, "Pc2");
  // The shown list receives all four names the scan found.
  EXPECT_EQ(shown.items.size(), 4u);
}

}  // namespace
