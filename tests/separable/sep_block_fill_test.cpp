// The block fills of every build that has them: the bytes written against
// the pattern repeated, at every alignment and around each build's cache
// thresholds, with canaries around; which fills ask for the cache size,
// counted through the cpuid seam; and the SSE builds' leaf-2 probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../frame/published_descriptors.h"
#include "frame/block_fill.h"
#include "frame/cpuid.h"
#include "tz_test_builds.h"

namespace {

#define SSE_BUILDS (tz_base, tz_ssse3, tz_sse41)
#define PROBING_BUILDS (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define AVX_BUILDS (tz_avx, tz_avx2)

// Every member as one call shape: the element's bytes at pattern, dst, n;
// returns what the routine returns (a checked fill: dst when StatusOk).
using FillRun = std::function<void*(const uint8_t* pattern, void* dst, int32_t n)>;
using FillRuns = std::array<FillRun, tz::kBuildCount>;

template <class Fn>
FillRuns ByPattern(FillRuns runs, const std::array<Fn, tz::kBuildCount>& table) {
  for (size_t b = 0; b < runs.size(); ++b)
    if (table[b])
      runs[b] = [f = table[b]](const uint8_t* p, void* d, int32_t n) { return f(p, d, n); };
  return runs;
}

template <class V, class Fn>
FillRuns ByValue(FillRuns runs, const std::array<Fn, tz::kBuildCount>& table) {
  for (size_t b = 0; b < runs.size(); ++b)
    if (table[b])
      runs[b] = [f = table[b]](const uint8_t* p, void* d, int32_t n) {
        V v;
        std::memcpy(&v, p, sizeof(V));
        return f(v, d, n);
      };
  return runs;
}

template <class V, class Fn>
FillRuns Checked(const std::array<Fn, tz::kBuildCount>& table) {
  FillRuns runs;
  for (size_t b = 0; b < runs.size(); ++b)
    runs[b] = [f = table[b]](const uint8_t* p, void* d, int32_t n) -> void* {
      V v;
      std::memcpy(&v, p, sizeof(V));
      return f(v, static_cast<V*>(d), n) == StatusOk ? d : nullptr;
    };
  return runs;
}

struct Member {
  const char* name;
  size_t size;  // bytes per element
  bool zero;    // writes zeros whatever the pattern
  FillRuns runs;
};

const std::vector<Member>& Members() {
  static const std::vector<Member> members = [] {
    using CF32 = decltype(&tz_base::CheckedFill_S32);
    using CF64 = decltype(&tz_base::CheckedFill_F64);
    std::vector<Member> m;
    m.push_back(
        {"BlockFill32", 4, false,
         ByValue<uint32_t>(ByPattern(FillRuns{}, TZ_TEST_BUILDS_OF(SSE_BUILDS, BlockFill32)),
                           TZ_TEST_BUILDS_OF(AVX_BUILDS, BlockFill32))});
    m.push_back({"BlockFill32ByValue", 4, false,
                 ByValue<uint32_t>(FillRuns{}, TZ_TEST_BUILDS_OF(SSE_BUILDS, BlockFill32ByValue))});
    m.push_back(
        {"BlockFill32Streaming", 4, false,
         ByValue<uint32_t>(FillRuns{}, TZ_TEST_BUILDS_OF(AVX_BUILDS, BlockFill32Streaming))});
    m.push_back(
        {"BlockFill64", 8, false,
         ByValue<uint64_t>(ByPattern(FillRuns{}, TZ_TEST_BUILDS_OF(PROBING_BUILDS, BlockFill64)),
                           TZ_TEST_BUILDS_OF((tz_avx2), BlockFill64))});
    m.push_back(
        {"BlockFill64ByValue", 8, false,
         ByValue<uint64_t>(FillRuns{}, TZ_TEST_BUILDS_OF(PROBING_BUILDS, BlockFill64ByValue))});
    m.push_back(
        {"BlockFill16", 2, false,
         ByValue<uint16_t>(ByPattern(FillRuns{}, TZ_TEST_BUILDS_OF(SSE_BUILDS, BlockFill16)),
                           TZ_TEST_BUILDS_OF(AVX_BUILDS, BlockFill16))});
    m.push_back({"BlockFill128", 16, false,
                 ByPattern(FillRuns{}, TZ_TEST_BUILDS_OF(PROBING_BUILDS, BlockFill128))});
    m.push_back({"BlockFill8", 1, false,
                 ByValue<uint8_t>(FillRuns{}, TZ_TEST_BUILDS_OF(AVX_BUILDS, BlockFill8))});
    FillRuns zero;
    const auto zeros = TZ_TEST_BUILDS_OF(AVX_BUILDS, BlockZero);
    for (size_t b = 0; b < zero.size(); ++b)
      if (zeros[b])
        zero[b] = [f = zeros[b]](const uint8_t*, void* d, int32_t n) { return f(d, n); };
    m.push_back({"BlockZero", 1, true, zero});
    m.push_back(
        {"CheckedFill_S32", 4, false,
         Checked<int32_t>(std::array<CF32, tz::kBuildCount> TZ_EACH_BUILD_OF(CheckedFill_S32))});
    m.push_back(
        {"CheckedFill_F64", 8, false,
         Checked<double>(std::array<CF64, tz::kBuildCount> TZ_EACH_BUILD_OF(CheckedFill_F64))});
    return m;
  }();
  return members;
}

// No two bytes of an element alike, so a rotated or shifted pattern shows.
constexpr uint8_t kPattern[16] = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8,
                                  0x19, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F, 0x0F};
