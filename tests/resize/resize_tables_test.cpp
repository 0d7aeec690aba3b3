// The driver's coordinate tables and border counts, its work-buffer carve
// against the size query, and its kernel tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "resize/front/resize_driver.h"
#include "resize/front/resize_tables.h"
#include "resize/front/work_size.h"
#include "resize_test_support.h"
#include "tz_guard_page.h"
#include "tz_sparse_block.h"
#include "tz_test_builds.h"

namespace {

using TablesFn = decltype(&tz_base::BuildResizeTables);
using CarveFn = decltype(&tz_base::CarveResizeTables);
using RingsFn = decltype(&tz_base::CarveResizeRings);
using DriverFn = decltype(&tz_base::ResizeDriver);
// Each of these arrays holds one function per build and is indexed by the build number the
// fixture's parameter carries, so a test body calls the same entry point in whichever build is
// running.
const TablesFn kTables[] = TZ_EACH_BUILD_OF(BuildResizeTables);
const CarveFn kCarves[] = TZ_EACH_BUILD_OF(CarveResizeTables);
const RingsFn kRings[] = TZ_EACH_BUILD_OF(CarveResizeRings);
const DriverFn kDrivers[] = TZ_EACH_BUILD_OF(ResizeDriver);
using PrepareFn = decltype(&tz_base::ResizePrepare);
const PrepareFn kPrepares[] = TZ_EACH_BUILD_OF(ResizePrepare);

// The parameter is a build number, and each TEST_P on this fixture runs once per build. The
// expectations are shared, so the builds are held to the same tables and counts; only the formula
// test lets one build differ, in its rounding.
class ResizeTables : public ::testing::TestWithParam<int> {
 protected:
  // The skip has to happen in SetUp: googletest then leaves out the test body, so no instruction
  // the processor lacks is executed.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  int build() const { return GetParam(); }
};

// The tables of one call together with the memory they live in: work's pointers lead into buffer.
// Moving a Built keeps them valid, since a moved vector hands over its heap block. A copy would
// have its own buffer while its work still pointed into the original's.
struct Built {
  // Written as a constructor call because a braced {1 << 16} would ask for a one-element list
  // instead of 65536 zeroed bytes. The largest request made through Build is 240 columns by 1 row.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 16);
  ResizeWork work{};
  ResizeBorderCounts counts{};
};

// Tables of one call: srcSize in pixels, steps in samples.
Built Build(int build, ImageSize src, int32_t srcStep, int32_t dstX, int32_t dstY, int32_t w,
            int32_t h, double xRatio, double yRatio, double xOffset, double yOffset, uint32_t mode,
            SampleType sampleType, int32_t colMultiplier = 1) {
  // The carve comes first because it sets the table pointers in work, and the table builder then
  // writes through them. Both get the same mode, sample type, width and height; with differing
  // values the entries written would not match the room set aside.
  Built b;
  b.work = kCarves[build](b.buffer.data(), ResizeModeOf(mode), sampleType, w, h);
  b.counts = kTables[build](&b.work, {.srcSize = src,
                                      .srcStep = srcStep,
                                      .dstX = dstX,
                                      .dstY = dstY,
                                      .dstWidth = w,
                                      .dstHeight = h,
                                      .xRatio = xRatio,
                                      .yRatio = yRatio,
                                      .xOffset = xOffset,
                                      .yOffset = yOffset,
                                      .mode = ResizeModeOf(mode),
                                      .sampleType = sampleType,
                                      .colMultiplier = colMultiplier});
  // The vector's heap block does not move on return, whether the object is moved or constructed in
  // place, so the pointers in work stay good for the caller.
  return b;
}

// The coordinate of destination column x is c = (x + 0.5) * ratio - 0.5 + offset. With ratio 0.5,
// x = 0 gives -0.25 and x = 7 gives 3.25. The same numbers serve rows and columns, and three
// filter widths are checked: two, four and six taps.
TEST_P(ResizeTables, TwofoldEnlargementOfFourColumns) {
  // c = -0.25, 0.25, ..., 3.25 on both axes.
  const Built lin = Build(build(), {4, 4}, 10, 0, 0, 8, 8, 0.5, 0.5, 0, 0, InterpLinear, SampleU8);
  // These are floor(c): -0.25 gives -1, 0.25 and 0.75 give 0, 1.25 gives 1. The linear table keeps
  // the -1 unclamped, so a column's index may lie outside the source and the border counts have to
  // keep the interior loop away from it.
  const int32_t cols[8] = {-1, 0, 0, 1, 1, 2, 2, 3};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(lin.work.colOfs[x], cols[x]) << x;
    // Row entries are already multiplied by the source step, 10 samples here, so row 0 holds -10
    // and row 7 holds 30.
    EXPECT_EQ(lin.work.rowOfs[x], cols[x] * 10) << x;
  }
  // For 8-bit samples xW holds a pair of int16 weights per column, left then right, in units of
  // 1/16384. Column 0 has c = -0.25 and fraction 0.75, hence 4096 and 12288; column 1 has fraction
  // 0.25, hence the reverse.
  const auto* xq = static_cast<const int16_t*>(lin.work.xW);
  EXPECT_EQ(xq[0], 4096);
  EXPECT_EQ(xq[1], 12288);
  EXPECT_EQ(xq[2], 12288);
  EXPECT_EQ(xq[3], 4096);
  // Row 0 has fraction 0.75 and 0.75 * 16384 = 12288, which stands first here, whereas the first
  // entry of xW is the complement 4096. Code that reads both tables cannot assume the same order.
  const auto* yq = static_cast<const int16_t*>(lin.work.yW);
  EXPECT_EQ(yq[0], 12288);
  EXPECT_EQ(yq[1], 4096);
  // Level 0 counts the columns with c < 0 at the start, only -0.25 here, and those with c >= size
  // - 1 = 3 at the end, only 3.25. In between both linear taps lie inside the source.
  EXPECT_EQ(lin.counts.left[0], 1);
  EXPECT_EQ(lin.counts.right[0], 1);
  EXPECT_EQ(lin.counts.top[0], 1);
  EXPECT_EQ(lin.counts.bottom[0], 1);
  EXPECT_EQ(lin.counts.left[1], 0);  // linear counts level 0 only

  // Four taps read samples floor(c) - 1 to floor(c) + 2, so on a 4-pixel axis they fit only for 1
  // <= c < 2. Level 1 counts what fails that: three columns on each side, leaving x = 3 and x = 4
  // (c = 1.25 and 1.75) as the full interior.
  const Built cub =
      Build(build(), {4, 4}, 4, 0, 0, 8, 8, 0.5, 0.5, 0, 0, InterpCubicCatmullRom, SampleU16);
  EXPECT_EQ(cub.counts.left[0], 1);
  EXPECT_EQ(cub.counts.right[0], 1);
  EXPECT_EQ(cub.counts.left[1], 3);   // c < 1
  EXPECT_EQ(cub.counts.right[1], 3);  // c >= 2
  // The four-tap modes fill two levels, so level 2 stays at zero.
  EXPECT_EQ(cub.counts.left[2], 0);
  // The fraction is c - floor(c), so it is positive for a negative coordinate too: -0.25 - (-1) =
  // 0.75.
  EXPECT_FLOAT_EQ(cub.work.xFrac[0], 0.75f);
  EXPECT_FLOAT_EQ(cub.work.xFrac[1], 0.25f);

