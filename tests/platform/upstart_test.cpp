// What the upstream stand-in does to its base when it starts: a base in SQLite's default
// rollback-journal mode (as the sqlite3 shell makes it) is switched to WAL mode, and the locks
// of sessions of an earlier run (a server killed while they held objects) are released; both
// are said in its log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/upstream/upstream.h"

namespace {
namespace upstart_test {

namespace fs = std::filesystem;

namespace {

std::string JournalMode(const std::string& base) {
  sqlite3* db = nullptr;
  std::string mode;
  if (sqlite3_open(base.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return mode;
}

TEST(UpStart, RollbackJournalBaseIsSwitchedToWalAndStaleLocksReleased) {
  const fs::path dir = fs::temp_directory_path() / ("upstart_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string base = (dir / "base.sqlite").string();
  {
    UpStore store(base, UpOpen::kCreate);
    store.AddObject(0x00100001, 3, "R1");
    // A session of an earlier run that held an object when its server was killed.
    ASSERT_TRUE(store.TakeLock(0x00100001, store.ReserveSessions(1)));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(base.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(JournalMode(base), "delete");

  std::vector<std::string> lines;
  UpServerHooks hooks;
  hooks.log = [&lines](const std::string& line) { lines.push_back(line); };
  UpServer server(base, hooks);
  ASSERT_EQ(server.Start("127.0.0.1", 0), 0) << server.Error();
  server.Stop();
  EXPECT_EQ(JournalMode(base), "wal");
  EXPECT_EQ(lines, (std::vector<std::string>{"base " + base + " switched to WAL mode",
                                             "released 1 locks of sessions that no longer exist"}));
  UpStore after(base, UpOpen::kExisting);
  EXPECT_FALSE(after.LockedByOther(0x00100001, 99));
  fs::remove_all(dir);
}

}  // namespace

}  // namespace upstart_test
}  // namespace
