// The client request helper: its names, the move of a request file into the
// temporary folder and the checked copy of the users file.
#include "server/cnetdata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dialogs.h"
#include "platform/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Points TMPDIR at this test's temporary folder so that init builds its temporary folder inside
// it. An earlier value that was unset or empty ends up unset afterwards.
class NetDataTest : public ::testing::Test {
 protected:
  NetDataTest() {
    const char* old = std::getenv("TMPDIR");
    if (old) oldTmp_ = old;
    setenv("TMPDIR", temp.path().c_str(), 1);
  }
  ~NetDataTest() override {
    if (oldTmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp_.c_str(), 1);
  }

  testing_support::InstalledProgram program;
  testing_support::TempFolder temp;
  testing_support::TempFolder share;
  // Scripted dialogs record each box's text in messages instead of showing it; the scope installs
  // them for the fixture's lifetime.
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
  // Members initialize in declaration order, so temp and share exist before these paths are built
  // from them.
  const std::string local = temp / "users.txt";
  const std::string server = share / "users.txt";

 private:
  std::string oldTmp_;
};

// A refused init stores nothing; the later copy then compares two empty names, finds them equal
// and refuses too.
TEST_F(NetDataTest, EqualNamesAreRefused) {
  cNetData data;
  EXPECT_FALSE(data.init(local, local));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Src and dest are the same");
  EXPECT_EQ(data.localFile(), "");
  EXPECT_EQ(data.serverFile(), "");
  EXPECT_EQ(data.tempFolder(), "");

  // Without names a copy is refused too.
  data.CopyUsersFileToServer();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Local and Server filenames are the same");
}

// temp.path() ends with a separator; the last check strips it to show that one is added either
// way.
TEST_F(NetDataTest, TheTemporaryFolderLiesUnderTMPDIR) {
  cNetData data;
  EXPECT_TRUE(data.init(local, server));
  EXPECT_EQ(data.tempFolder(), temp.path() + "_netdata/_temp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(netDataTempFolder(), "/tmp/_netdata/_temp/");
  setenv("TMPDIR", temp.path().substr(0, temp.path().size() - 1).c_str(), 1);
  EXPECT_EQ(netDataTempFolder(), temp.path() + "_netdata/_temp/");
}

TEST_F(NetDataTest, TheUsersFileReachesTheServerByteForByte) {
  // Carriage returns, lone newlines, unit separators and an embedded NUL must all survive
  // unchanged, and the size checks must pass.
  const std::string content = std::string(
                                  "HDR2\r\nAnn\x1f"
                                  "Bob\x1f\nCy\rlast") +
                              '\0' + "x";
  WriteFile(local, content);
  // A longer older server file must be replaced, not kept at its old length.
  WriteFile(server, "an older and much longer users file that the copy replaces\r\n");
  cNetData data;
  ASSERT_TRUE(data.init(local, server));
  data.CopyUsersFileToServer();
  EXPECT_EQ(ReadFile(server), content);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(NetDataTest, ARequestFileMovesIntoTheTemporaryFolder) {
  const std::string request = share / "REQUEST.TXT";
  WriteFile(request, "[search]\r\n");
  cNetData data;
  ASSERT_TRUE(data.init(local, server));

  // Without the folder the copy fails and the request stays.
  data.MoveRequestFileToTempDir(request);
  EXPECT_EQ(ReadFile(request), "[search]\r\n");

  std::filesystem::create_directories(data.tempFolder());
  // The older request already there is overwritten, since the move copies without a backup.
  WriteFile(data.tempFolder() + "REQUEST.TXT", "an older request");
  data.MoveRequestFileToTempDir(request);
  EXPECT_FALSE(Exists(request));
  EXPECT_EQ(ReadFile(data.tempFolder() + "REQUEST.TXT"), "[search]\r\n");
  EXPECT_FALSE(Exists(data.tempFolder() + "REQUEST.TXT.BAK")) << "no backup of the older copy";
  EXPECT_TRUE(dialogs.messages.empty());
}

// The missing server folder makes the save fail with its own box, and the size check then exits
// with status 1. The second part shows that an unreadable local file stops the copy before the
// server file is written.
TEST_F(NetDataTest, AFailedSizeCheckEndsTheProgram) {
  // The child is forked, so it writes into this test's program folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  WriteFile(local, "Ann\r\n");
  cNetData data;
  ASSERT_TRUE(data.init(local, share / "missing/users.txt"));
  // The boxes go to dialogs.log, where the test can read them afterwards.
  platform::UnattendedDialogs unattended;
  platform::ScopedDialogs logged(unattended);
  EXPECT_EXIT(data.CopyUsersFileToServer(), ::testing::ExitedWithCode(1), "");
  const std::string boxes = ReadFile(program / "dialogs.log");
  EXPECT_NE(boxes.find("Cant Save the file " + share / "missing/users.txt"), std::string::npos)
      << boxes;
  EXPECT_NE(boxes.find("The text read in from the local file is different to the size of the file"),
            std::string::npos)
      << boxes;

  // A local file that cannot be read fails the first check.
  ASSERT_TRUE(data.init(temp / "missing.txt", server));
  EXPECT_EXIT(data.CopyUsersFileToServer(), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(Exists(server));
}

}  // namespace