  // Six taps read floor(c) - 2 to floor(c) + 3, which on an 8-pixel axis fits for 2 <= c < 5. Each
  // level includes the one before it, so of 16 rows five are border at each end and six are full
  // interior.
  const Built six =
      Build(build(), {8, 8}, 8, 0, 0, 16, 16, 0.5, 0.5, 0, 0, InterpLanczos3, SampleF32);
  // c = -0.25 + 0.5 j: below 0 one, below 1 three, below 2 five; at or above 7, 6, 5 alike.
  EXPECT_EQ(six.counts.top[0], 1);
  EXPECT_EQ(six.counts.top[1], 3);
  EXPECT_EQ(six.counts.top[2], 5);
  EXPECT_EQ(six.counts.bottom[0], 1);
  EXPECT_EQ(six.counts.bottom[1], 3);
  EXPECT_EQ(six.counts.bottom[2], 5);
}

// The two ends use different comparisons: strictly below 0 at the start, at or above size - 1 at
// the end. At c = 4 the right-hand tap would be sample 5, one past the row. Its weight is 0, but
// an interior kernel would still read it, so the column belongs to the border.
TEST_P(ResizeTables, WholeCoordinateCountsAtTheEndNotAtTheStart) {
  // Identity: c = 0 .. 4, fractions 0; c = 4 = size - 1 is a bottom row.
  const Built b = Build(build(), {5, 5}, 5, 0, 0, 5, 5, 1, 1, 0, 0, InterpLinear, SampleU8);
  EXPECT_EQ(b.counts.top[0], 0);
  EXPECT_EQ(b.counts.bottom[0], 1);
  EXPECT_EQ(b.counts.left[0], 0);
  EXPECT_EQ(b.counts.right[0], 1);
  // With fraction 0 the pair is the whole weight on the left sample, 16384, and nothing on the
  // right one.
  const auto* xq = static_cast<const int16_t*>(b.work.xW);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(xq[2 * x], 16384);
    EXPECT_EQ(xq[2 * x + 1], 0);
  }
}

// With one source pixel size - 1 is 0, so a column is either c < 0 or c >= 0 and no interior
// remains. Of 7 columns c runs from -3/7 to 3/7, and the middle one is 0 up to rounding. It may
// therefore fall on either side, which is why the sums are checked and not the single counts.
TEST_P(ResizeTables, OnePixelSourcePutsEveryColumnInTheSideStrips) {
  const Built b =
      Build(build(), {1, 1}, 1, 0, 0, 7, 3, 1.0 / 7, 1.0 / 3, 0, 0, InterpLinear, SampleU8);
  EXPECT_EQ(b.counts.left[0] + b.counts.right[0], 7);
  EXPECT_EQ(b.counts.top[0] + b.counts.bottom[0], 3);
}

// A coordinate that overflows to infinity is a right-strip column with a
// defined weight, and a nearest index on the last pixel.
TEST_P(ResizeTables, OverflowingCoordinatesStayInTheBorder) {
  // Column 100 gives 100.5 * 1e308, past the largest double, so c is infinity; the start at dstX =
  // 100 is what brings this about. Infinity satisfies c >= size - 1, which puts both columns in
  // the right strip.
  const Built lin = Build(build(), {3, 3}, 3, 100, 0, 2, 1, 1e308, 1, 0, 0, InterpLinear, SampleU8);
  EXPECT_EQ(lin.counts.right[0], 2);
  EXPECT_EQ(lin.counts.left[0], 0);
  // Infinity minus its floor is not a number, so the weight cannot come from the plain fraction.
  // The test asks only that the pair still sums to 16384 and that the right weight is not
  // negative.
  const auto* xq = static_cast<const int16_t*>(lin.work.xW);
  EXPECT_EQ(xq[0] + xq[1], 16384);
  EXPECT_GE(xq[1], 0);
  const Built f32 =
      Build(build(), {3, 3}, 3, 100, 0, 2, 1, 1e308, 1, 0, 0, InterpLinear, SampleF32);
  // In the float table the fraction of such a column is exactly 0.
  EXPECT_EQ(static_cast<const float*>(f32.work.xW)[0], 0.0f);
  // Nearest has no border strips to fall back on, so the index itself must be clamped: 2 is the
  // last of 3 columns.
  const Built nn = Build(build(), {3, 3}, 3, 100, 0, 2, 1, 1e308, 1, 0, 0, InterpNearest, SampleU8);
  EXPECT_EQ(nn.work.colOfs[0], 2);
}

// A ratio of 2 puts the coordinates at 0.5 and 2.5, exactly between two pixels, and these ties are
// expected to go to 0 and 2. Nearest offsets are used directly for reading, so unlike the linear
// ones they have to lie inside the source.
TEST_P(ResizeTables, NearestIndicesStayInsideTheSource) {
  // Reductions by two read columns 0 and 2.
  Built b = Build(build(), {4, 3}, 4, 0, 0, 2, 2, 2, 1.5, 0, 0, InterpNearest, SampleU8);
  EXPECT_EQ(b.work.colOfs[0], 0);
  EXPECT_EQ(b.work.colOfs[1], 2);
  // Here the source is only 3 wide, so the tie at 2.5 must resolve to 2, since 3 would be outside.
  // The row entry is that index times the step: 2 * 3 = 6.
  b = Build(build(), {3, 3}, 3, 0, 0, 2, 2, 2, 2, 0, 0, InterpNearest, SampleU8);
  EXPECT_EQ(b.work.colOfs[0], 0);
  EXPECT_EQ(b.work.colOfs[1], 2);
  EXPECT_EQ(b.work.rowOfs[1], 6);
  // A factor a hair below one half: the last centre would map to index 3 of
  // a 3-pixel source; the index is clamped to the last pixel.
  const double factor = 0.49999999997, ratio = 1.0 / factor;
  // The ratio is about 2.00000000012, so the second centre is at 1.5 * ratio - 0.5, a little over
  // 2.5. It is no longer a tie and would round up to 3 without the clamp.
  b = Build(build(), {3, 3}, 3, 0, 0, 2, 2, ratio, ratio, 0, 0, InterpNearest, SampleU8);
  EXPECT_EQ(b.work.colOfs[1], 2);
  EXPECT_EQ(b.work.rowOfs[1], 6);
}

// A bottom-up image has a negative step, and the multiplication has to keep that sign.
// colMultiplier turns a pixel index into a sample offset, 4 per pixel here.
TEST_P(ResizeTables, InterleavedColumnsScaleByThePixelStrideAndStepsKeepTheirSign) {
  const Built b =
      Build(build(), {4, 4}, -16, 0, 0, 8, 8, 0.5, 0.5, 0, 0, InterpLinear, SampleF32, 4);
  const int32_t cols[8] = {-1, 0, 0, 1, 1, 2, 2, 3};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(b.work.colOfs[x], 4 * cols[x]);
    // Row 0 has index -1, so with a step of -16 its offset is +16, while row 7 has 3 * -16 = -48.
    EXPECT_EQ(b.work.rowOfs[x], -16 * cols[x]);
  }
  // Float tables hold one fraction per column and not a pair: entry 1 is already column 1's 0.25.
  const auto* xf = static_cast<const float*>(b.work.xW);
  EXPECT_EQ(xf[0], 0.75f);
  EXPECT_EQ(xf[1], 0.25f);
}

