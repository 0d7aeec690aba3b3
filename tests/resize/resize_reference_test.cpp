// Whole-image comparisons of the main driver (every sample type and layout)
// and of Resize_U8 (8-bit, one channel) with a reference written from the
// coordinate formula: each destination pixel's taps, weights and rounding
// taken plainly, pixel by pixel. Every build the processor runs is checked,
// BuildAvx2 against the same reference with its fused multiply-adds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "resize_test_support.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace {

using DriverFn = decltype(&tz_base::ResizeDriver);
using EntryFn = decltype(&tz_base::Resize_U8);
// Both tables are indexed by the build number that ResizeReference takes as its parameter, the
// same number that tztest::BuildName and BuildSupported are asked about, so their order must stay
// that of the builds.
const DriverFn kDrivers[] = TZ_EACH_BUILD_OF(ResizeDriver);
const EntryFn kEntries[] = TZ_EACH_BUILD_OF(Resize_U8);

// How samples lie in memory. pixelStride counts samples from one pixel to the next and channels
// those that are resized. With planar set, each channel is an image of its own, handed over
// through an array of plane pointers.
struct Layout {
  const char* name;
  int32_t pixelStride;
  int32_t channels;
  int32_t planar;
};
// The tests pick entries by position: 0 must stay the one-channel layout, which the 8-bit entry
// requires, and 3 is the three-of-four layout used for the large driver cases.
const Layout kLayouts[] = {
    {"one channel", 1, 1, 0},   {"three", 3, 3, 0},        {"four", 4, 4, 0},
    {"three of four", 4, 3, 0}, {"three planes", 1, 3, 1}, {"four planes", 1, 4, 1},
};

// Sign of the row step. Zero makes every source row the same row in memory; RunCase applies it to
// the source only and gives the destination a positive step.
enum class Steps { Positive, Negative, Zero };

struct Case {
  int32_t srcW, srcH;  // the source image
  ImageRect srcRoi;    // the region mapped
  int32_t dstW, dstH;  // the destination image
  ImageRect dstRoi;
  // Factors are destination size over source size and shifts are in destination pixels: source x
  // lands at x * xFactor + xShift. The taps work the other way, with the ratios and offsets that
  // ResizePrepare returns.
  double xFactor, yFactor, xShift, yShift;
  Steps steps;
};

std::string Describe(const Case& c) {
  char text[256];
  std::snprintf(
      text, sizeof text,
      "src %dx%d roi(%d,%d,%d,%d) dst %dx%d roi(%d,%d,%d,%d) f(%.9g,%.9g) s(%.9g,%.9g) steps %d",
      c.srcW, c.srcH, c.srcRoi.x, c.srcRoi.y, c.srcRoi.width, c.srcRoi.height, c.dstW, c.dstH,
      c.dstRoi.x, c.dstRoi.y, c.dstRoi.width, c.dstRoi.height, c.xFactor, c.yFactor, c.xShift,
      c.yShift, static_cast<int>(c.steps));
  return text;
}

// Whole images mapped onto whole images.
Case Whole(int32_t sw, int32_t sh, int32_t dw, int32_t dh, double xs = 0, double ys = 0,
           Steps steps = Steps::Positive) {
  // The factor follows from the sizes: 16x9 onto 40x31 gives 2.5 across and about 3.44 down. A
  // nonzero shift then moves the mapped image off the destination's corner.
  return {sw, sh, {0, 0, sw, sh}, dw, dh, {0, 0, dw, dh}, double(dw) / sw, double(dh) / sh,
          xs, ys, steps};
}

