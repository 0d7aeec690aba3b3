/*
 * Checks the painting of a selection boundary in two ways: the small geometry, buffer and refusal
 * rules against tables of worked cases, and the whole image path against a plain reference model.
 * MakeViewer turns a Scene into a mask, RunImageWork paints it into a guarded target, and the
 * tests then compare the bytes or count opaque pixels. Record gathers the log lines in g_lines,
 * which the tests share, so a test that checks the lines clears them first. Two tests swap in an
 * allocator that gives no memory, to reach the failure outcomes.
 */
#include "selection_boundary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/memory.h"
#include "tz_boundary_reference.h"

namespace {

using boundary::Roi;

// Lines stay here after a test ends, and some tests log without clearing, so any comparison must
// start with g_lines.clear().
std::vector<std::string> g_lines;
// Has the printf shape that the boundary functions take as their logger. vsnprintf writes at most
// 1023 characters and a terminator, so a longer message is cut short instead of running past the
// array.
void Record(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_lines.emplace_back(line);
}

TEST(SelectionBoundary, RangesOverlapAtTheirEnds) {
  // Ranges are half open: start 0 with length 10 covers 0 to 9, so it meets {9, 5} but not {10,
  // 5}. An empty range counts when it lies strictly inside the other (3 in 0 to 9) but not at its
  // start. The INT32_MAX rows need ends worked out in more than 32 bits, as INT32_MAX + 1 would
  // wrap to a negative number.
  struct {
    int32_t a, al, b, bl;
    bool overlap;
  } cases[] = {
      {0, 10, 9, 5, true},
      {0, 10, 10, 5, false},
      {5, 1, 5, 1, true},
      {5, 1, 6, 1, false},
      {-3, 4, 0, 2, true},
      {-3, 3, 0, 2, false},
      {0, 0, 0, 5, false},
      {3, 0, 0, 10, true},
      {INT32_MAX, 1, INT32_MAX, 1, true},
      {INT32_MIN, 2, INT32_MAX, 5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boundary::RangesOverlap(c.a, c.al, c.b, c.bl), c.overlap)
        << c.a << "," << c.al << " " << c.b << "," << c.bl;
}

TEST(SelectionBoundary, IntersectionTakesLargerStartSmallerEnd) {
  // First row: x runs from max(0, 5) = 5 to min(10, 15) = 10, so the width is 5; y runs from 2 to
  // min(10, 6) = 6, so the height is 4. Regions that share nothing give an all-zero Roi, not an
  // empty one at the place where they touch.
  struct {
    Roi a, b, r;
  } cases[] = {
      {{0, 0, 10, 10, 7}, {5, 2, 10, 4, 9}, {5, 2, 5, 4, 0}},
      {{5, 2, 10, 4, 0}, {0, 0, 10, 10, 0}, {5, 2, 5, 4, 0}},
      {{0, 0, 10, 10, 0}, {2, 3, 4, 5, 0}, {2, 3, 4, 5, 0}},
      {{0, 0, 10, 10, 0}, {10, 0, 4, 4, 0}, {0, 0, 0, 0, 0}},  // touching edges share nothing
      {{0, 0, 10, 10, 0}, {3, 20, 4, 4, 0}, {0, 0, 0, 0, 0}},
      {{-5, -5, 8, 8, 0}, {0, 0, 100, 100, 0}, {0, 0, 3, 3, 0}},
      // Far from the origin no sum wraps around 32 bits.
      {{INT32_MAX - 10, 0, 10, 5, 0}, {INT32_MAX - 5, 1, 100, 100, 0}, {INT32_MAX - 5, 1, 5, 4, 0}},
  };
  for (const auto& c : cases) {
    const Roi r = boundary::IntersectRoi(c.a, c.b);
    EXPECT_EQ(r.nX, c.r.nX);
    EXPECT_EQ(r.nY, c.r.nY);
    EXPECT_EQ(r.nWidth, c.r.nWidth);
    EXPECT_EQ(r.nHeight, c.r.nHeight);
    // The first case puts 7 and 9 into the inputs' fifth field, so a zero here shows that neither
    // is carried over.
    EXPECT_EQ(r.nReserved, 0);
  }
}

TEST(SelectionBoundary, RegionOutsideMask) {
  // Outside means that any part sticks out of the 10 x 10 mask: {1, 0, 10, 10} ends at column 11,
  // while {9, 9, 1, 1} ends exactly at 10 and fits. Negative sides count as outside even if the
  // end lies within, and INT32_MAX + 1 must not wrap into range.
  struct {
    Roi r;
    bool outside;
  } cases[] = {
      {{0, 0, 10, 10, 0}, false}, {{1, 0, 10, 10, 0}, true}, {{0, 1, 10, 10, 0}, true},
      {{-1, 0, 5, 5, 0}, true},   {{0, -1, 5, 5, 0}, true},  {{2, 2, -1, 3, 0}, true},
      {{2, 2, 3, -1, 0}, true},   {{9, 9, 1, 1, 0}, false},  {{INT32_MAX, 0, 1, 1, 0}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boundary::RoiOutsideMask(c.r, 10, 10), c.outside) << c.r.nX << "," << c.r.nY;
}

TEST(SelectionBoundary, CopiesIntersectedRowsAtTheirViewerPlace) {
  const int mw = 8, mh = 6;
  std::vector<uint8_t> mask(mw * mh);
  // The values 1 to 48 are distinct and non-zero, so each byte in the result names its source
  // pixel and a zero means nothing was copied there.
  for (int i = 0; i < mw * mh; ++i) mask[i] = static_cast<uint8_t>(i + 1);
  std::vector<const uint8_t*> rows(mh);
  for (int y = 0; y < mh; ++y) rows[y] = &mask[y * mw];
  // The viewer covers columns 2 to 6 and rows 1 to 4, the traced region columns 3 to 12 and rows 0
  // to 2. Together they leave columns 3 to 6 and rows 1 to 2.
  const Roi viewer = {2, 1, 5, 4, 0}, traced = {3, 0, 10, 3, 0};
  const Roi inter = boundary::IntersectRoi(traced, viewer);
  std::vector<uint8_t> buf(viewer.nWidth * viewer.nHeight, 0);
  boundary::CopyIntersectedRows(rows.data(), inter, viewer, buf.data());
  for (int y = 0; y < viewer.nHeight; ++y)
    for (int x = 0; x < viewer.nWidth; ++x) {
      // Buffer positions are relative to the viewer: buffer column 0 is mask column 2, which lies
      // left of the traced region and must stay 0.
      const int mx = viewer.nX + x, my = viewer.nY + y;
      const bool inside = mx >= 3 && my < 3;
      EXPECT_EQ(buf[y * viewer.nWidth + x], inside ? mask[my * mw + mx] : 0) << x << "," << y;
    }
}

// A fixture that runs the image work on a viewer region and compares the
// overlay with the plain model.
struct Scene {
  // The mask has vw x vh pixels and is scaled to the w x h pixels of the overlay.
  int vw, vh, w, h;
  bool stripes, inverse;
  // Offset added when the colour image is read; it matters only where the colours vary, as with
  // stripes.
  int phase;
  int shape;  // 0 full, 1 disc, 2 noise, 3 single pixel, 4 square 3x3 centred
};

std::vector<uint8_t> MakeViewer(const Scene& s) {
  std::vector<uint8_t> v(static_cast<size_t>(s.vw) * s.vh, 0);
  // A fixed seed, advanced once per pixel in row order, gives the same noise in every run.
  uint32_t seed = 99;
  for (int y = 0; y < s.vh; ++y)
    for (int x = 0; x < s.vw; ++x) {
      uint8_t& p = v[static_cast<size_t>(y) * s.vw + x];
      switch (s.shape) {
        case 0:
          p = 255;
          break;
        case 1: {
          // The centre sits off the middle on both axes and in opposite directions, so a mirrored
          // result would not match the model.
          const double dx = x - s.vw * 0.45, dy = y - s.vh * 0.55,
                       r = 0.35 * (s.vw < s.vh ? s.vw : s.vh);
          p = dx * dx + dy * dy < r * r ? 255 : 0;
          break;
        }
        case 2:
          seed = seed * 1103515245u + 12345u;
          // Keeps bits 23 to 30. The low bits of a generator that works modulo a power of two
          // repeat quickly; the result also takes values between 0 and 255, unlike the other
          // shapes.
          p = static_cast<uint8_t>(seed >> 23);
          break;
        case 3:
          p = (x == s.vw / 2 && y == s.vh / 2) ? 255 : 0;
          break;
        case 4:
          p = (std::abs(x - s.vw / 2) <= 1 && std::abs(y - s.vh / 2) <= 1) ? 255 : 0;
          break;
      }
    }
  return v;
}

// Paints without a logger and returns exactly w * h * 4 bytes. The checks inside do not stop the
// test, so the caller still gets the target when the outcome is wrong.
std::vector<uint8_t> RunImageWork(const Scene& s, const std::vector<uint8_t>& viewer,
                                  const std::vector<uint8_t>& colors) {
  // The last 64 bytes are a guard and are left out of the size given to the painter, so a write
  // past the image shows as a byte other than 0xCD.
  std::vector<uint8_t> target(static_cast<size_t>(s.w) * s.h * 4 + 64, 0xCD);
  EXPECT_EQ(boundary::PaintBoundaryFromViewer(nullptr, viewer.data(), s.vw, s.vh, s.w, s.h,
                                              s.inverse, target.data(), int64_t{s.w} * s.h * 4,
                                              colors.data(), s.phase),
            boundary::PaintOutcome::Painted);
  for (size_t i = static_cast<size_t>(s.w) * s.h * 4; i < target.size(); ++i)
    EXPECT_EQ(target[i], 0xCD);
  // Drops the guard so that the length equals that of the reference overlay.
  target.resize(static_cast<size_t>(s.w) * s.h * 4);
  return target;
}

TEST(SelectionBoundary, OverlayMatchesPlainModel) {
  const uint8_t red[4] = {0x00, 0x00, 0xFF, 0x80};
  const Scene scenes[] = {
      {40, 30, 40, 30, true, false, 0, 1},   // identity scale
      {20, 15, 40, 30, true, false, 3, 1},   // integer enlargement
      {80, 60, 40, 30, false, false, 0, 1},  // integer reduction
      {37, 23, 64, 41, true, true, 11, 1},   // odd ratios, inverse
      {64, 41, 37, 23, false, false, 7, 2},  // noise, reduction
      {13, 17, 50, 19, true, false, 5, 2},     {1, 1, 9, 7, true, false, 2, 0},  // one-pixel region
      {9, 7, 9, 7, false, true, 0, 0},      // inverse of full: transparent
      {5, 5, 2, 2, true, false, 1, 0},      // overlay under 3 pixels: the map is boundary
      {33, 33, 33, 33, true, false, 9, 3},  // single pixel
      {33, 33, 33, 33, true, false, 0, 4},  // 3x3 square
      {200, 120, 333, 211, true, false, 6, 1},
  };
  for (const Scene& s : scenes) {
    // Both paths start from the same mask and colours. The model scales, finds the boundary and
    // overlays in three separate steps; the code under test does it in one call.
    const auto viewer = MakeViewer(s);
    const auto colors = tztest::ReferenceColorImage(s.w, s.h, s.stripes, red);
    const auto scaled = tztest::ReferenceScale(viewer, s.vw, s.vh, s.w, s.h);
    const auto map = tztest::ReferenceBoundaryMap(scaled, s.w, s.h, s.inverse);
    const auto expect = tztest::ReferenceOverlay(map, s.w, s.h, colors, s.phase);
    const auto got = RunImageWork(s, viewer, colors);
    size_t mismatches = 0, first = 0;
    // The counter rises only where bytes differ, as the && stops before it otherwise. Its old
    // value is 0 just once, which keeps the first position and gives one message per scene.
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expect[i] && mismatches++ == 0) first = i;
    EXPECT_EQ(mismatches, 0u) << s.vw << "x" << s.vh << " -> " << s.w << "x" << s.h
                              << " first at pixel " << first / 4 << " byte " << first % 4;
  }
}

int CountBoundary(const std::vector<uint8_t>& overlay) {
  int n = 0;
  // Byte 3 of each pixel is its alpha; a painted boundary pixel has 255 there.
  for (size_t i = 3; i < overlay.size(); i += 4) n += overlay[i] == 255;
  return n;
}

TEST(SelectionBoundary, FullMaskGivesTheFrame) {
  const Scene s = {50, 40, 50, 40, false, false, 0, 0};
  const uint8_t blue[4] = {0xFF, 0, 0, 0xFF};
  const auto overlay =
      RunImageWork(s, MakeViewer(s), tztest::ReferenceColorImage(s.w, s.h, false, blue));
  // The top and bottom rows give 50 pixels each. The side columns add 38 each, since their corners
  // are already counted: 176 in all.
  EXPECT_EQ(CountBoundary(overlay), 2 * 50 + 2 * 38);
  EXPECT_EQ(overlay[0], 0xFF);
  EXPECT_EQ(overlay[((20 * 50) + 25) * 4 + 3], 0);  // the centre stays clear
}

// The square covers columns and rows 15 to 17. Only its middle pixel (16, 16) has selected pixels
// all around it, so 9 - 1 = 8 remain.
TEST(SelectionBoundary, SquareOfThreeLeavesEightPixels) {
  const Scene s = {33, 33, 33, 33, false, false, 0, 4};
  const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const auto overlay =
      RunImageWork(s, MakeViewer(s), tztest::ReferenceColorImage(s.w, s.h, false, white));
  EXPECT_EQ(CountBoundary(overlay), 8);
  EXPECT_EQ(overlay[(16 * 33 + 16) * 4 + 3], 0);
}

TEST(SelectionBoundary, PhaseShiftsTheStripes) {
  // A full mask makes the whole first row boundary, so pixels 0 and 1 are both painted and show
  // the colours they took.
  const Scene s = {20, 20, 20, 20, true, false, 5, 0};
  const auto overlay =
      RunImageWork(s, MakeViewer(s), tztest::ReferenceColorImage(s.w, s.h, true, nullptr));
  // Read as little-endian words, the alpha byte is the highest one: 0xFF000000 is opaque black.
  const uint32_t* px = reinterpret_cast<const uint32_t*>(overlay.data());
  EXPECT_EQ(px[0], 0xFFFFFFFFu);  // takes (5, 0): white
  EXPECT_EQ(px[1], 0xFF000000u);  // takes (6, 0): transparent stripe, made opaque black
}

TEST(SelectionBoundary, HelpersRefuseNullBuffersWithTheirLines) {
  g_lines.clear();
  uint8_t buf[16] = {};
  EXPECT_EQ(boundary::StretchRoiMaskToRoiBuffer(&Record, buf, nullptr, 4, 4, 4, 4),
            boundary::kPointer);
  EXPECT_EQ(boundary::InverseMask(&Record, nullptr, 4, 4), boundary::kPointer);
  EXPECT_EQ(boundary::ProduceDotMapFromMask(&Record, nullptr, nullptr, 4, 4), boundary::kPointer);
  EXPECT_EQ(boundary::ProduceDotMapFromMask(&Record, buf, nullptr, 4, 4), boundary::kPointer);
  // The last two pointers are the colour image and then the target, which the expected lines below
  // tell apart.
  EXPECT_EQ(boundary::BlendBoundaryToImage(&Record, nullptr, 4, 4, buf, buf, 0),
            boundary::kPointer);
  EXPECT_EQ(boundary::BlendBoundaryToImage(&Record, buf, 4, 4, buf, nullptr, 0),
            boundary::kPointer);
  EXPECT_EQ(boundary::BlendBoundaryToImage(&Record, buf, 4, 4, nullptr, buf, 0),
            boundary::kPointer);
  // Twelve lines: adjacent literals join into one string. The stretch and inverse helpers write
  // only their refusal, while the other two write their entry line before they look at the
  // pointers. With both pointers null, the mask is the one reported.
  const std::vector<std::string> expect = {
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnStretchROIMaskToROIBuffer , Null Pointer : "
      "pScaledROIMaskBuffer",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnInverseMask , Null Pointer : mask",
      "FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask() entry",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask , Null Pointer : pMaskBuffer",
      "FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask() entry",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask , Null Pointer : "
      "p_binary_alpha_image",
      "FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage() entry",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage , Null Pointer : pMaskBuffer",
      "FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage() entry",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage , Null Pointer : pTargetBuffer",
      "FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage() entry",
      "[Assert]FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage , Null Pointer : "
      "pBoundaryColorImage",
  };
  EXPECT_EQ(g_lines, expect);
}

TEST(SelectionBoundary, ImageWorkLogsEntryAndEndOfItsSteps) {
  g_lines.clear();
  const Scene s = {8, 8, 8, 8, false, false, 0, 0};
  const auto viewer = MakeViewer(s);
  const uint8_t black[4] = {0, 0, 0, 0xFF};
  const auto colors = tztest::ReferenceColorImage(8, 8, false, black);
  std::vector<uint8_t> target(8 * 8 * 4);
  boundary::PaintBoundaryFromViewer(&Record, viewer.data(), 8, 8, 8, 8, false, target.data(), 256,
                                    colors.data(), 0);
  // Scaling adds no line of its own; only the map and the blend report, each with an entry and an
  // end.
  const std::vector<std::string> expect = {
      "FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask() entry",
      "FUNCTION : CGDIDrawHelper::m_fnProduceDotMapFromMask() end",
      "FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage() entry",
      "FUNCTION : CGDIDrawHelper::m_fnBlendBoundaryToImage() end",
  };
  EXPECT_EQ(g_lines, expect);
}

TEST(SelectionBoundary, WithoutTargetNothingIsPainted) {
  const Scene s = {8, 8, 8, 8, false, false, 0, 0};
  const auto viewer = MakeViewer(s);
  // The null target decides the outcome even though the colour image is null and the size is 0 as
  // well.
  EXPECT_EQ(boundary::PaintBoundaryFromViewer(nullptr, viewer.data(), 8, 8, 8, 8, false, nullptr, 0,
                                              nullptr, 0),
            boundary::PaintOutcome::NoTarget);
}

TEST(SelectionBoundary, RowsOfTheIntersectionMustBePresent) {
  std::vector<uint8_t> row(16, 1);
  // All ten entries share one row of bytes, as only the pointers matter here. Each case copies the
  // table before it clears entries.
  std::vector<const uint8_t*> rows(10, row.data());
  struct {
    Roi inter;
    std::vector<int> nullRows;
    bool present;
  } cases[] = {
      {{0, 0, 16, 10, 0}, {}, true},
      {{0, 0, 16, 10, 0}, {9}, false},
      {{0, 2, 16, 5, 0}, {2}, false},
      {{0, 2, 16, 5, 0}, {6}, false},
      {{0, 2, 16, 5, 0}, {0, 1, 7, 8, 9}, true},  // only rows 2 to 6 are copied
      {{4, 0, 0, 10, 0}, {0, 3, 9}, true},        // no width: no row is copied
      {{0, 5, 16, 0, 0}, {5}, true},              // no height
  };
  for (const auto& c : cases) {
    std::vector<const uint8_t*> table = rows;
    for (int r : c.nullRows) table[r] = nullptr;
    EXPECT_EQ(boundary::IntersectedRowsPresent(table.data(), c.inter), c.present)
        << c.inter.nY << "+" << c.inter.nHeight;
  }
}

// The viewer buffer's byte count must fit int32; the sides alone decide.
TEST(SelectionBoundary, ViewerBufferFitsUpToInt32) {
  // The limit is w * h <= 2147483647. 2 x 1073741823 gives 2147483646 and fits, one more row gives
  // 2147483648 and does not. The product must be formed in 64 bits, or 65536 x 32768 would wrap.
  struct {
    int32_t w, h;
    bool fits;
  } cases[] = {
      {0, 0, true},          {1, INT32_MAX, true},   {INT32_MAX, 1, true},
      {2, 1073741823, true}, {2, 1073741824, false}, {65536, 32767, true},
      {65536, 32768, false}, {46340, 46341, true},   {46341, 46341, false},
      {50000, 50000, false}, {40000, 40000, true},   {INT32_MAX, INT32_MAX, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boundary::ViewerBufferFits(c.w, c.h), c.fits) << c.w << " x " << c.h;
}

// The allocator in force refuses every block.
struct NoMemory {
  // Refuses but counts, so a test can tell a refused request from none at all.
  static void* Malloc(size_t) {
    ++calls;
    return nullptr;
  }
  static void* Calloc(size_t, size_t) {
    ++calls;
    return nullptr;
  }
  static void* Realloc(void*, size_t) {
    ++calls;
    return nullptr;
  }
  static void Free(void*) {}
  static inline int calls = 0;
  static constexpr MemoryFunctionTable kTable = {&Malloc, &Calloc, &Realloc, &Free};
};

class WithoutMemory : public ::testing::Test {
 protected:
  // Puts the refusing table in force and keeps the one it replaces. TearDown must put it back, or
  // every later test in the process would run without memory.
  void SetUp() override {
    NoMemory::calls = 0;
    previous_ = SetMemoryFunctionTableForTesting(&NoMemory::kTable);
  }
  void TearDown() override { SetMemoryFunctionTableForTesting(previous_); }
  const MemoryFunctionTable* previous_ = nullptr;
};

// A scaling that has pixels on both sides but no work buffer fails, with the
// destination cleared; without pixels there is nothing to scale and nothing
// is asked of the allocator.
TEST_F(WithoutMemory, ScalingWithoutWorkBufferFails) {
  // The 0xEE fill makes the clearing visible. The destination size (8, 7) comes before the source
  // size (6, 5) in the call.
  std::vector<uint8_t> source(6 * 5, 255), scaled(8 * 7, 0xEE);
  EXPECT_EQ(boundary::StretchRoiMaskToRoiBuffer(&Record, source.data(), scaled.data(), 8, 7, 6, 5),
            boundary::kFail);
  EXPECT_GE(NoMemory::calls, 1);
  EXPECT_EQ(scaled, std::vector<uint8_t>(scaled.size(), 0));
  NoMemory::calls = 0;
  // The first call left zeros, so the buffer is filled again; otherwise the last check would pass
  // even if nothing were cleared.
  std::fill(scaled.begin(), scaled.end(), 0xEE);
  EXPECT_EQ(boundary::StretchRoiMaskToRoiBuffer(&Record, source.data(), scaled.data(), 8, 7, 0, 5),
            boundary::kOk);
  EXPECT_EQ(NoMemory::calls, 0);
  EXPECT_EQ(scaled, std::vector<uint8_t>(scaled.size(), 0));
}

TEST_F(WithoutMemory, ImageWorkWithoutWorkBufferLeavesTheTarget) {
  g_lines.clear();
  const Scene s = {8, 8, 8, 8, false, false, 0, 0};
  const auto viewer = MakeViewer(s);
  const uint8_t black[4] = {0, 0, 0, 0xFF};
  const auto colors = tztest::ReferenceColorImage(8, 8, false, black);
  std::vector<uint8_t> target(8 * 8 * 4, 0x6A);
  EXPECT_EQ(boundary::PaintBoundaryFromViewer(&Record, viewer.data(), 8, 8, 8, 8, false,
                                              target.data(), 256, colors.data(), 0),
            boundary::PaintOutcome::NoWorkBuffer);
  EXPECT_EQ(target, std::vector<uint8_t>(target.size(), 0x6A));
  // No line means that the work stopped before the map step, which logs its entry first.
  EXPECT_TRUE(g_lines.empty());
}

}  // namespace
