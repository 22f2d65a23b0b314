#include "objbase/check.h"

#include "objbase/bucket.h"
#include "objbase/dir.h"
#include "objbase/names.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "objbase/recfile.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::size_t kMaxDescribed = 20;

// The words of a live object that the links use.
struct Links {
  bool live = false;
  std::int32_t data = 0, relations = 0, first = 0, last = 0, previous = 0, next = 0, parent = 0,
               classCode = 0, name = 0, previousInClass = 0, nextInClass = 0;
};

struct Checker {
  std::vector<std::string>* problems = nullptr;
  int faults = 0;
  std::vector<Links> objects;  // by record number
  std::int32_t records = 0;    // NAME.DIR's next record

  void Fault(const std::string& what) {
    ++faults;
    if (problems != nullptr && problems->size() < kMaxDescribed) problems->push_back(what);
  }
  bool Live(std::int32_t object) const {
    return object >= 3 && object < records && objects[static_cast<std::size_t>(object)].live;
  }
  const Links& At(std::int32_t object) const { return objects[static_cast<std::size_t>(object)]; }

  int ReadDirectory();
  void CheckFreeRecords();
  void CheckTree();
  int CheckClasses();
  void CheckRelations();
  void CheckData();
  int CheckNames();
};

int Checker::ReadDirectory() {
  records = RecFileNextRecord(kernel.dirUnit);
  if (records < 3) return 1;
  objects.assign(static_cast<std::size_t>(records), Links{});
  std::array<std::int32_t, DirMaxWords> w{};
  for (std::int32_t r = 3; r < records; ++r) {
    std::int16_t status = 0;
    RecFileReadRecord(kernel.dirUnit, r, w.data(), status);
    if (status == RecFileFree) continue;
    if (status != RecFileRead) {
      Fault("NAME.DIR record " + std::to_string(r) + " cannot be read");
      continue;
    }
    if (w[0] == DirDeletedMark) continue;
    if (w[0] < 0) {
      Fault("NAME.DIR record " + std::to_string(r) + " has data pointer " + std::to_string(w[0]));
      continue;
    }
    auto word = [&w](int n) { return w[static_cast<std::size_t>(n - 1)]; };
    objects[static_cast<std::size_t>(r)] = Links{true,
                                                 word(DirData),
                                                 word(DirRelations),
                                                 word(DirFirstChild),
                                                 word(DirLastChild),
                                                 word(DirPrevSibling),
                                                 word(DirNextSibling),
                                                 word(DirParent),
                                                 word(DirClass),
                                                 word(DirNamePointer),
                                                 word(DirPrevInClass),
                                                 word(DirNextInClass)};
  }
  return 0;
}

// Every free mark below the next record is on the free list, and the list holds nothing else.
void Checker::CheckFreeRecords() {
  std::int32_t listed = 0, marked = 0;
  if (RecFileCountFree(kernel.dirUnit, listed, marked) != 0 || listed != marked)
    Fault("NAME.DIR free list holds " + std::to_string(listed) + " of " + std::to_string(marked) +
          " free records");
}

void Checker::CheckTree() {
  std::vector<std::int32_t> declared(objects.size(), 0);
  for (std::int32_t x = 3; x < records; ++x) {
    if (!Live(x)) continue;
    const Links& o = At(x);
    if (o.parent == 0) {
      if (o.previous != 0 || o.next != 0)
        Fault("object " + std::to_string(x) + ": siblings without parent");
    } else if (!Live(o.parent)) {
      Fault("object " + std::to_string(x) + ": parent " + std::to_string(o.parent) +
            " is no object");
    } else {
      ++declared[static_cast<std::size_t>(o.parent)];
    }
  }
  for (std::int32_t p = 3; p < records; ++p) {
    if (!Live(p)) continue;
    std::int32_t previous = 0, count = 0;
    for (std::int32_t c = At(p).first; c != 0; c = At(c).next) {
      if (!Live(c) || At(c).parent != p || At(c).previous != previous || ++count > records) {
        Fault("children of " + std::to_string(p) + " broken at " + std::to_string(c));
        count = -1;
        break;
      }
      previous = c;
    }
    if (count < 0) continue;
    if (At(p).last != previous || count != declared[static_cast<std::size_t>(p)])
      Fault("children of " + std::to_string(p) + ": " + std::to_string(count) + " in the chain, " +
            std::to_string(declared[static_cast<std::size_t>(p)]) + " name it as parent");
  }
}

