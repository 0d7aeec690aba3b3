// Whole images through Resize_U8 and the main driver against an area
// average computed plainly in double, with the source, the destination and
// a work buffer of exactly the queried size against guard pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "resize/front/work_size.h"
#include "super_test_support.h"
#include "tz_guard_page.h"

namespace {

using namespace supertest;

// Destination pixel (x, y) of the rectangle: the source area it covers,
// every source pixel weighted by its share, edge pixels standing in for the
// area outside the image, times norm.
template <class T>
double ReferencePixel(const T* img, int32_t stride, ImageSize size, const ResizeParams& p,
                      int32_t x, int32_t y) {
  // The rectangle's own origin is added here, so x and y count from its corner. With xRatio 2,
  // xOffset -1 and dstX 0, pixel x = 1 covers the source columns [1, 3). Both intervals are half
  // open, and x0 may be negative or x1 may pass the image width.
  const double x0 = (p.dstX + x) * p.xRatio + p.xOffset, x1 = x0 + p.xRatio;
  const double y0 = (p.dstY + y) * p.yRatio + p.yOffset, y1 = y0 + p.yRatio;
  double sum = 0.0;
  // floor, not a cast alone: a start of -0.5 must begin at row -1, where truncation would give 0
  // and lose the share above the image.
  for (int64_t j = static_cast<int64_t>(std::floor(y0)); j < y1; ++j) {
    const double wy = std::min(y1, j + 1.0) - std::max(y0, static_cast<double>(j));
    if (wy <= 0) continue;
    // Rows outside the image keep their weight but read the nearest edge row, so row -1 counts as
    // row 0 again. Only the index is clamped, never the weight.
    const int64_t jj = std::clamp<int64_t>(j, 0, size.height - 1);
    for (int64_t i = static_cast<int64_t>(std::floor(x0)); i < x1; ++i) {
      const double wx = std::min(x1, i + 1.0) - std::max(x0, static_cast<double>(i));
      if (wx <= 0) continue;
      const int64_t ii = std::clamp<int64_t>(i, 0, size.width - 1);
      // stride counts samples of T, not bytes, unlike the srcStep and dstStep handed to the
      // drivers.
      sum += wx * wy * static_cast<double>(img[jj * stride + ii]);
    }
  }
  // norm is applied as given and the area is not divided out. Samples 10, 20, 30 and 40 under a 2
  // x 2 footprint sum to 100, and a norm of 0.25 makes that 25; another norm scales the result
  // instead of averaging.
  return sum * p.norm;
}

// Turns the exact reference into the value a sample of type T can store. Signed halves go away
// from zero (-2.5 gives -3), unsigned halves go up (2.5 gives 3), and both saturate at the type's
// range. Float passes through unrounded. The last branch takes any other type as 16-bit unsigned,
// so a new sample type needs its own case.
template <class T>
double Rounded(double v) {
  if constexpr (std::is_same_v<T, float>)
    return v;
  else if constexpr (std::is_same_v<T, int16_t>)
    return std::clamp(std::round(v), -32768.0, 32767.0);
  else
    return std::clamp(std::floor(v + 0.5), 0.0, std::is_same_v<T, uint8_t> ? 255.0 : 65535.0);
}

// The parameter is an index into kEntries and kDrivers, so every TEST_P below runs once for each
// build the suite is instantiated with.
class SuperImage : public ::testing::TestWithParam<int> {
 protected:
  int build() const { return GetParam(); }
};

// A buffer whose last byte lies before a guard page.
struct Guarded {
  // Owned through a pointer, so the address from data() stays the same for as long as the Guarded
  // object lives.
  std::unique_ptr<tztest::GuardPageBlock> block;
  explicit Guarded(size_t bytes) : block(new tztest::GuardPageBlock(bytes)) {}
  uint8_t* data() { return block->data(); }
};

// Checks one random call of sample type T (planes > 0: a planar image of that
// many planes) through each build's driver, or for one-channel 8-bit also
// through Resize_U8.
template <class T>
void CheckRandomImages(int b, uint64_t seed, int planes, bool whole, int iterations,
                       int32_t maxSize, double minFactor,
                       ResizeLayout interleaved = LayoutOneChannel) {
  // S is the distance between pixels in samples and K the number of channels the kernel averages;
  // they differ only for three of four (S = 4, K = 3). A planar call has one sample per pixel in
  // each plane, and its planes are counted by `count` instead.
  const int32_t S = planes > 0 ? 1 : interleaved.pixelStride;
  const int32_t K = planes > 0 ? 1 : interleaved.channels;
  // One generator feeds the geometry, the samples and the choices below, so a seed repeats the
  // same calls. Adding or removing a draw changes every later call of that run.
  Rng r{seed};
  int checked = 0;
  for (int iter = 0; iter < iterations; ++iter) {
    // A minFactor of 0.0 means the default of 0.01, not a factor of zero.
    RandomCall c = MakeCall(r, whole, maxSize, minFactor > 0.0 ? minFactor : 0.01);
    // Unusable calls are skipped without being counted; the check after the loop makes sure that
    // enough of them were left.
    if (!c.ok) continue;
    const ResizeParams& p = c.p;
    const int32_t W = c.srcSize.width, H = c.srcSize.height;
    const int32_t count = planes > 0 ? planes : 1;
    // Rows are packed without padding, so the last sample of the last row is also the last one
    // before the guard page and reading one column too many there faults.
    const size_t srcBytes = static_cast<size_t>(W) * H * S * sizeof(T);
    // Destination: the rectangle and a frame of canaries around it.
    const int32_t DW = p.dstX + p.dstWidth + 2, DH = p.dstY + p.dstHeight + 2;
    // The destination pointer is the image origin, not the rectangle's corner. With dstX 3 and
    // dstWidth 5, DW is 10: columns 3 to 7 are written, while 0 to 2 on the left and 8 and 9 on
    // the right must keep their canaries. Rows work the same way.
    const size_t dstBytes = static_cast<size_t>(DW) * DH * S * sizeof(T);
    // These vectors own the memory behind srcPlanes and dstPlanes and have to outlive the
    // comparison at the end of the iteration.
    std::vector<std::unique_ptr<Guarded>> srcs, dsts;
    // Room for four pointers, so `planes` may be at most 4.
    const void* srcPlanes[4];
    void* dstPlanes[4];
    std::vector<std::vector<T>> images;
    for (int32_t k = 0; k < count; ++k) {
      // This copy stays with the test: the reference is computed from it and not from the buffer
      // the kernel was given.
      images.push_back(RandomSamples<T>(r, static_cast<size_t>(W) * H * S));
      if constexpr (std::is_same_v<T, float>)
        for (auto& v : images.back()) v = std::fabs(v) + 1.0f;  // no cancellation
      // About one image in four becomes flat. Its results then depend only on the sum of the
      // weights and not on which pixels were read, which separates a weight error from a position
      // error.
      if (r.Next() % 4 == 0)
        std::fill(images.back().begin(), images.back().end(), images.back()[0]);
      srcs.emplace_back(new Guarded(srcBytes));
      std::memcpy(srcs.back()->data(), images.back().data(), srcBytes);
      dsts.emplace_back(new Guarded(dstBytes));
      // The whole destination gets the canary byte, the rectangle included; the comparison below
      // expects it unchanged everywhere outside the rectangle and in spare channels.
      std::memset(dsts.back()->data(), 0xA7, dstBytes);
      srcPlanes[k] = srcs.back()->data();
      dstPlanes[k] = dsts.back()->data();
    }
    int32_t workBytes = 0;
    // A planar call asks for one channel however many planes it has, so all its planes must manage
    // with this one buffer.
    ASSERT_EQ(tz_base::CalcResizeWorkSize(c.srcRoi, c.dstRoi, K == 1 ? 1 : K, InterpSuperSample,
                                          &workBytes),
              StatusOk);
    Guarded work(static_cast<size_t>(workBytes));
    // Steps are in bytes and S is part of them: 10 three-channel 16-bit pixels make a step of 60.
    const int32_t srcStep = W * S * static_cast<int32_t>(sizeof(T));
    const int32_t dstStep = DW * S * static_cast<int32_t>(sizeof(T));
    // Only one-channel 8-bit calls can go through the public entry, and about half of them do. The
    // generator is drawn last in the condition, so other sample types and layouts use up no draw
    // here. It is a plain if, so this branch has to compile for every T.
    if (planes == 0 && K == 1 && std::is_same_v<T, uint8_t> && r.Next() % 2 == 0) {
      // The entry gets regions, factors and shifts and must derive the geometry itself, while the
      // driver in the other branch is handed the ratios, offsets and norm already worked out in
      // c.p.
      ASSERT_EQ(
          kEntries[b](reinterpret_cast<const uint8_t*>(srcPlanes[0]), c.srcSize, srcStep, c.srcRoi,
                      reinterpret_cast<uint8_t*>(dstPlanes[0]), dstStep, c.dstRoi, c.xFactor,
                      c.yFactor, c.xShift, c.yShift, InterpSuperSample, work.data()),
          StatusOk);
    } else {
      const ResizeLayout layout = planes == 4  ? LayoutPlanarFour
                                  : planes > 0 ? LayoutPlanar
                                               : interleaved;
      // For planes, src and dst are arrays of plane pointers passed as void pointers; for an
      // interleaved image they are the pixels themselves. The layout tells the driver which of the
      // two it has.
      ASSERT_EQ(kDrivers[b]({.src = planes > 0 ? static_cast<const void*>(srcPlanes) : srcPlanes[0],
                             .srcSize = c.srcSize,
                             .srcStep = srcStep,
                             .dst = planes > 0 ? static_cast<void*>(dstPlanes) : dstPlanes[0],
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
                             .mode = ResizeMode::SuperSample,
                             .buffer = work.data(),
                             .layout = layout,
                             .sampleType = tztest::kSampleTypeOf<T>}),
                StatusOk);
    }
    for (int32_t k = 0; k < count; ++k) {
      const T* out = reinterpret_cast<const T*>(dstPlanes[k]);
      // Each channel's own plane of the interleaved source.
      std::vector<std::vector<T>> channelPlanes(static_cast<size_t>(S));
      // ReferencePixel knows only one-sample pixels, so each channel is pulled apart first: with S
      // = 4, channel 2 of pixel 5 is sample 22.
      for (int32_t ch = 0; ch < S; ++ch) {
        channelPlanes[static_cast<size_t>(ch)].resize(static_cast<size_t>(W) * H);
        for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i)
          channelPlanes[static_cast<size_t>(ch)][i] = images[k][i * S + ch];
      }
      // The loops cover the whole destination and not just the rectangle, so the frame is checked
      // in the same pass.
      for (int32_t y = 0; y < DH; ++y)
        for (int32_t x = 0; x < DW; ++x)
          for (int32_t ch = 0; ch < S; ++ch) {
            const T got = out[(static_cast<size_t>(y) * DW + x) * S + ch];
            // The spare fourth sample of a three-of-four pixel counts as outside even within the
            // rectangle, since ch < K fails for it, and so it must still hold the canary.
            const bool inside = x >= p.dstX && x < p.dstX + p.dstWidth && y >= p.dstY &&
                                y < p.dstY + p.dstHeight && ch < K;
            if (!inside) {
              T canary;
              std::memset(&canary, 0xA7, sizeof canary);
              // Compared as bytes, so that a float canary is matched bit for bit and not by value.
              ASSERT_EQ(0, std::memcmp(&got, &canary, sizeof(T)))
                  << "written outside at " << x << "," << y << " sample " << ch;
              continue;
            }
            // x and y are made relative to the rectangle because ReferencePixel adds dstX and dstY
            // again.
            const double ref = ReferencePixel(channelPlanes[static_cast<size_t>(ch)].data(), W,
                                              c.srcSize, p, x - p.dstX, y - p.dstY);
            if constexpr (std::is_same_v<T, float>) {
              // The tolerance is relative, which works only because float samples were made 1 or
              // larger above: sums of mixed signs could cancel and leave an error large beside a
              // small result.
              ASSERT_NEAR(got, ref, 1e-6 * std::fabs(ref) + 1e-30)
                  << "call " << iter << " at " << x << "," << y;
            } else {
              // One step of difference is allowed because a value close to a half may fall on
              // either side: a reference of 24.5 rounds to 25, while a kernel that arrives at
              // 24.4999 stores 24.
              ASSERT_NEAR(static_cast<double>(got), Rounded<T>(ref), 1.0)
                  << "call " << iter << " at " << x << "," << y << " sample " << ch << " factors "
                  << c.xFactor << "," << c.yFactor << " shifts " << c.xShift << "," << c.yShift;
            }
          }
    }
    ++checked;
  }
  // Guards against a run that passes because nearly every call was skipped. With 120 iterations at
  // least 41 must have been compared.
  EXPECT_GT(checked, iterations / 3);
}

