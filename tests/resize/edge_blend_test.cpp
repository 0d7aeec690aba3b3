// The edge post stages: which frame lines are written, with which coverage,
// and the rounding of the two blends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tz_fma.h"
#include "frame/dispatch.h"
#include "resize_test_support.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "tz_test_builds.h"

namespace {

using StageFn = decltype(&tz_base::ResizeEdgeBlendDst_U8_1ch);
const StageFn kToDst[] = TZ_EACH_BUILD_OF(ResizeEdgeBlendDst_U8_1ch);
const StageFn kToZero[] = TZ_EACH_BUILD_OF(ResizeEdgeBlendZero_U8_1ch);
using EntryFn = decltype(&tz_base::Resize_U8);
const EntryFn kEntries[] = TZ_EACH_BUILD_OF(Resize_U8);

class EdgeBlend : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  int build() const { return GetParam(); }
};

struct Bounds {
  double left, right, top, bottom;
};

// The stage written plainly: coverages from the bounds' fractional parts,
// blends in single precision (BuildAvx2's toward the destination fused),
// stored with 0.5000001 in double.
uint8_t Store(float t) {
  const int v = static_cast<int>(static_cast<double>(t) + 0.5000001);
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
uint8_t ModelBlend(bool toZero, uint8_t e, uint8_t p, double cov, bool fused) {
  const float c = static_cast<float>(cov);
  if (toZero) return Store(static_cast<float>(e) * c);
  const float d = static_cast<float>(e) - static_cast<float>(p);
  if (fused) return Store(tztest::Fma(d, c, static_cast<float>(p)));
  const float m = d * c;
  return Store(static_cast<float>(p) + m);
}
double Frac(double v) { return v - std::trunc(v); }

void Model(std::vector<uint8_t>& canvas, int step, int x0, int y0, int w, int h, Bounds b,
           bool toZero, bool fused) {
  const double top = Frac(b.top) > 1e-10 ? 1 - Frac(b.top) : 0;
  const double left = Frac(b.left) > 1e-10 ? 1 - Frac(b.left) : 0;
  const double bottom = Frac(b.bottom) + 1e-10 < 1 ? Frac(b.bottom) : 0;
  const double right = Frac(b.right) + 1e-10 < 1 ? Frac(b.right) : 0;
  struct Put {
    int fx, fy, ex, ey;
    double c;
  };
  std::vector<Put> order;
  if (top != 0) {
    for (int x = 0; x < w; ++x) order.push_back({x, -1, x, 0, top});
    if (left != 0) order.push_back({-1, -1, 0, 0, left * top});
    if (right != 0) order.push_back({w, -1, w - 1, 0, top * right});
  }
  if (bottom != 0) {
    for (int x = 0; x < w; ++x) order.push_back({x, h, x, h - 1, bottom});
    if (left != 0) order.push_back({-1, h, 0, h - 1, bottom * left});
    if (right != 0) order.push_back({w, h, w - 1, h - 1, bottom * right});
  }
  if (left != 0)
    for (int y = 0; y < h; ++y) order.push_back({-1, y, 0, y, left});
  if (right != 0)
    for (int y = 0; y < h; ++y) order.push_back({w, y, w - 1, y, right});
  for (const Put& q : order) {
    const size_t f = static_cast<size_t>((y0 + q.fy) * step + x0 + q.fx);
    const size_t e = static_cast<size_t>((y0 + q.ey) * step + x0 + q.ex);

    canvas[f] = ModelBlend(toZero, canvas[e], canvas[f], q.c, fused);
  }
}

TEST_P(EdgeBlend, FrameFollowsTheBounds) {
  const Bounds cases[] = {
      {10, 30, 5, 20},              // whole numbers: nothing written
      {10.25, 30, 5, 20},           // left line, coverage 0.75
      {10 + 1e-11, 30, 5, 20},      // counted into the rectangle
      {10, 30, 5, 20 + 1e-11},      // a bottom line of tiny coverage
      {10, 30, 5, 20.99999999995},  // counted into the rectangle
      {10.25, 30.5, 4.5, 20.75},    // every side and corner
      {10, 30.4, 4.5, 20},          // top line, no left line
      {10.25, 12.5, 4.5, 6.3},      // one pixel wide and high
      {0.6, 63.2, 0.1, 47.9},       // frame on the canvas edge
  };
  const int W = 64, H = 48;
  const bool fused = build() == tztest::kAvx2;
  for (bool toZero : {false, true})
    for (const Bounds& b : cases) {
      const StageFn stage = toZero ? kToZero[build()] : kToDst[build()];
      SCOPED_TRACE(testing::Message() << b.left << " " << b.right << " " << b.top << " " << b.bottom
                                      << (toZero ? " zero" : " dst"));
      const int x0 = static_cast<int>(std::ceil(b.left - 1e-10)),
                x1 = static_cast<int>(std::floor(b.right + 1e-10));
      const int y0 = static_cast<int>(std::ceil(b.top - 1e-10)),
                y1 = static_cast<int>(std::floor(b.bottom + 1e-10));
      std::vector<uint8_t> canvas(W * H);
      for (int i = 0; i < W * H; ++i) canvas[i] = static_cast<uint8_t>(i * 89 + 7);
      std::vector<uint8_t> want = canvas;
      Model(want, W, x0, y0, x1 - x0, y1 - y0, b, toZero, fused);
      stage(canvas.data() + y0 * W + x0, W, x1 - x0, y1 - y0, b.left, b.right, b.top, b.bottom);
      EXPECT_EQ(canvas, want);

      // Rows stored bottom-up: the line above the rectangle lies at higher
      // addresses, and the values are those of the top-down image.
      std::vector<uint8_t> flipped(W * H);
      for (int i = 0; i < W * H; ++i)
        flipped[(H - 1 - i / W) * W + i % W] = static_cast<uint8_t>(i * 89 + 7);
      stage(flipped.data() + (H - 1 - y0) * W + x0, -W, x1 - x0, y1 - y0, b.left, b.right, b.top,
            b.bottom);
      for (int y = 0; y < H; ++y)
        ASSERT_EQ(std::memcmp(&flipped[(H - 1 - y) * W], &want[y * W], W), 0) << "row " << y;
    }
}

// Long lines take the aligned vector steps, rows closer than the frame is
// wide take the pixel-by-pixel order; both give the model's bytes.
TEST_P(EdgeBlend, LongLinesAndOverlappingRowsMatchTheModel) {
  const struct {
    int step, width, height, offset;
  } shapes[] = {
      {5200, 5000, 3, 17}, {5200, 2500, 3, 3}, {600, 77, 5, 1}, {10, 30, 3, 12}, {-10, 30, 3, 40}};
  for (bool toZero : {false, true})
    for (const auto& sh : shapes) {
      SCOPED_TRACE(testing::Message() << sh.step << " " << sh.width << (toZero ? " zero" : " dst"));
      const int rows = sh.height + 2;
      const int span = std::abs(sh.step) * rows + sh.width + 64;
      std::vector<uint8_t> canvas(static_cast<size_t>(span));
      for (int i = 0; i < span; ++i) canvas[i] = static_cast<uint8_t>(i * 131 + 5);
      // The rectangle's first pixel, one row in from the canvas's first row
      // (or last, for the negative step).
      const int origin =
          sh.step > 0 ? sh.offset + sh.step + 1 : sh.offset + std::abs(sh.step) * (rows - 2) + 1;
      std::vector<uint8_t> want = canvas;
      const Bounds b = {1.3, 1.0 + sh.width + 0.6, 0.45, 1.0 + sh.height + 0.7};
      Model(want, sh.step, origin, 0, sh.width, sh.height, b, toZero, build() == tztest::kAvx2);
      const StageFn stage = toZero ? kToZero[build()] : kToDst[build()];
      stage(canvas.data() + origin, sh.step, sh.width, sh.height, b.left, b.right, b.top, b.bottom);
      EXPECT_EQ(canvas, want);
    }
}

// One top-line pixel p over its edge pixel e with coverage c.
uint8_t TopLine(StageFn stage, uint8_t p, uint8_t e, double c) {
  uint8_t img[2] = {p, e};
  stage(img + 1, 1, 1, 1, 0, 1, 1 - c, 1);
  return img[0];
}

TEST_P(EdgeBlend, BlendRounding) {
  const StageFn toDst = kToDst[build()], toZero = kToZero[build()];
  EXPECT_EQ(TopLine(toDst, 100, 200, 0.5), 150);
  EXPECT_EQ(TopLine(toDst, 100, 200, 0.505), 151);
  EXPECT_EQ(TopLine(toDst, 100, 200, 0.504), 150);
  EXPECT_EQ(TopLine(toZero, 123, 200, 0.25), 50);
  EXPECT_EQ(TopLine(toZero, 0, 255, 0.999), 255);
  // Two roundings land on 1.5, the fused one just below it.
  EXPECT_EQ(TopLine(toDst, 10, 0, 0.85), build() == tztest::kAvx2 ? 1 : 2);
}

TEST_P(EdgeBlend, CornerCoverageIsTheProductOfItsSides) {
  // top 0.5, left 0.75: the corner gets 0.375 of its edge pixel.
  uint8_t img[3 * 3] = {};
  img[4] = 200;
  kToZero[build()](img + 4, 3, 1, 1, 0.25, 2, 0.5, 2);
  EXPECT_EQ(img[0], 75);   // corner
  EXPECT_EQ(img[1], 100);  // top line
  EXPECT_EQ(img[3], 150);  // left line
  EXPECT_EQ(img[2], 0);
  EXPECT_EQ(img[5], 0);
}

// Where a bound's fractional part lies within half a unit in the last place
// of 1e-10 (left) or of 1 - 1e-10 (right), the entry's rounding already puts
// the partly covered column into the rectangle; the stage then writes no
// line, in particular not the column beyond, which here lies outside dstRoi.
TEST_P(EdgeBlend, SidesAgreeWithTheRectanglesRounding) {
  const int32_t k = 1 << 19;  // the unit in the last place is 2^-33, about 1.16e-10
  const int32_t W = k + 16, H = 4;
  std::vector<uint8_t> dst(static_cast<size_t>(W) * H, 0x33);
  std::vector<uint8_t> src(8 * 4, 200);
  const uint32_t modes[] = {InterpLinear | InterpFlagEdgeBlendDst,
                            InterpNearest | InterpFlagEdgeBlendZero};
  for (uint32_t interp : modes) {
    for (int side = 0; side < 2; ++side) {
      // Left: dstLeft = k + 2^-33 (fraction above 1e-10, yet k + 2^-33 - 1e-10
      // rounds to k). Right: dstRight = k + 8 - 2^-33.
      const double shift = side == 0 ? k + std::ldexp(1.0, -33) : k - std::ldexp(1.0, -33);
      const ImageRect dstRoi = {k, 0, 8, 4};
      int32_t size = 0;
      ASSERT_EQ(ResizeWorkSize({0, 0, 8, 4}, dstRoi, 1, interp, &size), StatusOk);
      std::vector<uint8_t> buffer(static_cast<size_t>(size));
      std::fill(dst.begin(), dst.end(), 0x33);
      ASSERT_EQ(kEntries[build()](src.data(), {8, 4}, 8, {0, 0, 8, 4}, dst.data(), W, dstRoi, 1, 1,
                                  shift, 0, interp, buffer.data()),
                StatusOk);
      for (int y = 0; y < H; ++y) {
        EXPECT_EQ(dst[static_cast<size_t>(y) * W + k - 1], 0x33)
            << "column before dstRoi, row " << y;
        EXPECT_EQ(dst[static_cast<size_t>(y) * W + k + 8], 0x33)
            << "column after dstRoi, row " << y;
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dst[static_cast<size_t>(y) * W + k + x], 200);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, EdgeBlend, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
