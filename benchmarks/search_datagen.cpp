// Diary data for the search benchmark, the same on every run: monthly data
// files of record lines (fifteen fields, each followed by character 31, CR LF
// ends), the users database, and a folder for each user.
//
//   search_datagen <data folder> <users folder> <users> <months> <records>
//                  [first user number]
//
// The details hold ordinary words; "zephyr" is rare (about 1 line in 5,000),
// "budget" frequent (about 30 % of lines, in mixed case) and "quokka" absent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Record details are drawn evenly from these 48 words. None of them contains "budget", "zephyr" or
// "quokka", so the only matches for those queries are the words RecordLine puts in on purpose.
const char* const kWords[] = {
    "call",    "client",  "report",  "review",  "office",   "project", "plan",     "team",
    "notes",   "follow",  "send",    "draft",   "agenda",   "check",   "order",    "invoice",
    "lunch",   "meeting", "travel",  "train",   "visit",    "phone",   "email",    "design",
    "print",   "update",  "sales",   "staff",   "deadline", "minutes", "contract", "supplier",
    "monthly", "weekly",  "approve", "discuss", "prepare",  "confirm", "dentist",  "doctor",
    "school",  "pickup",  "garden",  "repair",  "website",  "backup",  "server",   "with"};
// The three case forms are picked with equal chance. A search that ignores case finds all of them,
// while a search that respects case finds only about a third.
const char* const kFrequent[] = {"budget", "Budget", "BUDGET"};
const char* const kReferences[] = {"Work", "Phone", "Meeting", "Development"};
// Every field, the last one included, is followed by this character.
constexpr char kSeparator = '\x1f';

// splitmix64: a small generator whose stream depends only on its seed.
struct Random {
  // Each call to Next advances the state. Two generators seeded alike therefore give the same
  // stream.
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The result is Next modulo n, which lies in 0..n-1. Callers pass only positive constants or
  // counts, because n of zero would divide by zero.
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

// Pads to at least two digits: 7 gives "07" and 12 gives "12". Numbers of three digits are not
// cut.
std::string Two(unsigned n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Pads the number to at least four digits: 1 gives "USER0001", 160 gives "USER0160" and 12345
// gives "USER12345".
std::string UserName(int number) {
  std::string digits = std::to_string(number);
  return "USER" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// Every value comes from random in a fixed order. Adding or moving a draw changes every later line
// of the month's file.
std::string RecordLine(Random& random, const std::string& month, int record) {
  std::string details;
  // Between 11 and 31 words, since Below(21) gives 0..20.
  const unsigned words = 11 + random.Below(21);
  // There is a 30 % chance of one frequent word at a random position. Otherwise the position is
  // words, which the loop never reaches. The position draw happens only when the word is chosen.
  const unsigned frequentAt = random.Below(100) < 30 ? random.Below(words) : words;
  // There is a 1 in 5,000 chance of the rare word. If it draws the same position as the frequent
  // word, the frequent word wins because it is tested first, and the rare word is lost for that
  // line.
  const unsigned rareAt = random.Below(5000) == 0 ? random.Below(words) : words;
  for (unsigned i = 0; i < words; ++i) {
    // Single spaces go between words, with none leading or trailing.
    if (i) details += ' ';
    if (i == frequentAt)
      details += kFrequent[random.Below(3)];
    else if (i == rareAt)
      details += "Zephyr";
    else
      details += kWords[random.Below(std::size(kWords))];
  }
  // The elements of a braced list are evaluated left to right, so the draws keep the same order.
  // Field 1 is month plus a day from 01 to 28, field 3 is a time from 0700 to 1845 in quarter
  // hours, field 4 is 15 to 120 in steps of 15, and field 11 cycles 1, 2, 3 by record number.
  const std::string fields[15] = {"ID" + std::to_string(random.Next() % 100000000),
                                  month + Two(1 + random.Below(28)),
                                  kReferences[random.Below(4)],
                                  Two(7 + random.Below(12)) + Two(random.Below(4) * 15),
                                  std::to_string(15 * (1 + random.Below(8))),
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  std::to_string(1 + record % 3),
                                  "0",
                                  "",
                                  details};
  std::string line;
  for (const std::string& field : fields) line += field + kSeparator;
  return line + "\r\n";
}

// Writes users.txt with a header of 25 names and one line of 25 fields for each user. It also
// creates each user's folder, with its parents.
void WriteUsers(const std::string& dataFolder, const std::string& usersFolder, int users,
                int first) {
  const char* header[] = {
      "HDR2",           "DisplayName", "Logon",           "Password",       "LocalPath",
      "NetPath",        "serverPath",  "Location",        "Comments",       "RealName",
      "JobTitle",       "LevelJob",    "LevelData",       "PCName",         "PCSpeed",
      "Phone",          "Email",       "rightsActive",    "rightsMeetings", "rightsTasks",
      "rightsMessages", "rightsAdmin", "rightsSecretary", "rightsMisc",     "groups"};
  // Binary mode keeps CR LF untranslated. Any existing file is truncated.
  std::ofstream out(dataFolder + "/users.txt", std::ios::binary);
  for (const char* field : header) out << field << kSeparator;
  out << "\r\n";
  for (int u = first; u < first + users; ++u) {
    const std::string name = UserName(u);
    const std::string folder = usersFolder + "/" + name + "/";
    std::filesystem::create_directories(folder);
    std::string fields[25];
    // Only id ("U" plus number), display name, logon and the folder path (slot 6) are filled. The
    // other fields stay empty but still get their separators.
    fields[0] = "U" + std::to_string(u);
    fields[1] = name;
    fields[2] = name;
    fields[6] = folder;
    for (const std::string& field : fields) out << field << kSeparator;
    out << "\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Fewer than five arguments print the usage and end with 2.
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s <data folder> <users folder> <users> <months> <records> [first]\n",
                 argv[0]);
    return 2;
  }
  const std::string dataFolder = argv[1], usersFolder = argv[2];
  // atoi gives 0 for text that is not a number, so no users or months leaves only the users
  // header.
  const int users = std::atoi(argv[3]), months = std::atoi(argv[4]), records = std::atoi(argv[5]);
  const int first = argc > 6 ? std::atoi(argv[6]) : 1;
  std::filesystem::create_directories(dataFolder);
  WriteUsers(dataFolder, usersFolder, users, first);
  std::string content;
  for (int u = first; u < first + users; ++u) {
    for (int m = 0; m < months; ++m) {
      // m counts months from January 2000: m=0 gives "200001" and m=13 gives "200102".
      const std::string month = std::to_string(2000 + m / 12) + Two(1 + m % 12);
      // The seed depends only on user and month, so a file is the same whichever other users or
      // months are generated. For example, user 1 in month 0 seeds 1000003.
      Random random{static_cast<std::uint64_t>(u) * 1000003u + static_cast<std::uint64_t>(m)};
      // The buffer is reused across files so its capacity carries over.
      content.clear();
      for (int r = 0; r < records; ++r) content += RecordLine(random, month, r);
      // Names look like D200001.USER0001. The leading "D" makes them names the indexer takes. The
      // temporary stream is closed at the end of the statement.
      std::ofstream(dataFolder + "/D" + month + "." + UserName(u), std::ios::binary) << content;
    }
  }
  return 0;
}
