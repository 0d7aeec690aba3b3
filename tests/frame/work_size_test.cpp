/*
 * Checks the query that tells a caller how many bytes of work buffer a resize needs. Each test
 * takes one build's entry directly from the build list, past the dispatcher, and runs once per
 * build that SupportedBuilds returns. CasesTable covers refusals, ignored flags and fixed sizes;
 * the other two tests recompute the size from the buffer's layout, one for the ordinary path and
 * one for the separable path. The expected values are computed in 64 bits, so they cannot wrap
 * where the tested code might.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "frame/dispatch.h"
#include "resize/front/work_size.h"
#include "tz_test_builds.h"

namespace {

// A value that no case expects as a real size, so an output left alone can be told from one set to
// 0.
constexpr int32_t kCanary = 0x5A5A5A5A;

// One call and its outcome. A status of StatusNullPointer also makes the test pass a null size
// pointer, and `size` is then not compared.
struct WorkSizeCase {
  const char* what;
  ImageRect src, dst;
  int32_t channels;
  uint32_t interpolation;
  PrimStatus status;
  int32_t size;  // kCanary: nothing written
};

// An independent reading of the byte counts, written from the layout of the
// work buffer piece by piece (each piece rounded to its boundary).
int64_t Up(int64_t v, int64_t m) { return (v + m - 1) / m * m; }
// W and H are the destination's sides, S is the source width and n the channel count. The result
// leaves out the final 16 bytes, which the caller adds.
int64_t ReferenceMainBytes(uint32_t mode, int64_t W, int64_t H, int64_t S, int64_t n) {
  // One four-byte offset per column and per row, each array padded to 16 entries: a 1x1
  // destination already takes 64 + 64 = 128 bytes.
  const int64_t offsets = 4 * Up(W, 16) + 4 * Up(H, 16);
  switch (mode) {
    case 1:
      return offsets;
    case 2:
      // For 1x1 and one channel: 128 + 256 + 256 + 4 * 128 = 1152, and with the final 16 the
      // golden 1168.
      return offsets + 4 * Up(W, 64) + 4 * Up(H, 64) + 4 * n * ((2 * W + 127) / 64 * 64);
    case 8:
      // The one mode here that depends on the source width and not on the destination: S = 1 gives
      // 8 * 16 = 128, or 144 in all.
      return 8 * n * Up(S, 16);
    case 16:
      // For 1x1 and one channel each bracket with 6 gives 192 entries, 768 bytes, and there are
      // three: 128 + 768 + 128 + 128 + 768 + 768 = 2688, then 2704 with the final 16.
      return offsets + 4 * ((6 * W + 191) / 32 * 32) + 4 * Up(W, 32) + 4 * Up(H, 32) +
             4 * ((6 * H + 191) / 32 * 32) + 4 * n * ((6 * W + 191) / 32 * 32);
    default:
      // The last bracket rounds to 64 entries where the two before it round to 32. For 1x1: 128 +
      // 512 + 128 + 128 + 512 + 1024 = 2432, then 2448.
      return offsets + 4 * ((4 * W + 127) / 32 * 32) + 4 * Up(W, 32) + 4 * Up(H, 32) +
             4 * ((4 * H + 127) / 32 * 32) + 4 * n * ((4 * W + 255) / 64 * 64);
  }
}

const ImageRect kOne = {0, 0, 1, 1};

// Two kinds of refusal differ in what they leave behind: a bad argument leaves the output
// untouched (kCanary), while good arguments whose size is too large write 0. In the 2^28 square
// the two offset arrays alone take 2^30 + 2^30 = 2^31 bytes, one more than an int32_t can hold. In
// the wide linear case 4 * 0x40000000 is 2^32, which would become 0 in 32 bits.
const WorkSizeCase kCases[] = {
    // Argument checks in their order: the first failing one decides.
    {"null pointer wins over everything", {-1, 0, 0, 1}, {0, 0, 0, 0}, 2, 3, StatusNullPointer, 0},
    {"negative source x", {-1, 0, 1, 1}, kOne, 2, 3, StatusBadSize, kCanary},
    {"negative source y", {0, -1, 1, 1}, kOne, 1, 1, StatusBadSize, kCanary},
    {"source width 0", {0, 0, 0, 1}, kOne, 1, 1, StatusBadSize, kCanary},
    {"source height 0", {0, 0, 1, 0}, kOne, 1, 1, StatusBadSize, kCanary},
    {"negative destination x", kOne, {-1, 0, 1, 1}, 2, 3, StatusBadSize, kCanary},
    {"destination height 0", kOne, {0, 0, 1, 0}, 2, 3, StatusBadSize, kCanary},
    {"two channels before the mode", kOne, kOne, 2, 3, StatusBadChannels, kCanary},
    {"five channels", kOne, kOne, 5, 1, StatusBadChannels, kCanary},
    {"mode 3", kOne, kOne, 1, 3, StatusBadInterpolation, kCanary},
    {"mode 0", kOne, kOne, 1, 0, StatusBadInterpolation, kCanary},
    {"mode 9", kOne, kOne, 1, 9, StatusBadInterpolation, kCanary},
    {"mode 17", kOne, kOne, 1, 17, StatusBadInterpolation, kCanary},
    {"separable and zero blend", kOne, kOne, 1, 2 | InterpFlagSeparable | InterpFlagEdgeBlendZero,
     StatusBadInterpolation, kCanary},
    {"separable and dst blend", kOne, kOne, 1, 2 | InterpFlagSeparable | InterpFlagEdgeBlendDst,
     StatusBadInterpolation, kCanary},
    {"both blends", kOne, kOne, 1, 2 | InterpFlagEdgeBlendZero | InterpFlagEdgeBlendDst,
     StatusBadInterpolation, kCanary},
    {"all three flags", kOne, kOne, 1, 2 | 0xE0000000u, StatusBadInterpolation, kCanary},
    // Golden sizes.
    {"nearest 1x1", kOne, kOne, 1, InterpNearest, StatusOk, 144},
    {"linear 1x1", kOne, kOne, 1, InterpLinear, StatusOk, 1168},
    {"cubic 1x1", kOne, kOne, 1, InterpCubicLagrange, StatusOk, 2448},
    {"mitchell 1x1", kOne, kOne, 1, InterpCubicMitchellNetravali, StatusOk, 2448},
    {"lanczos 1x1", kOne, kOne, 1, InterpLanczos3, StatusOk, 2704},
    {"super-sample 1x1", kOne, kOne, 1, InterpSuperSample, StatusOk, 144},
    {"separable linear 1x1", kOne, kOne, 1, InterpLinear | InterpFlagSeparable, StatusOk, 464},
    {"separable nearest is ignored", kOne, kOne, 1, InterpNearest | InterpFlagSeparable,
     StatusFlagIgnored, 144},
    {"separable super-sample is ignored", kOne, kOne, 1, InterpSuperSample | InterpFlagSeparable,
     StatusFlagIgnored, 144},
    {"edge blend does not change the size", kOne, kOne, 1, InterpLinear | InterpFlagEdgeBlendDst,
     StatusOk, 1168},
    {"edge blend zero likewise", kOne, kOne, 1, InterpLinear | InterpFlagEdgeBlendZero, StatusOk,
     1168},
    // Exactly 2^31 bytes: refused, with 0 written.
    {"nearest 2^28 square", kOne, {0, 0, 1 << 28, 1 << 28}, 1, InterpNearest, StatusBadSize, 0},
    // Counts whose 32-bit brackets would wrap to a small positive size.
    {"linear wide, 32-bit wrap", kOne, {0, 0, 0x40000000, 1}, 4, InterpLinear, StatusBadSize, 0},
    {"cubic wide, 32-bit wrap",
     kOne,
     {0, 0, 0x20000000, 1},
     4,
     InterpCubicCatmullRom,
     StatusBadSize,
     0},
    {"lanczos wide, 32-bit wrap", kOne, {0, 0, 0x2AAAAAAB, 1}, 4, InterpLanczos3, StatusBadSize, 0},
    {"super-sample wide source",
     {0, 0, 0x7FFFFFF0, 1},
     kOne,
     4,
     InterpSuperSample,
     StatusBadSize,
     0},
    {"separable huge product",
     {0, 0, 1, 0x7FFFFFFF},
     {0, 0, 0x7FFFFFFF, 1},
     4,
     InterpLinear | InterpFlagSeparable,
     StatusBadSize,
     0},
    {"separable huge support",
     {0, 0, 0x7FFFFFFF, 1},
     {0, 0, 1, 1},
     1,
     InterpLanczos3 | InterpFlagSeparable,
     StatusBadSize,
     0},
};

class WorkSizeByBuild : public ::testing::TestWithParam<int> {};

TEST_P(WorkSizeByBuild, CasesTable) {
  const int build = GetParam();
  const auto fn = std::array<ResizeWorkSize_Fn, 5>(TZ_EACH_BUILD_OF(ResizeWorkSize))[build];
  for (const WorkSizeCase& c : kCases) {
    int32_t size = kCanary;
    const bool null = c.status == StatusNullPointer;
    EXPECT_EQ(fn(c.src, c.dst, c.channels, c.interpolation, null ? nullptr : &size), c.status)
        << c.what;
    if (!null) {
      EXPECT_EQ(size, c.size) << c.what;
    }
  }
}

// Sizes across a table of rectangles agree with the layout reference and
// with the public dispatcher.
TEST_P(WorkSizeByBuild, MatchesLayoutReference) {
  const int build = GetParam();
  const auto fn = std::array<ResizeWorkSize_Fn, 5>(TZ_EACH_BUILD_OF(ResizeWorkSize))[build];
  const uint32_t modes[] = {1, 2, 4, 5, 6, 7, 8, 16};
  // The small sides lie on and around 16, 32 and 64, where the padding of the pieces jumps.
  const int32_t dims[] = {1, 2, 15, 16, 17, 31, 33, 63, 64, 65, 1000, 1920, 4321};
  for (uint32_t mode : modes)
    for (int32_t n : {1, 3, 4})
      for (int32_t w : dims)
        for (int32_t h : {1, 7, 1080}) {
          // The origins are not zero because only widths and heights may count. The source is
          // wider than the destination so that mode 8 shows which one it uses: w = 16 gives a
          // source of 23, padded to 32, where the destination would stay at 16.
          const ImageRect src = {3, 5, w + 7, h * 2 + 1}, dst = {0, 9, w, h};
          int32_t size = 0, viaDispatch = 0;
          ASSERT_EQ(fn(src, dst, n, mode, &size), StatusOk);
          ASSERT_EQ(ResizeWorkSize(src, dst, n, mode, &viaDispatch), StatusOk);
          EXPECT_EQ(size, ReferenceMainBytes(mode, w, h, src.width, n) + 16)
              << mode << " " << w << " " << h;
          EXPECT_EQ(viaDispatch, size);
        }
}

// Separable path: tap tables follow the support radius times the reduction.
TEST_P(WorkSizeByBuild, SeparableFollowsSupportAndRatio) {
  const int build = GetParam();
  const auto fn = std::array<ResizeWorkSize_Fn, 5>(TZ_EACH_BUILD_OF(ResizeWorkSize))[build];
  // cx and cy are the expected support per axis: the mode's radius times the reduction, rounded
  // up, with an enlargement counted as factor 1.
  struct Sep {
    int32_t S, T, W, H, n;
    uint32_t mode;
    int64_t cx, cy;
  } cases[] = {
      {10, 10, 20, 20, 1, 2, 1, 1},   // enlargement: radius stays k
      {30, 20, 10, 10, 3, 2, 3, 2},   // reduction by 3 and 2
      {25, 10, 10, 10, 1, 6, 5, 2},   // 2.5 x 2 = 5, whole
      {26, 10, 10, 10, 4, 16, 8, 3},  // 2.6 x 3 = 7.8 -> 8
      {7, 9, 3, 2, 1, 4, 5, 9},       // 14/3 -> 5, 9
  };
  for (const Sep& c : cases) {
    int32_t size = 0;
    ASSERT_EQ(fn({0, 0, c.S, c.T}, {0, 0, c.W, c.H}, c.n, c.mode | InterpFlagSeparable, &size),
              StatusOk);
    // The filtered rows: 8 bytes a value over T rows, or over half the
    // widest band of rows the y taps can reach, T + 3 cy + 4.
    const int64_t band = c.T + 3 * c.cy + 4;
    // The halved band wins once the support is large. T = 10 with cy = 3 gives a band of 23 and 12
    // rows instead of 10, while cy = 1 gives 17 and 9, so T stays.
    const int64_t filtered = std::max<int64_t>(c.T, (band + 1) / 2);
    // First case: 8 * 208 + 4 * 32 + 8 * 80 + 8 * 80 + 16 = 3088. The tap tables hold 2c + 2
    // entries of 8 bytes per destination column or row.
    const int64_t expect = 8 * Up(int64_t(c.W) * filtered * c.n, 16) +
                           4 * Up(int64_t(c.W) * c.n, 16) + 8 * Up((2 * c.cx + 2) * c.W, 16) +
                           8 * Up(c.H * (2 * c.cy + 2), 16) + 16;
    EXPECT_EQ(size, expect) << c.S << "x" << c.T << " -> " << c.W << "x" << c.H;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, WorkSizeByBuild, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
