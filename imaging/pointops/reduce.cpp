// Minimum and maximum reductions over 8-bit images and rows.
//
// One scheme serves every member: accumulators start at the far end (255 for
// a minimum, 0 for a maximum), short loads are padded so that their unloaded
// lanes change nothing, and a scan stops as soon as the extreme value has
// been seen, since no further byte can change the result.
#include "pointops/reduce.h"

#include <immintrin.h>

#include <cstring>

namespace TZ_BUILD_NS {
namespace {

inline __m128i Load16(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Load16u(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

inline uint32_t EqualLanes(__m128i v, uint8_t value) {
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)))));
}

// One direction of a reduction. A load of 8 or 4 bytes leaves the lanes above
// it at 0: harmless for a maximum, so only a minimum fills them with 255.
template <bool kIsMin>
struct Side {
  static constexpr uint8_t kStart = kIsMin ? 255 : 0;
  static constexpr uint8_t kExtreme = kIsMin ? 0 : 255;
  static __m128i V(__m128i a, __m128i b) {
    return kIsMin ? _mm_min_epu8(a, b) : _mm_max_epu8(a, b);
  }
  static uint8_t S(uint8_t a, uint8_t b) { return kIsMin ? (b < a ? b : a) : (b > a ? b : a); }
  static __m128i Start() { return _mm_set1_epi8(static_cast<char>(kStart)); }
  static __m128i Pad8(__m128i v) {
    if constexpr (kIsMin) return _mm_or_si128(v, _mm_set_epi32(-1, -1, 0, 0));
    return v;
  }
  static __m128i Pad4(__m128i v) {
    if constexpr (kIsMin) return _mm_or_si128(v, _mm_set_epi32(-1, -1, -1, 0));
    return v;
  }
  // All sixteen lanes to one byte: 8 lanes onto the low 8, then by 4, 2, 1.
  static uint8_t Fold(__m128i v) {
    v = V(v, _mm_srli_si128(v, 8));
    v = V(v, _mm_srli_si128(v, 4));
    v = V(v, _mm_srli_si128(v, 2));
    v = V(v, _mm_srli_si128(v, 1));
    return static_cast<uint8_t>(_mm_cvtsi128_si32(v));
  }
};

// ---------------------------------------------------------------------------
// One channel: a head of 8-, 4- and 1-byte pieces up to a 16-byte boundary,
// 32 aligned bytes a step into two accumulators, single steps of 16, 8 and 4,
// the vector stop test, then the last 0 to 3 bytes and the scalar test.

template <bool kIsMin>
struct Acc1 {
  __m128i a = Side<kIsMin>::Start(), b = Side<kIsMin>::Start();
  uint8_t m = Side<kIsMin>::kStart;
  void Feed16A(__m128i v) { a = Side<kIsMin>::V(a, v); }
  void Feed16B(__m128i v) { b = Side<kIsMin>::V(b, v); }
  void Feed8(__m128i v) { a = Side<kIsMin>::V(a, Side<kIsMin>::Pad8(v)); }
  void Feed4(__m128i v) { a = Side<kIsMin>::V(a, Side<kIsMin>::Pad4(v)); }
  void FeedByte(uint8_t v) { m = Side<kIsMin>::S(m, v); }
  bool VectorSawExtreme() const {
    return EqualLanes(Side<kIsMin>::V(a, b), Side<kIsMin>::kExtreme) != 0;
  }
  bool ScalarSawExtreme() const { return m == Side<kIsMin>::kExtreme; }
  uint8_t Result() const { return Side<kIsMin>::S(Side<kIsMin>::Fold(Side<kIsMin>::V(a, b)), m); }
};

// The walk over one-channel rows, feeding a minimum side, a maximum side or
// both; with both, a stop needs both extremes.
template <bool kMin, bool kMax>
struct Walk1 {
  Acc1<true> lo;
  Acc1<false> hi;

