// Look-ups by name over the parameter model.
#include "session/par.h"

#include <algorithm>
#include <charconv>

#include "session/parbuild.h"
#include "session/parindex.h"

namespace {

// Through the list's index while a file loads; else walks the name-ordered list and stops at
// the first entry that does not come before the name.
template <typename T, typename KeyOf>
T* FindOrdered(std::string_view name, std::list<T>& list, KeyOf key) {
  if (ParIndexByName<T>* index = ParIndexOf(list)) {
    auto found = index->find(name);
    return found == index->end() ? nullptr : &*found->second;
  }
  for (T& entry : list) {
    int c = ParCompareNames(key(entry), name);
    if (c == 0) return &entry;
    if (c > 0) return nullptr;
  }
  return nullptr;
}

template <typename T, typename KeyOf>
int AllExist(std::span<const std::string> names, std::list<T>& list, KeyOf key) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (!FindOrdered(names[i], list, key)) return 1000 + static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

bool ParIsAbsent(std::string_view text) { return text == kParAbsent; }

int ParCompareNames(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

ParCompo* ParFindCompo(std::string_view name, std::list<ParCompo>& list) {
  return FindOrdered(name, list, [](const ParCompo& e) -> std::string_view { return e.code; });
}
ParDonnee* ParFindDonnee(std::string_view name, std::list<ParDonnee>& list) {
  return FindOrdered(name, list, [](const ParDonnee& e) -> std::string_view { return e.name; });
}
ParRela* ParFindRela(std::string_view name, std::list<ParRela>& list) {
  return FindOrdered(name, list, [](const ParRela& e) -> std::string_view { return e.name; });
}
ParObjet* ParFindObjet(std::string_view name, std::list<ParObjet>& list) {
  return FindOrdered(name, list, [](const ParObjet& e) -> std::string_view { return e.name; });
}
ParAttri* ParFindAttri(std::string_view name, std::list<ParAttri>& list) {
  return FindOrdered(name, list, [](const ParAttri& e) -> std::string_view { return e.name; });
}
ParQuali* ParFindQuali(std::string_view name, std::list<ParQuali>& list) {
  return FindOrdered(name, list, [](const ParQuali& e) -> std::string_view { return e.name; });
}
ParRelse* ParFindRelse(std::string_view name, std::list<ParRelse>& list) {
  return FindOrdered(name, list, [](const ParRelse& e) -> std::string_view { return e.name; });
}
ParRelco* ParFindRelco(std::string_view name, std::list<ParRelco>& list) {
  return FindOrdered(name, list, [](const ParRelco& e) -> std::string_view { return e.name; });
}

int ParCompareKeys(std::string_view a1, std::string_view a2, std::string_view b1,
                   std::string_view b2) {
  // The joined texts are compared where they stand, without joining them.
  const size_t aLength = a1.size() + a2.size();
  const size_t bLength = b1.size() + b2.size();
  const size_t n = std::min(aLength, bLength);
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(i < a1.size() ? a1[i] : a2[i - a1.size()]);
    unsigned char cb = static_cast<unsigned char>(i < b1.size() ? b1[i] : b2[i - b1.size()]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  return ParCompareNames(a1, b1);
}

ParEquivCo* ParFindEquivCo(std::string_view code, std::string_view objet,
                           std::list<ParEquivCo>& list) {
  // A component code stands in one correspondence at most.
  if (ParPairIndex<ParEquivCo>* index = ParIndexOf(list)) {
    auto found = index->byFirst.find(std::string(code));
    return found != index->byFirst.end() && found->second->objetName == objet ? found->second
                                                                              : nullptr;
  }
  for (ParEquivCo& entry : list) {
    int c = ParCompareKeys(entry.compoCode, entry.objetName, code, objet);
    if (c == 0) return &entry;
    if (c > 0) return nullptr;
  }
  return nullptr;
}

ParTcar* ParFindTcar(std::string_view number, std::list<ParTcar>& list) {
  int n = 0;
  std::string_view digits = number;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  for (ParTcar& entry : list) {
    if (entry.number == n) return &entry;
    if (entry.number > n) return nullptr;
  }
  return nullptr;
}

const std::string* ParBsearchName(std::string_view name, std::span<const std::string> names) {
  auto it = std::lower_bound(
      names.begin(), names.end(), name,
      [](const std::string& e, std::string_view n) { return ParCompareNames(e, n) < 0; });
  if (it == names.end() || ParCompareNames(*it, name) != 0) return nullptr;
  return &*it;
}

int ParNameIndex(std::string_view name, std::span<const std::string> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (ParCompareNames(names[i], name) == 0) return static_cast<int>(i);
  }
  return -1;
}

ParObjet* ParEquivCoFindObject(std::string_view name, std::list<ParEquivCo>& list) {
  for (ParEquivCo& entry : list) {
    if (entry.objet && entry.objet->name == name) return entry.objet;
  }
  return nullptr;
}

ParRelse* ParEquivRrFindRelse(std::string_view name, std::list<ParEquivRr>& list) {
  for (ParEquivRr& entry : list) {
    if (entry.relse && entry.relse->name == name) return entry.relse;
  }
  return nullptr;
}

ParRelco* ParEquivRrFindRelco(std::string_view name, std::list<ParEquivRr>& list) {
  for (ParEquivRr& entry : list) {
    if (entry.relco && entry.relco->name == name) return entry.relco;
  }
  return nullptr;
}

ParAttri* ParEquivFindAttribute(std::string_view name, std::list<ParEquivCo>& cos,
                                std::list<ParEquivRr>& rrs) {
  for (ParEquivCo& co : cos) {
    for (ParEquivCoAttr& a : co.attrs) {
      if (a.attribute && a.attribute->name == name) return a.attribute;
    }
  }
  for (ParEquivRr& rr : rrs) {
    for (ParEquivRrPair& p : rr.pairs) {
      if (p.attribute && p.attribute->name == name) return p.attribute;
    }
  }
  return nullptr;
}

int ParAllCompoExist(std::span<const std::string> names, std::list<ParCompo>& list) {
  return AllExist(names, list, [](const ParCompo& e) -> std::string_view { return e.code; });
}
int ParAllObjetExist(std::span<const std::string> names, std::list<ParObjet>& list) {
  return AllExist(names, list, [](const ParObjet& e) -> std::string_view { return e.name; });
}
int ParAllAttriExist(std::span<const std::string> names, std::list<ParAttri>& list) {
  return AllExist(names, list, [](const ParAttri& e) -> std::string_view { return e.name; });
}
int ParAllQualiExist(std::span<const std::string> names, std::list<ParQuali>& list) {
  return AllExist(names, list, [](const ParQuali& e) -> std::string_view { return e.name; });
}

int ParClassifyQualiNames(std::span<const std::string> names, std::vector<std::string>& kinds,
                          ParModel& model) {
  kinds.assign(names.size(), std::string());
  for (size_t i = 0; i < names.size(); ++i) {
    if (ParFindObjet(names[i], model.objets)) {
      kinds[i] = "OBJ";
    } else if (ParFindAttri(names[i], model.attris)) {
      kinds[i] = "ATT";
    } else if (ParFindRelse(names[i], model.relses)) {
      kinds[i] = "ASS";
    } else if (ParFindRelco(names[i], model.relcos)) {
      kinds[i] = "REL";
    } else {
      return 1000 + static_cast<int>(i);
    }
  }
  return 0;
}
