// The owned string and the linked list of the cache server.
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "cache/qclist.h"
#include "cache/qcstring.h"

namespace {
namespace qcstring_list_test {

namespace {

TEST(QCString, NullReadsAsEmpty) {
  QCString s;
  EXPECT_TRUE(s.IsNull());
  EXPECT_STREQ(s.c_str(), "");
  s.Assign("abc");
  EXPECT_FALSE(s.IsNull());
  EXPECT_STREQ(s.c_str(), "abc");
  s.Assign(nullptr);
  EXPECT_TRUE(s.IsNull());
}

TEST(QCString, TrimUpperAndMid) {
  QCString s("Ab cd  ");
  QCString t;
  s.TrimRight(t);
  EXPECT_STREQ(t.c_str(), "Ab cd");
  s.Upper();
  EXPECT_STREQ(s.c_str(), "AB CD  ");
  const struct {
    int start;
    int length;
    bool null;
    const char* text;
  } cases[] = {
      {0, 2, false, "AB"}, {3, -1, false, "CD  "}, {5, 10, false, "  "}, {9, 2, false, ""},
      {-2, 1, false, "A"}, {1, 0, true, ""},       {1, -2, true, ""},
  };
  for (const auto& c : cases) {
    QCString out("old");
    s.Mid(c.start, c.length, out);
    EXPECT_EQ(out.IsNull(), c.null) << c.start << " " << c.length;
    EXPECT_STREQ(out.c_str(), c.text) << c.start << " " << c.length;
  }
}

TEST(QCString, FormatSizesItsTextAndKeepsTheCForm) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "fr_FR.utf8");
  const std::string big(5000, 'z');
  QCString s;
  s.Format("%s%c%s%c%s|%.2f", big.c_str(), ' ', "127.0.0.1", ' ', "tcp", 2.5);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(s.str(), big + " 127.0.0.1 tcp|2.50");
}

std::vector<long> Items(const QCList& list) {
  std::vector<long> items;
  for (int i = 0; i < list.Count(); ++i)
    items.push_back(reinterpret_cast<long>(list.NodeAt(i)->item));
  return items;
}

void* P(long n) { return reinterpret_cast<void*>(n); }

TEST(QCList, InsertAtPositions) {
  const struct {
    std::vector<long> start;
    int position;
    std::vector<long> after;
  } cases[] = {
      {{}, -1, {9}},  // appending to an empty list makes the head
      {{}, 0, {9}},
      {{}, 3, {9}},
      {{1, 2}, 0, {9, 1, 2}},
      {{1, 2}, -1, {1, 2, 9}},
      {{1, 2, 3}, 1, {1, 9, 2, 3}},
      {{1, 2, 3}, 2, {1, 2, 9, 3}},
      {{1, 2}, 2, {1, 2}},  // a position equal to the count inserts nothing
      {{1, 2}, 7, {1, 2}},
      {{1, 2}, -3, {1, 2}},
  };
  for (const auto& c : cases) {
    QCList list;
    for (long n : c.start) list.Insert(P(n), -1);
    EXPECT_EQ(list.Insert(P(9), c.position), static_cast<int>(c.after.size())) << c.position;
    EXPECT_EQ(Items(list), c.after) << c.position;
  }
}

TEST(QCList, RemoveAndNodeAt) {
  const struct {
    int position;
    long removed;
    std::vector<long> after;
  } cases[] = {
      {0, 1, {2, 3}}, {-4, 1, {2, 3}}, {1, 2, {1, 3}}, {2, 3, {1, 2}}, {3, 0, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    QCList list;
    for (long n : {1, 2, 3}) list.Insert(P(n), -1);
    EXPECT_EQ(list.Remove(c.position), P(c.removed)) << c.position;
    EXPECT_EQ(Items(list), c.after) << c.position;
  }
  QCList empty;
  EXPECT_EQ(empty.Remove(0), nullptr);
  EXPECT_EQ(empty.NodeAt(0), nullptr);
  EXPECT_EQ(empty.NodeAt(-1), nullptr);
}

TEST(QCListIter, WalksARangeAndRemovesOnTheWay) {
  QCList list;
  for (long n = 1; n <= 6; ++n) list.Insert(P(n), -1);
  QCListIter it(list);
  std::vector<long> seen;
  for (it.Reset(1, 3); it.Valid(); it.Next()) seen.push_back(reinterpret_cast<long>(it.Current()));
  EXPECT_EQ(seen, (std::vector<long>{2, 3, 4}));
  seen.clear();
  for (it.Reset(4, 99); it.Valid(); it.Next()) seen.push_back(reinterpret_cast<long>(it.Current()));
  EXPECT_EQ(seen, (std::vector<long>{5, 6}));

  // Remove the even items from element 0 to the end.
  std::vector<long> removed;
  for (it.Reset(0, -1); it.Valid();) {
    if (reinterpret_cast<long>(it.Current()) % 2 == 0)
      removed.push_back(reinterpret_cast<long>(it.RemoveCurrent()));
    else
      it.Next();
  }
  EXPECT_EQ(removed, (std::vector<long>{2, 4, 6}));
  EXPECT_EQ(Items(list), (std::vector<long>{1, 3, 5}));
  it.Reset(0, 0);
  EXPECT_EQ(it.RemoveCurrent(), P(1));
  EXPECT_FALSE(it.Valid());
  EXPECT_EQ(Items(list), (std::vector<long>{3, 5}));
}

}  // namespace

}  // namespace qcstring_list_test
}  // namespace
