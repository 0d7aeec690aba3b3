// Cubic interior kernels: a row pass filters one source row across into a
// ring row, a column pass combines four ring rows down into a destination
// row, and the ring of four keeps every filtered row while its centre still
// needs it. One scheme for every sample type and layout; only the grouping
// of each pass's four products differs, by pass and by build, and that
// grouping is part of the result.
#include <cstddef>

#include "resize/cubic/cubic.h"
#include "resize/resize_arith.h"
#include "resize/resize_ring.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
using arith::Load3;
using arith::Load4;
using arith::ToF32;

// ---------------------------------------------------------------------------
// Row passes, f32 rings (8-bit, 16-bit and f32 samples).

// One channel: four columns per step, whose tap vectors are multiplied by
// their weights; three horizontal adds then form (t0 + t1) + (t2 + t3) for
// the four columns at once. The last width mod 4 columns, one at a time,
// add (t0 + t2) + (t1 + t3). No build fuses here.
template <class T>
void RowPass1(const T* srcRow, int32_t width, const int32_t* colOfs, const float* xW, float* out) {
  const int32_t blocks = width & ~3;
  int32_t x = 0;
  for (; x < blocks; x += 4) {
    const __m128 r0 = _mm_mul_ps(Load4(srcRow + colOfs[x] - 1), _mm_loadu_ps(xW + 4 * x));
    const __m128 r1 = _mm_mul_ps(Load4(srcRow + colOfs[x + 1] - 1), _mm_loadu_ps(xW + 4 * x + 4));
    const __m128 r2 = _mm_mul_ps(Load4(srcRow + colOfs[x + 2] - 1), _mm_loadu_ps(xW + 4 * x + 8));
    const __m128 r3 = _mm_mul_ps(Load4(srcRow + colOfs[x + 3] - 1), _mm_loadu_ps(xW + 4 * x + 12));
    _mm_storeu_ps(out + x, _mm_hadd_ps(_mm_hadd_ps(r0, r1), _mm_hadd_ps(r2, r3)));
  }
  for (; x < width; ++x) {
    const T* p = srcRow + colOfs[x] - 1;
    const float* w = xW + 4 * x;
    const float t0 = ToF32(p[0]) * w[0], t1 = ToF32(p[1]) * w[1];
    const float t2 = ToF32(p[2]) * w[2], t3 = ToF32(p[3]) * w[3];
    out[x] = (t0 + t2) + (t1 + t3);
  }
}

// Interleaved: the samples of a tap pixel share its weight, so the lanes
// are the samples. p0..p3 are the tap pixels, w the four weights.
enum class Tap { Four, ThreeAt4, ThreeAt3 };

template <class T, Tap kTap>
__m128 RowSum4(__m128 p0, __m128 p1, __m128 p2, __m128 p3, const float* w) {
  const __m128 w0 = _mm_set1_ps(w[0]), w1 = _mm_set1_ps(w[1]);
  const __m128 w2 = _mm_set1_ps(w[2]), w3 = _mm_set1_ps(w[3]);
  const __m128 t2 = _mm_mul_ps(p2, w2), t3 = _mm_mul_ps(p3, w3);
  constexpr bool kF32 = sizeof(T) == 4;
  if constexpr (kHasFma) {
    // f32 samples pair their products otherwise, and packed three-sample
    // pixels run one chain.
    if constexpr (kF32 && kTap == Tap::Four) return _mm_add_ps(Fma(p0, w0, t2), Fma(p1, w1, t3));
    if constexpr (kF32 && kTap == Tap::ThreeAt3) return Fma(p1, w1, Fma(p2, w2, Fma(p0, w0, t3)));
    return _mm_add_ps(Fma(p0, w0, t3), Fma(p1, w1, t2));
  }
  const __m128 t0 = _mm_mul_ps(p0, w0), t1 = _mm_mul_ps(p1, w1);
  // The AVX build's wide f32 four-sample pass pairs the even and odd taps.
  if constexpr (kF32 && kTap == Tap::Four && kBuild == tz::Build::Avx)
    return _mm_add_ps(_mm_add_ps(t0, t2), _mm_add_ps(t1, t3));
  return _mm_add_ps(_mm_add_ps(t0, t3), _mm_add_ps(t1, t2));
}

