// Linear interior kernels whose ring rows hold floating-point values: 16-bit
// samples and f32 through f32 rings, f64 through double rings. Every blend
// is a + (b - a) * w in three roundings, kept in that order (no contraction
// is ever allowed to creep in); the AVX2 build fuses the multiply and the
// add where marked, the AVX builds use a (1 - wy) form in the contiguous
// f32 column pass, and the later builds drop the rounding bias of the
// unsigned 16-bit store.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/nearest_linear/linear_interior.h"
#include "resize/resize_arith.h"
#include "resize/resize_ring.h"

namespace TZ_BUILD_NS {
namespace {

// The AVX2 build fuses the multiply and the add of its vector blocks.
constexpr bool kFuses = kHasFma;

// a + (b - a) * w, three roundings.
template <class R>
inline R Lerp(R a, R b, R w) {
  const R d = b - a;
  const R m = d * w;
  return a + m;
}
// The same with the product and the sum rounded once.
template <class R>
inline R LerpFused(R a, R b, R w) {
  const R d = b - a;
  return arith::Fma(d, w, a);
}
template <bool kFused, class R>
inline R Blend(R a, R b, R w) {
  if constexpr (kFused)
    return LerpFused(a, b, w);
  else
    return Lerp(a, b, w);
}

constexpr float kStoreBias = arith::kRoundBiasF;  // 0.5 + 2^-23

// Conversion of a column-pass value to the destination sample.
template <class T>
inline T StoreSample(float v) {
  if constexpr (sizeof(T) == 2 && static_cast<T>(-1) > 0) {
    if constexpr (kBuild == tz::Build::Base || kBuild == tz::Build::Ssse3)
      return arith::SatTrunc<T>(v + kStoreBias);  // biased: halves round up
    else
      return arith::SatTrunc<T>(v);  // SSE4.1 and later truncate with no bias
  } else if constexpr (sizeof(T) == 2) {
    // Halves round away from zero in every build.
    return arith::SatTrunc<T>(v + (v < 0.0f ? -kStoreBias : kStoreBias));
  } else {
    return v;
  }
}
template <class T>
inline T StoreSample(double v) {
  return v;
}

// Row pass over n samples per pixel, the right tap `step` samples on. The
// first `fusedValues` ring values are blended fused in the AVX2 build, the
// rest (its tail blocks) in three roundings; in every other build all in
// three roundings.
template <int n, class T, class R>
void RowPass(const T* srcRow, int32_t width, int32_t step, const int32_t* colOfs, const R* xW,
             R* out, int64_t fusedValues) {
  if (width < 1) return;
  auto pixel = [&](int32_t x, auto fusedTag) {
    constexpr bool kFused = decltype(fusedTag)::value;
    const T* p = srcRow + colOfs[x];
    const R w = xW[x];
    for (int k = 0; k < n; ++k)
      out[x * n + k] = Blend<kFused>(static_cast<R>(p[k]), static_cast<R>(p[step + k]), w);
  };
  int32_t fusedPixels = 0;
  if constexpr (kFuses) {
    fusedPixels = static_cast<int32_t>(fusedValues / n);
    for (int32_t x = 0; x < fusedPixels; ++x) pixel(x, std::true_type{});
    if (fusedPixels < width && fusedValues % n != 0) {
      // A pixel split between the fused body and a separate tail.
      const int32_t x = fusedPixels++;
      const T* p = srcRow + colOfs[x];
      for (int k = 0; k < n; ++k) {
        const R a = static_cast<R>(p[k]), b = static_cast<R>(p[step + k]);
        out[x * n + k] =
            x * int64_t{n} + k < fusedValues ? LerpFused(a, b, xW[x]) : Lerp(a, b, xW[x]);
      }
    }
  }
  for (int32_t x = fusedPixels; x < width; ++x) pixel(x, std::false_type{});
}

// Column pass over ring values 0 .. count - 1; value i lands at
// dst[i / 3 * 4 + i % 3] in the three-of-four form, which never touches the
// fourth sample.
template <bool kThreeOfFour, class T, class R>
void ColumnPass(T* dst, int32_t count, R wy, const R* upper, const R* lower, int64_t fusedValues) {
  if (count < 1) return;
  auto at = [](int32_t i) { return kThreeOfFour ? i / 3 * 4 + i % 3 : i; };
  int32_t i = 0;
  if constexpr (kFuses) {
    const int32_t f = static_cast<int32_t>(fusedValues < count ? fusedValues : count);
    for (; i < f; ++i) dst[at(i)] = StoreSample<T>(LerpFused(upper[i], lower[i], wy));
  }
  for (; i < count; ++i) dst[at(i)] = StoreSample<T>(Lerp(upper[i], lower[i], wy));
}

// Contiguous f32 column pass of the AVX builds: q = 1 - wy once, then
// q * u + wy * l; the AVX2 build adds q * u to the rounded wy * l fused in
// its vector blocks (all but the last count mod 4 samples).
void ColumnPassOneMinus(float* dst, int32_t count, float wy, const float* upper,
                        const float* lower) {
  const float q = 1.0f - wy;
  int32_t i = 0;
  if constexpr (kFuses) {
    for (const int32_t f = count - count % 4; i < f; ++i)
      dst[i] = arith::Fma(q, upper[i], wy * lower[i]);
  }
  for (; i < count; ++i) {
    const float a = q * upper[i];
    const float b = wy * lower[i];
    dst[i] = a + b;
  }
}

// Values blended fused in the AVX2 build's vector blocks.
constexpr int64_t DownTo(int64_t v, int64_t m) { return v - v % m; }

template <class T, class R, class Layout>
void Interior(const void* srcV, void* dstV, int32_t srcStep, int32_t dstStep, int32_t width,
              int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
              const void* xWV, void* ring0, void* ring1, Layout layout) {
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  const R* yW = static_cast<const R*>(yWV);
  const R* xW = static_cast<const R*>(xWV);
  if (width < 1 || height < 1) return;  // nothing is read, not even rowOfs[0]
  R* const rows[2] = {static_cast<R*>(ring0), static_cast<R*>(ring1)};
  ring::Run<2, ring::Advance::PastStep>(
      srcStep, height, rowOfs, rows,
      [&](int64_t ofs, R* out) { layout.Row(src + ofs, width, colOfs, xW, out); },
      [&](int32_t y, R* const* order) {
        layout.Col(dst + static_cast<ptrdiff_t>(y) * dstStep, width, yW[y], order[0], order[1]);
      });
}

}  // namespace

// ---- row passes -------------------------------------------------------------

void ResizeLinearRowPass_U16_1ch(const uint16_t* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<1>(srcRow, width, 1, colOfs, xW, out, DownTo(width, 4));
}
void ResizeLinearRowPass_S16_1ch(const int16_t* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<1>(srcRow, width, 1, colOfs, xW, out, DownTo(width, 4));
}
void ResizeLinearRowPass_U16_3ch(const uint16_t* srcRow, int32_t width, int32_t pixelStride,
                                 const int32_t* colOfs, const float* xW, float* out) {
  RowPass<3>(srcRow, width, pixelStride, colOfs, xW, out, 3 * int64_t{width});
}
void ResizeLinearRowPass_S16_3ch(const int16_t* srcRow, int32_t width, int32_t pixelStride,
                                 const int32_t* colOfs, const float* xW, float* out) {
  RowPass<3>(srcRow, width, pixelStride, colOfs, xW, out, 3 * int64_t{width});
}
void ResizeLinearRowPass_U16_4ch(const uint16_t* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<4>(srcRow, width, 4, colOfs, xW, out, 4 * int64_t{width});
}
void ResizeLinearRowPass_S16_4ch(const int16_t* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<4>(srcRow, width, 4, colOfs, xW, out, 4 * int64_t{width});
}
void ResizeLinearRowPass_F32_1ch(const float* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<1>(srcRow, width, 1, colOfs, xW, out, DownTo(width, 4));
}
void ResizeLinearRowPass_F32_3ch(const float* srcRow, int32_t width, int32_t pixelStride,
                                 const int32_t* colOfs, const float* xW, float* out) {
  RowPass<3>(srcRow, width, pixelStride, colOfs, xW, out, 3 * int64_t{width});
}
void ResizeLinearRowPass_F32_4ch(const float* srcRow, int32_t width, const int32_t* colOfs,
                                 const float* xW, float* out) {
  RowPass<4>(srcRow, width, 4, colOfs, xW, out, 4 * int64_t{width});
}
void ResizeLinearRowPass_F64_1ch(const double* srcRow, int32_t width, const int32_t* colOfs,
                                 const double* xW, double* out) {
  RowPass<1>(srcRow, width, 1, colOfs, xW, out, DownTo(width, 2));
}
// The double three-sample pass takes its right tap 3 samples on at stride 3
// and 4 at any other stride; an odd last pixel fuses samples 0 and 1 only.
void ResizeLinearRowPass_F64_3ch(const double* srcRow, int32_t width, int32_t pixelStride,
                                 const int32_t* colOfs, const double* xW, double* out) {
  RowPass<3>(srcRow, width, pixelStride == 3 ? 3 : 4, colOfs, xW, out,
             3 * int64_t{width} - (width % 2));
}
void ResizeLinearRowPass_F64_4ch(const double* srcRow, int32_t width, const int32_t* colOfs,
                                 const double* xW, double* out) {
  RowPass<4>(srcRow, width, 4, colOfs, xW, out, 4 * int64_t{width});
}

// ---- column passes ----------------------------------------------------------

void ResizeLinearColumnPass_U16(uint16_t* dst, int32_t count, float wy, const float* upper,
                                const float* lower) {
  ColumnPass<false>(dst, count, wy, upper, lower, DownTo(count, 4));
}
void ResizeLinearColumnPass_S16(int16_t* dst, int32_t count, float wy, const float* upper,
                                const float* lower) {
  ColumnPass<false>(dst, count, wy, upper, lower, DownTo(count, 4));
}
void ResizeLinearColumnPass_U16_3of4ch(uint16_t* dst, int32_t width, float wy, const float* upper,
                                       const float* lower) {
  if (width < 1) return;
  ColumnPass<true>(dst, 3 * width, wy, upper, lower, DownTo(3 * int64_t{width}, 4));
}
void ResizeLinearColumnPass_S16_3of4ch(int16_t* dst, int32_t width, float wy, const float* upper,
                                       const float* lower) {
  if (width < 1) return;
  ColumnPass<true>(dst, 3 * width, wy, upper, lower, DownTo(3 * int64_t{width}, 4));
}
void ResizeLinearColumnPass_F32(float* dst, int32_t count, float wy, const float* upper,
                                const float* lower) {
  // The AVX builds blend as (1 - wy) * u + wy * l.
  if constexpr (kBuild == tz::Build::Avx || kBuild == tz::Build::Avx2)
    ColumnPassOneMinus(dst, count, wy, upper, lower);
  else
    ColumnPass<false>(dst, count, wy, upper, lower, 0);
}
void ResizeLinearColumnPass_F32_3of4ch(float* dst, int32_t width, float wy, const float* upper,
                                       const float* lower) {
  if (width < 1) return;
  ColumnPass<true>(dst, 3 * width, wy, upper, lower, 3 * int64_t{width});
}
void ResizeLinearColumnPass_F64(double* dst, int32_t count, double wy, const double* upper,
                                const double* lower) {
  ColumnPass<false>(dst, count, wy, upper, lower, DownTo(count, 2));
}
void ResizeLinearColumnPass_F64_3of4ch(double* dst, int32_t width, double wy, const double* upper,
                                       const double* lower) {
  if (width < 1) return;
  ColumnPass<true>(dst, 3 * width, wy, upper, lower, 3 * int64_t{width});
}

// ---- orchestrators ----------------------------------------------------------

namespace {

template <class T>
struct TypedPasses;
template <>
struct TypedPasses<uint16_t> {
  static constexpr auto kRow1 = &ResizeLinearRowPass_U16_1ch;
  static constexpr auto kRow3 = &ResizeLinearRowPass_U16_3ch;
  static constexpr auto kRow4 = &ResizeLinearRowPass_U16_4ch;
  static constexpr auto kCol = &ResizeLinearColumnPass_U16;
  static constexpr auto kCol3of4 = &ResizeLinearColumnPass_U16_3of4ch;
};
template <>
struct TypedPasses<int16_t> {
  static constexpr auto kRow1 = &ResizeLinearRowPass_S16_1ch;
  static constexpr auto kRow3 = &ResizeLinearRowPass_S16_3ch;
  static constexpr auto kRow4 = &ResizeLinearRowPass_S16_4ch;
  static constexpr auto kCol = &ResizeLinearColumnPass_S16;
  static constexpr auto kCol3of4 = &ResizeLinearColumnPass_S16_3of4ch;
};
template <>
struct TypedPasses<float> {
  static constexpr auto kRow1 = &ResizeLinearRowPass_F32_1ch;
  static constexpr auto kRow3 = &ResizeLinearRowPass_F32_3ch;
  static constexpr auto kRow4 = &ResizeLinearRowPass_F32_4ch;
  static constexpr auto kCol = &ResizeLinearColumnPass_F32;
  static constexpr auto kCol3of4 = &ResizeLinearColumnPass_F32_3of4ch;
};
template <>
struct TypedPasses<double> {
  static constexpr auto kRow1 = &ResizeLinearRowPass_F64_1ch;
  static constexpr auto kRow3 = &ResizeLinearRowPass_F64_3ch;
  static constexpr auto kRow4 = &ResizeLinearRowPass_F64_4ch;
  static constexpr auto kCol = &ResizeLinearColumnPass_F64;
  static constexpr auto kCol3of4 = &ResizeLinearColumnPass_F64_3of4ch;
};

template <class T, class R>
struct OneChannel {
  using P = TypedPasses<T>;
  void Row(const T* s, int32_t w, const int32_t* c, const R* xW, R* out) const {
    P::kRow1(s, w, c, xW, out);
  }
  void Col(T* d, int32_t w, R wy, const R* u, const R* l) const { P::kCol(d, w, wy, u, l); }
};

// The row pass follows channels, the column pass whether pixels are
// contiguous.
template <class T, class R>
struct Interleaved {
  using P = TypedPasses<T>;
  int32_t pixelStride, channels;
  void Row(const T* s, int32_t w, const int32_t* c, const R* xW, R* out) const {
    if (channels == 3)
      P::kRow3(s, w, pixelStride, c, xW, out);
    else
      P::kRow4(s, w, c, xW, out);
  }
  void Col(T* d, int32_t w, R wy, const R* u, const R* l) const {
    if (pixelStride == channels)
      P::kCol(d, w * channels, wy, u, l);
    else
      P::kCol3of4(d, w, wy, u, l);
  }
};

}  // namespace

#define TZ_LINEAR_INTERIOR_DEF(name, T, R, layout)                                             \
  void name(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,       \
            int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,      \
            const void* xW, void* ring0, void* ring1, int32_t pixelStride, int32_t channels) { \
    (void)pixelStride;                                                                         \
    (void)channels;                                                                            \
    Interior<T, R>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0,   \
                   ring1, layout);                                                             \
  }

TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_U16_1ch, uint16_t, float,
                       (OneChannel<uint16_t, float>{}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_S16_1ch, int16_t, float, (OneChannel<int16_t, float>{}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_F32_1ch, float, float, (OneChannel<float, float>{}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_F64_1ch, double, double, (OneChannel<double, double>{}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_U16_3or4ch, uint16_t, float,
                       (Interleaved<uint16_t, float>{pixelStride, channels}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_S16_3or4ch, int16_t, float,
                       (Interleaved<int16_t, float>{pixelStride, channels}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_F32_3or4ch, float, float,
                       (Interleaved<float, float>{pixelStride, channels}))
TZ_LINEAR_INTERIOR_DEF(ResizeLinearInterior_F64_3or4ch, double, double,
                       (Interleaved<double, double>{pixelStride, channels}))

#undef TZ_LINEAR_INTERIOR_DEF

}  // namespace TZ_BUILD_NS
