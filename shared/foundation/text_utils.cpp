/*
 * Small string helpers used by the programs: splitting on a separator into a caller-sized field
 * list, stripping line breaks and NULs, case fixing, blank trimming, random IDs, time texts and
 * joining argv. Errors are logged through programLog() instead of being thrown.
 */
#include "text_utils.h"

#include <chrono>
#include <random>

#include "platform/files.h"
#include "platform/vbruntime.h"
#include "program_log.h"

// The first piece always goes to fields[0]. Each later piece goes to the next index, and stored
// counts them. When limit is reached, the rest of the text is dropped: for "a,b,c,d" with limit 2
// and 4 fields, the result is a, b, c and "".
void splitTextIntoFields(std::vector<std::string>& fields, const std::string& text, int limit,
                         const std::string& separator) {
  for (auto& field : fields) field.clear();
  // An empty list has no room even for the first piece, so it logs and returns.
  if (fields.empty()) {
    programLog().log("Error in splitTextIntoFields", 3);
    return;
  }
  // An empty separator is never found, as InStr finds nothing useful in it.
  std::size_t found = separator.empty() ? std::string::npos : text.find(separator);
  if (found == std::string::npos) {
    fields[0] = text;
    return;
  }
  fields[0] = text.substr(0, found);
  std::size_t index = 1;
  int stored = 0;
  while (limit == 0 || stored < limit) {
    // Pieces remain but fields are used up: "a,b,c,d,e" into 3 fields stores a, b, c, then finds
    // no index 3, logs and keeps what it stored.
    if (index >= fields.size()) {
      programLog().log("Error in splitTextIntoFields", 3);
      return;
    }
    // start skips the whole separator, so a two-byte separator such as ", " leaves no blank in
    // front of the next piece.
    std::size_t start = found + separator.size();
    found = text.find(separator, start);
    if (found == std::string::npos) {
      // The last piece is everything after the final separator, so "a,b," gives an empty last
      // piece.
      fields[index] = text.substr(start);
      return;
    }
    fields[index++] = text.substr(start, found - start);
    ++stored;
  }
}

std::string StripLineBreaks(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string TrimNull(const std::string& text) { return text.substr(0, text.find('\0')); }

// Only A to Z are lowered, then platform::UpperAscii raises the first byte, and the result is
// written back into the caller's string. An empty text logs at level 0 and returns "".
std::string ProperCase(std::string& text) {
  if (text.empty()) {
    programLog().log("Error correcting case of string '" + text + "'", 0);
    return text;
  }
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  text = platform::UpperAscii(lower.substr(0, 1)) + lower.substr(1);
  return text;
}

std::string MakeRandomID(int length) {
  // The prefix is a 19-character stamp plus " - ", 22 in all, when length exceeds 30; otherwise it
  // is "RND ", 4 characters.
  std::string id = length > 30 ? vb::Format(vb::DateTime::Now(), "yyyy-mm-dd hh:mm:ss") + " - "
                               : std::string("RND ");
  std::mt19937 random(
      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> letter(0, 25);
  // count starts at the prefix length and runs through length inclusive, so 20 gives 4 + 17 = 21
  // characters and 40 gives 22 + 19 = 41.
  for (int count = static_cast<int>(id.size()); count <= length; ++count)
    id += static_cast<char>('A' + letter(random));
  return id;
}

std::string FormatTime(int hours, int minutes) {
  auto part = [](int value) {
    std::string text = std::to_string(value);
    // Only single-digit values are padded, so 123 stays three digits and 123, 7 gives "12307".
    return text.size() == 1 ? "0" + text : text;
  };
  return part(hours) + part(minutes);
}

std::string GetTimeStamp() {
  return vb::Format(vb::DateTime::Now(), "yyyy-mm-dd DDD hh:mm:ss") + "  ";
}

std::string Trim(const std::string& text) {
  // Only ' ' counts as a blank, so tabs stay; an all-blank text gives "".
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string JoinArguments(int argc, char** argv) {
  std::string joined;
  // The loop starts at 1 to skip the program's name; argc of 1 gives "".
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}
