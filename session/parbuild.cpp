// Builders of the TAVO and EDIGEO items and of the text sizes.
#include "session/parbuild.h"

#include <algorithm>
#include <charconv>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/parindex.h"

namespace {

// The longest value the translator writes to a FED text.
constexpr std::size_t kLongestFedValue = 72;

// A working list whose first entry is the absent marker holds nothing.
ParTexts Filled(ParTexts list) {
  if (!list.empty() && ParIsAbsent(list.front())) return {};
  return list;
}

std::vector<std::string> SortedNames(ParTexts names) {
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return ParCompareNames(a, b) < 0; });
  return sorted;
}

// Whether the key is taken; when it is not, `at` is where an entry of that key goes. Through
// the list's index when it has one (null: none), else by walking the key-ordered list.
template <typename T, typename KeyOf>
bool KeyFree(std::list<T>& list, ParIndexByName<T>* index, std::string_view key, KeyOf keyOf,
             typename std::list<T>::iterator& at) {
  if (index != nullptr) {
    auto next = index->lower_bound(key);
    if (next != index->end() && ParCompareNames(next->first, key) == 0) return false;
    at = next == index->end() ? list.end() : next->second;
    return true;
  }
  for (at = list.begin(); at != list.end(); ++at) {
    int c = ParCompareNames(keyOf(*at), key);
    if (c == 0) return false;
    if (c > 0) break;
  }
  return true;
}

// Inserts the item in key order, keeping the index in step: 0, or 1 when its key is taken.
template <typename T, typename KeyOf>
int InsertByKey(std::list<T>& list, ParIndexByName<T>* index, T&& item, KeyOf keyOf) {
  typename std::list<T>::iterator at;
  if (!KeyFree(list, index, keyOf(item), keyOf, at)) return 1;
  auto inserted = list.insert(at, std::move(item));
  if (index != nullptr) index->emplace(keyOf(*inserted), inserted);
  return 0;
}

template <typename T, typename KeyOf>
int InsertByKey(std::list<T>& list, T&& item, KeyOf keyOf) {
  return InsertByKey(list, ParIndexOf(list), std::move(item), keyOf);
}

template <typename T>
std::string_view NameOf(const T& entry) {
  return entry.name;
}

template <typename T>
int InsertByName(std::list<T>& list, T&& item) {
  return InsertByKey(list, std::move(item), NameOf<T>);
}

template <typename T, typename KeyOf>
bool KeyTaken(std::list<T>& list, std::string_view key, KeyOf keyOf) {
  typename std::list<T>::iterator at;
  return !KeyFree(list, ParIndexOf(list), key, keyOf, at);
}

template <typename T>
bool NameTaken(std::list<T>& list, std::string_view name) {
  return KeyTaken(list, name, NameOf<T>);
}

std::vector<ParMember> Members(ParTexts pairs) {
  std::vector<ParMember> members;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) members.push_back({pairs[i], pairs[i + 1]});
  return members;
}

// Shared bound and member rules of RELSE (minimum may be 0) and RELCO (minimum above 0).
int CheckRelation(std::string_view minimum, std::string_view maximum, ParTexts members,
                  int lowestMinimum) {
  long min = ParToInt(minimum);
  long max = ParToInt(maximum);
  if (min < lowestMinimum || max < 0 || (max > 0 && max < min)) return 2;
  long sum = 0;
  bool zero = false;
  for (size_t i = 1; i < members.size(); i += 2) {
    long number = ParToInt(members[i]);
    if (number < 0) return 3;
    if (number == 0) zero = true;
    sum += number;
  }
  if (max != 0 && !zero && sum != max + 1) return 3;
  return 0;
}

int AddDonnee(std::string_view name, std::string_view kind, std::string_view first,
              std::string_view second, std::string_view tcar, std::list<ParDonnee>& list,
              ParIndexByName<ParDonnee>* index) {
  if (!ParIsAbsent(second)) {
    long n = ParToInt(second);
    if (n < 1 || n > 63) return 2;
  }
  if (!ParIsAbsent(tcar) && !ParFindTcar(tcar, ParTheModel().general.tcars)) return 3;
  ParDonnee donnee{std::string(name),   std::string(kind), std::string(first),
                   std::string(second), std::string(tcar), 0};
  return InsertByKey(list, index, std::move(donnee), NameOf<ParDonnee>);
}

}  // namespace