// A region of a larger source onto a region of a larger destination.
Case Inside(int32_t sw, int32_t sh, ImageRect sr, int32_t dw, int32_t dh, ImageRect dr,
            Steps steps = Steps::Positive) {
  // The shift cancels the region's own position, so the source region's corner lands on the
  // destination region's corner. For {5, 3, 10, 8} onto {7, 9, 23, 17}, xf is 2.3 and the x shift
  // 7 - 11.5 = -4.5, and 5 * 2.3 - 4.5 is 7 again.
  const double xf = double(dr.width) / sr.width, yf = double(dr.height) / sr.height;
  return {sw, sh, sr, dw, dh, dr, xf, yf, dr.x - sr.x * xf, dr.y - sr.y * yf, steps};
}

// Sizes stay at 40 or below because every build runs this list in both modes, and the drivers also
// in every layout and sample type. One-pixel axes are included since they have no second column or
// row to blend with.
std::vector<Case> SmallCases() {
  std::vector<Case> cases = {
      Whole(2, 2, 4, 4),
      Whole(4, 4, 2, 2),
      Whole(1, 1, 5, 3),
      Whole(1, 7, 9, 4),
      Whole(7, 1, 3, 11),
      Whole(3, 3, 2, 2),
      Whole(5, 5, 5, 5),
      Whole(40, 40, 40, 40),
      Whole(3, 2, 1, 1),
      Whole(16, 9, 40, 31),
      Whole(40, 33, 17, 8),
      Whole(13, 17, 29, 5),
      Whole(8, 8, 40, 40),
      Whole(33, 1, 32, 16),
      Whole(2, 40, 37, 3),
      Whole(6, 5, 13, 11, 0.3, -0.7),
      Whole(9, 12, 20, 7, -1.25, 0.6),
      Whole(11, 11, 23, 23, 0, 0, Steps::Negative),
      Whole(10, 6, 21, 14, 0.5, 0.5, Steps::Negative),
      Whole(12, 7, 30, 9, 0, 0, Steps::Zero),
      Whole(17, 3, 8, 2, 0, 0, Steps::Zero),
      Inside(30, 20, {5, 3, 10, 8}, 50, 40, {7, 9, 23, 17}),
      Inside(30, 20, {20, 10, 15, 15}, 40, 40, {0, 0, 35, 35}),  // runs past the source's edges
      Inside(25, 25, {0, 0, 25, 25}, 60, 60, {11, 13, 9, 31}),
      Inside(19, 23, {2, 4, 15, 12}, 40, 40, {3, 5, 31, 6}, Steps::Negative),
  };
  // A spread of sizes from 1 to 40 in both directions.
  uint32_t s = 2024;
  // A linear congruential step modulo 2^32 that returns a value from 1 to n, never 0, so no image
  // is empty. It uses the upper 16 bits because the low bits of such a generator repeat quickly.
  // From the seed 2024 the first draw is 2012 % 40 + 1 = 13.
  const auto next = [&](int32_t n) {
    s = s * 1103515245u + 12345u;
    return static_cast<int32_t>((s >> 16) % static_cast<uint32_t>(n)) + 1;
  };
  for (int i = 0; i < 16; ++i) cases.push_back(Whole(next(40), next(40), next(40), next(40)));
  return cases;
}

std::vector<Case> LargeCases() {
  return {Whole(300, 200, 640, 457), Whole(640, 480, 123, 77, 0.25, -0.5),
          Inside(500, 300, {37, 21, 400, 250}, 700, 700, {15, 3, 611, 389})};
}

// Draws the next sample and advances the caller's state, so the order of calls fixes the image.
// The low 8 bits are dropped for their short period, leaving 24. Floats become hundredths from
// -1000 to 1000: a draw of 250000 leaves 49999 after the modulo and gives -500.01. Integer types
// span their full range.
template <class T>
T SampleValue(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  const uint32_t r = state >> 8;
  if constexpr (std::is_same_v<T, float>)
    return static_cast<float>(static_cast<int32_t>(r % 200001) - 100000) / 100.0f;
  else if constexpr (std::is_same_v<T, int16_t>)
    return static_cast<int16_t>(static_cast<int32_t>(r % 65536) - 32768);
  else if constexpr (std::is_same_v<T, uint16_t>)
    return static_cast<uint16_t>(r % 65536);
  else
    return static_cast<uint8_t>(r);
}

