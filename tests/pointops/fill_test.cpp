#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>

#include "canary_region.h"
#include "frame/cpuid.h"
#include "frame/dispatch.h"
#include "pointops/fill.h"
#include "tz_test_builds.h"

namespace {

using tztest::BuildName;
using tztest::BuildSupported;
using FillFn = PrimStatus (*)(uint8_t, uint8_t*, int32_t, ImageSize);
using RowFn = void (*)(const uint8_t*, uint8_t*, uint32_t, uint32_t);

const std::array<FillFn, tz::kBuildCount> kFill = TZ_EACH_BUILD_OF(Fill_U8);

// Plain reference: every row of the region takes the value.
void ReferenceFill(uint8_t value, uint8_t* dst, ptrdiff_t step, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) dst[y * step + x] = value;
}

TEST(Fill, ChecksPointerThenWidthThenHeightAndWritesNothing) {
  struct Case {
    bool null;
    int32_t width, height;
    PrimStatus expected;
  };
  const Case cases[] = {
      {true, 0, 0, StatusNullPointer}, {true, 5, 5, StatusNullPointer},
      {false, 0, 5, StatusBadSize},    {false, 5, 0, StatusBadSize},
      {false, -1, -1, StatusBadSize},  {false, INT32_MIN, 3, StatusBadSize},
      {false, 3, -7, StatusBadSize},
  };
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Case& c : cases) {
      tzcanary::Region r(64, 2, 64, 0);
      EXPECT_EQ(kFill[b](7, c.null ? nullptr : r.first(), 64, {c.width, c.height}), c.expected)
          << BuildName(b) << " " << c.width << "x" << c.height;
      EXPECT_TRUE(r.Same()) << BuildName(b);
    }
  }
}

// Widths 1 to 70 at every offset, heights 1 to 4, steps equal to the width
// (one run) and beyond it.
TEST(Fill, EveryBuildFillsExactlyTheRegion) {
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t w = 1; w <= 70; ++w)
      for (int off = 0; off < 16; ++off)
        for (int32_t h = 1; h <= 4; ++h)
          for (int32_t pad : {0, 1, 9, 33}) {
            const int32_t step = w + pad;
            tzcanary::Region r(size_t(w), h, step, off, uint32_t(w * 64 + off));
            const uint8_t v = uint8_t(w * 3 + off);
            ASSERT_EQ(kFill[b](v, r.first(), step, {w, h}), StatusOk);
            ReferenceFill(v, r.twinFirst(), step, w, h);
            ASSERT_TRUE(r.Same()) << BuildName(b) << " w=" << w << " h=" << h << " off=" << off
                                  << " step=" << step << " diff at " << r.FirstDifference();
          }
  }
}

TEST(Fill, StepsOfZeroNegativeAndShorterThanTheRow) {
  struct Case {
    int32_t width, height, step;
  };
  const Case cases[] = {{20, 4, 0}, {20, 4, -20}, {20, 4, -37}, {33, 3, 5}, {70, 4, -1}, {5, 4, 4}};
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Case& c : cases) {
      // A region wide enough for every row whichever way the step walks.
      tzcanary::Region r(size_t(c.width + 3 * std::abs(c.step)), 1, 0, 3, 5);
      uint8_t* first = r.first() + (c.step < 0 ? 3 * -c.step : 0);
      uint8_t* twin = r.twinFirst() + (c.step < 0 ? 3 * -c.step : 0);
      ASSERT_EQ(kFill[b](0xC3, first, c.step, {c.width, c.height}), StatusOk);
      ReferenceFill(0xC3, twin, c.step, c.width, c.height);
      EXPECT_TRUE(r.Same()) << BuildName(b) << " step " << c.step;
    }
  }
}

// FillRow8 with every count to 130 at every offset: exactly n bytes, the
// same with and without streaming.
TEST(Fill, FillRow8WritesExactlyTheCount) {
  const std::array<RowFn, tz::kBuildCount> rows = TZ_EACH_BUILD_OF(FillRow8);
  alignas(16) uint8_t pattern[16];
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (uint32_t n = 0; n <= 130; ++n)
      for (int off = 0; off < 16; ++off)
        for (uint32_t streaming : {0u, 1u}) {
          std::fill(pattern, pattern + 16, uint8_t(n + 1));
          tzcanary::Region r(n + 1, 1, 0, off, n);
          rows[b](pattern, r.first(), n, streaming);
          ReferenceFill(uint8_t(n + 1), r.twinFirst(), 0, int32_t(n), 1);
          ASSERT_TRUE(r.Same()) << BuildName(b) << " n=" << n << " off=" << off
                                << " s=" << streaming;
        }
  }
}

