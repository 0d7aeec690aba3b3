#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "frame/dispatch.h"
#include "frame/memory.h"
#include "placed_region.h"
#include "pointops/erode.h"
#include "tz_test_builds.h"

namespace {

using tztest::ByteSource;
using tztest::PlacedRegion;

const std::array<Erode_U8_Fn, tz::kBuildCount> kErode = TZ_EACH_BUILD_OF(Erode_U8);

struct Mask {
  int width, height;
  ImagePoint anchor;
  std::vector<uint8_t> bytes;
  ImageSize size() const { return {width, height}; }
};

Mask Cross3() { return {3, 3, {1, 1}, {0, 1, 0, 1, 1, 1, 0, 1, 0}}; }

// A mask of the given shape with a scattered pattern of set bytes (some 1,
// some 255), the anchor always among them.
Mask Scattered(int w, int h, ImagePoint anchor, uint32_t seed) {
  Mask m{w, h, anchor, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
  ByteSource bytes(seed);
  for (auto& b : m.bytes) b = bytes(0, 2) == 0 ? 0 : (bytes(0, 1) ? 1 : 255);
  m.bytes[static_cast<size_t>(anchor.y) * w + anchor.x] = 1;
  return m;
}

// The plain definition: the minimum of the source pixels under the set mask
// elements, the anchor on the destination pixel.
uint8_t PlainErode(const uint8_t* src, ptrdiff_t step, int x, int y, const Mask& m) {
  uint8_t v = 255;
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i)
      if (m.bytes[static_cast<size_t>(j) * m.width + i])
        v = std::min(v, src[(y - m.anchor.y + j) * step + (x - m.anchor.x + i)]);
  return v;
}

// A destination of `height` rows `step` apart with canaries around and
// between the rows.
struct Destination {
  Destination(int width, int height, int step, int offset)
      : width(width),
        height(height),
        step(step),
        buf(static_cast<size_t>(height) * step + 16, 64, 0xC3),
        first(buf.data() + offset) {}
  uint8_t* row(int r) { return first + static_cast<ptrdiff_t>(r) * step; }
  // Every byte outside the region still holds the canary.
  bool OnlyRegionWritten() {
    for (size_t i = 0; i < buf.size(); ++i) {
      const ptrdiff_t d = buf.data() + i - first;
      const bool inRegion = d >= 0 && d / step < height && d % step < width;
      if (!inRegion && buf.data()[i] != 0xC3) return false;
    }
    return buf.Intact();
  }
  bool Untouched() {
    for (size_t i = 0; i < buf.size(); ++i)
      if (buf.data()[i] != 0xC3) return false;
    return buf.Intact();
  }
  int width, height, step;
  tztest::Guarded buf;
  uint8_t* first;
};

// Every build against the plain definition, for a mask over widths 1 to 70
// and a few wider rows, heights 1 to 4 and every destination offset modulo
// 16; the source's readable window (width + mask width - 1 columns, height +
// mask height - 1 rows) ends at a guard page and is surrounded by 0 bytes,
// which a read outside it would bring into some minimum.
void CheckAgainstDefinition(const Mask& m, std::vector<int> widths, std::vector<int> heights) {
  ByteSource bytes(static_cast<uint32_t>(m.width * 131 + m.height));
  for (int width : widths)
    for (int height : heights)
      for (int extra : {0, 16 - (width + m.width - 1) % 16}) {
        const int windowWidth = width + m.width - 1, windowHeight = height + m.height - 1;
        const int srcStep = windowWidth + extra;
        PlacedRegion window(windowWidth, windowHeight, srcStep);
        for (int dstOffset = 0; dstOffset < 16; ++dstOffset) {
          // A source window that shares the destination's alignment (the
          // aligned-load body when the step allows it) or not.
          const int srcOffset = dstOffset % 2 ? dstOffset : (dstOffset * 7 + 5) % 16;
          window.Place(srcOffset, 0);
          for (int r = 0; r < windowHeight; ++r)
            for (int c = 0; c < windowWidth; ++c) window.row(r)[c] = bytes(1, 255);
          const uint8_t* pSrc = window.row(m.anchor.y) + m.anchor.x;
          for (int b : tztest::SupportedBuilds()) {
            Destination dst(width, height, width + 5, dstOffset);
            const PrimStatus st = kErode[b](pSrc, srcStep, dst.first, dst.step, {width, height},
                                            m.bytes.data(), m.size(), m.anchor);
            ASSERT_EQ(st, StatusOk);
            for (int y = 0; y < height; ++y)
              for (int x = 0; x < width; ++x)
                ASSERT_EQ(dst.row(y)[x], PlainErode(pSrc, srcStep, x, y, m))
                    << tztest::BuildName(b) << " mask " << m.width << "x" << m.height << " anchor "
                    << m.anchor.x << "," << m.anchor.y << " w" << width << " h" << height << " dst+"
                    << dstOffset << " step" << srcStep << " at " << x << "," << y;
            ASSERT_TRUE(dst.OnlyRegionWritten()) << tztest::BuildName(b) << " w" << width;
          }
        }
      }
}

std::vector<int> Widths1To70() {
  std::vector<int> w;
  for (int i = 1; i <= 70; ++i) w.push_back(i);
  for (int i : {77, 100, 129}) w.push_back(i);
  return w;
}

TEST(Erode, CrossMatchesDefinitionInEveryBuild) {
  CheckAgainstDefinition(Cross3(), Widths1To70(), {1, 2, 3, 4});
}

TEST(Erode, MasksOfManyShapesMatchDefinitionInEveryBuild) {
  const Mask masks[] = {
      {1, 1, {0, 0}, {9}},          Scattered(5, 1, {4, 0}, 1), Scattered(1, 5, {0, 0}, 2),
      Scattered(4, 8, {0, 7}, 3),    // 32 elements: the largest stack mask
      Scattered(11, 3, {10, 1}, 4),  // 33 elements: the heap mask
      Scattered(16, 2, {7, 1}, 5),   // exactly one group of sixteen columns
      Scattered(17, 1, {16, 0}, 6),  // a second group
      Scattered(35, 2, {3, 0}, 7),   // three groups
      Scattered(13, 6, {6, 5}, 8),   // over 64 elements in one partial group
  };
  for (const Mask& m : masks) CheckAgainstDefinition(m, Widths1To70(), {1, 3});
}

// ---------------------------------------------------------------------------
// Argument checks.

TEST(Erode, ChecksArgumentsInOrderAndWritesNothing) {
  const Mask cross = Cross3();
  const uint8_t zeroMask[9] = {};
  uint8_t src[64 * 8] = {};
  struct Case {
    const char* what;
    bool nullSrc, nullDst, nullMask;
    int32_t srcStep, dstStep;
    ImageSize roi;
    const uint8_t* mask;  // null: the cross
    ImageSize maskSize;
    ImagePoint anchor;
    PrimStatus expected;
  } cases[] = {
      {"null source first",
       true,
       false,
       false,
       0,
       0,
       {0, 0},
       nullptr,
       {0, 0},
       {-1, -1},
       StatusNullPointer},
      {"null destination",
       false,
       true,
       false,
       -1,
       20,
       {0, 5},
       nullptr,
       {3, 3},
       {1, 1},
       StatusNullPointer},
      {"null mask", false, false, true, 0, 0, {0, 0}, nullptr, {3, 3}, {1, 1}, StatusNullPointer},
      {"step before size",
       false,
       false,
       false,
       0,
       20,
       {0, 0},
       nullptr,
       {0, 0},
       {9, 9},
       StatusBadStep},
      {"destination step",
       false,
       false,
       false,
       20,
       -5,
       {-1, 1},
       nullptr,
       {3, 3},
       {1, 1},
       StatusBadStep},
      {"size before mask size",
       false,
       false,
       false,
       20,
       20,
       {5, 0},
       nullptr,
       {0, 3},
       {9, 9},
       StatusBadSize},
      {"negative width",
       false,
       false,
       false,
       20,
       20,
       {-5, 2},
       nullptr,
       {3, 3},
       {1, 1},
       StatusBadSize},
      {"mask size before zero mask",
       false,
       false,
       false,
       20,
       20,
       {5, 2},
       zeroMask,
       {3, 0},
       {9, 9},
       StatusBadMaskSize},
      {"zero mask before anchor",
       false,
       false,
       false,
       1,
       1,
       {5, 2},
       zeroMask,
       {3, 3},
       {3, 3},
       StatusZeroMask},
      {"anchor before step size",
       false,
       false,
       false,
       1,
       1,
       {5, 2},
       nullptr,
       {3, 3},
       {3, 1},
       StatusBadAnchor},
      {"negative anchor",
       false,
       false,
       false,
       20,
       20,
       {5, 2},
       nullptr,
       {3, 3},
       {1, -1},
       StatusBadAnchor},
      {"anchor below height",
       false,
       false,
       false,
       20,
       20,
       {5, 2},
       nullptr,
       {3, 3},
       {1, 3},
       StatusBadAnchor},
      {"source step one short",
       false,
       false,
       false,
       6,
       1,
       {5, 2},
       nullptr,
       {3, 3},
       {1, 1},
       StatusStepTooSmall},
      {"destination step one short",
       false,
       false,
       false,
       7,
       4,
       {5, 2},
       nullptr,
       {3, 3},
       {1, 1},
       StatusStepTooSmall},
      {"step sum does not wrap",
       false,
       false,
       false,
       INT32_MAX,
       5,
       {INT32_MAX, 2},
       nullptr,
       {3, 3},
       {1, 1},
       StatusStepTooSmall},
      {"smallest steps accepted",
       false,
       false,
       false,
       7,
       5,
       {5, 2},
       nullptr,
       {3, 3},
       {1, 1},
       StatusOk},
  };
  for (int b : tztest::SupportedBuilds())
    for (const Case& c : cases) {
      Destination dst(8, 2, 8, 0);
      const PrimStatus st =
          kErode[b](c.nullSrc ? nullptr : src + 64 + 1, c.srcStep, c.nullDst ? nullptr : dst.first,
                    c.dstStep, c.roi, c.nullMask ? nullptr : (c.mask ? c.mask : cross.bytes.data()),
                    c.maskSize, c.anchor);
      EXPECT_EQ(st, c.expected) << tztest::BuildName(b) << ": " << c.what;
      if (c.expected != StatusOk) {
        EXPECT_TRUE(dst.Untouched()) << tztest::BuildName(b) << ": " << c.what;
      }
    }
}

// Equal pointers and equal steps go to the in-place driver before any check,
// and it gives the statuses the ordinary checks would.
TEST(Erode, InPlaceCallChecksTheSameWay) {
  const Mask cross = Cross3();
  const uint8_t zeroMask[9] = {};
  struct Case {
    const char* what;
    bool nullImage, nullMask;
    int32_t step;
    ImageSize roi;
    const uint8_t* mask;
    ImageSize maskSize;
    ImagePoint anchor;
    PrimStatus expected;
  } cases[] = {
      {"null image", true, false, 0, {0, 0}, nullptr, {0, 0}, {-1, -1}, StatusNullPointer},
      {"null mask", false, true, -3, {0, 0}, nullptr, {3, 3}, {1, 1}, StatusNullPointer},
      {"step before size", false, false, 0, {0, 0}, nullptr, {0, 0}, {9, 9}, StatusBadStep},
      {"size", false, false, 20, {0, 4}, nullptr, {0, 3}, {1, 1}, StatusBadSize},
      {"mask size", false, false, 20, {5, 4}, zeroMask, {3, -1}, {1, 1}, StatusBadMaskSize},
      {"zero mask", false, false, 1, {5, 4}, zeroMask, {3, 3}, {5, 5}, StatusZeroMask},
      {"anchor", false, false, 1, {5, 4}, nullptr, {3, 3}, {1, 3}, StatusBadAnchor},
      {"step one short", false, false, 6, {5, 4}, nullptr, {3, 3}, {1, 1}, StatusStepTooSmall},
      {"step sum does not wrap",
       false,
       false,
       INT32_MAX,
       {INT32_MAX, 4},
       nullptr,
       {3, 3},
       {1, 1},
       StatusStepTooSmall},
      {"smallest step accepted", false, false, 7, {5, 4}, nullptr, {3, 3}, {1, 1}, StatusOk},
  };
  for (int b : tztest::SupportedBuilds())
    for (const Case& c : cases) {
      std::vector<uint8_t> image(7 * 8, 200), before;
      before = image;
      uint8_t* p = c.nullImage ? nullptr : image.data() + 7 + 1;
      const uint8_t* mask = c.nullMask ? nullptr : (c.mask ? c.mask : cross.bytes.data());
      EXPECT_EQ(kErode[b](p, c.step, p, c.step, c.roi, mask, c.maskSize, c.anchor), c.expected)
          << tztest::BuildName(b) << ": " << c.what;
      if (c.expected != StatusOk) {
        EXPECT_EQ(image, before) << c.what;
      }
    }
}

// ---------------------------------------------------------------------------
// In place.

// The image after an in-place call equals the ordinary result on a copy;
// nothing outside the region (rows above and below it, columns beside it)
// changes.
TEST(Erode, InPlaceEqualsOrdinaryPathOnCopy) {
  const Mask masks[] = {
      Cross3(),
      Scattered(3, 7, {1, 5}, 21),    // tall mask: anchor.y + 1 above short heights
      Scattered(6, 4, {2, 0}, 22),    // a ring of one row
      Scattered(2, 9, {1, 8}, 23),    // anchor on the last row
      Scattered(12, 3, {11, 2}, 24),  // heap mask
  };
  ByteSource bytes(25);
  for (const Mask& m : masks)
    for (int width : {1, 5, 16, 46, 47, 50, 90})
      for (int height : {1, 2, 3, 5, 9, 12})
        for (int b : tztest::SupportedBuilds()) {
          const int step = width + m.width - 1 + (width % 3) * 7;
          const int rows = height + m.height - 1;
          std::vector<uint8_t> image(static_cast<size_t>(rows) * step + 32);
          for (auto& v : image) v = bytes(0, 255);
          const std::vector<uint8_t> copy = image;
          const ptrdiff_t first = m.anchor.y * step + m.anchor.x + 16;
          std::vector<uint8_t> expected = image;
          ASSERT_EQ(kErode[b](copy.data() + first, step, expected.data() + first, step,
                              {width, height}, m.bytes.data(), m.size(), m.anchor),
                    StatusOk);
          uint8_t* p = image.data() + first;
          ASSERT_EQ(
              kErode[b](p, step, p, step, {width, height}, m.bytes.data(), m.size(), m.anchor),
              StatusOk);
          ASSERT_EQ(image, expected) << tztest::BuildName(b) << " mask " << m.width << "x"
                                     << m.height << " w" << width << " h" << height;
        }
}

// ---------------------------------------------------------------------------
// Scratch memory.

struct CountingMemory {
  static inline int allocations = 0, frees = 0, failAt = -1, calls = 0;
  static inline std::vector<size_t> requests;
  static void* Malloc(size_t n) {
    requests.push_back(n);
    if (calls++ == failAt) return nullptr;
    ++allocations;
    return std::malloc(n);
  }
  static void Free(void* p) {
    if (p) ++frees;
    std::free(p);
  }
  static constexpr MemoryFunctionTable kTable = {&Malloc, &std::calloc, &std::realloc, &Free};
};

class ErodeMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingMemory::allocations = CountingMemory::frees = CountingMemory::calls = 0;
    CountingMemory::failAt = -1;
    CountingMemory::requests.clear();
    previous_ = SetMemoryFunctionTableForTesting(&CountingMemory::kTable);
  }
  void TearDown() override { SetMemoryFunctionTableForTesting(previous_); }
  const MemoryFunctionTable* previous_ = nullptr;
};