// The tables of every build agree with the coordinate formula (BuildAvx2's
// with its fused multiply-add), entry by entry, for awkward ratios.
TEST_P(ResizeTables, EntriesFollowTheCoordinateFormula) {
  // A fused multiply-add rounds once where a product followed by a sum rounds twice, so the last
  // bit of c can differ. The reference must round the same way, because the float weights below
  // are compared for exact equality.
  const bool fused = build() == tztest::kAvx2;
  // The rows mix enlargement and reduction, rectangles that start past column 0, and offsets of
  // both signs. In the second, 40 pixels at ratio 40/37 with offset -0.3, columns 37 to 39 have c
  // >= 39: column 37 gives 37.5 * 40/37 - 0.8, about 39.74. That makes three right-strip columns
  // and none on the left.
  const struct {
    int32_t srcSize, first, count;
    double ratio, offset;
  } axes[] = {{7, 0, 33, 7.0 / 33, 0},
              {40, 3, 37, 40.0 / 37, -0.3},
              {100, 0, 30, 3.3333333, 0.125},
              {13, 5, 64, 13.0 / 100, 0.61},
              {1000, 11, 240, 1000.0 / 240 / 1.7, -2.5}};
  for (const auto& a : axes) {
    SCOPED_TRACE(a.ratio);
    // The rectangle is one row high and the column multiplier is left at 1, so colOfs holds bare
    // pixel indices that can be compared with the reference as they are.
    const Built u8 = Build(build(), {a.srcSize, 4}, 1, a.first, 0, a.count, 1, a.ratio, 1, a.offset,
                           0, InterpLinear, SampleU8);
    const Built f32 = Build(build(), {a.srcSize, 4}, 1, a.first, 0, a.count, 1, a.ratio, 1,
                            a.offset, 0, InterpLinear, SampleF32);
    const Built nn = Build(build(), {a.srcSize, 4}, 1, a.first, 0, a.count, 1, a.ratio, 1, a.offset,
                           0, InterpNearest, SampleU8);
    // The strip widths are recounted column by column from the reference, so the driver's counts
    // are checked apart from how it finds them.
    int32_t left = 0, right = 0;
    for (int32_t j = 0; j < a.count; ++j) {
      // The reference takes the absolute destination column, first + j, while the tables are
      // indexed from the start of the rectangle.
      const rtest::LinearTap t =
          rtest::MakeLinearTap(a.first + j, a.ratio, a.offset, a.srcSize, fused);
      EXPECT_EQ(u8.work.colOfs[j], t.i) << j;
      EXPECT_EQ(static_cast<const int16_t*>(u8.work.xW)[2 * j + 1], t.q) << j;
      EXPECT_EQ(static_cast<const int16_t*>(u8.work.xW)[2 * j], 16384 - t.q) << j;
      EXPECT_EQ(static_cast<const float*>(f32.work.xW)[j], t.f) << j;
      EXPECT_EQ(nn.work.colOfs[j],
                rtest::NearestIndex(a.first + j, a.ratio, a.offset, a.srcSize, fused))
          << j;
      left += t.before;
      right += t.after;
    }
    // One channel type is enough for this check: the counts follow from the coordinates, which the
    // three calls share.
    EXPECT_EQ(u8.counts.left[0], left);
    EXPECT_EQ(u8.counts.right[0], right);
  }
}

// Every mode's carve, with the widest ring rows (no border column), ends
// within what the size query answers for the layout's channel count (1 for
// planes, which share their rows), wherever the buffer starts.
TEST_P(ResizeTables, CarveEndsWithinTheQueriedSize) {
  // Several widths sit on or next to 16, 32 and 64, where rounding a piece up to its boundary
  // changes from no padding to nearly a full step.
  const int32_t sizes[] = {1, 2, 3, 5, 16, 17, 31, 33, 64, 100, 257, 1920};
  const int32_t modes[] = {1, 2, 4, 5, 6, 7, 8, 16};
  std::vector<uint8_t> arena(4 << 20);
  // Rounds the arena's start up to a multiple of 64; the outer remainder turns a gap of 64 into 0
  // when it is aligned already. The offsets 0 to 63 below then cover each possible alignment of a
  // caller's buffer up to 64 bytes.
  uint8_t* const base = arena.data() + (64 - reinterpret_cast<uintptr_t>(arena.data()) % 64) % 64;
  for (int32_t mode : modes)
    for (int32_t w : sizes)
      for (int32_t h : {1, 7, 64, 1080})
        for (int32_t n : {1, 3, 4})
          for (SampleType type : {SampleU8, SampleU16, SampleF32, SampleS16})
            for (int32_t planar : {0, 1}) {
              // The channel counts tried for planes are 3 and 4, so a count of 1 is replaced by 3.
              const int32_t channels = planar ? (n == 1 ? 3 : n) : n;
              int32_t size = 0;
              // The query is not told the sample type or the buffer's address, so one answer has
              // to cover all four types and all 64 offsets tried below.
              ASSERT_EQ(tz_base::CalcResizeWorkSize({0, 0, w, h}, {0, 0, w, h}, planar ? 1 : n,
                                                    static_cast<uint32_t>(mode), &size),
                        StatusOk);
              for (uintptr_t offset = 0; offset < 64; ++offset) {
                uint8_t* buffer = base + offset;
                ResizeWork work = kCarves[build()](buffer, ResizeMode(mode), type, w, h);
                // Zero border counts leave the full width to the ring rows. Real counts only
                // narrow them, so this is the largest carve for a given width.
                const ResizeBorderCounts none{};
                kRings[build()](&work, ResizeMode(mode), type, {planar ? 0 : n, channels, planar},
                                w, h, none);
                // work.end is one past the last carved byte, so equality is allowed. The loops
                // make 589,824 carves per build, and ASSERT ends the test at the first that fails.
                ASSERT_LE(work.end, buffer + size)
                    << "mode " << mode << " " << w << "x" << h << " n " << n << " type "
                    << SampleCode(type) << " planar " << planar << " offset " << offset;
                ASSERT_EQ(reinterpret_cast<uintptr_t>(work.colOfs) % 16 + (mode == 8 ? 0 : 0), 0u);
              }
            }
}