  void Feed16A(__m128i v) {
    if constexpr (kMin) lo.Feed16A(v);
    if constexpr (kMax) hi.Feed16A(v);
  }
  void Feed16B(__m128i v) {
    if constexpr (kMin) lo.Feed16B(v);
    if constexpr (kMax) hi.Feed16B(v);
  }
  void Feed8(__m128i v) {
    if constexpr (kMin) lo.Feed8(v);
    if constexpr (kMax) hi.Feed8(v);
  }
  void Feed4(__m128i v) {
    if constexpr (kMin) lo.Feed4(v);
    if constexpr (kMax) hi.Feed4(v);
  }
  void FeedByte(uint8_t v) {
    if constexpr (kMin) lo.FeedByte(v);
    if constexpr (kMax) hi.FeedByte(v);
  }
  bool VectorStop() const {
    return (!kMin || lo.VectorSawExtreme()) && (!kMax || hi.VectorSawExtreme());
  }
  bool ScalarStop() const {
    return (!kMin || lo.ScalarSawExtreme()) && (!kMax || hi.ScalarSawExtreme());
  }

  // One row of n bytes; true when a stop test found the result certain.
  template <bool kStops>
  bool Row(const uint8_t* p, uint32_t n) {
    const uint32_t misalign = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 15);
    if (misalign != 0) {
      uint32_t k = 16 - misalign;
      // A row no longer than the distance to the boundary has no head; it is
      // shorter than 16 bytes and goes to the short steps.
      if (n > k) {
        n -= k;
        if (k >= 8) {
          Feed8(Load8(p));
          p += 8;
          k -= 8;
        }
        if (k >= 4) {
          Feed4(Load4(p));
          p += 4;
          k -= 4;
        }
        for (; k != 0; --k) FeedByte(*p++);
      }
    }
    for (; n >= 32; n -= 32, p += 32) {
      Feed16B(Load16(p));
      Feed16A(Load16(p + 16));
    }
    if (n >= 16) {
      Feed16A(Load16(p));
      p += 16;
      n -= 16;
    }
    if (n >= 8) {
      Feed8(Load8(p));
      p += 8;
      n -= 8;
    }
    if (n >= 4) {
      Feed4(Load4(p));
      p += 4;
      n -= 4;
    }
    if (kStops && VectorStop()) return true;
    if (n != 0) {
      for (; n != 0; --n) FeedByte(*p++);
      if (kStops && ScalarStop()) return true;
    }
    return false;
  }
};

template <bool kMin, bool kMax>
void Reduce1(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin,
             uint8_t* pMax) {
  Walk1<kMin, kMax> w;
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    if (w.template Row<true>(pSrc + static_cast<ptrdiff_t>(y) * step,
                             static_cast<uint32_t>(width))) {
      if constexpr (kMin) *pMin = 0;
      if constexpr (kMax) *pMax = 255;
      return;
    }
  }
  if constexpr (kMin) *pMin = w.lo.Result();
  if constexpr (kMax) *pMax = w.hi.Result();
}

// ---------------------------------------------------------------------------
// Three channels: 8 pixels are three 8-byte loads into A, B and C. As 24 is a
// multiple of 3, lane k of A always holds channel k mod 3, of B channel
// (k + 2) mod 3 and of C channel (k + 1) mod 3, so the loop needs no shuffle;
// only lanes 0 to 7 are used.

template <bool kIsMin>
struct Acc3 {
  __m128i a = Side<kIsMin>::Start(), b = Side<kIsMin>::Start(), c = Side<kIsMin>::Start();
  uint8_t m[3] = {Side<kIsMin>::kStart, Side<kIsMin>::kStart, Side<kIsMin>::kStart};

