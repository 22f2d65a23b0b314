// A random run of object base operations checked against an in-memory model that follows the
// engine's ordering rules: children and class members in order of attachment, relation
// entries in order of addition with a freed entry reused first, deletion of a tree leaves
// first. The base is closed and reopened half way. A work base bounded to a few pages and
// records in memory must give the same answers while every cache lets records go.
#include "objbase/check.h"
#include "objbase/daword.h"
#include "tests/objbase/kernel_fixture.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
namespace kernel_diff_test {

namespace {

struct RelList {
  struct Entry {
    int kind = 0;
    int other = 0;  // 0: free
    int nextFree = -1;
  };
  std::vector<Entry> entries;
  int freeHead = -1;
  int live = 0;

  void Add(int kind, int other) {
    if (freeHead >= 0) {
      int i = freeHead;
      freeHead = entries[i].nextFree;
      entries[i] = Entry{kind, other, -1};
    } else {
      entries.push_back(Entry{kind, other, -1});
    }
    ++live;
  }
  void RemoveFirst(int kind, int other) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (e.other == other && (kind == 0 || e.kind == kind)) {
        e.other = 0;
        e.nextFree = freeHead;
        freeHead = static_cast<int>(i);
        if (--live == 0) *this = RelList{};
        return;
      }
    }
  }
  std::vector<std::pair<int, int>> Live() const {
    std::vector<std::pair<int, int>> out;
    for (const Entry& e : entries)
      if (e.other != 0) out.emplace_back(e.kind, e.other);
    return out;
  }
};

struct ModelObject {
  std::string name;
  int classCode = 0;
  int parent = 0;
  std::vector<int> children;
  RelList relations;
  std::vector<int> data;
  std::vector<int> attrs = std::vector<int>(10, 0);
};

class Model {
 public:
  std::map<int, ModelObject> objects;
  // The keys of objects in order: a random pick by rank walked the map and cost a quarter of
  // the test.
  std::vector<int> ids;
  std::map<std::string, int> names;
  std::map<int, std::vector<int>> classes;

  void Add(int x) {
    objects[x];
    ids.insert(std::lower_bound(ids.begin(), ids.end(), x), x);
  }

  bool IsAncestorOrSelf(int candidate, int object) const {
    for (int at = candidate; at != 0; at = objects.at(at).parent)
      if (at == object) return true;
    return false;
  }
  void Delete(int x) {
    ModelObject& o = objects.at(x);
    if (!o.name.empty()) names.erase(o.name);
    if (o.classCode != 0) {
      auto& members = classes[o.classCode];
      members.erase(std::find(members.begin(), members.end(), x));
    }
    for (auto [kind, other] : o.relations.Live()) objects.at(other).relations.RemoveFirst(kind, x);
    if (o.parent != 0) {
      auto& siblings = objects.at(o.parent).children;
      siblings.erase(std::find(siblings.begin(), siblings.end(), x));
    }
    objects.erase(x);
    ids.erase(std::lower_bound(ids.begin(), ids.end(), x));
  }
  void DeleteTree(int x) {
    std::vector<int> children = objects.at(x).children;
    for (int c : children) DeleteTree(c);
    Delete(x);
  }
};

std::string MakeName(std::mt19937& rng, int i) {
  switch (i % 5) {
    case 0: return "EXT01;FEA;Objet_" + std::to_string(i);
    case 1: return "nm" + std::to_string(i) + "\xE9\xE8\xFF";
    case 2: return std::string(80 - i % 7, static_cast<char>('A' + i % 26)) + "";
    default: {
      std::string s = "N";
      int len = 1 + static_cast<int>(rng() % 60);
      for (int k = 0; k < len; ++k) s += static_cast<char>(33 + rng() % 200);
      return s.substr(0, 80);
    }
  }
}

// Parameter: a work base in the other byte order, else a kept base in the machine's.
enum class DiffMode { Kept, WorkOtherByteOrder, BoundedWork };

class KernelDiffTest : public KernelTest, public testing::WithParamInterface<DiffMode> {
 protected:
  Model m;
  std::mt19937 rng{20261216};
  std::vector<std::string> pool;
  // Objects that are never deleted nor attached, so that their relation lists grow long.
  std::vector<int> hubs;

  bool IsHub(int x) const { return std::find(hubs.begin(), hubs.end(), x) != hubs.end(); }

  int Pick() { return m.ids[rng() % m.ids.size()]; }

