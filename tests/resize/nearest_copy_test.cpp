// The nearest-neighbour copies called directly in every build: each
// destination pixel is its source pixel bit for bit, and nothing else of
// the destination changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "resize/nearest_linear/nearest_copy.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

using tztest::BuildSupported;

// Drives every copy function through one table, so a new copy is covered by adding a row. The
// first test builds random sources, row and column tables and a canary-filled destination, forms
// the expected bytes with memcpy and compares the whole buffer for each supported build. Two
// smaller tests cover special bit patterns and empty sizes. Steps and table entries count samples,
// not bytes, so the tests scale by elemSize whenever they form byte addresses.
struct CopyCase {
  const char* name;
  int elemSize;
  int samples;  // 1, 3 or 4
  // Indexed by build number in loops that run to tz::kBuildCount, so the length 5 must not fall
  // below that count.
  ResizeNearestCopyFn fn[5];
};

const CopyCase kCopies[] = {
    {"U8_1ch", 1, 1, TZ_EACH_BUILD_OF(ResizeNearestCopy_U8_1ch)},
    {"U16_1ch", 2, 1, TZ_EACH_BUILD_OF(ResizeNearestCopy_U16_1ch)},
    {"F32_1ch", 4, 1, TZ_EACH_BUILD_OF(ResizeNearestCopy_F32_1ch)},
    {"F64_1ch", 8, 1, TZ_EACH_BUILD_OF(ResizeNearestCopy_F64_1ch)},
    {"U8_3ch", 1, 3, TZ_EACH_BUILD_OF(ResizeNearestCopy_U8_3ch)},
    {"U16_3ch", 2, 3, TZ_EACH_BUILD_OF(ResizeNearestCopy_U16_3ch)},
    {"F32_3ch", 4, 3, TZ_EACH_BUILD_OF(ResizeNearestCopy_F32_3ch)},
    {"F64_3ch", 8, 3, TZ_EACH_BUILD_OF(ResizeNearestCopy_F64_3ch)},
    {"U8_4ch", 1, 4, TZ_EACH_BUILD_OF(ResizeNearestCopy_U8_4ch)},
    {"U16_4ch", 2, 4, TZ_EACH_BUILD_OF(ResizeNearestCopy_U16_4ch)},
    {"F32_4ch", 4, 4, TZ_EACH_BUILD_OF(ResizeNearestCopy_F32_4ch)},
    {"F64_4ch", 8, 4, TZ_EACH_BUILD_OF(ResizeNearestCopy_F64_4ch)},
};

TEST(NearestCopy, EveryPixelIsItsSourcePixelBitForBit) {
  // The fixed seed gives the same sequence on each run, so a reported width and height can be
  // reproduced.
  std::mt19937 rng(17);
  for (const CopyCase& c : kCopies)
    for (int ps : {3, 4}) {
      if (c.samples != 3 && ps == 4) continue;  // only the three-sample copies take a stride
      // For one and four samples the pixel size is fixed and ps is passed along without meaning.
      // For three samples it is 3 or 4, and with 4 the last sample of each destination pixel must
      // keep its old value.
      const int srcPixel = c.samples == 1 ? 1 : (c.samples == 3 ? ps : 4);
      const int dstPixel = srcPixel;
      for (int stepSign : {1, -1})
        for (int width = 1; width <= 11; ++width)
          for (int height = 1; height <= 4; ++height) {
            // Width 11 gives at most 1 + 5 + 3 = 9 source columns, so the widest rows must repeat
            // some columns.
            const int srcW = 1 + width / 2 + static_cast<int>(rng() % 4),
                      srcH = 1 + static_cast<int>(rng() % 4);
            const size_t srcElems = static_cast<size_t>(srcW) * srcPixel * srcH;
            // The block holds exactly the source bytes with no padding, so a read past the last
            // pixel leaves it.
            tztest::GuardPageBlock srcBlock(srcElems * c.elemSize);
            for (size_t i = 0; i < srcElems * c.elemSize; ++i)
              srcBlock.data()[i] = static_cast<uint8_t>(rng());
            // With a negative step src points at the row stored last and the row offsets run
            // downwards. For srcW 4, srcPixel 3 and srcH 3 the step is -12, src starts at sample
            // 24 and the offsets are 0, -12 or -24.
            const int32_t srcStep = stepSign * srcW * srcPixel;
            const uint8_t* src =
                srcBlock.data() +
                (stepSign < 0 ? (srcH - 1) * static_cast<size_t>(srcW) * srcPixel * c.elemSize : 0);
            // Repeats and jumps in both tables, as enlarging and reducing give.
            std::vector<int32_t> rowOfs(height), colOfs(width);
            // Each entry is already multiplied by the step, and the column entries by the pixel
            // size, so a source sample is found by adding the two.
            for (int y = 0; y < height; ++y)
              rowOfs[y] = static_cast<int32_t>(rng() % srcH) * srcStep;
            for (int x = 0; x < width; ++x)
              colOfs[x] = static_cast<int32_t>(rng() % srcW) * srcPixel;

            const int dstRow = width * dstPixel + 3;  // a gap after each row
            const size_t dstBytes = static_cast<size_t>(dstRow) * height * c.elemSize;
            std::vector<uint8_t> canary(dstBytes);
            for (auto& b : canary) b = static_cast<uint8_t>(rng());
            // Starting from the canary keeps the row gaps and any uncopied fourth sample in the
            // expectation, so one comparison finds both wrong pixels and stray writes.
            std::vector<uint8_t> expect = canary;
            for (int y = 0; y < height; ++y)
              for (int x = 0; x < width; ++x)
                std::memcpy(
                    &expect[(static_cast<size_t>(y) * dstRow + static_cast<size_t>(x) * dstPixel) *
                            c.elemSize],
                    src + (int64_t{rowOfs[y]} + colOfs[x]) * c.elemSize,
                    static_cast<size_t>(c.samples) * c.elemSize);
            for (int b = 0; b < tz::kBuildCount; ++b) {
              if (!BuildSupported(b)) continue;
              std::vector<uint8_t> dst = canary;
              c.fn[b](src, dst.data(), dstRow, width, height, rowOfs.data(), colOfs.data(), ps);
              ASSERT_EQ(dst, expect) << c.name << " " << tztest::BuildName(b) << " ps " << ps
                                     << " width " << width << " height " << height;
              // The same rows stored bottom-up.
              std::vector<int32_t> flipped(rowOfs.rbegin(), rowOfs.rend());
              // Output row y now lands in memory row height - 1 - y, and the reversed table gives
              // it that row's source, so the same expectation holds. With height 3, output row 0
              // goes to memory row 2 and reads rowOfs[2].
              dst = canary;
              c.fn[b](src, dst.data() + static_cast<size_t>(height - 1) * dstRow * c.elemSize,
                      -dstRow, width, height, flipped.data(), colOfs.data(), ps);
              ASSERT_EQ(dst, expect) << c.name << " bottom-up " << tztest::BuildName(b) << " ps "
                                     << ps << " width " << width << " height " << height;
            }
          }
    }
}

