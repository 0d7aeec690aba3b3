// Resize_U8's checks in their fixed order, its fall-backs and routes, and
// the destination rectangle that the preparation derives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "tz_sparse_block.h"
#include "tz_test_builds.h"

namespace {

using EntryFn = decltype(&tz_base::Resize_U8);
using PrepareFn = decltype(&tz_base::ResizePrepare);
// Both tables are indexed by build number, the same number that is the test parameter. Tests of
// the whole call go through kEntries and look at status and bytes, while tests of the derived
// geometry go through kPrepares and read the filled parameters.
const EntryFn kEntries[] = TZ_EACH_BUILD_OF(Resize_U8);
const PrepareFn kPrepares[] = TZ_EACH_BUILD_OF(ResizePrepare);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ResizeEntry : public ::testing::TestWithParam<int> {
 protected:
  // A skip in SetUp keeps the test body from running, so no function built for instructions the
  // processor lacks is ever called.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  EntryFn entry() const { return kEntries[GetParam()]; }
  PrepareFn prepare() const { return kPrepares[GetParam()]; }
};

// A 16x16 source onto a 32x32 destination unless a case says otherwise.
struct Call {
  // The flags replace a pointer with null when the call is made, because the buffers themselves
  // belong to the test and not to the table.
  bool nullSrc = false, nullDst = false, nullBuffer = false;
  ImageSize srcSize{16, 16};
  ImageRect srcRoi{0, 0, 16, 16};
  ImageRect dstRoi{0, 0, 32, 32};
  double xFactor = 2, yFactor = 2, xShift = 0, yShift = 0;
  uint32_t interpolation = InterpLinear;
};

struct StatusCase {
  const char* what;
  Call call;
  PrimStatus status;
};

// Each case edits a fresh default call, so it states only what differs. The parameter is a plain
// function pointer, so the lambdas cannot capture.
Call With(void (*edit)(Call&)) {
  Call c;
  edit(c);
  return c;
}

const StatusCase kStatusCases[] = {
    {"null source before every other check", With([](Call& c) {
       // Several faults are set at once so that the status shows which check comes first: here the
       // pointer check beats size, factor and mode.
       c.nullSrc = true;
       c.srcSize = {0, 0};
       c.xFactor = 0;
       c.interpolation = 3;
     }),
     StatusNullPointer},
    {"null destination", With([](Call& c) {
       c.nullDst = true;
       c.srcRoi.x = -1;
     }),
     StatusNullPointer},
    {"null buffer", With([](Call& c) {
       c.nullBuffer = true;
       c.interpolation = 0xFFFFFFFFu;
     }),
     StatusNullPointer},
    {"source width 0", With([](Call& c) {
       // A bad size is reported ahead of the negative factor.
       c.srcSize.width = 0;
       c.xFactor = -1;
     }),
     StatusBadSize},
    {"source height 0", With([](Call& c) { c.srcSize.height = 0; }), StatusBadSize},
    {"source region x -1", With([](Call& c) {
       c.srcRoi.x = -1;
       c.interpolation = 3;
     }),
     StatusBadSize},
    {"source region y -1", With([](Call& c) { c.srcRoi.y = -1; }), StatusBadSize},
    {"source region width 0", With([](Call& c) { c.srcRoi.width = 0; }), StatusBadSize},
    {"source region height 0", With([](Call& c) { c.srcRoi.height = 0; }), StatusBadSize},
    {"destination region x -1", With([](Call& c) { c.dstRoi.x = -1; }), StatusBadSize},
    {"destination region y -1", With([](Call& c) { c.dstRoi.y = -1; }), StatusBadSize},
    {"destination region width 0", With([](Call& c) { c.dstRoi.width = 0; }), StatusBadSize},
    {"destination region height 0", With([](Call& c) {
       // The last of the size checks still comes before the factor check.
       c.dstRoi.height = 0;
       c.yFactor = 0;
     }),
     StatusBadSize},
    {"factor 0 before mode 3", With([](Call& c) {
       // The factor check comes before the check of the interpolation mode.
       c.xFactor = 0;
       c.interpolation = 3;
     }),
     StatusBadFactor},
    {"negative y factor", With([](Call& c) { c.yFactor = -2; }), StatusBadFactor},
    {"NaN factor", With([](Call& c) { c.xFactor = kNaN; }), StatusBadFactor},
    {"infinite factor", With([](Call& c) { c.yFactor = kInf; }), StatusBadFactor},
    {"NaN shift", With([](Call& c) { c.xShift = kNaN; }), StatusBadFactor},
    {"infinite shift", With([](Call& c) { c.yShift = -kInf; }), StatusBadFactor},
    {"ratio beyond the double range", With([](Call& c) {
       // The factor is positive and finite, but its reciprocal 1e310 exceeds the largest double,
       // about 1.8e308. The shift puts both bounds at 3.5, the centre of column 3, so the
       // destination is not empty by the centre rule.
       c.xFactor = 1e-310;
       c.xShift = 3.5;
     }),
     StatusBadFactor},
    {"offset beyond the double range", With([](Call& c) {
       // Here the ratio 1e308 is still finite, but the offset 5.5 / 1e-308 is not.
       c.srcSize = {1, 16};
       c.srcRoi = {0, 0, 1, 16};
       c.xFactor = 1e-308;
       c.xShift = 5.5;
     }),
     StatusBadFactor},
    {"mode 3", With([](Call& c) { c.interpolation = 3; }), StatusBadInterpolation},
    {"mode 0", With([](Call& c) { c.interpolation = 0; }), StatusBadInterpolation},
    {"mode 9", With([](Call& c) { c.interpolation = 9; }), StatusBadInterpolation},
    {"mode 17", With([](Call& c) { c.interpolation = 17; }), StatusBadInterpolation},
    {"both edge flags", With([](Call& c) {
       c.interpolation = InterpLinear | InterpFlagEdgeBlendDst | InterpFlagEdgeBlendZero;
     }),
     StatusBadInterpolation},
    {"edge flag with separable", With([](Call& c) {
       c.interpolation = InterpLinear | InterpFlagEdgeBlendZero | InterpFlagSeparable;
     }),
     StatusBadInterpolation},
    {"all three flags", With([](Call& c) { c.interpolation = InterpLinear | 0xE0000000u; }),
     StatusBadInterpolation},
    {"two flags before the super-sampling factor limit", With([](Call& c) {
       // The default factor 2 would itself be refused for super-sampling, so this status shows
       // that the flags are checked first.
       c.interpolation = InterpSuperSample | InterpFlagEdgeBlendDst | InterpFlagSeparable;
     }),
     StatusBadInterpolation},
    {"super-sampling enlarging", With([](Call& c) {
       // One axis just above 1 is enough for a refusal, even though the other reduces.
       c.interpolation = InterpSuperSample;
       c.xFactor = 1.0000001;
       c.yFactor = 0.5;
     }),
     StatusBadFactor},
    {"super-sampling before the region's origin", With([](Call& c) {
       // The default factor 2 is refused for this mode before the origin is compared with the
       // source width.
       c.interpolation = InterpSuperSample;
       c.srcRoi.x = 16;
     }),
     StatusBadFactor},
    {"region origin at the source width", With([](Call& c) { c.srcRoi.x = 16; }),
     StatusNoIntersection},
    {"region origin below the source", With([](Call& c) {
       // Both regions are out of range, and the source side decides the status.
       c.srcRoi.y = 40;
       c.dstRoi.x = 500;
     }),
     StatusNoIntersection},
    {"destination region out of reach", With([](Call& c) {
       // The image covers columns 0 to 31, so a region starting at column 40 gets nothing.
       c.dstRoi = {40, 0, 8, 8};
     }),
     StatusNoOperation},
    {"shift beyond the int32 range", With([](Call& c) { c.xShift = 1e20; }), StatusNoOperation},
    {"shift far below zero", With([](Call& c) { c.yShift = -1e300; }), StatusNoOperation},
    {"huge factor", With([](Call& c) {
       // The region's origin is scaled too, so its left bound is 1 * 1e300. With the origin at 0
       // the left bound would stay at 0 and the destination would be reached.
       c.xFactor = 1e300;
       c.srcRoi.x = 1;
     }),
     StatusNoOperation},
    {"bound just past 2^31", With([](Call& c) {
       // The left bound is exactly 2^31, one more than an int32_t can hold.
       c.xFactor = 1;
       c.xShift = 2147483648.0;
     }),
     StatusNoOperation},
    {"destination region end past 2^31", With([](Call& c) {
       // The region ends at 2147484600, past INT32_MAX, while the image stops at column 32.
       c.dstRoi = {2147483600, 0, 1000, 8};
     }),
     StatusNoOperation},
    // Modes whose kernels the library does not hold are refused, and the
    // fall-backs decide by the effective mode.
    {"cubic", With([](Call& c) { c.interpolation = InterpCubicCatmullRom; }), StatusOk},
    {"six-tap", With([](Call& c) { c.interpolation = InterpLanczos3; }), StatusOk},
    {"super-sampling", With([](Call& c) {
       c.interpolation = InterpSuperSample;
       c.xFactor = c.yFactor = 0.5;
     }),
     StatusOk},
    {"separable super-sampling runs the main driver", With([](Call& c) {
       // The flag is not an error for this mode: the call does its work and reports a warning
       // instead of StatusOk.
       c.interpolation = InterpSuperSample | InterpFlagSeparable;
       c.xFactor = c.yFactor = 0.5;
     }),
     StatusFlagIgnored},
    {"separable linear runs the separable path",
     With([](Call& c) { c.interpolation = InterpLinear | InterpFlagSeparable; }), StatusOk},
    {"six-tap falling back to linear", With([](Call& c) {
       // A source 3 pixels wide is too narrow for six taps. The change of mode is silent, as the
       // status stays StatusOk.
       c.interpolation = InterpLanczos3;
       c.srcSize = {3, 16};
       c.srcRoi = {0, 0, 3, 16};
     }),
     StatusOk},
    {"cubic falling back to linear", With([](Call& c) {
       c.interpolation = InterpCubicCatmullRom;
       c.srcSize = {16, 3};
       c.srcRoi = {0, 0, 16, 3};
     }),
     StatusOk},
    {"separable nearest runs the main driver",
     With([](Call& c) { c.interpolation = InterpNearest | InterpFlagSeparable; }),
     StatusFlagIgnored},
    {"linear", Call{}, StatusOk},
    {"linear with an edge flag",
     With([](Call& c) { c.interpolation = InterpLinear | InterpFlagEdgeBlendZero; }), StatusOk},
    {"nearest", With([](Call& c) { c.interpolation = InterpNearest; }), StatusOk},
};

TEST_P(ResizeEntry, StatusMatrixInFixedOrder) {
  std::vector<uint8_t> src(64 * 64, 7);
  for (const StatusCase& sc : kStatusCases) {
    SCOPED_TRACE(sc.what);
    const Call& c = sc.call;
    // The destination and buffer are filled afresh for each case, so what one case writes cannot
    // be blamed on the next.
    std::vector<uint8_t> dst(64 * 64, 0xEE);
    std::vector<uint8_t> buffer(1 << 16, 0xBB);
    const PrimStatus st =
        entry()(c.nullSrc ? nullptr : src.data(), c.srcSize, 64, c.srcRoi,
                c.nullDst ? nullptr : dst.data(), 64, c.dstRoi, c.xFactor, c.yFactor, c.xShift,
                c.yShift, c.interpolation, c.nullBuffer ? nullptr : buffer.data());
    EXPECT_EQ(st, sc.status);
    // Refusals and warnings before a driver runs leave both untouched.
    if (st != StatusOk && st != StatusFlagIgnored) {
      // The work buffer is compared as well, so a refused call may not even have begun to build
      // its tables.
      EXPECT_EQ(dst, std::vector<uint8_t>(64 * 64, 0xEE));
      EXPECT_EQ(buffer, std::vector<uint8_t>(1 << 16, 0xBB));
    }
  }
}

// The dispatcher reaches the baseline entry with every argument unchanged.
TEST(ResizeDispatch, ForwardsToTheBaselineEntry) {
  // Both outputs start from the same fill, so pixels that neither call writes compare equal too.
  std::vector<uint8_t> src(16 * 16), a(32 * 32, 1), b(32 * 32, 1), buffer(8192);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37);
  EXPECT_EQ(Resize_U8(src.data(), {16, 16}, 16, {0, 0, 16, 16}, a.data(), 32, {0, 0, 32, 32}, 2, 2,
                      0, 0, InterpLinear, buffer.data()),
            StatusOk);
  EXPECT_EQ(tz_base::Resize_U8(src.data(), {16, 16}, 16, {0, 0, 16, 16}, b.data(), 32,
                               {0, 0, 32, 32}, 2, 2, 0, 0, InterpLinear, buffer.data()),
            StatusOk);
  EXPECT_EQ(a, b);
  // A refused call shows that the status also comes back through the dispatcher.
  EXPECT_EQ(Resize_U8(nullptr, {16, 16}, 16, {0, 0, 16, 16}, a.data(), 32, {0, 0, 32, 32}, 2, 2, 0,
                      0, InterpLinear, buffer.data()),
            StatusNullPointer);
}

