/*
 * Turns cpuid answers into feature flags and reads or rewrites the calling thread's floating-point
 * state. The probes ask cpuid afresh on every call and remember nothing; the only variable shared
 * between threads is the test hook for xgetbv. MXCSR writes pass through LoadMasked and x87 writes
 * through LoadControlWord. Most setters return the earlier word so that a caller can restore it.
 * The portable x87 functions translate between the hardware layout and the portable one, with
 * kExceptionBits serving both directions.
 */
#include "frame/cpu_features.h"

#include <x86intrin.h>

#include <atomic>
#include <cstring>

#include "frame/cpuid.h"

namespace {

std::atomic<XgetbvHook> g_xgetbvHook{nullptr};

// Indexes into the array CpuidQuery fills, so the order eax, ebx, ecx, edx must stay as it is.
enum Reg { kEax = 0, kEbx = 1, kEcx = 2, kEdx = 3 };

uint32_t Bit(int32_t leaf, Reg reg, int bit) {
  uint32_t r[4];
  CpuidQuery(r, leaf, 0);
  return (r[reg] >> bit) & 1;
}

uint64_t Xgetbv(uint32_t xcr) {
  // The hook is loaded once into a local, so a swap on another thread cannot turn it null between
  // the test and the call.
  if (XgetbvHook hook = g_xgetbvHook.load()) return hook(xcr);
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(xcr));
  return (uint64_t{hi} << 32) | lo;
}

// The flag alone is not enough: with edx bit 28 set, ebx 0x00100800 holds a count of 16 and gives
// 1, while a count of 1 gives 0.
uint32_t HyperThreadingFrom(const uint32_t leaf1[4]) {
  return ((leaf1[kEdx] >> 28) & 1) != 0 && ((leaf1[kEbx] >> 16) & 0xFF) > 1 ? 1 : 0;
}

// The FXSAVE area's MXCSR_MASK; 0 there means the architectural default.
uint32_t MxcsrMaskField() {
  // fxsave needs a 512-byte area aligned to 16. Zeroing it first means a processor that leaves the
  // mask field unwritten reads as 0.
  alignas(16) uint8_t area[512];
  std::memset(area, 0, sizeof area);
  __asm__ volatile("fxsave %0" : "=m"(area));
  uint32_t mask;
  std::memcpy(&mask, area + 28, 4);
  return mask;
}

// The default 0xFFBF lacks bit 6, denormals-are-zero, so that request is dropped where the field
// reads 0.
uint32_t MxcsrMask() {
  const uint32_t mask = MxcsrMaskField();
  return mask != 0 ? mask : 0xFFBFu;
}

void LoadMasked(uint32_t value) { _mm_setcsr(value & MxcsrMask()); }

uint16_t ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

uint16_t StatusWord() {
  uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return sw;
}

void LoadControlWord(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// The non-waiting form clears the flags without first delivering a pending unmasked exception.
void ClearExceptions() { __asm__ volatile("fnclex"); }

// The six exception bits, at the same place in the control word (masks) and
// the status word (flags), and their portable flags.
struct ExceptionBit {
  uint32_t x87, portable;
};
constexpr ExceptionBit kExceptionBits[6] = {
    {0x0020, 0x00000001},  // inexact
    {0x0010, 0x00000002},  // underflow
    {0x0008, 0x00000004},  // overflow
    {0x0004, 0x00000008},  // zero divide
    {0x0001, 0x00000010},  // invalid operation
    {0x0002, 0x00080000},  // denormal operand
};

// Bits outside the table are ignored, so a status word's condition codes drop out. All six bits,
// 0x3F, become 0x8001F.
uint32_t ExceptionsToPortable(uint32_t word) {
  uint32_t portable = 0;
  for (const ExceptionBit& e : kExceptionBits)
    if (word & e.x87) portable |= e.portable;
  return portable;
}

// Rounding moves from bits 10-11 to bits 8-9. For example, 0x037F gives 0x8001F, and 0x027F, with
// 53-bit precision, gives 0x9001F.
uint32_t ControlToPortable(uint32_t cw) {
  uint32_t portable = ExceptionsToPortable(cw) | ((cw & 0x0C00) >> 2);
  switch (cw & 0x0300) {
    case 0x0200:
      portable |= 0x10000;
      break;  // 53-bit
    case 0x0000:
      portable |= 0x20000;
      break;  // 24-bit
    default:
      break;  // 64-bit, and the reserved 01
  }
  if (cw & 0x1000) portable |= 0x40000;
  return portable;
}

// Inverse of ControlToPortable for the fields the portable layout carries: 0x8001F gives 0x033F.
// The reserved precision 01 does not survive a round trip; it comes back as 64-bit.
uint16_t PortableToControl(uint32_t portable) {
  uint32_t cw = (portable & 0x300) << 2;
  for (const ExceptionBit& e : kExceptionBits)
    if (portable & e.portable) cw |= e.x87;
  // 0x20000 and 0x30000 both fall to the default and leave the field 00, which is 24-bit
  // precision.
  switch (portable & 0x30000) {
    case 0x00000:
      cw |= 0x0300;
      break;
    case 0x10000:
      cw |= 0x0200;
      break;
    default:
      break;
  }
  if (portable & 0x40000) cw |= 0x1000;
  return static_cast<uint16_t>(cw);
}

// Copying the bytes lets the tests below work on integers, so a signaling NaN raises no
// floating-point exception in them.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr uint64_t kExponent = 0x7FF0000000000000ull;
constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFFull;

}  // namespace

