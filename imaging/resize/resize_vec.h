// One vocabulary of vector operations over 16-byte and 32-byte registers, so
// that a loop is written once as a template over its width. Included only by
// kernel sources, inside their build (everything lands in TZ_BUILD_NS::vec).
//
// How a kernel family uses it:
// - `vec::I<W>` is the integer vocabulary (W = 16 or 32 bytes), `vec::F32<W>`
//   the f32 one; each names its register type `V` and the same operations
//   at both widths (Load, Store, Set1..., Add16, Madd16, PacksI32, ...).
//   Write a block as `template <int W> ... { using X = vec::I<W>; ... }` and
//   instantiate it at the widths the build has.
// - Operations that work within 16-byte lanes (unpacks, packs, byte
//   shuffles) keep that name at 32 bytes too, exactly like the instructions;
//   the few that restore whole-register order say so (`PackUs16Ordered`,
//   `PacksI32Ordered`). Shift counts are arguments; a constant count gives
//   the immediate form once inlined.
// - `vec::Ladder<kMaxBytes, kPer16>(i, n, step)` is the loop ladder: it calls
//   step(width, i) with 32-byte blocks while the build has them
//   (kMaxBytes = kIntVectorBytes or kFloatVectorBytes from frame/target.h)
//   and a whole block fits, then with 16-byte blocks, and returns where the
//   scalar tail starts. A 16-byte step takes kPer16 elements, a 32-byte step
//   twice as many; `width` is a std::integral_constant the step reads with
//   `decltype(width)::value`.
// - `vec::Halving<kStep, kLast>(i, n, step)` is the ladder of a pass whose
//   block sizes are element counts within one register width: two calls
//   step(count, i) of kStep elements a turn while 2 x kStep remain, then
//   at most one call each of kStep, kStep / 2, ..., kLast elements; `count`
//   is a std::integral_constant like `width` above, and the return is where
//   a scalar tail (if kLast > 1) starts.
// - The 32-byte members are instantiated only where a build uses them (the
//   class templates are partial specialisations for that reason), so no
//   build ever holds an instruction above its level; an operation a build
//   lacks (MaddUbs, Shuffle8 before SSSE3) simply must not be called there.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/target.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace vec {

template <int W, class = void>
struct I;