long ParToInt(std::string_view text) {
  if (ParIsAbsent(text)) return 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int ParAddTcar(std::string_view number, std::string_view size1, std::string_view size2,
               std::string_view size3, std::string_view name, std::list<ParTcar>& list) {
  long n = ParToInt(number);
  if (n < 1 || n > 15) return 2;
  long sizes[3] = {ParToInt(size1), ParToInt(size2), ParToInt(size3)};
  for (long s : sizes) {
    if (s < 1 || s > 65000) return 3;
  }
  auto at = list.begin();
  while (at != list.end() && at->number < n) ++at;
  if (at != list.end() && at->number == n) return 1;
  ParTcar tcar;
  tcar.number = static_cast<int>(n);
  for (int i = 0; i < 3; ++i) tcar.sizes[i] = static_cast<float>(sizes[i]);
  tcar.name = name;
  list.insert(at, std::move(tcar));
  return 0;
}

int ParAddDonnee(std::string_view name, std::string_view kind, std::string_view first,
                 std::string_view second, std::string_view tcar, std::list<ParDonnee>& list) {
  return AddDonnee(name, kind, first, second, tcar, list, ParIndexOf(list));
}

int ParAddCompo(std::string_view code, std::string_view kind, std::string_view designated,
                ParTexts names, ParTexts inlines, std::list<ParCompo>& list) {
  auto codeOf = [](const ParCompo& e) -> std::string_view { return e.code; };
  if (KeyTaken(list, code, codeOf)) return 1;
  ParCompo compo;
  compo.code = code;
  compo.kind = kind;
  compo.designated = designated;
  // A component may hold any number of data: they are indexed as they come, and the index
  // serves the component's look-ups for the rest of the load.
  ParIndexByName<ParDonnee> data;
  names = Filled(names);
  for (size_t i = 0; i < names.size(); ++i) {
    if (AddDonnee(names[i], kParAbsent, kParAbsent, kParAbsent, kParAbsent, compo.data, &data) !=
        0) {
      return ParSlotCode(1, i);
    }
  }
  inlines = Filled(inlines);
  for (size_t s = 0; s + 4 < inlines.size(); s += 5) {
    int r = AddDonnee(inlines[s], inlines[s + 1], inlines[s + 2], inlines[s + 3], inlines[s + 4],
                      compo.data, &data);
    if (r != 0) return ParSlotCode(r + 1, s);
  }
  if (int r = InsertByKey(list, std::move(compo), codeOf); r != 0) return r;
  if (ParIndexOf(list) != nullptr) {
    ParIndexCompoData(ParFindCompo(code, list)->data, std::move(data));
  }
  return 0;
}

int ParAddRela(std::string_view name, std::string_view kind, ParTexts members,
               std::list<ParRela>& list) {
  std::vector<std::vector<std::string>> groups;
  std::vector<std::string> group;
  for (size_t i = 0; i <= members.size(); ++i) {
    if (i < members.size() && !ParIsAbsent(members[i])) {
      group.push_back(members[i]);
      continue;
    }
    if (i == members.size() && group.empty()) break;
    size_t most = kind == "HIE" ? 99 : 2;
    if (group.size() < 2 || group.size() > most) {
      return 1000 + static_cast<int>(groups.size()) + 1;
    }
    groups.push_back(std::move(group));
    group.clear();
  }
  if (NameTaken(list, name)) return 1;
  ParRela rela;
  rela.name = name;
  rela.kind = kind;
  rela.groups.assign(groups.rbegin(), groups.rend());
  return InsertByName(list, std::move(rela));
}

int ParAddObjet(std::string_view name, std::string_view code, std::string_view text,
                std::string_view kind, ParTexts attributes, ParTexts qualities,
                std::list<ParObjet>& list) {
  if (NameTaken(list, name)) return 1;
  ParObjet objet;
  objet.name = name;
  objet.code = code;
  objet.text = text;
  objet.kind = kind;
  objet.attributes = SortedNames(Filled(attributes));
  objet.qualities = SortedNames(Filled(qualities));
  return InsertByName(list, std::move(objet));
}

const std::string* ParUnwritableLabel(ParTexts values) {
  values = Filled(values);
  for (size_t i = 1; i < values.size(); i += 2) {
    const std::string& label = values[i];
    if (label.empty() || label.size() > kLongestFedValue ||
        !std::all_of(label.begin(), label.end(),
                     [](char c) { return FedIsTextByte(static_cast<unsigned char>(c)); }))
      return &label;
  }
  return nullptr;
}

int ParAddAttri(std::string_view name, std::string_view ident, std::string_view text,
                std::string_view category, std::string_view format, std::string_view width,
                std::string_view decimals, std::string_view expWidth, std::string_view unit,
                std::string_view tcar, ParTexts values, std::list<ParAttri>& list) {
  values = Filled(values);
  if (!values.empty() && format != "A") return 5;
  long w = ParToInt(width);
  if (w <= 0) return 2;
  long d = ParToInt(decimals);
  if (format == "E" || format == "R") {
    if (ParIsAbsent(decimals)) return 7;
    if (d < 0 || d >= w) return 6;
  }
  if (format == "E") {
    if (ParIsAbsent(expWidth)) return 8;
    long e = ParToInt(expWidth);
    if (e < 0 || d + e >= w - 1) return 6;
  }
  if (!ParIsAbsent(unit) && !EdiCheckUnit(std::string(unit).c_str())) return 3;
  if (!ParIsAbsent(tcar) && !ParFindTcar(tcar, ParTheModel().general.tcars)) return 4;
  if (ParUnwritableLabel(values) != nullptr) return 9;
  if (NameTaken(list, name)) return 1;
  ParAttri attri;
  attri.name = name;
  attri.ident = ident;
  attri.text = text;
  attri.category = category;
  attri.format = format;
  attri.width = width;
  attri.decimals = decimals;
  attri.expWidth = expWidth;
  attri.unit = unit;
  attri.tcar = tcar;
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    attri.codes.push_back(values[i]);
    attri.labels.push_back(values[i + 1]);
  }
  return InsertByName(list, std::move(attri));
}

