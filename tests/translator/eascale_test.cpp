// Scaling of EDIGeO coordinates to FED integers, and the reports of digits lost on the way.
#include <gtest/gtest.h>

#include "ea_fixture.h"
#include "translator/eatemp.h"

namespace {
namespace eascale_test {

namespace {

using eafixture::EaSession;

TEST(EaScaleCoordinates, MovesTheDecimalPointByTheFactorsDigits) {
  struct Case {
    int xy, z;
    const char* c;
    int result;
    int32_t x, y, zOut;
    int dimension;
    bool lost;
  } cases[] = {
      {100, 1, "+1234.565;+10.;", 0, 123456, 1000, kEaNoZ, 2, true},
      {100, 1, "+12.5;+3.;", 0, 1250, 300, kEaNoZ, 2, false},
      {1, 1, "+10.75;+2.;", 0, 10, 2, kEaNoZ, 2, true},
      {10, 1, "+1.5;+2.;+3.25", 0, 15, 20, 32, 3, true},
      {10, 1, "-1.55;+2.;", 0, -15, 20, kEaNoZ, 2, true},
      {100, 1, "+1,5;+2,25;", 0, 150, 225, kEaNoZ, 2, false},
      {100, 1000, "+1.;+2.;+3.", 0, 100, 200, 300, 3, false},
      {1000, 1, "+0.0005;+1.;", 0, 0, 1000, kEaNoZ, 2, true},
      {100, 1, "+21474836.47;+0.;", 0, 2147483647, 0, kEaNoZ, 2, false},
      {100, 1, "+21474836.48;+0.;", -1, 0, 0, 0, 0, false},
      {100, 1, "+1.;", -1, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0, z = 0;
    int dimension = 0;
    bool lost = false;
    ASSERT_EQ(EaScaleCoordinates(c.xy, c.z, c.c, x, y, z, dimension, lost), c.result) << c.c;
    if (c.result != 0) continue;
    EXPECT_EQ(x, c.x) << c.c;
    EXPECT_EQ(y, c.y) << c.c;
    EXPECT_EQ(z, c.zOut) << c.c;
    EXPECT_EQ(dimension, c.dimension) << c.c;
    EXPECT_EQ(lost, c.lost) << c.c;
  }
}

TEST_F(EaSession, LostDigitsAreReportedForEveryPoint) {
  FedPoint p;
  int dimension = 0;
  ASSERT_EQ(EaScalePoint("R1", "+1234.565;+10.;", kEaArcPoint, p, dimension), 0);
  ASSERT_EQ(EaScalePoint("R2", "+1.;+10.001;", kEaArcPoint, p, dimension), 0);
  ASSERT_EQ(EaScalePoint("R3", "+1.;+10.;", kEaArcPoint, p, dimension), 0);
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{Line("ER", 330, {"R1", "123456", "1000", "-2147483648"}),
                                      Line("ER", 330, {"R2", "100", "1000", "-2147483648"})}));
}

// The split scales the points of the arcs and nodes it keeps once; the digits lost are told as
// they were when the points were scaled at each read: at every read, with the reference read, and
// for an arc whose point cannot be scaled, for the points before it.
TEST_F(EaSession, PointsKeptByTheSplitTellTheirLostDigitsAtEachRead) {
  eafixture::WriteTemp("LOT001V1.PAR",
                       {eafixture::Par("A1", {"+1.001;+1.;", "+2.;+2.;", "+3.005;+3.;"}),
                        eafixture::Par("A2", {"+4.001;+4.;", "+21474836.48;+0.;", "+5.;+5.;"})});
  eafixture::WriteTemp("LOT001V1.PNO", {eafixture::Pno("N1", "+1.234;+2.;")});
  std::vector<std::string> seen;
  for (const std::string arc : {"A1", "A1", "A2"}) {
    const std::string reference = Ref(arc, "PAR");
    std::string file;
    EaTempHandle temp = 0;
    ASSERT_EQ(EaTempFile(reference, file, temp), 0) << file;
    GeomArc read;
    const int result = EaTempFindArc(temp, reference, read);
    std::string points = arc + " " + std::to_string(result);
    for (const FedPoint& p : {read.start, read.end})
      if (result == 0) points += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    seen.push_back(points);
  }
  std::string file;
  EaTempHandle temp = 0;
  ASSERT_EQ(EaTempFile(Ref("N1", "PNO"), file, temp), 0) << file;
  FedPoint node;
  int dimension = 0;
  ASSERT_EQ(EaTempReadNode(temp, Ref("N1", "PNO"), kEaTextNode, node, dimension), 0);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"A1 0 100,100 300,300", "A1 0 100,100 300,300", "A2 2"}));
  EXPECT_EQ(node.x, 123);
  EXPECT_EQ(node.y, 200);
  EXPECT_EQ(dimension, 2);
  const std::string a1 = Ref("A1", "PAR");
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          Line("ER", 330, {a1, "100", "100", "-2147483648"}),
                          Line("ER", 330, {a1, "300", "300", "-2147483648"}),
                          Line("ER", 330, {a1, "100", "100", "-2147483648"}),
                          Line("ER", 330, {a1, "300", "300", "-2147483648"}),
                          Line("ER", 330, {Ref("A2", "PAR"), "400", "400", "-2147483648"}),
                          Line("ER", 330, {Ref("N1", "PNO"), "123", "200", "-2147483648"}),
                      }));
}

class EaWriteNoted : public EaSession {
 protected:
  void SetUp() override { Start(true); }
};

TEST_F(EaWriteNoted, LostDigitsGiveOneNoticePerKindOfPoint) {
  FedPoint p;
  int dimension = 0;
  for (int kind : {kEaArcPoint, kEaArcPoint, kEaTextNode, kEaSymbolNode, kEaTextNode})
    ASSERT_EQ(EaScalePoint("R", "+1.001;+1.;", kind, p, dimension), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{Line("NT", 1), Line("NT", 3), Line("NT", 2)}));
}

}  // namespace

}  // namespace eascale_test
}  // namespace