template <class D>
struct I<16, D> {
  using V = __m128i;
  static constexpr int kBytes = 16;
  static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  // p on a 16-byte boundary: the load can fold into the instruction using it.
  static V LoadAligned(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // Past the caches, p on a 16-byte boundary (ordered by a later fence).
  static void StoreStream(void* p, V v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
  // The low half (8 bytes), the upper half of a load zero.
  static V LoadLow(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
  static void StoreLow(void* p, V v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
  // 16-byte only: the low 4 bytes (the rest of a load zero), through
  // memcpy: any alignment.
  static V Load32(const void* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  }
  static void Store32(void* p, V v) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
  }
  // The low 2 bytes, likewise.
  static V Load16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return _mm_cvtsi32_si128(v);
  }
  static void Store16(void* p, V v) {
    const uint16_t x = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 2);
  }
  // 16-byte only: 32-bit lanes 0-3 in order.
  static V SetI32(int32_t e0, int32_t e1, int32_t e2, int32_t e3) {
    return _mm_setr_epi32(e0, e1, e2, e3);
  }
  static V Zero() { return _mm_setzero_si128(); }
  static V Set1I8(int8_t v) { return _mm_set1_epi8(v); }
  static V Set1I16(int16_t v) { return _mm_set1_epi16(v); }
  static V Set1I32(int32_t v) { return _mm_set1_epi32(v); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  // b without the bits of a.
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Add8(V a, V b) { return _mm_add_epi8(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
  static V Slli16(V a, int k) { return _mm_slli_epi16(a, k); }
  static V Srli16(V a, int k) { return _mm_srli_epi16(a, k); }
  static V Srai16(V a, int k) { return _mm_srai_epi16(a, k); }
  static V Slli32(V a, int k) { return _mm_slli_epi32(a, k); }
  static V Srli32(V a, int k) { return _mm_srli_epi32(a, k); }
  static V Srai32(V a, int k) { return _mm_srai_epi32(a, k); }
  static V Srli64(V a, int k) { return _mm_srli_epi64(a, k); }
  // The low and the high 16 bits of 16 x 16-bit products, signed or
  // unsigned (the low half is the same for both).
  static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
  static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  // Pairs of int16 products summed into int32.
  static V Madd16(V a, V b) { return _mm_madd_epi16(a, b); }
  // Sums of adjacent 32-bit lanes, a's then b's (SSSE3 and later).
  static V HAdd32(V a, V b) { return _mm_hadd_epi32(a, b); }
  // shufps on 32-bit lanes: two lanes of a, then two of b (within each
  // 16-byte half at 32).
  template <int kImm>
  static V Pick32(V a, V b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), kImm));
  }
  // Unsigned bytes of a times signed bytes of b, pairs summed into int16
  // with saturation (SSSE3 and later).
  static V MaddUbs(V a, V b) { return _mm_maddubs_epi16(a, b); }
  static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
  static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
  static V PacksI32(V a, V b) { return _mm_packs_epi32(a, b); }
  // a's words then b's, in order.
  static V PacksI32Ordered(V a, V b) { return _mm_packs_epi32(a, b); }
  static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
  // a's bytes then b's, in order.
  static V PackUs16Ordered(V a, V b) { return _mm_packus_epi16(a, b); }
  static V CmpGt16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V CmpLt16(V a, V b) { return _mm_cmplt_epi16(a, b); }
  static V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  // Unsigned 32-bit maximum (SSE4.1 and later).
  static V MaxU32(V a, V b) { return _mm_max_epu32(a, b); }
  static int32_t MoveMask8(V a) { return _mm_movemask_epi8(a); }
  // Bytes of a picked by the control bytes of b (SSSE3 and later).
  static V Shuffle8(V a, V b) { return _mm_shuffle_epi8(a, b); }
};

template <class D>
struct I<32, D> {
  using V = __m256i;
  static constexpr int kBytes = 32;
  static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  // Any address: a VEX instruction folds an unaligned load just the same.
  static V LoadAligned(const void* p) { return Load(p); }
  static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  // Past the caches as two 16-byte halves, p on a 16-byte boundary.
  static void StoreStream(void* p, V v) {
    _mm_stream_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_stream_si128(static_cast<__m128i*>(p) + 1, _mm256_extracti128_si256(v, 1));
  }
  static V LoadLow(const void* p) {
    return _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
  static void StoreLow(void* p, V v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
  }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Set1I8(int8_t v) { return _mm256_set1_epi8(v); }
  static V Set1I16(int16_t v) { return _mm256_set1_epi16(v); }
  static V Set1I32(int32_t v) { return _mm256_set1_epi32(v); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Add8(V a, V b) { return _mm256_add_epi8(a, b); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
  static V Slli16(V a, int k) { return _mm256_slli_epi16(a, k); }
  static V Srli16(V a, int k) { return _mm256_srli_epi16(a, k); }
  static V Srai16(V a, int k) { return _mm256_srai_epi16(a, k); }
  static V Slli32(V a, int k) { return _mm256_slli_epi32(a, k); }
  static V Srli32(V a, int k) { return _mm256_srli_epi32(a, k); }
  static V Srai32(V a, int k) { return _mm256_srai_epi32(a, k); }
  static V Srli64(V a, int k) { return _mm256_srli_epi64(a, k); }
  static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
  static V HAdd32(V a, V b) { return _mm256_hadd_epi32(a, b); }
  template <int kImm>
  static V Pick32(V a, V b) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), kImm));
  }
  static V MaddUbs(V a, V b) { return _mm256_maddubs_epi16(a, b); }
  static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
  static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
  static V PacksI32(V a, V b) { return _mm256_packs_epi32(a, b); }
  static V PacksI32Ordered(V a, V b) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
  // The in-lane pack leaves the quarters as a0 b0 a1 b1; one permute puts
  // them back in order.
  static V PackUs16Ordered(V a, V b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static V CmpGt16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  static V CmpLt16(V a, V b) { return _mm256_cmpgt_epi16(b, a); }
  static V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static V MaxU32(V a, V b) { return _mm256_max_epu32(a, b); }
  // 32-byte only: sixteen bytes zero-extended to sixteen words, and one
  // 16-byte register in both lanes.
  static V WidenU8(__m128i a) { return _mm256_cvtepu8_epi16(a); }
  static V Broadcast128(__m128i a) { return _mm256_broadcastsi128_si256(a); }
  static int32_t MoveMask8(V a) { return _mm256_movemask_epi8(a); }
  static V Shuffle8(V a, V b) { return _mm256_shuffle_epi8(a, b); }
};

template <int W, class = void>
struct F32;

template <class D>
struct F32<16, D> {
  using V = __m128;
  static constexpr int kLanes = 4;
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static V LoadAligned(const float* p) { return _mm_load_ps(p); }
  // 16-byte only: two floats from lo into lanes 0-1 and two from hi into
  // lanes 2-3 (8-byte loads, any alignment).
  static V LoadPairs(const float* lo, const float* hi) {
    const __m128 l = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo)));
    return _mm_loadh_pi(l, reinterpret_cast<const __m64*>(hi));
  }
  static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
  static void StoreAligned(float* p, V v) { _mm_store_ps(p, v); }
  static V Zero() { return _mm_setzero_ps(); }
  static V Set1(float v) { return _mm_set1_ps(v); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Min(V a, V b) { return _mm_min_ps(a, b); }
  static V Max(V a, V b) { return _mm_max_ps(a, b); }
  // Lanes of a where mask is all ones, of b where it is zero.
  static V Select(V mask, V a, V b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
  }
  // shufps: two lanes of a, then two of b (within each 16-byte half at 32).
  template <int kImm>
  static V Shuffle(V a, V b) {
    return _mm_shuffle_ps(a, b, kImm);
  }
  // a * b + c rounded once; see arith::Fma for where a kernel may call it.
  static V Fma(V a, V b, V c) { return arith::Fma(a, b, c); }
  // c + a * b as the build computes it: fused only where it fuses.
  static V MulAdd(V a, V b, V c) { return arith::MulAdd(a, b, c); }
  // The kLanes x kLanes block in r transposed in place: afterwards r[j]
  // holds lane j of every former r[i], in order of i.
  static void Transpose(V (&r)[kLanes]) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
};

