// Starting other programs and opening documents, with or without waiting.
#pragma once

#include <string>

// The program file that a name such as "Outfitter.exe" stands for: the file
// itself when it exists, else the name without ".exe", found without regard
// to case.
std::string programFile(const std::string& fileName);

// The message for a failed start, by the shell's result codes.
std::string shellErrorText(int resultCode, const std::string& fileName);

// Starts a program with the parameters (handed over as written, as one
// argument) or opens a document, without waiting. Failures are logged and
// shown; the caller is not told.
void LaunchProgram(const std::string& fileName, bool minimized, const std::string& parameters);
// Runs a command line ("program parameters", the program optionally in double
// quotes) and returns when it has ended, letting window events run meanwhile.
void ShellAndWait(const std::string& commandLine);
void LaunchAndWait(const std::string& commandLine);
