// The row walk shared by the sample-wise kernels (thresholds, clamps,
// two-sided thresholds, bitwise combinations): a head of single units that
// brings the destination to a 16-byte boundary, a body of whole 128-bit
// vectors, then steps of halving size that read and write exactly their own
// bytes. A kernel only says what one vector becomes; the walk is written once.
//
// Included by kernel sources only; everything here lives in the build's
// namespace, so each build has its own copy.
#pragma once
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/build.h"

namespace TZ_BUILD_NS {
namespace pointwise {

// Layouts: one sample per pixel, three interleaved samples, four samples,
// four samples of which the destination keeps the fourth.
enum class Layout { One, Three, Four, ThreeOfFour };

// How the destination's fourth sample survives a three-of-four kernel:
// read and merged back (8- and 16-bit), or simply never stored (float,
// whose pixel is one whole vector).
enum class Fourth { None, Merge, StoreThree };

// What a layout means for the walk. A unit is the smallest step: a sample,
// or a whole pixel where a pixel holds four samples, so that the value
// pattern of a vector always starts at sample 0 of a pixel.
template <class T, Layout L>
struct Shape {
  static constexpr int kSample = static_cast<int>(sizeof(T));
  static constexpr bool kPixelUnits = L == Layout::Four || L == Layout::ThreeOfFour;
  static constexpr int kUnit = kPixelUnits ? 4 * kSample : kSample;
  static constexpr int kSamplesPerPixel = L == Layout::One ? 1 : L == Layout::Three ? 3 : 4;
  // Three interleaved channels do not divide a vector: the pattern in use
  // depends on which channel the vector starts with.
  static constexpr int kPhases = L == Layout::Three ? 3 : 1;
  static constexpr Fourth kFourth =
      L != Layout::ThreeOfFour ? Fourth::None : (kSample == 4 ? Fourth::StoreThree : Fourth::Merge);
};

// Lane i of the vector for phase p holds the element of channel (p + i) mod
// the pattern's period; a three-of-four pattern has 0 in every fourth sample.
template <class T, Layout L>
inline __m128i Pattern(const T* elements, int phase) {
  constexpr int kLanes = 16 / static_cast<int>(sizeof(T));
  constexpr int kPeriod = L == Layout::One ? 1 : L == Layout::Three ? 3 : 4;
  T lanes[kLanes];
  for (int i = 0; i < kLanes; ++i) {
    const int c = (phase + i) % kPeriod;
    lanes[i] = (L == Layout::ThreeOfFour && c == 3) ? T(0) : elements[c];
  }
  __m128i v;
  std::memcpy(&v, lanes, 16);
  return v;
}

// Bits of the fourth sample of every pixel in a vector.
template <int kSample>
inline __m128i FourthSampleMask() {
  if constexpr (kSample == 1)
    return _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  else
    return _mm_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000ull));
}

