// Indexes of the parameter model's lists while ParLoad reads a file: for each list of named
// items a map from name to the item's place (the data of each component too), and for the
// correspondences their keys and each of their two names. They make every look-up and
// duplicate check of a load logarithmic, where walking the lists made a load quadratic in its
// items. ParIndexOf gives null outside a load
// and for any list that is not one of the model's own; callers then walk the list. Only the
// builders change the lists while a file loads, and they keep the indexes in step.
#pragma once

#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "session/par.h"

struct ParNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return ParCompareNames(a, b) < 0;
  }
};

// Two-name keys in the order of ParCompareKeys.
using ParKey = std::pair<std::string, std::string>;
struct ParKeyLess {
  bool operator()(const ParKey& a, const ParKey& b) const;
};

template <typename T>
using ParIndexByName = std::map<std::string, typename std::list<T>::iterator, ParNameLess>;
template <typename T>
using ParKeyIndex = std::map<ParKey, typename std::list<T>::iterator, ParKeyLess>;

template <typename T>
struct ParPairIndex {
  ParKeyIndex<T> byKey;
  std::unordered_map<std::string, T*> byFirst, bySecond;  // each name is in one item at most
};

struct ParIndexes {
  ParIndexByName<ParCompo> compos;
  ParIndexByName<ParDonnee> donnees;
  ParIndexByName<ParRela> relas;
  ParIndexByName<ParObjet> objets;
  ParIndexByName<ParAttri> attris;
  ParIndexByName<ParQuali> qualis;
  ParIndexByName<ParRelse> relses;
  ParIndexByName<ParRelco> relcos;
  ParPairIndex<ParEquivCo> equivCos;  // component code, object name
  ParPairIndex<ParEquivRr> equivRrs;  // relation name, EDIGeO relation name
  // The data of each component in the model's list, by the address of the component's list.
  std::unordered_map<const std::list<ParDonnee>*, ParIndexByName<ParDonnee>> compoData;
};

// Indexes for the model while it lives: ParLoad holds one around the parse of a file, which
// must start with an empty model.
class ParIndexScope {
 public:
  ParIndexScope();
  ~ParIndexScope();
  ParIndexScope(const ParIndexScope&) = delete;
  ParIndexScope& operator=(const ParIndexScope&) = delete;

 private:
  ParIndexes indexes_;
};

ParIndexByName<ParCompo>* ParIndexOf(std::list<ParCompo>& list);
ParIndexByName<ParDonnee>* ParIndexOf(std::list<ParDonnee>& list);
// Keeps the index of a component's data, built with the data, once the component stands in
// the model's list; nothing outside a load.
void ParIndexCompoData(const std::list<ParDonnee>& data, ParIndexByName<ParDonnee>&& index);
ParIndexByName<ParRela>* ParIndexOf(std::list<ParRela>& list);
ParIndexByName<ParObjet>* ParIndexOf(std::list<ParObjet>& list);
ParIndexByName<ParAttri>* ParIndexOf(std::list<ParAttri>& list);
ParIndexByName<ParQuali>* ParIndexOf(std::list<ParQuali>& list);
ParIndexByName<ParRelse>* ParIndexOf(std::list<ParRelse>& list);
ParIndexByName<ParRelco>* ParIndexOf(std::list<ParRelco>& list);
ParPairIndex<ParEquivCo>* ParIndexOf(std::list<ParEquivCo>& list);
ParPairIndex<ParEquivRr>* ParIndexOf(std::list<ParEquivRr>& list);
