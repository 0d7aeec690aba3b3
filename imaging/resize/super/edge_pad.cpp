// Row edge pads of the super-sampling rows: one scheme over the pixel width
// (one value, four values, or three values of a pixel 3 or 4 places wide)
// and the 32-bit value type. Values only move: loads, shuffles and stores,
// never an arithmetic instruction, so every bit pattern survives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resize/resize_vec.h"
#include "resize/super/super.h"

namespace TZ_BUILD_NS {
namespace {

template <int kValues, class T>
inline void CopyValues(T* to, const T* from) {
  std::memcpy(to, from, kValues * sizeof(T));
}

// `count` values from `to` repeat one pixel's values (one value, or four),
// as wide as the build's vectors take them, then one pixel at a time. The
// pattern is read once, before any store: the margin never covers it.
template <int kValues, class T>
inline void FillPattern(T* to, ptrdiff_t count, const T* pixel) {
  static_assert(sizeof(T) == 4 && (kValues == 1 || kValues == 4));
  using F16 = vec::F32<16>;
  F16::V pattern;
  if constexpr (kValues == 1) {
    float bits;
    std::memcpy(&bits, pixel, sizeof bits);
    pattern = F16::Set1(bits);
  } else {
    pattern = F16::Load(reinterpret_cast<const float*>(pixel));
  }
  float* out = reinterpret_cast<float*>(to);
  ptrdiff_t i =
      vec::Ladder<kFloatVectorBytes, 4>(ptrdiff_t{0}, count, [&](auto width, ptrdiff_t at) {
        constexpr int W = decltype(width)::value;
        if constexpr (W == 16) {
          F16::Store(out + at, pattern);
        } else {
          using F = vec::F32<W>;
          F::Store(out + at, F::Join(pattern, pattern));
        }
      });
  for (; i < count; i += kValues) CopyValues<kValues>(to + i, pixel);
}

// `pixels` pixels from `to`, `stride` places apart, take the values of
// `pixel`. A three-channel pixel goes one at a time and keeps its fourth
// place; the others are one run of values.
template <int kValues, class T>
inline void FillPixels(T* to, ptrdiff_t pixels, const T* pixel, ptrdiff_t stride) {
  if constexpr (kValues == 3) {
    T values[3];
    CopyValues<3>(values, pixel);
    for (ptrdiff_t k = 0; k < pixels; ++k) CopyValues<3>(to + k * stride, values);
  } else {
    FillPattern<kValues>(to, pixels * kValues, pixel);
  }
}

template <int kValues, class T>
void PadRow(T* row, int32_t n, int32_t left, int32_t right, ptrdiff_t stride) {
  if (n < 1) return;
  const ptrdiff_t shift = left > 0 ? left : 0;
  const ptrdiff_t last = n - 1;
  if (shift > 0) {
    // Last pixel first: a target is never a pixel still to be moved. Pixel
    // 0 is no target, so it still holds the first pixel for the margin.
    for (ptrdiff_t i = last; i >= 0; --i)
      CopyValues<kValues>(row + (i + shift) * stride, row + i * stride);
    FillPixels<kValues>(row + stride, shift - 1, row, stride);
  }
  if (right > 0)
    FillPixels<kValues>(row + (shift + n) * stride, right, row + (shift + last) * stride, stride);
}

}  // namespace

// Each member of the list, in the builds the list gives it.
#if TZ_BUILD_IS(Sse41)
#define TZ_SUPER_EDGE_PAD_IN_Sse41RunsBase(...)
#else
#define TZ_SUPER_EDGE_PAD_IN_Sse41RunsBase(...) __VA_ARGS__
#endif
#if TZ_BUILD_IS(Avx2)
#define TZ_SUPER_EDGE_PAD_IN_Avx2RunsAvx(...)
#else
#define TZ_SUPER_EDGE_PAD_IN_Avx2RunsAvx(...) __VA_ARGS__
#endif

#define TZ_SUPER_EDGE_PAD_ARGS_1 n, left, right, 1
#define TZ_SUPER_EDGE_PAD_ARGS_4 nPixels, left, right, 4
#define TZ_SUPER_EDGE_PAD_ARGS_3 nPixels, left, right, pixelStride == 4 ? 4 : 3

#define TZ_SUPER_DEFINE_EDGE_PAD_(name, T, width, builds)                       \
  TZ_SUPER_EDGE_PAD_IN_##builds(void name TZ_SUPER_EDGE_PAD_PARAMS_##width(T) { \
    PadRow<width>(row, TZ_SUPER_EDGE_PAD_ARGS_##width);                         \
  })
TZ_SUPER_EDGE_PAD_MEMBERS(TZ_SUPER_DEFINE_EDGE_PAD_)

}  // namespace TZ_BUILD_NS
