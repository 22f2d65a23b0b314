// Chaining of arcs into rings. Each node knows the arcs that start and end there, in array
// order, so the next arc of a ring is found without scanning the others; every arc is taken
// once and every list entry is passed over at most once, which keeps a call linear. The chain
// being built remembers where each of its nodes lies, so that a return to an inner node splits
// off the loop it closed instead of gluing two rings into one.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "translator/geom.h"

namespace {

uint64_t NodeKey(const FedPoint& p) {
  return (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
}

// The arcs that start and end at one node, and how far each list is known to be taken.
struct NodeArcs {
  std::vector<std::size_t> starts, ends;
  std::size_t startsTaken = 0, endsTaken = 0;
};

class Chainer {
 public:
  Chainer(std::span<GeomArc> arcs, std::vector<GeomRingItem>& items)
      : arcs_(arcs), items_(items), taken_(arcs.size(), false) {}

  int Run(int* openChains) {
    std::unordered_set<std::string> names;
    nodes_.reserve(arcs_.size() * 2);
    for (std::size_t i = 0; i < arcs_.size(); ++i) {
      // A second arc of the same name is the same arc: it is never chained.
      if (!names.insert(arcs_[i].name).second) {
        taken_[i] = true;
        continue;
      }
      nodes_[NodeKey(arcs_[i].start)].starts.push_back(i);
      nodes_[NodeKey(arcs_[i].end)].ends.push_back(i);
    }
    int open = 0;
    for (std::size_t s = 0; s < arcs_.size(); ++s) {
      if (taken_[s]) continue;
      if (!Chain(s)) ++open;
    }
    if (openChains != nullptr) *openChains = open;
    return count_;
  }

 private:
  // The first arc not yet taken in a node's list.
  static const std::size_t* FirstFree(const std::vector<std::size_t>& list, std::size_t& from,
                                      const std::vector<bool>& taken) {
    while (from < list.size() && taken[list[from]]) ++from;
    return from < list.size() ? &list[from] : nullptr;
  }

  // The arc that goes on from q: one starting there, else one ending there (then reversed).
  bool Next(const FedPoint& q, std::size_t& arc) {
    auto it = nodes_.find(NodeKey(q));
    if (it == nodes_.end()) return false;
    NodeArcs& node = it->second;
    if (const std::size_t* t = FirstFree(node.starts, node.startsTaken, taken_)) {
      arc = *t;
      return true;
    }
    if (const std::size_t* t = FirstFree(node.ends, node.endsTaken, taken_)) {
      arc = *t;
      GeomReverseArc(arcs_[arc]);
      return true;
    }
    return false;
  }

  // Some arc not yet taken starts or ends at p.
  bool Touched(const FedPoint& p) {
    auto it = nodes_.find(NodeKey(p));
    if (it == nodes_.end()) return false;
    NodeArcs& node = it->second;
    return FirstFree(node.starts, node.startsTaken, taken_) != nullptr ||
           FirstFree(node.ends, node.endsTaken, taken_) != nullptr;
  }

  void Item(const FedPoint& p, int32_t role) {
    GeomRingItem& item = items_[static_cast<std::size_t>(count_++)];
    item.x = p.x;
    item.y = p.y;
    item.z = p.z;
    item.role = role;
  }

  // The side of the ring path_[first..] its faces lie on. Along one ring they lie on one side,
  // so the first arc that names a face on one side only tells; an arc with a face on each side
  // (a caller that did not keep only its own faces' names) tells nothing.
  int32_t Side(std::size_t first) const {
    for (std::size_t i = first; i < path_.size(); ++i) {
      const GeomArc& arc = arcs_[path_[i]];
      if (arc.leftFace.empty() != arc.rightFace.empty()) return arc.leftFace.empty() ? 1 : -1;
    }
    return 1;
  }

  // Arcs path_[first..] as one ring or open chain: the first arc's start opens it with its side.
  void Emit(std::size_t first) {
    const GeomArc& head = arcs_[path_[first]];
    Item(head.start, kGeomRingStart);
    items_[static_cast<std::size_t>(count_ - 1)].side = Side(first);
    for (std::size_t i = first; i < path_.size(); ++i) {
      const GeomArc& arc = arcs_[path_[i]];
      for (const FedPoint& p : arc.points) Item(p, kGeomRingInner);
      Item(arc.end, kGeomRingInner);
    }
    items_[static_cast<std::size_t>(count_ - 1)].role = kGeomRingEnd;
  }

  void Append(std::size_t arc) {
    taken_[arc] = true;
    at_[NodeKey(arcs_[arc].start)] = path_.size();
    path_.push_back(arc);
  }

  // Forgets where the arcs path_[from..] start; clearing the whole map instead would cost its
  // bucket count for every chain, however short.
  void Forget(std::size_t from) {
    for (std::size_t i = from; i < path_.size(); ++i) at_.erase(NodeKey(arcs_[path_[i]].start));
  }

  // The chain turned around, so that it can grow from where it began.
  void Turn() {
    Forget(0);
    std::reverse(path_.begin(), path_.end());
    for (std::size_t arc : path_) GeomReverseArc(arcs_[arc]);
    for (std::size_t i = 0; i < path_.size(); ++i) at_[NodeKey(arcs_[path_[i]].start)] = i;
  }

  // One chain from arc s: false when it could not be closed.
  bool Chain(std::size_t s) {
    path_.clear();
    // A closed arc alone is emitted from its end, as every arc that starts a chain alone is.
    if (GeomSameXY(arcs_[s].start, arcs_[s].end)) GeomReverseArc(arcs_[s]);
    Append(s);
    bool turned = false;
    for (;;) {
      const FedPoint q = arcs_[path_.back()].end;
      if (auto seen = at_.find(NodeKey(q)); seen != at_.end()) {
        const std::size_t from = seen->second;
        Emit(from);
        Forget(from);
        if (from == 0) return true;
        // The loop back to an inner node is a ring of its own; the chain goes on from there.
        path_.resize(from);
        continue;
      }
      std::size_t t = 0;
      if (Next(q, t)) {
        Append(t);
        continue;
      }
      // Turned once to grow from where it began: always when it is a lone arc (which is then
      // emitted from its end), else only when some arc goes on from there.
      if (!turned && (path_.size() == 1 || Touched(arcs_[path_.front()].start))) {
        turned = true;
        Turn();
        continue;
      }
      Emit(0);
      Forget(0);
      return false;
    }
  }

  std::span<GeomArc> arcs_;
  std::vector<GeomRingItem>& items_;
  std::vector<bool> taken_;
  std::unordered_map<uint64_t, NodeArcs> nodes_;
  std::vector<std::size_t> path_;
  std::unordered_map<uint64_t, std::size_t> at_;
  int count_ = 0;
};

}  // namespace

int GeomChainArcs(std::span<GeomArc> arcs, std::vector<GeomRingItem>& items, int* openChains) {
  if (openChains != nullptr) *openChains = 0;
  if (arcs.empty()) return 0;
  std::size_t room = 0;
  for (GeomArc& arc : arcs) {
    if (arc.reverse == -1) GeomReverseArc(arc);
    arc.reverse = 0;
    room += 2 + arc.points.size();
  }
  if (items.size() < room) items.resize(room);
  return Chainer(arcs, items).Run(openChains);
}