int Checker::CheckClasses() {
  std::array<std::int32_t, 2> head{};
  std::int32_t read = 0, length = 0;
  if (kernel.classStart == 0 ||
      PageFileRecordLength(kernel.relContext, kernel.classStart, 1, length) != 0 ||
      PageFileReadAt(kernel.relContext, kernel.classStart, 1, 1, 2, read, head.data()) != 0 ||
      read != 2 || head[1] < 2 || head[1] > length) {
    Fault("class table cannot be read");
    return 0;
  }
  std::vector<std::int32_t> table(static_cast<std::size_t>(head[1]));
  if (head[1] > 2 && (PageFileReadAt(kernel.relContext, kernel.classStart, 1, 3, head[1] - 2, read,
                                     table.data()) != 0 ||
                      read != head[1] - 2)) {
    Fault("class table cannot be read");
    return 0;
  }
  std::map<std::int32_t, std::int32_t> members;
  for (std::int32_t x = 3; x < records; ++x)
    if (Live(x) && At(x).classCode != 0) ++members[At(x).classCode];
  std::map<std::int32_t, std::int32_t> listed;
  for (std::int32_t i = 0; i + 3 < read; i += 4) {
    const std::int32_t code = table[static_cast<std::size_t>(i)];
    const std::int32_t count = table[static_cast<std::size_t>(i) + 1];
    if (code == 0 || count == 0) continue;
    const std::string what = "class " + std::to_string(code);
    if (listed.count(code) != 0) Fault(what + " has two entries");
    std::int32_t previous = 0, n = 0;
    for (std::int32_t x = table[static_cast<std::size_t>(i) + 2]; x != 0; x = At(x).nextInClass) {
      if (!Live(x) || At(x).classCode != code || At(x).previousInClass != previous ||
          ++n > records) {
        Fault(what + " chain broken at " + std::to_string(x));
        n = -1;
        break;
      }
      previous = x;
    }
    if (n < 0) continue;
    listed[code] = n;
    if (n != count || previous != table[static_cast<std::size_t>(i) + 3])
      Fault(what + ": " + std::to_string(n) + " in the chain, " + std::to_string(count) +
            " counted");
  }
  for (auto [code, n] : members)
    if (listed[code] != n)
      Fault("class " + std::to_string(code) + ": " + std::to_string(n) + " objects bear it");
  return 0;
}

void Checker::CheckRelations() {
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int32_t> links;
  for (std::int32_t x = 3; x < records; ++x) {
    if (!Live(x) || At(x).relations <= 0) continue;
    const std::string what = "relations of " + std::to_string(x);
    std::int32_t length = 0, read = 0;
    if (PageFileRecordLength(kernel.relContext, At(x).relations, x, length) != 0 || length < 2 ||
        length % 2 != 0) {
      Fault(what + " cannot be read");
      continue;
    }
    std::vector<std::int32_t> list(static_cast<std::size_t>(length));
    if (PageFileReadAt(kernel.relContext, At(x).relations, x, 1, length, read, list.data()) != 0 ||
        read != length) {
      Fault(what + " cannot be read");
      continue;
    }
    std::int32_t live = 0, free = 0;
    for (std::int32_t at = 2; at < length; at += 2) {
      const std::int32_t kind = list[static_cast<std::size_t>(at)];
      const std::int32_t other = list[static_cast<std::size_t>(at) + 1];
      if (other == 0) {
        ++free;
        continue;
      }
      ++live;
      if (!Live(other) || kind == 0) Fault(what + ": entry to " + std::to_string(other));
      ++links[{x, other, kind}];
    }
    std::int32_t chained = 0;
    for (std::int32_t at = list[1]; at != 0; at = list[static_cast<std::size_t>(at) - 1]) {
      if (at < 3 || at >= length || at % 2 == 0 || list[static_cast<std::size_t>(at)] != 0 ||
          ++chained > free) {
        Fault(what + ": free entries broken at word " + std::to_string(at));
        break;
      }
    }
    if (list[0] != live)
      Fault(what + ": counts " + std::to_string(list[0]) + " of " + std::to_string(live));
  }
  for (const auto& [key, n] : links) {
    auto [a, b, kind] = key;
    auto back = links.find({b, a, kind});
    if (back == links.end() || back->second != n)
      Fault("relation " + std::to_string(a) + " -" + std::to_string(kind) + "- " +
            std::to_string(b) + " is not kept on both sides");
  }
}

void Checker::CheckData() {
  for (std::int32_t x = 3; x < records; ++x) {
    std::int32_t length = 0;
    if (Live(x) && At(x).data > 0 &&
        PageFileRecordLength(kernel.datContext, At(x).data, x, length) != 0)
      Fault("data of " + std::to_string(x) + " cannot be read");
  }
}

