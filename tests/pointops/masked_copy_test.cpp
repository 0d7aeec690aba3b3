#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canary_region.h"
#include "frame/dispatch.h"
#include "placed_region.h"
#include "tz_guard_page.h"
#include "pointops/masked_copy.h"
#include "tz_test_builds.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace {

using tztest::BuildName;
using tztest::BuildSupported;
using CopyMaskedFn = PrimStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, ImageSize,
                                    const uint8_t*, int32_t);
using RowFn = void (*)(const void*, void*, uint32_t, const uint8_t*);

// The three distinct entries and the builds whose processor they need.
struct Entry {
  int build;
  CopyMaskedFn fn;
};
const Entry kEntries[] = {{tztest::kBase, &tz_base::CopyMasked_U8_4ch},
                          {tztest::kSsse3, &tz_ssse3::CopyMasked_U8_4ch},
                          {tztest::kAvx, &tz_avx::CopyMasked_U8_4ch}};

// Plain reference: a selected pixel takes the source's four bytes.
void ReferenceCopyMasked(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                         int32_t width, int32_t height, const uint8_t* mask, ptrdiff_t maskStep) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (mask[y * maskStep + x] != 0)
        for (int k = 0; k < 4; ++k) dst[y * dstStep + 4 * x + k] = src[y * srcStep + 4 * x + k];
}

// Mask bytes worth testing: mostly 0 with runs, and 1, 127, 128, 255.
void FillMask(std::mt19937& rng, uint8_t* m, size_t n, int density) {
  static const uint8_t kSet[] = {1, 127, 128, 255, 0x80, 0x7F};
  for (size_t i = 0; i < n; ++i) {
    const int r = static_cast<int>(rng() % 100);
    m[i] = r < density ? kSet[rng() % 6] : 0;
  }
}

TEST(CopyMasked, ChecksPointersThenWidthThenHeightAndWritesNothing) {
  struct Case {
    bool srcNull, dstNull, maskNull;
    int32_t width, height;
    PrimStatus expected;
  };
  const Case cases[] = {
      {true, true, true, 0, 0, StatusNullPointer},  // every argument wrong: the source decides
      {true, false, false, 5, 5, StatusNullPointer},
      {false, true, true, -1, 0, StatusNullPointer},
      {false, false, true, 0, 0, StatusNullPointer},  // only the mask null
      {false, false, false, 0, 0, StatusBadSize},
      {false, false, false, 0, 3, StatusBadSize},
      {false, false, false, 3, 0, StatusBadSize},
      {false, false, false, INT32_MIN, -1, StatusBadSize},
  };
  std::vector<uint8_t> src(256, 0x11), mask(64, 0xFF);
  for (const Entry& e : kEntries) {
    if (!BuildSupported(e.build)) continue;
    for (const Case& c : cases) {
      tzcanary::Region r(64, 2, 64, 0);
      const PrimStatus st =
          e.fn(c.srcNull ? nullptr : src.data(), 64, c.dstNull ? nullptr : r.first(), 64,
               {c.width, c.height}, c.maskNull ? nullptr : mask.data(), 16);
      EXPECT_EQ(st, c.expected) << BuildName(e.build);
      EXPECT_TRUE(r.Same()) << BuildName(e.build);
    }
  }
}

