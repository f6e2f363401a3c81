// What a client can put into its folder, below the users folder: links, pipes,
// sockets and folders where files are expected. Nothing of it may make the
// file layer block, or read, write or delete anything outside.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "file_info.h"
#include "files.h"
#include "pending_line.h"
#include "test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Ends the test process, saying what hung, when a step does not come back: a
// blocking open would otherwise stall the test until ctest's own limit.
class Watchdog {
 public:
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
      std::fprintf(stderr, "hung: %s\n", what_.c_str());
      std::_Exit(1);
    }
  }
  std::string what_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Names and contents of everything below a folder, links not followed.
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string line = entry.path().string();
    if (entry.is_regular_file() && !entry.is_symlink()) line += " = " + ReadFile(line);
    seen.push_back(line);
  }
  std::sort(seen.begin(), seen.end());
  return seen;
}

class ConfinedTest : public ::testing::Test {
 protected:
  ConfinedTest() {
    fs::create_directories(users + "Ann");
    fs::create_directories(outside + "dir");
    WriteFile(outside + "secret.txt", "secret");
    WriteFile(outside + "dir/CHAT.TXT", "ping");
    SetConfinedFolder([this] { return users; });
  }
  ~ConfinedTest() override { SetConfinedFolder(nullptr); }

  std::string Ann(const std::string& name) const { return users + "Ann/" + name; }

  // Puts an odd entry of the kind under the name in Ann's folder.
  void Make(const std::string& kind, const std::string& name) const {
    const std::string path = Ann(name);
    if (kind == "link to a file") fs::create_symlink(outside + "secret.txt", path);
    if (kind == "dangling link") fs::create_symlink(outside + "new.txt", path);
    if (kind == "link to a folder") fs::create_directory_symlink(outside + "dir", path);
    if (kind == "pipe") {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == "folder") fs::create_directory(path);
    if (kind == "socket") {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::copy(path.begin(), path.end(), address.sun_path);
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      close(s);
    }
  }

  testing_support::TempFolder folder;
  const std::string users = folder / "users/";
  const std::string outside = folder / "outside/";
};

const char* const kOddKinds[] = {"link to a file", "dangling link", "link to a folder",
                                 "pipe",           "socket",        "folder"};

bool Everything(std::string_view) { return true; }

// Every operation on an odd entry fails at once and leaves the entry and the
// world outside as they were.
TEST_F(ConfinedTest, NoOperationUsesAnOddEntry) {
  WriteFile(Ann("plain.txt"), "plain");
  struct Operation {
    const char* what;
    std::function<bool(const std::string&)> run;  // true when it (wrongly) went through
  } operations[] = {
      {"read",
       [](const std::string& p) {
         IoError e;
         LockedFile f;
         return f.Open(p, OpenMode::Read, e);
       }},
      {"write",
       [](const std::string& p) {
         IoError e;
         LockedFile f;
         return f.Open(p, OpenMode::Write, e);
       }},
      {"append",
       [](const std::string& p) {
         IoError e;
         return AppendLine(p, "answer", e);
       }},
      {"read whole",
       [](const std::string& p) {
         IoError e;
         std::string c;
         return ReadWholeFile(p, c, e);
       }},
      {"replace",
       [](const std::string& p) {
         IoError e;
         return ReplaceFile(p, "new", e);
       }},
      {"delete",
       [](const std::string& p) {
         IoError e;
         return DeleteFile(p, e);
       }},
      {"copy from",
       [this](const std::string& p) {
         IoError e;
         return CopyFile(p, folder / "copy", e);
       }},
      {"copy onto",
       [this](const std::string& p) {
         IoError e;
         return CopyFile(Ann("plain.txt"), p, e);
       }},
      {"link onto",
       [this](const std::string& p) {
         IoError e;
         return LinkOrCopyFile(Ann("plain.txt"), p, e);
       }},
      {"publish onto",
       [this](const std::string& p) { return !ReplaceWithLinks(Ann("plain.txt"), {p})[0]; }},
      {"deliver a line onto",
       [](const std::string& p) {
         IoError e;
         PendingLine line;
         return line.Prepare(p, e) || line.Deliver("DONE", e);
       }},
      {"exists", [](const std::string& p) { return FileExists(p) || FileSize(p) >= 0; }},
      {"file properties",
       [](const std::string& p) {
         FileInfo info;
         IoError e;
         return ReadFileInfo(p, info, e) && !info.directory;
       }},
  };
  for (const char* kind : kOddKinds) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(operation.what) + " on a " + kind);
      Make(kind, "ODD.TXT");
      const auto before = Snapshot(folder.path());
      bool went;
      {
        Watchdog watch(std::string(operation.what) + " on a " + kind);
        went = operation.run(Ann("ODD.TXT"));
      }
      EXPECT_FALSE(went);
      EXPECT_EQ(Snapshot(folder.path()), before);
      fs::remove_all(Ann("ODD.TXT"));
      fs::remove_all(folder / "copy");
    }
  }
}