// The wider pixels: every whole number of pixels to 130 bytes and beyond,
// every offset; the pattern stays in phase with the row start, and a count
// of 0 writes nothing (in particular nothing before dst).
TEST(Fill, WidePixelFillsKeepThePatternInPhase) {
  struct Member {
    int pixel;
    std::array<RowFn, tz::kBuildCount> fns;
  };
  // Every member of the family list; FillRow8 has its own test above.
  const Member members[] = {
#define TZ_FILL_MEMBER_(name, pixel) {pixel, TZ_EACH_BUILD_OF(name)},
      TZ_FILL_ROW_MEMBERS(TZ_FILL_MEMBER_)
#undef TZ_FILL_MEMBER_
  };
  for (const Member& m : members) {
    if (m.pixel == 1) continue;
    const int readBytes = 16 % m.pixel ? 63 : 31;
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      for (uint32_t pixels = 0; pixels * m.pixel <= 200; ++pixels)
        for (int off = 0; off < 16; ++off)
          for (uint32_t streaming : {0u, 1u}) {
            const uint32_t n = pixels * uint32_t(m.pixel);
            // The pattern buffer ends where the member stops reading.
            std::vector<uint8_t> pattern(static_cast<size_t>(readBytes));
            for (int j = 0; j < readBytes; ++j)
              pattern[size_t(j)] = uint8_t(0x40 + (j % m.pixel) * 7 + pixels);
            tzcanary::Region r(n + 1, 1, 0, off, n * 16 + uint32_t(off));
            m.fns[b](pattern.data(), r.first(), n, streaming);
            for (uint32_t j = 0; j < n; ++j) r.twinFirst()[j] = pattern[j % uint32_t(m.pixel)];
            ASSERT_TRUE(r.Same()) << "pixel " << m.pixel << " " << BuildName(b) << " n=" << n
                                  << " off=" << off << " diff at " << r.FirstDifference();
          }
    }
  }
}

// ---------------------------------------------------------------- streaming

struct FakeCpu {
  static inline std::map<std::pair<int32_t, int32_t>, std::array<uint32_t, 4>> answers;
  static inline int calls = 0;
  static void Cpuid(uint32_t regs[4], int32_t leaf, int32_t subleaf) {
    ++calls;
    auto it = answers.find({leaf, leaf == 4 ? subleaf : 0});
    for (int i = 0; i < 4; ++i) regs[i] = it == answers.end() ? 0 : it->second[size_t(i)];
  }
  // An Intel processor whose one data cache holds `sets` x 64 bytes.
  static void IntelCache(uint32_t sets) {
    answers.clear();
    answers[{0, 0}] = {4, 0x756E6547u, 0x6C65746Eu, 0x49656E69u};
    answers[{4, 0}] = {1, 63, sets - 1, 0};
  }
};

class FillStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetCpuidHookForTesting(&FakeCpu::Cpuid);
    ResetCacheSizeForTesting();
    FakeCpu::calls = 0;
  }
  void TearDown() override {
    SetCpuidHookForTesting(previous_);
    ResetCacheSizeForTesting();
  }
  CpuidHook previous_ = nullptr;
};

// The cache is asked only above 0x80000 bytes; streamed and cached fills
// give the same bytes, and a failed query only means no streaming.
TEST_F(FillStreaming, CacheAskedOnlyAboveHalfAMegabyteAndBytesAgree) {
  struct Case {
    int32_t width, height, stepPad;
    bool intel;
    uint32_t sets;  // cache = sets x 64 bytes
    bool asks;
  };
  const Case cases[] = {
      {1024, 512, 0, true, 8192, false},   // exactly 0x80000: not asked
      {0x80001, 1, 0, true, 8192, true},   // one more, cache of 512 KB: streams
      {0x80001, 1, 0, true, 16384, true},  // a larger cache: asked, no streaming
      {0x80001, 1, 0, false, 8192, true},  // not Intel: asked, fails, no streaming
      {2000, 1000, 0, true, 31250, true},  // 2,000,000 bytes against a 2,000,000-byte cache
      {1999, 300, 7, true, 8192, true},    // row by row, streaming chosen on the total
  };
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Case& c : cases) {
      FakeCpu::IntelCache(c.sets);
      if (!c.intel) FakeCpu::answers[{0, 0}] = {4, 0x68747541u, 0x444D4163u, 0x69746E65u};
      ResetCacheSizeForTesting();
      FakeCpu::calls = 0;
      const int32_t step = c.width + c.stepPad;
      tzcanary::Region r(size_t(c.width), c.height, step, 5, 9);
      ASSERT_EQ(kFill[b](0x3C, r.first(), step, {c.width, c.height}), StatusOk);
      ReferenceFill(0x3C, r.twinFirst(), step, c.width, c.height);
      EXPECT_TRUE(r.Same()) << BuildName(b) << " " << c.width << "x" << c.height;
      EXPECT_EQ(FakeCpu::calls > 0, c.asks) << BuildName(b) << " " << c.width << "x" << c.height;
    }
  }
}

}  // namespace