// Up to 32 elements the expanded mask lives on the stack; 33 take a block of
// 33 x 16 bytes from the work allocator, released before the call returns.
TEST_F(ErodeMemory, StackMaskUpTo32ElementsHeapBeyond) {
  std::vector<uint8_t> src(64 * 16, 9), dst(64 * 16, 0);
  const Mask stack = Scattered(4, 8, {0, 0}, 31), heap = Scattered(3, 11, {0, 0}, 32);
  for (int b : tztest::SupportedBuilds()) {
    CountingMemory::requests.clear();
    ASSERT_EQ(kErode[b](src.data(), 64, dst.data(), 64, {20, 3}, stack.bytes.data(), stack.size(),
                        stack.anchor),
              StatusOk);
    EXPECT_TRUE(CountingMemory::requests.empty()) << tztest::BuildName(b);
    ASSERT_EQ(kErode[b](src.data(), 64, dst.data(), 64, {20, 3}, heap.bytes.data(), heap.size(),
                        heap.anchor),
              StatusOk);
    ASSERT_EQ(CountingMemory::requests.size(), 1u);
    EXPECT_EQ(CountingMemory::requests[0], 33u * 16 + 72) << tztest::BuildName(b);
  }
  EXPECT_EQ(CountingMemory::allocations, CountingMemory::frees);
}