template <class D>
struct F32<32, D> {
  using V = __m256;
  static constexpr int kLanes = 8;
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static V LoadAligned(const float* p) { return _mm256_load_ps(p); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static void StoreAligned(float* p, V v) { _mm256_store_ps(p, v); }
  static V Zero() { return _mm256_setzero_ps(); }
  static V Set1(float v) { return _mm256_set1_ps(v); }
  static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V Min(V a, V b) { return _mm256_min_ps(a, b); }
  static V Max(V a, V b) { return _mm256_max_ps(a, b); }
  static V Select(V mask, V a, V b) {
    return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b));
  }
  template <int kImm>
  static V Shuffle(V a, V b) {
    return _mm256_shuffle_ps(a, b, kImm);
  }
  // Two 16-byte halves, the low one first.
  static V Join(__m128 lo, __m128 hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
  }
  static V Fma(V a, V b, V c) {
    if constexpr (kHasFma) {
      return _mm256_fmadd_ps(a, b, c);
    } else {
      alignas(32) float x[8], y[8], z[8];
      _mm256_store_ps(x, a);
      _mm256_store_ps(y, b);
      _mm256_store_ps(z, c);
      for (int i = 0; i < 8; ++i) x[i] = __builtin_fmaf(x[i], y[i], z[i]);
      return _mm256_load_ps(x);
    }
  }
  static V MulAdd(V a, V b, V c) {
    if constexpr (kHasFma) return _mm256_fmadd_ps(a, b, c);
    return _mm256_add_ps(c, _mm256_mul_ps(a, b));
  }
  static void Transpose(V (&r)[kLanes]) {
    V t[8], u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
      t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4) {
      u[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
      u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
      u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
      u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
#pragma GCC unroll 8
    for (int j = 0; j < 4; ++j) {
      r[j] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x20);
      r[j + 4] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x31);
    }
  }
};

// Asks for the line at p ahead of the loads that need it.
inline void Prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }

template <int W>
using Width = std::integral_constant<int, W>;

// The AVX2 -> SSE -> scalar ladder: step(Width<32>{}, i) while the build has
// 32-byte vectors of this kind and 2 * kPer16 elements remain, then
// step(Width<16>{}, i) while kPer16 remain. Returns the first element the
// scalar tail takes.
template <int kMaxBytes, int kPer16, class Idx, class Step>
inline Idx Ladder(Idx i, Idx n, Step step) {
  static_assert(kMaxBytes == 16 || kMaxBytes == 32);
  if constexpr (kMaxBytes == 32)
    for (; n - i >= 2 * kPer16; i += 2 * kPer16) step(Width<32>{}, i);
  for (; n - i >= kPer16; i += kPer16) step(Width<16>{}, i);
  return i;
}

// The single calls of Halving, kStep elements down to kLast: fewer than
// 2 x kStep remain on entry, so each count fits at most once.
template <int kStep, int kLast, class Idx, class Step>
inline Idx HalvingTail(Idx i, Idx n, Step& step) {
  if (n - i >= kStep) {
    step(Width<kStep>{}, i);
    i += kStep;
  }
  if constexpr (kStep / 2 >= kLast)
    return HalvingTail<kStep / 2, kLast>(i, n, step);
  else
    return i;
}

// Two kStep blocks a turn while 2 x kStep elements remain, then one block
// each of kStep, kStep / 2, ..., kLast where it fits. Returns the first
// element no block took (n itself when kLast is 1).
template <int kStep, int kLast = 1, class Idx, class Step>
inline Idx Halving(Idx i, Idx n, Step step) {
  static_assert(kLast >= 1 && kStep >= kLast && kStep % kLast == 0 &&
                ((kStep / kLast) & (kStep / kLast - 1)) == 0);
  for (; n - i >= 2 * kStep; i += 2 * kStep) {
    step(Width<kStep>{}, i);
    step(Width<kStep>{}, i + kStep);
  }
  return HalvingTail<kStep, kLast>(i, n, step);
}

}  // namespace vec
}  // namespace TZ_BUILD_NS