// The value destination samples hold before a call. For float it is a quiet NaN with a marked
// payload, which no blend of the finite source samples yields; integers take the low bits of the
// constant, 0xA5 for 8-bit samples.
template <class T>
T Sentinel() {
  if constexpr (std::is_same_v<T, float>) {
    float f;
    const uint32_t bits = 0x7FC0A5A5u;
    std::memcpy(&f, &bits, 4);
    return f;
  } else {
    return static_cast<T>(0xA5A5);
  }
}

// Compares bytes instead of values because the float sentinel is a NaN, and a NaN is unequal even
// to itself.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One image (or one plane): storage, the first row's index and the step,
// both in samples; a negative step stores the rows bottom-up.
template <class T>
struct Image {
  std::vector<T> store;
  ptrdiff_t origin = 0, step = 0;
  T* row0() { return store.data() + origin; }
  // Row r and a sample index within the row, not a pixel index: callers multiply the column by the
  // samples per pixel. There is no bounds check, so the taps must already lie inside the image.
  T& at(ptrdiff_t r, ptrdiff_t sample) { return store[origin + r * step + sample]; }
};

template <class T>
Image<T> MakeImage(int32_t width, int32_t height, int32_t samples, Steps steps, bool fill,
                   uint32_t seed) {
  Image<T> img;
  // The three spare samples keep the step different from the row's width, so code that mistakes
  // one for the other lands on wrong pixels. Five pixels of four samples take 23.
  const ptrdiff_t rowSamples = static_cast<ptrdiff_t>(width) * samples + 3;  // a few spare
  img.store.assign(static_cast<size_t>(rowSamples * height), Sentinel<T>());
  img.step = steps == Steps::Negative ? -rowSamples : steps == Steps::Zero ? 0 : rowSamples;
  // A bottom-up image starts at its last stored row: with 3 rows of 8 samples, row 0 begins at
  // index 16 and row 2 at index 0. Without this origin the negative step would run off the front
  // of the storage.
  img.origin = steps == Steps::Negative ? rowSamples * (height - 1) : 0;
  if (fill)
    for (auto& v : img.store) v = SampleValue<T>(seed);
  return img;
}

// Expected sample k of destination pixel (dx, dy) (absolute coordinates),
// with the tolerance the type's rounding rules allow (0: exact).
template <class T>
struct Expected {
  // Compared only when tolerance is nonzero; otherwise exact decides, and NearestReference leaves
  // this at 0.
  double value;
  double tolerance;
  T exact;
};

