// The second linear interior set: Q14 fixed point in both directions for
// 8-bit and 16-bit samples, and the (1 - fy) row blend for f32.
//
// Rounding rules, per sample:
// - 8-bit: ring value R = (p0 x w0 + p1 x w1 + 128) >> 8 (64 x the blend,
//   halves up), destination (R0 x (16384 - wy) + R1 x wy + 2^19) >> 20;
//   both saturate, in every block and in the last single element alike.
//   These are the main set's 8-bit passes to the bit, so the alternative
//   8-bit passes run those.
// - 16-bit: (a x u + b x v + 8192) >> 14 in 32 bits, the low 16 bits kept.
//   With u + v = 16384 and both non-negative the result is the weighted
//   mean rounded half up and always fits; nothing clamps. The low 16 bits
//   are the same whether the shift is logical or arithmetic (halves towards
//   plus infinity for signed samples). The passes run it in 16-bit lanes of
//   128-bit registers in every build (the unsigned three-sample row pass
//   alone is scalar); every block and tail computes the rule exactly, so a
//   value never depends on where its column falls.
// - f32: rows a + (b - a) x fx and columns u x (1 - fy) + l x fy, one
//   rounding per operation; only the AVX2 three-of-four column pass fuses
//   (u x (1 - fy) added to the rounded l x fy in one rounding).
//
// All builds give the same integer results, and the same f32 results but
// for that one fused pass.
#include "resize/alternative/linear_alt.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "resize/alternative/alt_interior.h"
#include "resize/alternative/q14.h"
#include "resize/nearest_linear/linear_interior.h"
#include "resize/resize_arith.h"
#include "resize/resize_vec.h"

namespace TZ_BUILD_NS {
namespace {

// ---- Q14 in 16-bit lanes ---------------------------------------------------------------

// Eight 16-bit lanes of 128-bit registers in every build: the AVX builds
// run the same code, and no pass uses wider vectors.
using X = vec::I<16>;
using V = X::V;

// The low kBytes bytes of a register from p, and back (16, 8, 4 or 2).
template <int kBytes>
inline V LoadBytes(const void* p) {
  if constexpr (kBytes == 16) return X::Load(p);
  if constexpr (kBytes == 8) return X::LoadLow(p);
  if constexpr (kBytes == 4) return X::Load32(p);
  if constexpr (kBytes == 2) return X::Load16(p);
}
template <int kBytes>
inline void StoreBytes(void* p, V v) {
  if constexpr (kBytes == 16) X::Store(p, v);
  if constexpr (kBytes == 8) X::StoreLow(p, v);
  if constexpr (kBytes == 4) X::Store32(p, v);
  if constexpr (kBytes == 2) X::Store16(p, v);
}

// Samples 0-2 of a pixel, exactly those six bytes, and the same out of
// lanes 0-2.
template <class T>
inline V Load3(const T* p) {
  return X::UnpackLo32(X::Load32(p), X::Load16(p + 2));
}
template <class T>
inline void Store3(T* p, V v) {
  X::Store32(p, v);
  X::Store16(p + 2, X::Srli64(v, 32));
}

// One scheme for both 16-bit sample types. A register holds four (a, b)
// sample pairs, another their (u, v) weight pairs; the low and the high
// halves of the 16 x 16-bit products, interleaved, are the exact 32-bit
// products (unsigned or signed as T is), and the two of each pair are
// added: a x u + b x v in 32 bits, wrapping where the scalar rule wraps.
template <class T>
struct Q14 {
  static_assert(sizeof(T) == 2);
  static V Sums4(V taps, V weights) {
    const V lo = X::MulLo16(taps, weights);
    V hi;
    if constexpr (std::is_signed_v<T>)
      hi = X::MulHi16(taps, weights);
    else
      hi = X::MulHiU16(taps, weights);
    const V p0 = X::UnpackLo16(lo, hi);  // a0 u0, b0 v0, a1 u1, b1 v1
    const V p1 = X::UnpackHi16(lo, hi);  // a2 u2, b2 v2, a3 u3, b3 v3
    if constexpr (kHasHadd) {
      return X::HAdd32(p0, p1);
    } else {
      // Without a horizontal add: the even and the odd lanes, gathered.
      return X::Add32(X::Pick32<_MM_SHUFFLE(2, 0, 2, 0)>(p0, p1),
                      X::Pick32<_MM_SHUFFLE(3, 1, 3, 1)>(p0, p1));
    }
  }
  // The low 16 bits of (s + 8192) >> 14 for eight sums, in order. The shift
  // left by 2 drops the bits above the sixteen kept and the arithmetic
  // shift right by 16 brings bits 14-29 down sign-extended, which the
  // signed pack then keeps as they are.
  static V Narrow(V s0, V s1) {
    const V round = X::Set1I32(8192);
    s0 = X::Srai32(X::Slli32(X::Add32(s0, round), 2), 16);
    s1 = X::Srai32(X::Slli32(X::Add32(s1, round), 2), 16);
    return X::PacksI32(s0, s1);
  }
  static V Narrow(V s) { return Narrow(s, s); }

