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
//   mean rounded half up and always fits; nothing clamps. The unsigned rule
//   shifts logically, the signed one arithmetically (halves towards plus
//   infinity).
// - f32: rows a + (b - a) x fx and columns u x (1 - fy) + l x fy, one
//   rounding per operation; only the AVX2 three-of-four column pass fuses
//   (u x (1 - fy) added to the rounded l x fy in one rounding).
//
// All builds give the same integer results, and the same f32 results but
// for that one fused pass.
#include "resize/alternative/linear_alt.h"

#include <cstddef>
#include <cstdint>

#include "resize/nearest_linear/linear_interior.h"
#include "resize/resize_arith.h"
#include "resize/alternative/alt_interior.h"
#include "resize/alternative/q14.h"

namespace TZ_BUILD_NS {
namespace {

// Row pass over C samples per pixel, the second tap `tap` samples after the
// first; the column's pair weights all C samples.
template <int C, class T>
void RowPassQ14(const T* srcRow, uint32_t width, int32_t tap, const int32_t* colOfs, const T* xW,
                T* ringRow) {
  for (uint32_t x = 0; x < width; ++x) {
    const T* p = srcRow + colOfs[x];
    const T w0 = xW[2 * x];
    const T w1 = xW[2 * x + 1];
    for (int k = 0; k < C; ++k) ringRow[C * x + k] = q14::Blend(p[k], p[tap + k], w0, w1);
  }
}

// Column pass: n contiguous samples, or n pixels of which the first three
// samples are written and the fourth is left alone.
template <bool kThreeOfFour, class T>
void ColumnPassQ14(T* dstRow, uint32_t n, T u, T v, const T* upperRow, const T* lowerRow) {
  if constexpr (kThreeOfFour) {
    for (uint32_t x = 0; x < n; ++x)
      for (uint32_t k = 0; k < 3; ++k)
        dstRow[4 * size_t{x} + k] =
            q14::Blend(upperRow[3 * size_t{x} + k], lowerRow[3 * size_t{x} + k], u, v);
  } else {
    for (uint32_t i = 0; i < n; ++i) dstRow[i] = q14::Blend(upperRow[i], lowerRow[i], u, v);
  }
}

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
  RowPassQ14<1>(srcRow, width, 1, colOfs, xW, ringRow);
}
// The second tap lies pixelStride samples after the first.
void ResizeLinearAltRowPass_U16_3ch(const uint16_t* srcRow, int32_t width, int32_t pixelStride,
                                    const int32_t* colOfs, const uint16_t* xW, uint16_t* ringRow) {
  if (width < 1) return;
  RowPassQ14<3>(srcRow, static_cast<uint32_t>(width), pixelStride, colOfs, xW, ringRow);
}
void ResizeLinearAltRowPass_U16_4ch(const uint16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const uint16_t* xW, uint16_t* ringRow) {
  RowPassQ14<4>(srcRow, width, 4, colOfs, xW, ringRow);
}
void ResizeLinearAltColumnPass_U16(uint16_t* dstRow, uint32_t sampleCount, uint32_t wy,
                                   const uint16_t* upperRow, const uint16_t* lowerRow) {
  ColumnPassQ14<false>(dstRow, sampleCount, static_cast<uint16_t>(16384u - wy),
                       static_cast<uint16_t>(wy), upperRow, lowerRow);
}
void ResizeLinearAltColumnPass_U16_3of4ch(uint16_t* dstRow, uint32_t width, uint32_t wy,
                                          const uint16_t* upperRow, const uint16_t* lowerRow) {
  ColumnPassQ14<true>(dstRow, width, static_cast<uint16_t>(16384u - wy), static_cast<uint16_t>(wy),
                      upperRow, lowerRow);
}

void ResizeLinearAltColumnPassCopy_U16(uint16_t* dst, uint32_t count, uint32_t wy,
                                       const uint16_t* row0, const uint16_t* row1) {
  ColumnPassQ14<false>(dst, count, static_cast<uint16_t>(16384u - wy), static_cast<uint16_t>(wy),
                       row0, row1);
}

// ---- 16-bit signed passes ----------------------------------------------------------

void ResizeLinearAltRowPass_S16_1ch(const int16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* ringRow) {
  RowPassQ14<1>(srcRow, width, 1, colOfs, xW, ringRow);
}
// Tap pixels four samples apart at pixelStride 4, three at any other.
void ResizeLinearAltRowPass_S16_3ch(const int16_t* srcRow, uint32_t width, int32_t pixelStride,
                                    const int32_t* colOfs, const int16_t* xW, int16_t* ringRow) {
  RowPassQ14<3>(srcRow, width, pixelStride == 4 ? 4 : 3, colOfs, xW, ringRow);
}
void ResizeLinearAltRowPass_S16_4ch(const int16_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* ringRow) {
  RowPassQ14<4>(srcRow, width, 4, colOfs, xW, ringRow);
}
void ResizeLinearAltColumnPass_S16(int16_t* dstRow, uint32_t sampleCount, int32_t wy,
                                   const int16_t* upperRow, const int16_t* lowerRow) {
  ColumnPassQ14<false>(dstRow, sampleCount, static_cast<int16_t>(16384 - wy),
                       static_cast<int16_t>(wy), upperRow, lowerRow);
}
void ResizeLinearAltColumnPass_S16_3of4ch(int16_t* dstRow, uint32_t width, int32_t wy,
                                          const int16_t* upperRow, const int16_t* lowerRow) {
  ColumnPassQ14<true>(dstRow, width, static_cast<int16_t>(16384 - wy), static_cast<int16_t>(wy),
                      upperRow, lowerRow);
}

// ---- f32 passes ----------------------------------------------------------------------

void ResizeLinearAltRowPass_F32_1ch(const float* srcRow, uint32_t width, const int32_t* colOfs,
                                    const float* xW, float* ringRow) {
  for (uint32_t x = 0; x < width; ++x) {
    const float a = srcRow[colOfs[x]];
    const float b = srcRow[colOfs[x] + 1];
    const float d = b - a;
    const float t = d * xW[x];
    ringRow[x] = a + t;
  }
}
void ResizeLinearAltColumnPass_F32(float* dstRow, uint32_t sampleCount, const float* fyPtr,
                                   const float* upperRow, const float* lowerRow) {
  if (sampleCount == 0) return;  // the weight is not read either
  const float fy = *fyPtr;
  const float w0 = 1.0f - fy;
  for (uint32_t i = 0; i < sampleCount; ++i)
    dstRow[i] = RowsBlendRounded(upperRow[i], lowerRow[i], w0, fy);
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