TEST_P(SuperImage, OneChannelMatchesTheAreaAverage) {
  CheckRandomImages<uint8_t>(build(), 31, 0, false, 120, 300, 0.01);
  CheckRandomImages<uint8_t>(build(), 32, 0, true, 120, 300, 0.0);
  // 16-bit sums stay exact in f32 while a footprint holds under 256 pixels.
  CheckRandomImages<uint16_t>(build(), 33, 0, false, 80, 200, 0.07);
  // A factor of 0.07 gives a ratio of about 14.3 and a footprint of about 204 pixels. 204 * 65535
  // is about 13.4 million, below the 2^24 up to which f32 holds every integer.
  CheckRandomImages<int16_t>(build(), 34, 0, false, 80, 200, 0.07);
  // Here 0.0 becomes 0.01, so the whole-ratio calls admit far larger blocks than the 0.07 used for
  // fractional ones.
  CheckRandomImages<uint16_t>(build(), 35, 0, true, 80, 200, 0.0);
  CheckRandomImages<int16_t>(build(), 36, 0, true, 80, 200, 0.0);
  // Float: few enough additions for a relative 1e-6.
  CheckRandomImages<float>(build(), 37, 0, false, 80, 200, 0.3);
  // A factor of 0.3 keeps a footprint to about 11 source pixels in area (3.33 squared).
  CheckRandomImages<float>(build(), 38, 0, true, 80, 200, 0.3);
}