  // ---- row passes ----

  // kN columns (1 to 4) of one-sample pixels: both taps of a column are
  // one 32-bit load of adjacent samples, the weight pairs one load.
  template <int kN>
  static V Sums1(const T* src, const int32_t* c, const T* xW) {
    int32_t pair[4] = {};
    for (int k = 0; k < kN; ++k) std::memcpy(&pair[k], src + c[k], 4);
    return Sums4(X::SetI32(pair[0], pair[1], pair[2], pair[3]), LoadBytes<4 * kN>(xW));
  }
  // Sixteen columns a step, then at most one step each of 8, 4, 2 and 1.
  static void Row1(const T* src, uint32_t width, const int32_t* c, const T* xW, T* ring) {
    const auto eight = [&](uint32_t i) {
      X::Store(ring + i,
               Narrow(Sums1<4>(src, c + i, xW + 2 * i), Sums1<4>(src, c + i + 4, xW + 2 * i + 8)));
    };
    uint32_t x = 0;
    for (; width - x >= 16; x += 16) {
      eight(x);
      eight(x + 8);
    }
    if (width - x >= 8) {
      eight(x);
      x += 8;
    }
    if (width - x >= 4) {
      StoreBytes<8>(ring + x, Narrow(Sums1<4>(src, c + x, xW + 2 * x)));
      x += 4;
    }
    if (width - x >= 2) {
      StoreBytes<4>(ring + x, Narrow(Sums1<2>(src, c + x, xW + 2 * x)));
      x += 2;
    }
    if (width - x >= 1) StoreBytes<2>(ring + x, Narrow(Sums1<1>(src, c + x, xW + 2 * x)));
  }

  // One column of C-sample pixels as 32-bit lanes 0 .. C - 1: the samples
  // of the left tap pixel are one 8-byte load, those of the right tap pixel
  // (d samples on) another, and the column's weight pair weighs all lanes.
  // For three samples the right pixel is loaded from one sample before it,
  // so that nothing past its third sample is read.
  template <int C>
  static V Column(const T* src, int32_t c, int32_t d, const T* w) {
    const T* p = src + c;
    const V left = X::LoadLow(p);
    const V right = C == 4 ? X::LoadLow(p + 4) : X::Srli64(X::LoadLow(p + d - 1), 16);
    int32_t pair;
    std::memcpy(&pair, w, 4);
    return Sums4(X::UnpackLo16(left, right), X::Set1I32(pair));
  }

