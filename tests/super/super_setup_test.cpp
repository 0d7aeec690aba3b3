// The footprint that the mode-8 branch works out for a destination
// rectangle: first column and row, replicas past each edge, columns read,
// first shares and the choice between the fractional and whole-ratio
// kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "resize/super/super.h"
#include "tz_test_builds.h"

namespace {

using SetupFn = decltype(&tz_base::ResizeSuperSetup);
const std::vector<SetupFn> kSetups = TZ_EACH_BUILD_OF(ResizeSuperSetup);

class SuperSetup : public ::testing::TestWithParam<int> {
 protected:
  // One axis along x: the rows are a plain 1 x 1 call on a tall image.
  ResizeSuperGeometry Columns(int32_t srcW, int32_t dstWidth, double xRatio, double x0) const {
    return kSetups[GetParam()]({srcW, 1000}, 0, 0, dstWidth, 1, xRatio, 1.0, x0, 0.0);
  }
  ResizeSuperGeometry Rows(int32_t srcH, int32_t dstHeight, double yRatio, double y0) const {
    return kSetups[GetParam()]({1000, srcH}, 0, 0, 1, dstHeight, 1.0, yRatio, 0.0, y0);
  }
};

TEST_P(SuperSetup, WholeRatiosWithinTheTolerance) {
  const ImageSize size{100, 100};
  EXPECT_TRUE(kSetups[GetParam()](size, 0, 0, 10, 10, 2.00000005, 3.0, 4.0, 0.0).integerRatio);
  EXPECT_FALSE(kSetups[GetParam()](size, 0, 0, 10, 10, 2.0000002, 3.0, 4.0, 0.0).integerRatio);
  EXPECT_FALSE(kSetups[GetParam()](size, 0, 0, 10, 10, 2.99999999, 3.0, 4.0, 0.0).integerRatio);
}

TEST_P(SuperSetup, FirstColumnAndItsShare) {
  ResizeSuperGeometry g = Columns(100, 10, 1.5, 2.25);
  EXPECT_EQ(g.xStart, 2);
  EXPECT_EQ(g.leftRepl, 0);
  EXPECT_EQ(g.firstCol, 2);
  EXPECT_DOUBLE_EQ(g.xFirstCover, 0.75);
  EXPECT_FALSE(g.integerRatio);

  // Within 1e-10 below a whole column: the footprint starts on it.
  g = Columns(100, 10, 1.5, 3.99999999995);
  EXPECT_EQ(g.xStart, 4);
  EXPECT_LE(g.xFirstCover, 1e-10);

  // 5e-8 below a whole column, by a fractional ratio: that sliver is the
  // first share.
  g = Columns(100, 10, 1.5, 4 - 5e-8);
  EXPECT_EQ(g.xStart, 3);
  EXPECT_NEAR(g.xFirstCover, 5e-8, 1e-15);

  g = Columns(100, 10, 1.5, -0.25);
  EXPECT_EQ(g.xStart, -1);
  EXPECT_EQ(g.leftRepl, 1);
  EXPECT_EQ(g.firstCol, 0);
  EXPECT_DOUBLE_EQ(g.xFirstCover, 0.25);
}

TEST_P(SuperSetup, EndsReplicasAndColumnsRead) {
  ResizeSuperGeometry g = Columns(100, 10, 2.0, -1.5);
  EXPECT_EQ(g.xStart, -2);
  EXPECT_EQ(g.leftRepl, 2);
  EXPECT_EQ(g.xEnd, 19);
  EXPECT_EQ(g.rightRepl, 0);
  EXPECT_EQ(g.srcCols, 21);

  g = Columns(10, 2, 3.0, 6.0);
  EXPECT_TRUE(g.integerRatio);
  EXPECT_EQ(g.xEnd, 12);
  EXPECT_EQ(g.rightRepl, 2);
  EXPECT_EQ(g.srcCols, 4);
  EXPECT_EQ(g.firstCol, 6);

  g = Rows(4, 3, 1.5, 0.0);
  EXPECT_EQ(g.yEnd, 5);
  EXPECT_EQ(g.bottomRepl, 1);

  // A right edge 5e-11 above a whole column does not claim the next one.
  g = Columns(100, 4, 3.0000000000125, 0.0);
  EXPECT_EQ(g.xEnd, 12);
}

// Regression: a whole negative origin started one column early, so that
// [10, 20, 30, 40] at factor 0.5 and shift 0.5 averaged to [10, 15, 35].
TEST_P(SuperSetup, WholeNegativeOriginStartsOnIt) {
  const ResizeSuperGeometry g = Columns(4, 3, 2.0, -1.0);
  EXPECT_EQ(g.xStart, -1);
  EXPECT_EQ(g.leftRepl, 1);
  EXPECT_EQ(g.xFirstCover, 0.0);
  EXPECT_TRUE(g.integerRatio);
  const ResizeSuperGeometry h = Columns(100, 3, 2.0, -2.0);
  EXPECT_EQ(h.xStart, -2);
  EXPECT_EQ(h.leftRepl, 2);
}

// Regression: a footprint beginning under 1e-7 before a column's far edge
// took the whole-ratio path with that sliver counted as a whole column.
TEST_P(SuperSetup, WholeRatioPathStartsAfterASliver) {
  const ResizeSuperGeometry g = Columns(6, 2, 2.0, 1.99999995);
  EXPECT_TRUE(g.integerRatio);
  EXPECT_EQ(g.xStart, 2);
  EXPECT_EQ(g.firstCol, 2);
  EXPECT_EQ(g.xFirstCover, 0.0);
  const ResizeSuperGeometry r = Rows(6, 2, 2.0, 1.99999995);
  EXPECT_EQ(r.yStart, 2);
  EXPECT_EQ(r.firstRow, 2);
}

// Regression: the replica rows were counted from the footprint's 1e-10 end,
// one more than the whole-ratio kernel reads for a factor of 1 - 5e-8 on
// 1000 rows (so its last row copied row 998).
TEST_P(SuperSetup, ReplicaRowsCountTheRowsRead) {
  const double ratio = 1.0 / (1.0 - 5e-8);
  ResizeSuperGeometry g = Rows(1000, 1000, ratio, 0.0);
  EXPECT_TRUE(g.integerRatio);
  EXPECT_EQ(g.yEnd, 1001);
  EXPECT_EQ(g.bottomRepl, 0);
  // The same on the fractional path: a last share at or below 1e-7 is not a
  // row the walk reads.
  g = kSetups[GetParam()]({1000, 5}, 0, 0, 1, 2, 1.5, 3.00000004, 0.0, 0.0);
  EXPECT_FALSE(g.integerRatio);
  EXPECT_EQ(g.bottomRepl, 1);
}

// Regression: an origin less than 1e-10 past a whole row gave a first share
// just above 1e-10, one slot the footprint does not have.
TEST_P(SuperSetup, StartPastTheOriginHasNoFirstShare) {
  for (double below : {1e-10, 9e-11, 5e-11, 1e-11}) {
    const ResizeSuperGeometry g = Rows(10, 1, 5.0, 6.0 - below);
    if (g.yStart == 6) {
      EXPECT_EQ(g.yFirstCover, 0.0) << below;
    } else {
      EXPECT_EQ(g.yStart, 5) << below;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperSetup, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return tztest::BuildName(i.param);
                         });

}  // namespace
