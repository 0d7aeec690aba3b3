/*
 * Tests six-tap Lanczos resizing by holding the driver's output against sums worked out here in
 * double. MapAxis turns a side's geometry into clamped taps and weights, DriverRun owns the
 * guarded sources and destinations and calls one build's driver on them, and the Check templates
 * take layouts, sizes and sample types through both. The last two tests follow the fallback for
 * small sources and pin the border counts of the driver's tables. Each test repeats its work for
 * the builds that SupportedBuilds() names. In a DriverRun, Run must come before Got, Bytes or
 * OutsideIntact, which read what the last Run left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "resize/lanczos/lanczos.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace {

using DriverFn = decltype(&tz_base::ResizeDriver);
// The index is a build number from SupportedBuilds(), as it is for kEntries and the lists in the
// last test, so every list must hold the builds in the same order.
const std::vector<DriverFn> kDrivers = TZ_EACH_BUILD_OF(ResizeDriver);
using EntryFn = decltype(&tz_base::Resize_U8);
const std::vector<EntryFn> kEntries = TZ_EACH_BUILD_OF(Resize_U8);

// A linear congruential generator whose modulus is the wrap of uint32_t. The tests seed it with
// constants, so a failure comes back with the same samples.
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Drops the low eight bits, which have short periods in such a generator, and scales the other
  // 24, so 0 can occur but 1 cannot. The integer fill in DriverRun relies on that.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

// sinc(x) times sinc(x / 3), cut to zero from 3 on. The early return at 0 avoids 0 / 0.
double Lanczos3(double x) {
  x = std::fabs(x);
  if (x == 0.0) return 1.0;
  if (x >= 3.0) return 0.0;
  const double pi = 3.14159265358979323846;
  return std::sin(pi * x) / (pi * x) * (std::sin(pi * x / 3.0) / (pi * x / 3.0));
}

// The kernel as the weights are made from it: the stored samples at steps
// of 0.01, linearly interpolated (in double here).
double SampledLanczos3(double x) {
  // An x of -0.125 gives 12.5, halfway between T[12] and T[13]. The clamp makes 300 the last
  // position, where u is 0 but T[301] is still read, so the table needs an entry after the one for
  // 3.
  x = std::min(std::fabs(x), 3.0) * 100.0;
  const int j = int(x);
  const double u = x - j;
  const float* T = ResizeLanczosSampleTable;
  return T[j] + u * (double(T[j + 1]) - T[j]);
}

// Per destination column (row): the six taps clamped into the source and
// their normalised weights, from the exact kernel and from the sampled one.
struct Axis {
  std::vector<int32_t> tap[6];
  std::vector<double> exact[6], sampled[6];
  std::vector<float> generated;  // the generator's own weights, six a coordinate
};

// Maps coordinate first + j to its source centre, pixel centres lying at halves. Enlarging 6 to
// 12, j = 0 gives 0.5 * 0.5 - 0.5 = -0.25, so i = -1 and f = 0.75, and the taps -3 to 2 clamp to
// 0, 0, 0, 0, 1, 2.
Axis MapAxis(int32_t srcN, int32_t first, int32_t n, double ratio, double offset) {
  Axis a;
  std::vector<float> fractions;
  for (int32_t j = 0; j < n; ++j) {
    const double c = (first + j + 0.5) * ratio + offset - 0.5;
    const double i = std::floor(c);
    // The generator takes float fractions, so the reference kernels below use the same rounded
    // value; otherwise the rounding of f would show up as a difference in weights.
    const float f = float(c - i);
    fractions.push_back(f);
    double e[6], s[6], se = 0, ss = 0;
    for (int k = 0; k < 6; ++k) {
      const int64_t t = int64_t(i) - 2 + k;
      a.tap[k].push_back(int32_t(t < 0 ? 0 : t > srcN - 1 ? srcN - 1 : t));
      // Tap k lies k - 2 - f from the centre. A tap beyond the border keeps the weight of its
      // unclamped place and is applied to the repeated edge sample.
      se += e[k] = Lanczos3(k - 2 - double(f));
      ss += s[k] = SampledLanczos3(k - 2 - double(f));
    }
    // Six raw kernel values do not in general add up to 1; dividing by their sum makes a constant
    // image keep its level.
    for (int k = 0; k < 6; ++k) a.exact[k].push_back(e[k] / se), a.sampled[k].push_back(s[k] / ss);
  }
  a.generated.resize(6 * size_t(n));
  tz_base::ResizeLanczosWeights(fractions.data(), uint32_t(n), a.generated.data(),
                                ResizeLanczosSampleTable);
  return a;
}

// ps is the distance in samples between pixels and ch the number resized in each; they differ for
// 3of4, whose fourth sample must stay untouched. Planar layouts carry ps 0, and DriverRun steps by
// 1 within a plane instead.
struct Layout {
  int32_t ps, ch, planar;
  const char* name;
};
const Layout kLayouts[] = {{1, 1, 0, "1ch"}, {3, 3, 0, "3ch"},      {4, 3, 0, "3of4"},
                           {4, 4, 0, "4ch"}, {0, 3, 1, "3 planes"}, {0, 4, 1, "4 planes"}};

// One resize through ResizeDriver of a build into the rectangle at (dx, dy)
// of a larger destination whose every other byte keeps its canary. Each
// source ends at a guard page, so a read past its last sample faults.
template <class T>
struct DriverRun {
  Layout L;
  // The destination image is dw + 4 by dh + 3, so this corner leaves two spare columns on either
  // side, one spare row above and two below to show stray writes.
  int32_t sw, sh, dw, dh, dx = 2, dy = 1;
  int32_t planes, srcPix, dstImgW, dstImgH;
  std::vector<std::unique_ptr<tztest::GuardPageBlock>> src;
  std::vector<tztest::Guarded> dst;
  // The destination bytes before the driver ran, taken from plane 0 but compared with every plane,
  // which needs Guarded to fill blocks of equal size alike.
  std::vector<uint8_t> canaryImage;
  bool bottomUp = false;

  // Fills the planes with unpadded rows. The generator comes by reference, so successive runs draw
  // different samples; a constant image draws none and takes precedence over extreme.
  DriverRun(Layout layout, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, Rng& r,
            bool constant, bool extreme)
      : L(layout), sw(srcW), sh(srcH), dw(dstW), dh(dstH) {
    planes = L.planar ? L.ch : 1;
    srcPix = L.planar ? 1 : L.ps;
    dstImgW = dw + 4, dstImgH = dh + 3;
    // is_signed_v holds for float as well, so int16_t and float get -1234 and the unsigned types
    // 123, which fits in a byte.
    const T level = T(std::is_signed_v<T> ? -1234 : 123);
    for (int32_t p = 0; p < planes; ++p) {
      src.push_back(std::make_unique<tztest::GuardPageBlock>(size_t(sw) * srcPix * sh * sizeof(T)));
      T* img = reinterpret_cast<T*>(src.back()->data());
      for (size_t i = 0; i < size_t(sw) * srcPix * sh; ++i) {
        T v;
        if (constant) {
          v = level;
        } else if constexpr (std::is_floating_point_v<T>) {
          v = T(r.Unit() * 1000 - 300);
        } else {
          const double lo = double(std::numeric_limits<T>::lowest()),
                       hi = double(std::numeric_limits<T>::max());
          // Extreme sources hold just the two ends of the range, so the kernel's negative lobes
          // can push sums past both and saturation gets exercised. Otherwise Unit() staying below
          // 1 keeps the value in range: for uint8_t the floor is at most 255.
          v = extreme ? (r.Unit() < 0.5 ? T(lo) : T(hi))
                      : T(lo + std::floor(r.Unit() * (hi - lo + 1)));
        }
        std::memcpy(img + i, &v, sizeof(T));
      }
    }
  }

  int32_t SrcStepBytes() const { return sw * srcPix * int32_t(sizeof(T)); }
  // The 8 bytes of padding make the step differ from the row's width, so mixing up the two would
  // show. Being a multiple of each sample size used, they also keep rows a whole number of samples
  // apart.
  int32_t DstStepBytes() const { return dstImgW * srcPix * int32_t(sizeof(T)) + 8; }
  size_t DstBytes() const { return size_t(DstStepBytes()) * dstImgH; }

  // Logical row y of the source; stored bottom-up, row 0 lies last.
  const T* SrcRow(int32_t p, int32_t y) const {
    const T* img = reinterpret_cast<const T*>(src[p]->data());
    return img + size_t(bottomUp ? sh - 1 - y : y) * sw * srcPix;
  }

  // Stores the same logical image bottom-up (or back top-down).
  void Flip() {
    // Swaps row y with row sh - 1 - y up to the middle: of 7 rows, three pairs change places and
    // row 3 stays. Calling it twice restores the first state.
    for (int32_t p = 0; p < planes; ++p) {
      T* img = reinterpret_cast<T*>(src[p]->data());
      const size_t row = size_t(sw) * srcPix;
      for (int32_t y = 0; y < sh / 2; ++y)
        std::swap_ranges(img + y * row, img + (y + 1) * row, img + (sh - 1 - y) * row);
    }
    bottomUp = !bottomUp;
  }

  // Calls build b's driver once on new destination blocks, so nothing written by an earlier build
  // can pass for this one's output. The canary copy has to be taken before that call.
  void Run(int b) {
    dst.clear();
    for (int32_t p = 0; p < planes; ++p) dst.emplace_back(DstBytes());
    canaryImage.assign(dst[0].data(), dst[0].data() + DstBytes());
    const double xr = double(sw) / dw, yr = double(sh) / dh;
    int32_t size = 0;
    // The size is asked for the dw by dh rectangle, not the larger image. The guarded block is
    // exactly that long, so the Intact() check after the call shows whether the driver kept within
    // it.
    ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, sw, sh}, {0, 0, dw, dh}, L.ch,
                                                    InterpLanczos3, &size));
    tztest::Guarded work{size_t(size)};
    const void* srcPlanes[4];
    void* dstPlanes[4];
    // SrcRow(p, 0) is the logical first row; stored bottom-up, it is the highest in memory and the
    // negative step walks down from it. The destination pointers are those of the whole image,
    // since dstX and dstY place the rectangle.
    for (int32_t p = 0; p < planes; ++p) srcPlanes[p] = SrcRow(p, 0), dstPlanes[p] = dst[p].data();
    const int32_t srcStep = bottomUp ? -SrcStepBytes() : SrcStepBytes();
    // Planar layouts pass the array of plane pointers itself, interleaved ones the pixel pointer.
    // Both travel as void*, so the choice must agree with the planar flag in the layout field.
    const void* s = L.planar ? static_cast<const void*>(srcPlanes) : srcPlanes[0];
    void* d = L.planar ? static_cast<void*>(dstPlanes) : dst[0].data();
    // The rectangle starts at (dx, dy); the offsets keep its first centre
    // where the whole destination's would be.
    EXPECT_EQ(StatusOk, kDrivers[b]({.src = s,
                                     .srcSize = {sw, sh},
                                     .srcStep = srcStep,
                                     .dst = d,
                                     .dstStep = DstStepBytes(),
                                     .dstX = dx,
                                     .dstY = dy,
                                     .dstWidth = dw,
                                     .dstHeight = dh,
                                     .xRatio = xr,
                                     .yRatio = yr,
                                     .xOffset = -dx * xr,
                                     .yOffset = -dy * yr,
                                     .norm = 0.0,
                                     .mode = ResizeMode::Lanczos3,
                                     .buffer = work.data(),
                                     .layout = {L.ps, L.ch, L.planar},
                                     .sampleType = tztest::kSampleTypeOf<T>}));
    EXPECT_TRUE(work.Intact());
  }

  int32_t Samples() const { return L.planar ? 1 : L.ch; }
  double Src(int32_t p, int32_t x, int32_t y, int32_t k) const {
    T v;
    std::memcpy(&v, SrcRow(p, y) + size_t(x) * srcPix + k, sizeof(T));
    return double(v);
  }
  // x and y count from the rectangle's corner, so dx and dy are added here.
  T Got(int32_t p, int32_t x, int32_t y, int32_t k) {
    T v;
    std::memcpy(
        &v,
        dst[p].data() + size_t(dy + y) * DstStepBytes() + (size_t(dx + x) * srcPix + k) * sizeof(T),
        sizeof(T));
    return v;
  }
  // Joins the whole blocks, canaries and row padding included, so comparing two runs also covers
  // the bytes around the rectangle.
  std::vector<uint8_t> Bytes() {
    std::vector<uint8_t> all;
    for (auto& d : dst) all.insert(all.end(), d.data(), d.data() + DstBytes());
    return all;
  }
  // Every byte that is not a sample of the rectangle keeps its canary (the
  // fourth sample of three-of-four pixels included).
  bool OutsideIntact() {
    for (int32_t p = 0; p < planes; ++p) {
      if (!dst[p].Intact()) return false;
      for (size_t i = 0; i < DstBytes(); ++i) {
        // Splits the byte offset back into row, pixel and sample, relative to the rectangle. Spare
        // columns on the left give a negative x, and row padding gives an x of at least dw + 2, so
        // both count as outside.
        const int64_t row = int64_t(i / size_t(DstStepBytes())) - dy;
        const int64_t inRow = int64_t(i % size_t(DstStepBytes())) / int64_t(sizeof(T));
        const int64_t x = inRow / srcPix - dx, k = inRow % srcPix;
        const bool sample = row >= 0 && row < dh && x >= 0 && x < dw && k < Samples();
        if (!sample && dst[p].data()[i] != canaryImage[i]) return false;
      }
    }
    return true;
  }
};

// No source side in the list below is under six: a shorter one would run as cubic or linear and
// could not be held against a Lanczos reference.
struct Dims {
  int32_t sw, sh, dw, dh;
};
// Enlargements, reductions (beyond six rows a destination row among them),
// identity, the smallest source, and the single-pixel destination whose
// counts are all zero.
const Dims kDims[] = {{6, 6, 12, 12}, {7, 9, 23, 11},  {16, 12, 9, 7}, {8, 8, 8, 8},
                      {6, 6, 1, 1},   {6, 6, 2, 2},    {20, 7, 5, 30}, {9, 6, 40, 3},
                      {61, 50, 7, 6}, {13, 11, 13, 29}};

// Recomputes each output sample as a sum over 6 by 6 taps with three sets of weights, then applies
// the tolerance that suits each set and the sample type.
template <class T>
void CheckAgainstReference(bool extreme) {
  Rng rng{extreme ? 71u : 77u};
  for (const Layout& L : kLayouts) {
    for (const Dims& d : kDims) {
      DriverRun<T> run(L, d.sw, d.sh, d.dw, d.dh, rng, false, extreme);
      // first and offset are 0 although Run puts the rectangle at (2, 1): the offsets it passes,
      // -dx * xr and -dy * yr, cancel that shift, so column 0 has the same centre in both.
      const Axis ax = MapAxis(d.sw, 0, d.dw, double(d.sw) / d.dw, 0.0);
      const Axis ay = MapAxis(d.sh, 0, d.dh, double(d.sh) / d.dh, 0.0);
      for (int b : tztest::SupportedBuilds()) {
        run.Run(b);
        const std::string base = std::string(L.name) + " " + tztest::BuildName(b) + " " +
                                 std::to_string(d.sw) + "x" + std::to_string(d.sh) + "->" +
                                 std::to_string(d.dw) + "x" + std::to_string(d.dh);
        ASSERT_TRUE(run.OutsideIntact()) << base;
        for (int32_t p = 0; p < run.planes; ++p)
          for (int32_t y = 0; y < d.dh; ++y)
            for (int32_t x = 0; x < d.dw; ++x)
              for (int32_t k = 0; k < run.Samples(); ++k) {
                // mag adds up absolute terms, because rounding error follows the size of the terms
                // and not a total in which positive and negative ones may cancel.
                double exact = 0, sampled = 0, generated = 0, mag = 0, tableError = 0;
                for (int i = 0; i < 6; ++i)
                  for (int j = 0; j < 6; ++j) {
                    const double s = run.Src(p, ax.tap[j][x], ay.tap[i][y], k);
                    const double wg =
                        double(ay.generated[6 * size_t(y) + i]) * ax.generated[6 * size_t(x) + j];
                    exact += ay.exact[i][y] * ax.exact[j][x] * s;
                    sampled += ay.sampled[i][y] * ax.sampled[j][x] * s;
                    generated += wg * s;
                    mag += std::fabs(wg * s);
                    // The table's interpolation error, about 1e-4 a weight.
                    tableError += 1.5e-4 * std::fabs(s) *
                                  (std::fabs(ay.sampled[i][y]) + std::fabs(ax.sampled[j][x]));
                  }
                const double got = double(run.Got(p, x, y, k));
                const std::string where =
                    base + " at " + std::to_string(x) + "," + std::to_string(y);
                if constexpr (std::is_floating_point_v<T>) {
                  // The generator's weights in double: only the f32
                  // rounding of the sums remains.
                  ASSERT_NEAR(got, generated, 1e-6 * mag + 1e-30) << where;
                } else {
                  const double lo = double(std::numeric_limits<T>::lowest()),
                               hi = double(std::numeric_limits<T>::max());
                  // A reference sum may leave the type's range, say 270 for uint8_t where 255 is
                  // the most that can be stored, so it is clamped before comparing. The 1e-5 * mag
                  // allowance below is about 0.0026 at a mag of 255 and 0.66 at 65535.
                  auto clamp = [&](double v) { return std::min(hi, std::max(lo, v)); };
                  // From the sampled kernel: the nearest integer, a half
                  // either way; from the exact kernel: within one, for
                  // 16-bit samples the table's interpolation error beyond.
                  ASSERT_LE(std::fabs(got - clamp(sampled)), 0.5 + 1e-5 * mag)
                      << where << " ref " << sampled;
                  ASSERT_LE(std::fabs(got - clamp(exact)), 1.0 + (sizeof(T) > 1 ? tableError : 0.0))
                      << where << " exact " << exact;
                }
              }
      }
    }
  }
}

TEST(LanczosResize, U8MatchesDoubleReference) {
  CheckAgainstReference<uint8_t>(false);
  CheckAgainstReference<uint8_t>(true);
}
TEST(LanczosResize, U16MatchesDoubleReference) {
  CheckAgainstReference<uint16_t>(false);
  CheckAgainstReference<uint16_t>(true);
}
TEST(LanczosResize, S16MatchesDoubleReference) {
  CheckAgainstReference<int16_t>(false);
  CheckAgainstReference<int16_t>(true);
}
// One pass will do, as the extreme flag does not change how float samples are drawn.
TEST(LanczosResize, F32MatchesDoubleReference) { CheckAgainstReference<float>(false); }

// Weights that sum to 1 must leave a constant image unchanged, even where clamped taps repeat the
// edge. Sample (0, 0, 0, 0) stands for the whole source, as all planes hold one level. The float
// tolerance of 1e-3 is about eight float steps at 1234.
template <class T>
void CheckConstant() {
  Rng rng{3};
  for (const Layout& L : kLayouts)
    for (const Dims& d : kDims) {
      DriverRun<T> run(L, d.sw, d.sh, d.dw, d.dh, rng, true, false);
      for (int b : tztest::SupportedBuilds()) {
        run.Run(b);
        for (int32_t p = 0; p < run.planes; ++p)
          for (int32_t y = 0; y < run.dh; ++y)
            for (int32_t x = 0; x < run.dw; ++x)
              for (int32_t k = 0; k < run.Samples(); ++k) {
                if constexpr (std::is_floating_point_v<T>)
                  ASSERT_NEAR(run.Got(p, x, y, k), run.Src(0, 0, 0, 0), 1e-3);
                else
                  ASSERT_EQ(run.Got(p, x, y, k), run.Src(0, 0, 0, 0))
                      << L.name << " " << tztest::BuildName(b);
              }
      }
    }
}

TEST(LanczosResize, ConstantImageStaysConstant) {
  CheckConstant<uint8_t>();
  CheckConstant<uint16_t>();
  CheckConstant<int16_t>();
  CheckConstant<float>();
}

// The same image stored bottom-up (a negative step, row 0 at the highest
// address) gives the top-down result, bit for bit, border strips included.
template <class T>
void CheckBottomUp() {
  Rng rng{5};
  for (const Layout& L : kLayouts)
    for (const Dims& d : kDims) {
      DriverRun<T> run(L, d.sw, d.sh, d.dw, d.dh, rng, false, false);
      for (int b : tztest::SupportedBuilds()) {
        run.Run(b);
        // Bytes() returns a copy, which is needed because the next Run discards the destinations.
        const std::vector<uint8_t> topDown = run.Bytes();
        run.Flip();
        run.Run(b);
        EXPECT_EQ(run.Bytes(), topDown)
            << L.name << " " << tztest::BuildName(b) << " " << d.sw << "x" << d.sh;
        // Puts the rows back in top-down order for the next build, which uses the same DriverRun.
        run.Flip();
      }
    }
}

TEST(LanczosResize, BottomUpSourceGivesTopDownResult) {
  CheckBottomUp<uint8_t>();
  CheckBottomUp<uint16_t>();
  CheckBottomUp<int16_t>();
  CheckBottomUp<float>();
}

// Resize_U8 answers mode 16 through the dispatcher with the driver's
// result; below six source pixels it runs as cubic, below four as linear,
// and so does a direct driver call, which would otherwise read outside
// the small source.
TEST(LanczosResize, ResizeU8RunsModeSixteenAndFallsBack) {
  Rng rng{9};
  struct Case {
    int32_t sw, sh, dw, dh;
    uint32_t same;  // the mode whose result it equals
  };
  // The shorter source side decides: 5 and 4 give cubic, 3 and 2 linear, however long the other
  // side is, while 6 by 6 still runs as Lanczos.
  const Case cases[] = {{13, 9, 29, 17, InterpLanczos3},      {40, 30, 17, 11, InterpLanczos3},
                        {6, 6, 1, 1, InterpLanczos3},         {5, 100, 9, 40, InterpCubicLagrange},
                        {100, 4, 30, 9, InterpCubicLagrange}, {3, 100, 7, 20, InterpLinear},
                        {10, 2, 21, 5, InterpLinear}};
  for (const Case& c : cases) {
    std::vector<uint8_t> src(size_t(c.sw) * c.sh);
    for (auto& v : src) v = uint8_t(rng.Next() >> 24);
    // Sized once for InterpLanczos3 and then shared with the cubic and linear calls, so it has to
    // be large enough for those too.
    int32_t size = 0;
    ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, c.sw, c.sh}, {0, 0, c.dw, c.dh}, 1,
                                                    InterpLanczos3, &size));
    const double fx = double(c.dw) / c.sw, fy = double(c.dh) / c.sh;
    tztest::Guarded work{size_t(size)}, viaDispatch{size_t(c.dw) * c.dh};
    ASSERT_EQ(StatusOk,
              Resize_U8(src.data(), {c.sw, c.sh}, c.sw, {0, 0, c.sw, c.sh}, viaDispatch.data(),
                        c.dw, {0, 0, c.dw, c.dh}, fx, fy, 0, 0, InterpLanczos3, work.data()));
    EXPECT_TRUE(viaDispatch.Intact() && work.Intact());
    for (int b : tztest::SupportedBuilds()) {
      tztest::Guarded dst{size_t(c.dw) * c.dh}, want{size_t(c.dw) * c.dh},
          direct{size_t(c.dw) * c.dh};
      // In the Lanczos cases want repeats this very call; in the others it asks for the cubic or
      // linear mode by name, so equality there proves the fallback.
      ASSERT_EQ(StatusOk,
                kEntries[b](src.data(), {c.sw, c.sh}, c.sw, {0, 0, c.sw, c.sh}, dst.data(), c.dw,
                            {0, 0, c.dw, c.dh}, fx, fy, 0, 0, InterpLanczos3, work.data()));
      ASSERT_EQ(StatusOk,
                kEntries[b](src.data(), {c.sw, c.sh}, c.sw, {0, 0, c.sw, c.sh}, want.data(), c.dw,
                            {0, 0, c.dw, c.dh}, fx, fy, 0, 0, c.same, work.data()));
      EXPECT_EQ(0, std::memcmp(dst.data(), want.data(), dst.size()))
          << tztest::BuildName(b) << " " << c.sw << "x" << c.sh;
      // The other comparisons stay within one build; this one requires whatever the dispatcher ran
      // to give the base build's bytes.
      if (b == tztest::kBase) {
        EXPECT_EQ(0, std::memcmp(dst.data(), viaDispatch.data(), dst.size()));
      }
      // The driver called directly, the source in a block that ends at a
      // guard page.
      tztest::GuardPageBlock guarded(src.size());
      std::memcpy(guarded.data(), src.data(), src.size());
      // The mode stays Lanczos3 for small sources too, so the driver has to fall back by itself.
      // Its ratios are the reciprocals of fx and fy: 13 to 29 pixels gives about 0.448.
      ASSERT_EQ(StatusOk, kDrivers[b]({.src = guarded.data(),
                                       .srcSize = {c.sw, c.sh},
                                       .srcStep = c.sw,
                                       .dst = direct.data(),
                                       .dstStep = c.dw,
                                       .dstX = 0,
                                       .dstY = 0,
                                       .dstWidth = c.dw,
                                       .dstHeight = c.dh,
                                       .xRatio = 1.0 / fx,
                                       .yRatio = 1.0 / fy,
                                       .xOffset = 0.0,
                                       .yOffset = 0.0,
                                       .norm = 0.0,
                                       .mode = ResizeMode::Lanczos3,
                                       .buffer = work.data(),
                                       .layout = LayoutOneChannel,
                                       .sampleType = SampleU8}));
      EXPECT_EQ(0, std::memcmp(direct.data(), want.data(), dst.size())) << tztest::BuildName(b);
      EXPECT_TRUE(direct.Intact() && work.Intact());
    }
  }
}

// The six-tap counts of the driver's tables on the worked sides: a 6-pixel
// side reduced to one pixel (all counts 0), enlarged by 2 (1, 3, 5 at both
// ends), reduced by 3 (centres 1 and 4), halved with a shift of 0.3
// (centres -0.1, 1.9, 3.9: 1, 1, 2 and 0, 0, 1); an 8-pixel side at factor
// 1 (0, 1, 2 and 1, 2, 3).
TEST(LanczosResize, BorderCountsOfTheWorkedSides) {
  using TablesFn = decltype(&tz_base::BuildResizeTables);
  using CarveFn = decltype(&tz_base::CarveResizeTables);
  const std::vector<TablesFn> tables = TZ_EACH_BUILD_OF(BuildResizeTables);
  const std::vector<CarveFn> carves = TZ_EACH_BUILD_OF(CarveResizeTables);
  const struct {
    int32_t size, n;
    double shift;
    // In these rows lo[l] is the number of centres below l and hi[l] the number at or above size -
    // 1 - l, that is, pixels with at least 3 - l taps outside. For 6 to 12 the centres start
    // -0.25, 0.25, 0.75, 1.25, 1.75, giving 1, 3, 5.
    int32_t lo[3], hi[3];
  } sides[] = {{6, 1, 0.0, {0, 0, 0}, {0, 0, 0}},
               {6, 12, 0.0, {1, 3, 5}, {1, 3, 5}},
               {6, 2, 0.0, {0, 0, 1}, {0, 1, 1}},
               {6, 3, 0.3, {1, 1, 2}, {0, 0, 1}},
               {8, 8, 0.0, {0, 1, 2}, {1, 2, 3}}};
  for (int b : tztest::SupportedBuilds())
    for (const auto& side : sides) {
      // CarveResizeTables is given no length, so this block must be large enough for the tables of
      // the longest side, 12 pixels.
      std::vector<uint8_t> buffer(1 << 16);
      // The shifted side has factor 0.5, so the ratio is 2 and the offset -0.3 / 0.5 = -0.6; its
      // first centre is 0.5 * 2 - 0.6 - 0.5 = -0.1.
      const double factor = double(side.n) / side.size;
      ResizeWork work = carves[b](buffer.data(), ResizeMode::Lanczos3, SampleU8, side.n, side.n);
      const ResizeBorderCounts n = tables[b](&work, {.srcSize = {side.size, side.size},
                                                     .srcStep = side.size,
                                                     .dstX = 0,
                                                     .dstY = 0,
                                                     .dstWidth = side.n,
                                                     .dstHeight = side.n,
                                                     .xRatio = 1.0 / factor,
                                                     .yRatio = 1.0 / factor,
                                                     .xOffset = -side.shift / factor,
                                                     .yOffset = -side.shift / factor,
                                                     .mode = ResizeMode::Lanczos3,
                                                     .sampleType = SampleU8,
                                                     .colMultiplier = 1});
      // Both axes get the same geometry, so one expected row serves top and left, the other bottom
      // and right.
      for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(n.top[l], side.lo[l]) << side.size << "->" << side.n << " level " << l;
        EXPECT_EQ(n.left[l], side.lo[l]) << side.size << "->" << side.n << " level " << l;
        EXPECT_EQ(n.bottom[l], side.hi[l]) << side.size << "->" << side.n << " level " << l;
        EXPECT_EQ(n.right[l], side.hi[l]) << side.size << "->" << side.n << " level " << l;
      }
    }
}

}  // namespace