// The driver's work contract as written beside it: a buffer of exactly the
// size query's answer for the layout's channel count (1 for planes), ending
// at an inaccessible page, holds every layout, mode and sample type, for
// factors that enlarge one axis and reduce the other (each way round) and
// for a reduction of both.
TEST_P(ResizeTables, DriverKeepsToTheDocumentedBufferInEveryLayoutAndMode) {
  struct Geometry {
    ImageSize src;
    double xFactor, yFactor;
  };
  // The destinations come out as 144x2, 2x144 and 20x23, the odd sizes being rounded up: 5 * 0.25
  // = 1.25 gives 2 rows and 30 * 0.75 = 22.5 gives 23.
  const Geometry geometries[] = {{{36, 5}, 4.0, 0.25}, {{5, 36}, 0.25, 4.0}, {{40, 30}, 0.5, 0.75}};
  const uint32_t modes[] = {1, 2, 4, 5, 6, 7, 8, 16};
  const ResizeLayout layouts[] = {LayoutOneChannel,  LayoutThree,  LayoutFour,
                                  LayoutThreeOfFour, LayoutPlanar, LayoutPlanarFour};
  for (const Geometry& g : geometries)
    for (uint32_t mode : modes)
      for (const ResizeLayout& l : layouts)
        for (SampleType type : {SampleU8, SampleU16, SampleF32, SampleS16}) {
          SCOPED_TRACE(std::to_string(g.src.width) + "x" + std::to_string(g.src.height) + " mode " +
                       std::to_string(mode) + " layout " + std::to_string(l.pixelStride) + "/" +
                       std::to_string(l.channels) + "/" + std::to_string(l.planar) + " type " +
                       std::to_string(SampleCode(type)));
          const ImageRect dstRoi{0, 0, static_cast<int32_t>(std::ceil(g.src.width * g.xFactor)),
                                 static_cast<int32_t>(std::ceil(g.src.height * g.yFactor))};
          // Not const, because the prepare step takes it by pointer; the size query below uses it
          // as that step leaves it.
          ImageRect srcRoi{0, 0, g.src.width, g.src.height};
          ResizeParams p{};
          // One dummy byte whose address stands in for the source, the destination and the work
          // buffer, as the prepare step is called here for the parameters it puts in p and the
          // real images do not exist yet.
          const uint8_t any = 0;
          if (kPrepares[build()](&any, g.src, &srcRoi, &any, dstRoi, g.xFactor, g.yFactor, 0.0, 0.0,
                                 mode, &any, &p) != StatusOk)
            continue;  // super-sampling does not enlarge
          int32_t size = 0;
          // The work size goes by the channels processed, while the image rows below go by
          // pixelStride, the samples from one pixel to the next. The two differ for a layout that
          // processes three channels of a four-sample pixel.
          ASSERT_EQ(
              tz_base::CalcResizeWorkSize(srcRoi, dstRoi, l.planar ? 1 : l.channels, mode, &size),
              StatusOk);
          const int32_t bps = BytesPerSample(type);
          const int32_t perPixel = l.planar ? 1 : l.pixelStride;
          const int32_t planes = l.planar ? l.channels : 1;
          // The driver takes its steps in bytes, hence the factor bps, whereas the table builder
          // called through Build takes them in samples. The rows are packed without padding.
          const int32_t srcStep = g.src.width * perPixel * bps,
                        dstStep = dstRoi.width * perPixel * bps;
          std::vector<std::vector<uint8_t>> src(planes), dst(planes);
          const void* srcPlanes[4];
          void* dstPlanes[4];
          for (int32_t q = 0; q < planes; ++q) {
            src[q].resize(static_cast<size_t>(srcStep) * g.src.height);
            // Values stay between 0 and 60, so no source byte equals the 0xEE fill of the
            // destination. Read as floats they are finite and small, since the top byte is at most
            // 0x3C.
            for (size_t i = 0; i < src[q].size(); ++i) src[q][i] = static_cast<uint8_t>(i % 61);
            dst[q].assign(static_cast<size_t>(dstStep) * dstRoi.height, 0xEE);
            srcPlanes[q] = src[q].data();
            dstPlanes[q] = dst[q].data();
          }
          // Exactly the queried size is allocated, with no slack, so a single access past the end
          // faults at once instead of landing in spare memory.
          tztest::GuardPageBlock work(static_cast<size_t>(size));
          // For planes, src and dst are the addresses of arrays of plane pointers; for interleaved
          // layouts they are the pixels themselves. The driver tells them apart by layout.planar.
          ASSERT_EQ(kDrivers[build()](
                        {.src = l.planar ? static_cast<const void*>(srcPlanes) : src[0].data(),
                         .srcSize = g.src,
                         .srcStep = srcStep,
                         .dst = l.planar ? static_cast<void*>(dstPlanes) : dst[0].data(),
                         .dstStep = dstStep,
                         .dstX = p.dstX,
                         .dstY = p.dstY,
                         .dstWidth = p.dstWidth,
                         .dstHeight = p.dstHeight,
                         .xRatio = p.xRatio,
                         .yRatio = p.yRatio,
                         .xOffset = p.xOffset,
                         .yOffset = p.yOffset,
                         .norm = p.norm,
                         .mode = ResizeMode(p.mode),
                         .buffer = work.data(),
                         .layout = l,
                         .sampleType = type}),
                    StatusOk);
          // Shows only that something was written to each plane. Pixel values are not judged here;
          // the subject is the work buffer's bounds.
          for (int32_t q = 0; q < planes; ++q)
            EXPECT_NE(dst[q], std::vector<uint8_t>(dst[q].size(), 0xEE)) << "plane " << q;
        }
}

TEST_P(ResizeTables, PiecesStartOnTheirBoundaries) {
  std::vector<uint8_t> arena(1 << 20);
  // The offset 5 starts the buffer off every boundary tested here, so the carve must round up by
  // itself; the others are multiples of 16, of which only 32 is also one of 32 besides 0.
  for (uintptr_t offset : {0, 16, 32, 48, 5}) {
    uint8_t* buffer = arena.data() + offset;
    // Each filter takes the level that matches its reach when it sizes its ring rows. Of 37
    // columns, linear loses 3 + 2 and keeps 32, cubic loses 4 + 4 and keeps 29, and six-tap loses
    // 5 + 5 and keeps 27.
    ResizeBorderCounts counts{};
    counts.left[0] = 3, counts.right[0] = 2, counts.left[1] = 4, counts.right[1] = 4,
    counts.left[2] = 5, counts.right[2] = 5;
    ResizeWork lin = kCarves[build()](buffer, ResizeMode::Linear, SampleU8, 37, 11);
    kRings[build()](&lin, ResizeMode::Linear, SampleU8, LayoutThree, 37, 11, counts);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lin.colOfs) % 16, 0u);
    // At least 37 column entries must fit before the row entries start; the comparison allows for
    // padding in between.
    EXPECT_GE(reinterpret_cast<uint8_t*>(lin.rowOfs), reinterpret_cast<uint8_t*>(lin.colOfs + 37));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lin.rowOfs) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lin.xW) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lin.yW) % 32, 0u);
    // The ring rows hold interior columns only: 32 columns * 3 channels * 2 bytes = 192 bytes,
    // already a multiple of 16, so ring[1] starts 192 bytes after ring[0].
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lin.ring[0]) % 32, 0u);
    // 8-bit interleaved: the second ring row follows on 16 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(lin.ring[1]),
              static_cast<uint8_t*>(lin.ring[0]) + (((37 - 5) * 3 * 2 + 15) / 16 * 16));
    // Each mode is carved afresh from the same buffer, and the pointers of the earlier carve are
    // not used again after this point.
    ResizeWork cub = kCarves[build()](buffer, ResizeMode::CubicLagrange, SampleU8, 37, 11);
    kRings[build()](&cub, ResizeMode::CubicLagrange, SampleU8, LayoutThree, 37, 11, counts);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cub.xFrac) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cub.yFrac) % 64, 0u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reinterpret_cast<uintptr_t>(cub.ring[k]) % 64, 0u);
    // In the cubic carve the column weights lie behind the four ring rows, so the rings have to be
    // placed before xW has an address.
    EXPECT_GT(static_cast<uint8_t*>(cub.xW), static_cast<uint8_t*>(cub.ring[3]));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cub.xW) % 32, 0u);
    // Six-tap ring rows are rounded to 32 bytes: 27 columns * 3 channels * 4 bytes = 324, which
    // becomes 352.
    ResizeWork six = kCarves[build()](buffer, ResizeMode::Lanczos3, SampleU8, 37, 11);
    kRings[build()](&six, ResizeMode::Lanczos3, SampleU8, LayoutThree, 37, 11, counts);
    EXPECT_EQ(static_cast<uint8_t*>(six.ring[1]),
              static_cast<uint8_t*>(six.ring[0]) + (27 * 3 * 4 + 31) / 32 * 32);
  }
}