  // Four-sample pixels: four columns a step, then at most one step each of
  // 2 and 1; two columns fill one register.
  static void Row4(const T* src, uint32_t width, const int32_t* c, const T* xW, T* ring) {
    const auto two = [&](uint32_t i) {
      X::Store(ring + 4 * size_t{i}, Narrow(Column<4>(src, c[i], 4, xW + 2 * i),
                                            Column<4>(src, c[i + 1], 4, xW + 2 * i + 2)));
    };
    uint32_t x = 0;
    for (; width - x >= 4; x += 4) {
      two(x);
      two(x + 2);
    }
    if (width - x >= 2) {
      two(x);
      x += 2;
    }
    if (width - x >= 1)
      StoreBytes<8>(ring + 4 * size_t{x}, Narrow(Column<4>(src, c[x], 4, xW + 2 * x)));
  }

  // Three-sample pixels, tap pixels d samples apart: four columns a step,
  // then at most one step each of 2 and 1. Each column is stored as four
  // samples, its fourth overwritten by the next column's first; the row's
  // last column stores its three samples alone, so nothing past the ring
  // row is written.
  static void Row3(const T* src, uint32_t width, int32_t d, const int32_t* c, const T* xW,
                   T* ring) {
    if (width == 0) return;
    const uint32_t last = width - 1;
    const auto two = [&](uint32_t i) {
      const V v =
          Narrow(Column<3>(src, c[i], d, xW + 2 * i), Column<3>(src, c[i + 1], d, xW + 2 * i + 2));
      X::StoreLow(ring + 3 * size_t{i}, v);
      X::StoreLow(ring + 3 * size_t{i} + 3, X::UnpackHi64(v, v));
    };
    uint32_t x = 0;
    for (; last - x >= 4; x += 4) {
      two(x);
      two(x + 2);
    }
    if (last - x >= 2) {
      two(x);
      x += 2;
    }
    if (last - x >= 1) {
      X::StoreLow(ring + 3 * size_t{x}, Narrow(Column<3>(src, c[x], d, xW + 2 * x)));
      ++x;
    }
    Store3(ring + 3 * size_t{last}, Narrow(Column<3>(src, c[last], d, xW + 2 * last)));
  }

  // ---- column passes ----

  // The weights (16384 - wy, wy) as one 32-bit pair in every lane.
  static V WeightPair(uint32_t wy) {
    const uint32_t pair =
        uint32_t{static_cast<uint16_t>(16384u - wy)} | (uint32_t{static_cast<uint16_t>(wy)} << 16);
    return X::Set1I32(static_cast<int32_t>(pair));
  }

  // kN contiguous samples (up to 8): the two rows interleaved sample by
  // sample, so that one multiply pair yields both products of four samples.
  template <int kN>
  static V Samples(const T* upper, const T* lower, V w) {
    const V u = LoadBytes<2 * kN>(upper);
    const V l = LoadBytes<2 * kN>(lower);
    if constexpr (kN == 8)
      return Narrow(Sums4(X::UnpackLo16(u, l), w), Sums4(X::UnpackHi16(u, l), w));
    else
      return Narrow(Sums4(X::UnpackLo16(u, l), w));
  }
  // Sixteen samples a step, then at most one step each of 8, 4, 2 and 1.
  static void Col(T* dst, uint32_t n, uint32_t wy, const T* upper, const T* lower) {
    const V w = WeightPair(wy);
    uint32_t i = 0;
    for (; n - i >= 16; i += 16) {
      X::Store(dst + i, Samples<8>(upper + i, lower + i, w));
      X::Store(dst + i + 8, Samples<8>(upper + i + 8, lower + i + 8, w));
    }
    if (n - i >= 8) {
      X::Store(dst + i, Samples<8>(upper + i, lower + i, w));
      i += 8;
    }
    if (n - i >= 4) {
      StoreBytes<8>(dst + i, Samples<4>(upper + i, lower + i, w));
      i += 4;
    }
    if (n - i >= 2) {
      StoreBytes<4>(dst + i, Samples<2>(upper + i, lower + i, w));
      i += 2;
    }
    if (n - i >= 1) StoreBytes<2>(dst + i, Samples<1>(upper + i, lower + i, w));
  }

