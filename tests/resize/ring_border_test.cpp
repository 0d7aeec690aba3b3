// The N-row ring and the clamped border scheme that the interior and border
// passes of every N-tap family share, checked on their own at six taps (the
// two- and four-tap instances are covered through the linear and cubic
// kernels): which rows are filtered into which buffers, the order the
// buffers reach each column pass, the strip walk and the clamped taps.
//
// Both templates are build-independent bookkeeping; the test instantiates
// them in the baseline build's namespace, as its kernels do.
#define TZ_BUILD 0
#define TZ_BUILD_NS tz_base
#define TZ_BUILD_IS_Base 1
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resize/resize_border.h"
#include "resize/resize_ring.h"

namespace {

using tz_base::border::Side;

struct RingLog {
  std::vector<std::pair<int64_t, int>> fills;  // (offset, buffer)
  std::vector<std::vector<int>> orders;        // per column pass
};

RingLog RunSix(int32_t step, const std::vector<int32_t>& rowOfs, int32_t height) {
  float bufs[6][1];
  float* const rows[6] = {bufs[0], bufs[1], bufs[2], bufs[3], bufs[4], bufs[5]};
  RingLog log;
  const auto index = [&](const float* p) { return static_cast<int>(p - bufs[0]); };
  tz_base::ring::Run<6, tz_base::ring::Advance::AtLeastSteps>(
      step, height, rowOfs.data(), rows,
      [&](int64_t ofs, float* b) {
        log.fills.push_back({ofs, index(b)});
      },
      [&](int32_t, float* const* order) {
        std::vector<int> o;
        for (int k = 0; k < 6; ++k) o.push_back(index(order[k]));
        log.orders.push_back(o);
      });
  return log;
}

// Centres moving by 0, 1, 2, 3, 4, 5, 6 and 7 rows, and once against the
// step. Each refill of d rows filters min(d, 6) rows from the bottom up into
// the buffers of the oldest rows; the order lists the rows centre - 2 ..
// centre + 3 top to bottom.
TEST(Ring, SixRowsRefillBottomUpIntoOldestBuffers) {
  for (int32_t s : {1, -1, 7}) {
    const std::vector<int32_t> centres = {10, 10, 11, 13, 16, 20, 25, 31, 38, 37, 45};
    std::vector<int32_t> rowOfs;
    for (int32_t c : centres) rowOfs.push_back(c * s);
    const RingLog log = RunSix(s, rowOfs, static_cast<int32_t>(centres.size()));
    // (source row, buffer), rows counted in steps.
    const std::vector<std::pair<int64_t, int>> fills = {
        {8, 1},  {9, 2},  {10, 3}, {11, 4}, {12, 5},            // before the loop
        {13, 0},                                                // y 0
        {14, 1},                                                // y 2
        {16, 2}, {15, 3},                                       // y 3
        {19, 4}, {18, 5}, {17, 0},                              // y 4
        {23, 1}, {22, 3}, {21, 2}, {20, 0},                     // y 5
        {28, 5}, {27, 4}, {26, 0}, {25, 2}, {24, 3},            // y 6
        {34, 1}, {33, 3}, {32, 2}, {31, 0}, {30, 4}, {29, 5},   // y 7
        {41, 5}, {40, 4}, {39, 0}, {38, 2}, {37, 3}, {36, 1},   // y 8
        {48, 1}, {47, 3}, {46, 2}, {45, 0}, {44, 4}, {43, 5}};  // y 10
    ASSERT_EQ(log.fills.size(), fills.size()) << s;
    for (size_t i = 0; i < fills.size(); ++i) {
      EXPECT_EQ(log.fills[i].first, fills[i].first * s) << "step " << s << " fill " << i;
      EXPECT_EQ(log.fills[i].second, fills[i].second) << "step " << s << " fill " << i;
    }
    const std::vector<std::vector<int>> orders = {
        {1, 2, 3, 4, 5, 0}, {1, 2, 3, 4, 5, 0}, {2, 3, 4, 5, 0, 1}, {4, 5, 0, 1, 3, 2},
        {1, 3, 2, 0, 5, 4}, {5, 4, 0, 2, 3, 1}, {1, 3, 2, 0, 4, 5}, {5, 4, 0, 2, 3, 1},
        {1, 3, 2, 0, 4, 5}, {1, 3, 2, 0, 4, 5}, {5, 4, 0, 2, 3, 1}};
    EXPECT_EQ(log.orders, orders) << s;
  }
}

// The first fill runs before the height is looked at.
TEST(Ring, EmptyHeightStillFillsTheRing) {
  const std::vector<int32_t> rowOfs = {50};
  const RingLog log = RunSix(10, rowOfs, 0);
  const std::vector<std::pair<int64_t, int>> fills = {{30, 1}, {40, 2}, {50, 3}, {60, 4}, {70, 5}};
  EXPECT_EQ(log.fills, fills);
  EXPECT_TRUE(log.orders.empty());
}

// Offsets near the ends of the int32 range: the bookkeeping never wraps.
TEST(Ring, OffsetsAtTheInt32EndsDoNotWrap) {
  const int32_t top = INT32_MAX - 1;  // rows below the centre lie past INT32_MAX
  const std::vector<int32_t> rowOfs = {top - 1, top, top};
  const RingLog log = RunSix(1, rowOfs, 3);
  ASSERT_EQ(log.fills.size(), 7u);
  EXPECT_EQ(log.fills[5].first, int64_t{top} + 2);  // y 0: centre + 3
  EXPECT_EQ(log.fills[6].first, int64_t{top} + 3);  // y 1
  EXPECT_EQ(log.orders.size(), 3u);
}

// The strip walk against a plain per-pixel reference: every pixel of a
// strip once, in the fixed order, with the level of the first count that
// covers it; together with the interior rectangle it tiles the destination.
TEST(Border, WalkCoversTheStripsOnceInOrder) {
  struct Case {
    int32_t width, height, top[3], bottom[3], left[3], right[3];
  };
  const Case cases[] = {
      {10, 12, {1, 2, 3}, {1, 1, 2}, {0, 0, 3}, {1, 2, 2}},
      {7, 9, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {1, 1, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {5, 6, {2, 3, 3}, {1, 2, 3}, {1, 1, 2}, {0, 2, 3}},  // no middle rows
      {6, 8, {0, 1, 2}, {0, 0, 1}, {2, 2, 3}, {1, 2, 3}},  // left + right = width
  };
  for (const Case& c : cases) {
    std::string got, want;
    const auto mark = [](std::string& s, char strip, int32_t y, int32_t x, int level) {
      s += strip + std::to_string(y) + "," + std::to_string(x) + ":" + std::to_string(level) + " ";
    };
    tz_base::border::WalkStrips<3>(
        c.width, c.height, c.top, c.bottom, c.left, c.right,
        [&](int32_t y, int level) {
          for (int32_t x = 0; x < c.width; ++x) mark(got, 'T', y, x, level);
        },
        [&](int32_t y, int32_t x0, int32_t x1, Side side, int level) {
          EXPECT_LT(x0, x1);
          for (int32_t x = x0; x < x1; ++x) mark(got, side == Side::Left ? 'L' : 'R', y, x, level);
        },
        [&](int32_t y) {
          for (int32_t x = 0; x < c.width; ++x) mark(got, 'B', y, x, 0);
        });
    const auto levelOf = [](const int32_t(&n)[3], int32_t i) {
      for (int l = 0; l < 3; ++l)
        if (i < n[l]) return l;
      return -1;
    };
    std::vector<int> writes(static_cast<size_t>(c.width * c.height), 0);
    for (int32_t y = 0; y < c.top[2]; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        mark(want, 'T', y, x, levelOf(c.top, y)), ++writes[y * c.width + x];
    const int32_t midEnd = c.height - c.bottom[2];
    for (int32_t y = c.top[2]; y < midEnd; ++y)
      for (int32_t x = 0; x < c.left[2]; ++x)
        mark(want, 'L', y, x, levelOf(c.left, x)), ++writes[y * c.width + x];
    for (int32_t y = c.top[2]; y < midEnd; ++y)
      for (int32_t x = c.width - c.right[2]; x < c.width; ++x)
        mark(want, 'R', y, x, levelOf(c.right, c.width - 1 - x)), ++writes[y * c.width + x];
    for (int32_t y = midEnd; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) mark(want, 'B', y, x, 0), ++writes[y * c.width + x];
    for (int32_t y = c.top[2]; y < midEnd; ++y)
      for (int32_t x = c.left[2]; x < c.width - c.right[2]; ++x) ++writes[y * c.width + x];
    EXPECT_EQ(got, want) << c.width << "x" << c.height;
    for (int w : writes) EXPECT_EQ(w, 1) << c.width << "x" << c.height;
  }
}

// Every centre's taps are its own taps clamped into the axis; centres beyond
// either end take those of -1 and n - 1.
TEST(Border, ClampedTapsAreTheClampOfTheCentre) {
  const auto check = [](auto taps, int n, int stride, int centre, int before) {
    const int i = centre < -1 ? -1 : (centre > n - 1 ? n - 1 : centre);
    for (size_t k = 0; k < taps.size(); ++k) {
      int t = i + static_cast<int>(k) - before;
      t = t < 0 ? 0 : (t > n - 1 ? n - 1 : t);
      EXPECT_EQ(taps[k], static_cast<ptrdiff_t>(t) * stride)
          << "n " << n << " stride " << stride << " centre " << centre << " tap " << k;
    }
  };
  for (int stride : {1, 3, 4})
    for (int n = 3; n <= 12; ++n)
      for (int centre = -4; centre <= n + 2; ++centre) {
        if (n >= 6)
          check(tz_base::border::ClampedTaps<6>(centre * stride, n, stride), n, stride, centre, 2);
        check(tz_base::border::ClampedTaps<4>(centre * stride, n, stride), n, stride, centre, 1);
        check(tz_base::border::ClampedTaps<2>(centre * stride, n, stride), n, stride, centre, 0);
      }
}

// A bottom row's level from its centre offset, for either sign of the step.
TEST(Border, BottomLevelFollowsTheStep) {
  for (int32_t step : {5, -5}) {
    const int32_t n = 8;
    EXPECT_EQ(tz_base::border::BottomLevel<3>(9 * step, n, step), 0);
    EXPECT_EQ(tz_base::border::BottomLevel<3>(7 * step, n, step), 0);
    EXPECT_EQ(tz_base::border::BottomLevel<3>(6 * step, n, step), 1);
    EXPECT_EQ(tz_base::border::BottomLevel<3>(5 * step, n, step), 2);
  }
  EXPECT_EQ(tz_base::border::BottomLevel<3>(0, 8, 0), 0);  // a zero step: every row is the last
}

}  // namespace
