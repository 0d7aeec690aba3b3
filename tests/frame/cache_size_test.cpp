#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "frame/cpuid.h"
#include "frame/primitives.h"
#include "published_descriptors.h"

namespace {

// A processor made of a table of cpuid answers.
struct FakeCpu {
  static inline std::map<std::pair<int32_t, int32_t>, std::array<uint32_t, 4>> answers;
  static inline int calls = 0;
  static void Cpuid(uint32_t regs[4], int32_t leaf, int32_t subleaf) {
    ++calls;
    auto it = answers.find({leaf, leaf == 4 ? subleaf : 0});
    std::array<uint32_t, 4> r = it == answers.end() ? std::array<uint32_t, 4>{} : it->second;
    for (int i = 0; i < 4; ++i) regs[i] = r[i];
  }
  static void Vendor(uint32_t maxLeaf, bool intel) {
    answers[{0, 0}] = intel
                          ? std::array<uint32_t, 4>{maxLeaf, 0x756E6547u, 0x6C65746Eu, 0x49656E69u}
                          : std::array<uint32_t, 4>{maxLeaf, 0x68747541u, 0x444D4163u, 0x69746E65u};
  }
  // A leaf-4 sub-leaf: type, ways, partitions, line size, sets.
  static void Cache(int32_t sub, uint32_t type, uint32_t ways, uint32_t parts, uint32_t line,
                    uint32_t sets) {
    answers[{4, sub}] = {type, ((ways - 1) << 22) | ((parts - 1) << 12) | (line - 1), sets - 1, 0};
  }
};

class CacheSize : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeCpu::answers.clear();
    FakeCpu::calls = 0;
    previous_ = SetCpuidHookForTesting(&FakeCpu::Cpuid);
    ResetCacheSizeForTesting();
  }
  void TearDown() override {
    SetCpuidHookForTesting(previous_);
    ResetCacheSizeForTesting();
  }
  static std::pair<PrimStatus, int32_t> Query() {
    int32_t size = -123;
    PrimStatus st = QueryCacheSize(&size);
    return {st, size};
  }
  CpuidHook previous_ = nullptr;
};

TEST_F(CacheSize, NullPointerIsNotAQuery) {
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 1, 8, 1, 64, 64);
  EXPECT_EQ(QueryCacheSize(nullptr), StatusNullPointer);
  EXPECT_EQ(FakeCpu::calls, 0);
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 32768));
}

TEST_F(CacheSize, Leaf4LargestDataOrUnifiedWins) {
  FakeCpu::Vendor(0x16, true);
  FakeCpu::Cache(0, 1, 8, 1, 64, 64);     // 32 KB data
  FakeCpu::Cache(1, 2, 8, 1, 64, 128);    // 64 KB instruction: never considered
  FakeCpu::Cache(2, 3, 4, 1, 64, 1024);   // 256 KB unified
  FakeCpu::Cache(3, 3, 16, 1, 64, 8192);  // 8 MB unified
  FakeCpu::Cache(4, 1, 16, 1, 64, 8192);  // 8 MB again: changes nothing
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 8388608));
}

TEST_F(CacheSize, InstructionCacheIsSkipped) {
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 2, 16, 1, 64, 8192);  // 8 MB instruction cache
  FakeCpu::Cache(1, 1, 8, 1, 64, 64);
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 32768));
}

TEST_F(CacheSize, Leaf4OnlyInstructionCachesHasNoSize) {
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 2, 8, 1, 64, 64);
  EXPECT_EQ(Query(), std::make_pair(StatusCacheNoSize, 0));
}

TEST_F(CacheSize, Leaf4ProductDoesNotWrap) {
  // 1024 ways x 4 partitions x 4096-byte lines x 2^20 sets overflows 32 bits.
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 3, 1024, 4, 4096, 1u << 20);
  FakeCpu::Cache(1, 1, 8, 1, 64, 64);
  EXPECT_EQ(Query(), std::make_pair(StatusOk, INT32_MAX));
}

TEST_F(CacheSize, EnumerationStopsAt32SubLeaves) {
  FakeCpu::Vendor(4, true);
  for (int s = 0; s < 40; ++s) FakeCpu::Cache(s, 1, 1, 1, 64, s == 35 ? 1u << 20 : 64);
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 64 * 64));
}

TEST_F(CacheSize, Leaf2DescriptorsLargestListedWins) {
  FakeCpu::Vendor(2, true);
  FakeCpu::answers[{2, 0}] = {0x2C7D0001u, 0, 0, 0};  // 0x2C not listed, 0x7D 2 MB
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 2097152));
}

TEST_F(CacheSize, Leaf2TableOrderDecides) {
  FakeCpu::Vendor(3, true);
  // 0x21 (256 KB), 0x4D (16 MB) and 0x7D (2 MB): the table lists 16 MB first.
  FakeCpu::answers[{2, 0}] = {0x00000001u, 0x0000217Du, 0x4D000000u, 0};
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 16 * 1024 * 1024));
}

TEST_F(CacheSize, Leaf2UnlistedDescriptorsHaveNoSize) {
  FakeCpu::Vendor(2, true);
  FakeCpu::answers[{2, 0}] = {0x2C300001u, 0x01020304u, 0, 0};
  EXPECT_EQ(Query(), std::make_pair(StatusCacheNoSize, 0));
}