// The separable flag ignored with nearest: the main driver's result, with
// the warning ORed in. A fall-back to linear writes what linear writes.
TEST_P(ResizeEntry, IgnoredFlagAndFallbacksWriteTheMainDriversResult) {
  std::vector<uint8_t> src(8 * 8);
  // As 53 is odd, the 64 source bytes all differ, so picking a wrong pixel changes the output.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 53 + 11);
  std::vector<uint8_t> buffer(1 << 14);
  // The step stays 8 for every size, so a narrower source is the left part of the same image. The
  // factors 20 / width and 20 / height make it fill the 20x20 destination.
  const auto run = [&](ImageSize size, uint32_t interp, PrimStatus expected) {
    std::vector<uint8_t> dst(20 * 20, 0);
    EXPECT_EQ(
        entry()(src.data(), size, 8, {0, 0, size.width, size.height}, dst.data(), 20,
                {0, 0, 20, 20}, 20.0 / size.width, 20.0 / size.height, 0, 0, interp, buffer.data()),
        expected);
    return dst;
  };
  // The status is checked inside run, once with the warning and once without, and here the two
  // images must match.
  EXPECT_EQ(run({8, 8}, InterpNearest | InterpFlagSeparable, StatusFlagIgnored),
            run({8, 8}, InterpNearest, StatusOk));
  // One case is short in width and the other in height, so each axis alone is seen to cause the
  // fall-back.
  EXPECT_EQ(run({3, 8}, InterpLanczos3, StatusOk), run({3, 8}, InterpLinear, StatusOk));
  EXPECT_EQ(run({8, 3}, InterpCubicBSpline, StatusOk), run({8, 3}, InterpLinear, StatusOk));
}