// Interleaved pixels, channel by channel: four channels, three, and three
// of four (the fourth sample untouched).
TEST_P(SuperImage, PixelsMatchTheAreaAverage) {
  // Each layout starts again from the same seeds, but wider pixels draw more samples, so the calls
  // part after the first image.
  for (const ResizeLayout layout : {LayoutFour, LayoutThree, LayoutThreeOfFour}) {
    CheckRandomImages<uint8_t>(build(), 51, 0, false, 30, 80, 0.01, layout);
    CheckRandomImages<uint8_t>(build(), 52, 0, true, 30, 80, 0.0, layout);
    CheckRandomImages<uint16_t>(build(), 53, 0, false, 30, 80, 0.07, layout);
    CheckRandomImages<uint16_t>(build(), 57, 0, true, 30, 80, 0.0, layout);
    CheckRandomImages<int16_t>(build(), 54, 0, true, 30, 80, 0.0, layout);
    CheckRandomImages<int16_t>(build(), 58, 0, false, 30, 80, 0.07, layout);
    CheckRandomImages<float>(build(), 55, 0, false, 30, 80, 0.3, layout);
    CheckRandomImages<float>(build(), 56, 0, true, 30, 80, 0.3, layout);
  }
}

TEST_P(SuperImage, PlanesMatchTheAreaAverage) {
  CheckRandomImages<uint8_t>(build(), 41, 3, false, 40, 120, 0.01);
  // Of these runs only this one has four planes and so goes through LayoutPlanarFour.
  CheckRandomImages<int16_t>(build(), 42, 4, true, 40, 120, 0.0);
  CheckRandomImages<int16_t>(build(), 44, 3, false, 40, 120, 0.07);
  CheckRandomImages<float>(build(), 43, 3, false, 40, 120, 0.3);
}

