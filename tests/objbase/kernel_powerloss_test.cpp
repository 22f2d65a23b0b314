// A kept base through power losses: a workload of two sessions (a create, changes with
// flushes, a close, an open, more changes and flushes, a close) is run once, with a copy of its
// files taken after every call and at every sync; each state a power loss may leave is then
// rebuilt from a copy, file by file and page by page, as a mix of what the file held at its
// last sync and what it held latest (a file whose directory was not synced since it was made
// or removed may be there or not), and opened. Every state must open with every change flushed
// before it, or, inside the create, open empty or be created again.
// NORVA_POWER_STATES sets the number of states (scripts/objbase_powerloss.sh runs long series).
#include "objbase/check.h"
#include "objbase/da.h"
#include "tests/objbase/kernel_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
namespace kernel_powerloss_test {

namespace {

namespace fs = std::filesystem;

// A file's bytes without their trailing zeros (the journal's mapped file is mostly room), and
// its length.
struct Bytes {
  std::string data;
  std::uintmax_t size = 0;
};

Bytes Take(const fs::path& path) {
  Bytes b;
  std::error_code error;
  b.size = fs::file_size(path, error);
  if (error) b.size = 0;
  b.data.resize(b.size);
  std::ifstream(path, std::ios::binary).read(b.data.data(), static_cast<std::streamsize>(b.size));
  // Zeros are skipped a page at a time: a byte at a time, the scan cost most of the test.
  static const char zeros[4096] = {};
  std::size_t end = b.data.size();
  while (end > 0) {
    const std::size_t from = end > sizeof zeros ? end - sizeof zeros : 0;
    if (std::memcmp(b.data.data() + from, zeros, end - from) != 0) break;
    end = from;
  }
  b.data.resize(end);
  b.data.erase(b.data.find_last_not_of('\0') + 1);
  return b;
}

using Files = std::map<std::string, Bytes>;

Files TakeAll(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = Take(entry.path());
  return files;
}

// What a power loss at one moment may leave: the files as they stood, as they were at their
// last sync, the names the directory held at its last sync; what must be there.
struct Moment {
  Files latest;
  Files synced;
  std::set<std::string> durableNames;
  bool created = false;  // the create had returned
  int flushed = 0;       // objects "o0".. flushed or closed in
};

struct Recorder {
  fs::path dir;
  Files synced;
  std::set<std::string> durableNames;
  bool created = false;
  int flushed = 0;
  std::vector<Moment> moments;