// Kernel tables: the slots the driver computes hold the kernel of their
// sample type and layout; the shared routines are where they should be.
TEST(ResizeKernelTables, SlotsHoldTheirKernels) {
  // A slot is the first slot of a layout's block plus the sample code, U8 0, U16 1, F32 2 and S16
  // 3. One-channel nearest starts at 4, so U8 is slot 4.
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[4], &tz_base::ResizeNearestCopy_U8_1ch);
  // U16 and S16 share a routine in each of the three layouts, because a nearest copy moves two
  // bytes whatever their sign.
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[1], tz_base::ResizeNearestTable.slot[3]);
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[5], tz_base::ResizeNearestTable.slot[7]);
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[9], tz_base::ResizeNearestTable.slot[11]);
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[8], &tz_base::ResizeNearestCopy_U8_4ch);
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[0], &tz_base::ResizeNearestCopy_U8_3ch);
  EXPECT_EQ(tz_base::ResizeNearestTable.slot[13], &tz_base::ResizeNearestCopy_F64_3ch);
  // The linear table's main one-channel block starts at 12 and its block for three or four
  // channels at 8, so slot 15 is one-channel S16. F64 has slots of its own behind the blocks.
  EXPECT_EQ(tz_base::ResizeLinearTable.slot[12], &tz_base::ResizeLinearInterior_U8_1ch);
  EXPECT_EQ(tz_base::ResizeLinearTable.slot[8], &tz_base::ResizeLinearInterior_U8_3or4ch);
  EXPECT_EQ(tz_base::ResizeLinearTable.slot[15], &tz_base::ResizeLinearInterior_S16_1ch);
  EXPECT_EQ(tz_base::ResizeLinearTable.slot[16], &tz_base::ResizeLinearInterior_F64_1ch);
  // Each build's driver-computed linear slots are its own, but BuildSse41's
  // float slots, which are the baseline's.
  EXPECT_EQ(tz_avx2::ResizeLinearTable.slot[12], &tz_avx2::ResizeLinearInterior_U8_1ch);
  EXPECT_EQ(tz_ssse3::ResizeLinearTable.slot[9], &tz_ssse3::ResizeLinearInterior_U16_3or4ch);
  EXPECT_EQ(tz_sse41::ResizeLinearTable.slot[14], &tz_base::ResizeLinearInterior_F32_1ch);
  EXPECT_EQ(tz_sse41::ResizeLinearTable.slot[13], &tz_sse41::ResizeLinearInterior_U16_1ch);
  // Nearest: BuildSse41 runs the baseline's copies, BuildAvx2 BuildAvx's, and
  // the one-sample 8-bit copy is the baseline's in all four.
  EXPECT_EQ(tz_sse41::ResizeNearestTable.slot[9], &tz_base::ResizeNearestCopy_U16_4ch);
  EXPECT_EQ(tz_avx2::ResizeNearestTable.slot[2], &tz_avx::ResizeNearestCopy_F32_3ch);
  EXPECT_EQ(tz_avx::ResizeNearestTable.slot[4], &tz_base::ResizeNearestCopy_U8_1ch);
  EXPECT_EQ(tz_ssse3::ResizeNearestTable.slot[4], &tz_ssse3::ResizeNearestCopy_U8_1ch);
  // The second linear set: each build's own kernels.
  EXPECT_EQ(tz_sse41::ResizeLinearTable.slot[2], &tz_sse41::ResizeLinearAltInterior_F32_3or4ch);
  // The second set fills slots 0 to 7 in the same pattern, three or four channels from 0 and one
  // channel from 4: 4 + 3 for S16 gives 7.
  EXPECT_EQ(tz_avx2::ResizeLinearTable.slot[7], &tz_avx2::ResizeLinearAltInterior_S16_1ch);
  // Starts at 8, the first slot of the main set; the second set is covered slot by slot in the
  // ownership test below.
  for (int s = 8; s < kResizeLinearSlots; ++s)
    EXPECT_NE(tz_avx::ResizeLinearTable.slot[s], nullptr);
  for (int s = 0; s < kResizeNearestSlots; ++s)
    EXPECT_NE(tz_ssse3::ResizeNearestTable.slot[s], nullptr);
}

// Every slot of every build's tables, against the owner of each slot
// written out plainly: which build's routine it holds, or none.
template <class Fn>
struct SlotRow {
  int32_t slot;
  // Indexed by build number. These are candidates only; owner decides which of them a build's
  // table must hold.
  const Fn each[tz::kBuildCount];  // the five builds' routines of the slot's name
  // owner[b] is an index into each. With owner[4] = 3, the table of build 4 must hold build 3's
  // routine.
  int owner[tz::kBuildCount];      // whose routine each build's slot holds
};
// Builds are numbered base 0, SSSE3 1, SSE4.1 2, AVX 3 and AVX2 4. In this pattern each build's
// table holds its own routine.
constexpr int kOwn[] = {0, 1, 2, 3, 4};
// SSE4.1 takes the baseline's routine, the other four their own.
constexpr int kSse41Base[] = {0, 1, 0, 3, 4};
// Two builds borrow: SSE4.1 from the baseline, and AVX2 from AVX.
constexpr int kNearest[] = {0, 1, 0, 3, 3};
// Only SSSE3 has its own routine in use besides the baseline, which the other three share.
constexpr int kNearestU8[] = {0, 1, 0, 0, 0};

// Checks one table in both directions. Listed slots must hold the routine their owner entry names,
// and a slot below count that is not listed must be null in each build. A slot filled in a table
// without a row here therefore fails the test.
template <class Fn>
void ExpectOwners(const char* table, const std::array<const Fn*, tz::kBuildCount>& slots,
                  int32_t count, const std::vector<SlotRow<Fn>>& rows) {
  std::set<int32_t> filled;
  for (const SlotRow<Fn>& r : rows) {
    filled.insert(r.slot);
    for (int b = 0; b < tz::kBuildCount; ++b)
      EXPECT_EQ(slots[b][r.slot], r.each[r.owner[b]])
          << table << " slot " << r.slot << " of " << tztest::BuildName(b);
  }
  // filled was collected over the rows above, so this pass sees only slots no row has claimed.
  for (int32_t k = 0; k < count; ++k) {
    if (filled.count(k)) continue;
    for (int b = 0; b < tz::kBuildCount; ++b)
      EXPECT_EQ(slots[b][k], nullptr) << table << " slot " << k << " of " << tztest::BuildName(b);
  }
}

#define EACH(name) TZ_EACH_BUILD_OF(name)
// Spelled out element by element because an array member cannot be initialised from another array.
#define OWNERS(o) \
  { o[0], o[1], o[2], o[3], o[4] }
// The order must follow the build numbers, since ExpectOwners uses one index for these tables, for
// the routines in each and for the names it prints.
#define SLOTS(table)                                                                     \
  {                                                                                      \
    tz_base::table.slot, tz_ssse3::table.slot, tz_sse41::table.slot, tz_avx::table.slot, \
        tz_avx2::table.slot                                                              \
  }