// A failing allocation gives StatusNoMemory, writes nothing and leaks
// nothing: the heap mask of the ordinary path, the ring of the in-place path
// (its only block with a small mask), or either block of an in-place call
// with a heap mask.
TEST_F(ErodeMemory, FailedAllocationWritesNothingAndLeaksNothing) {
  const Mask small = Cross3(), heap = Scattered(3, 11, {1, 5}, 41);
  struct Case {
    const Mask* mask;
    bool inPlace;
    int failAt;
  } cases[] = {{&heap, false, 0}, {&small, true, 0}, {&heap, true, 0}, {&heap, true, 1}};
  ByteSource bytes(42);
  for (int b : tztest::SupportedBuilds())
    for (const Case& c : cases) {
      std::vector<uint8_t> image(40 * 30), other(40 * 30, 0x3C);
      for (auto& v : image) v = bytes(0, 255);
      const std::vector<uint8_t> imageBefore = image, otherBefore = other;
      CountingMemory::allocations = CountingMemory::frees = CountingMemory::calls = 0;
      CountingMemory::failAt = c.failAt;
      const ptrdiff_t first = 40 * c.mask->anchor.y + c.mask->anchor.x;
      uint8_t* dst = c.inPlace ? image.data() + first : other.data() + first;
      EXPECT_EQ(kErode[b](image.data() + first, 40, dst, 40, {20, 12}, c.mask->bytes.data(),
                          c.mask->size(), c.mask->anchor),
                StatusNoMemory)
          << tztest::BuildName(b) << " in place " << c.inPlace << " failing call " << c.failAt;
      EXPECT_EQ(image, imageBefore);
      EXPECT_EQ(other, otherBefore);
      EXPECT_EQ(CountingMemory::allocations, CountingMemory::frees);
      EXPECT_EQ(CountingMemory::calls, c.failAt + 1);
    }
}

