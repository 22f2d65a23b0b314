// Builders of the EQUIV items: component to object correspondences and relation pairs.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "session/parbuild.h"
#include "session/parindex.h"

namespace {

bool IsPair(std::string_view a, std::string_view b,
            std::initializer_list<std::pair<std::string_view, std::string_view>> table) {
  return std::any_of(table.begin(), table.end(),
                     [&](const auto& p) { return p.first == a && p.second == b; });
}

// Inserts in the order of a two-name key; false when both names are taken already.
template <typename T, typename First, typename Second>
bool InsertByKey(std::list<T>& list, T&& item, First first, Second second) {
  auto at = list.begin();
  for (; at != list.end(); ++at) {
    int c = ParCompareKeys(first(*at), second(*at), first(item), second(item));
    if (c == 0) return false;
    if (c > 0) break;
  }
  list.insert(at, std::move(item));
  return true;
}

// The same through an index of the list's keys, which learns the new one: the new item, or
// null when both names are taken already.
template <typename T, typename First, typename Second>
T* InsertByKey(ParKeyIndex<T>& byKey, std::list<T>& list, T&& item, First first, Second second) {
  ParKey key{std::string(first(item)), std::string(second(item))};
  auto next = byKey.lower_bound(key);
  if (next != byKey.end() && !byKey.key_comp()(key, next->first)) return nullptr;
  auto inserted = list.insert(next == byKey.end() ? list.end() : next->second, std::move(item));
  byKey.emplace_hint(next, std::move(key), inserted);
  return &*inserted;
}

// The same for a list of the model, whose index also learns each name of the item.
template <typename T, typename First, typename Second>
bool InsertByKey(ParPairIndex<T>& index, std::list<T>& list, T&& item, First first, Second second) {
  T* inserted = InsertByKey(index.byKey, list, std::move(item), first, second);
  if (inserted == nullptr) return false;
  index.byFirst.emplace(first(*inserted), inserted);
  index.bySecond.emplace(second(*inserted), inserted);
  return true;
}

// Where each name stands in one kind of slot of a list of entries: the ascending numbers of
// the entries that hold it. An entry's names are then checked against all the later entries
// by a search, where comparing each pair of entries made a long list quadratic.
class Occurrences {
 public:
  // Entries are added in ascending order.
  void Add(std::string_view name, size_t entry) {
    std::vector<size_t>& entries = at_[name];
    if (entries.empty() || entries.back() != entry) entries.push_back(entry);
  }
  // The first entry after `entry` that holds the name, or kNone.
  size_t NextAfter(std::string_view name, size_t entry) const {
    auto found = at_.find(name);
    if (found == at_.end()) return kNone;
    auto next = std::upper_bound(found->second.begin(), found->second.end(), entry);
    return next == found->second.end() ? kNone : *next;
  }
  static constexpr size_t kNone = SIZE_MAX;