// One row through Resize_U8 with a work buffer of exactly the queried size.
std::vector<uint8_t> ResizeRow(int b, const std::vector<uint8_t>& row, double factor,
                               double shift) {
  const int32_t w = static_cast<int32_t>(row.size());
  // The destination is as wide as the source although the factor shrinks the row, so part of it
  // stays unwritten, and how much is part of the result.
  const ImageRect srcRoi{0, 0, w, 1}, dstRoi{0, 0, w, 1};
  int32_t bytes = 0;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(tz_base::CalcResizeWorkSize(srcRoi, dstRoi, 1, InterpSuperSample, &bytes), StatusOk);
  Guarded work(static_cast<size_t>(bytes));
  std::vector<uint8_t> out(static_cast<size_t>(w), 0xEE);
  EXPECT_EQ(kEntries[b](row.data(), {w, 1}, w, srcRoi, out.data(), w, dstRoi, factor, 1.0, shift,
                        0.0, InterpSuperSample, work.data()),
            StatusOk);
  // Cuts the row at the first byte still holding 0xEE, which leaves just the pixels written. This
  // needs the output to start at column 0 and no true result to equal 0xEE (238), so pick test
  // rows accordingly.
  out.erase(std::find(out.begin(), out.end(), 0xEE), out.end());
  return out;
}

