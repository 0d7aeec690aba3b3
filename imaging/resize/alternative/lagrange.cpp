// Four-point Lagrange cubic interior kernels: a ring of four f32 rows, each
// filtered once by a row pass that evaluates the cubic through taps -1 .. 2
// at the column's fraction, and one column pass per destination row that
// evaluates it again over the ring at the row's fraction.
//
// Two evaluation orders, both kept exactly as they are, because results
// depend on them:
// - the vector order, used by every group of four one-channel columns or
//   samples and by whole interleaved rows, multiplies by K = 0x3EAAAAAA
//   (one step below the f32 nearest 1/3) and never fuses;
// - the scalar order, used by the last count mod 4 one-channel columns and
//   samples, divides by 3; the AVX2 build fuses it.
// Integer stores add the bias 0.5000001 (in f32 in the vector order, in
// double in the scalar order) and truncate, saturating by value: NaN gives
// 0, anything beyond the sample range the end on its side, in every build.
#include "resize/alternative/lagrange.h"

#include "resize/alternative/lagrange_eval.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "resize/front/resize_tables.h"
#include "resize/resize_arith.h"
#include "resize/alternative/alt_interior.h"

namespace TZ_BUILD_NS {
namespace {

using arith::ToF32;
using namespace lagrange;

// ---- row passes ------------------------------------------------------------------

// Groups of four one-channel columns, vector order; width a multiple of 4.
template <class T>
void RowBody1(const T* srcRow, uint32_t width, const int32_t* colOfs, const float* xFrac,
              float* outRow) {
  for (uint32_t x = 0; x + 4 <= width; x += 4) {
    alignas(16) float q[4][4];  // q[tap][column]
    for (int c = 0; c < 4; ++c) {
      const T* p = srcRow + colOfs[x + c] - 1;
      for (int k = 0; k < 4; ++k) q[k][c] = ToF32(p[k]);
    }
    const __m128 v = RowVector(_mm_load_ps(q[0]), _mm_load_ps(q[1]), _mm_load_ps(q[2]),
                               _mm_load_ps(q[3]), _mm_loadu_ps(xFrac + x));
    _mm_storeu_ps(outRow + x, v);
  }
}

template <class T>
void RowPass1(const T* srcRow, int32_t width, const int32_t* colOfs, const float* xFrac,
              float* outRow,
              void (*body)(const T*, uint32_t, const int32_t*, const float*, float*)) {
  if (width < 1) return;
  const uint32_t m = static_cast<uint32_t>(width) & ~3u;
  if (m >= 4) body(srcRow, m, colOfs, xFrac, outRow);
  for (uint32_t x = m; x < static_cast<uint32_t>(width); ++x) {
    const T* p = srcRow + colOfs[x];
    outRow[x] = RowScalar(ToF32(p[-1]), ToF32(p[0]), ToF32(p[1]), ToF32(p[2]), xFrac[x]);
  }
}

// Interleaved rows, one column per vector (a lane per channel), every column
// in the vector order. C channels stored, taps `tap` samples apart; at
// tap 3 the last tap is read as its three samples alone.
template <int C, class T>
void RowPassMany(const T* srcRow, uint32_t width, int32_t tap, const int32_t* colOfs,
                 const float* xFrac, float* outRow) {
  for (uint32_t x = 0; x < width; ++x) {
    const T* p = srcRow + colOfs[x];
    const __m128 last = tap == 3 ? arith::Load3(p + 2 * tap) : arith::Load4(p + 2 * tap);
    const __m128 v = RowVector(arith::Load4(p - tap), arith::Load4(p), arith::Load4(p + tap), last,
                               _mm_set1_ps(xFrac[x]));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (int c = 0; c < C; ++c) outRow[C * size_t{x} + c] = lanes[c];
  }
}

// ---- column passes ---------------------------------------------------------------

// Ring samples [0, n) in groups of four, vector order; sample i lands at
// dst[at(i)].
template <class T, class At>
void ColBody(T* dst, uint32_t n, const ColWeights& w, const float* r0, const float* r1,
             const float* r2, const float* r3, At at) {
  for (uint32_t i = 0; i + 4 <= n; i += 4) {
    const __m128 v = ColVector(_mm_loadu_ps(r0 + i), _mm_loadu_ps(r1 + i), _mm_loadu_ps(r2 + i),
                               _mm_loadu_ps(r3 + i), w);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (uint32_t k = 0; k < 4; ++k) dst[at(i + k)] = StoreVector<T>(lanes[k]);
  }
}

inline size_t Contiguous(size_t i) { return i; }
inline size_t ThreeOfFour(size_t i) { return i / 3 * 4 + i % 3; }

// The vector part takes the largest multiple of four ring samples, the
// scalar order the rest.
template <class T, class Body, class At>
void ColPass(T* dst, int64_t samples, const float* frac, const float* r0, const float* r1,
             const float* r2, const float* r3, Body body, At at) {
  if (samples < 1) return;
  const uint32_t n = static_cast<uint32_t>(samples) & ~3u;
  if (n >= 4) body(dst, n, frac, r0, r1, r2, r3);
  const ColWeights w(*frac);
  for (uint32_t i = n; i < samples; ++i)
    dst[at(i)] = StoreScalar<T>(ColScalar(r0[i], r1[i], r2[i], r3[i], w));
}

// ---- the kernels -----------------------------------------------------------------

// The ring of four: primed with rows rowOfs[0] - srcStep, rowOfs[0] and
// rowOfs[0] + srcStep when there is a row to write; a destination row whose
// offset moved k rows on in the direction of srcStep refills min(k, 4) rows
// from tap 2 down. ring::Run keeps exactly this order.
template <class T, class RowFn, class ColFn>
void Interior(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
              int32_t height, const int32_t* rowOfs, float* r0, float* r1, float* r2, float* r3,
              RowFn row, ColFn col) {
  float* const rows[4] = {r0, r1, r2, r3};
  alt::Interior<4, ring::Advance::AtLeastSteps, T>(src, dst, srcStep, dstStep, width, height,
                                                   rowOfs, rows, row, col);
}

// One sample type's passes.
template <class T>
struct Passes;
#define TZ_LAGRANGE_PASSES(Tn, T, Col3of4)                           \
  template <>                                                        \
  struct Passes<T> {                                                 \
    static constexpr auto kRow1 = &ResizeLagrangeRowPass_##Tn##_1ch; \
    static constexpr auto kRow3 = &ResizeLagrangeRowPass_##Tn##_3ch; \
    static constexpr auto kRow4 = &ResizeLagrangeRowPass_##Tn##_4ch; \
    static constexpr auto kCol = &ResizeLagrangeColumnPass_##Tn;     \
    static constexpr auto kCol3of4 = &Col3of4;                       \
  };
TZ_LAGRANGE_PASSES(U8, uint8_t, ResizeLagrangeColumnPass_U8_3of4ch)
TZ_LAGRANGE_PASSES(U16, uint16_t, ResizeLagrangeColumnPass_U16_3of4ch)
TZ_LAGRANGE_PASSES(F32, float, ResizeLagrangeColumnPass_F32_3of4ch)
#undef TZ_LAGRANGE_PASSES

template <class T>
void InteriorOne(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                 int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac,
                 const float* xFrac, float* r0, float* r1, float* r2, float* r3) {
  using P = Passes<T>;
  Interior<T>(
      src, dst, srcStep, dstStep, width, height, rowOfs, r0, r1, r2, r3,
      [&](const T* s, float* into) { P::kRow1(s, width, colOfs, xFrac, into); },
      [&](T* d, int32_t y, float* const* o) {
        P::kCol(d, width, yFrac + y, o[0], o[1], o[2], o[3]);
      });
}

// The row pass follows channels (3, else four-sample pixels), the column
// pass whether the pixels are contiguous; the f32 three-of-four pass takes
// the row's fraction by value, the others its address.
template <class T>
void InteriorMany(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                  int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac,
                  const float* xFrac, float* r0, float* r1, float* r2, float* r3,
                  int32_t pixelStride, int32_t channels) {
  using P = Passes<T>;
  const uint32_t w = static_cast<uint32_t>(width);
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  const int32_t count = static_cast<int32_t>(w * static_cast<uint32_t>(channels));
  Interior<T>(
      src, dst, srcStep, dstStep, width, height, rowOfs, r0, r1, r2, r3,
      [&](const T* s, float* into) {
        if (three)
          P::kRow3(s, w, pixelStride, colOfs, xFrac, into);
        else
          P::kRow4(s, w, colOfs, xFrac, into);
      },
      [&](T* d, int32_t y, float* const* o) {
        if (contiguous) {
          P::kCol(d, count, yFrac + y, o[0], o[1], o[2], o[3]);
        } else if constexpr (std::is_same_v<T, float>) {
          P::kCol3of4(d, width, yFrac[y], o[0], o[1], o[2], o[3]);
        } else {
          P::kCol3of4(d, width, yFrac + y, o[0], o[1], o[2], o[3]);
        }
      });
}

}  // namespace

// ---- passes, by name -----------------------------------------------------------------

#define TZ_LAGRANGE_DEFINE_PASSES(Tn, T)                                                           \
  void ResizeLagrangeRowPassBody_##Tn##_1ch(                                                       \
      const T* srcRow, uint32_t width, const int32_t* colOfs, const float* xFrac, float* outRow) { \
    RowBody1(srcRow, width, colOfs, xFrac, outRow);                                                \
  }                                                                                                \
  void ResizeLagrangeRowPass_##Tn##_1ch(const T* srcRow, int32_t width, const int32_t* colOfs,     \
                                        const float* xFrac, float* outRow) {                       \
    RowPass1(srcRow, width, colOfs, xFrac, outRow, &ResizeLagrangeRowPassBody_##Tn##_1ch);         \
  }                                                                                                \
  /* Pixel stride 4 reads four-sample pixels; any other value three. */                            \
  void ResizeLagrangeRowPass_##Tn##_3ch(const T* srcRow, uint32_t width, int32_t pixelStride,      \
                                        const int32_t* colOfs, const float* xFrac,                 \
                                        float* outRow) {                                           \
    RowPassMany<3>(srcRow, width, pixelStride == 4 ? 4 : 3, colOfs, xFrac, outRow);                \
  }                                                                                                \
  void ResizeLagrangeRowPass_##Tn##_4ch(const T* srcRow, uint32_t width, const int32_t* colOfs,    \
                                        const float* xFrac, float* outRow) {                       \
    RowPassMany<4>(srcRow, width, 4, colOfs, xFrac, outRow);                                       \
  }                                                                                                \
  void ResizeLagrangeColumnPassBody_##Tn(T* dst, uint32_t count, const float* frac,                \
                                         const float* r0, const float* r1, const float* r2,        \
                                         const float* r3) {                                        \
    ColBody(dst, count, ColWeights(*frac), r0, r1, r2, r3, Contiguous);                            \
  }                                                                                                \
  void ResizeLagrangeColumnPass_##Tn(T* dst, int32_t count, const float* frac, const float* r0,    \
                                     const float* r1, const float* r2, const float* r3) {          \
    ColPass(dst, count, frac, r0, r1, r2, r3, &ResizeLagrangeColumnPassBody_##Tn, Contiguous);     \
  }

TZ_LAGRANGE_DEFINE_PASSES(U8, uint8_t)
TZ_LAGRANGE_DEFINE_PASSES(U16, uint16_t)
TZ_LAGRANGE_DEFINE_PASSES(F32, float)
#undef TZ_LAGRANGE_DEFINE_PASSES

#define TZ_LAGRANGE_DEFINE_3OF4(Tn, T)                                                           \
  void ResizeLagrangeColumnPassBody_##Tn##_3of4ch(T* dst, uint32_t count, const float* frac,     \
                                                  const float* r0, const float* r1,              \
                                                  const float* r2, const float* r3) {            \
    ColBody(dst, count, ColWeights(*frac), r0, r1, r2, r3, ThreeOfFour);                         \
  }                                                                                              \
  void ResizeLagrangeColumnPass_##Tn##_3of4ch(T* dst, int32_t width, const float* frac,          \
                                              const float* r0, const float* r1, const float* r2, \
                                              const float* r3) {                                 \
    ColPass(dst, 3 * int64_t{width}, frac, r0, r1, r2, r3,                                       \
            &ResizeLagrangeColumnPassBody_##Tn##_3of4ch, ThreeOfFour);                           \
  }
TZ_LAGRANGE_DEFINE_3OF4(U8, uint8_t)
TZ_LAGRANGE_DEFINE_3OF4(U16, uint16_t)
#undef TZ_LAGRANGE_DEFINE_3OF4

// One pixel a step, every sample in the scalar order.
void ResizeLagrangeColumnPass_F32_3of4ch(float* dst, int32_t width, float frac, const float* r0,
                                         const float* r1, const float* r2, const float* r3) {
  const ColWeights w(frac);
  for (int32_t x = 0; x < width; ++x) {
    const ptrdiff_t i = 3 * ptrdiff_t{x};
    float* d = dst + 4 * ptrdiff_t{x};
    d[0] = ColScalar(r0[i], r1[i], r2[i], r3[i], w);
    d[1] = ColScalar<true>(r0[i + 1], r1[i + 1], r2[i + 1], r3[i + 1], w);
    d[2] = ColScalar<true>(r0[i + 2], r1[i + 2], r2[i + 2], r3[i + 2], w);
  }
}

// ---- the kernels of slots 10-15 ------------------------------------------------------

#define TZ_LAGRANGE_KERNELS(Tn, T)                                                                 \
  void ResizeLagrangeInterior_##Tn##_1ch(                                                          \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac, const float* xFrac,        \
      float* ring0, float* ring1, float* ring2, float* ring3) {                                    \
    InteriorOne<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yFrac, xFrac, ring0, \
                   ring1, ring2, ring3);                                                           \
  }                                                                                                \
  void ResizeLagrangeInterior_##Tn##_3or4ch(                                                       \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac, const float* xFrac,        \
      float* ring0, float* ring1, float* ring2, float* ring3, int32_t pixelStride,                 \
      int32_t channels) {                                                                          \
    InteriorMany<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yFrac, xFrac,       \
                    ring0, ring1, ring2, ring3, pixelStride, channels);                            \
  }
TZ_LAGRANGE_KERNELS(U8, uint8_t)
TZ_LAGRANGE_KERNELS(U16, uint16_t)
TZ_LAGRANGE_KERNELS(F32, float)
#undef TZ_LAGRANGE_KERNELS

}  // namespace TZ_BUILD_NS