// A processor reporting one listed descriptor alone gets that cache's size,
// wherever among the descriptor bytes it stands.
TEST_F(CacheSize, Leaf2EveryListedDescriptorAloneGivesItsSize) {
  FakeCpu::Vendor(2, true);
  int index = 0;
  for (const tztest::PublishedDescriptor& p : tztest::kPublished) {
    // Register index % 4; in eax the descriptor may not take the low byte,
    // and the top byte only when it leaves bit 31 clear.
    const int reg = index % 4;
    int byte = reg == 0 ? 1 + index % 3 : index % 4;
    if (byte == 3 && p.descriptor >= 0x80) byte = 2;
    std::array<uint32_t, 4> leaf2 = {0x00000001u, 0, 0, 0};
    leaf2[reg] |= uint32_t{p.descriptor} << (8 * byte);
    FakeCpu::answers[{2, 0}] = leaf2;
    ResetCacheSizeForTesting();
    EXPECT_EQ(Query(), std::make_pair(StatusOk, p.kilobytes * 1024))
        << std::hex << int(p.descriptor);
    ++index;
  }
}

// The table is the published list, in its order, with its end marker.
TEST(CacheLeaf2Table, HoldsEveryPublishedDescriptorInOrder) {
  using tztest::kPublished;
  constexpr size_t kCount = sizeof(kPublished) / sizeof(kPublished[0]);
  ASSERT_EQ(kCount, 55u);
  for (size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(CacheLeaf2SizeTable[i].descriptor, kPublished[i].descriptor) << i;
    EXPECT_EQ(CacheLeaf2SizeTable[i].size, uint32_t(kPublished[i].kilobytes) * 1024) << i;
  }
  EXPECT_EQ(CacheLeaf2SizeTable[kCount].descriptor, 0u);
  EXPECT_EQ(CacheLeaf2SizeTable[kCount].size, 0u);
}

TEST_F(CacheSize, Leaf2RegisterWithBit31HoldsNoDescriptors) {
  FakeCpu::Vendor(2, true);
  FakeCpu::answers[{2, 0}] = {0x00000001u, 0x807D0000u, 0, 0x00000021u};
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 256 * 1024));
}

TEST_F(CacheSize, Leaf2LowByteOfEaxIsNotADescriptor) {
  FakeCpu::Vendor(2, true);
  FakeCpu::answers[{2, 0}] = {0x00000001u, 0, 0, 0};  // low byte 1 is the count
  EXPECT_EQ(Query(), std::make_pair(StatusCacheNoSize, 0));
  ResetCacheSizeForTesting();
  FakeCpu::answers[{2, 0}] = {0x7D7D7D02u, 0, 0, 0};  // must be asked twice: refused
  EXPECT_EQ(Query(), std::make_pair(StatusCacheNoSize, 0));
}

TEST_F(CacheSize, OtherVendorOrNoLeaf2IsUnknown) {
  FakeCpu::Vendor(0x10, false);
  FakeCpu::Cache(0, 1, 8, 1, 64, 64);
  EXPECT_EQ(Query(), std::make_pair(StatusCacheUnknown, 0));
  ResetCacheSizeForTesting();
  FakeCpu::Vendor(1, true);
  EXPECT_EQ(Query(), std::make_pair(StatusCacheUnknown, 0));
}

TEST_F(CacheSize, AnsweredOnceThenRemembered) {
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 1, 8, 1, 64, 64);
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 32768));
  const int calls = FakeCpu::calls;
  FakeCpu::Cache(0, 1, 16, 1, 64, 8192);  // the processor "changes": not asked again
  EXPECT_EQ(Query(), std::make_pair(StatusOk, 32768));
  EXPECT_EQ(FakeCpu::calls, calls);
  // A failure is remembered as well.
  ResetCacheSizeForTesting();
  FakeCpu::Vendor(4, false);
  EXPECT_EQ(Query(), std::make_pair(StatusCacheUnknown, 0));
  FakeCpu::Vendor(4, true);
  EXPECT_EQ(Query(), std::make_pair(StatusCacheUnknown, 0));
}

// Threads racing on the first query all see the final size with its status.
TEST_F(CacheSize, ConcurrentFirstQueriesAgree) {
  FakeCpu::Vendor(4, true);
  FakeCpu::Cache(0, 3, 16, 1, 64, 8192);
  for (int round = 0; round < 20; ++round) {
    ResetCacheSizeForTesting();
    std::vector<std::thread> threads;
    std::vector<std::pair<PrimStatus, int32_t>> seen(8);
    for (int t = 0; t < 8; ++t) threads.emplace_back([&seen, t] { seen[t] = Query(); });
    for (auto& th : threads) th.join();
    for (const auto& s : seen) EXPECT_EQ(s, std::make_pair(StatusOk, 8388608));
  }
}

// On the real processor the answer is one of the three, and stable.
TEST(CacheSizeReal, RealProcessorIsConsistent) {
  ResetCacheSizeForTesting();
  int32_t a = -1, b = -1;
  const PrimStatus first = QueryCacheSize(&a);
  EXPECT_TRUE(first == StatusOk || first == StatusCacheUnknown || first == StatusCacheNoSize);
  EXPECT_EQ(QueryCacheSize(&b), first);
  EXPECT_EQ(a, b);
  if (first != StatusOk)
    EXPECT_EQ(a, 0);
  else
    EXPECT_GT(a, 0);
}

}  // namespace
