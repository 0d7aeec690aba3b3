/*
 * Runs the checked fill functions of five builds over small, large and refused requests. The test
 * parameter indexes three function tables, and SetUp skips a build that the processor cannot run
 * before any of its code executes. Results are compared as bytes inside a guarded block, so a
 * wrong value, a short fill and a stray write all show. The last test swaps in a fake processor
 * query to see when the cache size is looked up.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/block_fill.h"
#include "frame/cpuid.h"
#include "tz_test_builds.h"

namespace {

using Fill32 = decltype(&tz_base::CheckedFill_S32);
using FillF = decltype(&tz_base::CheckedFill_F32);
using Fill64 = decltype(&tz_base::CheckedFill_F64);
const std::array<Fill32, 5> kFill32 = TZ_EACH_BUILD_OF(CheckedFill_S32);
const std::array<FillF, 5> kFillF = TZ_EACH_BUILD_OF(CheckedFill_F32);
const std::array<Fill64, 5> kFill64 = TZ_EACH_BUILD_OF(CheckedFill_F64);

class SepFill : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  int build() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(AllBuilds, SepFill, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// n elements of the value's bytes at every byte offset, and nothing else.
template <typename V, typename Fn>
void CheckFill(Fn fn, V value, int32_t n, size_t offset) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(V);
  // The 128 spare bytes leave 32 plus the offset in front and at least 81 behind for offsets up to
  // 15, all holding the 0x5A guard.
  std::vector<uint8_t> block(bytes + 128, 0x5A);
  uint8_t* at = block.data() + 32 + offset;
  ASSERT_EQ(fn(value, reinterpret_cast<V*>(at), n), StatusOk);
  // Bytes are compared because a NaN never equals itself and -0.0 equals 0.0, so comparing values
  // would misjudge both.
  uint8_t pattern[sizeof(V)];
  std::memcpy(pattern, &value, sizeof(V));
  for (size_t i = 0; i < block.size(); ++i) {
    const bool inside = i >= 32 + offset && i < 32 + offset + bytes;
    const uint8_t want = inside ? pattern[(i - 32 - offset) % sizeof(V)] : 0x5A;
    if (block[i] != want) {
      ADD_FAILURE() << "n " << n << " offset " << offset << " byte " << i;
      return;
    }
  }
}

TEST_P(SepFill, EveryAlignmentWritesExactlyTheElements) {
  const float nanPayload = [] {
    uint32_t bits = 0x7FC01234u;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }();
  for (size_t offset = 0; offset < 16; ++offset)
    for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 64, 65, 100, 257}) {
      CheckFill<int32_t>(kFill32[build()], 0x01020304, n, offset);
      CheckFill<float>(kFillF[build()], nanPayload, n, offset);
      CheckFill<float>(kFillF[build()], -0.0f, n, offset);
      CheckFill<double>(kFill64[build()], -0.0, n, offset);
      CheckFill<double>(kFill64[build()], 1.0000000000000002, n, offset);
    }
}

TEST_P(SepFill, LargeFillsAroundTheCacheThresholds) {
  // 0x40000 ints are exactly 1 MiB and 0x80000 exactly 2 MiB, so each size is met and then passed
  // by one element. With n / 2 + 1, 0x40000 gives 0x20001 doubles, 8 bytes over 1 MiB.
  for (int32_t n : {0x40000, 0x40001, 0x80000, 0x80001, 0x123457})
    for (size_t offset : {0u, 2u, 4u, 12u}) {
      CheckFill<int32_t>(kFill32[build()], 0x0A0B0C0D, n, offset);
      CheckFill<double>(kFill64[build()], 3.5, n / 2 + 1, offset);
    }
}

TEST_P(SepFill, RefusalsWriteNothing) {
  int32_t v[4] = {7, 7, 7, 7};
  // A null pointer is reported ahead of a bad size, so null with 0 or -1 elements still gives
  // StatusNullPointer.
  EXPECT_EQ(kFill32[build()](1, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(kFill32[build()](1, nullptr, 5), StatusNullPointer);
  EXPECT_EQ(kFill32[build()](1, v, 0), StatusBadSize);
  EXPECT_EQ(kFill32[build()](1, v, -3), StatusBadSize);
  EXPECT_EQ(kFillF[build()](1.0f, nullptr, -1), StatusNullPointer);
  EXPECT_EQ(kFill64[build()](1.0, reinterpret_cast<double*>(v), 0), StatusBadSize);
  for (int32_t x : v) EXPECT_EQ(x, 7);
}

// A fake processor: Intel with a 512 KiB leaf-2 cache; the queries counted.
std::atomic<int> g_queries{0};
void FakeIntel(uint32_t r[4], int32_t leaf, int32_t) {
  ++g_queries;
  if (leaf == 0) {
    r[0] = 2, r[1] = 0x756E6547u, r[3] = 0x49656E69u, r[2] = 0x6C65746Eu;
  } else if (leaf == 2) {
    r[0] = 0x00004301u, r[1] = r[2] = r[3] = 0;  // descriptor 0x43: 512 KiB
  } else {
    r[0] = r[1] = r[2] = r[3] = 0;
  }
}

// The SSE builds probe only above 1 MiB, the AVX builds' 32-bit fills only
// above 2 MiB; a fill larger than the fake cache streams and still writes
// every element.
TEST_P(SepFill, CacheIsProbedOnlyForLargeFills) {
  const CpuidHook old = SetCpuidHookForTesting(&FakeIntel);
  // The reset follows the hook, so a size looked up from here on comes from the fake; the same
  // pair at the end returns to the old hook.
  ResetCacheSizeForTesting();
  const bool avx = build() >= tztest::kAvx;
  std::vector<int32_t> dst(0x80001 + 8);
  g_queries = 0;
  ASSERT_EQ(kFill32[build()](9, dst.data(), 0x40000), StatusOk);
  EXPECT_EQ(g_queries.load(), 0);
  ASSERT_EQ(kFill32[build()](9, dst.data(), 0x40001), StatusOk);
  EXPECT_EQ(g_queries.load() > 0, !avx);
  g_queries = 0;
  // The counter was just zeroed, so builds that already probed at 0x40001 must query again. The
  // value 11 differs from the earlier 9, which exposes elements left over from those fills.
  ASSERT_EQ(kFill32[build()](11, dst.data(), 0x80001), StatusOk);
  EXPECT_GT(g_queries.load(), 0);
  for (int32_t i = 0; i < 0x80001; ++i)
    if (dst[static_cast<size_t>(i)] != 11) {
      ADD_FAILURE() << "element " << i;
      break;
    }
  EXPECT_EQ(dst[0x80001], 0);  // one past the fill
  SetCpuidHookForTesting(old);
  ResetCacheSizeForTesting();
}

}  // namespace