  void Feed8(const uint8_t* p) {
    a = Side<kIsMin>::V(a, Side<kIsMin>::Pad8(Load8(p)));
    b = Side<kIsMin>::V(b, Side<kIsMin>::Pad8(Load8(p + 8)));
    c = Side<kIsMin>::V(c, Side<kIsMin>::Pad8(Load8(p + 16)));
  }
  void Feed4(const uint8_t* p) {
    a = Side<kIsMin>::V(a, Side<kIsMin>::Pad8(Load8(p)));
    b = Side<kIsMin>::V(b, Side<kIsMin>::Pad4(Load4(p + 8)));
  }
  void FeedPixel(const uint8_t* p) {
    for (int ch = 0; ch < 3; ++ch) m[ch] = Side<kIsMin>::S(m[ch], p[ch]);
  }
  // Each of A, B and C covers every channel at least twice in lanes 0 to 7.
  bool VectorSawExtreme() const {
    const uint8_t e = Side<kIsMin>::kExtreme;
    return (EqualLanes(a, e) & 0xFF) == 0xFF || (EqualLanes(b, e) & 0xFF) == 0xFF ||
           (EqualLanes(c, e) & 0xFF) == 0xFF;
  }
  bool ScalarSawExtreme() const { return m[0] + m[1] + m[2] == 3 * Side<kIsMin>::kExtreme; }
  void Result(uint8_t* out) const {
    alignas(16) uint8_t la[16], lb[16], lc[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(la), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(lb), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(lc), c);
    uint8_t r[3] = {m[0], m[1], m[2]};
    for (int k = 0; k < 8; ++k) {
      r[k % 3] = Side<kIsMin>::S(r[k % 3], la[k]);
      r[(k + 2) % 3] = Side<kIsMin>::S(r[(k + 2) % 3], lb[k]);
      r[(k + 1) % 3] = Side<kIsMin>::S(r[(k + 1) % 3], lc[k]);
    }
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
  }
};

template <bool kMin, bool kMax>
struct Walk3 {
  Acc3<true> lo;
  Acc3<false> hi;

  // One row of n pixels; with kStops, true when the result is certain.
  template <bool kStops>
  bool Row(const uint8_t* p, uint32_t n) {
    for (; n >= 8; n -= 8, p += 24) {
      if constexpr (kMin) lo.Feed8(p);
      if constexpr (kMax) hi.Feed8(p);
    }
    if (n >= 4) {
      if constexpr (kMin) lo.Feed4(p);
      if constexpr (kMax) hi.Feed4(p);
      p += 12;
      n -= 4;
    }
    if (kStops && (!kMin || lo.VectorSawExtreme()) && (!kMax || hi.VectorSawExtreme())) return true;
    if (n != 0) {
      for (; n != 0; --n, p += 3) {
        if constexpr (kMin) lo.FeedPixel(p);
        if constexpr (kMax) hi.FeedPixel(p);
      }
      if (kStops && (!kMin || lo.ScalarSawExtreme()) && (!kMax || hi.ScalarSawExtreme()))
        return true;
    }
    return false;
  }
};

// Region members of three channels; the combined one has no early stop.
template <bool kMin, bool kMax>
void Reduce3(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin,
             uint8_t* pMax) {
  constexpr bool kStops = !(kMin && kMax);
  Walk3<kMin, kMax> w;
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    if (w.template Row<kStops>(pSrc + static_cast<ptrdiff_t>(y) * step,
                               static_cast<uint32_t>(width))) {
      for (int ch = 0; ch < 3; ++ch) {
        if constexpr (kMin) pMin[ch] = 0;
        if constexpr (kMax) pMax[ch] = 255;
      }
      return;
    }
  }
  if constexpr (kMin) w.lo.Result(pMin);
  if constexpr (kMax) w.hi.Result(pMax);
}

template <bool kIsMin>
void Row3(const uint8_t* row, uint32_t n, uint8_t* out) {
  Walk3<kIsMin, !kIsMin> w;
  w.template Row<false>(row, n);
  if constexpr (kIsMin)
    w.lo.Result(out);
  else
    w.hi.Result(out);
}

// ---------------------------------------------------------------------------
// Four channels: the 16 lanes of A are four pixel slots. Whole 4-pixel
// groups use the aligned load when the row allows it; a 2-pixel piece borrows
// A's own low lanes as its upper half, a single pixel pads with the start
// value, so neither changes a minimum.

