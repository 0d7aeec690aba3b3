/*
 * Checks processor detection and the routines that read and write the floating-point control
 * state. The detection tests replace cpuid and xgetbv by hooks that answer from a static table, so
 * feature bits can be combined freely; the fixture restores the former hooks, after which the
 * remaining tests see the real processor. The floating-point tests change the live MXCSR and x87
 * words and compare them with raw reads, between a save in SetUp and a restore in TearDown. The
 * last test classifies doubles by their bit patterns.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <xmmintrin.h>

#include "frame/cpu_features.h"
#include "frame/cpuid.h"

namespace {

// ---------------------------------------------------------------------------
// A processor made of a table of cpuid answers and an xgetbv that counts.

struct FakeCpu {
  // The key is unsigned so that extended leaves can be written as 0x80000001u. The hook receives
  // the leaf as int32_t, where that value is negative, and Cpuid casts it back before the lookup.
  static inline std::map<std::pair<uint32_t, int32_t>, std::array<uint32_t, 4>> answers;
  static inline uint64_t xcr0 = 0;
  static inline int xgetbvCalls = 0;
  static void Cpuid(uint32_t regs[4], int32_t leaf, int32_t subleaf) {
    auto it = answers.find({static_cast<uint32_t>(leaf), leaf == 4 ? subleaf : 0});
    // A leaf without an entry reads as four zeros, so a test sets just the leaves it needs.
    const std::array<uint32_t, 4> r = it == answers.end() ? std::array<uint32_t, 4>{} : it->second;
    for (int i = 0; i < 4; ++i) regs[i] = r[i];
  }
  static uint64_t Xgetbv(uint32_t xcr) {
    // The count matters as much as the value: the AVX test requires that xgetbv is not executed at
    // all without both feature bits.
    ++xgetbvCalls;
    return xcr == 0 ? xcr0 : 0;
  }
};

class CpuFeaturesFake : public ::testing::Test {
 protected:
  // Answers, XCR0 and counter are static and would carry over from the test before, so they are
  // cleared before the hooks go in.
  void SetUp() override {
    FakeCpu::answers.clear();
    FakeCpu::xcr0 = 0;
    FakeCpu::xgetbvCalls = 0;
    previousCpuid_ = SetCpuidHookForTesting(&FakeCpu::Cpuid);
    previousXgetbv_ = SetXgetbvHookForTesting(&FakeCpu::Xgetbv);
  }
  void TearDown() override {
    SetCpuidHookForTesting(previousCpuid_);
    SetXgetbvHookForTesting(previousXgetbv_);
  }
  CpuidHook previousCpuid_ = nullptr;
  XgetbvHook previousXgetbv_ = nullptr;
};

// The values are positions in the four-register answer arrays, so the order must stay eax, ebx,
// ecx, edx.
enum Reg { kEax, kEbx, kEcx, kEdx };

// Each single-bit probe sees its bit alone, and every bit but its own.
TEST_F(CpuFeaturesFake, EachProbeReadsItsOwnBit) {
  const struct {
    const char* name;
    uint32_t (*probe)();
    Reg reg;
    int bit;
  } probes[] = {
      {"HasTsc", &HasTsc, kEdx, 4},      {"HasMmx", &HasMmx, kEdx, 23},
      {"HasSse", &HasSse, kEdx, 25},     {"HasSse2", &HasSse2, kEdx, 26},
      {"HasSse3", &HasSse3, kEcx, 0},    {"HasSsse3", &HasSsse3, kEcx, 9},
      {"HasSse41", &HasSse41, kEcx, 19}, {"HasSse42", &HasSse42, kEcx, 20},
      {"HasMovbe", &HasMovbe, kEcx, 22},
  };
  for (const auto& p : probes) {
    // Two opposite patterns catch a probe of the wrong bit. HasSse at bit 25 must give exactly 1
    // for 0x02000000 and 0 for 0xFDFFFFFF, so a result that is merely nonzero does not pass.
    std::array<uint32_t, 4> only{}, allBut{~0u, ~0u, ~0u, ~0u};
    only[p.reg] = 1u << p.bit;
    allBut[p.reg] &= ~(1u << p.bit);
    FakeCpu::answers[{1, 0}] = only;
    EXPECT_EQ(p.probe(), 1u) << p.name;
    FakeCpu::answers[{1, 0}] = allBut;
    EXPECT_EQ(p.probe(), 0u) << p.name;
  }
}

TEST_F(CpuFeaturesFake, HyperThreadingNeedsTheBitAndTwoLogicalProcessors) {
  const struct {
    bool bit;
    uint32_t logical;
    uint32_t expected;
  } cases[] = {{true, 2, 1}, {true, 255, 1}, {true, 1, 0}, {true, 0, 0}, {false, 8, 0}};
  for (const auto& c : cases) {
    // The logical processor count sits in bits 16 to 23 of ebx, and the bits around it are all
    // set. With a count of 1, a probe that shifted without masking would read 0xFF01 and wrongly
    // report hyper-threading.
    FakeCpu::answers[{1, 0}] = {0, (c.logical << 16) | 0xFF00FFFFu, 0, c.bit ? 1u << 28 : 0};
    EXPECT_EQ(HasHyperThreading(), c.expected) << c.bit << " " << c.logical;
  }
}

TEST_F(CpuFeaturesFake, LongModeOnlyWhenTheExtendedLeafExists) {
  const struct {
    uint32_t maxExtended, edx;
    uint32_t expected;
  } cases[] = {{0x80000000u, 1u << 29, 0},
               {0x80000001u, 1u << 29, 1},
               {0x80000008u, ~(1u << 29), 0},
               {0x80000008u, 1u << 29, 1},
               {0, ~0u, 0}};
  // The maximum extended leaf must reach 0x80000001 before bit 29 of that leaf's edx counts. The
  // comparison has to be unsigned: as signed numbers, the maximum of 0 in the last row would be
  // above 0x80000001.
  for (const auto& c : cases) {
    FakeCpu::answers[{0x80000000u, 0}] = {c.maxExtended, 0, 0, 0};
    FakeCpu::answers[{0x80000001u, 0}] = {0, 0, 0, c.edx};
    EXPECT_EQ(HasLongMode(), c.expected) << std::hex << c.maxExtended << " " << c.edx;
  }
}

// xgetbv runs only when OSXSAVE and AVX are both reported; then both of
// XCR0's SSE and AVX state bits are needed.
TEST_F(CpuFeaturesFake, AvxAsksXgetbvOnlyWithBothBits) {
  // Executing xgetbv without OSXSAVE raises an invalid-opcode fault, so the order of the checks
  // matters. Of the XCR0 values, 6, 7 and 0xE7 contain both state bits, 2 and 4 just one.
  for (uint32_t ecx : {0u, 1u << 27, 1u << 28, (1u << 27) | (1u << 28)})
    for (uint64_t xcr0 : {0x0ull, 0x2ull, 0x4ull, 0x6ull, 0x7ull, 0xE7ull}) {
      FakeCpu::answers[{1, 0}] = {0, 0, ecx, 0};
      FakeCpu::xcr0 = xcr0;
      FakeCpu::xgetbvCalls = 0;
      const bool both = ecx == ((1u << 27) | (1u << 28));
      EXPECT_EQ(HasAvx(), both && (xcr0 & 6) == 6 ? 1u : 0u) << std::hex << ecx << " " << xcr0;
      EXPECT_EQ(FakeCpu::xgetbvCalls, both ? 1 : 0);
    }
}

TEST_F(CpuFeaturesFake, CoresPerPackageFromLeafFour) {
  FakeCpu::answers[{0, 0}] = {3, 0, 0, 0};
  FakeCpu::answers[{4, 0}] = {7u << 26, 0, 0, 0};
  // Leaf 4 already has an answer here, but the highest leaf is 3, so it must not be used and the
  // result falls back to 1.
  EXPECT_EQ(CoresPerPackage(), 1u);
  FakeCpu::answers[{0, 0}] = {4, 0, 0, 0};
  EXPECT_EQ(CoresPerPackage(), 8u);
  // The low 26 bits are all set and must not leak into the result: the field holds 63, which means
  // 64 cores.
  FakeCpu::answers[{4, 0}] = {(63u << 26) | 0x3FFFFFFu, 0, 0, 0};
  EXPECT_EQ(CoresPerPackage(), 64u);
}

TEST_F(CpuFeaturesFake, RecordTakesEveryFieldFromItsLeaf) {
  // eax: stepping 0x5, model 0xA, family 0x6, type 2, extended model 0x9,
  // extended family 0x3C.
  const uint32_t eax = 0x5 | 0xA << 4 | 0x6 << 8 | 2 << 12 | 0x9 << 16 | 0x3Cu << 20;
  // Neighbouring features alternate between set and clear, so a field filled from the wrong bit is
  // noticed. SSE is left out here, and ecx has OSXSAVE without AVX.
  const uint32_t edx = 1u << 23 | 1u << 26 | 1u << 28 | 0x11;
  const uint32_t ecx = 1u << 0 | 1u << 19 | 1u << 22 | 1u << 27;
  FakeCpu::answers[{0, 0}] = {4, 0, 0, 0};
  FakeCpu::answers[{1, 0}] = {eax, 3u << 16, ecx, edx};
  FakeCpu::answers[{2, 0}] = {0x665B5001u, 0, 0, 0x007A7000u};
  FakeCpu::answers[{4, 0}] = {3u << 26, 0, 0, 0};
  FakeCpu::answers[{0x80000000u, 0}] = {0x80000008u, 0, 0, 0};
  FakeCpu::answers[{0x80000001u, 0}] = {0, 0, 0, 1u << 29};
  CpuFeatures f;
  // The fill marks fields that are not written: the ninth keeps 0x5A5A5A5A and is expected to.
  std::memset(&f, 0x5A, sizeof f);
  EXPECT_EQ(GetCpuFeatures(&f), 0x665B5001u);
  // Extended family 0x3C and extended model 9 are stored in fields of their own and not added to
  // family 6 and model 0xA. The core count is the 3 of leaf 4 plus one.
  const int32_t expected[23] = {6,          5,          0xA, 2,          static_cast<int32_t>(edx),
                                0x665B5001, 0x007A7000, 1,   0x5A5A5A5A, 0,
                                1,          1,          1,   1,          0,
                                4,          1,          0,   0x3C,       9,
                                1,          0,          1};
  // Adding or removing a field breaks the build here, before the memcpy below could read past the
  // record or miss its end.
  static_assert(sizeof(CpuFeatures) == sizeof expected);
  int32_t got[23];
  std::memcpy(got, &f, sizeof got);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(got[i], expected[i]) << "field " << i + 1;
  // OSXSAVE is set but AVX is not, so no xgetbv is due.
  EXPECT_EQ(FakeCpu::xgetbvCalls, 0);

  // Every other bit: the complementary processor.
  FakeCpu::answers[{1, 0}] = {~eax, 0, ~ecx, ~edx};
  FakeCpu::answers[{0x80000001u, 0}] = {0, 0, 0, 0};
  // With a highest leaf of 2, the leaf-4 answer above is ignored and coresPerPackage becomes 1.
  FakeCpu::answers[{0, 0}] = {2, 0, 0, 0};
  GetCpuFeatures(&f);
  EXPECT_EQ(f.mmx, 0);
  EXPECT_EQ(f.sse, 1);
  EXPECT_EQ(f.sse2, 0);
  EXPECT_EQ(f.hyperThreading, 0);
  EXPECT_EQ(f.sse3, 0);
  EXPECT_EQ(f.ssse3, 1);
  EXPECT_EQ(f.sse41, 0);
  EXPECT_EQ(f.sse42, 1);
  EXPECT_EQ(f.movbe, 0);
  // The record stores the raw AVX bit, so it is 1 although OSXSAVE is 0. HasAvx would return 0 for
  // the same processor.
  EXPECT_EQ(f.avx, 1);
  EXPECT_EQ(f.osxsave, 0);
  EXPECT_EQ(f.longMode, 0);
  EXPECT_EQ(f.coresPerPackage, 1);
  // The record was not refilled between the two calls, so this shows that neither of them wrote
  // the field.
  EXPECT_EQ(f.reserved, 0x5A5A5A5A);
}

// ---------------------------------------------------------------------------
// The real processor.

TEST(CpuFeaturesReal, ProbesAgreeWithTheCompiler) {
  __builtin_cpu_init();
  // The builtin promises only a nonzero value for a supported feature, so it is reduced to 1 or 0
  // before the comparison.
  EXPECT_EQ(HasMmx(), __builtin_cpu_supports("mmx") ? 1u : 0u);
  EXPECT_EQ(HasSse(), __builtin_cpu_supports("sse") ? 1u : 0u);
  EXPECT_EQ(HasSse2(), __builtin_cpu_supports("sse2") ? 1u : 0u);
  EXPECT_EQ(HasSse3(), __builtin_cpu_supports("sse3") ? 1u : 0u);
  EXPECT_EQ(HasSsse3(), __builtin_cpu_supports("ssse3") ? 1u : 0u);
  EXPECT_EQ(HasSse41(), __builtin_cpu_supports("sse4.1") ? 1u : 0u);
  EXPECT_EQ(HasSse42(), __builtin_cpu_supports("sse4.2") ? 1u : 0u);
  EXPECT_EQ(HasAvx(), __builtin_cpu_supports("avx") ? 1u : 0u);
  EXPECT_EQ(HasLongMode(), 1u);  // a 64-bit process runs in long mode
  EXPECT_EQ(HasTsc(), 1u);
  EXPECT_GE(CoresPerPackage(), 1u);
  CpuFeatures f;
  GetCpuFeatures(&f);
  EXPECT_EQ(f.sse2, 1);
  // The record holds what the processor reports, HasAvx also what the system has enabled. The
  // first may be 1 while the second is 0, but not the reverse.
  EXPECT_GE(static_cast<uint32_t>(f.avx & f.osxsave), HasAvx());
  const uint64_t first = ReadTimeStampCounter();
  const uint64_t second = ReadTimeStampCounter();
  EXPECT_NE(first | second, 0u);
}

// ---------------------------------------------------------------------------
// Floating-point control: each test runs between a saved and a restored
// state, with the x87 flags clear so that no unmasked exception can fire.

uint32_t MxcsrMaskOfThisProcessor() {
  // fxsave needs a 512-byte area aligned to 16. The MXCSR mask lies at byte 28, and a stored 0
  // means the default 0xFFBF, in which bit 6, denormals-are-zero, is missing.
  alignas(16) uint8_t area[512] = {};
  __asm__ volatile("fxsave %0" : "=m"(area));
  uint32_t mask;
  std::memcpy(&mask, area + 28, 4);
  return mask ? mask : 0xFFBF;
}

uint16_t RawControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void RawLoadControlWord(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// Writes the x87 status word through the environment (exceptions masked).
void RawSetStatusWord(uint16_t sw) {
  alignas(16) uint8_t env[28];
  __asm__ volatile("fnstenv %0" : "=m"(env));
  // The status word is at byte 4 of the environment. The rest is loaded back as it was saved,
  // including the control word, so exceptions must already be masked by then or a flag set here
  // would trap at the next x87 instruction.
  std::memcpy(env + 4, &sw, 2);
  __asm__ volatile("fldenv %0" : : "m"(env));
}

uint16_t RawStatusWord() {
  uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return sw;
}

class FloatControl : public ::testing::Test {
 protected:
  void SetUp() override {
    mxcsr_ = _mm_getcsr();
    cw_ = RawControlWord();
    __asm__ volatile("fnclex");
  }
  void TearDown() override {
    // The flags go first: if the saved control word unmasks an exception, a flag left over from
    // the test would fire once that word is loaded.
    __asm__ volatile("fnclex");
    RawLoadControlWord(cw_);
    _mm_setcsr(mxcsr_);
  }
  uint32_t mxcsr_ = 0;
  uint16_t cw_ = 0;
};

TEST_F(FloatControl, ResetMxcsrReturnsPreviousAndLoadsDefault) {
  _mm_setcsr(0x1F80 | 0x6000 | 0x8000 | 0x0001);
  // The returned word includes the sticky flag in bit 0: 0xFF81 comes back before 0x1F80 is
  // loaded.
  EXPECT_EQ(ResetMxcsr(), 0x1F80u | 0x6000 | 0x8000 | 0x0001);
  EXPECT_EQ(GetMxcsr(), 0x1F80u);
}

TEST_F(FloatControl, MxcsrRoundingChangesOnlyTheRoundingField) {
  _mm_setcsr(0x1F80 | 0x8000);
  EXPECT_EQ(SetMxcsrRounding(0x6000), 0x1F80u | 0x8000);
  EXPECT_EQ(GetMxcsr(), 0x1F80u | 0x8000 | 0x6000);
  EXPECT_EQ(SetMxcsrRounding(0x6000), 0x1F80u | 0x8000 | 0x6000);
  EXPECT_EQ(GetMxcsr(), 0x1F80u | 0x8000 | 0x6000);
  // The field still holds 0x6000 at the start, so it has to be cleared before the new bits are
  // set; just OR-ing in 0x2000 would leave 0x6000.
  for (uint32_t bits : {0x0000u, 0x2000u, 0x4000u}) {
    SetMxcsrRounding(bits);
    EXPECT_EQ(GetMxcsr(), 0x1F80u | 0x8000 | bits);
  }
}

TEST_F(FloatControl, MxcsrMaskedMergesUnderTheMask) {
  // The result is (start & ~mask) | (value & mask). In the second row 0x1F80 keeps its bits and
  // gains 0x6000, giving 0x7F80.
  const struct {
    uint32_t start, value, mask, expected;
  } cases[] = {
      {0x1F80, 0x0000, 0x1F80, 0x0000},  // unmask every exception
      {0x1F80, 0x6000, 0x6000, 0x7F80},
      {0x1FBF, 0x0000, 0x003F, 0x1F80},  // clear the flags
      {0x1F80, 0xFFFF, 0x0000, 0x1F80},  // nothing under the mask
  };
  for (const auto& c : cases) {
    _mm_setcsr(c.start);
    EXPECT_EQ(SetMxcsrMasked(c.value, c.mask), c.start);
    EXPECT_EQ(GetMxcsr(), c.expected) << std::hex << c.value << " " << c.mask;
    // The first row leaves the exceptions unmasked, so the default goes back in before other code
    // does floating-point work.
    _mm_setcsr(0x1F80);
  }
}

// Reserved bits are dropped rather than loaded (which would fault).
TEST_F(FloatControl, MxcsrLoadsKeepToTheProcessorMask) {
  const uint32_t mask = MxcsrMaskOfThisProcessor();
  LoadMxcsr(0xFFFFFFFFu);
  const uint32_t all = _mm_getcsr();
  // The all-ones word also changes rounding and denormal handling, so it is read into a local and
  // replaced before any comparison runs.
  _mm_setcsr(0x1F80);
  EXPECT_EQ(all, mask);
  SetMxcsrMasked(0xFFFF0000u | 0x1F80, 0xFFFFFFFFu);
  EXPECT_EQ(GetMxcsr(), (0xFFFF0000u | 0x1F80) & mask);
  _mm_setcsr(0x1F80);
  SetMxcsrRounding(0x6000 | 0x80000000u);
  // Bit 31 lies outside the rounding field and is dropped, so only 0x6000 is added.
  EXPECT_EQ(GetMxcsr(), 0x1F80u | 0x6000);
  ResetMxcsr();
  EXPECT_EQ(GetMxcsr(), 0x1F80u);
  EXPECT_EQ(HasDenormalsAreZero(), (mask & 0x40) ? 1u : 0u);
}

TEST_F(FloatControl, X87ControlRoutines) {
  LoadX87Control(0x037F);
  EXPECT_EQ(GetX87Control(), 0x037Fu);
  EXPECT_EQ(SetX87ControlMasked(0x0C00, 0x0C00), 0x037Fu);
  EXPECT_EQ(GetX87Control(), 0x0F7Fu);
  SetX87ControlIfChanged(0x0C00, 0x0C00);  // already so: nothing loaded
  EXPECT_EQ(GetX87Control(), 0x0F7Fu);
  // Clearing 0x0300 in 0x0F7F gives 0x0C7F, and setting 0x0200 gives 0x0E7F.
  SetX87ControlIfChanged(0x0200, 0x0300);
  EXPECT_EQ(GetX87Control(), 0x0E7Fu);
}

TEST_F(FloatControl, X87StatusRoutinesReportAndClearTheFlags) {
  // The two arrays pair by index. The portable layout reverses the order of the flags and puts the
  // denormal flag, 0x02, apart at 0x80000.
  const uint16_t flags[6] = {0x20, 0x10, 0x08, 0x04, 0x01, 0x02};
  const uint32_t portable[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x80000};
  LoadX87Control(0x037F);
  for (int i = 0; i < 6; ++i) {
    RawSetStatusWord(flags[i]);
    EXPECT_EQ(GetX87Status() & 0x3F, flags[i]);
    EXPECT_EQ(X87StatusPortable(), portable[i]);
    // The same value comes back a second time, which shows that X87StatusPortable left the flags
    // set. This call clears them, so they are set again for ClearX87Status.
    EXPECT_EQ(X87ClearStatusPortable(), portable[i]);
    EXPECT_EQ(RawStatusWord() & 0x3F, 0);
    RawSetStatusWord(flags[i]);
    EXPECT_EQ(ClearX87Status() & 0x3F, flags[i]);
    EXPECT_EQ(RawStatusWord() & 0x3F, 0);
  }
  RawSetStatusWord(0x3F);
  EXPECT_EQ(X87StatusPortable(), 0x8001Fu);
}

// The portable layout bit by bit, from a control word loaded explicitly
// (the initial word differs between platforms). Bit 6, which the layout
// does not name, is loaded as 0 but reads back as the processor keeps it.
uint16_t NamedBits(uint16_t cw) { return cw & ~0x0040; }

TEST_F(FloatControl, X87PortableLayoutBitByBit) {
  // Control word -> portable word, read with an empty mask.
  const struct {
    uint16_t cw;
    uint32_t portable;
    uint16_t reloaded;  // the word the routine loads back
  } reads[] = {
      {0x0320, 0x00001, 0x0320}, {0x0310, 0x00002, 0x0310}, {0x0308, 0x00004, 0x0308},
      {0x0304, 0x00008, 0x0304}, {0x0301, 0x00010, 0x0301}, {0x0302, 0x80000, 0x0302},
      {0x0700, 0x00100, 0x0700}, {0x0B00, 0x00200, 0x0B00}, {0x0F00, 0x00300, 0x0F00},
      {0x0200, 0x10000, 0x0200}, {0x0000, 0x20000, 0x0000}, {0x0100, 0x00000, 0x0300},
      {0x1300, 0x40000, 0x1300}, {0x0340, 0x00000, 0x0300}, {0x037F, 0x8001F, 0x033F},
  };
  for (const auto& r : reads) {
    // An empty mask changes no portable setting, yet the word is rebuilt from the portable form
    // and loaded. That normalizes it: the precision code in 0x0100 has no portable value of its
    // own, reads as 0 and comes back as 0x0300.
    RawLoadControlWord(r.cw);
    EXPECT_EQ(X87ControlPortable(0, 0), r.portable) << std::hex << r.cw;
    EXPECT_EQ(NamedBits(RawControlWord()), r.reloaded) << std::hex << r.cw;
  }
  // Portable word -> control word, written under a full mask.
  const struct {
    uint32_t portable;
    uint16_t cw;
  } writes[] = {
      {0x00001, 0x0320}, {0x00002, 0x0310}, {0x00004, 0x0308}, {0x00008, 0x0304}, {0x00010, 0x0301},
      {0x80000, 0x0302}, {0x00100, 0x0700}, {0x00200, 0x0B00}, {0x00300, 0x0F00}, {0x10000, 0x0200},
      {0x20000, 0x0000}, {0x30000, 0x0000}, {0x40000, 0x1300}, {0x8001F, 0x033F},
  };
  for (const auto& w : writes) {
    RawLoadControlWord(0x037F);
    // The result is the merged portable word, not a new reading of the control word. 0x30000 shows
    // the difference: it loads 0x0000, just as 0x20000 does, but is returned unchanged.
    EXPECT_EQ(X87ControlPortable(w.portable, 0xFFFFFFFFu), w.portable);
    EXPECT_EQ(NamedBits(RawControlWord()), w.cw) << std::hex << w.portable;
    __asm__ volatile("fnclex");
  }
  // Rounding toward zero keeps every other setting.
  RawLoadControlWord(0x037F);
  // 0x037F reads as 0x8001F, the rounding bits make it 0x8031F, and converting back sets 0x0C00 in
  // the control word.
  EXPECT_EQ(X87ControlPortable(0x300, 0x300), 0x8031Fu);
  EXPECT_EQ(NamedBits(RawControlWord()), 0x0F3F);
}

TEST(DoubleTests, NaNAndFiniteByTheirBits) {
  auto make = [](uint64_t bits) {
    double d;
    // memcpy carries the bits over unchanged, where a numeric conversion would produce a different
    // value.
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  const struct {
    uint64_t bits;
    uint32_t nan, finite;
  } cases[] = {
      {0x0000000000000000ull, 0, 1},  // 0.0
      {0x8000000000000000ull, 0, 1},  // -0.0
      {0x0000000000000001ull, 0, 1},  // smallest subnormal
      {0x3FF0000000000000ull, 0, 1},  // 1.0
      {0x7FEFFFFFFFFFFFFFull, 0, 1},  // largest finite
      {0x7FF0000000000000ull, 0, 0},  // +inf
      {0xFFF0000000000000ull, 0, 0},  // -inf
      {0x7FF8000000000000ull, 1, 0},  // quiet NaN
      {0x7FF0000000000001ull, 1, 0},  // signalling NaN
      {0xFFFFFFFFFFFFFFFFull, 1, 0},  // negative NaN, all fraction bits
  };
  for (const auto& c : cases) {
    // The two answers are not opposites: an infinity has an all-ones exponent and a zero fraction,
    // so it is neither NaN nor finite. One fraction bit is enough to make it a NaN.
    EXPECT_EQ(IsNaN64(make(c.bits)), c.nan) << std::hex << c.bits;
    EXPECT_EQ(IsFinite64(make(c.bits)), c.finite) << std::hex << c.bits;
  }
}

}  // namespace