 private:
  std::unordered_map<std::string_view, std::vector<size_t>> at_;
};

// A name of an entry to look for in later entries, and the code (group and slot) that reports
// it there.
struct LaterCheck {
  std::string_view name;
  const Occurrences* in;
  int group;
  size_t slot;
};

// The code of the check that the earliest later entry fails, the first of the checks listed
// when that entry fails several; 0 when no later entry holds any of the names. This is what
// walking the later entries in order and making the checks on each one gives.
int FirstLaterClash(std::span<const LaterCheck> checks, size_t entry) {
  size_t earliest = Occurrences::kNone;
  const LaterCheck* first = nullptr;
  for (const LaterCheck& check : checks) {
    size_t next = check.in->NextAfter(check.name, entry);
    if (next < earliest) {
      earliest = next;
      first = &check;
    }
  }
  return first == nullptr ? 0 : ParSlotCode(first->group, first->slot);
}

// Which of two names of a new item is taken first in the key order of the list: 1 for the
// first name, 2 for the second, 0 for neither. Names are unique across the items, so each
// names one item at most.
template <typename T, typename First, typename Second>
int FirstTaken(std::list<T>& list, std::string_view a, std::string_view b, First first,
               Second second) {
  if (ParPairIndex<T>* index = ParIndexOf(list)) {
    auto byA = index->byFirst.find(std::string(a));
    auto byB = index->bySecond.find(std::string(b));
    T* withA = byA == index->byFirst.end() ? nullptr : byA->second;
    T* withB = byB == index->bySecond.end() ? nullptr : byB->second;
    if (withA == nullptr) return withB == nullptr ? 0 : 2;
    if (withB == nullptr || withB == withA) return 1;
    return ParCompareKeys(first(*withA), second(*withA), first(*withB), second(*withB)) < 0 ? 1 : 2;
  }
  for (const T& other : list) {
    if (first(other) == a) return 1;
    if (second(other) == b) return 2;
  }
  return 0;
}

template <typename T, typename First, typename Second>
bool InsertInModel(std::list<T>& list, T&& item, First first, Second second) {
  if (ParPairIndex<T>* index = ParIndexOf(list))
    return InsertByKey(*index, list, std::move(item), first, second);
  return InsertByKey(list, std::move(item), first, second);
}

std::string_view CompoCodeOf(const ParEquivCo& e) { return e.compoCode; }
std::string_view ObjetNameOf(const ParEquivCo& e) { return e.objetName; }
std::string_view RelaNameOf(const ParEquivRr& e) { return e.relaName; }
std::string_view ErelNameOf(const ParEquivRr& e) { return e.erelName; }

bool IsObjetAttribute(const ParObjet& objet, std::string_view name) {
  return ParBsearchName(name, objet.attributes) && ParFindAttri(name, ParTheModel().attris);
}

}  // namespace

int ParAddEquivCo(std::string_view code, std::string_view objetName, std::string_view kind,
                  ParTexts correspondences, std::list<ParEquivCo>& list) {
  ParModel& model = ParTheModel();
  ParCompo* compo = ParFindCompo(code, model.compos);
  ParObjet* objet = ParFindObjet(objetName, model.objets);
  if (!compo && !objet) return 4;
  if (!compo) return 2;
  if (!objet) return 3;
  if (!IsPair(compo->kind, objet->kind,
              {{"EDL", "LIN"}, {"EDS", "ARE"}, {"SYM", "PCT"}, {"ENL", "PCT"}, {"ENL", "CPX"}})) {
    return 5;
  }
  ParEquivCo item;
  item.compoCode = code;
  item.objetName = objetName;
  item.compo = compo;
  item.objet = objet;
  item.kind = kind;
  if (ParDirectionIsEa()) {
    if (ParIsAbsent(item.kind)) {
      bool section = (compo->kind == "EDL" && objet->kind == "LIN") ||
                     (compo->kind == "EDS" && objet->kind == "ARE");
      item.kind = section ? "SEC" : "OBJ";
    }
    if (!IsPair(objet->kind, item.kind,
                {{"LIN", "SEC"},
                 {"LIN", "SCH"},
                 {"LIN", "OBJ"},
                 {"ARE", "SEC"},
                 {"ARE", "SCH"},
                 {"ARE", "OBJ"},
                 {"PCT", "OBJ"},
                 {"CPX", "OBJ"}})) {
      return 8;
    }
  }
  switch (FirstTaken(list, code, objetName, CompoCodeOf, ObjetNameOf)) {
    case 1: return 9;
    case 2: return 10;
    default: break;
  }
  if (!correspondences.empty() && !ParIsAbsent(correspondences.front())) {
    if (int r = ParAddEquivCoCorrespondences(correspondences, item); r != 0) return r;
  }
  const std::string& ori = model.general.oriSymb;
  if (!ori.empty() && ParBsearchName(ori, objet->attributes) &&
      std::none_of(item.attrs.begin(), item.attrs.end(),
                   [&](const ParEquivCoAttr& a) { return a.attrName == ori; })) {
    if (objet->kind != "PCT") return 11;
    if (compo->kind != "SYM") return 12;
  }
  return InsertInModel(list, std::move(item), CompoCodeOf, ObjetNameOf) ? 0 : 1;
}

