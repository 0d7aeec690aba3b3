/*
 * Checks cubic resizing, modes 4 to 7, against a reference computed in double. DriverRun makes a
 * source image, resizes it through one build's ResizeDriver into a rectangle inside a larger
 * destination, and reads the samples back; MapAxis and RefValue produce the value each sample
 * should have. Run fills the destination, so it has to come before Got and OutsideIntact, and each
 * call starts again from fresh buffers. The last tests call Resize_U8 instead, to check its switch
 * to linear on short sources and the agreement of two modes at half-pixel phases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace {

using DriverFn = decltype(&tz_base::ResizeDriver);
// Indexed by the build numbers that SupportedBuilds returns, so the order of this list must match
// that numbering.
const std::vector<DriverFn> kDrivers = TZ_EACH_BUILD_OF(ResizeDriver);
using EntryFn = decltype(&tz_base::Resize_U8);
const std::vector<EntryFn> kEntries = TZ_EACH_BUILD_OF(Resize_U8);

struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Dropping the low 8 bits leaves 24, so the result is a multiple of 2^-24 in [0, 1) and never
  // reaches 1; the scaling to integer ranges below relies on that.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

// The four kernels in double, from their definitions in B and C (Lagrange
// apart), independent of the generators' evaluation order.
double Kernel(int mode, double d) {
  d = std::fabs(d);
  if (d >= 2.0) return 0.0;
  if (mode == 4)
    return d < 1.0 ? d * d * d / 2 - d * d - d / 2 + 1 : -d * d * d / 6 + d * d - 11 * d / 6 + 1;
  // Mode 5 takes (B, C) = (1, 0), mode 6 (0, 0.5), and what is left, mode 7 in these tests, (0.5,
  // 0.3).
  const double B = mode == 5 ? 1.0 : mode == 6 ? 0.0 : 0.5;
  const double C = mode == 5 ? 0.0 : mode == 6 ? 0.5 : 0.3;
  // In mode 6, d = 0.5 gives (1.125 - 3.75 + 6) / 6 = 0.5625 here, and d = 1.5 gives -0.0625 from
  // the outer piece below; two of each add up to 1.
  if (d < 1.0)
    return ((12 - 9 * B - 6 * C) * d * d * d + (-18 + 12 * B + 6 * C) * d * d + (6 - 2 * B)) / 6;
  return ((-B - 6 * C) * d * d * d + (6 * B + 30 * C) * d * d + (-12 * B - 48 * C) * d +
          (8 * B + 24 * C)) /
         6;
}

// tap[k][j] and w[k][j] hold the source index and the weight of the k-th of four taps for
// destination position j.
struct Axis {
  std::vector<int32_t> tap[4];
  std::vector<double> w[4];
};

Axis MapAxis(int mode, int32_t srcN, int32_t first, int32_t n, double ratio, double offset) {
  Axis a;
  for (int32_t j = 0; j < n; ++j) {
    // Pixel centres lie at half-integers. With ratio 0.5 and no offset, j = 0 gives c = -0.25, so
    // i = -1 and f = 0.75; the taps -2, -1, 0, 1 become 0, 0, 0, 1 after the clamp.
    const double c = (first + j + 0.5) * ratio + offset - 0.5;
    const double i = std::floor(c), f = c - i;
    for (int k = 0; k < 4; ++k) {
      const int64_t t = int64_t(i) - 1 + k;
      // Taps beyond the image repeat the edge pixel and keep their own weight, so the weights need
      // no rescaling at the border.
      a.tap[k].push_back(int32_t(t < 0 ? 0 : t > srcN - 1 ? srcN - 1 : t));
      // Tap k sits at i - 1 + k, which is f + 1 - k away from c.
      a.w[k].push_back(Kernel(mode, f + 1 - k));
    }
  }
  return a;
}

// ps is the distance between pixels in samples and ch the number of samples resized in each;
// planar layouts carry ps 0 and one plane per channel. The 3of4 layout resizes three samples and
// must leave the fourth alone.
struct Layout {
  int32_t ps, ch, planar;
  const char* name;
};
const Layout kLayouts[] = {{1, 1, 0, "1ch"}, {3, 3, 0, "3ch"},      {4, 3, 0, "3of4"},
                           {4, 4, 0, "4ch"}, {0, 3, 1, "3 planes"}, {0, 4, 1, "4 planes"}};

// One resize through ResizeDriver of a build into the rectangle at (dx, dy)
// of a larger destination whose every other byte keeps its canary.
template <class T>
struct DriverRun {
  Layout L;
  int32_t sw, sh, dw, dh, dx = 2, dy = 1, mode;
  int32_t planes, srcPix, dstPix, dstImgW, dstImgH;
  std::vector<std::vector<T>> src;
  std::vector<tztest::Guarded> dst;
  std::vector<uint8_t> canaryImage;

  DriverRun(Layout layout, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, int32_t m,
            Rng& r, bool constant, bool extreme)
      : L(layout), sw(srcW), sh(srcH), dw(dstW), dh(dstH), mode(m) {
    planes = L.planar ? L.ch : 1;
    srcPix = L.planar ? 1 : L.ps;
    dstPix = srcPix;
    // With the rectangle at (2, 1) this leaves two spare columns on each side, one row above and
    // two below.
    dstImgW = dw + 4, dstImgH = dh + 3;
    const T level = T(std::is_signed_v<T> ? -1234 : 123);
    for (int32_t p = 0; p < planes; ++p) {
      std::vector<T> img(size_t(sw) * srcPix * sh);
      for (auto& v : img) {
        if (constant) {
          v = level;
        } else if constexpr (std::is_floating_point_v<T>) {
          v = T(r.Unit() * 1000 - 300);
        } else {
          // The + 1 makes the highest value reachable: for uint8_t the draw is floor([0, 1) *
          // 256), which covers 0 to 255.
          const double lo = double(std::numeric_limits<T>::lowest()),
                       hi = double(std::numeric_limits<T>::max());
          // Extreme images hold just the lowest and highest value, so kernels with negative lobes
          // push results past the range and the store has to saturate.
          v = extreme ? (r.Unit() < 0.5 ? T(lo) : T(hi))
                      : T(lo + std::floor(r.Unit() * (hi - lo + 1)));
        }
      }
      src.push_back(std::move(img));
    }
  }

  int32_t DstStepBytes() const { return dstImgW * dstPix * int32_t(sizeof(T)) + 8; }
  size_t DstBytes() const { return size_t(DstStepBytes()) * dstImgH; }

  void Run(int b) {
    dst.clear();
    for (int32_t p = 0; p < planes; ++p) dst.emplace_back(DstBytes());
    // One snapshot serves all planes, which relies on Guarded filling buffers of equal size alike.
    canaryImage.assign(dst[0].data(), dst[0].data() + DstBytes());
    const double xr = double(sw) / dw, yr = double(sh) / dh;
    int32_t size = 0;
    ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, sw, sh}, {0, 0, dw, dh}, L.ch,
                                                    uint32_t(mode), &size));
    tztest::Guarded work{size_t(size)};
    const void* srcPlanes[4];
    void* dstPlanes[4];
    for (int32_t p = 0; p < planes; ++p) srcPlanes[p] = src[p].data(), dstPlanes[p] = dst[p].data();
    const int32_t srcStep = sw * srcPix * int32_t(sizeof(T));
    const void* s = L.planar ? static_cast<const void*>(srcPlanes) : src[0].data();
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
                                     .mode = ResizeMode(mode),
                                     .buffer = work.data(),
                                     .layout = {L.ps, L.ch, L.planar},
                                     .sampleType = tztest::kSampleTypeOf<T>}));
    EXPECT_TRUE(work.Intact());
  }

  int32_t Samples() const { return L.planar ? 1 : L.ch; }
  const T& Src(int32_t p, int32_t x, int32_t y, int32_t k) const {
    return src[p][(size_t(y) * sw + x) * srcPix + k];
  }
  // x and y count from the rectangle's corner. The row offset is in bytes and the rest in samples;
  // memcpy avoids reading a T through a byte pointer.
  T Got(int32_t p, int32_t x, int32_t y, int32_t k) {
    T v;
    std::memcpy(
        &v,
        dst[p].data() + size_t(dy + y) * DstStepBytes() + (size_t(dx + x) * dstPix + k) * sizeof(T),
        sizeof(T));
    return v;
  }
  // Every byte that is not a sample of the rectangle keeps its canary.
  bool OutsideIntact() {
    for (int32_t p = 0; p < planes; ++p) {
      if (!dst[p].Intact()) return false;
      for (size_t i = 0; i < DstBytes(); ++i) {
        const int64_t row = int64_t(i / size_t(DstStepBytes())) - dy;
        const int64_t inRow = int64_t(i % size_t(DstStepBytes())) / int64_t(sizeof(T));
        // In 3of4, sample 11 of a row gives x = 11 / 4 - 2 = 0 and k = 3, so it counts as outside.
        // Row padding gives x >= dw + 2 and is outside too.
        const int64_t x = inRow / dstPix - dx, k = inRow % dstPix;
        const bool sample = row >= 0 && row < dh && x >= 0 && x < dw && k < Samples();
        if (!sample && dst[p].data()[i] != canaryImage[i]) return false;
      }
    }
    return true;
  }
};

// Separable sum over the 4 by 4 taps, neither rounded nor clamped. It calls s once per term, even
// where clamping repeats a pixel, and CheckAgainstReference uses that to sum magnitudes.
double RefValue(const Axis& ax, const Axis& ay, int32_t x, int32_t y,
                const std::function<double(int32_t, int32_t)>& s) {
  double v = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) v += ay.w[i][y] * ax.w[j][x] * s(ax.tap[j][x], ay.tap[i][y]);
  return v;
}

template <class T>
void CheckAgainstReference(bool extreme) {
  Rng rng{extreme ? 71u : 77u};
  struct Dims {
    int32_t sw, sh, dw, dh;
  };
  const Dims dims[] = {{4, 4, 8, 8}, {7, 5, 23, 11}, {16, 12, 9, 7}, {5, 9, 5, 9}, {6, 4, 31, 3}};
  for (const Layout& L : kLayouts) {
    for (const Dims& d : dims) {
      for (int mode = 4; mode <= 7; ++mode) {
        // Made once per mode, outside the build loop, so the builds all resize the same pixels.
        DriverRun<T> run(L, d.sw, d.sh, d.dw, d.dh, mode, rng, false, extreme);
        // First position 0 and offset 0 match the run, since its own offset cancels the shift: (2
        // + j + 0.5) * xr - 2 * xr = (j + 0.5) * xr.
        const Axis ax = MapAxis(mode, d.sw, 0, d.dw, double(d.sw) / d.dw, 0.0);
        const Axis ay = MapAxis(mode, d.sh, 0, d.dh, double(d.sh) / d.dh, 0.0);
        for (int b : tztest::SupportedBuilds()) {
          run.Run(b);
          ASSERT_TRUE(run.OutsideIntact()) << L.name << " " << tztest::BuildName(b);
          for (int32_t p = 0; p < run.planes; ++p)
            for (int32_t y = 0; y < d.dh; ++y)
              for (int32_t x = 0; x < d.dw; ++x)
                for (int32_t k = 0; k < run.Samples(); ++k) {
                  // Sum of the 16 tap magnitudes, unweighted. The tolerance grows with it because
                  // rounding error follows the size of the inputs, not that of a result in which
                  // they may cancel.
                  double mag = 0;
                  const double ref = RefValue(ax, ay, x, y, [&](int32_t sx, int32_t sy) {
                    mag += std::fabs(double(run.Src(p, sx, sy, k)));
                    return double(run.Src(p, sx, sy, k));
                  });
                  const T got = run.Got(p, x, y, k);
                  const std::string where = std::string(L.name) + " " + tztest::BuildName(b) +
                                            " mode " + std::to_string(mode) + " at " +
                                            std::to_string(x) + "," + std::to_string(y);
                  if constexpr (std::is_floating_point_v<T>) {
                    EXPECT_NEAR(double(got), ref, 4e-7 * mag + 1e-6) << where;
                  } else {
                    const double lo = double(std::numeric_limits<T>::lowest()),
                                 hi = double(std::numeric_limits<T>::max());
                    const double margin = 1e-6 * mag + 1e-6;
                    const double frac = ref - std::floor(ref);
                    if (std::fabs(frac - 0.5) < margin)
                      continue;  // a half: the two stores round differently
                    // Rounding comes before the clamp: for uint8_t, 255.7 becomes 256 and then
                    // 255.
                    const double want = std::min(hi, std::max(lo, std::floor(ref + 0.5)));
                    EXPECT_EQ(double(got), want) << where << " ref " << ref;
                  }
                }
        }
      }
    }
  }
}

TEST(CubicResize, U8MatchesDoubleReference) {
  CheckAgainstReference<uint8_t>(false);
  CheckAgainstReference<uint8_t>(true);
}
TEST(CubicResize, U16MatchesDoubleReference) {
  CheckAgainstReference<uint16_t>(false);
  CheckAgainstReference<uint16_t>(true);
}
TEST(CubicResize, S16MatchesDoubleReference) {
  CheckAgainstReference<int16_t>(false);
  CheckAgainstReference<int16_t>(true);
}
// One run is enough, as DriverRun reads the extreme flag only for integer types.
TEST(CubicResize, F32MatchesDoubleReference) { CheckAgainstReference<float>(false); }

// Each kernel's four weights add up to 1, so a flat image has to stay flat on both axes, borders
// included.
template <class T>
void CheckConstant() {
  Rng rng{3};
  for (const Layout& L : kLayouts)
    for (int mode = 4; mode <= 7; ++mode) {
      DriverRun<T> run(L, 9, 6, 19, 4, mode, rng, true, false);
      for (int b : tztest::SupportedBuilds()) {
        run.Run(b);
        for (int32_t p = 0; p < run.planes; ++p)
          for (int32_t y = 0; y < run.dh; ++y)
            for (int32_t x = 0; x < run.dw; ++x)
              for (int32_t k = 0; k < run.Samples(); ++k) {
                if constexpr (std::is_floating_point_v<T>)
                  EXPECT_NEAR(run.Got(p, x, y, k), run.Src(0, 0, 0, 0), 1e-3);
                else
                  EXPECT_EQ(run.Got(p, x, y, k), run.Src(0, 0, 0, 0)) << L.name << " mode " << mode;
              }
      }
    }
}

TEST(CubicResize, ConstantImageStaysConstant) {
  CheckConstant<uint8_t>();
  CheckConstant<uint16_t>();
  CheckConstant<int16_t>();
  CheckConstant<float>();
}

// Catmull-Rom at identity has the weights (0, 1, 0, 0): every sample is
// reproduced exactly, interior and border alike.
template <class T>
void CheckIdentity() {
  Rng rng{4};
  for (const Layout& L : kLayouts) {
    // Equal sizes give f = 0. The mode matters: modes 5 and 7 weight the centre tap 2/3 and 5/6
    // there and would blur. For integer types the samples are the two ends of the range.
    DriverRun<T> run(L, 11, 7, 11, 7, 6, rng, false, true);
    for (int b : tztest::SupportedBuilds()) {
      run.Run(b);
      for (int32_t p = 0; p < run.planes; ++p)
        for (int32_t y = 0; y < 7; ++y)
          for (int32_t x = 0; x < 11; ++x)
            for (int32_t k = 0; k < run.Samples(); ++k)
              ASSERT_EQ(run.Got(p, x, y, k), run.Src(p, x, y, k))
                  << L.name << " " << tztest::BuildName(b);
    }
  }
}

TEST(CubicResize, IdentityReproducesTheSource) {
  CheckIdentity<uint8_t>();
  CheckIdentity<uint16_t>();
  CheckIdentity<int16_t>();
  CheckIdentity<float>();
}

// Resize_U8 answers the cubic modes; below four source pixels on either
// axis they run as linear.
TEST(CubicResize, ResizeU8RunsCubicModesAndFallsBackToLinear) {
  Rng rng{9};
  struct Case {
    int32_t sw, sh, dw, dh;
    bool linear;
  };
  // Three source pixels on one axis are enough for the fallback; 4 by 4 is the smallest source
  // that stays cubic.
  const Case cases[] = {{13, 9, 29, 17, false},
                        {40, 30, 17, 11, false},
                        {3, 10, 7, 20, true},
                        {10, 3, 21, 5, true},
                        {4, 4, 8, 8, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> src(size_t(c.sw) * c.sh);
    for (auto& v : src) v = uint8_t(rng.Next() >> 24);
    for (uint32_t mode = 4; mode <= 7; ++mode) {
      int32_t size = 0;
      ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, c.sw, c.sh}, {0, 0, c.dw, c.dh}, 1,
                                                      mode, &size));
      for (int b : tztest::SupportedBuilds()) {
        tztest::Guarded work{size_t(size)}, dst{size_t(c.dw) * c.dh}, lin{size_t(c.dw) * c.dh};
        // Destination over source here, hence the 1 / fx and 1 / fy passed to MapAxis below.
        const double fx = double(c.dw) / c.sw, fy = double(c.dh) / c.sh;
        ASSERT_EQ(StatusOk,
                  kEntries[b](src.data(), {c.sw, c.sh}, c.sw, {0, 0, c.sw, c.sh}, dst.data(), c.dw,
                              {0, 0, c.dw, c.dh}, fx, fy, 0, 0, mode, work.data()));
        EXPECT_TRUE(dst.Intact() && work.Intact());
        if (c.linear) {
          // The linear call reuses the work buffer sized for the cubic mode, and the two outputs
          // must match byte for byte.
          ASSERT_EQ(StatusOk,
                    kEntries[b](src.data(), {c.sw, c.sh}, c.sw, {0, 0, c.sw, c.sh}, lin.data(),
                                c.dw, {0, 0, c.dw, c.dh}, fx, fy, 0, 0, InterpLinear, work.data()));
          EXPECT_EQ(0, std::memcmp(dst.data(), lin.data(), dst.size())) << "mode " << mode;
          continue;
        }
        const Axis ax = MapAxis(int(mode), c.sw, 0, c.dw, 1.0 / fx, 0.0);
        const Axis ay = MapAxis(int(mode), c.sh, 0, c.dh, 1.0 / fy, 0.0);
        for (int32_t y = 0; y < c.dh; ++y)
          for (int32_t x = 0; x < c.dw; ++x) {
            const double ref = RefValue(ax, ay, x, y, [&](int32_t sx, int32_t sy) {
              return double(src[size_t(sy) * c.sw + sx]);
            });
            if (std::fabs(ref - std::floor(ref) - 0.5) < 1e-3) continue;
            EXPECT_EQ(double(dst.data()[size_t(y) * c.dw + x]),
                      std::min(255.0, std::max(0.0, std::floor(ref + 0.5))))
                << "mode " << mode << " at " << x << "," << y;
          }
      }
    }
  }
}

// The four modes choose the same kernels: two modes whose weights agree
// (Lagrange and Catmull-Rom at half-pixel phases) agree in the result.
TEST(CubicResize, LagrangeAndCatmullRomAgreeAtHalfPhases) {
  Rng rng{12};
  std::vector<uint8_t> src(12 * 10);
  for (auto& v : src) v = uint8_t(rng.Next() >> 24);
  int32_t size = 0;
  ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, 12, 10}, {0, 0, 6, 5}, 1, 4, &size));
  for (int b : tztest::SupportedBuilds()) {
    std::vector<uint8_t> work(static_cast<size_t>(size)), a(30), c(30);
    // Halving 12 by 10 puts each centre at 2j + 0.5, so f = 0.5 and both modes weight the taps
    // -1/16, 9/16, 9/16, -1/16.
    kEntries[b](src.data(), {12, 10}, 12, {0, 0, 12, 10}, a.data(), 6, {0, 0, 6, 5}, 0.5, 0.5, 0, 0,
                4, work.data());
    kEntries[b](src.data(), {12, 10}, 12, {0, 0, 12, 10}, c.data(), 6, {0, 0, 6, 5}, 0.5, 0.5, 0, 0,
                6, work.data());
    EXPECT_EQ(a, c);
  }
}

}  // namespace