// Picks one of three blends by where the taps fall: a top or bottom strip, a side strip, or the
// interior with four neighbours. Strips must match exactly in every type, the interior only for
// 8-bit samples. Those use the tap's integer weight q and the other types its f.
template <class T>
Expected<T> LinearReference(Image<T>& src, int32_t sp, int32_t srcW, int32_t srcH,
                            const rtest::LinearTap& tx, const rtest::LinearTap& ty, int32_t k,
                            bool fused) {
  const auto S = [&](int64_t r, int64_t c) { return src.at(r, c * sp + k); };
  // Keeps both columns inside the source. With srcW 5, tap 3 gives columns 3 and 4, tap 4 gives 4
  // twice and tap -1 gives 0 twice. A source one pixel wide always ends with column 0 for both.
  const auto clampCols = [&](int64_t& c0, int64_t& c1) {
    if (tx.i < 0)
      c0 = c1 = 0;
    else if (tx.i <= srcW - 2)
      c0 = tx.i, c1 = tx.i + 1;
    else
      c0 = c1 = srcW - 1;
  };
  // This test has to come before the side strip: a corner pixel is in both, and the side branch
  // reads rows ty.i and ty.i + 1, which a pixel above or below the source does not have.
  if (ty.before || ty.after) {  // top or bottom strip: one row across
    const int64_t r = ty.before ? 0 : srcH - 1;
    int64_t c0, c1;
    clampCols(c0, c1);
    T v;
    if constexpr (std::is_same_v<T, uint8_t>)
      v = rtest::BorderQ14(S(r, c0), S(r, c1), tx.q);
    else
      v = rtest::BorderBlend<T>(S(r, c0), S(r, c1), tx.f, fused);
    return {double(v), 0, v};
  }
  // Only rows with both vertical taps get here, so a single column is blended downwards with the
  // vertical weight.
  if (tx.before || tx.after) {  // side strip: one column down
    const int64_t c = tx.before ? 0 : srcW - 1;
    T v;
    if constexpr (std::is_same_v<T, uint8_t>)
      v = rtest::BorderQ14(S(ty.i, c), S(ty.i + 1, c), ty.q);
    else
      v = rtest::BorderBlend<T>(S(ty.i, c), S(ty.i + 1, c), ty.f, fused);
    return {double(v), 0, v};
  }
  const T p00 = S(ty.i, tx.i), p01 = S(ty.i, tx.i + 1), p10 = S(ty.i + 1, tx.i),
          p11 = S(ty.i + 1, tx.i + 1);
  if constexpr (std::is_same_v<T, uint8_t>) {
    const uint8_t v = rtest::InteriorQ14(p00, p01, p10, p11, tx.q, ty.q);
    return {double(v), 0, v};
  } else {
    // Blends across on both rows, then down, in double. With samples 10, 30 over 50, 90 and
    // weights 0.25 and 0.5, the rows give 15 and 60 and the result is 37.5; an integer driver may
    // then answer 37 or 38, but not 39.
    const double fx = tx.f, fy = ty.f;
    const double r0 = p00 + (double(p01) - p00) * fx, r1 = p10 + (double(p11) - p10) * fx;
    const double v = r0 + (r1 - r0) * fy;
    // Integers: within one of the exact blend (the later builds truncate
    // unsigned results) plus a few single-precision roundings of values up
    // to 65535; floats: those roundings of values up to 1000.
    return {v, std::is_same_v<T, float> ? 1e-3 : 1.02, T{}};
  }
}

// Nearest copies a source sample unchanged, so the comparison is exact for floats too.
template <class T>
Expected<T> NearestReference(Image<T>& src, int32_t sp, int64_t ix, int64_t iy, int32_t k) {
  const T v = src.at(iy, ix * sp + k);
  return {0, 0, v};
}