TEST(ResizeKernelTables, EverySlotHoldsItsOwnersRoutineOrNothing) {
  using NFn = ResizeNearestCopyFn;
  // Slots 3, 7 and 11 name the U16 routines again for S16. The F64 copies take 12 to 14 in the
  // order one, three, four channels, which differs from the order of the blocks before them.
  const std::vector<SlotRow<NFn>> nearest = {
      {0, EACH(ResizeNearestCopy_U8_3ch), OWNERS(kNearest)},
      {1, EACH(ResizeNearestCopy_U16_3ch), OWNERS(kNearest)},
      {2, EACH(ResizeNearestCopy_F32_3ch), OWNERS(kNearest)},
      {3, EACH(ResizeNearestCopy_U16_3ch), OWNERS(kNearest)},
      {4, EACH(ResizeNearestCopy_U8_1ch), OWNERS(kNearestU8)},
      {5, EACH(ResizeNearestCopy_U16_1ch), OWNERS(kNearest)},
      {6, EACH(ResizeNearestCopy_F32_1ch), OWNERS(kNearest)},
      {7, EACH(ResizeNearestCopy_U16_1ch), OWNERS(kNearest)},
      {8, EACH(ResizeNearestCopy_U8_4ch), OWNERS(kNearest)},
      {9, EACH(ResizeNearestCopy_U16_4ch), OWNERS(kNearest)},
      {10, EACH(ResizeNearestCopy_F32_4ch), OWNERS(kNearest)},
      {11, EACH(ResizeNearestCopy_U16_4ch), OWNERS(kNearest)},
      {12, EACH(ResizeNearestCopy_F64_1ch), OWNERS(kNearest)},
      {13, EACH(ResizeNearestCopy_F64_3ch), OWNERS(kNearest)},
      {14, EACH(ResizeNearestCopy_F64_4ch), OWNERS(kNearest)},
  };
  ExpectOwners<NFn>("nearest", SLOTS(ResizeNearestTable), kResizeNearestSlots, nearest);

  using LFn = ResizeLinearInteriorFn;
  // SSE4.1 falls back to the baseline for the main set's F32 and F64 slots, 10, 14, 16 and 17; in
  // the second set it has float kernels of its own.
  const std::vector<SlotRow<LFn>> linear = {
      {0, EACH(ResizeLinearAltInterior_U8_3or4ch), OWNERS(kOwn)},
      {1, EACH(ResizeLinearAltInterior_U16_3or4ch), OWNERS(kOwn)},
      {2, EACH(ResizeLinearAltInterior_F32_3or4ch), OWNERS(kOwn)},
      {3, EACH(ResizeLinearAltInterior_S16_3or4ch), OWNERS(kOwn)},
      {4, EACH(ResizeLinearAltInterior_U8_1ch), OWNERS(kOwn)},
      {5, EACH(ResizeLinearAltInterior_U16_1ch), OWNERS(kOwn)},
      {6, EACH(ResizeLinearAltInterior_F32_1ch), OWNERS(kOwn)},
      {7, EACH(ResizeLinearAltInterior_S16_1ch), OWNERS(kOwn)},
      {8, EACH(ResizeLinearInterior_U8_3or4ch), OWNERS(kOwn)},
      {9, EACH(ResizeLinearInterior_U16_3or4ch), OWNERS(kOwn)},
      {10, EACH(ResizeLinearInterior_F32_3or4ch), OWNERS(kSse41Base)},
      {11, EACH(ResizeLinearInterior_S16_3or4ch), OWNERS(kOwn)},
      {12, EACH(ResizeLinearInterior_U8_1ch), OWNERS(kOwn)},
      {13, EACH(ResizeLinearInterior_U16_1ch), OWNERS(kOwn)},
      {14, EACH(ResizeLinearInterior_F32_1ch), OWNERS(kSse41Base)},
      {15, EACH(ResizeLinearInterior_S16_1ch), OWNERS(kOwn)},
      {16, EACH(ResizeLinearInterior_F64_1ch), OWNERS(kSse41Base)},
      {17, EACH(ResizeLinearInterior_F64_3or4ch), OWNERS(kSse41Base)},
  };
  ExpectOwners<LFn>("linear", SLOTS(ResizeLinearTable), kResizeLinearSlots, linear);

  using CFn = ResizeCubicInteriorFn;
  // Here SSE4.1 borrows only the float kernels for three or four channels, slots 2 and 9. The
  // one-channel ones, slots 6 and 8, are its own, unlike in the linear table.
  const std::vector<SlotRow<CFn>> cubic = {
      {0, EACH(ResizeCubicInterior_U8_3or4ch), OWNERS(kOwn)},
      {1, EACH(ResizeCubicInterior_U16_3or4ch), OWNERS(kOwn)},
      {2, EACH(ResizeCubicInterior_F32_3or4ch), OWNERS(kSse41Base)},
      {3, EACH(ResizeCubicInterior_S16_3or4ch), OWNERS(kOwn)},
      {4, EACH(ResizeCubicInterior_U8_1ch), OWNERS(kOwn)},
      {5, EACH(ResizeCubicInterior_U16_1ch), OWNERS(kOwn)},
      {6, EACH(ResizeCubicInterior_F32_1ch), OWNERS(kOwn)},
      {7, EACH(ResizeCubicInterior_S16_1ch), OWNERS(kOwn)},
      {8, EACH(ResizeCubicInterior_F64_1ch), OWNERS(kOwn)},
      {9, EACH(ResizeCubicInterior_F64_3or4ch), OWNERS(kSse41Base)},
  };
  ExpectOwners<CFn>("cubic", SLOTS(ResizeCubicTable), kResizeCubicSlots, cubic);

  // The six-tap table: slots 0-8 hold each build's own kernels, slot 9
  // BuildSse41 the baseline's.
  using LzFn = ResizeLanczosInteriorFn;
  const std::vector<SlotRow<LzFn>> lanczos = {
      {0, EACH(ResizeLanczosInterior_U8_3or4ch), OWNERS(kOwn)},
      {1, EACH(ResizeLanczosInterior_U16_3or4ch), OWNERS(kOwn)},
      {2, EACH(ResizeLanczosInterior_F32_3or4ch), OWNERS(kOwn)},
      {3, EACH(ResizeLanczosInterior_S16_3or4ch), OWNERS(kOwn)},
      {4, EACH(ResizeLanczosInterior_U8_1ch), OWNERS(kOwn)},
      {5, EACH(ResizeLanczosInterior_U16_1ch), OWNERS(kOwn)},
      {6, EACH(ResizeLanczosInterior_F32_1ch), OWNERS(kOwn)},
      {7, EACH(ResizeLanczosInterior_S16_1ch), OWNERS(kOwn)},
      {8, EACH(ResizeLanczosInterior_F64_1ch), OWNERS(kOwn)},
      {9, EACH(ResizeLanczosInterior_F64_3or4ch), OWNERS(kSse41Base)},
  };
  // The count is the literal 10 because slot covers only the first ten entries; the Lagrange and
  // replicate entries are separate members with function types of their own and are compared
  // below.
  ExpectOwners<LzFn>("six-tap", SLOTS(ResizeLanczosTable), 10, lanczos);
  // Pointers to the whole tables in build order, as the members compared below lie outside the
  // slot array.
  const ResizeLanczosKernels* six[] = {&tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable,
                                       &tz_sse41::ResizeLanczosTable, &tz_avx::ResizeLanczosTable,
                                       &tz_avx2::ResizeLanczosTable};
  // The Lagrange entries (slots 10-15): each build's own.
  const ResizeLagrangeInterior3or4Fn lagrange3or4[3][tz::kBuildCount] = {
      EACH(ResizeLagrangeInterior_U8_3or4ch), EACH(ResizeLagrangeInterior_U16_3or4ch),
      EACH(ResizeLagrangeInterior_F32_3or4ch)};
  // Indexed by sample type first, U8, U16, F32, and then by build. These entries have no S16
  // routine.
  const ResizeLagrangeInterior1Fn lagrange1[3][tz::kBuildCount] = {
      EACH(ResizeLagrangeInterior_U8_1ch), EACH(ResizeLagrangeInterior_U16_1ch),
      EACH(ResizeLagrangeInterior_F32_1ch)};
  for (int b = 0; b < tz::kBuildCount; ++b)
    for (int k = 0; k < 3; ++k) {
      // k runs over U8, U16 and F32. The printed numbers continue the slot count: 10 to 12 for
      // three or four channels and 13 to 15 for one.
      EXPECT_EQ(six[b]->lagrange3or4[k], lagrange3or4[k][b])
          << "slot " << 10 + k << " of " << tztest::BuildName(b);
      EXPECT_EQ(six[b]->lagrange1[k], lagrange1[k][b])
          << "slot " << 13 + k << " of " << tztest::BuildName(b);
    }
  // The edge-replicating entries (slots 16-21): each build's own.
  const ResizeLanczosReplicate3or4Fn replicate3or4[3][tz::kBuildCount] = {
      EACH(ResizeLanczosReplicate_U8_3or4ch), EACH(ResizeLanczosReplicate_U16_3or4ch),
      EACH(ResizeLanczosReplicate_F32_3or4ch)};
  const ResizeLanczosReplicate1Fn replicate1[3][tz::kBuildCount] = {
      EACH(ResizeLanczosReplicate_U8_1ch), EACH(ResizeLanczosReplicate_U16_1ch),
      EACH(ResizeLanczosReplicate_F32_1ch)};
  for (int b = 0; b < tz::kBuildCount; ++b)
    for (int k = 0; k < 3; ++k) {
      // The same pattern six slots on, 16 to 18 and 19 to 21.
      EXPECT_EQ(six[b]->replicate3or4[k], replicate3or4[k][b])
          << "slot " << 16 + k << " of " << tztest::BuildName(b);
      EXPECT_EQ(six[b]->replicate1[k], replicate1[k][b])
          << "slot " << 19 + k << " of " << tztest::BuildName(b);
    }
}