// Regressions of the footprint's start, through the entry.
TEST_P(SuperImage, FootprintStartsWhereItShould) {
  // With factor 0.5 and shift 0.5, pixel x covers [2x - 1, 2x + 1). Pixel 0 averages 10 with its
  // replica, pixel 1 averages 20 and 30 to 25, and pixel 2 averages 40 with its replica.
  EXPECT_EQ(ResizeRow(build(), {10, 20, 30, 40}, 0.5, 0.5), (std::vector<uint8_t>{10, 25, 40}));
  // The start lies just short of a whole column: 0.999999975 / 0.5 puts pixel 0 at [1.99999995,
  // 3.99999995). The sliver of the 20 is too small to matter, so 30 and 40 give 35 and 50 and 60
  // give 55.
  EXPECT_EQ(ResizeRow(build(), {10, 20, 30, 40, 50, 60}, 0.5, -0.999999975),
            (std::vector<uint8_t>{35, 55}));
}

// A work buffer of exactly `bytes` starting at every alignment: canaries
// from its end up to a guard page 16 - misalignment bytes further on, so a
// kernel row placed past what the rounded start leaves faults or is caught.
template <class Call>
void AtEveryAlignment(int32_t bytes, const Call& call) {
  for (size_t misalign = 0; misalign < 16; ++misalign) {
    tztest::GuardPageBlock block(static_cast<size_t>(bytes) + 16);
    std::memset(block.data(), 0xC3, block.size());
    uint8_t* work = block.data() + misalign;
    // Holds only if the block itself starts on a multiple of 16. As the block ends at a guard
    // page, `bytes` has to be a multiple of 16 too.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(work) % 16, misalign);
    // A fatal assertion inside the callable leaves only the callable; the canary check and the
    // remaining alignments still run.
    call(work);
    for (size_t i = misalign + static_cast<size_t>(bytes); i < block.size(); ++i)
      ASSERT_EQ(block.data()[i], 0xC3) << "misalignment " << misalign << ", byte " << i;
  }
}

// Regression: the padded work row needed 4004 bytes where the query answers
// 144 for a one-pixel source; nothing may pass the queried buffer, wherever
// it starts.
TEST_P(SuperImage, WorkRowNeverPassesTheQueriedSize) {
  const uint8_t px = 77;
  const ImageRect one{0, 0, 1, 1};
  int32_t bytes = 0;
  ASSERT_EQ(tz_base::CalcResizeWorkSize(one, one, 1, InterpSuperSample, &bytes), StatusOk);
  EXPECT_EQ(bytes, 144);
  AtEveryAlignment(bytes, [&](uint8_t* work) {
    uint8_t out = 0;
    // The pixel covers [-499.5, 500.5), which touches columns -500 to 500. Those 1001 columns at 4
    // bytes each are the 4004 bytes of a fully padded row. All but one are replicas of the single
    // source pixel, so the average is still 77.
    ASSERT_EQ(kEntries[build()](&px, {1, 1}, 1, one, &out, 1, one, 0.001, 0.001, 0.4995, 0.4995,
                                InterpSuperSample, work),
              StatusOk);
    EXPECT_EQ(out, 77);
  });
  // A narrow region inside a wide image: one destination pixel averages
  // more real columns than the queried row holds, so the kernel fills the
  // whole row, in pieces.
  const int32_t W = 4000;
  std::vector<uint8_t> wide(static_cast<size_t>(W) * 2);
  // Both rows are equal and the pattern repeats every 7 columns, so dropping or repeating a piece
  // of the row shifts the average, which is about 44 and cannot be mistaken for the 0xEE marker.
  for (int32_t i = 0; i < W; ++i)
    wide[i] = wide[W + i] = static_cast<uint8_t>(i % 7 == 0 ? 250 : 10);
  // With the shift of 0.5, destination pixel 2 covers columns [1500, 2500). They reach far outside
  // the 16-column region but lie within the image, so they are real pixels and not replicas.
  const ImageRect region{1990, 0, 16, 2}, dstRoi{0, 0, 8, 1};
  ASSERT_EQ(tz_base::CalcResizeWorkSize(region, dstRoi, 1, InterpSuperSample, &bytes), StatusOk);
  AtEveryAlignment(bytes, [&](uint8_t* work) {
    // Factor 1/1000: the region maps to [1.99, 2.006), whose pixel 2 holds
    // the centre 2.5 only with a shift.
    std::vector<uint8_t> out(8, 0xEE);
    ASSERT_EQ(kEntries[build()](wide.data(), {W, 2}, W, region, out.data(), 8, dstRoi, 0.001, 0.5,
                                0.5, 0.0, InterpSuperSample, work),
              StatusOk);
    int written = 0;
    for (uint8_t v : out) written += v != 0xEE;
    EXPECT_EQ(written, 1);
    // The entry does not hand out its geometry, so the same arguments go through ResizePrepare
    // again to learn which column was written and which ratios, offsets and norm the reference
    // needs.
    ResizeParams p{};
    // ResizePrepare takes the region through a non-const pointer, so it gets a copy and `region`
    // serves every alignment unchanged.
    ImageRect roi = region;
    ASSERT_EQ(tz_base::ResizePrepare(wide.data(), {W, 2}, &roi, out.data(), dstRoi, 0.001, 0.5, 0.5,
                                     0.0, InterpSuperSample, work, &p),
              StatusOk);
    const double ref = ReferencePixel(wide.data(), W, {W, 2}, p, 0, 0);
    EXPECT_NEAR(out[static_cast<size_t>(p.dstX)], std::floor(ref + 0.5), 1.0);
  });
}

