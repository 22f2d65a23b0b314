#include "tests/objbase/kernel_fixture.h"

TEST_F(KernelTest, Smoke) {
  Create();
  int a = New(), b = New();
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  int given = 0;
  EXPECT_EQ(DbSetName(a, "alpha", &given), 0);
  EXPECT_EQ(given, 1);
  EXPECT_EQ(DbSetClass(a, 7), 0);
  EXPECT_EQ(DbLink(a, 1, b), 0);
  int data[3] = {1, 2, 3};
  EXPECT_EQ(DbPutData(b, 3, data), 0);
  Reopen();
  int found = 0;
  EXPECT_EQ(DbFindByName("alpha", &found), 0);
  EXPECT_EQ(found, a);
  int obj = 0;
  EXPECT_EQ(DbClassNthObject(7, 1, &obj), 0);
  EXPECT_EQ(obj, a);
  int index = 1, kind = 0, rel = 0;
  EXPECT_EQ(DbNthRelated(a, &index, &kind, &rel), 0);
  EXPECT_EQ(rel, b);
  int out[3] = {}, read = 0;
  EXPECT_EQ(DbGetData(b, 1, 3, &read, out), 0);
  EXPECT_EQ(read, 3);
  EXPECT_EQ(out[2], 3);
}