// A ring of 2^31 bytes or more is not asked for: a 2^30-pixel-wide region
// of three rows needs three slots, and the call ends before reading a pixel.
TEST_F(ErodeMemory, RingOf2GiBOrMoreIsNotAskedFor) {
  const uint8_t column[3] = {1, 1, 1};
  uint8_t image[4] = {};
  for (int b : tztest::SupportedBuilds()) {
    EXPECT_EQ(kErode[b](image, INT32_MAX, image, INT32_MAX, {1 << 30, 3}, column, {1, 3}, {0, 2}),
              StatusNoMemory);
    EXPECT_TRUE(CountingMemory::requests.empty());
  }
}

// ---------------------------------------------------------------------------
// Worked cases.

// A 0/255 map eroded as the boundary pipeline does it: source and
// destination one pixel in from the corner, the region two pixels smaller
// than the map, steps equal to the map width.
PrimStatus PipelineErode(int b, const std::vector<uint8_t>& map, std::vector<uint8_t>& out, int w,
                         int h) {
  const Mask cross = Cross3();
  return kErode[b](map.data() + w + 1, w, out.data() + w + 1, w, {w - 2, h - 2}, cross.bytes.data(),
                   cross.size(), cross.anchor);
}

TEST(Erode, PipelineCrossKeepsPixelsWhoseFourNeighboursAreSet) {
  const int w = 23, h = 11;
  ByteSource bytes(51);
  std::vector<uint8_t> map(static_cast<size_t>(w) * h);
  for (auto& v : map) v = bytes(0, 3) ? 255 : 0;
  for (int b : tztest::SupportedBuilds()) {
    std::vector<uint8_t> out(map.size(), 0x11);
    ASSERT_EQ(PipelineErode(b, map, out, w, h), StatusOk);
    if (b == tztest::kBase) {
      // The public dispatcher runs the baseline build.
      const Mask cross = Cross3();
      std::vector<uint8_t> viaDispatcher(map.size(), 0x11);
      ASSERT_EQ(Erode_U8(map.data() + w + 1, w, viaDispatcher.data() + w + 1, w, {w - 2, h - 2},
                         cross.bytes.data(), cross.size(), cross.anchor),
                StatusOk);
      EXPECT_EQ(viaDispatcher, out);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        auto at = [&](int xx, int yy) { return map[static_cast<size_t>(yy) * w + xx] == 255; };
        const uint8_t expected =
            frame ? 0x11
                  : (at(x, y) && at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1) ? 255
                                                                                              : 0);
        ASSERT_EQ(out[static_cast<size_t>(y) * w + x], expected)
            << tztest::BuildName(b) << " " << x << "," << y;
      }
  }
}