  // Three of four: a pixel's three ring samples are read as a group of four
  // (the fourth enters no result) and two pixels are stored as one 16-byte
  // unit with each fourth sample put back as it was read. Four pixels a
  // step, then at most one step each of 2 and 1 (a single pixel stores its
  // three samples alone). The row's last pixel reads exactly its three ring
  // samples, so nothing past the ring rows is read.
  static V Pixel(const T* upper, const T* lower, V w) {
    return Sums4(X::UnpackLo16(X::LoadLow(upper), X::LoadLow(lower)), w);
  }
  static void Col3of4(T* dst, uint32_t width, uint32_t wy, const T* upper, const T* lower) {
    if (width == 0) return;
    const V w = WeightPair(wy);
    const V fourth =
        X::SetI32(0, static_cast<int32_t>(0xffff0000u), 0, static_cast<int32_t>(0xffff0000u));
    const auto two = [&](uint32_t i) {
      const size_t r = 3 * size_t{i}, d = 4 * size_t{i};
      const V v = Narrow(Pixel(upper + r, lower + r, w), Pixel(upper + r + 3, lower + r + 3, w));
      X::Store(dst + d, X::Or(X::AndNot(fourth, v), X::And(fourth, X::Load(dst + d))));
    };
    const uint32_t last = width - 1;
    uint32_t x = 0;
    for (; last - x >= 4; x += 4) {
      two(x);
      two(x + 2);
    }
    if (last - x >= 2) {
      two(x);
      x += 2;
    }
    if (last - x >= 1) {
      Store3(dst + 4 * size_t{x}, Narrow(Pixel(upper + 3 * size_t{x}, lower + 3 * size_t{x}, w)));
      ++x;
    }
    const size_t r = 3 * size_t{last};
    Store3(dst + 4 * size_t{last},
           Narrow(Sums4(X::UnpackLo16(Load3(upper + r), Load3(lower + r)), w)));
  }
};

// ---- f32 rules ----------------------------------------------------------------------

// (1 - fy) is formed once per call, from 1.0f.
inline float RowsBlend(float upper, float lower, float w0, float fy) {
  const float q = lower * fy;
  return arith::MulAdd(upper, w0, q);  // fused in the AVX2 build only
}
inline float RowsBlendRounded(float upper, float lower, float w0, float fy) {
  const float p = upper * w0;
  const float q = lower * fy;
  return p + q;
}

// ---- the kernels --------------------------------------------------------------------

// One sample type's passes and the weight each column pass takes. Row(s,
// width, colOfs, xW, ring) filters a row of one-sample pixels, Row3 / Row4
// rows of three- and four-sample pixels; Col(dst, count, y) blends two ring
// rows into contiguous samples, Col3of4(dst, width, y) into the first three
// samples of four-sample pixels.
struct PassesU8 {
  using Sample = uint8_t;
  using Ring = int16_t;
  using Weight = int16_t;
  using RowWeight = uint16_t;
  static constexpr auto kRow1 = &ResizeLinearAltRowPass_U8_1ch;
  static constexpr auto kRow3 = &ResizeLinearAltRowPass_U8_3ch;
  static constexpr auto kRow4 = &ResizeLinearAltRowPass_U8_4ch;
  static constexpr auto kCol = &ResizeLinearAltColumnPass_U8;
  static constexpr auto kCol3of4 = &ResizeLinearAltColumnPass_U8_3of4ch;
  static int32_t Wy(const RowWeight* yW) { return int32_t{*yW}; }  // zero-extended
  static int32_t Wy3of4(const RowWeight* yW) { return int32_t{*yW}; }
};
struct PassesU16 {
  using Sample = uint16_t;
  using Ring = uint16_t;
  using Weight = uint16_t;
  using RowWeight = uint16_t;
  static constexpr auto kRow1 = &ResizeLinearAltRowPass_U16_1ch;
  static constexpr auto kRow3 = &ResizeLinearAltRowPass_U16_3ch;
  static constexpr auto kRow4 = &ResizeLinearAltRowPass_U16_4ch;
  static constexpr auto kCol = &ResizeLinearAltColumnPass_U16;
  static constexpr auto kCol3of4 = &ResizeLinearAltColumnPass_U16_3of4ch;
  static uint32_t Wy(const RowWeight* yW) { return uint32_t{*yW}; }
  static uint32_t Wy3of4(const RowWeight* yW) { return uint32_t{*yW}; }
};
struct PassesS16 {
  using Sample = int16_t;
  using Ring = int16_t;
  using Weight = int16_t;
  using RowWeight = int16_t;
  static constexpr auto kRow1 = &ResizeLinearAltRowPass_S16_1ch;
  static constexpr auto kRow3 = &ResizeLinearAltRowPass_S16_3ch;
  static constexpr auto kRow4 = &ResizeLinearAltRowPass_S16_4ch;
  static constexpr auto kCol = &ResizeLinearAltColumnPass_S16;
  static constexpr auto kCol3of4 = &ResizeLinearAltColumnPass_S16_3of4ch;
  static int32_t Wy(const RowWeight* yW) { return int32_t{*yW}; }  // sign-extended
  static int32_t Wy3of4(const RowWeight* yW) { return int32_t{*yW}; }
};
struct PassesF32 {
  using Sample = float;
  using Ring = float;
  using Weight = float;
  using RowWeight = float;
  static constexpr auto kRow1 = &ResizeLinearAltRowPass_F32_1ch;
  static constexpr auto kRow3 = &ResizeLinearRowPass_F32_3ch;
  static constexpr auto kRow4 = &ResizeLinearRowPass_F32_4ch;
  static constexpr auto kCol = &ResizeLinearAltColumnPass_F32;
  static constexpr auto kCol3of4 = &ResizeLinearAltColumnPass_F32_3of4ch;
  static const float* Wy(const RowWeight* yW) { return yW; }  // the address
  static float Wy3of4(const RowWeight* yW) { return *yW; }    // the value
};

// The ring refill of the whole set: the row rowOfs[0] is filtered into
// ringRowB first (nothing at all for an empty region); a destination row
// whose source row moved past the last one (in the direction of srcStep; a
// zero step counts as negative) exchanges the ring rows and filters
// r + srcStep into the new lower row, and after a jump of more than one row
// r into the new upper row too. ring::Run keeps exactly this order.
template <class P, class RowFn, class ColFn>
void Interior(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
              int32_t height, const int32_t* rowOfs, const void* yWV, void* ringA, void* ringB,
              RowFn row, ColFn col) {
  const auto* yW = static_cast<const typename P::RowWeight*>(yWV);
  using Ring = typename P::Ring;
  Ring* const rows[2] = {static_cast<Ring*>(ringA), static_cast<Ring*>(ringB)};
  alt::Interior<2, ring::Advance::PastStep, typename P::Sample>(
      src, dst, srcStep, dstStep, width, height, rowOfs, rows, row,
      [&](typename P::Sample* d, int32_t y, Ring* const* order) {
        col(d, yW + y, order[0], order[1]);
      });
}

template <class P>
void InteriorOne(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                 int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,
                 const void* xWV, void* ringA, void* ringB) {
  using S = typename P::Sample;
  using R = typename P::Ring;
  const auto* xW = static_cast<const typename P::Weight*>(xWV);
  const uint32_t w = static_cast<uint32_t>(width);
  Interior<P>(
      src, dst, srcStep, dstStep, width, height, rowOfs, yW, ringA, ringB,
      [&](const S* s, R* into) { P::kRow1(s, w, colOfs, xW, into); },
      [&](S* d, const typename P::RowWeight* wy, const R* upper, const R* lower) {
        P::kCol(d, w, P::Wy(wy), upper, lower);
      });
}

// The row pass follows channels (3, else four-sample pixels), the column
// pass whether the pixels are contiguous (pixelStride equal to channels).
template <class P>
void InteriorMany(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                  int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,
                  const void* xWV, void* ringA, void* ringB, int32_t pixelStride,
                  int32_t channels) {
  using S = typename P::Sample;
  using R = typename P::Ring;
  const auto* xW = static_cast<const typename P::Weight*>(xWV);
  const uint32_t w = static_cast<uint32_t>(width);
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  // width x channels as the 32-bit product the contiguous pass counts.
  const uint32_t count = w * static_cast<uint32_t>(channels);
  Interior<P>(
      src, dst, srcStep, dstStep, width, height, rowOfs, yW, ringA, ringB,
      // width is at least 1 here: each pass takes it in its own count type.
      [&](const S* s, R* into) {
        if (three)
          P::kRow3(s, width, pixelStride, colOfs, xW, into);
        else
          P::kRow4(s, width, colOfs, xW, into);
      },
      [&](S* d, const typename P::RowWeight* wy, const R* upper, const R* lower) {
        if (contiguous)
          P::kCol(d, count, P::Wy(wy), upper, lower);
        else
          P::kCol3of4(d, width, P::Wy3of4(wy), upper, lower);
      });
}

}  // namespace

// ---- 8-bit passes: the main set's, which round and saturate alike -----------

void ResizeLinearAltRowPass_U8_1ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                   const int16_t* xW, int16_t* ringRow) {
  ResizeLinearRowPass_U8_1ch(srcRow, width, colOfs, xW, ringRow);
}
void ResizeLinearAltRowPass_U8_3ch(const uint8_t* srcRow, uint32_t width, int32_t pixelStride,
                                   const int32_t* colOfs, const int16_t* xW, int16_t* ringRow) {
  ResizeLinearRowPass_U8_3ch(srcRow, width, pixelStride, colOfs, xW, ringRow);
}
void ResizeLinearAltRowPass_U8_4ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                   const int16_t* xW, int16_t* ringRow) {
  ResizeLinearRowPass_U8_4ch(srcRow, width, colOfs, xW, ringRow);
}
// The weight pair is formed in 16 bits: wy passes on its low half.
void ResizeLinearAltColumnPass_U8(uint8_t* dstRow, uint32_t sampleCount, int32_t wy,
                                  const int16_t* upperRow, const int16_t* lowerRow) {
  ResizeLinearColumnPass_U8(dstRow, sampleCount, static_cast<uint16_t>(wy), upperRow, lowerRow);
}
void ResizeLinearAltColumnPass_U8_3of4ch(uint8_t* dstRow, uint32_t width, int32_t wy,
                                         const int16_t* upperRow, const int16_t* lowerRow) {
  ResizeLinearColumnPass_U8_3of4ch(dstRow, width, static_cast<uint16_t>(wy), upperRow, lowerRow);
}