// Widths 1 to 70 at every destination offset, heights 1 to 4, steps beyond
// the row (the source 48 bytes longer, as the boundary colour image is);
// source and mask rows end against an unreadable page.
TEST(CopyMasked, EveryEntryCopiesExactlyTheSelectedPixels) {
  std::mt19937 rng(77);
  for (int32_t w = 1; w <= 70; ++w)
    for (int off = 0; off < 16; ++off) {
      const int32_t h = 1 + (w + off) % 4;
      const int density = (w * 16 + off) % 5 == 0   ? 100
                          : (w * 16 + off) % 5 == 1 ? 0
                                                    : 3 + (off * 7) % 60;
      const int32_t dstStep = 4 * w + 4 * (off % 3), srcStep = 4 * w + 48 + off,
                    maskStep = w + (off % 4) * 5;
      tztest::PlacedRegion srcRegion(size_t(4 * w), h, srcStep), maskRegion(size_t(w), h, maskStep);
      uint8_t* src = srcRegion.Place(off * 3, 0xEE);
      uint8_t* mask = maskRegion.Place(off, 0xFF);  // poison would select: reads outside show
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t i = 0; i < 4 * w; ++i) src[y * srcStep + i] = uint8_t(rng());
        FillMask(rng, mask + y * maskStep, size_t(w), density);
      }
      for (const Entry& e : kEntries) {
        if (!BuildSupported(e.build)) continue;
        tzcanary::Region r(size_t(4 * w), h, dstStep, off, uint32_t(w * off));
        ASSERT_EQ(e.fn(src, srcStep, r.first(), dstStep, {w, h}, mask, maskStep), StatusOk);
        ReferenceCopyMasked(src, srcStep, r.twinFirst(), dstStep, w, h, mask, maskStep);
        ASSERT_TRUE(r.Same()) << BuildName(e.build) << " w=" << w << " h=" << h << " off=" << off
                              << " density=" << density << " diff at " << r.FirstDifference();
      }
    }
}

// Each of the three images walks upward on its own with a negative step;
// steps of 0 reuse one row.
TEST(CopyMasked, NegativeAndZeroStepsWalkEachImageOnItsOwn) {
  const int32_t w = 37, h = 4;
  struct Case {
    int32_t srcStep, dstStep, maskStep;
  };
  const Case cases[] = {
      {-200, 160, 40}, {200, -160, 40}, {200, 160, -40}, {-148, -148, -37}, {0, 160, 0}};
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    std::vector<uint8_t> src(1024), mask(256);
    for (auto& v : src) v = uint8_t(rng());
    FillMask(rng, mask.data(), mask.size(), 40);
    const uint8_t* s = src.data() + (c.srcStep < 0 ? 3 * -c.srcStep : 0);
    const uint8_t* m = mask.data() + (c.maskStep < 0 ? 3 * -c.maskStep : 0);
    for (const Entry& e : kEntries) {
      if (!BuildSupported(e.build)) continue;
      tzcanary::Region r(size_t(4 * w), h, c.dstStep, 4, 3);
      ASSERT_EQ(e.fn(s, c.srcStep, r.first(), c.dstStep, {w, h}, m, c.maskStep), StatusOk);
      ReferenceCopyMasked(s, c.srcStep, r.twinFirst(), c.dstStep, w, h, m, c.maskStep);
      EXPECT_TRUE(r.Same()) << BuildName(e.build) << " steps " << c.srcStep << "/" << c.dstStep
                            << "/" << c.maskStep;
    }
  }
}

// ------------------------------------------------------- masked row kernels

struct Member {
  std::string name;
  int pixel;
  bool copy;
  std::vector<std::pair<int, RowFn>> builds;
};