// Loads and stores of exactly B bytes (B a power of two up to 16).
template <int B>
inline __m128i LoadBytes(const uint8_t* p) {
  if constexpr (B == 16) {
    return _mm_lddqu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (B == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (B == 4) {
    uint32_t x;
    std::memcpy(&x, p, 4);
    return _mm_cvtsi32_si128(static_cast<int32_t>(x));
  } else if constexpr (B == 2) {
    uint16_t x;
    std::memcpy(&x, p, 2);
    return _mm_cvtsi32_si128(x);
  } else {
    return _mm_cvtsi32_si128(*p);
  }
}

template <int B, bool kAligned = false>
inline void StoreBytes(uint8_t* p, __m128i v) {
  if constexpr (B == 16) {
    if constexpr (kAligned)
      _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (B == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (B == 4) {
    const uint32_t x = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 4);
  } else if constexpr (B == 2) {
    const uint16_t x = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 2);
  } else {
    *p = static_cast<uint8_t>(_mm_cvtsi128_si32(v));
  }
}

// Samples a step of B bytes moves the channel phase on by.
template <class K, int B>
inline constexpr int kAdvance = K::kPhases == 1 ? 0 : (B / K::kSample) % K::kPhases;

template <class K>
inline int NextPhase(int phase, int advance) {
  if constexpr (K::kPhases == 1) {
    return 0;
  } else {
    phase += advance;
    return phase >= K::kPhases ? phase - K::kPhases : phase;
  }
}

// One step of B bytes (B at most 16): every byte it touches is read before
// the result is stored at the same place, so a destination equal to a
// source gives the result of separate images.
template <class K, int B, bool kAligned = false>
inline void Step(const K& k, const uint8_t*& a, const uint8_t*& b, uint8_t*& d, int& phase) {
  const __m128i va = LoadBytes<B>(a);
  __m128i vb = va;
  if constexpr (K::kSources == 2) vb = LoadBytes<B>(b);
  __m128i r = k.Apply(va, vb, phase);
  if constexpr (K::kFourth == Fourth::Merge) {
    const __m128i keep = FourthSampleMask<K::kSample>();
    r = _mm_or_si128(_mm_andnot_si128(keep, r), _mm_and_si128(keep, LoadBytes<B>(d)));
  }
  if constexpr (K::kFourth == Fourth::StoreThree) {
    static_assert(B == 16, "a float pixel is one whole vector");
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), r);
    StoreBytes<4>(d + 8, _mm_srli_si128(r, 8));
  } else {
    StoreBytes<B, kAligned>(d, r);
  }
  a += B;
  if constexpr (K::kSources == 2) b += B;
  d += B;
  phase = NextPhase<K>(phase, kAdvance<K, B>);
}

template <bool kAligned>
inline __m128i Load16(const uint8_t* p) {
  if constexpr (kAligned)
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  else
    return LoadBytes<16>(p);
}

// kStream stores past the caches (an aligned destination only): see
// kStreamRegionBytes.
template <class K, bool kAlignedD, bool kStream = false>
inline void StoreVector(uint8_t* d, __m128i r) {
  if constexpr (K::kFourth == Fourth::StoreThree) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), r);
    StoreBytes<4>(d + 8, _mm_srli_si128(r, 8));
  } else if constexpr (kStream) {
    static_assert(kAlignedD, "streaming stores need an aligned destination");
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), r);
  } else {
    StoreBytes<16, kAlignedD>(d, r);
  }
}

// A kernel of one source whose destination region is this large stores its
// whole vectors past the caches and asks for its source lines ahead: its two
// images together pass the last-level cache (32 MiB), so the destination
// would not stay cached until its next use anyway, and the stores then
// neither read the destination's lines first nor push the source out.
// Smaller regions come back from the cache between calls and lose by it
// (measured at 8 MiB: streamed stores take twice as long as cached ones
// when the call repeats; at 32 MiB streaming saves a quarter). Stored values
// are the same either way; the walk orders the streamed stores before it
// returns. A three-of-four float pixel is stored in two pieces and never
// streams.
inline constexpr size_t kStreamRegionBytes = size_t{16} << 20;
inline constexpr size_t kStreamAhead = 1024;

// A kernel of two sources in a region of several MiB asks for the lines of
// both sources ahead of each pass: the first source's into the first level,
// the second's (usually also the destination) further ahead and into the
// second level only. Two such images are about the size of the last-level
// cache and come back from it only in part between calls; without the
// requests a 16-byte loop cannot keep enough lines in flight to match wider
// loops there. Smaller images stay cached, larger ones stream from memory at
// a pace the hardware's own prefetching keeps up with, and in both the
// extra requests only take load slots from the loop. The distances and the
// bounds are measured (in-place XOR, images of 128 KiB to 33 MiB, 32 MiB of
// last-level cache). A kernel of one source in such a region asks for its
// source lines kStreamAhead ahead into the first level, as a streamed one
// does (the 8-bit threshold at 3840 x 2160: a tenth faster, measured beside
// memcpy). A prefetch never faults, so asking past an image's end is
// harmless.
inline constexpr size_t kFirstAhead = 2048;
inline constexpr size_t kSecondAhead = 4096;
inline constexpr size_t kFarRegionBytes = size_t{4} << 20;
inline constexpr size_t kFarRegionLimitBytes = size_t{16} << 20;

template <int kHint>
inline void Prefetch(const uint8_t* p, size_t ahead) {
  // Formed as an integer: the address may lie past the image.
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + ahead),
               static_cast<_mm_hint>(kHint));
}