// ---- 16-bit unsigned passes ------------------------------------------------------

void ResizeLinearAltRowPass_U16_1ch(const uint16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const uint16_t* xW, uint16_t* ringRow) {
  Q14<uint16_t>::Row1(srcRow, width, colOfs, xW, ringRow);
}
// The second tap lies pixelStride samples after the first. Plain scalar
// code, one column a step.
void ResizeLinearAltRowPass_U16_3ch(const uint16_t* srcRow, int32_t width, int32_t pixelStride,
                                    const int32_t* colOfs, const uint16_t* xW, uint16_t* ringRow) {
  for (int32_t x = 0; x < width; ++x) {
    const uint16_t* p = srcRow + colOfs[x];
    for (int k = 0; k < 3; ++k)
      ringRow[3 * ptrdiff_t{x} + k] =
          q14::Blend(p[k], p[pixelStride + k], xW[2 * ptrdiff_t{x}], xW[2 * ptrdiff_t{x} + 1]);
  }
}
void ResizeLinearAltRowPass_U16_4ch(const uint16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const uint16_t* xW, uint16_t* ringRow) {
  Q14<uint16_t>::Row4(srcRow, width, colOfs, xW, ringRow);
}
void ResizeLinearAltColumnPass_U16(uint16_t* dstRow, uint32_t sampleCount, uint32_t wy,
                                   const uint16_t* upperRow, const uint16_t* lowerRow) {
  Q14<uint16_t>::Col(dstRow, sampleCount, wy, upperRow, lowerRow);
}
void ResizeLinearAltColumnPass_U16_3of4ch(uint16_t* dstRow, uint32_t width, uint32_t wy,
                                          const uint16_t* upperRow, const uint16_t* lowerRow) {
  Q14<uint16_t>::Col3of4(dstRow, width, wy, upperRow, lowerRow);
}