int ParAddEquivCoCorrespondences(ParTexts c, ParEquivCo& item) {
  ParModel& model = ParTheModel();
  ParCompo& compo = *item.compo;
  ParObjet& objet = *item.objet;
  auto present = [&](size_t slot) { return !ParIsAbsent(c[slot]); };
  // The source attributes (slots 1 to 3 and 10) and target data (6 to 9) of each entry.
  Occurrences sources, targets;
  for (size_t e = 0; e + 11 < c.size(); e += 12) {
    for (size_t k : {1, 2, 3, 10}) sources.Add(c[e + k], e);
    for (size_t k : {6, 7, 8, 9}) targets.Add(c[e + k], e);
  }
  ParKeyIndex<ParEquivCoAttr> attrs;
  for (size_t b = 0; b + 11 < c.size(); b += 12) {
    ParDonnee* data = ParFindDonnee(c[b + 9], compo.data);
    bool attrOk = IsObjetAttribute(objet, c[b + 10]);
    if (!data && !attrOk) return ParSlotCode(3, b + 9);
    if (!data) return ParSlotCode(1, b + 9);
    if (!attrOk) return ParSlotCode(2, b + 10);
    for (size_t k = 1; k <= 3; ++k) {
      if (present(b + k) && !IsObjetAttribute(objet, c[b + k])) return ParSlotCode(2, b + k);
    }
    for (size_t k = 6; k <= 8; ++k) {
      if (!present(b + k)) continue;
      ParDonnee* target = ParFindDonnee(c[b + k], compo.data);
      if (!target) return ParSlotCode(1, b + k);
      if (target->kind != "NGR") return ParSlotCode(6, b + k);
    }
    for (size_t k = 1; k <= 3; ++k) {
      if (!present(b + k)) continue;
      for (size_t j = 1; j <= 3; ++j) {
        if (j != k && c[b + j] == c[b + k]) return ParSlotCode(7, b + k);
      }
      if (c[b + k] == c[b + 10]) return ParSlotCode(7, b + k);
    }
    for (size_t k = 6; k <= 8; ++k) {
      if (!present(b + k)) continue;
      for (size_t j = 6; j <= 8; ++j) {
        if (j != k && c[b + j] == c[b + k]) return ParSlotCode(8, b + k);
      }
      if (c[b + k] == c[b + 9]) return ParSlotCode(8, b + k);
    }
    std::vector<LaterCheck> later;
    for (size_t k = 1; k <= 3; ++k) {
      if (present(b + k)) later.push_back({c[b + k], &sources, 7, b + k});
    }
    later.push_back({c[b + 10], &sources, 7, b + 10});
    for (size_t k = 6; k <= 8; ++k) {
      if (present(b + k)) later.push_back({c[b + k], &targets, 8, b + k});
    }
    later.push_back({c[b + 9], &targets, 8, b + 9});
    if (int r = FirstLaterClash(later, b); r != 0) return r;
    bool kindOk = ParDirectionIsEa() ? IsPair(data->kind, c[b + 4],
                                              {{"GRP", "TGP"}, {"GRC", "TGC"}, {"NGR", "TNG"}})
                                     : (data->kind == "GRP" || data->kind == "GRL" ||
                                        data->kind == "GRC" || data->kind == "NGR") &&
                                           (c[b] == "TAG" || c[b] == "TAS");
    if (!kindOk) return ParSlotCode(5, b);
    ParEquivCoAttr attr;
    attr.dataName = c[b + 9];
    attr.attrName = c[b + 10];
    attr.data = data;
    attr.composed = c[b + 11];
    attr.sourceKind = c[b];
    for (size_t k = 0; k < 3; ++k) {
      attr.sources[k] = present(b + 1 + k) ? ParFindAttri(c[b + 1 + k], model.attris) : nullptr;
      attr.targets[k] = present(b + 6 + k) ? ParFindDonnee(c[b + 6 + k], compo.data) : nullptr;
    }
    attr.attribute = ParFindAttri(c[b + 10], model.attris);
    attr.targetKind = c[b + 4];
    attr.targetNumber = c[b + 5];
    bool inserted = InsertByKey(
        attrs, item.attrs, std::move(attr),
        [](const ParEquivCoAttr& e) -> std::string_view { return e.dataName; },
        [](const ParEquivCoAttr& e) -> std::string_view { return e.attrName; });
    if (!inserted) return ParSlotCode(4, b);
  }
  return 0;
}