template <bool kIsMin>
struct Acc4 {
  __m128i a = Side<kIsMin>::Start();
  void Feed16(__m128i v) { a = Side<kIsMin>::V(a, v); }
  void Feed8(__m128i v) {
    if constexpr (kIsMin) v = _mm_unpacklo_epi64(v, a);
    a = Side<kIsMin>::V(a, v);
  }
  void Feed4(__m128i v) {
    if constexpr (kIsMin) v = _mm_or_si128(v, _mm_set_epi32(-1, -1, -1, 0));
    a = Side<kIsMin>::V(a, v);
  }
  // Slots 2 and 3 folded onto 0 and 1; either slot holding four extremes.
  bool SawExtreme() const {
    const uint32_t eq =
        EqualLanes(Side<kIsMin>::V(a, _mm_srli_si128(a, 8)), Side<kIsMin>::kExtreme);
    return (eq & 0xF) == 0xF || (eq & 0xF0) == 0xF0;
  }
  void Result(uint8_t* out, int channels) const {
    __m128i f = Side<kIsMin>::V(a, _mm_srli_si128(a, 8));
    f = Side<kIsMin>::V(f, _mm_srli_si128(f, 4));
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(f));
    for (int ch = 0; ch < channels; ++ch) out[ch] = static_cast<uint8_t>(v >> (8 * ch));
  }
};

template <bool kMin, bool kMax>
struct Walk4 {
  Acc4<true> lo;
  Acc4<false> hi;

  void Feed16(__m128i v) {
    if constexpr (kMin) lo.Feed16(v);
    if constexpr (kMax) hi.Feed16(v);
  }
  void Row(const uint8_t* p, uint32_t n) {
    if ((reinterpret_cast<uintptr_t>(p) & 15) == 0) {
      for (; n >= 4; n -= 4, p += 16) Feed16(Load16(p));
    } else {
      for (; n >= 4; n -= 4, p += 16) Feed16(Load16u(p));
    }
    if (n >= 2) {
      const __m128i v = Load8(p);
      if constexpr (kMin) lo.Feed8(v);
      if constexpr (kMax) hi.Feed8(v);
      p += 8;
      n -= 2;
    }
    if (n == 1) {
      const __m128i v = Load4(p);
      if constexpr (kMin) lo.Feed4(v);
      if constexpr (kMax) hi.Feed4(v);
    }
  }
  bool Stop() const { return (!kMin || lo.SawExtreme()) && (!kMax || hi.SawExtreme()); }
};

template <bool kMin, bool kMax>
void Reduce4(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin,
             uint8_t* pMax) {
  Walk4<kMin, kMax> w;
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    w.Row(pSrc + static_cast<ptrdiff_t>(y) * step, static_cast<uint32_t>(width));
    if (w.Stop()) {
      for (int ch = 0; ch < 4; ++ch) {
        if constexpr (kMin) pMin[ch] = 0;
        if constexpr (kMax) pMax[ch] = 255;
      }
      return;
    }
  }
  if constexpr (kMin) w.lo.Result(pMin, 4);
  if constexpr (kMax) w.hi.Result(pMax, 4);
}

// The row members of four-byte pixels; three-of-four ones report channels 0-2.
template <bool kIsMin, int kChannels>
void Row4(const uint8_t* row, uint32_t n, uint8_t* out) {
  Walk4<kIsMin, !kIsMin> w;
  w.Row(row, n);
  if constexpr (kIsMin)
    w.lo.Result(out, kChannels);
  else
    w.hi.Result(out, kChannels);
}

// ---------------------------------------------------------------------------
// Three of four channels: lanes 0 to 7 of A and B are two pixel slots each;
// the fourth byte is reduced with its pixel and never reported.

template <bool kIsMin>
struct Acc3of4 {
  __m128i a = Side<kIsMin>::Start(), b = Side<kIsMin>::Start();
  bool SawExtreme() const {
    const uint32_t eq = EqualLanes(Side<kIsMin>::V(a, b), Side<kIsMin>::kExtreme);
    return (eq & 0x7) == 0x7 || (eq & 0x70) == 0x70;
  }
  void Result(uint8_t* out) const {
    __m128i f = Side<kIsMin>::V(a, b);
    f = Side<kIsMin>::V(f, _mm_srli_si128(f, 4));
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(f));
    for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint8_t>(v >> (8 * ch));
  }
};

