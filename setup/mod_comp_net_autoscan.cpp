/*
 * Walks the network neighbourhood depth first into a list sink, starting from an empty record,
 * which means the top. Each name passes through CutNames, which forwards it cut by pointerToString
 * to at most 254 characters.
 */
#include "mod_comp_net_autoscan.h"

#include <cstring>

#include "foundation/network_check.h"

namespace {

// A name of 254 characters plus its NUL fills the buffer.
constexpr std::size_t kNameBuffer = 255;  // with its NUL

// Passes each name on as the 255-character buffer holds it.
class CutNames : public platform::ListSink {
 public:
  explicit CutNames(platform::ListSink& list) : list_(list) {}
  void AddItem(const std::string& text) override { list_.AddItem(pointerToString(text.c_str())); }
  void Clear() override { list_.Clear(); }
  std::size_t Count() const override { return list_.Count(); }

 private:
  platform::ListSink& list_;
};

}  // namespace

void scanNetwork(platform::ListSink& list) { enumNetworkResources({}, list); }

void enumNetworkResources(const platform::NetResource& record, platform::ListSink& list) {
  CutNames cut(list);
  EnumNetResources(record, cut);
}

std::string pointerToString(const char* address) {
  // strnlen stops at the first NUL or after 254 characters, whichever comes first, so a longer
  // name is cut to 254.
  return std::string(address, strnlen(address, kNameBuffer - 1));
}
