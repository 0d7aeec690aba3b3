/*
 * Exercises the 64-byte aligned allocator and the builds' work-buffer routines by swapping in a
 * memory table whose malloc and free keep a log. The AlignedMemory fixture clears the log,
 * installs Recorder's table before a test and restores the former one afterwards. The log is
 * static because the table holds plain function pointers, so it outlives a test and has to be
 * cleared each time. The last test only compares function addresses and therefore runs without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frame/memory.h"
#include "frame/primitives.h"
#include "tz_test_builds.h"

namespace {

// A memory table that records what the allocator asks for and can fail.
struct Recorder {
  static inline std::vector<size_t> requests;
  static inline std::vector<void*> returned, freed;
  static inline bool fail = false;
  static void* Malloc(size_t n) {
    // Logged before the failure switch is looked at, so a refused request can still be checked for
    // its size.
    requests.push_back(n);
    void* p = fail ? nullptr : std::malloc(n);
    returned.push_back(p);
    return p;
  }
  static void Free(void* p) {
    // Null is logged as well, which lets a test prove that free was not called at all.
    freed.push_back(p);
    std::free(p);
  }
  static constexpr MemoryFunctionTable kTable = {&Malloc, &std::calloc, &std::realloc, &Free};
};

class AlignedMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::requests.clear();
    Recorder::returned.clear();
    Recorder::freed.clear();
    Recorder::fail = false;
    previous_ = SetMemoryFunctionTableForTesting(&Recorder::kTable);
  }
  void TearDown() override { SetMemoryFunctionTableForTesting(previous_); }
  const MemoryFunctionTable* previous_ = nullptr;
};

TEST_F(AlignedMemory, RequestsBelowOneAskForNothing) {
  EXPECT_EQ(AlignedAlloc(0), nullptr);
  EXPECT_EQ(AlignedAlloc(-5), nullptr);
  EXPECT_EQ(AlignedAlloc(INT32_MIN), nullptr);
  // An empty log shows that the count is tested before any request; a negative count widened to
  // size_t would otherwise ask for an enormous block.
  EXPECT_TRUE(Recorder::requests.empty());
}

TEST_F(AlignedMemory, BlocksAre64AlignedWithRawPointerBelow) {
  for (int32_t n : {1, 2, 7, 63, 64, 65, 1000, 4096, 1 << 20}) {
    auto* p = static_cast<uint8_t*>(AlignedAlloc(n));
    ASSERT_NE(p, nullptr);
    // The 72 extra bytes are 8 for the saved raw pointer and 64 for alignment. Rounding raw + 8 up
    // to a multiple of 64 moves the block by 8 bytes when raw is 56 past a boundary, and by at
    // most 8 + 63 = 71.
    ASSERT_EQ(Recorder::requests.back(), size_t(n) + 72);
    auto* raw = static_cast<uint8_t*>(Recorder::returned.back());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // The word just below the block is how AlignedFree finds the address to release, which the
    // last check of the loop confirms.
    EXPECT_EQ(reinterpret_cast<void**>(p)[-1], raw);
    EXPECT_GE(p - raw, 8);
    EXPECT_LE(p - raw, 71);
    EXPECT_LE(p + n, raw + n + 72);  // the block ends inside the raw allocation
    p[0] = 1;
    p[n - 1] = 2;
    AlignedFree(p);
    EXPECT_EQ(Recorder::freed.back(), raw);
  }
}

TEST_F(AlignedMemory, LargestCountWidensBeforeTheSlack) {
  Recorder::fail = true;  // only the request matters
  EXPECT_EQ(AlignedAlloc(INT32_MAX), nullptr);
  ASSERT_EQ(Recorder::requests.size(), 1u);
  // 2147483647 + 72 does not fit 32 signed bits, so the sum has to be made in size_t.
  EXPECT_EQ(Recorder::requests[0], size_t(INT32_MAX) + 72);
}

TEST_F(AlignedMemory, MallocFailureGivesNull) {
  Recorder::fail = true;
  EXPECT_EQ(AlignedAlloc(100), nullptr);
  EXPECT_EQ(tz_base::WorkAllocBytes(100), nullptr);
  EXPECT_EQ(tz_avx2::WorkAllocQwords(100), nullptr);
}

TEST_F(AlignedMemory, FreeingNullDoesNothing) {
  AlignedFree(nullptr);
  tz_base::WorkFree(nullptr);
  tz_avx::WorkFree(nullptr);
  EXPECT_TRUE(Recorder::freed.empty());
}

using QwordsFn = void* (*)(int32_t);
using BytesFn = void* (*)(int32_t);
using FreeFn = void (*)(void*);

// Every build's work routines behave alike.
TEST_F(AlignedMemory, WorkRoutinesOfEveryBuild) {
  const QwordsFn qwords[] = TZ_EACH_BUILD_OF(WorkAllocQwords);
  const BytesFn bytes[] = TZ_EACH_BUILD_OF(WorkAllocBytes);
  const FreeFn frees[] = TZ_EACH_BUILD_OF(WorkFree);
  for (int b = 0; b < tz::kBuildCount; ++b) {
    Recorder::requests.clear();
    void* q = qwords[b](3);
    ASSERT_NE(q, nullptr);
    // Three qwords are 24 bytes, so the request is 96.
    EXPECT_EQ(Recorder::requests.back(), 24u + 72);
    frees[b](q);
    EXPECT_EQ(bytes[b](0), nullptr);
    EXPECT_EQ(qwords[b](0), nullptr);
    EXPECT_EQ(qwords[b](-1), nullptr);
    // Read after the calls with 0 and -1, so that only the two oversized counts below are
    // measured.
    const size_t before = Recorder::requests.size();
    // A count whose byte size does not fit 31 bits is refused, never wrapped.
    EXPECT_EQ(qwords[b](1 << 28), nullptr);
    // In 32 bits INT32_MAX * 8 would wrap to -8, and 2^28 * 8 is 2^31, one more than an int32_t
    // holds.
    EXPECT_EQ(qwords[b](INT32_MAX), nullptr);
    EXPECT_EQ(Recorder::requests.size(), before);
    void* p = bytes[b](5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Recorder::requests.back(), 5u + 72);
    frees[b](p);
  }
}

// Three sets of work routines serve the five builds: the baseline's also
// BuildSse41, BuildAvx's also BuildAvx2.
TEST(WorkMemory, BuildsShareThreeSets) {
  const QwordsFn qwords[] = TZ_EACH_BUILD_OF(WorkAllocQwords);
  const BytesFn bytes[] = TZ_EACH_BUILD_OF(WorkAllocBytes);
  const FreeFn frees[] = TZ_EACH_BUILD_OF(WorkFree);
  const int owner[tz::kBuildCount] = {tztest::kBase, tztest::kSsse3, tztest::kBase, tztest::kAvx,
                                      tztest::kAvx};
  for (int b = 0; b < tz::kBuildCount; ++b)
    for (int o = 0; o < tz::kBuildCount; ++o) {
      // Compared in both directions over all 25 pairs: builds with one owner must share the
      // address, and builds with different owners must not.
      const bool same = owner[b] == owner[o];
      EXPECT_EQ(qwords[b] == qwords[o], same) << b << " " << o;
      EXPECT_EQ(bytes[b] == bytes[o], same) << b << " " << o;
      EXPECT_EQ(frees[b] == frees[o], same) << b << " " << o;
    }
}

}  // namespace