template <class T>
void RowPass4(const T* srcRow, int32_t width, const int32_t* colOfs, const float* xW, float* out) {
  for (int32_t x = 0; x < width; ++x) {
    const T* p = srcRow + colOfs[x];
    const __m128 v =
        RowSum4<T, Tap::Four>(Load4(p - 4), Load4(p), Load4(p + 4), Load4(p + 8), xW + 4 * x);
    _mm_storeu_ps(out + 4 * x, v);
  }
}

// Three samples per pixel at a pixel distance of 3 or 4; three packed
// values per pixel in the ring row. At distance 3 the last tap pixel is
// read sample by sample so nothing past its third sample is touched.
template <class T>
void RowPass3(const T* srcRow, int32_t width, int32_t pixelStride, const int32_t* colOfs,
              const float* xW, float* out) {
  const int32_t d = pixelStride == 3 ? 3 : 4;
  for (int32_t x = 0; x < width; ++x) {
    const T* p = srcRow + colOfs[x];
    const __m128 v = d == 4 ? RowSum4<T, Tap::ThreeAt4>(Load4(p - 4), Load4(p), Load4(p + 4),
                                                        Load4(p + 8), xW + 4 * x)
                            : RowSum4<T, Tap::ThreeAt3>(Load4(p - 3), Load4(p), Load4(p + 3),
                                                        Load3(p + 6), xW + 4 * x);
    float* o = out + 3 * x;
    _mm_storel_pi(reinterpret_cast<__m64*>(o), v);
    _mm_store_ss(o + 2, _mm_movehl_ps(v, v));
  }
}

// ---------------------------------------------------------------------------
// Column passes, f32 rings.

// The row's four weights, broadcast once per destination row.
struct RowWeights {
  __m128 w0, w1, w2, w3;
  explicit RowWeights(const float* w)
      : w0(_mm_set1_ps(w[0])),
        w1(_mm_set1_ps(w[1])),
        w2(_mm_set1_ps(w[2])),
        w3(_mm_set1_ps(w[3])) {}
};

inline __m128 ColumnSum(const float* q0, const float* q1, const float* q2, const float* q3,
                        const RowWeights& w) {
  const __m128 u1 = _mm_mul_ps(_mm_loadu_ps(q1), w.w1), u3 = _mm_mul_ps(_mm_loadu_ps(q3), w.w3);
  // The AVX2 build fuses the first product of each pair, in the vector
  // steps only.
  if constexpr (kHasFma)
    return _mm_add_ps(Fma(_mm_loadu_ps(q0), w.w0, u1), Fma(_mm_loadu_ps(q2), w.w2, u3));
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(q0), w.w0), u1),
                    _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(q2), w.w2), u3));
}

inline float ColumnSum1(float q0, float q1, float q2, float q3, const float* w) {
  return (q0 * w[0] + q1 * w[1]) + (q2 * w[2] + q3 * w[3]);
}

template <class T>
inline void Store4(T* p, __m128 v) {
  if constexpr (sizeof(T) == 4)
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
  else
    arith::StoreSat4(p, arith::SatRoundI32(v));
}
template <class T>
inline void Store1(T* p, float v) {
  if constexpr (sizeof(T) == 4)
    *p = v;
  else
    *p = arith::SatRound<T>(v);
}

