// Starting other programs and opening documents, with or without waiting.
#pragma once

#include <string>

// The program file that a name such as "Outfitter.exe" stands for: the file
// itself when it exists, else the name without ".exe", found without regard
// to case.
std::string programFile(const std::string& fileName);

// The message for a failed start, by the shell's result codes. "File not
// found", "Path not found" and "No association" name the file on a line of
// their own, so that the user can find it or open it another way; for a web
// page that nothing opens, a last line says that no browser is installed.
std::string shellErrorText(int resultCode, const std::string& fileName);

// A command line taken apart: "program parameters", the program optionally in
// double quotes. An unquoted program whose path holds blanks is the shortest
// part before a blank that names a file, as the shell finds it.
struct CommandLine {
  std::string program;
  std::string parameters;
};
CommandLine splitCommandLine(const std::string& commandLine);
// The command line that starts program, its path quoted: program folders may
// hold blanks.
std::string commandLineOf(const std::string& program);

// Starts a program with the parameters (handed over as written, as one
// argument) or opens a document, without waiting. True when it started; a
// failure is logged and shown.
bool LaunchProgram(const std::string& fileName, bool minimized, const std::string& parameters);
// The same start for a caller that tries again later and tells of a failure
// itself: nothing is logged or shown for it, and failure gets the message
// that LaunchProgram would show.
bool StartProgram(const std::string& fileName, const std::string& parameters, std::string& failure);
// Runs a command line and returns when it has ended, letting window events run
// meanwhile; or as soon as this program is to end (TerminationRequested).
void ShellAndWait(const std::string& commandLine);
void LaunchAndWait(const std::string& commandLine);
