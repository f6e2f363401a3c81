// A server killed at any step of taking a request up, passing it on, giving
// it back, or giving back at its start what the last one left: no request is
// lost or left without its ".OK", and no ".OK" is left beside a file it was
// not written for.
#include "server/taken_request.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "platform/files_internal.h"
#include "server/server_startup.h"
#include "server/server_test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Step = TakenRequest::Step;

const Step kSteps[] = {Step::ConfirmationTaken, Step::RequestTaken,      Step::Finishing,
                       Step::RequestDeleted,    Step::ConfirmationReady, Step::RequestGivenBack};

std::string Name(std::optional<Step> step) {
  if (!step) return "never";
  const char* const names[] = {"confirmation taken", "request taken",      "finishing",
                               "request deleted",    "confirmation ready", "request given back"};
  return names[static_cast<int>(*step)];
}

// Runs work in a child that ends, as a killed server would, without cleaning
// up, once it reaches the step.
void RunKilledAt(std::optional<Step> killedAt, const std::function<void()>& work) {
  const pid_t server = fork();
  if (server == 0) {
    TakenRequest::onStep([&](Step reached) {
      if (killedAt && reached == *killedAt) _exit(0);
    });
    work();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(server, &status, 0), server);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// renameat2 as an NFS client's file system answers it: the flag is refused,
// and a rename without replacing is a link and an unlink.
int RefusingNoReplace(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

class TakenRequestTest : public ::testing::Test {
 protected:
  TakenRequestTest() : ann(install.AddUser("Ann")), bob(install.AddUser("Bob")) {}

  std::string Anns(const std::string& name) const { return install.UserFile("Ann", name); }
  // Every name in Ann's folder, hidden ones too, with what they hold.
  std::map<std::string, std::string> AnnsFolder() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(install.UserFile("Ann", "")))
      found[entry.path().filename().string()] = ReadFile(entry.path().string());
    return found;
  }
  static std::string Told(const std::map<std::string, std::string>& folder) {
    std::string text;
    for (const auto& [name, content] : folder) text += "\n  " + name;
    return text;
  }
  // A start of the server: what it does before it scans.
  void Restart(std::optional<Step> killedAt = std::nullopt) {
    auto start = [] {
      GiveBackWhatAnEndLeft();
      ClearUserRequestFiles();
    };
    if (killedAt) RunKilledAt(killedAt, start);
    start();
  }
  // Scans until Ann's folder holds no request, a few pauses at most.
  void ScanUntilDone() {
    for (int scan = 0; scan < 5; ++scan) {
      install.server.ScanForRequests();
      install.Later();
    }
  }

  ServerInstallation install;
  cUser& ann;
  cUser& bob;
};

// Ann's message to Bob, taken up while Bob's answers file may be full (so
// that it is given back), the server killed at any step of that and of the
// next start, Ann writing her next message once the first is out of sight.
TEST_F(TakenRequestTest, AKilledServerLosesNoMessageAndLeavesNoFalseConfirmation) {
  const std::string first = "Bob\r\nFirst\r\nHello\r\n";
  const std::string next = "Bob\r\nNext\r\nAgain\r\n";
  const std::string bobsAnswers = install.UserFile("Bob", "_4CLIENT.MESSAGE");
  std::vector<std::optional<Step>> kills = {std::nullopt};
  kills.insert(kills.end(), std::begin(kSteps), std::end(kSteps));
  for (platform::detail::RenameAt2Call rename :
       {platform::detail::RenameAt2Call{nullptr}, &RefusingNoReplace}) {
    platform::detail::SetRenameAt2ForTests(rename);
    for (const auto& handled : kills) {
      for (bool bobFull : {false, true}) {
        for (const auto& restarted : {std::optional<Step>{}, std::optional{Step::ConfirmationReady},
                                      std::optional{Step::RequestGivenBack}}) {
          SCOPED_TRACE(std::string(rename ? "renames linked, " : "") + "killed when " +
                       Name(handled) + (bobFull ? " with Bob's answers full" : "") +
                       ", the start killed when " + Name(restarted));
          for (const char* user : {"Ann", "Bob"})
            for (const auto& entry : fs::directory_iterator(install.UserFile(user, "")))
              fs::remove(entry.path());
          WriteFile(Anns("MESSAGE.TXT"), first);
          WriteFile(Anns("MESSAGE.TXT.OK"), "");
          if (bobFull) {
            WriteFile(bobsAnswers, "");
            fs::resize_file(bobsAnswers, platform::kLargestClientFile);
          }

          RunKilledAt(handled, [&] { install.server.ProcessRequest(Anns("MESSAGE.TXT.OK"), ann); });
          // Written once the first is out of sight, and (as after the kill)
          // later than anything the server did.
          const bool nextWritten = !Exists(Anns("MESSAGE.TXT"));
          if (nextWritten) {
            WriteFile(Anns("MESSAGE.TXT"), next);
            fs::last_write_time(Anns("MESSAGE.TXT"),
                                fs::file_time_type::clock::now() + std::chrono::seconds(2));
          }
          Restart(restarted);

          // Every ".OK" confirms the first message; the next is not confirmed yet.
          const auto folder = AnnsFolder();
          for (const auto& [name, content] : folder) {
            if (name.starts_with(".")) ADD_FAILURE() << "left taken: " << name << Told(folder);
            if (name.ends_with(".OK")) {
              const std::string confirmed = name.substr(0, name.size() - 3);
              EXPECT_TRUE(folder.contains(confirmed) && folder.at(confirmed) == first)
                  << name << " confirms " << confirmed << Told(folder);
            }
          }
          if (nextWritten) WriteFile(Anns("MESSAGE.TXT.OK"), "");
          if (bobFull) fs::remove(bobsAnswers);  // collected
          ScanUntilDone();

          const std::string firstAnswer = "First\r\nAnn\r\nHello\r\n";
          const std::string nextAnswer = "Next\r\nAnn\r\nAgain\r\n";
          std::string answers = ReadFile(bobsAnswers);
          int firsts = 0, nexts = 0;
          for (;;) {
            const bool isFirst = answers.starts_with(firstAnswer);
            if (!isFirst && !answers.starts_with(nextAnswer)) break;
            ++(isFirst ? firsts : nexts);
            answers.erase(0, (isFirst ? firstAnswer : nextAnswer).size());
          }
          EXPECT_EQ(answers, "") << "Bob's answers hold something else";
          EXPECT_GE(firsts, 1) << "the first message is lost";
          EXPECT_EQ(nexts, nextWritten ? 1 : 0);
          if (!handled && !restarted) {
            EXPECT_EQ(firsts, 1) << "a message passed on again reached Bob twice";
          }
          for (const auto& [name, content] : AnnsFolder())
            EXPECT_FALSE(name.starts_with("MESSAGE") || name.starts_with(".")) << "left: " << name;
          if (HasFailure()) {
            platform::detail::SetRenameAt2ForTests(nullptr);
            return;
          }
        }
      }
    }
  }
  platform::detail::SetRenameAt2ForTests(nullptr);
}