  void Note() { moments.push_back({TakeAll(dir), synced, durableNames, created, flushed}); }
};
Recorder recorder;

// Before a sync: what the file holds now is what the sync puts on the disk.
int Record(DaEvent event, const std::string& path) {
  if (event == DaEvent::Sync) {
    const fs::path file = fs::absolute(path);
    recorder.synced[file.filename().string()] = Take(file);
  } else if (event == DaEvent::Create && !fs::exists(path)) {
    // A file made anew holds nothing of the one its name had before; one removed comes back
    // with what it held at its last sync until the directory is synced.
    recorder.synced.erase(fs::absolute(path).filename().string());
  } else if (event == DaEvent::DirectorySync) {
    recorder.durableNames.clear();
    for (const auto& entry : fs::directory_iterator(recorder.dir))
      recorder.durableNames.insert(entry.path().filename().string());
  }
  // The journal is made at the first change of a session: a moment before each of its files
  // is made and before room is reserved in the mapped one, with nothing of it synced yet.
  const std::string name = fs::path(path).filename().string();
  const bool journal = name.size() > 4 && (name.ends_with(".JNL") || name.ends_with(".JNM"));
  if (event == DaEvent::Sync || event == DaEvent::DirectorySync ||
      (journal && (event == DaEvent::Create || event == DaEvent::Size)))
    recorder.Note();
  return 0;
}

void Add(int from, int to) {
  for (int i = from; i < to; ++i) {
    int x = 0, given = 0;
    ASSERT_EQ(DbNewObject(&x), 0);
    recorder.Note();
    ASSERT_EQ(DbSetName(x, ("o" + std::to_string(i)).c_str(), &given), 0);
    std::vector<int> data(static_cast<std::size_t>(i % 300 + 1), i);
    ASSERT_EQ(DbPutData(x, static_cast<int>(data.size()), data.data()), 0);
    recorder.Note();
  }
}

void Flush(int objects) {
  ASSERT_EQ(DbFlush(), 0);
  recorder.flushed = objects;
  recorder.Note();
}

// One state of the moment: each file's pages drawn from its synced and latest contents.
void Rebuild(const Moment& m, std::mt19937& rng, const fs::path& into) {
  fs::remove_all(into);
  fs::create_directories(into);
  std::set<std::string> names;
  for (const auto& [name, b] : m.latest) names.insert(name);
  for (const auto& [name, b] : m.synced) names.insert(name);
  for (const std::string& name : names) {
    const auto latest = m.latest.find(name);
    const bool durable = m.durableNames.count(name) != 0;
    const bool there = latest != m.latest.end();
    // A name the directory sync did not cover is either way.
    if (there != durable && rng() % 2 == 0) continue;
    if (!there && !durable) continue;
    const auto synced = m.synced.find(name);
    const Bytes none;
    const Bytes& s = synced != m.synced.end() ? synced->second : none;
    const Bytes& l = there ? latest->second : s;
    const std::uintmax_t size = rng() % 2 == 0 ? s.size : l.size;
    std::string out(size, '\0');
    for (std::uintmax_t at = 0; at < size; at += 4096) {
      const Bytes& from = rng() % 2 == 0 ? s : l;
      if (at >= from.data.size()) continue;
      const std::uintmax_t n = std::min<std::uintmax_t>({4096, size - at, from.data.size() - at});
      out.replace(at, n, from.data, at, n);
    }
    std::ofstream(into / name, std::ios::binary) << out;
  }
}

int States() {
  const char* n = std::getenv("NORVA_POWER_STATES");
  return n != nullptr ? std::max(1, std::atoi(n)) : 40;
}

class PowerLossTest : public KernelTest {};

TEST_F(PowerLossTest, EveryStateAPowerLossLeavesOpensWithEveryFlushedChange) {
  // In memory where the system offers it: the workload and every state sync their files.
  const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : dir_;
  const fs::path scratch = root / ("norva_power_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  recorder = Recorder{};
  recorder.dir = scratch / "w";
  fs::create_directories(recorder.dir);
  fs::current_path(recorder.dir);
  DaSetHook(Record);
  recorder.Note();
  int nb = 10, base = 0, option = 0;
  ASSERT_EQ(DbCreateBase("B", &nb, &base), 0);
  recorder.created = true;
  recorder.Note();
  for (int round = 0; round < 3; ++round) {
    ASSERT_NO_FATAL_FAILURE(Add(round * 15, round * 15 + 15));
    ASSERT_NO_FATAL_FAILURE(Flush(round * 15 + 15));
  }
  ASSERT_NO_FATAL_FAILURE(Add(45, 50));
  ASSERT_EQ(DbCloseBase(), 0);
  recorder.flushed = 50;
  recorder.Note();
  ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
  recorder.Note();
  for (int round = 0; round < 2; ++round) {
    ASSERT_NO_FATAL_FAILURE(Add(50 + round * 20, 70 + round * 20));
    ASSERT_NO_FATAL_FAILURE(Flush(70 + round * 20));
  }
  ASSERT_NO_FATAL_FAILURE(Add(90, 95));
  ASSERT_EQ(DbCloseBase(), 0);
  recorder.flushed = 95;
  recorder.Note();
  // A session that only reads: its close puts the files' closed marks on the disk without a
  // journal.
  ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
  recorder.Note();
  int found = 0;
  ASSERT_EQ(DbFindByName("o94", &found), 0);
  ASSERT_NE(found, 0);
  ASSERT_EQ(DbCloseBase(), 0);
  recorder.Note();
  DaSetHook(nullptr);

  const int states = States();
  std::mt19937 rng(20261217);
  const fs::path check = scratch / "c";
  int failures = 0, inCreate = 0;
  for (int state = 0; state < states; ++state) {
    // Every moment in turn, then at random.
    const std::size_t pick = static_cast<std::size_t>(state) < recorder.moments.size()
                                 ? static_cast<std::size_t>(state)
                                 : rng() % recorder.moments.size();
    const Moment& m = recorder.moments[pick];
    Rebuild(m, rng, check);
    fs::current_path(check);
    DbInit();
    const int opened = DbOpenBase("B", &option, &nb, &base);
    bool sound = true;
    if (!m.created) {
      ++inCreate;
      if (opened == 0) {
        sound = DbCloseBase() == 0;
      } else {
        DbInit();
        sound = (opened == 3 || opened == DbUntrustedBase) && DbCreateBase("B", &nb, &base) == 0 &&
                DbCloseBase() == 0;
      }
    } else if (opened != 0) {
      sound = false;
    } else {
      sound = BaseCheck(nullptr) == 0;
      for (int i = 0; sound && i < m.flushed; ++i) {
        int x = 0, read = 0;
        std::vector<int> data(static_cast<std::size_t>(i % 300 + 1)), want(data.size(), i);
        sound = DbFindByName(("o" + std::to_string(i)).c_str(), &x) == 0 && x != 0 &&
                DbGetData(x, 1, static_cast<int>(data.size()), &read, data.data()) == 0 &&
                data == want;
      }
      if (DbCloseBase() != 0) sound = false;
    }
    if (!sound) {
      ++failures;
      ADD_FAILURE() << "state " << state << " (moment " << pick << " of " << recorder.moments.size()
                    << ", " << m.flushed << " objects flushed): open gave " << opened;
    }
    fs::current_path(dir_);
  }
  fs::remove_all(scratch);
  std::printf("power-loss states %d (moments %zu, inside the create %d), failures %d\n", states,
              recorder.moments.size(), inCreate, failures);
  EXPECT_EQ(failures, 0);
}

}  // namespace

}  // namespace kernel_powerloss_test
}  // namespace
