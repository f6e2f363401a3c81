// Starting other programs: posix_spawn of the program file with its
// arguments, never through a shell. The child inherits no descriptor beyond
// the standard three.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// A process as the system numbers it.
using ProcessId = int;

struct Spawned {
  ProcessId pid = -1;
  int error = 0;  // errno of a start that failed
  bool started() const { return pid > 0; }
};

// Starts program (a path, or a name looked up in PATH when it has no "/")
// with the arguments, in workingFolder when it is not empty.
Spawned SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder = "");

// Runs program (a path) with the arguments in place of the running program,
// in the same process; returns only when it could not, with the errno value.
int ReplaceProgram(const std::string& program, const std::vector<std::string>& arguments);

// True once the child has ended (it is reaped then, and exitCode set: its
// exit status, or 128 + the signal that ended it).
bool ChildEnded(ProcessId pid, int* exitCode = nullptr);
// Collects forgotten children that have ended since, those for which no
// waiter could be made.
void ReapEndedChildren();
// Leaves a child that nobody waits for to be reaped as soon as it ends.
void ForgetChild(ProcessId pid);
// Asks a child of ours that has not been reaped to end (SIGTERM), or with
// force makes it (SIGKILL); waits for nothing.
void SignalChild(ProcessId pid, bool force);
// Ends children of ours: SIGTERM, then SIGKILL for those still running after
// grace, then at most reapWait for them to go. One still there then (stuck in
// the kernel) is left to be reaped whenever it ends (ForgetChild); so it
// returns within grace and reapWait.
void EndChildren(const std::vector<ProcessId>& children, std::chrono::milliseconds grace,
                 std::chrono::milliseconds reapWait);

// A write past the file size limit (RLIMIT_FSIZE) then fails with EFBIG, as
// a write to a full disk fails, rather than ending the program with SIGXFSZ.
// Programs started afterwards inherit it.
void FailWritesPastTheSizeLimit();

// A program file: a regular file with its run bit, or one that starts like a
// program ("#!" or an ELF header) but lacks the bit.
enum class FileKind { Missing, Program, ProgramNotRunnable, Document, Folder };
FileKind KindOfFile(const std::string& path);

}  // namespace platform