// A search handed on and cut short: at the next start a FIND file goes back
// with its ".OK" to be handed on again, and REQUEST.TXT is cleared, as every
// start clears it.
TEST_F(TakenRequestTest, ASearchCutShortIsHandedOnAgainOrCleared) {
  install.StandIn("Gatherer");  // it leaves the in-progress file where it is
  const std::string criteria = "[search]\r\ndetail=lunch\r\n";
  std::size_t workersStarted = 0;
  for (const char* request : {"FIND.7", "REQUEST.TXT"}) {
    for (const auto& handled :
         {std::optional<Step>{}, std::optional{Step::ConfirmationTaken},
          std::optional{Step::RequestTaken}, std::optional{Step::Finishing}}) {
      SCOPED_TRACE(std::string(request) + " killed when " + Name(handled));
      for (const auto& entry : fs::directory_iterator(install.UserFile("Ann", "")))
        fs::remove(entry.path());
      const std::string file = Anns(request);
      WriteFile(file, criteria);
      WriteFile(file + ".OK", "");
      RunKilledAt(handled, [&] { install.server.ProcessRequest(file + ".OK", ann); });
      // A worker started is let run to its end while its installation is there.
      if (!handled || *handled == Step::Finishing) {
        EXPECT_EQ(install.Calls("Gatherer", ++workersStarted).size(), workersStarted);
      }
      const bool inProgress = Exists(file + "_IN_PROGRESS");
      install.log.lines.clear();
      Restart();

      std::map<std::string, std::string> expected;
      if (std::string(request) == "FIND.7") expected = {{"FIND.7", criteria}, {"FIND.7.OK", ""}};
      EXPECT_EQ(AnnsFolder(), expected) << Told(AnnsFolder());
      if (std::string(request) == "REQUEST.TXT" && inProgress) {
        EXPECT_TRUE(install.log.contains(file +
                                         "_IN_PROGRESS - a search cut short when the server "
                                         "ended - is cleared, as REQUEST.TXT is at every start"));
      }
    }
  }
}