// Runs one case through one build and checks every destination sample:
// inside the rectangle the reference, outside it (and the fourth sample of
// three-of-four) the sentinel it was filled with.
template <class T>
void RunCase(int build, const Case& c, const Layout& layout, uint32_t mode, bool throughEntry,
             size_t bufferOffset) {
  SCOPED_TRACE(Describe(c) + " layout " + layout.name + " mode " + std::to_string(mode) +
               " build " + tztest::BuildName(build));
  // The reference must form its coordinates and border blends with the same fused or separate
  // rounding as the build under test, because those results are compared exactly.
  const bool fused = build == tztest::kAvx2;
  const int32_t sp = layout.planar ? 1 : layout.pixelStride;
  const int32_t planes = layout.planar ? (layout.channels == 4 ? 4 : 3) : 1;
  // Samples per pixel that the call may write. In the three-of-four layout sp is 4 and this is 3,
  // so sample 3 must still hold the sentinel.
  const int32_t written = layout.planar ? 1 : (layout.channels == 3 ? 3 : layout.channels);

  // The rectangle the entry derives from the call.
  ImageRect roiCopy = c.srcRoi;
  // ResizePrepare gets a copy of the source region by pointer, which leaves the case itself
  // unchanged for the call below. Its result p supplies the rectangle, ratios and offsets for both
  // the driver call and the reference.
  ResizeParams p{};
  uint8_t dummy = 0;
  const PrimStatus prep =
      tz_base::ResizePrepare(&dummy, {c.srcW, c.srcH}, &roiCopy, &dummy, c.dstRoi, c.xFactor,
                             c.yFactor, c.xShift, c.yShift, mode, &dummy, &p);
  // Such a case ends without any comparison, so a new case adds coverage only if ResizePrepare
  // accepts it.
  if (prep != StatusOk) return;  // nothing to write: the entry tests cover it

  int32_t size = 0;
  // Planes are sized as one channel, however many there are.
  const int32_t nChannel = layout.planar ? 1 : layout.channels;
  ASSERT_GE(tz_base::CalcResizeWorkSize({0, 0, c.srcW, c.srcH}, c.dstRoi,
                                        nChannel == 1 ? 1 : nChannel, mode, &size),
            0);
  rtest::ExactBuffer work(static_cast<size_t>(size), bufferOffset);

  std::vector<Image<T>> src, dst;
  for (int32_t q = 0; q < planes; ++q) {
    // Each plane has its own seed (77, 108, 139, 170), so a driver that mixes up planes produces
    // wrong values.
    src.push_back(MakeImage<T>(c.srcW, c.srcH, sp, c.steps, true, 77u + 31u * q));
    // A zero step is not carried over to the destination, where every row would overwrite the one
    // before.
    dst.push_back(MakeImage<T>(c.dstW, c.dstH, sp,
                               c.steps == Steps::Negative ? Steps::Negative : Steps::Positive,
                               false, 0));
  }
  // The engine takes steps in bytes while Image counts samples. sizeof is cast to a signed type
  // first so that a negative step is not multiplied as an unsigned number. All planes share one
  // size and therefore one step.
  const int32_t srcStepBytes = static_cast<int32_t>(src[0].step * ptrdiff_t(sizeof(T)));
  const int32_t dstStepBytes = static_cast<int32_t>(dst[0].step * ptrdiff_t(sizeof(T)));

  // The entry path is valid only for uint8_t with the one-channel layout. It passes the case's
  // regions, factors and shifts, so the entry derives the rectangle itself, while the driver path
  // hands over the one already in p.
  if (throughEntry) {
    const PrimStatus st = kEntries[build](
        reinterpret_cast<const uint8_t*>(src[0].row0()), {c.srcW, c.srcH}, srcStepBytes, c.srcRoi,
        reinterpret_cast<uint8_t*>(dst[0].row0()), dstStepBytes, c.dstRoi, c.xFactor, c.yFactor,
        c.xShift, c.yShift, mode, work.data());
    ASSERT_EQ(st, StatusOk);
  } else {
    const void* srcPlanes[4];
    void* dstPlanes[4];
    for (int32_t q = 0; q < planes; ++q) {
      srcPlanes[q] = src[q].row0();
      dstPlanes[q] = dst[q].row0();
    }
    // Planar layouts pass the array of row 0 pointers, interleaved ones the row 0 pointer itself.
    // The pointers address whole images, so dstX and dstY are absolute, like the coordinates of
    // the reference.
    const void* srcArg = layout.planar ? static_cast<const void*>(srcPlanes) : src[0].row0();
    void* dstArg = layout.planar ? static_cast<void*>(dstPlanes) : dst[0].row0();
    const PrimStatus st =
        kDrivers[build]({.src = srcArg,
                         .srcSize = {c.srcW, c.srcH},
                         .srcStep = srcStepBytes,
                         .dst = dstArg,
                         .dstStep = dstStepBytes,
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
                         .layout = {layout.pixelStride, layout.channels, layout.planar},
                         .sampleType = tztest::kSampleTypeOf<T>});
    ASSERT_EQ(st, StatusOk);
  }

  // Limits the output of a broken build. The count is tested once per pixel, so the samples of the
  // last pixel can take it past five.
  int failures = 0;
  for (int32_t q = 0; q < planes && failures < 5; ++q) {
    for (int32_t y = 0; y < c.dstH && failures < 5; ++y) {
      const bool rowIn = y >= p.dstY && y < p.dstY + p.dstHeight;
      // Taps are made from the absolute destination row, not from the row within the rectangle.
      // For rows outside it they are computed but not used.
      const rtest::LinearTap ty = rtest::MakeLinearTap(y, p.yRatio, p.yOffset, c.srcH, fused);
      const int64_t ny = rtest::NearestIndex(y, p.yRatio, p.yOffset, c.srcH, fused);
      for (int32_t x = 0; x < c.dstW && failures < 5; ++x) {
        const bool in = rowIn && x >= p.dstX && x < p.dstX + p.dstWidth;
        const rtest::LinearTap tx = rtest::MakeLinearTap(x, p.xRatio, p.xOffset, c.srcW, fused);
        const int64_t nx = rtest::NearestIndex(x, p.xRatio, p.xOffset, c.srcW, fused);
        for (int32_t k = 0; k < sp; ++k) {
          const T got = dst[q].at(y, ptrdiff_t(x) * sp + k);
          // The sentinel check covers the rest of the destination's pixels and the unwritten
          // sample of each pixel inside the rectangle.
          if (!in || k >= written) {
            if (!SameBits(got, Sentinel<T>())) {
              ADD_FAILURE() << "written outside the rectangle at plane " << q << " (" << x << ","
                            << y << ") sample " << k;
              ++failures;
            }
            continue;
          }
          const Expected<T> e = mode == InterpNearest
                                    ? NearestReference(src[q], sp, nx, ny, k)
                                    : LinearReference(src[q], sp, c.srcW, c.srcH, tx, ty, k, fused);
          // In the exact case, == lets 0.0 match -0.0 and SameBits accepts identical bits. A float
          // sample that was never written is still the NaN sentinel: it fails both tests here, and
          // the tolerance test too, since comparisons with NaN are false.
          const bool ok = e.tolerance == 0 ? (got == e.exact || SameBits(got, e.exact))
                                           : std::fabs(double(got) - e.value) <= e.tolerance;
          if (!ok) {
            ADD_FAILURE() << "plane " << q << " pixel (" << x << "," << y << ") sample " << k
                          << ": got " << double(got) << ", expected "
                          << (e.tolerance == 0 ? double(e.exact) : e.value);
            ++failures;
          }
        }
      }
    }
  }
}