template <bool kMin, bool kMax>
void Reduce3of4(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin,
                uint8_t* pMax) {
  Acc3of4<true> lo;
  Acc3of4<false> hi;
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    const uint8_t* p = pSrc + static_cast<ptrdiff_t>(y) * step;
    uint32_t n = static_cast<uint32_t>(width);
    for (; n >= 4; n -= 4, p += 16) {
      const __m128i va = Load8(p), vb = Load8(p + 8);
      if constexpr (kMin) {
        lo.a = Side<true>::V(lo.a, Side<true>::Pad8(va));
        lo.b = Side<true>::V(lo.b, Side<true>::Pad8(vb));
      }
      if constexpr (kMax) {
        hi.a = Side<false>::V(hi.a, va);
        hi.b = Side<false>::V(hi.b, vb);
      }
    }
    if (n >= 2) {
      const __m128i va = Load8(p);
      if constexpr (kMin) lo.a = Side<true>::V(lo.a, Side<true>::Pad8(va));
      if constexpr (kMax) hi.a = Side<false>::V(hi.a, va);
      p += 8;
      n -= 2;
    }
    if (n == 1) {
      const __m128i va = Load4(p);
      if constexpr (kMin) lo.a = Side<true>::V(lo.a, Side<true>::Pad4(va));
      if constexpr (kMax) hi.a = Side<false>::V(hi.a, va);
    }
    if ((!kMin || lo.SawExtreme()) && (!kMax || hi.SawExtreme())) {
      for (int ch = 0; ch < 3; ++ch) {
        if constexpr (kMin) pMin[ch] = 0;
        if constexpr (kMax) pMax[ch] = 255;
      }
      return;
    }
  }
  if constexpr (kMin) lo.Result(pMin);
  if constexpr (kMax) hi.Result(pMax);
}

}  // namespace

#if TZ_REDUCE_FAMILY_BUILD
// An 8-byte boundary first, then 8 bytes a step, the first match of a step
// being its lowest matching lane.
const uint8_t* FindByteInRow_U8(uint8_t value, const uint8_t* row, uint32_t count) {
  const uint8_t* p = row;
  uint32_t n = count;
  const uint32_t misalign = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 7);
  if (misalign != 0 && n > 8 - misalign) {
    for (uint32_t k = 8 - misalign; k != 0; --k, --n, ++p)
      if (*p == value) return p;
  }
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t eq = EqualLanes(Load8(p), value) & 0xFF;
    if (eq != 0) return p + __builtin_ctz(eq);
  }
  for (; n != 0; --n, ++p)
    if (*p == value) return p;
  return p;
}

namespace {

// Extreme with its first position in row order. The accumulators are never
// reset between rows, so after each row they hold the extreme of all rows
// read so far; the first row that improves on the best value holds the
// region's extreme, and one scan of that row finds its column.
template <bool kIsMin>
void ExtremeIndex(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pValue,
                  int32_t* pX, int32_t* pY) {
  using S = Side<kIsMin>;
  Walk1<kIsMin, !kIsMin> w;
  uint8_t best = S::kStart;
  uint32_t bestRow = 0;
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) {
    w.template Row<false>(pSrc + static_cast<ptrdiff_t>(y) * step, static_cast<uint32_t>(width));
    uint8_t running;
    if constexpr (kIsMin)
      running = w.lo.Result();
    else
      running = w.hi.Result();
    if (kIsMin ? running < best : running > best) {
      best = running;
      bestRow = y;
      if (best == S::kExtreme) break;
    }
  }
  const uint8_t* row = pSrc + static_cast<ptrdiff_t>(bestRow) * step;
  *pValue = best;
  *pX = static_cast<int32_t>(FindByteInRow_U8(best, row, static_cast<uint32_t>(width)) - row);
  *pY = static_cast<int32_t>(bestRow);
}

