#include "launcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "path_utils.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/process.h"
#include "program_log.h"

namespace {

constexpr int kStarted = 33;  // any result above 32 is success
constexpr int kUnknown = 0;
// How long an opener may take to say it found no program for a document;
// one still running by then is showing it.
constexpr std::chrono::seconds kOpenerVerdict{2};
constexpr std::chrono::milliseconds kPollPause{5};

int resultForErrno(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
      return 8;
    case ENOEXEC:
      return 11;
    case ETXTBSY:
      return 26;
    default:
      return kUnknown;
  }
}

int missingFileResult(const std::string& file) {
  std::string folder = GetFolderFromPath(file);
  return folder.empty() || platform::FolderExists(folder) ? 2 : 3;
}

int openDocument(const std::string& file) {
  platform::Spawned opener = platform::SpawnProgram("xdg-open", {file});
  if (!opener.started()) return 31;
  const auto deadline = std::chrono::steady_clock::now() + kOpenerVerdict;
  int exitCode = 0;
  while (!platform::ChildEnded(opener.pid, &exitCode)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      platform::ForgetChild(opener.pid);
      return kStarted;
    }
    platform::DoEvents();
    std::this_thread::sleep_for(kPollPause);
  }
  return exitCode == 0 ? kStarted : 31;
}

// Starts the file the way the shell's "Open" would, and returns the shell's
// result code. With wait, a program is waited for.
int start(const std::string& file, const std::string& parameters, bool wait) {
  // A web address or a mail link goes to the desktop's opener, as the shell would.
  if (file.find("://") != std::string::npos || file.rfind("mailto:", 0) == 0)
    return openDocument(file);
  std::vector<std::string> arguments;
  if (!parameters.empty()) arguments.push_back(parameters);
  switch (platform::KindOfFile(file)) {
    case platform::FileKind::Missing:
      return missingFileResult(file);
    case platform::FileKind::ProgramNotRunnable:
      return 5;
    case platform::FileKind::Folder:
    case platform::FileKind::Document:
      return openDocument(file);
    case platform::FileKind::Program:
      break;
  }
  platform::Spawned child =
      platform::SpawnProgram(file, arguments, wait ? "" : GetFolderFromPath(file));
  if (!child.started()) return resultForErrno(child.error);
  if (!wait) {
    platform::ForgetChild(child.pid);
    return kStarted;
  }
  while (!platform::ChildEnded(child.pid)) {
    // A program that is to end waits no longer; the started one goes on alone.
    if (platform::TerminationRequested()) {
      platform::ForgetChild(child.pid);
      break;
    }
    platform::DoEvents();
    std::this_thread::sleep_for(kPollPause);
  }
  return kStarted;
}

// Whether an unquoted command line's prefix names a file to start.
bool namesFile(const std::string& path) {
  const platform::FileKind kind = platform::KindOfFile(programFile(path));
  return kind != platform::FileKind::Missing && kind != platform::FileKind::Folder;
}

// Where an unquoted program path that begins at begin ends: at the first blank
// before which the line names a file, as the shell finds a path with blanks;
// the whole line when none does.
std::size_t unquotedProgramEnd(const std::string& commandLine, std::size_t begin) {
  const std::size_t last = commandLine.find_last_not_of(' ') + 1;
  for (std::size_t blank = commandLine.find(' ', begin); blank < last;
       blank = commandLine.find(' ', blank + 1)) {
    if (commandLine[blank - 1] != ' ' && namesFile(commandLine.substr(begin, blank - begin)))
      return blank;
  }
  return last;
}

// A web page or web address: where nothing opens it, no browser is installed.
bool isWebPage(const std::string& fileName) {
  const std::string upper = platform::UpperAscii(fileName);
  return upper.ends_with(".HTM") || upper.ends_with(".HTML") || upper.starts_with("HTTP://") ||
         upper.starts_with("HTTPS://");
}

}  // namespace

CommandLine splitCommandLine(const std::string& commandLine) {
  CommandLine split;
  std::size_t begin = commandLine.find_first_not_of(' ');
  if (begin == std::string::npos) return split;
  std::size_t end;
  if (commandLine[begin] == '"') {
    ++begin;
    end = std::min(commandLine.find('"', begin), commandLine.size());
    split.program = commandLine.substr(begin, end - begin);
    if (end < commandLine.size()) ++end;
  } else {
    end = unquotedProgramEnd(commandLine, begin);
    split.program = commandLine.substr(begin, end - begin);
  }
  std::size_t rest = commandLine.find_first_not_of(' ', end);
  if (rest != std::string::npos) split.parameters = commandLine.substr(rest);
  return split;
}

std::string commandLineOf(const std::string& program) { return "\"" + program + "\""; }

std::string programFile(const std::string& fileName) {
  std::string resolved = platform::ResolveName(fileName);
  if (platform::KindOfFile(resolved) != platform::FileKind::Missing) return resolved;
  const std::string suffix = ".EXE";
  if (fileName.size() > suffix.size() &&
      platform::UpperAscii(fileName.substr(fileName.size() - suffix.size())) == suffix) {
    std::string bare = platform::ResolveName(fileName.substr(0, fileName.size() - suffix.size()));
    if (platform::KindOfFile(bare) != platform::FileKind::Missing) return bare;
  }
  return resolved;
}

std::string shellErrorText(int resultCode, const std::string& fileName) {
  switch (resultCode) {
    case 2:
      return "File not found\r\n" + fileName;
    case 3:
      return "Path not found\r\n" + fileName;
    case 5:
      return "Access denied";
    case 8:
      return "Out of memory";
    case 11:
      return "Invalid EXE file or error in EXE image";
    case 26:
      return "A sharing violation occurred";
    case 27:
      return "Incomplete or invalid file association";
    case 28:
      return "DDE Time out";
    case 29:
      return "DDE transaction failed";
    case 30:
      return "DDE busy";
    case 31:
      return "No association for file extension\r\n" + fileName +
             (isWebPage(fileName) ? "\r\nNo program to show web pages is installed." : "");
    case 32:
      return "DLL not found";
    default:
      return "Unknown error";
  }
}

bool StartProgram(const std::string& fileName, const std::string& parameters,
                  std::string& failure) {
  if (fileName.empty()) return false;
  const int result = start(programFile(fileName), parameters, /*wait=*/false);
  if (result <= 32) {
    failure = shellErrorText(result, fileName);
    return false;
  }
  programLog().log("Successfully ShellExecute '" + fileName + "'", 3);
  return true;
}

bool LaunchProgram(const std::string& fileName, bool minimized, const std::string& parameters) {
  if (fileName.empty()) return false;
  std::string failure;
  if (StartProgram(fileName, parameters, failure)) return true;
  programLog().log("Failed to ShellExecute '" + fileName + "'", 0);
  platform::MsgBox(failure);
  return false;
}

void ShellAndWait(const std::string& commandLine) {
  const CommandLine split = splitCommandLine(commandLine);
  if (split.program.empty()) return;
  int result = start(programFile(split.program), split.parameters, /*wait=*/true);
  if (result > 32) return;
  // A start that failed is said, not passed over as if the program had run.
  programLog().log("Failed to start '" + commandLine + "'", 0);
  platform::MsgBox(shellErrorText(result, split.program));
}

void LaunchAndWait(const std::string& commandLine) { ShellAndWait(commandLine); }