template <class T>
void ColumnPass(T* dst, int32_t count, const float* w, const float* q0, const float* q1,
                const float* q2, const float* q3) {
  const RowWeights wv(w);
  const int32_t blocks = count & ~3;
  int32_t i = 0;
  if constexpr (sizeof(T) == 1) {
    // Sixteen bytes per store; the values are those of the four-steps.
    for (; i + 16 <= blocks; i += 16) {
      const __m128i a = _mm_packs_epi32(
          arith::SatRoundI32(ColumnSum(q0 + i, q1 + i, q2 + i, q3 + i, wv)),
          arith::SatRoundI32(ColumnSum(q0 + i + 4, q1 + i + 4, q2 + i + 4, q3 + i + 4, wv)));
      const __m128i b = _mm_packs_epi32(
          arith::SatRoundI32(ColumnSum(q0 + i + 8, q1 + i + 8, q2 + i + 8, q3 + i + 8, wv)),
          arith::SatRoundI32(ColumnSum(q0 + i + 12, q1 + i + 12, q2 + i + 12, q3 + i + 12, wv)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
  }
  for (; i < blocks; i += 4) Store4(dst + i, ColumnSum(q0 + i, q1 + i, q2 + i, q3 + i, wv));
  for (; i < count; ++i) Store1(dst + i, ColumnSum1(q0[i], q1[i], q2[i], q3[i], w));
}

// Ring value j goes to sample j mod 3 of pixel j div 3; the fourth sample
// of every pixel is neither read nor written.
template <class T>
void ColumnPass3of4(T* dst, int32_t width, const float* w, const float* q0, const float* q1,
                    const float* q2, const float* q3) {
  const RowWeights wv(w);
  const int32_t n = 3 * width;
  const int32_t blocks = n & ~3;
  int32_t j = 0;
  for (; j < blocks; j += 4) {
    alignas(16) T v[4];
    Store4(v, ColumnSum(q0 + j, q1 + j, q2 + j, q3 + j, wv));
    for (int k = 0; k < 4; ++k) dst[4 * ((j + k) / 3) + (j + k) % 3] = v[k];
  }
  for (; j < n; ++j) Store1(dst + 4 * (j / 3) + j % 3, ColumnSum1(q0[j], q1[j], q2[j], q3[j], w));
}

// ---------------------------------------------------------------------------
// 64-bit float passes: scalar, each with its own grouping.

void RowPass1F64(const double* srcRow, int32_t width, const int32_t* colOfs, const double* xW,
                 double* out) {
  const int32_t pairs = width & ~1;
  for (int32_t x = 0; x < width; ++x) {
    const double* p = srcRow + colOfs[x] - 1;
    const double* w = xW + 4 * x;
    const double t0 = p[0] * w[0], t1 = p[1] * w[1], t2 = p[2] * w[2], t3 = p[3] * w[3];
    if constexpr (kBuild == tz::Build::Base) {
      out[x] = (t0 + t2) + (t1 + t3);  // every column
    } else if (x < pairs) {
      out[x] = (t0 + t1) + (t2 + t3);  // horizontal adds of column pairs
    } else if constexpr (kHasFma) {
      out[x] = Fma(p[0], w[0], t2) + Fma(p[1], w[1], t3);
    } else {
      out[x] = (t0 + t2) + (t1 + t3);
    }
  }
}

inline double RowChainF64(const double* p0, const double* p1, const double* p2, const double* p3,
                          const double* w, bool fuse) {
  if (kHasFma && fuse) return Fma(*p3, w[3], Fma(*p2, w[2], Fma(*p0, w[0], *p1 * w[1])));
  return ((*p0 * w[0] + *p1 * w[1]) + *p2 * w[2]) + *p3 * w[3];
}

void RowPass4F64(const double* srcRow, int32_t width, const int32_t* colOfs, const double* xW,
                 double* out) {
  for (int32_t x = 0; x < width; ++x) {
    const double* p = srcRow + colOfs[x];
    for (int s = 0; s < 4; ++s)
      out[4 * x + s] = RowChainF64(p - 4 + s, p + s, p + 4 + s, p + 8 + s, xW + 4 * x, true);
  }
}

void RowPass3F64(const double* srcRow, int32_t width, int32_t pixelStride, const int32_t* colOfs,
                 const double* xW, double* out) {
  const int32_t d = pixelStride == 3 ? 3 : 4;
  for (int32_t x = 0; x < width; ++x) {
    const double* p = srcRow + colOfs[x];
    // The AVX2 build fuses samples 0 and 1 as a pair and leaves sample 2.
    for (int s = 0; s < 3; ++s)
      out[3 * x + s] = RowChainF64(p - d + s, p + s, p + d + s, p + 2 * d + s, xW + 4 * x, s < 2);
  }
}

void ColumnPassF64(double* dst, int32_t count, const double* w, const double* q0, const double* q1,
                   const double* q2, const double* q3) {
  const int32_t pairs = count & ~1;
  for (int32_t i = 0; i < count; ++i) {
    const double u1 = q1[i] * w[1], u3 = q3[i] * w[3];
    if (kHasFma && i < pairs)
      dst[i] = Fma(q0[i], w[0], u1) + Fma(q2[i], w[2], u3);
    else
      dst[i] = (q0[i] * w[0] + u1) + (q2[i] * w[2] + u3);
  }
}

void ColumnPass3of4F64(double* dst, int32_t width, const double* w, const double* q0,
                       const double* q1, const double* q2, const double* q3) {
  for (int32_t x = 0; x < width; ++x) {
    for (int s = 0; s < 3; ++s) {
      const int32_t i = 3 * x + s;
      if constexpr (kHasFma)
        dst[4 * x + s] = Fma(q1[i], w[1], q2[i] * w[2]) + Fma(q0[i], w[0], q3[i] * w[3]);
      else
        dst[4 * x + s] = ((q0[i] * w[0] + q1[i] * w[1]) + q2[i] * w[2]) + q3[i] * w[3];
    }
  }
}

// ---------------------------------------------------------------------------
// The ring of four (resize_ring.h), shared by every interior kernel: when a
// column pass runs for a centre row at offset o, ring position k holds
// source row o + (k - 1) * srcStep filtered.
template <class T, class R, class RowFn, class ColFn>
void CubicRing(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t width,
               int32_t height, const int32_t* rowOfs, const R* yW, R* ring0, R* ring1, R* ring2,
               R* ring3, RowFn rowPass, ColFn columnPass) {
  // Nothing to write: not even the first rows are filtered.
  if (width < 1 || height < 1) return;
  R* const rows[4] = {ring0, ring1, ring2, ring3};
  ring::Run<4, ring::Advance::AtLeastSteps>(
      srcStep, height, rowOfs, rows,
      [&](int64_t ofs, R* out) { rowPass(src + static_cast<ptrdiff_t>(ofs), out); },
      [&](int32_t y, R* const* q) {
        columnPass(dst + static_cast<ptrdiff_t>(y) * dstStep, yW + 4 * static_cast<ptrdiff_t>(y),
                   q[0], q[1], q[2], q[3]);
      });
}

template <class T>
void Interior1(TZ_CUBIC_INTERIOR_ARGS) {
  (void)pixelStride;
  (void)channels;
  using R = float;
  const auto* x = static_cast<const R*>(xW);
  CubicRing(
      static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const R*>(yW), static_cast<R*>(ring0), static_cast<R*>(ring1),
      static_cast<R*>(ring2), static_cast<R*>(ring3),
      [=](const T* s, R* out) { RowPass1<T>(s, width, colOfs, x, out); },
      [=](T* d, const R* w, const R* q0, const R* q1, const R* q2, const R* q3) {
        ColumnPass<T>(d, width, w, q0, q1, q2, q3);
      });
}

template <class T>
void Interior3or4(TZ_CUBIC_INTERIOR_ARGS) {
  using R = float;
  const auto* x = static_cast<const R*>(xW);
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  const int32_t count = width * channels;
  CubicRing(
      static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const R*>(yW), static_cast<R*>(ring0), static_cast<R*>(ring1),
      static_cast<R*>(ring2), static_cast<R*>(ring3),
      [=](const T* s, R* out) {
        if (three)
          RowPass3<T>(s, width, pixelStride, colOfs, x, out);
        else
          RowPass4<T>(s, width, colOfs, x, out);
      },
      [=](T* d, const R* w, const R* q0, const R* q1, const R* q2, const R* q3) {
        if (contiguous)
          ColumnPass<T>(d, count, w, q0, q1, q2, q3);
        else
          ColumnPass3of4<T>(d, width, w, q0, q1, q2, q3);
      });
}

}  // namespace

// ---------------------------------------------------------------------------
// Named passes.

#define TZ_ROW_PASSES(Tn, T)                                                                      \
  void ResizeCubicRowPass_##Tn##_1ch(const T* s, int32_t w, const int32_t* c, const float* x,     \
                                     float* o) {                                                  \
    RowPass1<T>(s, w, c, x, o);                                                                   \
  }                                                                                               \
  void ResizeCubicRowPass_##Tn##_4ch(const T* s, int32_t w, const int32_t* c, const float* x,     \
                                     float* o) {                                                  \
    RowPass4<T>(s, w, c, x, o);                                                                   \
  }                                                                                               \
  void ResizeCubicRowPass_##Tn##_3ch(const T* s, int32_t w, int32_t ps, const int32_t* c,         \
                                     const float* x, float* o) {                                  \
    RowPass3<T>(s, w, ps, c, x, o);                                                               \
  }                                                                                               \
  void ResizeCubicColumnPass_##Tn(T* d, int32_t n, const float* w, const float* q0,               \
                                  const float* q1, const float* q2, const float* q3) {            \
    ColumnPass<T>(d, n, w, q0, q1, q2, q3);                                                       \
  }                                                                                               \
  void ResizeCubicColumnPass_##Tn##_3of4ch(T* d, int32_t n, const float* w, const float* q0,      \
                                           const float* q1, const float* q2, const float* q3) {   \
    ColumnPass3of4<T>(d, n, w, q0, q1, q2, q3);                                                   \
  }                                                                                               \
  void ResizeCubicInterior_##Tn##_1ch(TZ_CUBIC_INTERIOR_ARGS) {                                   \
    Interior1<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0, ring1, \
                 ring2, ring3, pixelStride, channels);                                            \
  }                                                                                               \
  void ResizeCubicInterior_##Tn##_3or4ch(TZ_CUBIC_INTERIOR_ARGS) {                                \
    Interior3or4<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0,     \
                    ring1, ring2, ring3, pixelStride, channels);                                  \
  }