// The source region is kept next to the parameters because the preparation clips it in place.
struct PrepareResult {
  PrimStatus status;
  ResizeParams p;
  ImageRect srcRoi;
};

PrepareResult Prepare(PrepareFn fn, ImageSize size, ImageRect srcRoi, ImageRect dstRoi, double xf,
                      double yf, double xs, double ys, uint32_t interp) {
  // One byte serves as source, destination and work buffer. It only has to be non-null, so this
  // helper suits the preparation alone and not a call that touches pixels.
  uint8_t byte = 0;
  PrepareResult r{};
  r.srcRoi = srcRoi;
  r.status = fn(&byte, size, &r.srcRoi, &byte, dstRoi, xf, yf, xs, ys, interp, &byte, &r.p);
  return r;
}

TEST_P(ResizeEntry, IdentityCoversTheWholeImage) {
  const PrepareResult r =
      Prepare(prepare(), {37, 21}, {0, 0, 37, 21}, {0, 0, 37, 21}, 1, 1, 0, 0, InterpLinear);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.p.dstX, 0);
  EXPECT_EQ(r.p.dstY, 0);
  EXPECT_EQ(r.p.dstWidth, 37);
  EXPECT_EQ(r.p.dstHeight, 21);
  EXPECT_EQ(r.p.xRatio, 1.0);
  EXPECT_EQ(r.p.xOffset, 0.0);
  // The norm is 0 for linear; the super-sampling case further down expects a non-zero one.
  EXPECT_EQ(r.p.norm, 0.0);
  EXPECT_EQ(r.p.mode, 2);
  // ORing the three fields checks with one comparison that each of them is 0.
  EXPECT_EQ(r.p.edgeBlendDst | r.p.edgeBlendZero | r.p.separable, 0u);
}

