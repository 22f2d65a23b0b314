// Fuzz target of the object base over the six files of a small base: a sound base is built
// once, each input is a list of patches to its files (file, offset, bytes, or a new length)
// and of journal entries (file, offset, bytes) gathered into operations whose sums are right,
// and the patched base is opened (its journal replayed), walked everywhere, changed a little
// and closed. Whatever the
// files hold, the engine must answer with codes: no crash, no hang, no overrun. Built and run
// by fuzz/run.sh.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "objbase/db.h"
#include "tests/objbase/journal_craft.h"

namespace {

const char* const kSuffixes[] = {".DIR", ".NOM", ".NOM.DEB", ".NOM.ZON", ".DAT", ".REL"};

struct Pristine {
  std::vector<std::vector<char>> files;
};

Pristine pristine;

std::vector<char> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RemoveBase(const char* name) {
  for (const char* suffix : kSuffixes) std::remove((std::string(name) + suffix).c_str());
  for (const char* journal : {".JNL", ".JNM"}) std::remove((std::string(name) + journal).c_str());
}

// A dozen objects with names, classes, a tree, relations (one long list) and data blocks, one
// of them spanning pages.
void BuildPristine() {
  DbInit();
  int nb = 10, base = 0, given = 0;
  if (DbCreateBase("S", &nb, &base) != 0) std::abort();
  std::vector<int> ids;
  for (int i = 0; i < 12; ++i) {
    int x = 0;
    DbNewObject(&x);
    ids.push_back(x);
    DbSetName(x, ("object" + std::to_string(i)).c_str(), &given);
    DbSetClass(x, 1 + i % 3);
    if (i > 0) DbAttachChild(ids[static_cast<std::size_t>((i - 1) / 3)], x);
    std::vector<int> data(static_cast<std::size_t>(i == 5 ? 1500 : 1 + i), i);
    DbPutData(x, static_cast<int>(data.size()), data.data());
    std::vector<int> attrs(10, i);
    DbPutAttrs(x, attrs.data());
  }
  for (int i = 1; i < 12; ++i)
    for (int k = 0; k < 3; ++k) DbLink(ids[0], 1 + k, ids[static_cast<std::size_t>(i)]);
  if (DbCloseBase() != 0) std::abort();
  for (const char* suffix : kSuffixes) pristine.files.push_back(Slurp(std::string("S") + suffix));
  RemoveBase("S");
}

// The operations of a journal, gathered entry by entry.
struct Journal {
  std::string bytes;
  std::vector<journalcraft::Entry> entries;  // of the operation being gathered
  std::uint64_t seq = 77;

  void End() {
    bytes += journalcraft::Operation(
        seq++, entries,
        journalcraft::Tag(std::string(pristine.files[0].begin(), pristine.files[0].end())));
    entries.clear();
  }
  void Add(std::uint32_t file, std::int64_t offset, const std::uint8_t* data, std::size_t n) {
    entries.push_back({file, offset, std::string(reinterpret_cast<const char*>(data), n)});
  }
};

// Patches: a byte p; file = p % 6; by (p / 6) % 4: 0 a patch of offset (3 bytes), length (1
// byte) and that many bytes; 1 the file's new length (3 bytes); 2 a journal entry of offset (3
// bytes: with the top bit, the rest in pages, else within the file and 64 KiB past it), length
// (1 byte) and bytes, added to the current operation; 3 (and 3 bytes skipped) ends it.
void WriteBase(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<char>> files = pristine.files;
  Journal journal;
  journal.End();
  std::size_t at = 0;
  while (at + 4 <= size) {
    const std::uint8_t p = data[at];
    std::vector<char>& f = files[p % 6];
    const std::size_t value = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16;
    at += 4;
    const int kind = (p / 6) % 4;
    if (kind == 1) {
      f.resize(value % (f.size() + 4096 + 1));
      continue;
    }
    if (kind == 3) {
      journal.End();
      continue;
    }
    if (at >= size) break;
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    ++at;
    if (kind == 2) {
      const std::int64_t offset = (value & 0x800000) != 0
                                      ? static_cast<std::int64_t>(value & 0x7FFFFF) << 12
                                      : static_cast<std::int64_t>(value % (f.size() + 65536));
      journal.Add(p % 6, offset, data + at, length);
      at += length;
      continue;
    }
    const std::size_t offset = f.empty() ? 0 : value % (f.size() + 64);
    if (offset + length > f.size()) f.resize(offset + length);
    std::copy(data + at, data + at + length, f.begin() + static_cast<std::ptrdiff_t>(offset));
    at += length;
  }
  if (!journal.entries.empty()) journal.End();
  RemoveBase("B");
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ofstream out(std::string("B") + kSuffixes[i], std::ios::binary);
    out.write(files[i].data(), static_cast<std::streamsize>(files[i].size()));
  }
  std::ofstream("B.JNL", std::ios::binary) << journal.bytes;
}

// nb: the user words of the open base, as many as DbGetAttrs writes.
void Walk(int nb) {
  std::vector<int> objects;
  int direction = 0, object = 0;
  DbScan(&direction, &object);
  direction = 1;
  while (object != 0 && objects.size() < 64) {
    objects.push_back(object);
    DbScan(&direction, &object);
  }
  std::vector<int> words(4000), kinds(4000), attrs(static_cast<std::size_t>(std::max(nb, 1)));
  char name[81];
  for (int x : objects) {
    if (DbGetName(x, name) == 0 && name[0] != '\0') {
      int found = 0;
      DbFindByName(name, &found);
    }
    int c = 0, read = 0;
    DbGetClass(x, &c);
    DbGetAttrs(x, attrs.data());
    DbGetData(x, 1, 4000, &read, words.data());
    DbGetDate(x, 1, words.data());
    for (int index = 1; index <= 20; ++index) {
      int parent = x, i = index, child = 0;
      if (DbNthChild(&parent, &i, &child) != 0 || child == 0) break;
    }
    int count = 0;
    DbRelatedList(x, 1, 4000, &count, words.data(), kinds.data());
    for (int index = 1; index <= 10; ++index) {
      int i = index, kind = 0, related = 0;
      if (DbNthRelated(x, &i, &kind, &related) != 0 || related == 0) break;
    }
  }
  for (int c = 1; c <= 4; ++c) {
    for (int index = 1; index <= 20; ++index) {
      int member = 0;
      if (DbClassNthObject(c, index, &member) != 0 || member == 0) break;
    }
    int member = 0;
    for (int step = 0; step < 20; ++step)
      if (DbClassStep(c, &member, 1) != 0 || member == 0) break;
  }
}

void Change() {
  int x = 0, given = 0;
  if (DbNewObject(&x) != 0) return;
  DbSetName(x, "fuzzed", &given);
  DbSetClass(x, 2);
  std::vector<int> data(40, 7);
  DbPutData(x, 40, data.data());
  for (int other : {3, 4, 8}) {
    DbLink(x, 1, other);
    DbAttachChild(other, x);
  }
  DbPutData(3, 40, data.data());
  DbUnsetName(5);
  DbDeleteObject(6);
  DbDeleteTree(9);
  DbFlush();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory when the system offers it: a kept base puts its files on the disk at every flush.
  const std::filesystem::path root = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = root / ("norva_base_fuzz_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  BuildPristine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBase(data, size);
  DbInit();
  int option = size > 0 ? data[0] % 2 : 0, nb = 0, base = 0;
  if (DbOpenBase("B", &option, &nb, &base) == 0) {
    Walk(nb);
    Change();
    Walk(nb);
    DbCloseBase();
  }
  return 0;
}