// Every name an object bears is found for it, every entry of the index belongs to the object
// that bears its text, and every overflow record is either in a chain or on the free list.
int Checker::CheckNames() {
  int nom = 0, deb = 0, zon = 0;
  if (NamesFiles(kernel.namesContext, nom, deb, zon) != 0) return 1;
  std::int32_t entries = 0;
  for (std::int32_t x = 3; x < records; ++x) {
    if (!Live(x) || At(x).name <= 0) continue;
    ++entries;
    std::array<char, NamesLength> text;
    std::int32_t pointer = 0, owner = 0, bucket = 0;
    if (NamesGet(kernel.namesContext, At(x).name, x, text.data()) != 0 ||
        NamesFind(kernel.namesContext, std::string_view(text.data(), text.size()), pointer, owner,
                  bucket) != 0 ||
        owner != x || pointer != At(x).name)
      Fault("name of " + std::to_string(x) + " is not found for it");
  }
  std::int32_t primary = 0, chained = 0, found = 0;
  auto entry = [&](std::int32_t key, std::int32_t owner) {
    ++found;
    if (!Live(owner) || At(owner).name != (key & NamesPointerMask))
      Fault("name index entry of " + std::to_string(owner) + " belongs to no name it bears");
  };
  for (std::int32_t b = NamesFirstBucket; b < NamesFirstBucket + namesWork.bucketCount; ++b) {
    NameBucket bucket;
    if (BucketRead(b, bucket) != 0) {
      Fault("name bucket " + std::to_string(b) + " cannot be read");
      continue;
    }
    for (int i = 0; i < NamesSlots; ++i)
      if (bucket.key[static_cast<std::size_t>(i)] != 0) {
        ++primary;
        entry(bucket.key[static_cast<std::size_t>(i)], bucket.owner[static_cast<std::size_t>(i)]);
      }
    for (std::int32_t r = bucket.link, steps = 0; r != 0; ++steps) {
      NameOverflow e;
      if (steps > namesWork.highWater || OverflowRead(r, e) != 0 || e.next < 0 || e.key == 0 ||
          r >= namesWork.highWater) {
        Fault("overflow chain of bucket " + std::to_string(b) + " broken at " + std::to_string(r));
        break;
      }
      ++chained;
      entry(e.key, e.owner);
      r = e.next;
    }
  }
  std::int32_t freed = 0;
  for (std::int32_t r = namesWork.freeHead; r != namesWork.highWater; ++freed) {
    NameOverflow e;
    if (freed > namesWork.highWater || r < 3 || r > namesWork.highWater ||
        OverflowRead(r, e) != 0 || e.next > 0) {
      Fault("overflow free list broken at " + std::to_string(r));
      break;
    }
    r = -e.next;
  }
  if (primary != namesWork.primary || chained != namesWork.overflowInUse ||
      chained + freed != namesWork.highWater - 3 || found != entries)
    Fault("name index counts: " + std::to_string(primary) + " in buckets (header " +
          std::to_string(namesWork.primary) + "), " + std::to_string(chained) +
          " chained (header " + std::to_string(namesWork.overflowInUse) + "), " +
          std::to_string(freed) + " free, " + std::to_string(entries) + " names borne");
  return 0;
}

}  // namespace

int BaseCheck(std::vector<std::string>* problems) {
  Checker c;
  c.problems = problems;
  if (kernelCurrent == 0 || c.ReadDirectory() != 0) {
    c.Fault("NAME.DIR cannot be read");
    return c.faults;
  }
  c.CheckFreeRecords();
  c.CheckTree();
  c.CheckClasses();
  c.CheckRelations();
  c.CheckData();
  if (c.CheckNames() != 0) c.Fault("name index cannot be read");
  for (int context : {kernel.datContext, kernel.relContext}) {
    int faults = 0;
    if (PageFileCheck(context, faults) != 0 || faults != 0)
      c.Fault((context == kernel.datContext ? "NAME.DAT" : "NAME.REL") + std::string(": ") +
              std::to_string(faults) + " pages whose entries pass their free count");
  }
  int nom = 0, deb = 0, zon = 0, faults = 0;
  if (NamesFiles(kernel.namesContext, nom, deb, zon) != 0 || PageFileCheck(zon, faults) != 0 ||
      faults != 0)
    c.Fault("NAME.NOM.ZON: " + std::to_string(faults) +
            " pages whose entries pass their free count");
  return c.faults;
}