TZ_ROW_PASSES(U8, uint8_t)
TZ_ROW_PASSES(U16, uint16_t)
TZ_ROW_PASSES(S16, int16_t)
TZ_ROW_PASSES(F32, float)
#undef TZ_ROW_PASSES

void ResizeCubicRowPass_F64_1ch(const double* s, int32_t w, const int32_t* c, const double* x,
                                double* o) {
  RowPass1F64(s, w, c, x, o);
}
void ResizeCubicRowPass_F64_4ch(const double* s, int32_t w, const int32_t* c, const double* x,
                                double* o) {
  RowPass4F64(s, w, c, x, o);
}
void ResizeCubicRowPass_F64_3ch(const double* s, int32_t w, int32_t ps, const int32_t* c,
                                const double* x, double* o) {
  RowPass3F64(s, w, ps, c, x, o);
}
void ResizeCubicColumnPass_F64(double* d, int32_t n, const double* w, const double* q0,
                               const double* q1, const double* q2, const double* q3) {
  ColumnPassF64(d, n, w, q0, q1, q2, q3);
}
void ResizeCubicColumnPass_F64_3of4ch(double* d, int32_t n, const double* w, const double* q0,
                                      const double* q1, const double* q2, const double* q3) {
  ColumnPass3of4F64(d, n, w, q0, q1, q2, q3);
}