class ResizeReference : public ::testing::TestWithParam<int> {
 protected:
  // Skipping in SetUp keeps the test body from running, so a processor never executes instructions
  // it lacks.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
};

TEST_P(ResizeReference, EntryMatchesPlainBilinearAndNearest) {
  const int build = GetParam();
  size_t offset = 0;
  for (const Case& c : SmallCases())
    for (uint32_t mode : {InterpLinear, InterpNearest}) {
      RunCase<uint8_t>(build, c, kLayouts[0], mode, true, offset);
      // The work buffer's offset cycles through 0, 16, 32 and 48 bytes. With two modes per case,
      // linear runs see 0 and 32 and nearest runs 16 and 48.
      offset = (offset + 16) % 64;
    }
  for (const Case& c : LargeCases())
    for (uint32_t mode : {InterpLinear, InterpNearest})
      RunCase<uint8_t>(build, c, kLayouts[0], mode, true, 16);
}

// Runs one sample type through the driver: 41 small cases in 6 layouts and 2 modes make 492 runs
// per build. The large cases are limited to one channel and three of four, at a fixed buffer
// offset.
template <class T>
void DriverAllLayouts(int build) {
  size_t offset = 0;
  for (const Layout& layout : kLayouts)
    for (const Case& c : SmallCases())
      for (uint32_t mode : {InterpLinear, InterpNearest}) {
        RunCase<T>(build, c, layout, mode, false, offset);
        offset = (offset + 16) % 64;
      }
  for (const Layout* layout : {&kLayouts[0], &kLayouts[3]})
    for (const Case& c : LargeCases())
      for (uint32_t mode : {InterpLinear, InterpNearest})
        RunCase<T>(build, c, *layout, mode, false, 48);
}