// Every member of the family list, in the builds the list gives it.
std::vector<Member> Members() {
  auto present = [](const std::array<RowFn, tz::kBuildCount>& fns) {
    std::vector<std::pair<int, RowFn>> v;
    for (int b = 0; b < tz::kBuildCount; ++b)
      if (fns[size_t(b)]) v.push_back({b, fns[size_t(b)]});
    return v;
  };
  std::vector<Member> members = {
#define TZ_ROW_MEMBER_(name, kind, pixel, blocks, builds) \
  {#name, pixel, std::string(#kind) == "Copy",            \
   present(TZ_TEST_BUILDS_OF(TZ_MASKED_ROW_BUILDS_##builds, name))},
      TZ_MASKED_ROW_MEMBERS(TZ_ROW_MEMBER_)
#undef TZ_ROW_MEMBER_
  };
  // The 8- and 24-bit members in every build, the others in the baseline alone.
  for (const Member& m : members)
    EXPECT_EQ(m.builds.size(), m.pixel == 1 || m.pixel == 3 ? size_t(tz::kBuildCount) : 1u)
        << m.name;
  return members;
}

// How many pattern bytes a set member reads.
int PatternBytes(int pixel) {
  return pixel == 1 ? 16 : pixel == 2 ? 8 : pixel == 4 ? 4 : pixel == 12 ? 24 : 48;
}

// Counts 0 to 70 at every destination offset, masks with no, all, some and
// scattered selections; source, mask and pattern end against an unreadable
// page, so a read past any of them faults.
#ifndef _WIN32
// A row of INT32_MAX pixels: the run skipping compares the pixels left with
// its step, so the last pixels are reached and copied and no position is
// formed past the width. The images are reserved address space; only the
// pages a test pixel lies on are ever written.
TEST(CopyMasked, WidestRowReachesItsLastPixels) {
  constexpr int32_t kWidth = INT32_MAX;
  const size_t maskBytes = size_t(kWidth), pixelBytes = size_t(kWidth) * 4;
  auto reserve = [](size_t n) {
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  };
  uint8_t* mask = reserve(maskBytes);
  uint8_t* src = reserve(pixelBytes);
  uint8_t* dst = reserve(pixelBytes);
  if (!mask || !src || !dst) {
    if (mask) munmap(mask, maskBytes);
    if (src) munmap(src, pixelBytes);
    GTEST_SKIP() << "no room for 18 GB of address space";
  }
  // Selected pixels in the last 16- and 64-pixel stretches and the very last.
  const int32_t selected[] = {kWidth - 130, kWidth - 70, kWidth - 33,
                              kWidth - 17,  kWidth - 5,  kWidth - 1};
  for (const Entry& e : kEntries) {
    if (!BuildSupported(e.build)) continue;
    for (int32_t x : selected) {
      mask[x] = 0x80;
      for (int k = 0; k < 4; ++k) src[4 * size_t(x) + k] = uint8_t(x + k + e.build);
    }
    ASSERT_EQ(e.fn(src, 0, dst, 0, {kWidth, 1}, mask, 0), StatusOk) << BuildName(e.build);
    for (int32_t x = kWidth - 140; x < kWidth; ++x) {
      const bool isSelected =
          std::find(std::begin(selected), std::end(selected), x) != std::end(selected);
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(dst[4 * size_t(x) + k], isSelected ? uint8_t(x + k + e.build) : 0)
            << BuildName(e.build) << " x=" << x;
    }
  }
  munmap(mask, maskBytes);
  munmap(src, pixelBytes);
  munmap(dst, pixelBytes);
}
#endif

TEST(MaskedRows, EveryMemberWritesExactlySelectedPixels) {
  std::mt19937 rng(11);
  for (const Member& m : Members()) {
    for (uint32_t n = 0; n <= 70; ++n) {
      const size_t bytes = size_t(n) * size_t(m.pixel);
      tztest::GuardPageBlock srcBlock(bytes + 16), maskBlock(n + 16),
          patBlock(size_t(PatternBytes(m.pixel)));
      uint8_t* src = srcBlock.data() + 16;  // each ends at its page
      uint8_t* mask = maskBlock.data() + 16;
      uint8_t* pat = patBlock.data();
      for (int off = 0; off < 16; ++off)
        for (int density : {0, 100, 50, 8}) {
          for (size_t i = 0; i < bytes; ++i) src[i] = uint8_t(rng());
          FillMask(rng, mask, n, density);
          for (int j = 0; j < PatternBytes(m.pixel); ++j)
            pat[j] = uint8_t(0x30 + (j % m.pixel) * 9);
          for (const auto& [build, fn] : m.builds) {
            if (!BuildSupported(build)) continue;
            tzcanary::Region r(bytes + 1, 1, 0, off, n * 16 + uint32_t(off));
            fn(m.copy ? static_cast<const void*>(src) : pat, r.first(), n, mask);
            for (uint32_t i = 0; i < n; ++i)
              if (mask[i])
                for (int k = 0; k < m.pixel; ++k)
                  r.twinFirst()[i * uint32_t(m.pixel) + uint32_t(k)] =
                      m.copy ? src[i * uint32_t(m.pixel) + uint32_t(k)] : pat[k];
            ASSERT_TRUE(r.Same()) << m.name << " " << BuildName(build) << " n=" << n
                                  << " off=" << off << " density=" << density << " diff at "
                                  << r.FirstDifference();
          }
        }
    }
  }
}

}  // namespace