XgetbvHook SetXgetbvHookForTesting(XgetbvHook hook) { return g_xgetbvHook.exchange(hook); }

uint32_t HasTsc() { return Bit(1, kEdx, 4); }
uint32_t HasMmx() { return Bit(1, kEdx, 23); }
uint32_t HasSse() { return Bit(1, kEdx, 25); }
uint32_t HasSse2() { return Bit(1, kEdx, 26); }
uint32_t HasSse3() { return Bit(1, kEcx, 0); }
uint32_t HasSsse3() { return Bit(1, kEcx, 9); }
uint32_t HasSse41() { return Bit(1, kEcx, 19); }
uint32_t HasSse42() { return Bit(1, kEcx, 20); }
uint32_t HasMovbe() { return Bit(1, kEcx, 22); }

uint32_t HasHyperThreading() {
  uint32_t r[4];
  CpuidQuery(r, 1, 0);
  return HyperThreadingFrom(r);
}

uint32_t HasLongMode() {
  uint32_t r[4];
  CpuidQuery(r, static_cast<int32_t>(0x80000000u), 0);
  // An extended leaf beyond the reported maximum can answer with unrelated data, so the range is
  // checked first.
  if (r[kEax] < 0x80000001u) return 0;
  return Bit(static_cast<int32_t>(0x80000001u), kEdx, 29);
}

uint32_t HasAvx() {
  uint32_t r[4];
  CpuidQuery(r, 1, 0);
  // xgetbv exists only when the processor reports OSXSAVE; ask it only then.
  const uint32_t both = (1u << 27) | (1u << 28);
  if ((r[kEcx] & both) != both) return 0;
  // Both state bits are needed: 0x7 passes, while 0x3, SSE state without AVX state, gives 0.
  return (Xgetbv(0) & 0x6) == 0x6 ? 1 : 0;
}

uint32_t CoresPerPackage() {
  if (CpuidMaxLeaf() < 4) return 1;
  uint32_t r[4];
  CpuidQuery(r, 4, 0);
  // The field is the top six bits, so the shift needs no mask; eax 0x1C000121 gives 7 + 1 = 8.
  return (r[kEax] >> 26) + 1;
}

