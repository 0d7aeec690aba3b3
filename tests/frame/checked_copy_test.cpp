/*
 * Runs the copy and move routines of the supported processor builds and compares the bytes they
 * leave with the source or with a simple reference, looking also for writes outside the
 * destination. Tables of function pointers, indexed by build number, let one test body serve
 * several builds, and BuildSupported is asked before a table entry runs a copy. ForEachPlacement
 * supplies the sweep over lengths and alignments. The streaming tests install FakeCpu through the
 * cpuid hook, so the cache size comes from its static answers, which a test must fill before it
 * calls a probe or a copy.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "frame/block_copy.h"
#include "frame/checked_copy.h"
#include "frame/cpuid.h"
#include "tz_guard_page.h"
#include "published_descriptors.h"
#include "tz_test_builds.h"

namespace {

using tztest::BuildName;
using tztest::BuildSupported;
using CheckedFn = PrimStatus (*)(const void*, void*, int32_t);
using MoveFn = void (*)(const void*, void*, size_t);

// The index is the build number that BuildSupported and BuildName also take. The five tables share
// it, so kMove16[b] and kCopy32[b] belong to the same build.
const std::array<CheckedFn, tz::kBuildCount> kMove16 = TZ_EACH_BUILD_OF(CheckedMove16);
const std::array<CheckedFn, tz::kBuildCount> kMove32 = TZ_EACH_BUILD_OF(CheckedMove32);
const std::array<CheckedFn, tz::kBuildCount> kCopyBytes = TZ_EACH_BUILD_OF(CheckedCopyBytes);
const std::array<CheckedFn, tz::kBuildCount> kCopy32 = TZ_EACH_BUILD_OF(CheckedCopy32);
const std::array<MoveFn, tz::kBuildCount> kBlockMove = TZ_EACH_BUILD_OF(BlockMove);

// The i >> 8 term keeps the bytes from repeating every 256 positions: Pattern(0) is 7 but
// Pattern(256) is 8. A copy displaced by exactly 256 bytes would otherwise go unnoticed.
uint8_t Pattern(size_t i) { return static_cast<uint8_t>(i * 131 + 7 + (i >> 8)); }

// Plain reference of a move: through a separate temporary.
void ReferenceMove(const uint8_t* src, uint8_t* dst, size_t n) {
  // The whole source is read before the first write. Copying in place with dst one byte above src
  // would spread src[0] over the range.
  std::vector<uint8_t> tmp(src, src + n);
  for (size_t i = 0; i < n; ++i) dst[i] = tmp[i];
}

// Every named routine with (pointers, count) cases: the pointer check comes
// before the count check, and nothing is written on an error.
TEST(CheckedCopy, ChecksPointersThenCountAndTouchNothing) {
  struct Case {
    bool srcNull, dstNull;
    int32_t n;
    PrimStatus expected;
  };
  // The first two rows combine a null pointer with a bad count and expect StatusNullPointer, which
  // fixes the order of the two checks. INT32_MIN is there because negating it overflows.
  const Case cases[] = {
      {true, false, 0, StatusNullPointer},      {false, true, -5, StatusNullPointer},
      {true, true, 4, StatusNullPointer},       {true, false, 4, StatusNullPointer},
      {false, false, 0, StatusBadSize},         {false, false, -1, StatusBadSize},
      {false, false, INT32_MIN, StatusBadSize},
  };
  std::vector<std::pair<std::string, CheckedFn>> routines;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    routines.push_back({"Move16 " + BuildName(b), kMove16[b]});
    routines.push_back({"Move32 " + BuildName(b), kMove32[b]});
    routines.push_back({"CopyBytes " + BuildName(b), kCopyBytes[b]});
    routines.push_back({"Copy32 " + BuildName(b), kCopy32[b]});
  }
  // Copy32Plain is added once, outside the build loop, and so runs without a BuildSupported
  // question.
  routines.push_back({"Copy32Plain", &tz_base::CheckedCopy32Plain});
  for (const auto& [name, fn] : routines) {
    for (const Case& c : cases) {
      std::vector<uint8_t> src(64, 0x11);
      tztest::Guarded dst(64);
      // The fill differs from the source's 0x11, so even a single copied byte shows up in the loop
      // below.
      std::memset(dst.data(), 0x22, 64);
      const PrimStatus st =
          fn(c.srcNull ? nullptr : src.data(), c.dstNull ? nullptr : dst.data(), c.n);
      EXPECT_EQ(st, c.expected) << name << " n=" << c.n;
      EXPECT_TRUE(dst.Intact()) << name;
      for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.data()[i], 0x22) << name;
    }
  }
}

// Source against an unreadable page, destination inside canaries, at every
// destination alignment modulo 32 and a source alignment that moves with n.
template <class Run>
void ForEachPlacement(size_t maxBytes, Run run) {
  // The 32 extra bytes leave room for the largest gap: with n = maxBytes and srcGap = 28 the
  // source still starts 4 bytes into the block. With srcGap = 0 it ends where the block ends, so
  // reading one byte too many leaves the block.
  tztest::GuardPageBlock srcBlock(maxBytes + 32);
  for (size_t n = 1; n <= maxBytes; ++n) {
    for (size_t srcGap = 0; srcGap < 32; srcGap += 7) {
      uint8_t* src = srcBlock.data() + srcBlock.size() - n - srcGap;
      // Adding n changes the data with the length, so bytes of one length are not mistaken for
      // those of the next.
      for (size_t i = 0; i < n; ++i) src[i] = Pattern(i + n);
      for (size_t dstOfs = 0; dstOfs < 32; ++dstOfs) {
        tztest::Guarded dst(n + 64, 64);
        // Rounds dst.data() + 32 down to a multiple of 32 and adds dstOfs, so dstOfs is the exact
        // alignment modulo 32. If dst.data() + 32 is 5 past a boundary, dstOfs = 3 gives
        // dst.data() + 30. The result lies 1 to 63 bytes into dst, which leaves at least one
        // canary byte on both sides of the n bytes.
        uint8_t* d = dst.data() + 32 + dstOfs - (reinterpret_cast<uintptr_t>(dst.data() + 32) & 31);
        // Everything of dst outside [d, d + n) must keep its canary value.
        std::memset(dst.data(), 0xA5, dst.size());
        run(src, d, n);
        bool ok = std::memcmp(d, src, n) == 0 && dst.Intact();
        for (uint8_t* p = dst.data(); p < d && ok; ++p) ok = *p == 0xA5;
        for (uint8_t* p = d + n; p < dst.data() + dst.size() && ok; ++p) ok = *p == 0xA5;
        // A failed ASSERT returns from ForEachPlacement only; the calling test goes on with its
        // next build or routine.
        ASSERT_TRUE(ok) << "n=" << n << " srcGap=" << srcGap << " dstOfs=" << dstOfs;
      }
    }
  }
}

TEST(CheckedCopy, CopiesReproduceTheSourceAtEveryAlignment) {
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    SCOPED_TRACE(BuildName(b));
    ForEachPlacement(300, [&](const uint8_t* s, uint8_t* d, size_t n) {
      // This ASSERT leaves just the lambda, so ForEachPlacement still compares the bytes after a
      // wrong status.
      ASSERT_EQ(kCopyBytes[b](s, d, static_cast<int32_t>(n)), StatusOk);
    });
    ForEachPlacement(300, [&](const uint8_t* s, uint8_t* d, size_t n) { kBlockMove[b](s, d, n); });
    // Copy32 counts elements of 4 bytes while n counts bytes: n = 72 becomes 18 elements. Lengths
    // that are no multiple of 4 are filled by memcpy, because the byte check in ForEachPlacement
    // runs for them too.
    ForEachPlacement(75, [&](const uint8_t* s, uint8_t* d, size_t n) {
      if (n % 4 == 0)
        ASSERT_EQ(kCopy32[b](s, d, static_cast<int32_t>(n / 4)), StatusOk);
      else
        std::memcpy(d, s, n);
    });
  }
}

TEST(CheckedCopy, BuildSpecificBlockCopiesReproduceTheSource) {
  // The int is the build that must be supported before the routine may run. The lambdas adapt
  // routines with a return value or a 32-bit count to MoveFn, and some check the returned pointer
  // on the way.
  std::vector<std::pair<int, MoveFn>> copies = {
      {tztest::kBase,
       [](const void* s, void* d, size_t n) { tz_base::BlockCopyStreaming(s, d, n); }},
      {tztest::kSsse3,
       [](const void* s, void* d, size_t n) { tz_ssse3::BlockCopyStreaming(s, d, n); }},
      {tztest::kSse41,
       [](const void* s, void* d, size_t n) { tz_sse41::BlockCopyStreaming(s, d, n); }},
      {tztest::kAvx, &tz_avx::BlockCopyLarge},
      {tztest::kAvx,
       [](const void* s, void* d, size_t n) { EXPECT_EQ(tz_avx::BlockCopyVector(s, d, n), d); }},
      {tztest::kAvx, &tz_avx::BlockMoveVector},
      {tztest::kAvx2, &tz_avx2::BlockCopyLarge},
      {tztest::kAvx2,
       [](const void* s, void* d, size_t n) {
         // The AVX2 vector copy returns the end of the written range, the AVX one its start, so a
         // caller cannot exchange one for the other without adjusting the pointer.
         EXPECT_EQ(tz_avx2::BlockCopyVector(s, d, n), static_cast<uint8_t*>(d) + n);
       }},
      {tztest::kBase,
       [](const void* s, void* d, size_t n) {
         EXPECT_EQ(tz_base::BlockCopyPlain(s, d, static_cast<int32_t>(n)), d);
       }},
  };
  for (auto& [build, fn] : copies) {
    if (!BuildSupported(build)) continue;
    SCOPED_TRACE(BuildName(build));
    ForEachPlacement(300, [&](const uint8_t* s, uint8_t* d, size_t n) { fn(s, d, n); });
  }
}

// Large copies cross every loop threshold (64-byte blocks, the AVX copy's
// downward run from 16384, the string move from 32768, 128-byte SSSE3 steps).
TEST(CheckedCopy, LargeCopiesAtMixedAlignments) {
  const size_t sizes[] = {16383, 16384, 16385, 32767, 32768, 32769, 65537, 100000};
  // The destination has to hold 64 + 32 + 100000 bytes plus the canary behind them, and the source
  // 20 + 100000; both sizes leave room beyond that.
  std::vector<uint8_t> src(100000 + 64), dst(100000 + 64 + 128);
  for (size_t i = 0; i < src.size(); ++i) src[i] = Pattern(i);
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (size_t n : sizes) {
      for (size_t so : {0, 3, 16, 20}) {
        for (size_t dofs : {0, 5, 16, 32}) {
          std::fill(dst.begin(), dst.end(), 0xA5);
          ASSERT_EQ(kCopyBytes[b](src.data() + so, dst.data() + 64 + dofs, static_cast<int32_t>(n)),
                    StatusOk);
          ASSERT_EQ(std::memcmp(dst.data() + 64 + dofs, src.data() + so, n), 0)
              << BuildName(b) << " " << n;
          // These are the bytes directly before and directly after the copied range, which starts
          // at 64 + dofs.
          ASSERT_EQ(dst[63 + dofs], 0xA5);
          ASSERT_EQ(dst[64 + dofs + n], 0xA5);
        }
      }
    }
  }
}

// Overlapping shifts in both directions equal a move through a temporary,
// below and above 64 bytes, past the 32768-byte string move, at every
// alignment of the two pointers.
TEST(CheckedCopy, MovesShiftOverlappingTablesExactly) {
  const size_t lengths[] = {1,  2,   3,   7,   15,  31,  33,  63,   64,
                            65, 100, 127, 128, 129, 200, 300, 40000};
  // A negative shift puts the destination below the source, where an ascending copy is right; a
  // positive one puts it above, where ascending order would overwrite source bytes not yet read.
  // The ranges overlap only when the shift is smaller in size than len, so len = 1 covers the
  // disjoint case.
  const ptrdiff_t shifts[] = {-40, -17, -8, -4, -1, 1, 2, 4, 9, 16, 33};
  std::vector<uint8_t> buf(40000 + 256), expect;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (size_t len : lengths) {
      for (ptrdiff_t shift : shifts) {
        // Short lengths try 32 consecutive bases and thus each residue modulo 32. The 40000-byte
        // length steps by 5 and tries seven, from 64 to 94.
        for (size_t base = 64; base < 64 + 32; base += (len > 1000 ? 5 : 1)) {
          for (size_t i = 0; i < buf.size(); ++i) buf[i] = Pattern(i);
          expect = buf;
          // The sum is formed in signed arithmetic because shift may be negative. Its smallest
          // value is 64 - 40 = 24, so the destination stays inside buf.
          const size_t src = base, dst = static_cast<size_t>(static_cast<ptrdiff_t>(base) + shift);
          ReferenceMove(expect.data() + src, expect.data() + dst, len);
          kBlockMove[b](buf.data() + src, buf.data() + dst, len);
          // The whole buffers are compared, so a write outside the destination range fails as
          // well.
          ASSERT_EQ(buf, expect) << BuildName(b) << " len=" << len << " shift=" << shift
                                 << " base=" << base;
        }
      }
    }
  }
}

TEST(CheckedCopy, Move16AndMove32CountElements) {
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t n : {1, 5, 31, 32, 33, 100}) {
      // The source starts k elements above the destination, so the ranges overlap whenever k < n.
      // The count is in elements: a routine that took n = 100 as bytes would move only 50 of the
      // 16-bit values and fail the comparison.
      for (int32_t k : {1, 3, 8}) {
        // A weight table shifted toward its start by k elements.
        std::vector<uint16_t> t16(static_cast<size_t>(n + k + 4)), e16;
        std::vector<uint32_t> t32(static_cast<size_t>(n + k + 4)), e32;
        for (size_t i = 0; i < t16.size(); ++i)
          t16[i] = static_cast<uint16_t>(i * 977 + 1), t32[i] = uint32_t(i * 0x01010101u + 3);
        e16 = t16;
        e32 = t32;
        // The expected tables are built from t16 and t32 before the moves change them, so the
        // overlap cannot affect the reference.
        for (int32_t i = 0; i < n; ++i)
          e16[size_t(i)] = t16[size_t(i + k)], e32[size_t(i)] = t32[size_t(i + k)];
        ASSERT_EQ(kMove16[b](t16.data() + k, t16.data(), n), StatusOk);
        ASSERT_EQ(kMove32[b](t32.data() + k, t32.data(), n), StatusOk);
        EXPECT_EQ(t16, e16) << BuildName(b) << " n=" << n << " k=" << k;
        EXPECT_EQ(t32, e32) << BuildName(b) << " n=" << n << " k=" << k;
      }
    }
  }
}

TEST(CheckedCopy, MoveOntoItselfLeavesTheData) {
  std::vector<uint8_t> buf(500);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = Pattern(i);
  const std::vector<uint8_t> before = buf;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    // A correct move leaves buf as it was, so it need not be refilled between builds or lengths.
    // The last byte reached is at 402 of 500.
    for (size_t n : {1, 63, 64, 400}) kBlockMove[b](buf.data() + 3, buf.data() + 3, n);
    EXPECT_EQ(buf, before) << BuildName(b);
  }
}

TEST(CheckedCopy, Copy32ChunkPlan) {
  struct Case {
    int32_t n, chunks, last;
  };
  // One piece may hold at most 0x1FFFFFFF elements, since 0x20000000 * 4 no longer fits a positive
  // int32_t. A whole chunk is 0x1FFFFFF8 elements, so 0x20000000 splits into one chunk and 8 left
  // over, and 0x7FFFFFFF into four chunks (0x7FFFFFE0) and 0x1F.
  const Case cases[] = {
      {1, 0, 1},
      {0x1FFFFFFF, 0, 0x1FFFFFFF},
      {0x20000000, 1, 8},
      {0x3FFFFFF8, 2, 8},  // the first count cut into two whole chunks
      {0x3FFFFFF0, 1, 0x1FFFFFF8},
      {0x3FFFFFF7, 1, 0x1FFFFFFF},
      {0x7FFFFFFF, 4, 0x1F},
  };
  for (const Case& c : cases) {
    const Copy32ChunkPlan plan = PlanCopy32Chunks(c.n);
    EXPECT_EQ(plan.chunks, c.chunks) << std::hex << c.n;
    EXPECT_EQ(plan.lastElements, c.last) << std::hex << c.n;
    // The pieces add up to the count and each fits a positive 32-bit byte count.
    EXPECT_EQ(int64_t(plan.chunks) * kCopy32ChunkElements + plan.lastElements, c.n);
    // Once a count is split, the last piece still has at least 8 elements; it is not empty even
    // for 0x3FFFFFF0, an exact multiple of the chunk, which gives one chunk and a full last piece.
    EXPECT_GE(plan.lastElements, c.n > 0x1FFFFFFF ? 8 : 1);
    EXPECT_LE(int64_t(plan.lastElements) * 4, INT32_MAX);
  }
}

// The string-move copy and the vector copy meet at 32768 bytes and give the
// same bytes.
TEST(CheckedCopy, AvxCopiesMeetAtThirtyTwoKilobytes) {
  std::vector<uint8_t> src(32768 + 16), a(32768 + 32), c(32768 + 32);
  for (size_t i = 0; i < src.size(); ++i) src[i] = Pattern(i);
  for (int b = tztest::kAvx; b <= tztest::kAvx2; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t n : {32767, 32768}) {
      // Both destinations start out equal, so comparing a with c in full also covers the bytes
      // around the copy.
      std::fill(a.begin(), a.end(), 0);
      std::fill(c.begin(), c.end(), 0);
      ASSERT_EQ(kCopyBytes[b](src.data() + 1, a.data() + 3, n), StatusOk);
      if (b == tztest::kAvx)
        tz_avx::BlockCopyLarge(src.data() + 1, c.data() + 3, size_t(n));
      else
        tz_avx2::BlockCopyLarge(src.data() + 1, c.data() + 3, size_t(n));
      EXPECT_EQ(a, c) << BuildName(b) << " " << n;
      EXPECT_EQ(std::memcmp(a.data() + 3, src.data() + 1, size_t(n)), 0);
    }
  }
}

TEST(CheckedCopy, PlainCopyOfNothingCopiesNothing) {
  uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
  // The count is signed and there is no status to report, so zero and negative counts simply
  // return dst. The checked routines answer StatusBadSize to such counts.
  EXPECT_EQ(tz_base::BlockCopyPlain(src, dst, 0), dst);
  EXPECT_EQ(tz_base::BlockCopyPlain(src, dst, -3), dst);
  for (uint8_t v : dst) EXPECT_EQ(v, 9);
}

// BuildSse41 chooses the direction of an aligned copy from the two page
// offsets (forward when the source lies 64 bytes further into its page,
// backward at equal offsets); the bytes are the same either way.
TEST(CheckedCopy, Sse41AlignedCopyDirectionsGiveTheSameBytes) {
  if (!BuildSupported(tztest::kSse41)) GTEST_SKIP() << "no SSE4.1";
  // Reaching a page boundary costs at most 4095 bytes, which leaves 8193 of the three pages. The
  // furthest read ends at 3968 + 4000 = 7968.
  std::vector<uint8_t> srcBuf(3 * 4096), dstBuf(3 * 4096);
  // Negating the address modulo 4096 gives the distance to the next page boundary: an address
  // ending in 0xF10 moves up by 0xF0, an aligned one by 0.
  uint8_t* srcPage = srcBuf.data() + ((0 - reinterpret_cast<uintptr_t>(srcBuf.data())) & 4095);
  uint8_t* dstPage = dstBuf.data() + ((0 - reinterpret_cast<uintptr_t>(dstBuf.data())) & 4095);
  for (size_t i = 0; i < 4096 + 512; ++i) srcPage[i] = Pattern(i);
  // The offsets are multiples of 16 and dstPage is page aligned, so both pointers have the same
  // residue modulo 16, as the aligned copy needs.
  for (size_t srcOfs : {size_t{64}, size_t{0}, size_t{3968}, size_t{160}, size_t{176}})
    for (size_t n : {64, 100, 1000, 4000}) {
      std::fill(dstBuf.begin(), dstBuf.end(), 0xA5);
      tz_sse41::BlockCopyStreaming(srcPage + srcOfs, dstPage, n);
      ASSERT_EQ(std::memcmp(dstPage, srcPage + srcOfs, n), 0) << srcOfs << " " << n;
      ASSERT_EQ(dstPage[n], 0xA5);
      // If the buffer itself begins on a page boundary, no byte exists before dstPage to inspect.
      if (dstPage > dstBuf.data()) {
        ASSERT_EQ(dstPage[-1], 0xA5);
      }
    }
}

// ---------------------------------------------------------------- streaming

// A processor made of cpuid answers; counts the leaf-2 questions.
struct FakeCpu {
  // The state is static because the cpuid hook is a plain function pointer and carries no object.
  static inline std::map<std::pair<int32_t, int32_t>, std::array<uint32_t, 4>> answers;
  static inline int leaf2Calls = 0;
  static void Cpuid(uint32_t regs[4], int32_t leaf, int32_t subleaf) {
    if (leaf == 2) ++leaf2Calls;
    // Only leaf 4 keeps its subleaf; for other leaves it is folded to 0, so an answer is found
    // whatever subleaf the caller passes. A leaf without an entry reads as four zeros.
    auto it = answers.find({leaf, leaf == 4 ? subleaf : 0});
    for (int i = 0; i < 4; ++i) regs[i] = it == answers.end() ? 0 : it->second[size_t(i)];
  }
  static void Intel(uint32_t maxLeaf, uint32_t cores, std::array<uint32_t, 4> leaf2) {
    answers.clear();
    // The registers are stored as eax, ebx, ecx, edx, but the vendor text runs through ebx, edx,
    // ecx. The third entry therefore holds its last four letters.
    answers[{0, 0}] = {maxLeaf, 0x756E6547u, 0x6C65746Eu, 0x49656E69u};
    // Leaf 4 carries the number of cores minus one in its top six bits, so 4 cores are stored as 3
    // << 26. Passing 0 cores would wrap around.
    answers[{4, 0}] = {((cores - 1) << 26) | 0x121, 0, 0, 0};
    answers[{2, 0}] = leaf2;
  }
};

class StreamingCopy : public ::testing::Test {
 protected:
  // The counter is reset here but the answers are not, so a test has to call FakeCpu::Intel before
  // it relies on them. TearDown puts the former hook back for the tests that follow.
  void SetUp() override {
    FakeCpu::leaf2Calls = 0;
    previous_ = SetCpuidHookForTesting(&FakeCpu::Cpuid);
  }
  void TearDown() override { SetCpuidHookForTesting(previous_); }
  CpuidHook previous_ = nullptr;
};

using ProbeFn = uint32_t (*)();
// Positions follow the build numbers, which is why the loops can compare b with tztest::kBase and
// pass it to BuildName.
const std::array<ProbeFn, 3> kProbe = {&tz_base::StreamingCacheSize, &tz_ssse3::StreamingCacheSize,
                                       &tz_sse41::StreamingCacheSize};
using StreamFn = void* (*)(const void*, void*, size_t);
const std::array<StreamFn, 3> kStream = {
    &tz_base::BlockCopyStreaming, &tz_ssse3::BlockCopyStreaming, &tz_sse41::BlockCopyStreaming};

TEST_F(StreamingCopy, ProbeReadsLeafTwoDescriptors) {
  struct Case {
    const char* what;
    bool intel;
    uint32_t maxLeaf, cores;
    std::array<uint32_t, 4> leaf2;
    uint32_t base, others;
  };
  const uint32_t MB = 1 << 20;
  // The base column is the cache size divided by the cores of leaf 4, the others column the
  // undivided size: 2 MB over 4 cores gives 512 KB and 2 MB. Descriptors are single bytes of the
  // leaf-2 registers; the low byte of eax is a count instead and must be 1. A register with bit 31
  // set is skipped even though its low byte is a known descriptor.
  const Case cases[] = {
      {"2 MB over 4 cores", true, 4, 4, {0x00004501, 0, 0, 0}, MB / 2, 2 * MB},
      {"cores ignored below leaf 4", true, 3, 4, {0x00004501, 0, 0, 0}, 2 * MB, 2 * MB},
      {"largest table entry wins", true, 4, 1, {0x00434501, 0x4D000000, 0, 0}, 16 * MB, 16 * MB},
      {"24 MB code", true, 4, 2, {0x01, 0xEC, 0, 0}, 12 * MB, 24 * MB},
      {"bit 31 register holds nothing", true, 4, 1, {0x01, 0x80000045u, 0, 0}, 0, 0},
      {"low byte of eax is no descriptor", true, 4, 1, {0x45, 0, 0, 0}, 0, 0},
      {"leaf 2 count not 1", true, 4, 1, {0x00004502, 0, 0, 0}, 0, 0},
      {"unknown descriptors", true, 4, 1, {0x00FF0001, 0, 0, 0}, 0, 0},
      {"not Intel", false, 4, 1, {0x00004501, 0, 0, 0}, 0, 0},
      {"only 384 KB (not in the copy's table)", true, 4, 1, {0x00003D01, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    FakeCpu::Intel(c.maxLeaf, c.cores, c.leaf2);
    // Only leaf 0 is replaced. The 2 MB descriptor stays in leaf 2, so a result of 0 has to come
    // from the vendor check.
    if (!c.intel) FakeCpu::answers[{0, 0}] = {c.maxLeaf, 0x68747541u, 0x444D4163u, 0x69746E65u};
    for (int b = 0; b < int(kProbe.size()); ++b)
      EXPECT_EQ(kProbe[size_t(b)](), b == tztest::kBase ? c.base : c.others)
          << c.what << " " << BuildName(b);
  }
}

// Every published descriptor alone: the probe knows the caches of 512 KB
// and more, the same sizes as the cache-size query, and none below.
TEST_F(StreamingCopy, ProbeKnowsEveryPublishedDescriptorOfHalfAMegabyteOrMore) {
  for (const tztest::PublishedDescriptor& p : tztest::kPublished) {
    // The descriptor goes into bits 8 to 15, above the count of 1. Two cores make the baseline
    // report half the size.
    FakeCpu::Intel(4, 2, {0x00000001u | (uint32_t{p.descriptor} << 8), 0, 0, 0});
    const uint32_t size = p.kilobytes >= 512 ? uint32_t(p.kilobytes) * 1024 : 0;
    for (int b = 0; b < int(kProbe.size()); ++b)
      EXPECT_EQ(kProbe[size_t(b)](), b == tztest::kBase ? size / 2 : size)
          << std::hex << int(p.descriptor) << " " << BuildName(b);
  }
}

// One string-move copy serves both AVX builds.
TEST(CheckedCopy, AvxBuildsShareOneStringMoveCopy) {
  // It follows that both branches of AvxCopiesMeetAtThirtyTwoKilobytes reach the same function.
  EXPECT_EQ(&tz_avx2::BlockCopyLarge, &tz_avx::BlockCopyLarge);
}

// With a cache small enough, the large copies stream; the bytes equal those
// of the cached loops, and the probe ran exactly when a streaming test was due.
TEST_F(StreamingCopy, StreamingAndCachedPathsGiveIdenticalBytes) {
  // Aligning the destination uses up to 15 bytes, so 0x20001 + 16 stays above 0x20000 at any
  // alignment. The exact 0x80000 falls below that limit as soon as one byte is used, while 0x80000
  // + 77 does not.
  const size_t sizes[] = {0x20001 + 16, 0x80000 - 1, 0x80000, 0x80000 + 77, 0x100000 + 1234};
  std::vector<uint8_t> src(0x100000 + 1234 + 64), dst(src.size() + 64);
  for (size_t i = 0; i < src.size(); ++i) src[i] = Pattern(i);
  for (bool small : {true, false}) {
    // 512 KB (4 cores share 2 MB in the baseline), or an AMD processor.
    FakeCpu::Intel(4, 4, {0x00004501, 0, 0, 0});
    if (!small) FakeCpu::answers[{0, 0}] = {4, 0x68747541u, 0x444D4163u, 0x69746E65u};
    for (int b = 0; b < int(kProbe.size()); ++b) {
      if (!BuildSupported(b)) continue;
      for (size_t n : sizes) {
        for (size_t so : {0, 3, 16}) {
          for (size_t dofs : {0, 3, 5}) {
            std::fill(dst.begin(), dst.end(), 0xA5);
            // Reset before each copy, so the count belongs to this copy alone.
            FakeCpu::leaf2Calls = 0;
            kStream[size_t(b)](src.data() + so, dst.data() + 32 + dofs, n);
            ASSERT_EQ(std::memcmp(dst.data() + 32 + dofs, src.data() + so, n), 0)
                << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs;
            ASSERT_EQ(dst[31 + dofs], 0xA5);
            ASSERT_EQ(dst[32 + dofs + n], 0xA5);
            // Equal misalignment takes the aligned loop at once in the
            // baseline and SSE4.1 copies: never a probe there.
            const size_t remaining =
                (reinterpret_cast<uintptr_t>(dst.data() + 32 + dofs) & 15)
                    ? n - (16 - (reinterpret_cast<uintptr_t>(dst.data() + 32 + dofs) & 15))
                    : n;
            // The bytes that bring the destination to a 16-byte boundary no longer count toward
            // the threshold: an address ending in 5 uses 11, so n = 0x80000 leaves 0x7FFF5 and the
            // baseline does not probe.
            const bool sameResidue = ((reinterpret_cast<uintptr_t>(src.data() + so) ^
                                       reinterpret_cast<uintptr_t>(dst.data() + 32 + dofs)) &
                                      15) == 0;
            // The limits differ by build: SSSE3 needs strictly more than 0x20000 bytes left, the
            // baseline at least 0x80000, SSE4.1 at least 0x100000. The exemption needs a
            // misaligned destination; two pointers already on a 16-byte boundary still lead to a
            // probe.
            bool probes;
            if (b == tztest::kSsse3)
              probes = remaining > 0x20000;
            else if (b == tztest::kBase)
              probes = remaining >= 0x80000 &&
                       !(sameResidue && (reinterpret_cast<uintptr_t>(dst.data() + 32 + dofs) & 15));
            else
              probes = remaining >= 0x100000 &&
                       !(sameResidue && (reinterpret_cast<uintptr_t>(dst.data() + 32 + dofs) & 15));
            // With the other vendor the probe ends before leaf 2, so the counter stays at 0 even
            // where a probe is due. Hence the condition on small.
            EXPECT_EQ(FakeCpu::leaf2Calls > 0, probes && small)
                << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs;
          }
        }
      }
    }
  }
}

}  // namespace