// Byte 0 of pixels whose first bytes lie kPixel apart, gathered four at a time.
template <int kPixel>
int32_t FindValueInRow(const uint8_t* row, uint32_t n, int32_t value, int32_t* pIndex) {
  uint32_t index = 0;
  // No byte equals a value outside 0..255, wherever the pixel lies.
  if (value < 0 || value > 255) {
    index = n;
  } else {
    const uint8_t* p = row;
    uint32_t left = n;
    const __m128i want = _mm_set1_epi8(static_cast<char>(value));
    auto gather = [](const uint8_t* q) {
      return _mm_cvtsi32_si128(static_cast<int32_t>(q[0] | (uint32_t(q[kPixel]) << 8) |
                                                    (uint32_t(q[2 * kPixel]) << 16) |
                                                    (uint32_t(q[3 * kPixel]) << 24)));
    };
    bool found = false;
    for (; left >= 8; left -= 8, p += 8 * kPixel, index += 8) {
      uint32_t eq = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(gather(p), want))) & 0xF;
      if (eq != 0) {
        index += __builtin_ctz(eq);
        found = true;
        break;
      }
      eq = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(gather(p + 4 * kPixel), want))) &
           0xF;
      if (eq != 0) {
        index += 4 + __builtin_ctz(eq);
        found = true;
        break;
      }
    }
    if (!found)
      for (; left != 0 && p[0] != value; --left, p += kPixel) ++index;
  }
  *pIndex = static_cast<int32_t>(index);
  return static_cast<int32_t>(index);
}

}  // namespace
#endif

PrimStatus CheckedMax_U8_1ch(const uint8_t* pSrc, int32_t step, ImageSize roiSize, uint8_t* pMax) {
  if (!pSrc || !pMax) return StatusNullPointer;
  if (roiSize.width < 1 || roiSize.height < 1) return StatusBadSize;
  // The step is used as given: zero and negative steps walk the same row or upwards.
  Max_U8_1ch(pSrc, step, roiSize.width, roiSize.height, pMax);
  return StatusOk;
}

#if TZ_REDUCE_FAMILY_BUILD

namespace {

enum class Lay { One, Three, Four, ThreeOfFour };

// One scheme per layout; the direction picks the sides it keeps.
template <bool kMin, bool kMax, Lay L>
void ReduceRegion(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin,
                  uint8_t* pMax) {
  if constexpr (L == Lay::One)
    Reduce1<kMin, kMax>(pSrc, step, width, height, pMin, pMax);
  else if constexpr (L == Lay::Three)
    Reduce3<kMin, kMax>(pSrc, step, width, height, pMin, pMax);
  else if constexpr (L == Lay::Four)
    Reduce4<kMin, kMax>(pSrc, step, width, height, pMin, pMax);
  else
    Reduce3of4<kMin, kMax>(pSrc, step, width, height, pMin, pMax);
}

// The row members of three-of-four pixels report channels 0-2.
template <bool kIsMin, Lay L>
void ReduceRow(const uint8_t* row, uint32_t n, uint8_t* out) {
  if constexpr (L == Lay::Three)
    Row3<kIsMin>(row, n, out);
  else
    Row4<kIsMin, L == Lay::Four ? 4 : 3>(row, n, out);
}

}  // namespace