// Whole ratios of 2 x 2 with a norm other than 1/4 still scale the block
// sums by that norm: the 8-bit halving, which averages, serves only 1/4.
// One channel and four, wide enough for every vector step and a tail.
TEST_P(SuperImage, TwoByTwoBlocksWithAnotherNormScaleByIt) {
  Rng r{61};
  const int32_t W = 37, H = 5;
  // Four samples of 100 must give 80 with norm 0.2, where a plain average would give 100. With
  // 0.3, four samples of 250 give 300 and saturate at 255.
  for (const ResizeLayout layout : {LayoutOneChannel, LayoutFour})
    for (double norm : {0.2, 0.3}) {
      SCOPED_TRACE("channels " + std::to_string(layout.channels) + " norm " + std::to_string(norm));
      const int32_t S = layout.pixelStride;
      const std::vector<uint8_t> img = RandomSamples<uint8_t>(r, size_t{2} * W * 2 * H * S);
      int32_t workBytes = 0;
      ASSERT_EQ(tz_base::CalcResizeWorkSize({0, 0, 2 * W, 2 * H}, {0, 0, W, H}, layout.channels,
                                            InterpSuperSample, &workBytes),
                StatusOk);
      Guarded work(static_cast<size_t>(workBytes));
      std::vector<uint8_t> out(static_cast<size_t>(W) * H * S, 0xA7);
      ResizeParams p{};
      // These fields feed only ReferencePixel. They must agree with the values passed to the
      // driver below; dstX, dstY and both offsets stay 0 from the initialisation.
      p.dstWidth = W, p.dstHeight = H, p.xRatio = 2.0, p.yRatio = 2.0, p.norm = norm;
      ASSERT_EQ(kDrivers[build()]({.src = img.data(),
                                   .srcSize = {2 * W, 2 * H},
                                   .srcStep = 2 * W * S,
                                   .dst = out.data(),
                                   .dstStep = W * S,
                                   .dstX = 0,
                                   .dstY = 0,
                                   .dstWidth = W,
                                   .dstHeight = H,
                                   .xRatio = 2.0,
                                   .yRatio = 2.0,
                                   .xOffset = 0.0,
                                   .yOffset = 0.0,
                                   .norm = norm,
                                   .mode = ResizeMode::SuperSample,
                                   .buffer = work.data(),
                                   .layout = layout,
                                   .sampleType = SampleU8}),
                StatusOk);
      for (int32_t ch = 0; ch < S; ++ch) {
        std::vector<uint8_t> plane(size_t{4} * W * H);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = img[i * S + ch];
        // No tolerance here: each source pixel has a weight of exactly 1, so the reference sum is
        // a whole number and the result must match it after rounding.
        for (int32_t y = 0; y < H; ++y)
          for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(
                out[(static_cast<size_t>(y) * W + x) * S + ch],
                Rounded<uint8_t>(ReferencePixel(plane.data(), 2 * W, {2 * W, 2 * H}, p, x, y)))
                << x << "," << y << " sample " << ch;
      }
    }
}