void ResizeLinearAltColumnPassCopy_U16(uint16_t* dst, uint32_t count, uint32_t wy,
                                       const uint16_t* row0, const uint16_t* row1) {
  Q14<uint16_t>::Col(dst, count, wy, row0, row1);
}

// ---- 16-bit signed passes ----------------------------------------------------------

void ResizeLinearAltRowPass_S16_1ch(const int16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* ringRow) {
  Q14<int16_t>::Row1(srcRow, width, colOfs, xW, ringRow);
}
// Tap pixels four samples apart at pixelStride 4, three at any other.
void ResizeLinearAltRowPass_S16_3ch(const int16_t* srcRow, uint32_t width, int32_t pixelStride,
                                    const int32_t* colOfs, const int16_t* xW, int16_t* ringRow) {
  Q14<int16_t>::Row3(srcRow, width, pixelStride == 4 ? 4 : 3, colOfs, xW, ringRow);
}
void ResizeLinearAltRowPass_S16_4ch(const int16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* ringRow) {
  Q14<int16_t>::Row4(srcRow, width, colOfs, xW, ringRow);
}
// The weights are formed in 16 bits from wy's low half, as for unsigned rows.
void ResizeLinearAltColumnPass_S16(int16_t* dstRow, uint32_t sampleCount, int32_t wy,
                                   const int16_t* upperRow, const int16_t* lowerRow) {
  Q14<int16_t>::Col(dstRow, sampleCount, static_cast<uint32_t>(wy), upperRow, lowerRow);
}
void ResizeLinearAltColumnPass_S16_3of4ch(int16_t* dstRow, uint32_t width, int32_t wy,
                                          const int16_t* upperRow, const int16_t* lowerRow) {
  Q14<int16_t>::Col3of4(dstRow, width, static_cast<uint32_t>(wy), upperRow, lowerRow);
}

