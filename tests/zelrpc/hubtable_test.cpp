// The daemon's registration tables on their own: matching, reservation, removal and the
// clean-up of entries whose process has ended.
#include "zelrpc/daemon/hubtable.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace hubtable_test {

namespace {

struct Recorder : HubObserver {
  std::vector<std::pair<HubNotice, ServiceEntry>> seen;
  void entryChanged(HubNotice kind, const ServiceEntry& entry) override {
    seen.emplace_back(kind, entry);
  }
};

struct TableFixture : ::testing::Test {
  std::set<int> ended;
  Recorder recorder;
  HubTable table{&recorder, [this](int pid) { return ended.count(pid) == 0; }};
};

const HubText none;

HubText text(const char* s) { return std::string(s); }

}  // namespace

TEST(ServiceEntryMatch, FilterRules) {
  struct Case {
    HubText entryFilter;
    HubText name;
    HubText queryFilter;
    bool expected;
  } cases[] = {
      {none, text("calc"), none, true},
      {none, text("calc"), text("fast"),
       false},  // an entry without filter answers only queries without
      {text("fast"), text("calc"), none, true},  // a query without filter takes any entry
      {text("fast"), text("calc"), text("fast"), true},
      {text("fast"), text("calc"), text("slow"), false},
      {text(""), text("calc"), text(""), true},  // an empty filter is a filter
      {none, text("calc"), text(""), false},
      {none, text("calcul"), none, false},
      {none, none, none, false},  // no name matches nothing
  };
  for (const Case& c : cases) {
    ServiceEntry entry;
    entry.name = "calc";
    entry.filter = c.entryFilter;
    entry.port = 5000;
    EXPECT_EQ(entry.matchesName(c.name, c.queryFilter), c.expected)
        << "entry filter " << c.entryFilter.value_or("(none)") << ", query "
        << c.name.value_or("(none)") << "/" << c.queryFilter.value_or("(none)");
    EXPECT_EQ(entry.matches(c.name, c.queryFilter, 5000), c.expected);
    EXPECT_FALSE(entry.matches(c.name, c.queryFilter, 5001));
  }
}

TEST_F(TableFixture, ExportWithoutFilterIsFoundOnlyWithoutFilter) {
  ASSERT_EQ(table.exportService(text("calc"), none, 5000, 10), 0);
  HubLookup miss = table.lookupLocal(text("calc"), text("fast"), 0);
  EXPECT_EQ(miss.found, 0);
  EXPECT_EQ(miss.port, 0);
  HubLookup hit = table.lookupLocal(text("calc"), none, 0);
  EXPECT_EQ(hit.found, 1);
  EXPECT_EQ(hit.port, 5000);
  EXPECT_EQ(table.registrations().front().inUse, 0);
}

TEST_F(TableFixture, ReserveHoldsEntryUntilRelease) {
  table.exportService(text("calc"), text("fast"), 5000, 10);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).found, 1);
  EXPECT_EQ(table.registrations().front().inUse, 1);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).found, 0);
  EXPECT_EQ(table.lookupLocal(text("calc"), text("fast"), 0).found, 0);

  table.releaseService(text("calc"), text("fast"), 5001);  // another port releases nothing
  EXPECT_EQ(table.registrations().front().inUse, 1);
  table.releaseService(text("calc"), text("fast"), 5000);
  EXPECT_EQ(table.registrations().front().inUse, 0);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).found, 1);

  ASSERT_EQ(recorder.seen.size(), 4u);
  EXPECT_EQ(recorder.seen[0].first, HubNotice::Added);
  EXPECT_EQ(recorder.seen[1].first, HubNotice::InUse);
  EXPECT_EQ(recorder.seen[2].first, HubNotice::Released);
  EXPECT_EQ(recorder.seen[3].first, HubNotice::InUse);
  for (const auto& notice : recorder.seen) EXPECT_EQ(notice.second.id, recorder.seen[0].second.id);
}

TEST_F(TableFixture, LookupTakesMostRecentFreeEntry) {
  table.exportService(text("calc"), none, 5000, 10);
  table.exportService(text("calc"), none, 5001, 11);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).port, 5001);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).port, 5000);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 1).found, 0);
}

TEST_F(TableFixture, UnexportRemovesOnlyFirstEntryOfSamePort) {
  table.exportService(text("calc"), none, 5000, 10);
  table.exportService(text("calc"), none, 5000, 11);
  table.unexportService(text("calc"), none, 6000);
  EXPECT_EQ(table.registrations().size(), 2u);
  table.unexportService(text("calc"), none, 5000);
  ASSERT_EQ(table.registrations().size(), 1u);
  EXPECT_EQ(table.registrations().front().pid, 10);
  ASSERT_EQ(recorder.seen.size(), 3u);
  EXPECT_EQ(recorder.seen[2].first, HubNotice::Removed);
  EXPECT_EQ(recorder.seen[2].second.pid, 11);
  EXPECT_EQ(recorder.seen[2].second.name, "calc");
}

TEST_F(TableFixture, ExportWithoutNameIsRefused) {
  EXPECT_EQ(table.exportService(none, text("fast"), 5000, 10), -1);
  EXPECT_TRUE(table.registrations().empty());
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(TableFixture, EntryOfEndedProcessIsDroppedAtLookup) {
  table.exportService(text("calc"), none, 5000, 10);
  table.exportService(text("other"), none, 5001, 11);
  ended.insert(11);
  // The walk passes the ended entry first (most recent first) and drops it on the way.
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 0).port, 5000);
  ASSERT_EQ(table.registrations().size(), 1u);
  EXPECT_EQ(table.registrations().front().pid, 10);

  ended.insert(10);
  EXPECT_EQ(table.lookupLocal(text("calc"), none, 0).found, 0);
  EXPECT_TRUE(table.registrations().empty());
  ASSERT_EQ(recorder.seen.size(), 4u);
  EXPECT_EQ(recorder.seen[2].first, HubNotice::Removed);
  EXPECT_EQ(recorder.seen[3].first, HubNotice::Removed);
}

TEST_F(TableFixture, ListLocalDropsWatchedProcessesThatEnded) {
  table.watchProcess(10);
  table.watchProcess(11);
  table.exportService(text("a"), none, 5000, 10);
  table.exportService(text("b"), none, 5001, 11);
  table.exportService(text("c"), none, 5002, 11);
  table.exportService(text("d"), none, 5003,
                      12);  // ended but not watched: stays until an import meets it
  ended = {11, 12};

  std::vector<ServiceEntry> listed = table.listLocal();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "d");
  EXPECT_EQ(listed[1].name, "a");
  EXPECT_EQ(table.watched(), std::list<int>{10});
  EXPECT_EQ(recorder.seen.size(), 6u);  // four added, two removed
}

TEST(HubProcessAlive, EndedChildAndImpossibleNumbers) {
  EXPECT_TRUE(HubProcessAlive(getpid()));
  EXPECT_FALSE(HubProcessAlive(0));
  EXPECT_FALSE(HubProcessAlive(-1));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(HubProcessAlive(child));
}

}  // namespace hubtable_test
}  // namespace
