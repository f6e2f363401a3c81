// The help page that Help > Contents opens lies in the built program folder,
// as the project holds it, and reads without a network: everything it refers
// to is a place on the page itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kInstalledPage =
    std::filesystem::path(ORVANTA_BIN_DIR) / "help" / "help-server.html";
const std::filesystem::path kSourcePage =
    std::filesystem::path(ORVANTA_SOURCE_DIR) / "help" / "help-server.html";

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every place the page refers to: the values of its src and href attributes
// (quoted or not), of CSS url(...) and of @import.
std::vector<std::string> references(const std::string& html) {
  static const std::regex kReference(
      R"re(\b(?:src|href)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))|url\(\s*['"]?([^'")\s]*)|@import\s+['"]?([^'";\s]*))re",
      std::regex::icase);
  std::vector<std::string> found;
  for (auto match = std::sregex_iterator(html.begin(), html.end(), kReference);
       match != std::sregex_iterator(); ++match) {
    for (std::size_t group = 1; group < match->size(); ++group)
      if ((*match)[group].matched) found.push_back((*match)[group].str());
  }
  return found;
}

// The references that leave the page: anything but "#name".
std::vector<std::string> outsideReferences(const std::string& html) {
  std::vector<std::string> outside;
  for (const std::string& reference : references(html))
    if (reference.empty() || reference[0] != '#') outside.push_back(reference);
  return outside;
}

std::set<std::string> ids(const std::string& html) {
  static const std::regex kId(R"re(\bid\s*=\s*"([^"]*)")re", std::regex::icase);
  std::set<std::string> found;
  for (auto match = std::sregex_iterator(html.begin(), html.end(), kId);
       match != std::sregex_iterator(); ++match)
    found.insert((*match)[1].str());
  return found;
}

TEST(HelpPage, LiesInTheProgramFolderAsTheProjectHoldsIt) {
  ASSERT_TRUE(std::filesystem::is_regular_file(kInstalledPage))
      << kInstalledPage << " is missing: Help > Contents would find no page";
  EXPECT_EQ(readWhole(kInstalledPage), readWhole(kSourcePage))
      << kInstalledPage << " differs from " << kSourcePage << ": a changed page was not copied";
}

TEST(HelpPage, RefersToNothingOutsideItself) {
  const std::string page = readWhole(kInstalledPage);
  ASSERT_FALSE(page.empty());
  for (const std::string& reference : outsideReferences(page))
    ADD_FAILURE() << "the page refers to " << reference << ", which is not on the page";
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
}

TEST(HelpPage, EveryLinkLeadsToAPlaceOnThePage) {
  const std::string page = readWhole(kInstalledPage);
  const std::set<std::string> places = ids(page);
  int links = 0;
  for (const std::string& reference : references(page)) {
    if (reference.empty() || reference[0] != '#') continue;
    ++links;
    EXPECT_TRUE(places.count(reference.substr(1)))
        << "the link " << reference << " leads to no place on the page";
  }
  EXPECT_GT(links, 0) << "the page's contents list holds no links";
}

// The check above would pass anything if it found no references: each of
// these pages refers to something outside itself and must be caught.
TEST(HelpPage, TheCheckFindsEveryKindOfOutsideReference) {
  const char* const outside[] = {
      R"(<img src="https://example.org/logo.png">)",
      R"(<link rel="stylesheet" href='style.css'>)",
      R"(<script src=http://example.org/a.js></script>)",
      R"(<a HREF = "other.html#top">other</a>)",
      R"(<style>body { background: url(back.png); }</style>)",
      R"(<style>@import "more.css";</style>)",
  };
  for (const char* page : outside) EXPECT_EQ(outsideReferences(page).size(), 1u) << page;
  EXPECT_TRUE(outsideReferences(R"(<a href="#users">Users</a><h2 id="users">)").empty());
}

}  // namespace