// Family and model stay raw, not merged with their extended parts: eax 0x000906EA gives family 6,
// model 14, extended model 9 and stepping 10. `out` must not be null.
uint32_t GetCpuFeatures(CpuFeatures* out) {
  uint32_t r[4];
  CpuidQuery(r, 1, 0);
  const uint32_t eax = r[kEax], ecx = r[kEcx], edx = r[kEdx];
  out->family = static_cast<int32_t>((eax >> 8) & 0xF);
  out->stepping = static_cast<int32_t>(eax & 0xF);
  out->model = static_cast<int32_t>((eax >> 4) & 0xF);
  out->type = static_cast<int32_t>((eax >> 12) & 0x3);
  out->featureWord = static_cast<int32_t>(edx);
  out->mmx = (edx >> 23) & 1;
  out->sse = (edx >> 25) & 1;
  out->sse2 = (edx >> 26) & 1;
  out->hyperThreading = static_cast<int32_t>(HyperThreadingFrom(r));
  out->sse3 = ecx & 1;
  out->ssse3 = (ecx >> 9) & 1;
  out->sse41 = (ecx >> 19) & 1;
  out->sse42 = (ecx >> 20) & 1;
  out->extendedFamily = static_cast<int32_t>((eax >> 20) & 0xFF);
  out->extendedModel = static_cast<int32_t>((eax >> 16) & 0xF);
  out->movbe = (ecx >> 22) & 1;
  out->avx = (ecx >> 28) & 1;
  out->osxsave = (ecx >> 27) & 1;
  out->longMode = static_cast<int32_t>(HasLongMode());
  out->coresPerPackage = static_cast<int32_t>(CoresPerPackage());
  // Reuses r, so everything taken from leaf 1 has to be read before this query.
  CpuidQuery(r, 2, 0);
  out->leaf2Eax = static_cast<int32_t>(r[kEax]);
  out->leaf2Edx = static_cast<int32_t>(r[kEdx]);
  return r[kEax];
}

uint64_t ReadTimeStampCounter() { return __rdtsc(); }

uint32_t GetMxcsr() { return _mm_getcsr(); }

void LoadMxcsr(uint32_t value) { LoadMasked(value); }

uint32_t ResetMxcsr() {
  const uint32_t previous = _mm_getcsr();
  LoadMasked(0x1F80);
  return previous;
}

// Only bits set in mask change: 0x1F80 with value 0x8000 and mask 0x8040 becomes 0x9F80.
uint32_t SetMxcsrMasked(uint32_t value, uint32_t mask) {
  const uint32_t previous = _mm_getcsr();
  LoadMasked((previous & ~mask) | (value & mask));
  return previous;
}

// Skips the load when the rounding already matches. `bits` must stay within 0x6000, since it is
// merged unmasked.
uint32_t SetMxcsrRounding(uint32_t bits) {
  const uint32_t previous = _mm_getcsr();
  if ((previous & 0x6000) != bits) LoadMasked((previous & ~0x6000u) | bits);
  return previous;
}

uint32_t HasDenormalsAreZero() {
  const uint32_t mask = MxcsrMaskField();
  return mask != 0 && (mask & 0x40) != 0 ? 1 : 0;
}

uint32_t GetX87Control() { return ControlWord(); }
uint32_t GetX87Status() { return StatusWord(); }

uint32_t ClearX87Status() {
  // Read before clearing, or the flags to be returned would be lost.
  const uint32_t status = StatusWord();
  ClearExceptions();
  return status;
}

void LoadX87Control(uint32_t value) { LoadControlWord(static_cast<uint16_t>(value)); }

uint32_t SetX87ControlMasked(uint32_t value, uint32_t mask) {
  const uint32_t previous = ControlWord();
  LoadControlWord(static_cast<uint16_t>((previous & ~mask) | (value & mask)));
  return previous;
}

// `value` must lie within `mask`: it is compared and merged as given, and stray bits would defeat
// the comparison and enter the word.
void SetX87ControlIfChanged(uint32_t value, uint32_t mask) {
  const uint32_t cw = ControlWord();
  if ((cw & mask) != value) LoadControlWord(static_cast<uint16_t>((cw & ~mask) | value));
}

// Returns the merged portable value, not the previous one. A zero mask therefore reads the current
// settings, though the control word is still reloaded.
uint32_t X87ControlPortable(uint32_t value, uint32_t mask) {
  const uint32_t merged = (value & mask) | (ControlToPortable(ControlWord()) & ~mask);
  LoadControlWord(PortableToControl(merged));
  return merged;
}

uint32_t X87StatusPortable() { return ExceptionsToPortable(StatusWord()); }

uint32_t X87ClearStatusPortable() {
  const uint32_t status = StatusWord();
  ClearExceptions();
  return ExceptionsToPortable(status);
}

// An all-ones exponent marks infinity or NaN and a nonzero fraction singles out NaN:
// 0x7FF0000000000000 gives 0, 0x7FF8000000000000 gives 1. The sign bit plays no part.
uint32_t IsNaN64(double value) {
  const uint64_t bits = Bits(value);
  return (bits & kExponent) == kExponent && (bits & kFraction) != 0 ? 1 : 0;
}

uint32_t IsFinite64(double value) { return (Bits(value) & kExponent) != kExponent ? 1 : 0; }