  void Verify() {
    // The files on their own: every link as the independent check sees it.
    ASSERT_EQ(DbFlush(), 0);
    std::vector<std::string> problems;
    EXPECT_EQ(BaseCheck(&problems), 0) << (problems.empty() ? "" : problems.front());
    // Every live object and nothing else.
    std::set<int> seen;
    int dir = 0, object = 0;
    DbScan(&dir, &object);
    dir = 1;
    while (object != 0) {
      seen.insert(object);
      DbScan(&dir, &object);
    }
    std::set<int> live;
    for (auto& [n, o] : m.objects) live.insert(n);
    ASSERT_EQ(seen, live);
    // Relation lists are read in pieces shorter than the hubs' lists, so that a read that
    // starts inside a list is checked too.
    constexpr int kPiece = 256;
    std::vector<int> others(kPiece), kinds(kPiece);
    for (auto& [n, o] : m.objects) {
      char name[81];
      ASSERT_EQ(DbGetName(n, name), 0);
      ASSERT_EQ(std::string(name), o.name) << n;
      int c = -1;
      ASSERT_EQ(DbGetClass(n, &c), 0);
      ASSERT_EQ(c, o.classCode);
      for (std::size_t i = 0; i <= o.children.size(); ++i) {
        int p = n, index = static_cast<int>(i) + 1, child = -1;
        ASSERT_EQ(DbNthChild(&p, &index, &child), 0);
        ASSERT_EQ(child, i < o.children.size() ? o.children[i] : 0) << n << " child " << i;
      }
      auto rel = o.relations.Live();
      std::size_t at = 0;
      for (int first = 1;; first += kPiece) {
        int count = -1;
        ASSERT_EQ(DbRelatedList(n, first, kPiece, &count, others.data(), kinds.data()), 0);
        for (int i = 0; i < count; ++i, ++at) {
          ASSERT_LT(at, rel.size()) << n;
          ASSERT_EQ(kinds[i], rel[at].first);
          ASSERT_EQ(others[i], rel[at].second);
        }
        if (count < kPiece) break;
      }
      ASSERT_EQ(at, rel.size()) << n;
      std::vector<int> data(o.data.size() + 5), attrs(10);
      int read = 0;
      if (o.data.empty()) {
        ASSERT_EQ(DbGetData(n, 1, 5, &read, data.data()), 3);
      } else {
        ASSERT_EQ(DbGetData(n, 1, static_cast<int>(data.size()), &read, data.data()), 0);
        data.resize(static_cast<std::size_t>(read));
        ASSERT_EQ(data, o.data) << n;
      }
      ASSERT_EQ(DbGetAttrs(n, attrs.data()), 0);
      for (int i = 0; i < 10; ++i)
        if (i != 8) {
          ASSERT_EQ(attrs[i], o.attrs[i]);
        }
    }
    for (int hub : hubs) {
      auto rel = m.objects.at(hub).relations.Live();
      for (int kind = 0; kind <= 8; ++kind) {
        std::vector<std::pair<int, int>> expected;
        for (auto e : rel)
          if (kind == 0 || e.first == kind) expected.push_back(e);
        for (std::size_t i = 0; i <= expected.size(); ++i) {
          int index = static_cast<int>(i) + 1, k = kind, related = -1;
          ASSERT_EQ(DbNthRelated(hub, &index, &k, &related), 0);
          ASSERT_EQ(related, i < expected.size() ? expected[i].second : 0) << hub << " " << kind;
          if (i < expected.size()) {
            ASSERT_EQ(k, expected[i].first);
          }
        }
      }
    }
    for (auto& [name, n] : m.names) {
      int found = 0;
      ASSERT_EQ(DbFindByName(name.c_str(), &found), 0);
      ASSERT_EQ(found, n);
    }
    for (auto& [c, members] : m.classes) {
      for (std::size_t i = 0; i <= members.size(); ++i) {
        int object = -1;
        ASSERT_EQ(DbClassNthObject(c, static_cast<int>(i) + 1, &object), 0);
        ASSERT_EQ(object, i < members.size() ? members[i] : 0) << "class " << c;
      }
    }
  }

