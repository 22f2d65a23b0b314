// Shared state of the EDIGeO to FED direction and its look-ups.
#include "translator/eastate.h"

#include <algorithm>

#include "session/session.h"

namespace {

struct {
  EaState state;
  bool registered = false;
} g;

template <typename Entry>
const Entry* FindByKey(const std::vector<Entry>& table, std::string_view key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != table.end() && it->key == key ? &*it : nullptr;
}

}  // namespace

EaState& EaTheState() {
  if (!g.registered) {
    SesAddTableRelease(EaReleaseState);
    g.registered = true;
  }
  return g.state;
}

void EaReleaseState() {
  g.state = EaState{};
  g.registered = false;
}

const EaDicEntry* EaDicFind(std::string_view key) { return FindByKey(g.state.dic, key); }

const EaScdEntry* EaScdFind(std::string_view key) { return FindByKey(g.state.scd, key); }

bool EaTextObjectFind(std::string_view key) {
  const auto& table = g.state.textObjects;
  return std::binary_search(table.begin(), table.end(), key,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

const EaTextLink* EaTextLinkFind(std::string_view key) { return FindByKey(g.state.textLinks, key); }

const std::string* EaPrecodedLabel(std::string_view diaKey, std::string_view code) {
  const auto& table = g.state.precoded;
  auto it = std::lower_bound(table.begin(), table.end(), diaKey,
                             [](const EaPrecoded& e, std::string_view k) { return e.diaKey < k; });
  if (it == table.end() || it->diaKey != diaKey) return nullptr;
  for (const auto& [value, label] : it->values)
    if (value == code) return &label;
  return nullptr;
}

std::string_view EaKeyField(std::string_view key, int n) {
  for (int i = 1; i < n; ++i) {
    std::size_t semicolon = key.find(';');
    if (semicolon == std::string_view::npos) return {};
    key.remove_prefix(semicolon + 1);
  }
  return key.substr(0, key.find(';'));
}