// The body of two sources: passes of K::kPass vectors, each loading and
// computing the whole pass before storing it, so every place is read before
// it is written; for the XOR in place this also beats storing each vector as
// it is computed, whatever the two images' offsets within a line.
//
// The body of one source stores each vector right after computing it (a
// vector is read before its own place is written), K::kPass vectors a turn:
// with one load and one store per vector the loop is bound by its
// instructions, and holding a pass back only adds register moves.
//
// The kernel is copied into the body so that its constant vectors stay in
// registers: through the caller's reference the compiler must assume a
// store to the destination could change them and loads them again. The
// alignment of each image, known once per row, picks aligned or unaligned
// accesses; results never depend on it.
template <class K, bool kAlignedD, bool kAlignedA, bool kAlignedB, bool kFar, bool kStream>
inline size_t Body(const K& kernel, const uint8_t*& a, const uint8_t*& b, uint8_t*& d, size_t n,
                   int& phase) {
  const K k = kernel;
  constexpr int kPass = K::kPass;
  constexpr size_t kPassBytes = 16u * kPass;
  const auto vector = [&](int i) {
    const __m128i va = Load16<kAlignedA>(a + 16 * i);
    __m128i vb = va;
    if constexpr (K::kSources == 2) vb = Load16<kAlignedB>(b + 16 * i);
    __m128i r = k.Apply(va, vb, phase);
    if constexpr (K::kFourth == Fourth::Merge) {
      const __m128i keep = FourthSampleMask<K::kSample>();
      r = _mm_or_si128(_mm_andnot_si128(keep, r),
                       _mm_and_si128(keep, Load16<kAlignedD>(d + 16 * i)));
    }
    phase = NextPhase<K>(phase, kAdvance<K, 16>);
    return r;
  };
  while (n >= kPassBytes) {
    if constexpr (K::kSources == 2) {
      if constexpr (kFar) {
        for (size_t line = 0; line < kPassBytes; line += 64) {
          Prefetch<_MM_HINT_T0>(a + line, kFirstAhead);
          Prefetch<_MM_HINT_T1>(b + line, kSecondAhead);
        }
      }
      __m128i r[kPass];
#pragma GCC unroll 16
      for (int i = 0; i < kPass; ++i) r[i] = vector(i);
#pragma GCC unroll 16
      for (int i = 0; i < kPass; ++i) StoreVector<K, kAlignedD>(d + 16 * i, r[i]);
      b += kPassBytes;
    } else {
      if constexpr (kStream || kFar)
        for (size_t line = 0; line < kPassBytes; line += 64)
          Prefetch<_MM_HINT_T0>(a + line, kStreamAhead);
#pragma GCC unroll 16
      for (int i = 0; i < kPass; ++i) StoreVector<K, kAlignedD, kStream>(d + 16 * i, vector(i));
    }
    a += kPassBytes;
    d += kPassBytes;
    n -= kPassBytes;
  }
  while (n >= 16) {
    StoreVector<K, kAlignedD, kStream>(d, vector(0));
    a += 16;
    if constexpr (K::kSources == 2) b += 16;
    d += 16;
    n -= 16;
  }
  return n;
}

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// The body for the alignment of each image, known once per row; results
// never depend on it. Only an aligned destination streams.
template <class K, bool kFar, bool kStream>
inline size_t AlignedBody(const K& k, const uint8_t*& a, const uint8_t*& b, uint8_t*& d, size_t n,
                          int& phase) {
  if (!Aligned16(d)) return Body<K, false, false, false, kFar, false>(k, a, b, d, n, phase);
  if (Aligned16(a)) {
    if (K::kSources == 2 && !Aligned16(b))
      return Body<K, true, true, false, kFar, kStream>(k, a, b, d, n, phase);
    return Body<K, true, true, true, kFar, kStream>(k, a, b, d, n, phase);
  }
  if (K::kSources == 2 && Aligned16(b))
    return Body<K, true, false, true, kFar, kStream>(k, a, b, d, n, phase);
  return Body<K, true, false, false, kFar, kStream>(k, a, b, d, n, phase);
}