void ResizeCubicInterior_F64_1ch(TZ_CUBIC_INTERIOR_ARGS) {
  (void)pixelStride;
  (void)channels;
  using R = double;
  const auto* x = static_cast<const R*>(xW);
  CubicRing(
      static_cast<const R*>(src), static_cast<R*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const R*>(yW), static_cast<R*>(ring0), static_cast<R*>(ring1),
      static_cast<R*>(ring2), static_cast<R*>(ring3),
      [=](const R* s, R* out) { RowPass1F64(s, width, colOfs, x, out); },
      [=](R* d, const R* w, const R* q0, const R* q1, const R* q2, const R* q3) {
        ColumnPassF64(d, width, w, q0, q1, q2, q3);
      });
}

void ResizeCubicInterior_F64_3or4ch(TZ_CUBIC_INTERIOR_ARGS) {
  using R = double;
  const auto* x = static_cast<const R*>(xW);
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  const int32_t count = width * channels;
  CubicRing(
      static_cast<const R*>(src), static_cast<R*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const R*>(yW), static_cast<R*>(ring0), static_cast<R*>(ring1),
      static_cast<R*>(ring2), static_cast<R*>(ring3),
      [=](const R* s, R* out) {
        if (three)
          RowPass3F64(s, width, pixelStride, colOfs, x, out);
        else
          RowPass4F64(s, width, colOfs, x, out);
      },
      [=](R* d, const R* w, const R* q0, const R* q1, const R* q2, const R* q3) {
        if (contiguous)
          ColumnPassF64(d, count, w, q0, q1, q2, q3);
        else
          ColumnPass3of4F64(d, width, w, q0, q1, q2, q3);
      });
}

}  // namespace TZ_BUILD_NS