#undef EACH
#undef OWNERS
#undef SLOTS

// The slot functions against the slot rule written out: the block by
// layout plus the sample code, and the F64 and side-set slots.
TEST(ResizeKernelTables, SlotFunctionsFollowTheSlotRule) {
  // Planar layouts use the one-channel blocks, as each plane is a one-channel image. Only nearest
  // gives four channels a block of its own; the others share one with three. The unnamed {2, 2, 0}
  // layout goes with three channels. For LayoutFour and S16, code 3, nearest gives 8 + 3 = 11,
  // linear 11 and cubic 3.
  const struct {
    ResizeLayout layout;
    int32_t nearest, linear, cubic;  // block bases
  } rule[] = {{LayoutOneChannel, 4, 12, 4}, {LayoutFour, 8, 8, 0}, {LayoutThree, 0, 8, 0},
              {LayoutThreeOfFour, 0, 8, 0}, {{2, 2, 0}, 0, 8, 0},  {LayoutPlanar, 4, 12, 4},
              {LayoutPlanarFour, 4, 12, 4}};
  for (const auto& r : rule)
    for (int32_t t = 0; t < 4; ++t) {
      const KernelLayout l = KernelLayoutOf(r.layout);
      const SampleType type = SampleType(t);
      EXPECT_EQ(NearestSlot(KernelSet::Main, type, l), r.nearest + t);
      EXPECT_EQ(LinearSlot(KernelSet::Main, type, l), r.linear + t);
      EXPECT_EQ(CubicSlot(KernelSet::Main, type, l), r.cubic + t);
      // The six-tap main block is laid out like the cubic one, so the cubic base serves for both.
      EXPECT_EQ(LanczosSlot(KernelSet::Main, type, l), r.cubic + t);
    }
  // F64 does not follow base plus code; its slots are appended after the blocks, with a separate
  // one per layout.
  EXPECT_EQ(NearestSlot(KernelSet::Main, SampleF64, KernelLayout::One), 12);
  EXPECT_EQ(NearestSlot(KernelSet::Main, SampleF64, KernelLayout::Three), 13);
  EXPECT_EQ(NearestSlot(KernelSet::Main, SampleF64, KernelLayout::Four), 14);
  EXPECT_EQ(LinearSlot(KernelSet::Main, SampleF64, KernelLayout::One), 16);
  EXPECT_EQ(LinearSlot(KernelSet::Main, SampleF64, KernelLayout::Three), 17);
  // The second linear set has the bases 0 and 4: U16 gives 0 + 1 and S16 on one channel 4 + 3.
  EXPECT_EQ(LinearSlot(KernelSet::Alternative, SampleU16, KernelLayout::Three), 1);
  EXPECT_EQ(LinearSlot(KernelSet::Alternative, SampleS16, KernelLayout::One), 7);
  EXPECT_EQ(CubicSlot(KernelSet::Main, SampleF64, KernelLayout::One), 8);
  EXPECT_EQ(CubicSlot(KernelSet::Main, SampleF64, KernelLayout::Three), 9);
  EXPECT_EQ(LanczosSlot(KernelSet::Main, SampleF64, KernelLayout::Three), 9);
  // These sets hold three sample types per layout, so their bases are 3 apart: Lagrange 10 and 13,
  // replicate 16 and 19. One-channel F32, code 2, gives 15 and 21.
  EXPECT_EQ(LanczosSlot(KernelSet::Lagrange, SampleU8, KernelLayout::Three), 10);
  EXPECT_EQ(LanczosSlot(KernelSet::Lagrange, SampleF32, KernelLayout::One), 15);
  EXPECT_EQ(LanczosSlot(KernelSet::Replicate, SampleU16, KernelLayout::Three), 17);
  EXPECT_EQ(LanczosSlot(KernelSet::Replicate, SampleF32, KernelLayout::One), 21);
}

// Modes the driver has no kernels for write nothing and return StatusOk.
TEST_P(ResizeTables, ModesWithoutKernelsWriteNothing) {
  std::vector<uint8_t> src(16 * 16, 9), dst(32 * 32, 0x5A), buffer(1 << 16);
  // Values below, between and above the eight modes the other tests run, which are 1, 2, 4 to 8
  // and 16. dst is not refilled between modes, so a stray write stays visible in the iterations
  // after it.
  for (int32_t mode : {0, 3, 9, 15, 17, -1}) {
    EXPECT_EQ(kDrivers[build()]({.src = src.data(),
                                 .srcSize = {16, 16},
                                 .srcStep = 16,
                                 .dst = dst.data(),
                                 .dstStep = 32,
                                 .dstX = 0,
                                 .dstY = 0,
                                 .dstWidth = 32,
                                 .dstHeight = 32,
                                 .xRatio = 0.5,
                                 .yRatio = 0.5,
                                 .xOffset = 0,
                                 .yOffset = 0,
                                 .norm = 0,
                                 .mode = ResizeMode(mode),
                                 .buffer = buffer.data(),
                                 .layout = LayoutOneChannel,
                                 .sampleType = SampleU8}),
              StatusOk);
    EXPECT_EQ(dst, std::vector<uint8_t>(32 * 32, 0x5A)) << mode;
  }
}

// A sample code outside the driver's four (F64 lives only on the separable
// path) writes nothing in any mode, where the slot rule would have indexed
// a block past the one the code names.
TEST_P(ResizeTables, SampleTypesOutsideTheDriversFourWriteNothing) {
  // Images and steps are sized for 8-byte samples, so even a run that treated the code as F64
  // would stay inside these vectors and show up as changed bytes.
  std::vector<uint8_t> src(16 * 16 * 8, 9), dst(32 * 32 * 8, 0x5A), buffer(1 << 18, 0xC3);
  for (int32_t code : {4, 5, -1, 1000})
    for (int32_t mode : {1, 2, 4, 5, 6, 7, 8, 16}) {
      EXPECT_EQ(kDrivers[build()]({.src = src.data(),
                                   .srcSize = {16, 16},
                                   .srcStep = 16 * 8,
                                   .dst = dst.data(),
                                   .dstStep = 32 * 8,
                                   .dstX = 0,
                                   .dstY = 0,
                                   .dstWidth = 32,
                                   .dstHeight = 32,
                                   .xRatio = 0.5,
                                   .yRatio = 0.5,
                                   .xOffset = 0,
                                   .yOffset = 0,
                                   .norm = 0.25,
                                   .mode = ResizeMode(mode),
                                   .buffer = buffer.data(),
                                   .layout = LayoutOneChannel,
                                   .sampleType = SampleType(code)}),
                StatusOk);
      EXPECT_EQ(dst, std::vector<uint8_t>(32 * 32 * 8, 0x5A))
          << "code " << code << " mode " << mode;
      // The work buffer must be untouched as well, so the sample type has to be turned down before
      // tables or ring rows are written.
      EXPECT_EQ(buffer, std::vector<uint8_t>(1 << 18, 0xC3)) << "code " << code << " mode " << mode;
    }
}