  void Step() {
    int op = static_cast<int>(rng() % 100);
    if (m.objects.size() < 50 || op < 16) {
      int n = New();
      ASSERT_GE(n, 3);
      ASSERT_EQ(m.objects.count(n), 0u);
      m.Add(n);
      return;
    }
    int x = Pick();
    // Hubs are never attached nor deleted.
    while (((op >= 44 && op < 56) || op >= 87) && IsHub(x)) x = Pick();
    ModelObject& o = m.objects.at(x);
    if (op < 30) {
      const std::string& name = pool[rng() % pool.size()];
      int given = -1;
      int status = DbSetName(x, name.c_str(), &given);
      if (!o.name.empty()) {
        ASSERT_EQ(status, 10);
        return;
      }
      ASSERT_EQ(status, 0);
      bool taken = m.names.count(name) != 0;
      ASSERT_EQ(given, taken ? 0 : 1) << name;
      if (!taken) {
        o.name = name;
        m.names[name] = x;
      }
    } else if (op < 34) {
      ASSERT_EQ(DbUnsetName(x), 0);
      if (!o.name.empty()) m.names.erase(o.name);
      o.name.clear();
    } else if (op < 44) {
      int c = 1 + static_cast<int>(rng() % 9);
      if (o.classCode != 0 && rng() % 2 == 0) {
        ASSERT_EQ(DbUnsetClass(x), 0);
        auto& members = m.classes[o.classCode];
        members.erase(std::find(members.begin(), members.end(), x));
        o.classCode = 0;
      } else if (o.classCode != 0) {
        ASSERT_EQ(DbSetClass(x, c), 11);
      } else {
        ASSERT_EQ(DbSetClass(x, c), 0);
        o.classCode = c;
        m.classes[c].push_back(x);
      }
    } else if (op < 56) {
      int p = Pick();
      int status = DbAttachChild(p, x);
      if (p == x || o.parent != 0 || m.IsAncestorOrSelf(p, x)) {
        ASSERT_EQ(status, 5);
      } else {
        ASSERT_EQ(status, 0);
        o.parent = p;
        m.objects.at(p).children.push_back(x);
      }
    } else if (op < 74) {
      int y = rng() % 2 == 0 ? Pick() : hubs[rng() % hubs.size()];
      int kind = 1 + static_cast<int>(rng() % 8);
      int status = DbLink(x, kind, y);
      if (x == y) {
        ASSERT_EQ(status, 3);
      } else {
        ASSERT_EQ(status, 0);
        m.objects.at(y).relations.Add(kind, x);
        o.relations.Add(kind, y);
      }
    } else if (op < 84) {
      int size =
          rng() % 10 == 0 ? 1 + static_cast<int>(rng() % 3000) : 1 + static_cast<int>(rng() % 12);
      std::vector<int> words(static_cast<std::size_t>(size));
      for (int& w : words) w = static_cast<int>(rng());
      ASSERT_EQ(DbPutData(x, size, words.data()), 0);
      o.data = words;
    } else if (op < 88) {
      std::vector<int> attrs(10);
      for (int& w : attrs) w = static_cast<int>(rng());
      ASSERT_EQ(DbPutAttrs(x, attrs.data()), 0);
      o.attrs = attrs;
    } else if (op < 98) {
      int status = DbDeleteObject(x);
      if (!o.children.empty()) {
        ASSERT_EQ(status, 3);
      } else {
        ASSERT_EQ(status, 0);
        m.Delete(x);
      }
    } else {
      ASSERT_EQ(DbDeleteTree(x), 0);
      m.DeleteTree(x);
    }
  }
};

TEST_P(KernelDiffTest, RandomOperationsMatchTheModelAcrossAReopen) {
  const DiffMode mode = GetParam();
  const bool swapped = mode == DiffMode::WorkOtherByteOrder;
  for (int i = 0; i < 3000; ++i) pool.push_back(MakeName(rng, i));
  BaseSetSwapMode(swapped);
  int nb = 10, base = 0;
  if (mode == DiffMode::BoundedWork) {
    ASSERT_EQ(BaseCreate("B", nb, base, BaseMode::Work, 64 << 10), 0);
  } else {
    ASSERT_EQ((swapped ? DbCreateWorkBase : DbCreateBase)("B", &nb, &base), 0);
  }
  for (int i = 0; i < 3; ++i) {
    hubs.push_back(New());
    m.Add(hubs.back());
  }
  // Enough for each half of a kept base's run to pass the journal's bound, so that a
  // checkpoint it forces is followed by more operations on either side of the reopen, and for
  // the hubs' relation lists to outgrow the pieces they are read in.
  const int total = 50000;
  for (int i = 0; i < total; ++i) {
    ASSERT_NO_FATAL_FAILURE(Step()) << "operation " << i;
    if (i == total / 2) {
      // Read back through the bounded caches before the reopen, which opens a kept base.
      if (mode == DiffMode::BoundedWork) {
        ASSERT_NO_FATAL_FAILURE(Verify());
      }
      ASSERT_NO_FATAL_FAILURE(Reopen());
      ASSERT_EQ(BaseSwapMode(), swapped);
      ASSERT_NO_FATAL_FAILURE(Verify());
    }
  }
  ASSERT_NO_FATAL_FAILURE(Verify());
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_NO_FATAL_FAILURE(Verify());
}

INSTANTIATE_TEST_SUITE_P(BaseModes, KernelDiffTest,
                         testing::Values(DiffMode::Kept, DiffMode::WorkOtherByteOrder,
                                         DiffMode::BoundedWork),
                         [](const testing::TestParamInfo<DiffMode>& info) {
                           switch (info.param) {
                             case DiffMode::Kept: return "KeptBase";
                             case DiffMode::WorkOtherByteOrder: return "WorkBaseOtherByteOrder";
                             case DiffMode::BoundedWork: break;
                           }
                           return "BoundedWorkBase";
                         });

}  // namespace

}  // namespace kernel_diff_test
}  // namespace