TEST_P(ResizeEntry, CentreOnABoundIsInsideButNotWhollyCovered) {
  // dstRight = 2.5: centre rounding keeps column 2, the edge flags drop it.
  PrepareResult r =
      Prepare(prepare(), {5, 4}, {0, 0, 5, 4}, {0, 0, 8, 4}, 0.5, 1, 0, 0, InterpLinear);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.p.dstRight, 2.5);
  // Columns 0, 1 and 2 are kept, as the centre of column 2 is 2.5 and a centre on the bound counts
  // as inside.
  EXPECT_EQ(r.p.dstWidth, 3);
  r = Prepare(prepare(), {5, 4}, {0, 0, 5, 4}, {0, 0, 8, 4}, 0.5, 1, 0, 0,
              InterpLinear | InterpFlagEdgeBlendDst);
  ASSERT_EQ(r.status, StatusOk);
  // Column 2 spans 2 to 3 and reaches past 2.5, so only columns 0 and 1 are wholly covered.
  EXPECT_EQ(r.p.dstWidth, 2);
  EXPECT_NE(r.p.edgeBlendDst, 0u);
  // dstLeft = 0.5: column 0's centre lies on it.
  r = Prepare(prepare(), {5, 4}, {0, 0, 5, 4}, {0, 0, 8, 4}, 1, 1, 0.5, 0, InterpLinear);
  EXPECT_EQ(r.p.dstLeft, 0.5);
  EXPECT_EQ(r.p.dstX, 0);
  r = Prepare(prepare(), {5, 4}, {0, 0, 5, 4}, {0, 0, 8, 4}, 1, 1, 0.5, 0,
              InterpLinear | InterpFlagEdgeBlendZero);
  // Column 0 begins before the bound 0.5, so the first wholly covered column is 1.
  EXPECT_EQ(r.p.dstX, 1);
  EXPECT_EQ(r.p.dstWidth, 4);  // columns 1 to 4, the last wholly inside 5.5
}

