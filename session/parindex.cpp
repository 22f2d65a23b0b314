// The indexes of the load in progress, and which list each one stands for.
#include "session/parindex.h"

#include "session/parbuild.h"

namespace {

struct IndexState {
  ParIndexes* active = nullptr;
};
IndexState indexState;

// The active index when the list is the model's own one, else null.
template <typename T, typename Index>
Index* Of(std::list<T>& list, std::list<T> ParModel::*modelList, Index ParIndexes::*index) {
  ParIndexes* active = indexState.active;
  if (active == nullptr || &list != &(ParTheModel().*modelList)) return nullptr;
  return &(active->*index);
}

}  // namespace

bool ParKeyLess::operator()(const ParKey& a, const ParKey& b) const {
  return ParCompareKeys(a.first, a.second, b.first, b.second) < 0;
}

ParIndexScope::ParIndexScope() { indexState.active = &indexes_; }
ParIndexScope::~ParIndexScope() { indexState.active = nullptr; }

ParIndexByName<ParCompo>* ParIndexOf(std::list<ParCompo>& list) {
  return Of(list, &ParModel::compos, &ParIndexes::compos);
}
ParIndexByName<ParDonnee>* ParIndexOf(std::list<ParDonnee>& list) {
  if (ParIndexByName<ParDonnee>* index = Of(list, &ParModel::donnees, &ParIndexes::donnees)) {
    return index;
  }
  if (indexState.active == nullptr) return nullptr;
  auto found = indexState.active->compoData.find(&list);
  return found == indexState.active->compoData.end() ? nullptr : &found->second;
}

void ParIndexCompoData(const std::list<ParDonnee>& data, ParIndexByName<ParDonnee>&& index) {
  if (indexState.active != nullptr) indexState.active->compoData[&data] = std::move(index);
}
ParIndexByName<ParRela>* ParIndexOf(std::list<ParRela>& list) {
  return Of(list, &ParModel::relas, &ParIndexes::relas);
}
ParIndexByName<ParObjet>* ParIndexOf(std::list<ParObjet>& list) {
  return Of(list, &ParModel::objets, &ParIndexes::objets);
}
ParIndexByName<ParAttri>* ParIndexOf(std::list<ParAttri>& list) {
  return Of(list, &ParModel::attris, &ParIndexes::attris);
}
ParIndexByName<ParQuali>* ParIndexOf(std::list<ParQuali>& list) {
  return Of(list, &ParModel::qualis, &ParIndexes::qualis);
}
ParIndexByName<ParRelse>* ParIndexOf(std::list<ParRelse>& list) {
  return Of(list, &ParModel::relses, &ParIndexes::relses);
}
ParIndexByName<ParRelco>* ParIndexOf(std::list<ParRelco>& list) {
  return Of(list, &ParModel::relcos, &ParIndexes::relcos);
}
ParPairIndex<ParEquivCo>* ParIndexOf(std::list<ParEquivCo>& list) {
  return Of(list, &ParModel::equivCos, &ParIndexes::equivCos);
}
ParPairIndex<ParEquivRr>* ParIndexOf(std::list<ParEquivRr>& list) {
  return Of(list, &ParModel::equivRrs, &ParIndexes::equivRrs);
}