// A listing leaves out what is neither file nor folder, links to either
// included, and names it; it never looks through a link.
TEST_F(ConfinedTest, AListingNamesOddEntriesAndLeavesThemOut) {
  WriteFile(Ann("CHAT.TXT"), "ping");
  int i = 0;
  for (const char* kind : kOddKinds) Make(kind, "odd" + std::to_string(i++));
  std::vector<std::string> files, odd;
  IoError error;
  ASSERT_TRUE(ListFilesReportingOdd(Ann(""), Everything, files, odd, error)) << error.description;
  EXPECT_EQ(files, std::vector<std::string>{"CHAT.TXT"});
  EXPECT_EQ(odd, (std::vector<std::string>{"odd0", "odd1", "odd2", "odd3", "odd4"}));
  EXPECT_EQ(ListFiles(Ann("")), std::vector<std::string>{"CHAT.TXT"});
  EXPECT_EQ(ListEntries(Ann("")).size(), 2u);  // CHAT.TXT and the real folder
}

// A second name of a file outside (a hard link) is left alone like a link:
// nothing reads, writes, replaces or deletes it, and a listing names it.
TEST_F(ConfinedTest, ASecondNameOfAFileOutsideIsLeftAlone) {
  WriteFile(Ann("plain.txt"), "plain");
  fs::create_hard_link(outside + "secret.txt", Ann("CHAT.TXT.OK"));
  const auto before = Snapshot(folder.path());
  const std::string linked = Ann("chat.txt.ok");  // found in any case, as ever
  IoError error;
  std::string content;
  LockedFile file;
  EXPECT_FALSE(file.Open(linked, OpenMode::Read, error));
  EXPECT_EQ(error.code, EMLINK);
  EXPECT_EQ(error.description, "Path/File access error");
  EXPECT_FALSE(file.Open(linked, OpenMode::Write, error));
  EXPECT_FALSE(AppendLine(linked, "Yes, the server is here!", error));
  EXPECT_FALSE(ReadWholeFile(linked, content, error));
  EXPECT_FALSE(ReplaceFile(linked, "new", error));
  EXPECT_FALSE(DeleteFile(linked, error));
  EXPECT_FALSE(CopyFile(linked, folder / "copy", error));
  EXPECT_FALSE(CopyFile(Ann("plain.txt"), linked, error));
  EXPECT_FALSE(LinkOrCopyFile(Ann("plain.txt"), linked, error));
  EXPECT_FALSE(RenameFileNoReplace(linked, Ann(".CHAT.TXT.OK.taken"), error));
  PendingLine line;
  EXPECT_FALSE(line.Prepare(linked, error));
  EXPECT_EQ(error.code, EMLINK);
  EXPECT_FALSE(UsableFileExists(linked));
  EXPECT_TRUE(UsableFileExists(Ann("plain.txt")));
  EXPECT_EQ(Snapshot(folder.path()), before);

  std::vector<std::string> files, odd;
  ASSERT_TRUE(ListFilesReportingOdd(Ann(""), Everything, files, odd, error));
  EXPECT_EQ(files, std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(odd, std::vector<std::string>{"CHAT.TXT.OK"});
  // A name the caller turns down is not looked at, nor reported.
  ASSERT_TRUE(ListFilesReportingOdd(
      Ann(""), [](std::string_view name) { return name != "CHAT.TXT.OK"; }, files, odd, error));
  EXPECT_TRUE(odd.empty());
}

// A file that a client sends is read up to a limit, whatever size it claims
// or grows to; the limit costs a sparse file of any size nothing.
TEST_F(ConfinedTest, AFileOverTheLimitIsNotRead) {
  const std::string huge = Ann("D202612.DAT");
  WriteFile(huge, "small\r\n");
  fs::resize_file(huge, std::uintmax_t{3} << 30);  // sparse
  IoError error;
  std::string content;
  EXPECT_FALSE(ReadWholeFile(huge, content, error));
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_FALSE(CopyFile(huge, folder / "copy", error));
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_FALSE(fs::exists(folder / "copy"));
  // A line is not delivered with a file that cannot be carried over; it
  // waits under its temporary name until it is abandoned.
  PendingLine line;
  ASSERT_TRUE(line.Prepare(huge, error)) << error.description;
  EXPECT_FALSE(line.Deliver("DONE", error));
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_TRUE(fs::exists(line.pendingPath()));
  EXPECT_EQ(fs::file_size(huge), std::uintmax_t{3} << 30);
  line.Abandon();
  EXPECT_FALSE(fs::exists(line.pendingPath()));
  // Outside the users folder the limit is the caller's.
  const std::string outsideFile = outside + "request.txt";
  WriteFile(outsideFile, std::string(100, 'x'));
  EXPECT_FALSE(ReadWholeFile(outsideFile, content, error, 99));
  EXPECT_EQ(error.code, EFBIG);
  EXPECT_TRUE(ReadWholeFile(outsideFile, content, error, 100));
}

// A client that never collects its answers cannot have them fill the disk: a
// file in its folder that holds the limit takes no line more. Elsewhere (the
// logs) a file takes lines at any size.
TEST_F(ConfinedTest, AFileAtTheLimitTakesNoMoreLines) {
  constexpr std::int64_t kLimit = kLargestClientFile;
  struct Case {
    std::string path;
    std::int64_t size;
    bool appended;
  } cases[] = {
      {Ann("_4CLIENT.MESSAGE"), kLimit - 1, true},
      {Ann("_4CLIENT.MESSAGE"), kLimit, false},
      {Ann("_4CLIENT.MESSAGE"), kLimit + 1, false},
      {outside + "server.log", kLimit + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " of " + std::to_string(c.size) + " bytes");
    WriteFile(c.path, "");
    fs::resize_file(c.path, static_cast<std::uintmax_t>(c.size));  // sparse
    IoError error;
    EXPECT_EQ(AppendLine(c.path, "answer", error), c.appended) << error.description;
    if (!c.appended) {
      EXPECT_EQ(error.code, EFBIG);
    }
    EXPECT_EQ(fs::file_size(c.path), static_cast<std::uintmax_t>(c.size) + (c.appended ? 8 : 0));
  }
}

// What is copied from a client, or written in its folder, takes the program's
// own mode: never the one the client chose.
TEST_F(ConfinedTest, WhatIsWrittenTakesTheProgramsOwnMode) {
  const mode_t mask = umask(0);
  umask(mask);
  const fs::perms own = fs::perms(0666 & ~mask);
  WriteFile(Ann("D202601.DAT"), "data");
  WriteFile(Ann("common_locations.txt"), "old");
  for (const char* name : {"D202601.DAT", "common_locations.txt"})
    fs::permissions(Ann(name), fs::perms(0777));
  IoError error;
  ASSERT_TRUE(CopyFile(Ann("D202601.DAT"), outside + "D202601.Ann", error)) << error.description;
  ASSERT_TRUE(ReplaceFile(Ann("common_locations.txt"), "new", error)) << error.description;
  ASSERT_TRUE(CopyFile(outside + "secret.txt", Ann("common_locations.txt"), error));
  EXPECT_EQ(fs::status(outside + "D202601.Ann").permissions(), own);
  EXPECT_EQ(fs::status(Ann("common_locations.txt")).permissions(), own);
}

// A user folder that is a link, made before or after it was first seen, is
// never entered: not listed, not written, not cleaned.
TEST_F(ConfinedTest, AUserFolderThatIsALinkIsNeverEntered) {
  std::vector<std::string> files, odd;
  IoError error;
  ASSERT_TRUE(ListFilesReportingOdd(users + "Ann/", Everything, files, odd, error));
  fs::rename(users + "Ann", users + "Ann.old");
  fs::create_directory_symlink(outside + "dir", users + "Ann");
  WriteFile(users + "Ann.old/list", "list");
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  WriteFile(outside + "dir/.CHAT.TXT.tmp." + std::to_string(ended) + ".1", "left behind");
  const auto before = Snapshot(folder.path());
  {
    Watchdog watch("a user folder that is a link");
    EXPECT_FALSE(ListFilesReportingOdd(users + "Ann/", Everything, files, odd, error));
    EXPECT_EQ(error.code, ELOOP);
    EXPECT_TRUE(ListFiles(users + "Ann/").empty());
    EXPECT_FALSE(FolderExists(users + "Ann"));
    EXPECT_FALSE(FileExists(users + "Ann/CHAT.TXT"));
    EXPECT_FALSE(AppendLine(users + "Ann/CHAT.TXT.OK", "Yes, the server is here!", error));
    EXPECT_FALSE(DeleteFile(users + "Ann/CHAT.TXT", error));
    EXPECT_FALSE(ReplaceFile(users + "Ann/USERS.TXT", "list", error));
    EXPECT_EQ(ReplaceWithLinks(users + "Ann.old/list", {users + "Ann/USERS.TXT"})[0].code, ELOOP);
    EXPECT_FALSE(MakeFolder(users + "Ann/sub"));
    EXPECT_EQ(RemoveStaleTempFiles(users + "Ann/"), 0);
    // Nor by way of "..", nor in another case.
    EXPECT_FALSE(FileExists(users + "Ann.old/../Ann/CHAT.TXT"));
    EXPECT_FALSE(FileExists(users + "ANN/CHAT.TXT"));
  }
  EXPECT_EQ(Snapshot(folder.path()), before);
}

// Files below the users folder are used as everywhere else: by any case of
// their names, by way of "..", and replaced, appended and deleted.
TEST_F(ConfinedTest, PlainFilesAndFoldersWorkAsEverywhere) {
  WriteFile(Ann("Chat.txt"), "ping");
  IoError error;
  EXPECT_TRUE(FileExists(users + "ANN/CHAT.TXT"));
  EXPECT_EQ(ResolveName(users + "ann/chat.TXT"), users + "Ann/Chat.txt");
  EXPECT_TRUE(FileExists(users + "Bob/../Ann/Chat.txt"));
  EXPECT_TRUE(AppendLine(users + "ann/CHAT.TXT.OK", "Yes, the server is here!", error));
  EXPECT_EQ(ReadFile(Ann("CHAT.TXT.OK")), "Yes, the server is here!\r\n");
  EXPECT_TRUE(ReplaceFile(Ann("USERS.TXT"), "list", error));
  EXPECT_TRUE(CopyFile(Ann("USERS.TXT"), outside + "backup", error));
  EXPECT_TRUE(DeleteFile(users + "ANN/chat.txt", error));
  EXPECT_TRUE(MakeFolder(users + "Bob"));
  EXPECT_TRUE(FolderExists(users + "bob"));
  EXPECT_EQ(ListFiles(Ann("")), (std::vector<std::string>{"CHAT.TXT.OK", "USERS.TXT"}));
  // A file of a user folder is never linked out of it: its client writes it
  // in place.
  EXPECT_TRUE(LinkOrCopyFile(Ann("USERS.TXT"), outside + "linked", error));
  EXPECT_FALSE(fs::equivalent(Ann("USERS.TXT"), outside + "linked"));
}

// The users folder is known by every spelling of it: with runs of "/", with
// "." names, in another case. A link below it is refused by each of them,
// and a plain file is used.
TEST_F(ConfinedTest, EverySpellingOfTheUsersFolderIsConfined) {
  Make("link to a file", "ODD.TXT");
  WriteFile(Ann("plain.txt"), "plain");
  const std::string spellings[] = {
      "/" + users + "Ann/",        // "//" at the start
      folder / "/users/Ann/",      // "//" before the users folder's name
      users + "/Ann//",            // "//" after it
      users + "./Ann/",            // "." after it
      users + "Ann/./",            // "." further down
      users + "../users/Ann/",     // ".." back into it
      UpperAscii(users) + "ANN/",  // another case throughout
      folder / "Users/Ann/",       // another case of its own name
  };
  for (const std::string& spelled : spellings) {
    SCOPED_TRACE(spelled);
    // Paths outside, and one that ends short of the users folder, looked at
    // first mislead nothing.
    EXPECT_TRUE(FileExists(outside + "secret.txt"));
    EXPECT_FALSE(FileExists(folder / "user"));
    IoError error;
    LockedFile file;
    EXPECT_FALSE(file.Open(spelled + "ODD.TXT", OpenMode::Read, error));
    EXPECT_FALSE(FileExists(spelled + "odd.txt"));
    std::string content;
    EXPECT_TRUE(ReadWholeFile(spelled + "plain.txt", content, error)) << error.description;
    EXPECT_EQ(content, "plain");
  }
  EXPECT_EQ(ReadFile(outside + "secret.txt"), "secret");
  EXPECT_TRUE(fs::is_symlink(Ann("ODD.TXT")));
}

// A users folder set by way of a link of the installation's is known by its
// real path as well.
TEST_F(ConfinedTest, TheUsersFolderIsKnownByItsRealPathToo) {
  fs::create_directory_symlink(users, folder / "linked");
  SetConfinedFolder([this] { return folder / "linked/"; });
  Make("link to a file", "ODD.TXT");
  for (const std::string& spelled : {folder / "linked/Ann/", Ann("")}) {
    SCOPED_TRACE(spelled);
    EXPECT_FALSE(FileExists(folder / "us"));  // short of one spelling, outside the other
    EXPECT_FALSE(FileExists(spelled + "ODD.TXT"));
  }
}

// What was learnt about one users folder holds nothing for the next.
TEST_F(ConfinedTest, AnotherUsersFolderIsConfinedAtOnce) {
  std::string current = users;
  SetConfinedFolder([&current] { return current; });
  fs::create_symlink(outside + "secret.txt", outside + "dir/ODD.TXT");
  EXPECT_TRUE(FileExists(outside + "dir/ODD.TXT"));  // outside, the link is followed
  current = outside;
  RefreshConfinedFolder();
  EXPECT_FALSE(FileExists(outside + "dir/ODD.TXT"));
  EXPECT_TRUE(FileExists(outside + "dir/CHAT.TXT"));
  SetConfinedFolder(nullptr);
}

// A users folder made after a path below it was first looked at is found.
TEST_F(ConfinedTest, AUsersFolderMadeLaterIsFound) {
  fs::remove_all(users);
  EXPECT_FALSE(FolderExists(users + "Ann"));
  EXPECT_TRUE(MakeFolder(users));
  EXPECT_TRUE(MakeFolder(users + "Ann"));
  IoError error;
  EXPECT_TRUE(ReplaceFile(Ann("sample-orvanta.ini"), "[settings]\r\n", error)) << error.description;
}

// Outside the users folder the installation's own links still lead where
// they point, and a pipe still never blocks.
TEST_F(ConfinedTest, OutsideTheUsersFolderLinksAreFollowedAndPipesRefused) {
  fs::create_symlink(outside + "secret.txt", outside + "link");
  std::string content;
  IoError error;
  EXPECT_TRUE(ReadWholeFile(outside + "link", content, error));
  EXPECT_EQ(content, "secret");
  ASSERT_EQ(mkfifo((outside + "pipe").c_str(), 0600), 0);
  Watchdog watch("a pipe outside the users folder");
  EXPECT_FALSE(AppendLine(outside + "pipe", "x", error));
  EXPECT_EQ(error.description, "Path/File access error");
  EXPECT_FALSE(ReplaceFile(outside + "pipe", "x", error));
  EXPECT_FALSE(DeleteFile(outside + "pipe", error));
  LockedFile file;
  EXPECT_FALSE(file.Open(outside + "pipe", OpenMode::Write, error));
  EXPECT_TRUE(fs::is_fifo(outside + "pipe"));
}

// A file its owner may not read can still be deleted, as on Windows.
TEST_F(ConfinedTest, AnUnreadableFileCanBeDeleted) {
  WriteFile(Ann("CHAT.TXT"), "ping");
  fs::permissions(Ann("CHAT.TXT"), fs::perms::none);
  auto deleted = [this] {
    IoError error;
    return DeleteFile(Ann("CHAT.TXT"), error) && !fs::exists(Ann("CHAT.TXT"));
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(deleted());
    return;
  }
  // Root reads anything: the file's owner is someone else, who may not.
  for (const std::string& path : {folder.path(), users, users + "Ann", Ann("CHAT.TXT")})
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
  fs::permissions(folder.path(), fs::perms(0755));
  fs::permissions(users, fs::perms(0755));
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
    _exit(deleted() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not become another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
