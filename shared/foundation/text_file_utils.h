// Loading, saving and copying whole files.
#pragma once

#include <string>

// The file's text; byLines puts CR LF after every line. "" and a log line when
// the file cannot be read.
std::string LoadTextFile(const std::string& fileName, bool byLines);
// The text and a line end become the file's whole new content.
void SaveTextFile(const std::string& fileName, const std::string& text);
// content, byte for byte, becomes the file's whole new content, replacing it
// atomically. A failure is shown and logged; true when the file was written.
bool SaveFileContent(const std::string& fileName, const std::string& content);
// Copies source over destination, first keeping the old destination as
// destination + ".BAK" unless noBackup; once the call returns, the ".BAK" is a
// file of its own, whatever became of the copy. The destination is never
// lost: the copy lands under a temporary name first. A file is never copied
// onto itself.
// True when the destination now holds the source. flush=false is for copies
// that are rewritten again and again (see platform::CopyFile). A failure is
// logged, unless failure is given: it gets the reason then, for a caller that
// tells of the failure in its own one line.
bool SafeFileCopy(const std::string& source, const std::string& destination, bool noBackup,
                  bool showError, bool flush = true, std::string* failure = nullptr);
