// Small text procedures that every program uses.
#pragma once

#include <string>
#include <vector>

// Splits text at separator into the caller-sized fields list (which is emptied
// first and keeps its size). The text after the last separator is the last
// piece. limit > 0 stores at most that many pieces after the first. More pieces
// than fields stops the split with the pieces stored so far and logs "Error in
// splitTextIntoFields". A text of any length is split whole: records with long
// comments must load as they were saved.
void splitTextIntoFields(std::vector<std::string>& fields, const std::string& text, int limit,
                         const std::string& separator);

// Every CR and every LF becomes one blank.
std::string StripLineBreaks(const std::string& text);
// The text before the first NUL.
std::string TrimNull(const std::string& text);
// First character upper-cased, the rest lower-cased, in place.
std::string ProperCase(std::string& text);
// A prefix and random capital letters; one character more than length when
// length is at least the prefix's.
std::string MakeRandomID(int length);
// "hhmm" from hours and minutes, each padded to two characters.
std::string FormatTime(int hours, int minutes);
// Now as "yyyy-mm-dd DDD hh:mm:ss" and two blanks.
std::string GetTimeStamp();

// A program's command line as one text: the arguments after the program's
// name joined by one blank. The server passes "a, b, c" as one argument, a
// shell user as several.
std::string JoinArguments(int argc, char** argv);

// VB's Trim: blanks only, both ends.
std::string Trim(const std::string& text);