// Each member of the family lists is one instance of its scheme. BuildAvx2
// defines only Max_U8_1ch, below.
#define TZ_REDUCE_KEEPS_MIN_Min true
#define TZ_REDUCE_KEEPS_MIN_Max false
#define TZ_REDUCE_KEEPS_MIN_MinMax true
#define TZ_REDUCE_KEEPS_MAX_Min false
#define TZ_REDUCE_KEEPS_MAX_Max true
#define TZ_REDUCE_KEEPS_MAX_MinMax true
#define TZ_REDUCE_MIN_OUT_Min pMin
#define TZ_REDUCE_MIN_OUT_Max nullptr
#define TZ_REDUCE_MIN_OUT_MinMax pMin
#define TZ_REDUCE_MAX_OUT_Min nullptr
#define TZ_REDUCE_MAX_OUT_Max pMax
#define TZ_REDUCE_MAX_OUT_MinMax pMax
#define TZ_REDUCE_ROW_OUT_Min pMin
#define TZ_REDUCE_ROW_OUT_Max pMax
#define TZ_DEFINE_REDUCE_REGION_(name, dir, layout, builds)                           \
  void name TZ_REDUCE_REGION_PARAMS_##dir {                                           \
    ReduceRegion<TZ_REDUCE_KEEPS_MIN_##dir, TZ_REDUCE_KEEPS_MAX_##dir, Lay::layout>(  \
        pSrc, step, width, height, TZ_REDUCE_MIN_OUT_##dir, TZ_REDUCE_MAX_OUT_##dir); \
  }
#define TZ_DEFINE_REDUCE_ROW_(name, dir, layout, builds)                                \
  void name TZ_REDUCE_ROW_PARAMS_##dir {                                                \
    ReduceRow<TZ_REDUCE_KEEPS_MIN_##dir, Lay::layout>(row, n, TZ_REDUCE_ROW_OUT_##dir); \
  }
TZ_REDUCE_REGION_MEMBERS(TZ_DEFINE_REDUCE_REGION_)
TZ_REDUCE_ROW_MEMBERS(TZ_DEFINE_REDUCE_ROW_)

void MinIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,
                     uint8_t* pMin, int32_t* pX, int32_t* pY) {
  ExtremeIndex<true>(pSrc, step, width, height, pMin, pX, pY);
}
void MaxIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,
                     uint8_t* pMax, int32_t* pX, int32_t* pY) {
  ExtremeIndex<false>(pSrc, step, width, height, pMax, pX, pY);
}
int32_t FindValueInRow_U8_3ch(const uint8_t* row, uint32_t n, int32_t value, int32_t* pIndex) {
  return FindValueInRow<3>(row, n, value, pIndex);
}
int32_t FindValueInRow_U8_4ch(const uint8_t* row, uint32_t n, int32_t value, int32_t* pIndex) {
  return FindValueInRow<4>(row, n, value, pIndex);
}

#else  // BuildAvx2, which has the one-channel maximum alone

// 32-byte vectors: a row's unaligned start and end are each covered by one
// overlapping load, which cannot change a maximum.
void Max_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMax) {
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  if (w < 32) {
    uint8_t m = 0;
    for (uint32_t y = 0; y < h && m != 255; ++y) {
      const uint8_t* row = pSrc + static_cast<ptrdiff_t>(y) * step;
      for (uint32_t x = 0; x < w; ++x) m = row[x] > m ? row[x] : m;
    }
    *pMax = m;
    return;
  }
  __m256i v = _mm256_setzero_si256();
  const __m256i all = _mm256_set1_epi8(static_cast<char>(0xFF));
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = pSrc + static_cast<ptrdiff_t>(y) * step;
    const uint8_t* p = row;
    uint32_t left = w;
    const uint32_t misalign = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 31);
    if (misalign != 0) {
      v = _mm256_max_epu8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
      p += 32 - misalign;
      left -= 32 - misalign;
    }
    for (uint32_t k = left / 32; k != 0; --k, p += 32)
      v = _mm256_max_epu8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
    if (left % 32 != 0)
      v = _mm256_max_epu8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + w - 32)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, all)) != 0) {
      *pMax = 255;
      return;
    }
  }
  __m128i f = _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  f = _mm_max_epu8(f, _mm_srli_si128(f, 8));
  f = _mm_max_epu8(f, _mm_srli_si128(f, 4));
  f = _mm_max_epu8(f, _mm_srli_si128(f, 2));
  f = _mm_max_epu8(f, _mm_srli_si128(f, 1));
  *pMax = static_cast<uint8_t>(_mm_cvtsi128_si32(f));
}

#endif

}  // namespace TZ_BUILD_NS