// Separable flag with mode 8: the main driver runs and the flag is reported.
TEST_P(SuperImage, SeparableFlagIsIgnored) {
  const std::vector<uint8_t> src(16 * 16, 90);
  std::vector<uint8_t> dst(8 * 8, 0);
  const ImageRect s{0, 0, 16, 16}, d{0, 0, 8, 8};
  int32_t bytes = 0;
  // Although the status is not StatusOk, the size is still filled in and is used for the work
  // buffer below.
  EXPECT_EQ(tz_base::CalcResizeWorkSize(s, d, 1, InterpSuperSample | InterpFlagSeparable, &bytes),
            StatusFlagIgnored);
  std::vector<uint8_t> work(static_cast<size_t>(bytes));
  EXPECT_EQ(kEntries[build()](src.data(), {16, 16}, 16, s, dst.data(), 8, d, 0.5, 0.5, 0, 0,
                              InterpSuperSample | InterpFlagSeparable, work.data()),
            StatusFlagIgnored);
  // Shows that the image was really resized and that the returned status did not stop the call.
  EXPECT_EQ(dst, std::vector<uint8_t>(64, 90));
}

// A sample type without kernels writes nothing.
TEST_P(SuperImage, UnknownSampleTypeWritesNothing) {
  const std::vector<uint8_t> src(64, 3);
  std::vector<uint8_t> dst(64, 0x5A), work(4096);
  EXPECT_EQ(kDrivers[build()]({.src = src.data(),
                               .srcSize = {8, 8},
                               .srcStep = 8,
                               .dst = dst.data(),
                               .dstStep = 8,
                               .dstX = 0,
                               .dstY = 0,
                               .dstWidth = 4,
                               .dstHeight = 4,
                               .xRatio = 2.0,
                               .yRatio = 2.0,
                               .xOffset = 0.0,
                               .yOffset = 0.0,
                               .norm = 0.25,
                               .mode = ResizeMode::SuperSample,
                               .buffer = work.data(),
                               .layout = LayoutOneChannel,
                               .sampleType = SampleF64}),
            StatusOk);
  // The driver answers StatusOk even though it did nothing, so the untouched bytes are the only
  // evidence.
  EXPECT_EQ(dst, std::vector<uint8_t>(64, 0x5A));
}

// Planes: the plane offset is formed once, rounded down to a whole sample.
TEST_P(SuperImage, PlaneOffsetIsWholeSamples) {
  std::vector<float> a(16, 2.0f), b(16, 4.0f), c(16, 6.0f);
  // The step of 1002 is deliberately no multiple of 4. Row 1 would start at byte 1002, which
  // rounds down to 1000, or 250 whole floats.
  std::vector<uint8_t> da(2008, 0), db(2008, 0), dc(2008, 0);
  const void* src[3] = {a.data(), b.data(), c.data()};
  void* dst[3] = {da.data(), db.data(), dc.data()};
  std::vector<uint8_t> work(4096);
  EXPECT_EQ(kDrivers[build()]({.src = src,
                               .srcSize = {4, 4},
                               .srcStep = 16,
                               .dst = dst,
                               .dstStep = 1002,
                               .dstX = 0,
                               .dstY = 1,
                               .dstWidth = 2,
                               .dstHeight = 1,
                               .xRatio = 2.0,
                               .yRatio = 2.0,
                               .xOffset = 0.0,
                               .yOffset = 0.0,
                               .norm = 0.25,
                               .mode = ResizeMode::SuperSample,
                               .buffer = work.data(),
                               .layout = LayoutPlanar,
                               .sampleType = SampleF32}),
            StatusOk);
  float v;
  // Copied out byte by byte because the destination is a byte vector. Byte 1000 is pixel 0 of the
  // first plane, and 1004 below is pixel 1 of the third, so both the offset and the choice of
  // plane are checked.
  std::memcpy(&v, da.data() + 1000, 4);
  EXPECT_EQ(v, 2.0f);
  std::memcpy(&v, dc.data() + 1004, 4);
  EXPECT_EQ(v, 6.0f);
  // The two floats of the row take bytes 1000 to 1007; this is the first one after them.
  EXPECT_EQ(da[1008], 0);
}

// Only builds reported by SupportedBuilds are run, and each test name carries the build's name in
// place of an index.
INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperImage, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return tztest::BuildName(i.param);
                         });

}  // namespace