constexpr uint8_t kZeros[16] = {};
constexpr uint8_t kCanary = 0x5A;
constexpr size_t kGuard = 64;

// One buffer for every fill of a test: the fill starts `offset` bytes past
// a 64-byte boundary with kGuard canary bytes on either side, and the
// expected bytes are the pattern repeated from the fill's first byte.
class Arena {
 public:
  ::testing::AssertionResult Fill(const Member& m, const FillRun& run, int32_t n, size_t offset) {
    const uint8_t* pattern = m.zero ? kZeros : kPattern;
    const size_t bytes = static_cast<size_t>(n) * m.size;
    if (block_.size() < bytes + 3 * kGuard + 64) block_.resize(bytes + 3 * kGuard + 64);
    if (expect_.size() < bytes + 16) expect_.resize(bytes + 16);
    uint8_t* base = block_.data() + kGuard;
    base += (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64;
    uint8_t* at = base + offset;
    std::memset(at - kGuard, kCanary, bytes + 2 * kGuard);
    // The pattern repeated, by doubling what is already there.
    std::memcpy(expect_.data(), pattern, m.size);
    for (size_t have = m.size; have < bytes; have *= 2)
      std::memcpy(expect_.data() + have, expect_.data(), std::min(have, bytes - have));
    void* got = run(pattern, at, n);
    const std::string what =
        std::string(m.name) + " n " + std::to_string(n) + " offset " + std::to_string(offset);
    if (got != at) return ::testing::AssertionFailure() << what << ": wrong result";
    for (size_t i = 0; i < kGuard; ++i)
      if (at[-1 - static_cast<ptrdiff_t>(i)] != kCanary || at[bytes + i] != kCanary)
        return ::testing::AssertionFailure() << what << ": wrote outside, " << i << " bytes away";
    if (std::memcmp(at, expect_.data(), bytes) != 0) {
      size_t i = 0;
      while (at[i] == expect_[i]) ++i;
      return ::testing::AssertionFailure() << what << ": byte " << i << " wrong";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<uint8_t> block_;
  std::vector<uint8_t> expect_;
};

class BlockFills : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  int build() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(AllBuilds, BlockFills, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// Every count up to 300 bytes, and the AVX fills' 256-byte and 32 KiB
// turning points, at every offset from a 64-byte boundary.
TEST_P(BlockFills, EveryAlignmentWritesExactlyThePattern) {
  Arena arena;
  for (const Member& m : Members()) {
    const FillRun& run = m.runs[static_cast<size_t>(build())];
    if (!run) continue;
    std::vector<int32_t> counts;
    for (size_t n = 1; n * m.size <= 300; ++n) counts.push_back(static_cast<int32_t>(n));
    if (m.size == 16) counts.push_back(19);
    for (size_t bytes :
         {0x7FC0u, 0x8000u, 0x8020u, 0x8000u + 256u, 0x8000u + 256u + 63u, 0x8000u + 32u + 17u})
      counts.push_back(static_cast<int32_t>((bytes + m.size - 1) / m.size));
    for (size_t offset = 0; offset < 64; ++offset)
      for (int32_t n : counts) ASSERT_TRUE(arena.Fill(m, run, n, offset));
  }
}

// A fake Intel processor whose leaf 2 gives the registers below (at first
// one 512 KiB descriptor, so every fill above 1 MiB is larger than the
// cache); leaves 0 and 2 are counted.
struct FakeCpu {
  static inline bool intel = true;
  static inline uint32_t leaf2[4] = {};
  static inline int leaf0Calls = 0, leaf2Calls = 0;
  static void Cpuid(uint32_t r[4], int32_t leaf, int32_t) {
    if (leaf == 0) {
      ++leaf0Calls;
      r[0] = 2;
      r[1] = intel ? 0x756E6547u : 0x68747541u;  // "Genu" / "Auth"
      r[3] = intel ? 0x49656E69u : 0x69746E65u;
      r[2] = intel ? 0x6C65746Eu : 0x444D4163u;
    } else if (leaf == 2) {
      ++leaf2Calls;
      std::memcpy(r, leaf2, sizeof(leaf2));
    } else {
      r[0] = r[1] = r[2] = r[3] = 0;
    }
  }
  static void Reset() {
    intel = true;
    leaf2[0] = 0x00004301u;  // one iteration, descriptor 0x43: 512 KiB
    leaf2[1] = leaf2[2] = leaf2[3] = 0;
    leaf0Calls = leaf2Calls = 0;
  }
};

class BlockFillsOnFakeCpu : public BlockFills {
 protected:
  void SetUp() override {
    BlockFills::SetUp();
    FakeCpu::Reset();
    previous_ = SetCpuidHookForTesting(&FakeCpu::Cpuid);
    ResetCacheSizeForTesting();
  }
  void TearDown() override {
    SetCpuidHookForTesting(previous_);
    ResetCacheSizeForTesting();
  }
  CpuidHook previous_ = nullptr;
};
INSTANTIATE_TEST_SUITE_P(AllBuilds, BlockFillsOnFakeCpu, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

const Member& Find(const char* name) {
  for (const Member& m : Members())
    if (std::string(m.name) == name) return m;
  throw std::string(name);
}

// Small fills never ask; the SSE builds' fills probe above 1 MiB of what
// remains once the element grid is reached (a fill that cannot reach it
// never probes), the AVX builds' 32-bit streaming fill and the AVX2
// build's 64-bit fill query above 2 MiB from their own grid; the AVX
// builds' 32-, 16- and 8-bit fills never ask.
TEST_P(BlockFillsOnFakeCpu, CacheIsAskedOnlyAboveEachThreshold) {
  const unsigned sse = TZ_BUILD_MASK(SSE_BUILDS), probing = TZ_BUILD_MASK(PROBING_BUILDS),
                 avx = TZ_BUILD_MASK(AVX_BUILDS), avx2 = TZ_BUILD_MASK((tz_avx2));
  struct Case {
    const char* member;
    unsigned builds;
    size_t offset;
    int32_t n;
    bool asks;
  };
  const Case cases[] = {
      {"BlockFill32", sse, 0, 0x40000, false},
      {"BlockFill32", sse, 0, 0x40001, true},
      {"BlockFill32", sse, 4, 0x40001, true},
      {"BlockFill32", sse, 2, 0x40001, false},
      {"BlockFill32", sse, 2, 0x40002, true},
      {"BlockFill32", sse, 1, 0x40001, false},
      {"BlockFill32", avx, 0, 0x80001, false},
      {"BlockFill32ByValue", sse, 0, 0x40000, false},
      {"BlockFill32ByValue", sse, 0, 0x40001, true},
      {"BlockFill32ByValue", sse, 2, 0x40001, false},
      {"BlockFill32Streaming", avx, 0, 0x80000, false},
      {"BlockFill32Streaming", avx, 0, 0x80001, true},
      {"BlockFill32Streaming", avx, 4, 0x80001, true},
      {"BlockFill32Streaming", avx, 2, 0x80001, false},
      {"BlockFill32Streaming", avx, 1, 0x80001, false},
      {"CheckedFill_S32", sse, 0, 0x40000, false},
      {"CheckedFill_S32", sse, 0, 0x40001, true},
      {"CheckedFill_S32", avx, 0, 0x40001, false},
      {"CheckedFill_S32", avx, 0, 0x80000, false},
      {"CheckedFill_S32", avx, 0, 0x80001, true},
      {"BlockFill64", probing, 0, 0x20000, false},
      {"BlockFill64", probing, 0, 0x20001, true},
      {"BlockFill64", probing, 4, 0x20001, false},
      {"BlockFill64", probing, 4, 0x20002, true},
      {"BlockFill64", probing, 2, 0x20002, false},
      {"BlockFill64", probing, 8, 0x20001, true},
      {"BlockFill64", avx2, 0, 0x20001, false},
      {"BlockFill64", avx2, 0, 0x40000, false},
      {"BlockFill64", avx2, 0, 0x40001, true},
      {"BlockFill64", avx2, 8, 0x40001, true},
      {"BlockFill64", avx2, 4, 0x40001, false},
      {"BlockFill64ByValue", probing, 0, 0x20000, false},
      {"BlockFill64ByValue", probing, 0, 0x20001, true},
      {"CheckedFill_F64", probing, 0, 0x20000, false},
      {"CheckedFill_F64", probing, 0, 0x20001, true},
      {"CheckedFill_F64", avx2, 0, 0x20001, false},
      {"CheckedFill_F64", avx2, 0, 0x40001, true},
      {"BlockFill16", sse, 0, 0x80000, false},
      {"BlockFill16", sse, 0, 0x80001, true},
      {"BlockFill16", sse, 2, 0x80001, true},
      {"BlockFill16", sse, 1, 0x80001, false},
      {"BlockFill16", avx, 0, 0x100001, false},
      {"BlockFill128", probing, 0, 0x10000, false},
      {"BlockFill128", probing, 0, 0x10001, true},
      {"BlockFill128", probing, 8, 0x10001, false},
      {"BlockFill128", probing, 8, 0x10002, true},
      {"BlockFill128", probing, 4, 0x10001, false},
      {"BlockFill128", probing, 1, 0x10001, false},
      {"BlockFill8", avx, 0, 0x200001, false},
      {"BlockFill8", avx, 3, 0x400001, false},
      {"BlockZero", avx, 0, 0x200001, false},
      {"BlockZero", avx, 5, 0x400001, false},
  };
  Arena arena;
  for (const Case& c : cases) {
    if (!(c.builds & (1u << build()))) continue;
    const Member& m = Find(c.member);
    ResetCacheSizeForTesting();
    FakeCpu::leaf0Calls = FakeCpu::leaf2Calls = 0;
    ASSERT_TRUE(arena.Fill(m, m.runs[static_cast<size_t>(build())], c.n, c.offset));
    EXPECT_EQ(FakeCpu::leaf0Calls + FakeCpu::leaf2Calls > 0, c.asks)
        << c.member << " offset " << c.offset << " n " << c.n;
  }
}

// Fills just above the thresholds, larger than the fake cache, so every
// member that streams does: the way to the boundary (the AVX streaming
// head of 64 bytes), the streamed blocks and every tail of up to 16
// elements write exactly the pattern. A member that never streams must
// give the same bytes at these sizes too.
TEST_P(BlockFillsOnFakeCpu, StreamedFillsWriteHeadBlocksAndEveryTail) {
  Arena arena;
  for (const Member& m : Members()) {
    const FillRun& run = m.runs[static_cast<size_t>(build())];
    if (!run) continue;
    const int32_t above = static_cast<int32_t>(0x200000 / m.size) + 1;
    for (size_t offset : {0u, 4u, 60u})
      for (int32_t k = 0; k < 16; ++k) {
        ResetCacheSizeForTesting();
        ASSERT_TRUE(arena.Fill(m, run, above + k, offset));
      }
    for (size_t offset : {1u, 2u, 3u, 8u, 12u, 16u, 32u, 40u, 63u}) {
      ResetCacheSizeForTesting();
      ASSERT_TRUE(arena.Fill(m, run, above, offset));
    }
  }
}

// Every published descriptor alone on leaf 2: the probe knows each one of
// 512 KiB and more by its published size, and none of the smaller ones.
TEST_P(BlockFillsOnFakeCpu, ProbeKnowsEveryPublishedDescriptorOfHalfAMebibyteOrMore) {
  using Probe = int32_t (*)();
  const auto probes = TZ_TEST_BUILDS_OF(PROBING_BUILDS, FillCacheProbe);
  const Probe probe = probes[static_cast<size_t>(build())];
  if (!probe) GTEST_SKIP() << "this build has no leaf-2 probe";
  int known = 0;
  for (const tztest::PublishedDescriptor& d : tztest::kPublished) {
    FakeCpu::leaf2[0] = 0x00000001u | (uint32_t{d.descriptor} << 8);
    const int32_t want = d.kilobytes >= 512 ? d.kilobytes * 1024 : -1;
    EXPECT_EQ(probe(), want) << std::hex << int(d.descriptor);
    known += want > 0;
  }
  EXPECT_EQ(known, 43);
}

// The largest listed cache among the descriptor bytes of the registers
// that hold descriptors; no size for another vendor, an iteration count
// other than 1, or nothing listed. Asked anew on every call.
TEST_P(BlockFillsOnFakeCpu, ProbeGivesTheLargestListedCache) {
  using Probe = int32_t (*)();
  const auto probes = TZ_TEST_BUILDS_OF(PROBING_BUILDS, FillCacheProbe);
  const Probe probe = probes[static_cast<size_t>(build())];
  if (!probe) GTEST_SKIP() << "this build has no leaf-2 probe";
  constexpr int32_t MiB = 1 << 20;
  struct Case {
    bool intel;
    uint32_t eax, ebx, ecx, edx;
    int32_t size;
  } cases[] = {
      {true, 0x00004301u, 0, 0, 0, MiB / 2},
      {true, 0x4D004301u, 0, 0, 0, 16 * MiB},  // 0x43 listed after 0x4D
      {true, 0x00000001u, 0, 0, 0x00EC0000u, 24 * MiB},
      {true, 0x00000001u, 0x00000044u, 0x00DC0000u, 0, 2 * MiB},
      {true, 0x00DE0001u, 0, 0, 0, 8 * MiB},
      {true, 0x00004301u, 0, 0x80EC0000u, 0, MiB / 2},  // bit 31: no descriptors
      {true, 0x80004D01u, 0, 0, 0, -1},
      {true, 0x00004302u, 0, 0, 0, -1},            // leaf 2 asked twice
      {true, 0x00003D01u, 0x2C210000u, 0, 0, -1},  // caches below 512 KiB only
      {true, 0x00000001u, 0, 0, 0, -1},
      {false, 0x00004301u, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    FakeCpu::intel = c.intel;
    FakeCpu::leaf2[0] = c.eax, FakeCpu::leaf2[1] = c.ebx, FakeCpu::leaf2[2] = c.ecx,
    FakeCpu::leaf2[3] = c.edx;
    FakeCpu::leaf0Calls = FakeCpu::leaf2Calls = 0;
    EXPECT_EQ(probe(), c.size) << std::hex << c.eax << " " << c.ebx << " " << c.ecx << " " << c.edx;
    EXPECT_EQ(probe(), c.size);
    EXPECT_EQ(FakeCpu::leaf0Calls, 2);
    EXPECT_EQ(FakeCpu::leaf2Calls, c.intel ? 2 : 0);
  }
}

}  // namespace