int ParAddQuali(std::string_view name, std::string_view text1, std::string_view text2,
                std::string_view text3, std::string_view text4, ParTexts names,
                std::list<ParQuali>& list) {
  if (NameTaken(list, name)) return 1;
  ParQuali quali;
  quali.name = name;
  quali.texts[0] = text1;
  quali.texts[1] = text2;
  quali.texts[2] = text3;
  quali.texts[3] = text4;
  quali.names = SortedNames(Filled(names));
  quali.kinds.assign(quali.names.size(), std::string());
  return InsertByName(list, std::move(quali));
}

int ParAddRelse(std::string_view name, std::string_view ident, std::string_view text,
                std::string_view category, std::string_view minimum, std::string_view maximum,
                ParTexts members, ParTexts attributes, ParTexts qualities,
                std::list<ParRelse>& list) {
  if (int r = CheckRelation(minimum, maximum, members, 0); r != 0) return r;
  if (NameTaken(list, name)) return 1;
  ParRelse relse;
  relse.name = name;
  relse.ident = ident;
  relse.text = text;
  relse.category = category;
  relse.minimum = minimum;
  relse.maximum = maximum;
  relse.members = Members(members);
  relse.attributes = SortedNames(Filled(attributes));
  relse.qualities = SortedNames(Filled(qualities));
  return InsertByName(list, std::move(relse));
}

int ParAddRelco(std::string_view name, std::string_view kind, std::string_view minimum,
                std::string_view maximum, ParTexts members, ParTexts attributes, ParTexts qualities,
                std::list<ParRelco>& list) {
  if (int r = CheckRelation(minimum, maximum, members, 1); r != 0) return r;
  if (NameTaken(list, name)) return 1;
  ParRelco relco;
  relco.name = name;
  relco.kind = kind;
  relco.minimum = minimum;
  relco.maximum = maximum;
  relco.members = Members(members);
  relco.attributes = SortedNames(Filled(attributes));
  relco.qualities = SortedNames(Filled(qualities));
  return InsertByName(list, std::move(relco));
}

namespace {
size_t refusedSlot = 0;
}  // namespace

int ParSlotCode(int group, size_t slot) {
  refusedSlot = slot;
  return group * 1000 + static_cast<int>(slot < 999 ? slot : 999);
}

size_t ParRefusedSlot(int code) {
  const size_t cut = static_cast<size_t>(code % 1000);
  return cut == 999 ? refusedSlot : cut;
}