TEST(Erode, PipelineMapNarrowerThanThreeIsBadSize) {
  for (int b : tztest::SupportedBuilds())
    for (auto [w, h] : {std::pair{2, 8}, std::pair{8, 2}, std::pair{1, 1}}) {
      std::vector<uint8_t> map(64, 255), out(64, 0x11);
      EXPECT_EQ(PipelineErode(b, map, out, w, h), StatusBadSize);
      EXPECT_EQ(out, std::vector<uint8_t>(64, 0x11));
    }
}

// The 5x5 square XOR its erosion under the cross is its 16-pixel ring, as
// the boundary pipeline combines them (the map XORed into the eroded buffer).
TEST(Erode, CrossOnSquareLeavesRing) {
  const std::array<XorInPlace_U8_Fn, tz::kBuildCount> xorInPlace = TZ_EACH_BUILD_OF(XorInPlace_U8);
  const int w = 9, h = 9;
  std::vector<uint8_t> map(w * h, 0);
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 7; ++x) map[y * w + x] = 255;
  for (int b : tztest::SupportedBuilds()) {
    std::vector<uint8_t> out(map.size(), 0);
    ASSERT_EQ(PipelineErode(b, map, out, w, h), StatusOk);
    ASSERT_EQ(xorInPlace[b](map.data(), w, out.data(), w, {w, h}), StatusOk);
    int ring = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t boundary = out[y * w + x];
        const bool onRing =
            x >= 2 && x <= 6 && y >= 2 && y <= 6 && (x == 2 || x == 6 || y == 2 || y == 6);
        EXPECT_EQ(boundary, onRing ? 255 : 0) << x << "," << y;
        ring += boundary == 255;
      }
    EXPECT_EQ(ring, 16) << tztest::BuildName(b);
  }
}