TEST_P(ResizeEntry, RegionPastTheEdgeIsClipped) {
  const PrepareResult r =
      Prepare(prepare(), {10, 10}, {6, 2, 100, 100}, {0, 0, 100, 100}, 2, 3, 0, 0, InterpLinear);
  ASSERT_EQ(r.status, StatusOk);
  // Only 10 - 6 = 4 columns and 10 - 2 = 8 rows of the region lie in the source, and the clipped
  // size is written back.
  EXPECT_EQ(r.srcRoi.width, 4);
  EXPECT_EQ(r.srcRoi.height, 8);
  // The bounds come from the clipped region: 6 * 2 = 12 to (6 + 4) * 2 = 20 across, and 2 * 3 = 6
  // to (2 + 8) * 3 = 30 down.
  EXPECT_EQ(r.p.dstLeft, 12.0);
  EXPECT_EQ(r.p.dstRight, 20.0);
  EXPECT_EQ(r.p.dstBottom, 30.0);
  EXPECT_EQ(r.p.dstX, 12);
  EXPECT_EQ(r.p.dstWidth, 8);
  EXPECT_EQ(r.p.dstY, 6);
  EXPECT_EQ(r.p.dstHeight, 24);
}

TEST_P(ResizeEntry, RatiosOffsetsAndNorm) {
  PrepareResult r = Prepare(prepare(), {10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, 1.0, 0.5, 0, 0,
                            InterpSuperSample);
  ASSERT_EQ(r.status, StatusOk);
  // The expected norm equals the product of the two factors, 1.0 * 0.5.
  EXPECT_EQ(r.p.norm, 0.5);
  EXPECT_EQ(r.p.mode, 8);
  r = Prepare(prepare(), {10, 10}, {0, 0, 10, 10}, {0, 0, 40, 40}, 4, 2.5, 3, -1, InterpLinear);
  ASSERT_EQ(r.status, StatusOk);
  // The ratio is the reciprocal of the factor, 1 / 4, and takes a destination step back to a
  // source step.
  EXPECT_EQ(r.p.xRatio, 0.25);
  EXPECT_EQ(r.p.yRatio, 0.4);
  // The offset is the negated shift divided by the factor, -3 / 4 across. Down the image the shift
  // -1 gives +0.4.
  EXPECT_EQ(r.p.xOffset, -0.75);
  EXPECT_EQ(r.p.yOffset, 0.0 - (-1.0 / 2.5));
}

TEST_P(ResizeEntry, FallbacksLookAtTheWholeSource) {
  // Six-tap becomes mode 4 on a side of 5 and mode 2 on a side of 3, and is kept at 6; cubic modes
  // are kept at 4 and become mode 2 at 3. The 2x2 region in a 100x100 source keeps six-tap, as the
  // source size decides. The last row shows that the effective mode holds no flag bits.
  struct {
    ImageSize size;
    ImageRect roi;
    uint32_t requested;
    int32_t effective;
  } const cases[] = {
      {{5, 100}, {0, 0, 5, 100}, InterpLanczos3, 4},
      {{3, 100}, {0, 0, 3, 100}, InterpLanczos3, 2},
      {{100, 3}, {0, 0, 100, 3}, InterpCubicCatmullRom, 2},
      {{100, 4}, {0, 0, 100, 4}, InterpCubicMitchellNetravali, 7},
      {{6, 6}, {0, 0, 6, 6}, InterpLanczos3, 16},
      {{1, 1}, {0, 0, 1, 1}, InterpNearest, 1},
      {{1, 1}, {0, 0, 1, 1}, InterpSuperSample, 8},
      {{100, 100}, {10, 10, 2, 2}, InterpLanczos3, 16},
      {{5, 100}, {0, 0, 5, 100}, InterpLanczos3 | InterpFlagSeparable, 4},
  };
  // At factor 0.5 the 1x1 source covers only 0 to 0.5, yet column 0 is kept because its centre
  // lies on the bound, so the status is still StatusOk.
  for (const auto& c : cases) {
    const PrepareResult r =
        Prepare(prepare(), c.size, c.roi, {0, 0, 50, 50}, 0.5, 0.5, 0, 0, c.requested);
    ASSERT_EQ(r.status, StatusOk);
    EXPECT_EQ(r.p.mode, c.effective)
        << c.size.width << "x" << c.size.height << " mode " << c.requested;
  }
}

// A destination region whose end passes 2^31 is summed without wrapping.
TEST_P(ResizeEntry, DestinationRegionEndFormedIn64Bits) {
  // The region's end is 2147484600, which would wrap to -2147482696 in 32 bits and leave an empty
  // rectangle. The image itself ends at 2147483616, which still fits.
  const PrepareResult r = Prepare(prepare(), {16, 16}, {0, 0, 16, 16}, {2147483600, 0, 1000, 16}, 1,
                                  1, 2147483600.0, 0, InterpLinear);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.p.dstX, 2147483600);
  EXPECT_EQ(r.p.dstWidth, 16);
  EXPECT_EQ(r.p.dstRight, 2147483616.0);
}

