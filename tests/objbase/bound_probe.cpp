// Fills a work base bounded to the mebibytes given with the objects given, as the translator's
// loading run does (a name, a class, a parent, a data block and a link each), flushes it, finds
// every name in random order and walks each class; then prints, in KiB, how far the process's
// anonymous resident memory rose at most above where it stood before the base was made (looked
// at every 1,000 objects and after each step). The arrays of the run itself are made and touched
// before the first look, and the program's code is not anonymous memory: what rose is the
// engine's alone.
// Usage: objbase_bound_probe <folder> <MiB> <objects>
#include "objbase/db.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// A field of /proc/self/status, in KiB; -1 when it cannot be read.
long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

bool Fails(const char* what) {
  std::fprintf(stderr, "failed: %s\n", what);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || chdir(argv[1]) != 0) return 2;
  const int mib = std::atoi(argv[2]);
  const int n = std::atoi(argv[3]);
  if (mib < 1 || n < 2) return 2;
  std::vector<int> ids(static_cast<std::size_t>(n), 0), order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::string name;
  name.reserve(64);
  auto nameOf = [&](int i) -> const char* {
    name = "EXT01;FEA;Objet_" + std::to_string(i);
    return name.c_str();
  };
  DbInit();
  const long before = StatusKiB("RssAnon");
  long most = 0;
  auto look = [&] { most = std::max(most, StatusKiB("RssAnon") - before); };
  int nb = 10, base = 0;
  if (DbCreateBoundedWorkBase("probe", &nb, &base, mib) != 0) return Fails("create"), 1;
  int attrs[10] = {};
  int data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    int given = 0;
    attrs[0] = data[0] = i;
    if (DbNewObject(&ids[at]) != 0 || DbSetName(ids[at], nameOf(i), &given) != 0 || given != 1 ||
        DbSetClass(ids[at], 1 + i % 9) != 0 || DbPutAttrs(ids[at], attrs) != 0 ||
        DbPutData(ids[at], 8, data) != 0 ||
        (i > 0 &&
         (DbAttachChild(ids[(at - 1) / 10], ids[at]) != 0 || DbLink(ids[at], 1, ids[at - 1]) != 0)))
      return Fails("fill"), 1;
    if (i % 1000 == 0) look();
  }
  if (DbFlush() != 0) return Fails("flush"), 1;
  look();
  for (int i : order) {
    int found = 0;
    if (DbFindByName(nameOf(i), &found) != 0 || found != ids[static_cast<std::size_t>(i)])
      return Fails("find"), 1;
  }
  look();
  long members = 0;
  for (int c = 1; c <= 9; ++c)
    for (int k = 1;; ++k) {
      int object = 0;
      if (DbClassNthObject(c, k, &object) != 0) return Fails("class walk"), 1;
      if (object == 0) break;
      ++members;
    }
  if (members != n) return Fails("class members"), 1;
  look();
  if (DbCloseBase() != 0) return Fails("close"), 1;
  if (before < 0) return Fails("status"), 1;
  std::printf("%ld\n", most);
  return 0;
}