// ---- f32 passes ----------------------------------------------------------------------

// Eight columns a step as two 4-lane vectors, then one step of four, then
// single columns; every lane and the scalar rest round alike.
void ResizeLinearAltRowPass_F32_1ch(const float* srcRow, uint32_t width, const int32_t* colOfs,
                                    const float* xW, float* ringRow) {
  using F = vec::F32<16>;
  const auto four = [&](uint32_t i) {
    // Each column's adjacent pair is one 8-byte load; four pairs split
    // into the left taps and the right taps.
    const int32_t* c = colOfs + i;
    const F::V p01 = F::LoadPairs(srcRow + c[0], srcRow + c[1]);
    const F::V p23 = F::LoadPairs(srcRow + c[2], srcRow + c[3]);
    const F::V a = F::Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(p01, p23);
    const F::V b = F::Shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(p01, p23);
    const F::V t = F::Mul(F::Sub(b, a), F::Load(xW + i));
    F::Store(ringRow + i, F::Add(a, t));
  };
  uint32_t x = 0;
  for (; width - x >= 8; x += 8) {
    four(x);
    four(x + 4);
  }
  if (width - x >= 4) {
    four(x);
    x += 4;
  }
  for (; x < width; ++x) {
    const float a = srcRow[colOfs[x]];
    const float b = srcRow[colOfs[x] + 1];
    const float d = b - a;
    const float t = d * xW[x];
    ringRow[x] = a + t;
  }
}
// Eight samples a step, then one step of four, then single samples; fy and
// 1 - fy sit in every lane for the whole call.
void ResizeLinearAltColumnPass_F32(float* dstRow, uint32_t sampleCount, const float* fyPtr,
                                   const float* upperRow, const float* lowerRow) {
  if (sampleCount == 0) return;  // the weight is not read either
  using F = vec::F32<16>;
  const float fy = *fyPtr;
  const float w0 = 1.0f - fy;
  const F::V vFy = F::Set1(fy), vW0 = F::Set1(w0);
  const auto four = [&](uint32_t i) {
    const F::V p = F::Mul(F::Load(upperRow + i), vW0);
    const F::V q = F::Mul(F::Load(lowerRow + i), vFy);
    F::Store(dstRow + i, F::Add(p, q));
  };
  uint32_t i = 0;
  for (; sampleCount - i >= 8; i += 8) {
    four(i);
    four(i + 4);
  }
  if (sampleCount - i >= 4) {
    four(i);
    i += 4;
  }
  for (; i < sampleCount; ++i) dstRow[i] = RowsBlendRounded(upperRow[i], lowerRow[i], w0, fy);
}
void ResizeLinearAltColumnPass_F32_3of4ch(float* dstRow, int32_t width, float fy,
                                          const float* upperRow, const float* lowerRow) {
  const float w0 = 1.0f - fy;
  for (int32_t x = 0; x < width; ++x)
    for (int32_t k = 0; k < 3; ++k)
      dstRow[4 * ptrdiff_t{x} + k] =
          RowsBlend(upperRow[3 * ptrdiff_t{x} + k], lowerRow[3 * ptrdiff_t{x} + k], w0, fy);
}

