/*
 * Runs the separable resize of each build, first at the driver and then through the public entry,
 * and skips builds the processor cannot run. The driver tests fill an Image with seeded random or
 * constant samples, pass it through RunDriver, which supplies an ample work buffer, and compare
 * the result with a plain reference computation or with the source itself. Pixels outside the
 * destination rectangle hold a sentinel and must keep it. The entry tests ask ResizeWorkSize first
 * and hand over a block of exactly that size that ends at an inaccessible page, so a write past it
 * faults at once. Refused calls are checked for their status and for leaving the bytes alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/dispatch.h"
#include "frame/memory.h"
#include "resize/separable/separable.h"
#include "sep_reference.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace {

using DriverFn = decltype(&tz_base::ResizeSepDriver);
// Indexed by the build number that is also the test parameter, so the length here, the length of
// kEntries and the Range of the instantiation have to change together.
const std::array<DriverFn, 5> kDrivers = TZ_EACH_BUILD_OF(ResizeSepDriver);
using EntryFn = decltype(&tz_base::Resize_U8);
const std::array<EntryFn, 5> kEntries = TZ_EACH_BUILD_OF(Resize_U8);

// A linear congruential generator, used in place of a library one so that a given seed gives the
// same images and geometries in each build and on each platform. The unsigned product wraps modulo
// 2^32 by definition.
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // The top 24 bits over 2^24 give a value from 0 up to 1 - 2^-24. It never reaches 1, and 24 bits
  // fit a double exactly.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  // Both ends are included: Int(1, 90) takes a remainder of 0 to 89 and adds 1. It needs hi >= lo,
  // since hi = lo - 1 would divide by zero.
  int32_t Int(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % uint32_t(hi - lo + 1));
  }
};

class SepDriver : public ::testing::TestWithParam<int> {
 protected:
  // A skip in SetUp keeps the test body from running, so no instruction of an unsupported build is
  // executed.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  DriverFn driver() const { return kDrivers[GetParam()]; }
  EntryFn entry() const { return kEntries[GetParam()]; }
};

INSTANTIATE_TEST_SUITE_P(AllBuilds, SepDriver, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// (pixelStride, channels, planar) of the five layouts; planar with three and
// with four planes.
struct Layout {
  const char* name;
  int32_t pixelStride, channels, planar;
};
// In "3of4" the fourth sample of a pixel takes no part in the resize and must survive in the
// destination. "planar4" passes the driver a pixel stride of 4 although Image stores each of its
// planes densely.
constexpr Layout kLayouts[] = {{"1ch", 1, 1, 0},  {"3ch", 3, 3, 0},     {"4ch", 4, 4, 0},
                               {"3of4", 4, 3, 0}, {"planar3", 1, 3, 1}, {"planar4", 4, 4, 1}};

// Integer samples come from the high bits of the generator, whose low bits repeat after short
// periods, and span the full range of the type: for int16_t, 0 to 65535 less 32768. Floating
// samples lie from -100 up to 100, which the tolerance in CheckAgainstReference relies on.
template <typename T>
T RandomSample(Rng& r) {
  if constexpr (std::is_same_v<T, uint8_t>) return static_cast<T>(r.Next() >> 24);
  if constexpr (std::is_same_v<T, uint16_t>) return static_cast<T>(r.Next() >> 16);
  if constexpr (std::is_same_v<T, int16_t>)
    return static_cast<T>(static_cast<int32_t>(r.Next() >> 16) - 32768);
  return static_cast<T>(r.Unit() * 200.0 - 100.0);
}

// Kernels with negative lobes overshoot at sharp edges, and an integer destination saturates
// there. The reference value has to be limited in the same way before it is compared: for uint8_t
// 270.4 becomes 255 and -3.0 becomes 0. Floating types keep the overshoot.
template <typename T>
double Clamp(double v) {
  if constexpr (std::is_integral_v<T>) {
    const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    return v < lo ? lo : v > hi ? hi : v;
  }
  return v;
}

// Bytes enough for any call below: tables at their widest, accumulators and
// all source rows of the widest element.
size_t GenerousBytes(int32_t w, int32_t h, int32_t srcH, int32_t tx, int32_t ty) {
  // The factor 4 * 8 is four channels of an eight-byte double. Each product starts from a size_t,
  // so it is not computed in 32 bits.
  return static_cast<size_t>(w) * tx * 12 + static_cast<size_t>(h) * ty * 12 +
         static_cast<size_t>(w) * 4 * 8 + static_cast<size_t>(srcH) * w * 4 * 8 + 256;
}

// One image of either kind: an interleaved block, or planes.
template <typename T>
struct Image {
  int32_t width, height, pixelStride, planes, step;  // step in bytes
  std::vector<std::vector<T>> data;                  // one block, or one per plane
  Image(int32_t w, int32_t h, const Layout& l, T fill)
      : width(w),
        height(h),
        pixelStride(l.planar ? 1 : l.pixelStride),
        planes(l.planar ? (l.channels == 4 ? 4 : 3) : 1) {
    // The padding makes the step differ from the packed row width, so code that derives one from
    // the other shows. Nine pixels of "3ch" give 30 samples, a step of 30 bytes for uint8_t and
    // 240 for double.
    const int32_t rowElems = w * pixelStride + 3;  // a little padding per row
    step = rowElems * static_cast<int32_t>(sizeof(T));
    data.assign(static_cast<size_t>(planes),
                std::vector<T>(static_cast<size_t>(rowElems) * h, fill));
  }
  // The meaning of c follows the layout: the plane number for a planar image, the sample within
  // the pixel for an interleaved one. Callers loop over planes or pixelStride accordingly, and
  // nothing here checks the range.
  T& at(int32_t x, int32_t y, int32_t c) {
    const size_t row = static_cast<size_t>(y) * (step / sizeof(T));
    if (planes > 1) return data[c][row + x];
    return data[0][row + static_cast<size_t>(x) * pixelStride + c];
  }
  // The addresses point into the image's own vectors, so they hold only while the image lives and
  // its data is not reassigned.
  std::vector<void*> pointers() {
    std::vector<void*> p;
    for (auto& d : data) p.push_back(d.data());
    return p;
  }
};

// Makes one driver call with a fresh buffer, so no state passes from one call to the next. The
// ratios are source pixels per destination pixel and the offsets are in source pixels, the inverse
// of the factors and shifts in Geometry.
template <typename T>
void RunDriver(DriverFn driver, Image<T>& src, Image<T>& dst, const Layout& l, int32_t dstX,
               int32_t dstY, int32_t w, int32_t h, double xr, double yr, double xo, double yo,
               int32_t mode, PrimStatus* status) {
  // The taps are asked for with the same 3.0 whatever the mode, so the buffer size depends on the
  // ratios and the image sizes alone.
  const int32_t tx = tz_base::ResizeSepAxisOf(3.0, xr).taps,
                ty = tz_base::ResizeSepAxisOf(3.0, yr).taps;
  std::vector<uint8_t> buffer(GenerousBytes(w, h, src.height, tx, ty));
  auto sp = src.pointers();
  auto dp = dst.pointers();
  // A planar call passes the address of an array of plane pointers, an interleaved one the address
  // of the samples. The arrays sp and dp are locals of this function because they must outlive the
  // driver call.
  const void* s = l.planar ? static_cast<const void*>(sp.data()) : sp[0];
  void* d = l.planar ? static_cast<void*>(dp.data()) : dp[0];
  *status = driver({.src = s,
                    .srcSize = {src.width, src.height},
                    .srcStep = src.step,
                    .dst = d,
                    .dstStep = dst.step,
                    .dstX = dstX,
                    .dstY = dstY,
                    .dstWidth = w,
                    .dstHeight = h,
                    .xRatio = xr,
                    .yRatio = yr,
                    .xOffset = xo,
                    .yOffset = yo,
                    .norm = 0.0,
                    .mode = static_cast<ResizeMode>(mode),
                    .buffer = buffer.data(),
                    .layout = {l.pixelStride, l.channels, l.planar},
                    .sampleType = tztest::kSampleTypeOf<T>});
}

// Factors are destination over source, and shifts are in destination pixels: a source position p
// lands at p * fx + sx.
struct Geometry {
  int32_t srcW, srcH;
  double fx, fy, sx, sy;
};
constexpr Geometry kGeometries[] = {
    {9, 7, 1.7, 2.0, 0.0, 0.0},     // enlargement
    {23, 19, 0.37, 0.5, 0.0, 0.0},  // reduction
    {13, 11, 1.0, 0.8, 0.3, -0.4},  // kept width, shifted
    {40, 6, 0.125, 3.0, 0.0, 0.0},  // strong reduction across, enlargement down
    {5, 5, 1.3, 1.3, 0.0, 0.0},     // a source narrower than the filter
};

template <typename T>
void CheckAgainstReference(DriverFn driver) {
  // The seed is set anew on each call, so a failure in one sample type can be reproduced without
  // running the others.
  Rng rng{0x5E9A7u};
  for (const Layout& l : kLayouts)
    for (int mode : {2, 4, 5, 6, 7, 16})
      for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(std::string(l.name) + " mode " + std::to_string(mode) + " " +
                     std::to_string(g.srcW) + "x" + std::to_string(g.srcH));
        Image<T> src(g.srcW, g.srcH, l, T(0));
        for (int32_t y = 0; y < g.srcH; ++y)
          for (int32_t x = 0; x < g.srcW; ++x)
            for (int32_t c = 0; c < (l.planar ? src.planes : l.pixelStride); ++c)
              src.at(x, y, c) = RandomSample<T>(rng);
        // The destination rectangle: the pixels whose centres the source covers.
        const int32_t x0 = static_cast<int32_t>(std::ceil(g.sx - 0.5 + 1e-9));
        const int32_t y0 = static_cast<int32_t>(std::ceil(g.sy - 0.5 + 1e-9));
        const int32_t x1 = static_cast<int32_t>(std::floor(g.srcW * g.fx + g.sx + 0.5 - 1e-9));
        const int32_t y1 = static_cast<int32_t>(std::floor(g.srcH * g.fy + g.sy + 0.5 - 1e-9));
        const int32_t dx = std::max(x0, 0), dy = std::max(y0, 0);
        const int32_t w = x1 - dx, h = y1 - dy;
        ASSERT_GE(w, 1);
        ASSERT_GE(h, 1);
        const T sentinel = static_cast<T>(std::is_signed_v<T> ? -7 : 77);
        // Two spare columns and rows past the rectangle catch writes beyond its right and lower
        // ends.
        Image<T> dst(dx + w + 2, dy + h + 2, l, sentinel);
        // Solves p * f + s for p. With fy = 0.8 and sy = -0.4 the ratio is 1.25 and the offset
        // 0.5.
        const double xr = 1.0 / g.fx, yr = 1.0 / g.fy, xo = -g.sx / g.fx, yo = -g.sy / g.fy;
        PrimStatus st;
        RunDriver<T>(driver, src, dst, l, dx, dy, w, h, xr, yr, xo, yo, mode, &st);
        ASSERT_EQ(st, StatusOk);
        const int32_t channels = l.channels;
        const auto ref = septest::ReferenceResize(
            mode, g.srcW, g.srcH, channels, dx, dy, w, h, xr, yr, xo, yo,
            [&](int32_t x, int32_t y, int32_t c) { return static_cast<double>(src.at(x, y, c)); });
        // Shared by both checks below and raised only on a mismatch, so one image reports at most
        // five bad samples instead of flooding the log.
        int bad = 0;
        for (int32_t y = 0; y < dst.height; ++y)
          for (int32_t x = 0; x < dst.width; ++x)
            for (int32_t c = 0; c < (l.planar ? dst.planes : l.pixelStride); ++c) {
              const double got = static_cast<double>(dst.at(x, y, c));
              // The test on c matters for "3of4": its fourth sample counts as outside even within
              // the rectangle and must still hold the sentinel.
              const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h && c < channels;
              if (!inside) {
                if (got != static_cast<double>(sentinel) && bad++ < 5)
                  ADD_FAILURE() << "outside the rectangle: " << x << "," << y << "," << c;
                continue;
              }
              // The reference covers the rectangle alone, with the channels interleaved even when
              // the image is planar, hence the index relative to dx and dy.
              const double want =
                  Clamp<T>(ref[(static_cast<size_t>(y - dy) * w + (x - dx)) * channels + c]);
              // Integers may differ by one step, as the two computations can round a near-half
              // value to different sides. Floating samples may differ by 0.001, which is 1e-5 of
              // the largest magnitude, 100.
              const double tol = std::is_integral_v<T> ? 1.0 : 1e-5 * 100.0;
              if (std::fabs(got - want) > tol && bad++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << "," << c << ": " << got << " vs "
                              << want;
            }
      }
}

TEST_P(SepDriver, WholeImageMatchesSeparableReference) {
  CheckAgainstReference<uint8_t>(driver());
  CheckAgainstReference<uint16_t>(driver());
  CheckAgainstReference<int16_t>(driver());
  CheckAgainstReference<float>(driver());
  CheckAgainstReference<double>(driver());
}

// Interpolating kernels give every pixel back at factor 1 (integer samples
// exactly; floats within the rounding of the kernels' zeros at whole
// distances, a few 1e-17); a constant image stays constant under every mode
// and ratio.
template <typename T>
void CheckIdentityAndConstant(DriverFn driver) {
  Rng rng{77u};
  for (const Layout& l : kLayouts) {
    for (int mode : {2, 4, 6, 16}) {
      SCOPED_TRACE(std::string(l.name) + " identity mode " + std::to_string(mode));
      Image<T> src(17, 9, l, T(0));
      for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 17; ++x)
          for (int32_t c = 0; c < (l.planar ? src.planes : l.pixelStride); ++c)
            src.at(x, y, c) = RandomSample<T>(rng);
      Image<T> dst(17, 9, l, T(0));
      PrimStatus st;
      RunDriver<T>(driver, src, dst, l, 0, 0, 17, 9, 1.0, 1.0, 0.0, 0.0, mode, &st);
      ASSERT_EQ(st, StatusOk);
      for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 17; ++x)
          for (int32_t c = 0; c < l.channels; ++c) {
            if constexpr (std::is_integral_v<T>)
              ASSERT_EQ(dst.at(x, y, c), src.at(x, y, c)) << x << "," << y << "," << c;
            else
              ASSERT_NEAR(dst.at(x, y, c), src.at(x, y, c), 1e-6) << x << "," << y << "," << c;
          }
    }
    for (int mode : {2, 4, 5, 6, 7, 16})
      for (double f : {0.31, 1.0, 2.6}) {
        SCOPED_TRACE(std::string(l.name) + " constant mode " + std::to_string(mode));
        const T value = static_cast<T>(std::is_signed_v<T> ? -77 : 173);
        Image<T> src(12, 10, l, value);
        // The sizes are cut down, not rounded, so each destination centre stays within the scaled
        // source. At 0.31 the 12 columns scale to 3.72 and w is 3, with the last centre at 2.5.
        // The call still passes 1 / f, not 12 / w.
        const int32_t w = static_cast<int32_t>(12 * f), h = static_cast<int32_t>(10 * f);
        Image<T> dst(w, h, l, T(0));
        PrimStatus st;
        RunDriver<T>(driver, src, dst, l, 0, 0, w, h, 1.0 / f, 1.0 / f, 0.0, 0.0, mode, &st);
        ASSERT_EQ(st, StatusOk);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < l.channels; ++c) {
              // An exact match requires the weights of each pixel to add up to 1 closely enough
              // that rounding returns the constant.
              if constexpr (std::is_integral_v<T>)
                ASSERT_EQ(dst.at(x, y, c), value);
              else
                ASSERT_NEAR(dst.at(x, y, c), value, 1e-5 * std::fabs(double(value)));
            }
      }
  }
}

TEST_P(SepDriver, IdentityIsExactAndConstantStaysConstant) {
  CheckIdentityAndConstant<uint8_t>(driver());
  CheckIdentityAndConstant<uint16_t>(driver());
  CheckIdentityAndConstant<int16_t>(driver());
  CheckIdentityAndConstant<float>(driver());
  CheckIdentityAndConstant<double>(driver());
}

// A linear halving of 8 x 8 samples into 4 x 4, steps of 8 bytes, in the
// given layout and raw sample code (refused codes reach the driver as well).
ResizeDriverArgs Halving(const void* src, void* dst, void* buffer, int32_t pixelStride,
                         int32_t channels, int32_t sampleType, int32_t planar) {
  // A step of 8 bytes holds a row of eight one-byte samples and no more. The wider interleaved
  // layouts in the refusal test therefore depend on being refused before any pixel is read.
  return {.src = src,
          .srcSize = {8, 8},
          .srcStep = 8,
          .dst = dst,
          .dstStep = 8,
          .dstX = 0,
          .dstY = 0,
          .dstWidth = 4,
          .dstHeight = 4,
          .xRatio = 2.0,
          .yRatio = 2.0,
          .xOffset = 0.0,
          .yOffset = 0.0,
          .norm = 0.0,
          .mode = ResizeMode::Linear,
          .buffer = buffer,
          .layout = {pixelStride, channels, planar},
          .sampleType = static_cast<SampleType>(sampleType)};
}

TEST_P(SepDriver, RefusalsLeaveEverythingUntouched) {
  std::vector<uint8_t> src(64, 9), dst(64, 0xEE), buffer(4096, 0xBB);
  struct Case {
    const char* what;
    int32_t pixelStride, channels, sampleType, planar;
    bool nullBuffer;
    PrimStatus status;
  } cases[] = {
      {"null buffer", 1, 1, 0, 0, true, StatusNullPointer},
      {"sample type 5", 1, 1, 5, 0, false, StatusBadOp},
      {"negative sample type", 1, 1, -1, 0, false, StatusBadOp},
      {"two channels", 2, 2, 0, 0, false, StatusBadChannels},
      {"two channels at stride 4", 4, 2, 0, 0, false, StatusBadChannels},
      {"three channels at stride 3 with a fourth", 3, 4, 0, 0, false, StatusBadChannels},
      {"planar value 2", 1, 3, 0, 2, false, StatusBadChannels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled again for each case because EXPECT does not stop the test: a case that wrote to the
    // buffer would otherwise make the later ones fail too.
    std::fill(buffer.begin(), buffer.end(), 0xBB);
    EXPECT_EQ(driver()(Halving(src.data(), dst.data(), c.nullBuffer ? nullptr : buffer.data(),
                               c.pixelStride, c.channels, c.sampleType, c.planar)),
              c.status);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xEE));
    EXPECT_EQ(buffer, std::vector<uint8_t>(4096, 0xBB));
  }
  // A planar image with a pixel stride of 0 fails at the accumulator's
  // clearing: the tables were cleared, nothing was written to the planes.
  const void* planes[3] = {src.data(), src.data(), src.data()};
  void* outs[3] = {dst.data(), dst.data(), dst.data()};
  EXPECT_EQ(driver()(Halving(planes, outs, buffer.data(), 0, 3, 0, 1)), StatusBadSize);
  EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xEE));
}

// The buffer the layout needs for 4 x 2 from a 3-row source at two
// enlarging ratios: 224 bytes past the first 16-byte boundary with float
// weights, 352 with double weights; neither touches a byte more.
TEST_P(SepDriver, LayoutFitsItsDocumentedSize) {
  for (int32_t sampleType : {0, 4}) {
    // Both sizes are multiples of 16, so a block that ends at a page boundary also starts on a
    // 16-byte boundary and no byte is lost to alignment.
    const size_t bytes = sampleType == 4 ? 352 : 224;
    tztest::GuardPageBlock block(bytes);
    // Sized for double samples; with sample type 0 the driver reads and writes just the leading
    // bytes. The result is not compared, as the point is which memory is touched.
    std::vector<double> src(4 * 3, 1.0), dst(8 * 2, 0.0);
    const int32_t step = 4 * (sampleType == 4 ? 8 : 1);
    ASSERT_EQ(driver()({.src = src.data(),
                        .srcSize = {4, 3},
                        .srcStep = step,
                        .dst = dst.data(),
                        .dstStep = step,
                        .dstX = 0,
                        .dstY = 0,
                        .dstWidth = 4,
                        .dstHeight = 2,
                        .xRatio = 0.9,
                        .yRatio = 0.9,
                        .xOffset = 0.0,
                        .yOffset = 0.0,
                        .norm = 0.0,
                        .mode = ResizeMode::Linear,
                        .buffer = block.data(),
                        .layout = LayoutOneChannel,
                        .sampleType = static_cast<SampleType>(sampleType)}),
              StatusOk);
  }
}

// Through the public entry, with a work buffer of exactly the queried size
// ending at an inaccessible page: random geometry, regions inside larger
// images, factors from 1/64 to 8.
TEST_P(SepDriver, QueriedWorkSizeCoversThePath) {
  Rng rng{0xC0FFEEu};
  const uint32_t modes[] = {2, 4, 5, 6, 7, 16};
  for (int i = 0; i < 400; ++i) {
    // Braced initialisers are evaluated from left to right, so the order of the draws is fixed. As
    // arguments of an ordinary call they could be drawn in another order by another compiler, and
    // the sequence would change.
    const ImageSize srcSize = {rng.Int(1, 90), rng.Int(1, 90)};
    ImageRect roi;
    roi.x = rng.Int(0, srcSize.width - 1);
    roi.y = rng.Int(0, srcSize.height - 1);
    roi.width = rng.Int(1, srcSize.width - roi.x);
    roi.height = rng.Int(1, srcSize.height - roi.y);
    const double fx = std::exp2(rng.Unit() * 9.0 - 6.0), fy = std::exp2(rng.Unit() * 9.0 - 6.0);
    // A region one pixel wide at a factor of 1/64 rounds to 0, so the size is raised to 1.
    const int32_t W = std::max(1, static_cast<int32_t>(std::lround(roi.width * fx)));
    const int32_t H = std::max(1, static_cast<int32_t>(std::lround(roi.height * fy)));
    // Recomputed from the rounded sizes so that the call's factors agree with the rectangles the
    // query sees. A width of 10 at 0.333 gives W = 3, and the call uses 0.3.
    const double xFactor = double(W) / roi.width, yFactor = double(H) / roi.height;
    const uint32_t interp = modes[rng.Next() % 6] | InterpFlagSeparable;
    const ImageRect dstRoi = {0, 0, W, H};
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize(roi, dstRoi, 1, interp, &size), StatusOk);
    SCOPED_TRACE(std::to_string(srcSize.width) + "x" + std::to_string(srcSize.height) + " roi " +
                 std::to_string(roi.x) + "," + std::to_string(roi.y) + " " +
                 std::to_string(roi.width) + "x" + std::to_string(roi.height) + " -> " +
                 std::to_string(W) + "x" + std::to_string(H) + " mode " +
                 std::to_string(interp & InterpModeMask));
    std::vector<uint8_t> src(static_cast<size_t>(srcSize.width) * srcSize.height, 100);
    std::vector<uint8_t> dst(static_cast<size_t>(W) * H, 0);
    tztest::GuardPageBlock block(static_cast<size_t>(size));
    // The shift -roi.x * xFactor brings the left edge of the region to destination 0: with roi.x =
    // 20 and a factor of 0.5, source position 20 scales to 10 and is moved back by 10.
    const PrimStatus st =
        entry()(src.data(), srcSize, srcSize.width, roi, dst.data(), W, dstRoi, xFactor, yFactor,
                -roi.x * xFactor, -roi.y * yFactor, interp, block.data());
    ASSERT_TRUE(st == StatusOk || st == StatusNoOperation) << st;
  }
}

// The two calls that once wrote past the queried buffer.
TEST_P(SepDriver, FormerWorkSizeOverflowsStayInside) {
  {
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize({0, 0, 64, 4}, {0, 0, 64, 4}, 1, 2 | InterpFlagSeparable, &size),
              StatusOk);
    std::vector<uint8_t> src(64 * 64, 50), dst(64 * 64, 0);
    tztest::GuardPageBlock block(static_cast<size_t>(size));
    EXPECT_EQ(entry()(src.data(), {64, 64}, 64, {0, 0, 64, 4}, dst.data(), 64, {0, 0, 64, 4}, 1.0,
                      1.0, 0.0, 0.0, 2 | InterpFlagSeparable, block.data()),
              StatusOk);
    EXPECT_EQ(dst[0], 50);
  }
  {
    // A single row reduced by 3136 / 64 = 49, so the horizontal filter spans many source pixels
    // while the image has just one row. The last pixel is checked, since it depends on the far end
    // of the row.
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize({0, 0, 3136, 1}, {0, 0, 64, 1}, 1, 2 | InterpFlagSeparable, &size),
              StatusOk);
    std::vector<uint8_t> src(3136, 50), dst(64, 0);
    tztest::GuardPageBlock block(static_cast<size_t>(size));
    EXPECT_EQ(entry()(src.data(), {3136, 1}, 3136, {0, 0, 3136, 1}, dst.data(), 64, {0, 0, 64, 1},
                      64.0 / 3136.0, 1.0, 0.0, 0.0, 2 | InterpFlagSeparable, block.data()),
              StatusOk);
    EXPECT_EQ(dst[63], 50);
  }
}

// A band of three rows away from the edges, at ratio 1 with B-spline taps
// whose outermost weights are 0: the filtered rows still hold each row's
// whole window of consecutive rows, zero-weight ones included, or the
// column pass reads its rows one place off.
TEST_P(SepDriver, FewInteriorRowsKeepTheirWholeWindows) {
  const Layout& l = kLayouts[0];
  Rng rng{0xBA9Du};
  Image<uint8_t> src(8, 8, l, 0);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) src.at(x, y, 0) = RandomSample<uint8_t>(rng);
  Image<uint8_t> dst(8, 8, l, 77);
  PrimStatus st;
  // Writes destination rows 2 to 4 only. A cubic B-spline at whole distances weighs 1/6, 2/3, 1/6
  // and then 0 at distance 2, so the windows reach from row 0 to row 6 and none is cut by the
  // image's edge.
  RunDriver<uint8_t>(driver(), src, dst, l, 0, 2, 8, 3, 1.0, 1.0, 0.0, 0.0, 5, &st);
  ASSERT_EQ(st, StatusOk);
  const auto ref = septest::ReferenceResize(
      5, 8, 8, 1, 0, 2, 8, 3, 1.0, 1.0, 0.0, 0.0,
      [&](int32_t x, int32_t y, int32_t c) { return static_cast<double>(src.at(x, y, c)); });
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const double got = dst.at(x, y, 0);
      if (y < 2 || y >= 5)
        EXPECT_EQ(got, 77.0) << x << "," << y;
      else
        EXPECT_NEAR(got, ref[static_cast<size_t>(y - 2) * 8 + x], 1.0) << x << "," << y;
    }
}

// A source region that the factor maps onto one or two pixels of a
// destination region two wide: the query sizes the taps by the rectangles'
// ratio (29 / 2), the call's factor reduces by about 141. Its tables and rows
// would pass the exactly sized buffer, so the call is refused with nothing
// written, in the buffer or the destination.
TEST_P(SepDriver, FactorsThatOutgrowTheQueriedBufferAreRefusedUntouched) {
  const ImageRect srcRoi{186, 17, 29, 12}, dstRoi{0, 5, 2, 15};
  // The region's columns 186 to 215 scale by about 0.0071 to roughly 1.32 to 1.52, which takes in
  // the centre of pixel 1 at 1.5. So there is a pixel to compute, and the call cannot end early
  // for want of one.
  const double xFactor = 0x1.d0696ef409f53p-8, yShift = 0x1.19799812dea11p-40;
  struct Case {
    uint32_t mode;
    int32_t reported;
  } cases[] = {{InterpLinear, 1360}, {InterpCubicLagrange, 2128}, {InterpLanczos3, 2896}};
  std::vector<uint8_t> src(368 * 60);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7);
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    const uint32_t interp = c.mode | InterpFlagSeparable;
    int32_t size = 0;
    ASSERT_EQ(ResizeWorkSize(srcRoi, dstRoi, 1, interp, &size), StatusOk);
    // Pins the queried size, because the refusal depends on it: with a larger buffer the same
    // factors might fit.
    ASSERT_EQ(size, c.reported);
    tztest::GuardPageBlock block(static_cast<size_t>(size));
    // The marker is written after the query and before the call, so a single table entry written
    // ahead of the refusal shows in the check at the end.
    std::memset(block.data(), 0xBB, block.size());
    std::vector<uint8_t> dst(2 * 20, 0xEE);
    EXPECT_EQ(entry()(src.data(), {368, 60}, 368, srcRoi, dst.data(), 2, dstRoi, xFactor, 0.5, -0.0,
                      yShift, interp, block.data()),
              StatusBadFactor);
    EXPECT_EQ(dst, std::vector<uint8_t>(2 * 20, 0xEE));
    EXPECT_TRUE(std::all_of(block.data(), block.data() + block.size(),
                            [](uint8_t b) { return b == 0xBB; }));
  }
}

// The path is centred like the main driver: identity is exact, and a
// doubling puts each source value under its own pixels.
TEST_P(SepDriver, EntryResultsArePixelCentred) {
  // One buffer serves all the calls below, so each of them starts with whatever the previous one
  // left in it.
  std::vector<uint8_t> buffer(1 << 16);
  const uint8_t ramp[5] = {0, 60, 120, 180, 240};
  for (uint32_t mode : {2u, 4u, 6u, 16u}) {
    // Lanczos needs a source of 6 or more to stay Lanczos: use a 6 x 6 ramp.
    const int32_t n = mode == 16 ? 6 : 5;
    std::vector<uint8_t> src(static_cast<size_t>(n) * n), dst(src.size(), 0);
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x)
        src[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(x < 5 ? ramp[x] : 250);
    ASSERT_EQ(entry()(src.data(), {n, n}, n, {0, 0, n, n}, dst.data(), n, {0, 0, n, n}, 1.0, 1.0,
                      0.0, 0.0, mode | InterpFlagSeparable, buffer.data()),
              StatusOk);
    EXPECT_EQ(dst, src) << "mode " << mode;
  }
  const uint8_t checker[4] = {0, 255, 255, 0};
  uint8_t out[16] = {};
  ASSERT_EQ(entry()(checker, {2, 2}, 2, {0, 0, 2, 2}, out, 4, {0, 0, 4, 4}, 2.0, 2.0, 0.0, 0.0,
                    InterpLinear | InterpFlagSeparable, buffer.data()),
            StatusOk);
  // At factor 2 the four centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer
  // two take the edge values 0 and 255, and the inner two give 63.75 and 191.25, rounded to 64 and
  // 191. The first output row lies at -0.25 vertically too, so it sees the first source row alone.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 64, 191, 255}));
}

}  // namespace