TEST(Erode, MaskValuesAndAnchorOnlyMask) {
  ByteSource bytes(61);
  std::vector<uint8_t> src(40 * 10);
  for (auto& v : src) v = bytes(0, 255);
  for (int b : tztest::SupportedBuilds()) {
    // Set bytes 1 and 255 act alike.
    const uint8_t ones[] = {1, 0, 1, 1, 0, 1}, full[] = {255, 0, 255, 255, 0, 255};
    std::vector<uint8_t> a(40 * 10, 0), c(40 * 10, 0);
    ASSERT_EQ(kErode[b](src.data() + 40, 40, a.data(), 40, {30, 5}, ones, {3, 2}, {0, 1}),
              StatusOk);
    ASSERT_EQ(kErode[b](src.data() + 40, 40, c.data(), 40, {30, 5}, full, {3, 2}, {0, 1}),
              StatusOk);
    EXPECT_EQ(a, c);
    // Only the anchor set: the region is copied.
    const uint8_t anchorOnly[] = {0, 0, 0, 0, 0, 0, 0, 7, 0};
    std::vector<uint8_t> d(40 * 10, 0);
    ASSERT_EQ(kErode[b](src.data() + 81, 40, d.data(), 40, {30, 5}, anchorOnly, {3, 3}, {1, 2}),
              StatusOk);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(d[y * 40 + x], src[81 + y * 40 + x]);
  }
}

// Anchor (0, 0) looks only right and down; the far corner only left and up.
TEST(Erode, CornerAnchorsReadOnlyTheirSide) {
  const uint8_t square[4] = {1, 1, 1, 1};
  for (int b : tztest::SupportedBuilds()) {
    // A 4x4 image ending at a guard page, the region its middle 2x2.
    PlacedRegion image(4, 4, 4);
    image.Place(0, 0);
    for (int r = 0; r < 4; ++r) std::memset(image.row(r), 200, 4);
    image.row(3)[3] = 50;
    uint8_t out[4] = {};
    ASSERT_EQ(kErode[b](image.row(1) + 1, 4, out, 2, {2, 2}, square, {2, 2}, {0, 0}), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{200, 200, 200, 50}));
    ASSERT_EQ(kErode[b](image.row(1) + 1, 4, out, 2, {2, 2}, square, {2, 2}, {1, 1}), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{200, 200, 200, 200}));
    ASSERT_EQ(kErode[b](image.row(1) + 1, 4, out, 2, {2, 2}, square, {2, 2}, {2, 1}),
              StatusBadAnchor);
  }
}

// The two AVX builds share one row kernel; the others have their own.
TEST(Erode, AvxBuildsShareOneRowKernel) {
  const std::array<decltype(&tz_base::ErodeRow_U8), tz::kBuildCount> rows =
      TZ_EACH_BUILD_OF(ErodeRow_U8);
  EXPECT_EQ(rows[tztest::kAvx2], rows[tztest::kAvx]);
  for (int a = 0; a < tztest::kAvx; ++a)
    for (int b = a + 1; b <= tztest::kAvx; ++b) EXPECT_NE(rows[a], rows[b]) << a << " " << b;
}

}  // namespace