TEST_P(ResizeReference, DriverU8EveryLayout) { DriverAllLayouts<uint8_t>(GetParam()); }
TEST_P(ResizeReference, DriverU16EveryLayout) { DriverAllLayouts<uint16_t>(GetParam()); }
TEST_P(ResizeReference, DriverS16EveryLayout) { DriverAllLayouts<int16_t>(GetParam()); }
TEST_P(ResizeReference, DriverF32EveryLayout) { DriverAllLayouts<float>(GetParam()); }

// The selection mask's road: the size query, a buffer of exactly that size
// ending at an inaccessible page, and Resize_U8 through its dispatcher over
// whole images, in agreement with the reference.
TEST(ResizePipeline, WholeImagesThroughTheDispatcherStayInTheirBuffer) {
  // Source width and height, then destination width and height. The last two pairs cover a source
  // and a destination of a single pixel.
  const int32_t sizes[][4] = {
      {1000, 700, 1920, 1080}, {64, 48, 17, 13}, {1, 1, 33, 9}, {37, 5, 1, 1}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3]);
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize({0, 0, s[0], s[1]}, {0, 0, s[2], s[3]}, 1, InterpLinear, &size),
              StatusOk);
    tztest::GuardPageBlock work(static_cast<size_t>(size));
    std::vector<uint8_t> src(static_cast<size_t>(s[0]) * s[1]),
        dst(static_cast<size_t>(s[2]) * s[3]);
    uint32_t state = 5;
    for (auto& v : src) v = SampleValue<uint8_t>(state);
    ASSERT_EQ(Resize_U8(src.data(), {s[0], s[1]}, s[0], {0, 0, s[0], s[1]}, dst.data(), s[2],
                        {0, 0, s[2], s[3]}, double(s[2]) / s[0], double(s[3]) / s[1], 0, 0,
                        InterpLinear, work.data()),
              StatusOk);
    // The ratio is the reciprocal of the factor passed to Resize_U8, 1 / 1.92 for 1000 to 1920.
    // Dividing 1000 by 1920 directly could differ in the last bit and move a tap.
    const double xr = 1.0 / (double(s[2]) / s[0]), yr = 1.0 / (double(s[3]) / s[1]);
    // Wraps a copy of the tightly packed source so that LinearReference can read it: origin 0 and
    // a step equal to the width.
    Image<uint8_t> view;
    view.store = src;
    view.step = s[0];
    int failures = 0;
    for (int32_t y = 0; y < s[3] && failures < 5; ++y) {
      const rtest::LinearTap ty = rtest::MakeLinearTap(y, yr, 0.0, s[1], false);
      for (int32_t x = 0; x < s[2] && failures < 5; ++x) {
        const rtest::LinearTap tx = rtest::MakeLinearTap(x, xr, 0.0, s[0], false);
        // For uint8_t every branch of LinearReference fills exact with tolerance 0, so plain
        // equality is the right test here.
        const uint8_t want = LinearReference<uint8_t>(view, 1, s[0], s[1], tx, ty, 0, false).exact;
        if (dst[static_cast<size_t>(y) * s[2] + x] != want) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ")";
          ++failures;
        }
      }
    }
  }
}

// The range excludes its upper end, giving one instance per build. GoogleTest requires parameter
// names to be unique and made of letters, digits and underscores, which BuildName has to satisfy.
INSTANTIATE_TEST_SUITE_P(AllBuilds, ResizeReference, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
