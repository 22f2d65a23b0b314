// The counts kept here are per component, data name or pair of components: the model bounds
// them, not the lot. The relations seen are kept per target in sets of number pairs, which spill
// to scratch files past their bound like the lot's other reference checks.
#include "translator/aemodel.h"

#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

#include "translator/aerepr.h"
#include "translator/aespill.h"
#include "translator/aestate.h"

namespace {

// Names are the lot's own text: past this many, what is left out is counted under no name.
constexpr std::size_t kNamedCounts = 1000;

struct ModelState {
  std::map<std::string, long> objects;                         // by component
  std::map<std::pair<std::string, std::string>, long> values;  // by component, data name
  long otherObjects = 0, otherValues = 0;                      // past kNamedCounts names
  long ends = 0;                                               // relations to objects left out
  std::map<std::tuple<int, std::string, std::string>, long> relations;  // by kind, components
  std::map<std::pair<std::string, bool>, std::unique_ptr<AeKeySet>> seen;
};
ModelState state;

const char* KindName(int kind) {
  switch (kind) {
    case kFedFilsPere: return "FILSPERE";
    case kFedSplRelat: return "SPLRELAT";
    case kFedGraphDbs: return "GRAPHDBS";
    case kFedGraphDep: return "GRAPHDEP";
    case kFedGraphArr: return "GRAPHARR";
    default: return "RELNONDEF";
  }
}

// Two representations that say the same thing in the same place.
bool Same(const FedRepr& a, const FedRepr& b) {
  return a.typeName == b.typeName && a.text == b.text && a.nbc == b.nbc && a.x == b.x &&
         a.y == b.y && a.z == b.z && a.orientation == b.orientation && a.tc == b.tc &&
         a.rc == b.rc && a.nc == b.nc && a.startX == b.startX && a.startY == b.startY &&
         a.endX == b.endX && a.endY == b.endY && a.sg == b.sg && a.sv == b.sv;
}

}  // namespace

void AeModelReset() { state = ModelState{}; }

// Counts one more under key, or under no name once the map holds kNamedCounts other keys.
template <typename Key>
void Count(std::map<Key, long>& counts, const Key& key, long& other) {
  const auto at = counts.find(key);
  if (at != counts.end())
    ++at->second;
  else if (counts.size() < kNamedCounts)
    counts.emplace(key, 1);
  else
    ++other;
}

void AeModelUnmappedObject(const std::string& component) {
  Count(state.objects, component, state.otherObjects);
}

void AeModelUnmappedEnd() { ++state.ends; }

void AeModelUnmappedRelation(int kind, const std::string& first, const std::string& second) {
  ++state.relations[{kind, first, second}];
}

void AeModelReportObjects(const std::string& file) {
  for (const auto& [component, count] : state.objects)
    AeLogError(751, {file, std::to_string(count), component});
  for (const auto& [key, count] : state.values)
    AeLogError(752, {file, std::to_string(count), key.second, key.first});
  if (state.otherObjects > 0) AeLogError(761, {file, std::to_string(state.otherObjects)});
  if (state.otherValues > 0) AeLogError(762, {file, std::to_string(state.otherValues)});
  state.objects.clear();
  state.values.clear();
  state.otherObjects = state.otherValues = 0;
}

void AeModelReportRelations(const std::string& file) {
  if (state.ends > 0) AeLogError(753, {file, std::to_string(state.ends)});
  for (const auto& [key, count] : state.relations)
    AeLogError(760, {file, std::to_string(count), KindName(std::get<0>(key)), std::get<1>(key),
                     std::get<2>(key)});
  state.ends = 0;
  state.relations.clear();
}

std::vector<AeReprUse> AeReprUses(const FedRecord& record, ParEquivCo& equiv,
                                  const std::string& component, const std::string& file) {
  const std::span<const FedRepr> reprs = record.reprs;
  std::vector<AeReprUse> uses(reprs.size(), AeReprUse::kTranslate);
  const std::string line = std::to_string(record.line);
  const std::string number = std::to_string(record.number);
  // The first representation of each data name, by name; a record holds at most 100.
  std::map<std::string, std::size_t> first;
  std::map<std::string, bool> reported;
  for (std::size_t i = 0; i < reprs.size(); ++i) {
    const FedRepr& repr = reprs[i];
    const ParEquivCoAttr* data = AeFindEquivDataByName(repr.label, equiv);
    if (data == nullptr) {
      uses[i] = AeReprUse::kUnmapped;
      Count(state.values, {component, repr.label}, state.otherValues);
      continue;
    }
    // One of another type fails on its own, with its own message.
    if (!AeReprFitsData(repr.typeName, *data)) continue;
    const auto [at, added] = first.emplace(repr.label, i);
    if (added) continue;
    const FedRepr& earlier = reprs[at->second];
    // Coordinates given as values are values too.
    if (earlier.text != repr.text || (data->sourceKind == "TAS" && !Same(earlier, repr))) {
      // Which of the two is right cannot be told: neither is written, nor is any other
      // representation of the name.
      for (std::size_t j = 0; j < reprs.size(); ++j)
        if (reprs[j].label == repr.label) uses[j] = AeReprUse::kConflict;
      if (!reported[repr.label]) {
        AeLogError(755, {file, line, number, repr.label, earlier.text, repr.text});
        AePassedOver();
        reported[repr.label] = true;
      }
    } else if (uses[i] != AeReprUse::kConflict) {
      // A label placed once more shows the one value again; anything else is said twice.
      if (!Same(earlier, repr) && data->sourceKind == "TAG") {
        uses[i] = AeReprUse::kPlacement;
      } else {
        uses[i] = AeReprUse::kRepeat;
        AeLogError(754, {file, line, number, repr.text, repr.label});
      }
    }
  }
  return uses;
}

bool AeRelationFirstTime(const std::string& target, bool construction, int32_t first,
                         int32_t second) {
  auto& set = state.seen[{target, construction}];
  if (!set) set = std::make_unique<AeKeySet>();
  return set->Insert(uint64_t{static_cast<uint32_t>(first)} << 32 | static_cast<uint32_t>(second));
}
