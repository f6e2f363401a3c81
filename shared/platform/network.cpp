/*
 * Gives each neighbourhood entry the name the network shows for it, and reads a fixture file into
 * a tree that Enumerate answers one level at a time. A workgroup's children are matched by its
 * name, and a server's children by the server's name. TheNeighbourhood prefers an installed
 * instance; otherwise it builds one, once, from the environment.
 */
#include "network.h"

#include <cstdlib>

namespace platform {

std::string NetResource::RemoteName() const {
  switch (kind) {
    case NetKind::Top:
      return "";
    case NetKind::Workgroup:
      return name;
    case NetKind::Server:
      return "\\\\" + name;
    case NetKind::Share:
      // Server "PC1" with share "netserver" gives \\PC1\netserver; each "\\\\" literal is two
      // backslashes.
      return "\\\\" + server + "\\" + name;
  }
  return name;
}

namespace {

class FixtureFile : public Neighbourhood {
 public:
  // An unreadable file leaves no entries: Enumerate then still succeeds but finds no children.
  explicit FixtureFile(const std::string& path) {
    std::string content;
    IoError ignored;
    if (!ReadWholeFile(path, content, ignored)) return;
    std::string workgroup, server;
    for (const std::string& line : SplitLines(content)) {
      std::size_t indent = line.find_first_not_of(' ');
      if (indent == std::string::npos) continue;
      std::string name = line.substr(indent);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      // Only leading blanks count: 0–1 make a workgroup, 2–3 a server under the last workgroup, 4
      // or more a share of the last server. A share seen before any server of its workgroup is
      // dropped.
      if (indent < 2) {
        workgroup = name;
        server.clear();
        entries_.push_back({{NetKind::Workgroup, name, ""}, ""});
      } else if (indent < 4) {
        server = name;
        entries_.push_back({{NetKind::Server, name, ""}, workgroup});
      } else if (!server.empty()) {
        entries_.push_back({{NetKind::Share, name, server}, server});
      }
    }
  }

  bool Enumerate(const NetResource& parent, std::vector<NetResource>& children) override {
    children.clear();
    if (parent.kind == NetKind::Share) return false;
    for (const auto& entry : entries_) {
      bool below = false;
      switch (parent.kind) {
        case NetKind::Top:
          below = entry.resource.kind == NetKind::Workgroup;
          break;
        case NetKind::Workgroup:
          below = entry.resource.kind == NetKind::Server && entry.parentName == parent.name;
          break;
        case NetKind::Server:
          below = entry.resource.kind == NetKind::Share && entry.parentName == parent.name;
          break;
        case NetKind::Share:
          break;
      }
      if (below) children.push_back(entry.resource);
    }
    return true;
  }

 private:
  struct Entry {
    NetResource resource;
    std::string parentName;
  };
  std::vector<Entry> entries_;
};

// Not owned: whoever installs it keeps it alive.
Neighbourhood*& Installed() {
  static Neighbourhood* installed = nullptr;
  return installed;
}

}  // namespace

std::unique_ptr<Neighbourhood> FixtureNeighbourhood(const std::string& path) {
  return std::make_unique<FixtureFile>(path);
}

Neighbourhood& TheNeighbourhood() {
  if (Installed()) return *Installed();
  // Built on the first call that finds nothing installed; later changes to the variable are not
  // seen. An empty value counts as unset.
  static std::unique_ptr<Neighbourhood> own = [] {
    const char* fixture = std::getenv("ORVANTA_NEIGHBOURHOOD");
    return fixture && *fixture ? FixtureNeighbourhood(fixture) : SambaNeighbourhood();
  }();
  return *own;
}

void SetNeighbourhood(Neighbourhood* neighbourhood) { Installed() = neighbourhood; }

}  // namespace platform