// With an edge flag the rectangle holds the wholly covered pixels and the
// post stage writes the partly covered frame around it, nothing beyond.
TEST_P(ResizeEntry, EdgeFlagWritesTheRectangleThenItsFrame) {
  // A constant source makes the interpolated value 100 everywhere, so the frame shows nothing but
  // coverage.
  std::vector<uint8_t> src(4 * 4, 100), buffer(1 << 14);
  std::vector<uint8_t> dst(8 * 8, 0xEE);
  // Bounds 0.25 .. 4.25 across and 0.5 .. 4.5 down.
  ASSERT_EQ(entry()(src.data(), {4, 4}, 4, {0, 0, 4, 4}, dst.data(), 8, {0, 0, 8, 8}, 1, 1, 0.25,
                    0.5, InterpLinear | InterpFlagEdgeBlendZero, buffer.data()),
            StatusOk);
  // Columns 0 and 4 are covered by 0.75 and 0.25, rows 0 and 4 by 0.5. The corners are thus 100 *
  // 0.75 * 0.5 = 37.5, stored as 38, and 12.5, stored as 13. The old 0xEE does not enter these
  // values, since this flag blends with zero.
  const uint8_t want[6][6] = {{38, 50, 50, 50, 13, 0xEE},    {75, 100, 100, 100, 25, 0xEE},
                              {75, 100, 100, 100, 25, 0xEE}, {75, 100, 100, 100, 25, 0xEE},
                              {38, 50, 50, 50, 13, 0xEE},    {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(dst[y * 8 + x], y < 6 && x < 6 ? want[y][x] : 0xEE) << x << "," << y;
}

// A source whose last pixel lies at offset INT32_MAX from its first (2^25
// rows of 64 bytes) resizes from its bottom-right corner; with one row more
// the call is refused with StatusBadSize and nothing is written, the edge
// frame of an edge flag included. Only the image's last rows are memory.
TEST_P(ResizeEntry, SourceOffsetsAtTheInt32EdgeRunAndOneRowMoreIsRefused) {
  // 2^25 rows of 64 bytes are 2^31 bytes, so the last pixel's offset is 2^31 - 1.
  constexpr int32_t kRowBytes = 64, kFits = 1 << 25, kCommitted = 12, kSide = 6, kDst = kSide + 3;
  // The cast comes before the product, which is 2^31 + 64 and would overflow a 32-bit int.
  tztest::SparseBlock image(size_t(kFits + 1) * kRowBytes);
  ASSERT_NE(image.data(), nullptr);
  // The committed rows are 2^25 - 11 to 2^25. The shorter image's region starts at row 2^25 - 6,
  // which leaves five readable rows above it for taps that reach outside the region.
  ASSERT_TRUE(
      image.Commit(size_t(kFits + 1 - kCommitted) * kRowBytes, size_t(kCommitted) * kRowBytes));
  uint8_t* const src = image.data();
  // The row counter is 64 bits wide because row * kRowBytes reaches 2^31 in the last row.
  for (int64_t row = kFits + 1 - kCommitted; row <= kFits; ++row)
    for (int32_t x = 0; x < kRowBytes; ++x) src[row * kRowBytes + x] = uint8_t(row * 13 + x * 7);
  for (uint32_t mode : {InterpNearest, InterpLinear, InterpCubicLagrange, InterpCubicCatmullRom})
    for (uint32_t flag : {0u, InterpFlagEdgeBlendZero})
      for (int32_t height : {kFits, kFits + 1}) {
        const bool fits = height == kFits;
        SCOPED_TRACE("mode " + std::to_string(mode) + (flag ? " edge flag" : "") +
                     (fits ? " last offset INT32_MAX" : " one row more"));
        // The corner region mapped one to one; with the edge flag half a
        // pixel off, so that a frame of partly covered pixels exists.
        const ImageRect roi{kRowBytes - kSide, height - kSide, kSide, kSide};
        // Together with the subtracted origin this places the region at 0 to 6, or at 1.5 to 7.5
        // with the flag. Then columns 2 to 6 are whole and columns 1 and 7 are half covered, all
        // within the 9 columns of the destination.
        const double shift = flag ? 1.5 : 0.0;
        int32_t size = 0;
        // The query takes the two regions but not the source size, so it succeeds even for the
        // height that the resize then refuses.
        ASSERT_EQ(ResizeWorkSize(roi, {0, 0, kDst, kDst}, 1, mode | flag, &size), StatusOk);
        tztest::Guarded work{size_t(size)}, dst{size_t(kDst * kDst)};
        std::fill(dst.data(), dst.data() + kDst * kDst, uint8_t(0x5A));
        const PrimStatus st =
            entry()(src, {kRowBytes, height}, kRowBytes, roi, dst.data(), kDst, {0, 0, kDst, kDst},
                    1.0, 1.0, shift - roi.x, shift - roi.y, mode | flag, work.data());
        // Checked before the branch, so a refused call is held to its buffer bounds as well.
        EXPECT_TRUE(work.Intact());
        EXPECT_TRUE(dst.Intact());
        if (!fits) {
          EXPECT_EQ(st, StatusBadSize);
          for (int32_t i = 0; i < kDst * kDst; ++i) ASSERT_EQ(dst.data()[i], 0x5A) << i;
          continue;
        }
        EXPECT_EQ(st, StatusOk);
        // With the flag only the status and the buffer bounds are checked, since the half-pixel
        // shift no longer gives plain source pixels.
        if (flag) continue;
        // The identity at whole coordinates: Lagrange and Catmull-Rom
        // interpolate, so every mode here gives the source pixel.
        for (int32_t y = 0; y < kSide; ++y)
          for (int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(dst.data()[y * kDst + x], src[int64_t(roi.y + y) * kRowBytes + roi.x + x])
                << x << "," << y;
      }
}

// The reported call: a 1048576 x 2100 source (step 1048576) whose region at
// rows 2060-2099 lies past 2^31 bytes. Every mode with tables refuses it
// before reading or writing a byte (none of the image is memory).
TEST_P(ResizeEntry, SourceRowsPastTwoGigabytesAreRefusedInEveryMode) {
  // 2^20 * 2100 is 2202009600 bytes, while 2^31 bytes end after row 2047, so the whole region from
  // row 2060 on lies beyond.
  constexpr int32_t kWidth = 1 << 20, kHeight = 2100;
  // No part is committed, so reading even one source pixel would fault rather than pass unnoticed.
  tztest::SparseBlock image(size_t(kWidth) * kHeight);
  ASSERT_NE(image.data(), nullptr);
  const ImageRect roi{kWidth - 40, kHeight - 40, 40, 40};
  for (uint32_t mode : {InterpNearest, InterpLinear, InterpCubicLagrange, InterpCubicBSpline,
                        InterpCubicCatmullRom, InterpCubicMitchellNetravali, InterpLanczos3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize(roi, {0, 0, 64, 64}, 1, mode, &size), StatusOk);
    tztest::Guarded work{size_t(size)}, dst{64 * 64};
    // The work buffer gets its own pattern, so tables written before the refusal would be found.
    std::fill(work.data(), work.data() + size, uint8_t(0xC3));
    std::fill(dst.data(), dst.data() + 64 * 64, uint8_t(0x5A));
    // The shifts move the region to 0 to 40 inside the 64x64 destination, so the geometry is
    // otherwise valid and only the source offsets can cause the refusal.
    const PrimStatus st =
        entry()(image.data(), {kWidth, kHeight}, kWidth, roi, dst.data(), 64, {0, 0, 64, 64}, 1.0,
                1.0, -double(roi.x), -double(roi.y), mode, work.data());
    EXPECT_EQ(st, StatusBadSize);
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(work.data()[i], 0xC3) << "work byte " << i;
    for (int32_t i = 0; i < 64 * 64; ++i) ASSERT_EQ(dst.data()[i], 0x5A) << "dst byte " << i;
    EXPECT_TRUE(work.Intact());
    EXPECT_TRUE(dst.Intact());
  }
}

// Range leaves out its end, giving one instance per build number. Each is named after its build,
// so these names must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(AllBuilds, ResizeEntry, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
