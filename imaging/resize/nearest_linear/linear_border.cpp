#include "resize/nearest_linear/linear_border.h"
#include "resize/resize_arith.h"
#include "resize/resize_border.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace TZ_BUILD_NS {
namespace {

// 8-bit: one Q14 stage rounded half up. The two weights sum to 16384, so
// the result lies between the taps and needs no clamp.
inline uint8_t BlendQ14(uint32_t a, uint32_t b, uint32_t w0, uint32_t w1) {
  return static_cast<uint8_t>((w0 * a + w1 * b + 8192u) >> 14);
}

// Other types: a + (b - a) * f in single precision, the difference exact
// for integer samples; then the biased store (in double with 0.5000001,
// signed samples symmetrically about zero), saturated.
template <class T>
inline T BlendFrac(T a, T b, float f) {
  float base, diff;
  if constexpr (std::is_same_v<T, float>) {
    base = a;
    diff = b - a;
  } else {
    base = static_cast<float>(a);
    diff = static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a));
  }
  // Fused in the AVX2 build: one rounding instead of two.
  return arith::RoundBiased<T>(arith::MulAdd(diff, f, base));
}

template <class T>
using WeightOf = std::conditional_t<std::is_same_v<T, uint8_t>, uint16_t, float>;

// One template for every sample type and layout. kSamples is 1 for one
// channel or a plane; 0 means interleaved, three or four samples chosen by
// channels at run time. Offsets are formed at pointer width.
template <class T, int kSamples>
void LinearBorder(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,
                  int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs,
                  const WeightOf<T>* yW, const WeightOf<T>* xW, int32_t top0, int32_t bottom0,
                  int32_t left0, int32_t right0, int32_t pixelStride, int32_t channels) {
  int32_t n = 1;              // samples a pixel
  ptrdiff_t s = 1;            // distance of neighbouring pixels
  ptrdiff_t rightStride = 1;  // pixel distance the right strip is placed with
  if constexpr (kSamples == 0) {
    n = channels == 3 ? 3 : 4;
    s = channels == 3 ? pixelStride : 4;
    rightStride = pixelStride;
  }
  const ptrdiff_t srcW = srcSize.width, srcH = srcSize.height;
  const ptrdiff_t lastTap = (srcW - 1) * s;
  const ptrdiff_t innerLimit = (srcW - 2) * s;

  // A top or bottom row: one source row interpolated across, the column
  // taps clamped into the image.
  const auto acrossRow = [&](const T* srcRow, T* out) {
    for (int32_t x = 0; x < width; ++x, out += s) {
      const ptrdiff_t o = colOfs[x];
      ptrdiff_t t0, t1;
      if (o < 0) {
        t0 = t1 = 0;
      } else if (o <= innerLimit) {
        t0 = o;
        t1 = o + s;
      } else {
        t0 = t1 = lastTap;
      }
      for (int32_t k = 0; k < n; ++k) {
        if constexpr (std::is_same_v<T, uint8_t>)
          out[k] = BlendQ14(srcRow[t0 + k], srcRow[t1 + k], xW[2 * x], xW[2 * x + 1]);
        else
          out[k] = BlendFrac<T>(srcRow[t0 + k], srcRow[t1 + k], xW[x]);
      }
    }
  };

  // A run of side-strip pixels: one source column interpolated down; every
  // pixel of the run gets the same samples.
  const auto downRun = [&](const T* upper, const T* lower, WeightOf<T> w, T* out, int32_t count) {
    T v[4];
    for (int32_t k = 0; k < n; ++k) {
      if constexpr (std::is_same_v<T, uint8_t>)
        v[k] = BlendQ14(upper[k], lower[k], 16384u - w, w);
      else
        v[k] = BlendFrac<T>(upper[k], lower[k], w);
    }
    for (int32_t x = 0; x < count; ++x, out += s)
      for (int32_t k = 0; k < n; ++k) out[k] = v[k];
  };

  const ptrdiff_t dStep = dstStep;
  const T* const lastRow = src + (srcH - 1) * static_cast<ptrdiff_t>(srcStep);
  const ptrdiff_t rightColumn = (srcW - 1) * rightStride;
  const int32_t top[1] = {top0}, bottom[1] = {bottom0}, left[1] = {left0}, right[1] = {right0};
  border::WalkStrips<1>(
      width, height, top, bottom, left, right,
      [&](int32_t y, int) { acrossRow(src, dst + y * dStep); },
      [&](int32_t y, int32_t x0, int32_t x1, border::Side side, int) {
        const T* upper = src + static_cast<ptrdiff_t>(rowOfs[y]);
        T* out = dst + y * dStep;
        if (side == border::Side::Right) {
          upper += rightColumn;
          out += x0 * rightStride;
        }
        downRun(upper, upper + srcStep, yW[y], out, x1 - x0);
      },
      [&](int32_t y) { acrossRow(lastRow, dst + y * dStep); });
}

}  // namespace

#define TZ_LINEAR_BORDER_1CH_DEF(name, T)                                                          \
  void name(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,             \
            int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs,           \
            const WeightOf<T>* yW, const WeightOf<T>* xW, int32_t top0, int32_t bottom0,           \
            int32_t left0, int32_t right0) {                                                       \
    LinearBorder<T, 1>(src, dst, srcStep, dstStep, srcSize, width, height, rowOfs, colOfs, yW, xW, \
                       top0, bottom0, left0, right0, 1, 1);                                        \
  }
#define TZ_LINEAR_BORDER_NCH_DEF(name, T)                                                          \
  void name(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,             \
            int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs,           \
            const WeightOf<T>* yW, const WeightOf<T>* xW, int32_t top0, int32_t bottom0,           \
            int32_t left0, int32_t right0, int32_t pixelStride, int32_t channels) {                \
    LinearBorder<T, 0>(src, dst, srcStep, dstStep, srcSize, width, height, rowOfs, colOfs, yW, xW, \
                       top0, bottom0, left0, right0, pixelStride, channels);                       \
  }

TZ_LINEAR_BORDER_1CH_DEF(ResizeLinearBorder_U8_1ch, uint8_t)
TZ_LINEAR_BORDER_1CH_DEF(ResizeLinearBorder_U16_1ch, uint16_t)
TZ_LINEAR_BORDER_1CH_DEF(ResizeLinearBorder_F32_1ch, float)
TZ_LINEAR_BORDER_1CH_DEF(ResizeLinearBorder_S16_1ch, int16_t)
TZ_LINEAR_BORDER_NCH_DEF(ResizeLinearBorder_U8_3or4ch, uint8_t)
TZ_LINEAR_BORDER_NCH_DEF(ResizeLinearBorder_U16_3or4ch, uint16_t)
TZ_LINEAR_BORDER_NCH_DEF(ResizeLinearBorder_F32_3or4ch, float)
TZ_LINEAR_BORDER_NCH_DEF(ResizeLinearBorder_S16_3or4ch, int16_t)

#undef TZ_LINEAR_BORDER_1CH_DEF
#undef TZ_LINEAR_BORDER_NCH_DEF

}  // namespace TZ_BUILD_NS