int ParAddEquivRr(std::string_view relaName, std::string_view erel, std::string_view code,
                  std::string_view direction, ParTexts pairs, std::list<ParEquivRr>& list) {
  ParModel& model = ParTheModel();
  ParRela* rela = ParFindRela(relaName, model.relas);
  ParRelse* relse = ParFindRelse(erel, model.relses);
  ParRelco* relco = relse ? nullptr : ParFindRelco(erel, model.relcos);
  if (!rela && !relse && !relco) return 4;
  if (!rela) return 2;
  if (!relse && !relco) return 3;
  ParCompo* compo = nullptr;
  if (!ParIsAbsent(code)) {
    compo = ParFindCompo(code, model.compos);
    if (!compo) return 6;
    if (compo->kind != "ENL") return 10;
  }
  bool hasPairs = !pairs.empty() && !ParIsAbsent(pairs.front());
  if (!compo && hasPairs) return 7;
  std::string_view ekind = relse ? std::string_view("RSE") : std::string_view(relco->kind);
  bool allowed = ParDirectionIsEa() ? IsPair(rela->kind, ekind,
                                             {{"HIE", "ICO"},
                                              {"RLS", "ICO"},
                                              {"RLS", "RSE"},
                                              {"SDB", "RSE"},
                                              {"SOR", "RSE"},
                                              {"RHM", "RSE"}})
                                    : IsPair(rela->kind, ekind,
                                             {{"HIE", "RSE"},
                                              {"HIE", "ICO"},
                                              {"RLS", "RSE"},
                                              {"SDB", "RSE"},
                                              {"SOR", "RSE"},
                                              {"RHM", "RSE"}});
  if (!allowed) return 5;
  switch (FirstTaken(list, relaName, erel, RelaNameOf, ErelNameOf)) {
    case 1: return 8;
    case 2: return 9;
    default: break;
  }
  ParEquivRr item;
  item.relaName = relaName;
  item.erelName = erel;
  item.rela = rela;
  item.compo = compo;
  item.direction = direction;
  item.relse = relse;
  item.relco = relco;
  if (hasPairs) {
    if (int r = ParAddEquivRrPairs(pairs, item); r != 0) return r;
  }
  return InsertInModel(list, std::move(item), RelaNameOf, ErelNameOf) ? 0 : 1;
}

int ParAddEquivRrPairs(ParTexts p, ParEquivRr& item) {
  ParModel& model = ParTheModel();
  const std::vector<std::string>& erelAttributes =
      item.relse ? item.relse->attributes : item.relco->attributes;
  Occurrences dataNames, attrNames;
  for (size_t e = 0; e + 1 < p.size(); e += 2) {
    dataNames.Add(p[e], e);
    attrNames.Add(p[e + 1], e);
  }
  ParKeyIndex<ParEquivRrPair> pairs;
  for (size_t s = 0; s + 1 < p.size(); s += 2) {
    ParDonnee* data = ParFindDonnee(p[s], item.compo->data);
    ParAttri* attribute =
        ParBsearchName(p[s + 1], erelAttributes) ? ParFindAttri(p[s + 1], model.attris) : nullptr;
    if (!data && !attribute) return ParSlotCode(3, s);
    if (!data) return ParSlotCode(1, s);
    if (!attribute) return ParSlotCode(2, s + 1);
    if (data->kind != "NGR") return ParSlotCode(5, s);
    const LaterCheck later[] = {{p[s + 1], &attrNames, 6, s + 1}, {p[s], &dataNames, 7, s}};
    if (int r = FirstLaterClash(later, s); r != 0) return r;
    ParEquivRrPair pair{p[s], p[s + 1], data, attribute};
    bool inserted = InsertByKey(
        pairs, item.pairs, std::move(pair),
        [](const ParEquivRrPair& e) -> std::string_view { return e.dataName; },
        [](const ParEquivRrPair& e) -> std::string_view { return e.attrName; });
    if (!inserted) return ParSlotCode(4, s);
  }
  return 0;
}