// A ".OK" taken up just before a kill goes back only beside the file it
// confirmed; and a rename that a kill cut short between its link and its
// unlink (where the file system refuses a rename that does not replace) is
// completed.
TEST_F(TakenRequestTest, ATakenConfirmationGoesBackOnlyBesideTheFileItConfirmed) {
  const std::string message = "Bob\r\nSubject\r\nHello\r\n";
  struct Case {
    const char* what;
    std::optional<Step> handled;
    std::function<void()> meanwhile;
    std::map<std::string, std::string> after;  // Ann's folder after the start
  } cases[] = {
      {"killed with its .OK taken",
       Step::ConfirmationTaken,
       [] {},
       {{"MESSAGE.TXT", message}, {"MESSAGE.TXT.OK", ""}}},
      {"the request rewritten since",
       Step::ConfirmationTaken,
       [&] {
         WriteFile(Anns("MESSAGE.TXT"), "Bob\r\nhalf");
         fs::last_write_time(Anns("MESSAGE.TXT"),
                             fs::file_time_type::clock::now() + std::chrono::seconds(2));
       },
       {{"MESSAGE.TXT", "Bob\r\nhalf"}}},
      {"the request deleted since",
       Step::ConfirmationTaken,
       [&] { fs::remove(Anns("MESSAGE.TXT")); },
       {}},
      {"the .OK under both names",
       std::nullopt,
       [&] {
         WriteFile(Anns("MESSAGE.TXT.OK"), "");
         fs::create_hard_link(Anns("MESSAGE.TXT.OK"), Anns(".MESSAGE.TXT.taken.OK"));
       },
       {{"MESSAGE.TXT", message}, {"MESSAGE.TXT.OK", ""}}},
      {"the request under both names",
       Step::ConfirmationTaken,
       [&] { fs::create_hard_link(Anns("MESSAGE.TXT"), Anns(".MESSAGE.TXT.taken")); },
       {{"MESSAGE.TXT", message}, {"MESSAGE.TXT.OK", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(install.UserFile("Ann", "")))
      fs::remove(entry.path());
    WriteFile(Anns("MESSAGE.TXT"), message);
    if (c.handled) {
      WriteFile(Anns("MESSAGE.TXT.OK"), "");
      RunKilledAt(c.handled, [&] { install.server.ProcessRequest(Anns("MESSAGE.TXT.OK"), ann); });
    }
    c.meanwhile();
    Restart();
    EXPECT_EQ(AnnsFolder(), c.after) << Told(AnnsFolder());
    for (const auto& [name, content] : AnnsFolder())
      EXPECT_EQ(fs::hard_link_count(Anns(name)), 1u) << name;
  }
}

// A take that fails after its ".OK" was taken puts the ".OK" back only while
// its request is still there: alone, it would confirm the client's next file
// of that name before that file is whole.
TEST_F(TakenRequestTest, AFailedTakeGivesTheConfirmationBackOnlyBesideItsRequest) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // Ann's, before the take
    std::string folder;              // where the request would go: a folder is there
    std::string handedOn;
    std::map<std::string, std::string> after;
  } cases[] = {
      {"the request gone meanwhile", {"MESSAGE.TXT.OK"}, "", "", {}},
      {"its hidden name taken",
       {"MESSAGE.TXT", "MESSAGE.TXT.OK"},
       ".MESSAGE.TXT.taken",
       "",
       {{"MESSAGE.TXT", "x"}, {"MESSAGE.TXT.OK", "x"}, {".MESSAGE.TXT.taken", ""}}},
      {"a search whose in-progress name is a folder",
       {"FIND.1", "FIND.1.OK"},
       "FIND.1_IN_PROGRESS",
       "FIND.1_IN_PROGRESS",
       {{"FIND.1", "x"}, {"FIND.1.OK", "x"}, {"FIND.1_IN_PROGRESS", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(install.UserFile("Ann", "")))
      fs::remove_all(entry.path());
    for (const std::string& file : c.files) WriteFile(Anns(file), "x");
    if (!c.folder.empty()) fs::create_directory(Anns(c.folder));
    const std::string request = c.files.size() == 1 ? "MESSAGE.TXT" : c.files[0];
    TakenRequest taken;
    std::string failure;
    EXPECT_FALSE(taken.Take(Anns(request), failure, c.handedOn.empty() ? "" : Anns(c.handedOn)));
    EXPECT_NE(failure, "");
    EXPECT_EQ(AnnsFolder(), c.after) << Told(AnnsFolder());
  }
}

// A request whose name leaves no room for the server's names for it is kept
// as it is, with its ".OK", and tried again later.
TEST_F(TakenRequestTest, ARequestOfAVeryLongNameIsKeptAsItIs) {
  for (std::size_t length : {std::size_t{243}, std::size_t{244}, std::size_t{251}}) {
    SCOPED_TRACE(length);
    const std::string name = "MESSAGE." + std::string(length - 8, 'x');
    WriteFile(Anns(name), "Bob\r\nSubject\r\nHello\r\n");
    WriteFile(Anns(name + ".OK"), "");
    const RequestOutcome outcome = install.server.ProcessRequest(Anns(name + ".OK"), ann);
    EXPECT_EQ(outcome.done(), length <= 243) << outcome.line;
    EXPECT_EQ(Exists(Anns(name)), length > 243);
    EXPECT_EQ(Exists(Anns(name + ".OK")), length > 243);
    if (length > 243) {
      EXPECT_NE(outcome.line.find("too long"), std::string::npos) << outcome.line;
    }
    fs::remove(Anns(name));
    fs::remove(Anns(name + ".OK"));
  }
}

}  // namespace