// ---- the kernels of slots 0-7 ----------------------------------------------------------

#define TZ_LINEAR_ALT_ONE(name, P)                                                              \
  void name(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,        \
            int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,       \
            const void* xW, void* ringRowA, void* ringRowB, int32_t, int32_t) {                 \
    InteriorOne<P>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ringRowA, \
                   ringRowB);                                                                   \
  }
#define TZ_LINEAR_ALT_MANY(name, P)                                                              \
  void name(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,         \
            int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,        \
            const void* xW, void* ringRowA, void* ringRowB, int32_t pixelStride,                 \
            int32_t channels) {                                                                  \
    InteriorMany<P>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ringRowA, \
                    ringRowB, pixelStride, channels);                                            \
  }

TZ_LINEAR_ALT_MANY(ResizeLinearAltInterior_U8_3or4ch, PassesU8)
TZ_LINEAR_ALT_MANY(ResizeLinearAltInterior_U16_3or4ch, PassesU16)
TZ_LINEAR_ALT_MANY(ResizeLinearAltInterior_F32_3or4ch, PassesF32)
TZ_LINEAR_ALT_MANY(ResizeLinearAltInterior_S16_3or4ch, PassesS16)
TZ_LINEAR_ALT_ONE(ResizeLinearAltInterior_U8_1ch, PassesU8)
TZ_LINEAR_ALT_ONE(ResizeLinearAltInterior_U16_1ch, PassesU16)
TZ_LINEAR_ALT_ONE(ResizeLinearAltInterior_F32_1ch, PassesF32)
TZ_LINEAR_ALT_ONE(ResizeLinearAltInterior_S16_1ch, PassesS16)

#undef TZ_LINEAR_ALT_ONE
#undef TZ_LINEAR_ALT_MANY

}  // namespace TZ_BUILD_NS