// One row of n bytes (a whole number of units); far says whether the
// region it belongs to asks for its lines ahead (two sources), stream
// whether its whole vectors are stored past the caches (one source).
template <class K>
inline void Row(const K& k, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t n, bool far,
                bool stream) {
  int phase = 0;  // every row starts with channel 0
  const size_t misaligned = reinterpret_cast<uintptr_t>(d) & 15u;
  // A destination that no whole number of units brings to a boundary gets
  // no head and runs the body with unaligned stores.
  if (misaligned != 0 && misaligned % K::kUnit == 0) {
    size_t head = 16 - misaligned;
    if (head > n) head = n;
    n -= head;
    for (; head != 0; head -= K::kUnit) Step<K, K::kUnit>(k, a, b, d, phase);
  }
  if constexpr (K::kSources == 2)
    n = far ? AlignedBody<K, true, false>(k, a, b, d, n, phase)
            : AlignedBody<K, false, false>(k, a, b, d, n, phase);
  else if constexpr (K::kFourth != Fourth::StoreThree)
    n = stream ? AlignedBody<K, false, true>(k, a, b, d, n, phase)
        : far  ? AlignedBody<K, true, false>(k, a, b, d, n, phase)
               : AlignedBody<K, false, false>(k, a, b, d, n, phase);
  else
    n = AlignedBody<K, false, false>(k, a, b, d, n, phase);
  // Fewer than 16 bytes left, a whole number of units: halving steps.
  if constexpr (K::kUnit <= 8)
    if (n >= 8) {
      Step<K, 8>(k, a, b, d, phase);
      n -= 8;
    }
  if constexpr (K::kUnit <= 4)
    if (n >= 4) {
      Step<K, 4>(k, a, b, d, phase);
      n -= 4;
    }
  if constexpr (K::kUnit <= 2)
    if (n >= 2) {
      Step<K, 2>(k, a, b, d, phase);
      n -= 2;
    }
  if constexpr (K::kUnit <= 1)
    if (n >= 1) Step<K, 1>(k, a, b, d, phase);
}

// The region walk. width counts pixels; a width or height below 1 touches
// nothing. Row starts follow the signed steps, formed in pointer width.
template <class K>
inline void Rows(const K& k, const void* src1, int32_t step1, const void* src2, int32_t step2,
                 void* dst, int32_t dstStep, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return;
  constexpr size_t kPixelBytes =
      static_cast<size_t>(K::kSample) * static_cast<size_t>(K::kSamplesPerPixel);
  const size_t rowBytes = static_cast<size_t>(width) * kPixelBytes;
  const auto* a = static_cast<const uint8_t*>(src1);
  const auto* b = static_cast<const uint8_t*>(src2);
  auto* d = static_cast<uint8_t*>(dst);
  // Rows that follow one another without a gap in every image are one run:
  // a row holds whole pixels, so the run's vectors see the same samples in
  // the same channels, and the per-row head and tail are paid once.
  const auto gapless = [rowBytes](int32_t step) {
    return step > 0 && static_cast<size_t>(step) == rowBytes;
  };
  const size_t regionBytes = rowBytes * static_cast<size_t>(height);
  const bool far = regionBytes >= kFarRegionBytes && regionBytes <= kFarRegionLimitBytes;
  const bool stream = K::kSources == 1 && K::kFourth != Fourth::StoreThree &&
                      regionBytes >= kStreamRegionBytes;
  if (gapless(step1) && (K::kSources == 1 || gapless(step2)) && gapless(dstStep)) {
    Row(k, a, b, d, regionBytes, far, stream);
  } else {
    for (int32_t y = 0; y < height; ++y) {
      Row(k, a, b, d, rowBytes, far, stream);
      a += static_cast<ptrdiff_t>(step1);
      if constexpr (K::kSources == 2) b += static_cast<ptrdiff_t>(step2);
      d += static_cast<ptrdiff_t>(dstStep);
    }
  }
  // Streamed stores are ordered before any later store or a caller's read.
  if (stream) _mm_sfence();
}

template <class K>
inline void Rows(const K& k, const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                 int32_t width, int32_t height) {
  Rows(k, src, srcStep, src, srcStep, dst, dstStep, width, height);
}

}  // namespace pointwise
}  // namespace TZ_BUILD_NS