TEST(NearestCopy, SpecialValuesArriveUnchanged) {
  // A NaN with payload, a negative zero and a signed -1 move as bit patterns.
  uint32_t nan;
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(&nan, &nanF, 4);
  // The payload bits distinguish this NaN from a default one, so a copy that passed through
  // arithmetic and replaced it would show.
  nan |= 0x1234;
  const uint32_t f32[3] = {nan, 0x80000000u, 0x7F800000u};
  const uint64_t f64[3] = {0x7FF8000000ABCDEFull, 0x8000000000000000ull, 0xFFF0000000000000ull};
  // Signed samples go through the unsigned 16-bit copy, which is valid only because bits are moved
  // and no value is converted.
  const int16_t s16[3] = {-1, -32768, 32767};
  const int32_t rowOfs[1] = {0};
  // The columns run backwards and then forwards, so the five outputs are source samples 2, 1, 0,
  // 1, 2.
  const int32_t colOfs[5] = {2, 1, 0, 1, 2};
  const ResizeNearestCopyFn c32[] = TZ_EACH_BUILD_OF(ResizeNearestCopy_F32_1ch);
  const ResizeNearestCopyFn c64[] = TZ_EACH_BUILD_OF(ResizeNearestCopy_F64_1ch);
  const ResizeNearestCopyFn c16[] = TZ_EACH_BUILD_OF(ResizeNearestCopy_U16_1ch);
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    uint32_t d32[5] = {};
    uint64_t d64[5] = {};
    int16_t d16[5] = {};
    // The pixel stride is 0 here, as a one-sample copy must not depend on it.
    c32[b](f32, d32, 5, 5, 1, rowOfs, colOfs, 0);
    c64[b](f64, d64, 5, 5, 1, rowOfs, colOfs, 0);
    c16[b](s16, d16, 5, 5, 1, rowOfs, colOfs, 0);
    for (int x = 0; x < 5; ++x) {
      // Compared as integers, since as floats a NaN would differ from itself and -0 would equal
      // +0.
      EXPECT_EQ(d32[x], f32[colOfs[x]]) << tztest::BuildName(b);
      EXPECT_EQ(d64[x], f64[colOfs[x]]) << tztest::BuildName(b);
      EXPECT_EQ(d16[x], s16[colOfs[x]]) << tztest::BuildName(b);
    }
  }
}

TEST(NearestCopy, EmptyRectangleWritesNothing) {
  for (const CopyCase& c : kCopies)
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      // Each pair has one dimension that is zero or negative. All pointers are null, the tables
      // included, so the size has to be tested before anything is loaded.
      for (auto [w, h] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-3, 2}, std::pair{2, -1}})
        c.fn[b](nullptr, nullptr, 1, w, h, nullptr, nullptr, 3);
    }
}

}  // namespace