// A rectangle lying wholly above the first source row's centre: every row
// is a top row, the row move refuses its empty count and nothing but the
// border pass writes.
TEST_P(ResizeTables, RectangleAboveTheFirstRowCentreIsAllBorder) {
  std::vector<uint8_t> src(4 * 4);
  // Row 0 of the source is 0, 16, 32, 48. The rows below start at 64, so any share taken from them
  // would show in the result.
  for (int i = 0; i < 16; ++i) src[i] = static_cast<uint8_t>(i * 16);
  std::vector<uint8_t> dst(8 * 8, 0), buffer(1 << 14);
  // Rows 0-1 of an enlargement by 4: c = -0.375, -0.125.
  EXPECT_EQ(kDrivers[build()]({.src = src.data(),
                               .srcSize = {4, 4},
                               .srcStep = 4,
                               .dst = dst.data(),
                               .dstStep = 8,
                               .dstX = 0,
                               .dstY = 0,
                               .dstWidth = 8,
                               .dstHeight = 2,
                               .xRatio = 0.5,
                               .yRatio = 0.25,
                               .xOffset = 0,
                               .yOffset = 0,
                               .norm = 0,
                               .mode = ResizeMode::Linear,
                               .buffer = buffer.data(),
                               .layout = LayoutOneChannel,
                               .sampleType = SampleU8}),
            StatusOk);
  // Row 0 interpolated at c = -0.25 to 3.25: 0.25 * 16 = 4, 0.75 * 16 = 12, 1.25 * 16 = 20, with
  // both ends clamped to 0 and 48. The two output rows are equal because both lie above the first
  // centre and take source row 0 alone.
  const uint8_t row0[8] = {0, 4, 12, 20, 28, 36, 44, 48};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst[y * 8 + x], row0[x]) << x << "," << y;
  // The destination has 8 rows but the rectangle only 2, so bytes 16 to 63 must keep their zeros.
  for (int i = 16; i < 64; ++i) EXPECT_EQ(dst[i], 0);
}

// A source image whose last sample lies at offset INT32_MAX from its first
// (2^25 rows of 64 bytes) is resized from its bottom-right corner in every
// mode and two layouts; one row more and the driver refuses with
// StatusBadSize before writing anything. Only the image's last rows are
// memory, so a read of any other row faults.
TEST_P(ResizeTables, SourceOffsetsAtTheInt32EdgeRunAndOneRowMoreIsRefused) {
  // 2^25 rows of 2^6 bytes are 2^31 bytes, which puts the last byte at offset 2^31 - 1 =
  // INT32_MAX. One row more pushes it to 2^31 + 63, beyond what an int32 offset can hold.
  constexpr int32_t kRowBytes = 64, kFits = 1 << 25, kCommitted = 12;
  // The block spans the taller image, about 2 GiB, and the Commit below backs just its last 12
  // rows. The six rows read one to one plus the filters' margin above them fit in that for both
  // heights.
  tztest::SparseBlock image(size_t(kFits + 1) * kRowBytes);
  ASSERT_NE(image.data(), nullptr);
  ASSERT_TRUE(
      image.Commit(size_t(kFits + 1 - kCommitted) * kRowBytes, size_t(kCommitted) * kRowBytes));
  // The row is int64_t because row * 64 reaches 2^31 at row 2^25, which an int32 product could not
  // hold.
  const auto rowAt = [&](int64_t row) { return image.data() + row * kRowBytes; };
  const uint32_t modes[] = {InterpNearest,      InterpLinear,          InterpCubicLagrange,
                            InterpCubicBSpline, InterpCubicCatmullRom, InterpCubicMitchellNetravali,
                            InterpLanczos3};
  constexpr int32_t kSide = 6;  // destination pixels per side, mapped one to one
  for (const ResizeLayout& layout : {LayoutOneChannel, LayoutFour}) {
    // Both layouts keep rows of 64 bytes, 64 pixels of one sample or 16 of four, so the offset
    // arithmetic above holds for each.
    const int32_t spp = layout.pixelStride, srcWidth = kRowBytes / spp;
    for (uint32_t mode : modes)
      for (int32_t height : {kFits, kFits + 1}) {
        const bool fits = height == kFits;
        SCOPED_TRACE("mode " + std::to_string(mode) + " samples " + std::to_string(spp) +
                     (fits ? " last offset INT32_MAX" : " one row more"));
        // Rows of the corner: a pattern the identity must reproduce (the
        // smoothing cubic modes get a constant, which every mode keeps).
        const bool exact = mode == InterpNearest || mode == InterpLinear;
        // Covers the 12 committed rows, the last of which belongs only to the taller image.
        // Neighbouring rows differ by 13 and neighbouring bytes by 7 modulo 256, so a result off
        // by one row or byte is noticed.
        for (int64_t row = kFits + 1 - kCommitted; row <= kFits; ++row)
          for (int32_t i = 0; i < kRowBytes; ++i)
            rowAt(row)[i] = exact ? uint8_t(row * 13 + i * 7) : uint8_t(77);
        int32_t size = 0;
        ASSERT_EQ(tz_base::CalcResizeWorkSize({0, 0, kSide, kSide}, {0, 0, kSide, kSide}, spp, mode,
                                              &size),
                  StatusOk);
        tztest::Guarded work{size_t(size)}, dst{size_t(kSide * kSide * spp)};
        // Known fills let the refused call be checked byte by byte afterwards, in the work buffer
        // as well as in the destination.
        std::fill(work.data(), work.data() + size, uint8_t(0xC3));
        std::fill(dst.data(), dst.data() + kSide * kSide * spp, uint8_t(0x5A));
        // With ratio 1 and these offsets destination pixel (x, y) maps to (srcWidth - 6 + x,
        // height - 6 + y) with fraction 0, so pixel 5 falls on the last column and row and the
        // border code runs at the largest offsets.
        const PrimStatus st = kDrivers[build()]({.src = image.data(),
                                                 .srcSize = {srcWidth, height},
                                                 .srcStep = kRowBytes,
                                                 .dst = dst.data(),
                                                 .dstStep = kSide * spp,
                                                 .dstX = 0,
                                                 .dstY = 0,
                                                 .dstWidth = kSide,
                                                 .dstHeight = kSide,
                                                 .xRatio = 1,
                                                 .yRatio = 1,
                                                 .xOffset = double(srcWidth - kSide),
                                                 .yOffset = double(height - kSide),
                                                 .norm = 0,
                                                 .mode = ResizeModeOf(mode),
                                                 .buffer = work.data(),
                                                 .layout = layout,
                                                 .sampleType = SampleU8});
        // Checked before the branch on fits, so the guards are examined for the refused call too.
        EXPECT_TRUE(work.Intact());
        EXPECT_TRUE(dst.Intact());
        if (!fits) {
          EXPECT_EQ(st, StatusBadSize);
          for (int32_t i = 0; i < size; ++i) ASSERT_EQ(work.data()[i], 0xC3) << "work byte " << i;
          for (int32_t i = 0; i < kSide * kSide * spp; ++i)
            ASSERT_EQ(dst.data()[i], 0x5A) << "dst byte " << i;
          continue;
        }
        EXPECT_EQ(st, StatusOk);
        // Destination row y must equal the last kSide * spp bytes of source row height - 6 + y;
        // for four samples these are bytes 40 to 63. In the modes given the constant this asks for
        // 77 throughout.
        for (int32_t y = 0; y < kSide; ++y)
          for (int32_t i = 0; i < kSide * spp; ++i)
            ASSERT_EQ(dst.data()[y * kSide * spp + i],
                      rowAt(height - kSide + y)[kRowBytes - kSide * spp + i])
                << "pixel byte " << i << " of row " << y;
      }
  }
}

// Range leaves out its upper end, so the parameters are 0 to kBuildCount - 1. The name function
// puts the build's name in the test name in place of a number.
INSTANTIATE_TEST_SUITE_P(AllBuilds, ResizeTables, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
