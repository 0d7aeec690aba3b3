// Cubic border passes: the destination strips whose 4x4 stencil leaves the
// source (top rows, bottom rows, and the left and right columns of the rows
// between), each from fixed clamped tap sets. One scheme serves one channel
// (or one plane) and three or four interleaved samples, for every sample
// type. The passes are scalar; the order of every product and sum below is
// part of the result, and the AVX2 build folds products into the additions
// that follow them.
#include <cstddef>
#include <type_traits>

#include "resize/cubic/cubic.h"
#include "resize/resize_arith.h"
#include "resize/resize_border.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
using arith::ToF32;

// Element offsets, within a row, of the taps that weights 0..3 apply to.
struct Taps {
  ptrdiff_t a, b, c, d;
};

template <class T>
struct BorderPass {
  static constexpr bool kS16 = std::is_same_v<T, int16_t>;
  // Only the 8-bit and 16-bit unsigned four-sample bottom rows add their
  // taps in rising order.
  static constexpr bool kRisingBottom = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>;

  const T* src;
  T* dst;
  int32_t srcStep, dstStep, srcW, srcH, width, height;
  const int32_t *rowOfs, *colOfs;
  const float *yW, *xW;
  int32_t top0, bottom0, left0, right0, top1, bottom1, left1, right1;
  bool interleaved;
  int32_t tbStride, tbSamples;  // top and bottom strips
  int32_t lrStride, lrSamples;  // left and right strips

  const T* Row(int64_t r) const { return src + static_cast<ptrdiff_t>(r * srcStep); }
  T* Out(int32_t y, int32_t x, int32_t stride) const {
    return dst + static_cast<ptrdiff_t>(y) * dstStep + static_cast<ptrdiff_t>(x) * stride;
  }

  // Across, with every product formed (a repeated tap once per weight).
  static float H(const T* r, const Taps& t, const float* x) {
    const float pa = ToF32(r[t.a]), pb = ToF32(r[t.b]), pc = ToF32(r[t.c]), pd = ToF32(r[t.d]);
    if constexpr (kHasFma) return Fma(pb, x[1], pd * x[3]) + Fma(pc, x[2], pa * x[0]);
    return ((pb * x[1] + pc * x[2]) + pd * x[3]) + pa * x[0];
  }
  static float HRising(const T* r, const Taps& t, const float* x) {
    const float pa = ToF32(r[t.a]), pb = ToF32(r[t.b]), pc = ToF32(r[t.c]), pd = ToF32(r[t.d]);
    if constexpr (kHasFma) return Fma(pb, x[1], pc * x[2]) + Fma(pa, x[0], pd * x[3]);
    return ((pa * x[0] + pb * x[1]) + pc * x[2]) + pd * x[3];
  }

  // The interleaved 16-bit signed AVX2 member groups sample 0 of its top and
  // bottom pixels otherwise than the other samples.
  bool SignedFirst(int32_t k) const { return kS16 && interleaved && k == 0; }

  // Top rows above the source: rows 0, 0, 0, 1 with merged weights.
  float TopOuter(float h0, float h1, const float* y, int32_t k) const {
    if constexpr (kHasFma) {
      if (SignedFirst(k)) return Fma(h1, y[3], Fma(h0, y[1] + y[2], h0 * y[0]));
      return Fma(h0, y[1] + y[2], Fma(h0, y[0], h1 * y[3]));
    }
    return ((y[0] + y[1]) + y[2]) * h0 + y[3] * h1;
  }
  // Top rows in the first source row: rows 0, 0, 1, 2.
  float TopInner(float h0, float h1, float h2, const float* y, int32_t k) const {
    if constexpr (kHasFma) {
      if (kS16 && !SignedFirst(k)) return Fma(h1, y[2], Fma(h0, y[0] + y[1], h2 * y[3]));
      return Fma(h2, y[3], Fma(h0, y[0] + y[1], h1 * y[2]));
    }
    if constexpr (kS16) return ((y[0] + y[1]) * h0 + y[3] * h2) + y[2] * h1;
    return ((y[0] + y[1]) * h0 + y[2] * h1) + y[3] * h2;
  }
  // Bottom rows: four row sums, a repeated row formed again for each weight.
  float Bottom(float ha, float hb, float hc, float hd, const float* y, int32_t k) const {
    if constexpr (kHasFma) {
      if (SignedFirst(k)) return Fma(hd, y[3], Fma(ha, y[0], Fma(hc, y[2], hb * y[1])));
      if (kS16) return Fma(hb, y[1], Fma(hc, y[2], Fma(ha, y[0], hd * y[3])));
      return Fma(hd, y[3], Fma(hc, y[2], Fma(ha, y[0], hb * y[1])));
    }
    if constexpr (kS16) return ((ha * y[0] + hd * y[3]) + hc * y[2]) + hb * y[1];
    return ((ha * y[0] + hb * y[1]) + hc * y[2]) + hd * y[3];
  }

  void TopBottomPixel(const T* const rows[4], int zone, int32_t y, int32_t x) const {
    const float* xw = xW + 4 * static_cast<ptrdiff_t>(x);
    const float* yw = yW + 4 * static_cast<ptrdiff_t>(y);
    const auto c = border::ClampedTaps<4>(colOfs[x], srcW, tbStride);
    const Taps t = {c[0], c[1], c[2], c[3]};
    const bool rising = zone == 2 && kRisingBottom && interleaved && tbSamples == 4;
    T* out = Out(y, x, tbStride);
    for (int32_t k = 0; k < tbSamples; ++k) {
      const Taps tk = {t.a + k, t.b + k, t.c + k, t.d + k};
      float v;
      if (zone == 0) {
        v = TopOuter(H(rows[0], tk, xw), H(rows[1], tk, xw), yw, k);
      } else if (zone == 1) {
        v = TopInner(H(rows[0], tk, xw), H(rows[1], tk, xw), H(rows[2], tk, xw), yw, k);
      } else {
        auto h = [&](const T* r) { return rising ? HRising(r, tk, xw) : H(r, tk, xw); };
        v = Bottom(h(rows[0]), h(rows[1]), h(rows[2]), h(rows[3]), yw, k);
      }
      out[k] = arith::RoundBiased<T>(v);
    }
  }

  // Left and right strips: the column weights of repeated taps are merged.
  enum Side { kLeftOuter, kLeftInner, kRightInner, kRightOuter };

  float G(const T* r, Side side, const float* x, int32_t k) const {
    const ptrdiff_t s = lrStride;
    const ptrdiff_t e = static_cast<ptrdiff_t>(srcW - 1) * s + k;  // last pixel
    switch (side) {
      case kLeftOuter: {
        const float p0 = ToF32(r[k]), p1 = ToF32(r[s + k]);
        if constexpr (kHasFma) return Fma(p0, (x[0] + x[1]) + x[2], p1 * x[3]);
        return ((x[0] + x[1]) + x[2]) * p0 + x[3] * p1;
      }
      case kLeftInner: {
        const float p0 = ToF32(r[k]), p1 = ToF32(r[s + k]), p2 = ToF32(r[2 * s + k]);
        if constexpr (kHasFma) return Fma(p1, x[2], Fma(p0, x[0] + x[1], p2 * x[3]));
        return ((x[0] + x[1]) * p0 + x[2] * p1) + x[3] * p2;
      }
      case kRightInner: {
        const float pa = ToF32(r[e - 2 * s]), pb = ToF32(r[e - s]), pc = ToF32(r[e]);
        if constexpr (kHasFma) return Fma(pb, x[1], Fma(pa, x[0], (x[2] + x[3]) * pc));
        return (x[0] * pa + x[1] * pb) + (x[2] + x[3]) * pc;
      }
      default: {
        const float pb = ToF32(r[e - s]), pc = ToF32(r[e]);
        if constexpr (kHasFma) return Fma(pb, x[0], ((x[1] + x[2]) + x[3]) * pc);
        return x[0] * pb + ((x[1] + x[2]) + x[3]) * pc;
      }
    }
  }

  // The AVX2 forms take the product of one row's weight with that row's
  // samples apart at the inner column levels.
  float Split(const T* r, Side side, const float* x, float yk, int32_t k) const {
    const ptrdiff_t s = lrStride;
    if (side == kLeftInner) {
      const float p0 = ToF32(r[k]), p1 = ToF32(r[s + k]), p2 = ToF32(r[2 * s + k]);
      return Fma(Fma(p1, x[2], p2 * x[3]), yk, (p0 * yk) * (x[0] + x[1]));
    }
    const ptrdiff_t e = static_cast<ptrdiff_t>(srcW - 1) * s + k;
    const float pa = ToF32(r[e - 2 * s]), pb = ToF32(r[e - s]), pc = ToF32(r[e]);
    return Fma(Fma(pb, x[1], (x[2] + x[3]) * pc), yk, (pa * yk) * x[0]);
  }

  void SidePixel(int32_t y, int32_t x, Side side) const {
    const float* xw = xW + 4 * static_cast<ptrdiff_t>(x);
    const float* yw = yW + 4 * static_cast<ptrdiff_t>(y);
    const ptrdiff_t centre = rowOfs[y];
    const T* r[4] = {src + centre - srcStep, src + centre, src + centre + srcStep,
                     src + centre + 2 * static_cast<ptrdiff_t>(srcStep)};
    T* out = Out(y, x, lrStride);
    const bool inner = side == kLeftInner || side == kRightInner;
    for (int32_t k = 0; k < lrSamples; ++k) {
      float v;
      if constexpr (kHasFma) {
        // The term added first: the row of weight 1 (weight 3 for 16-bit
        // signed samples), split at the inner levels.
        const int32_t first = kS16 ? 3 : 1;
        const float t =
            inner ? Split(r[first], side, xw, yw[first], k) : G(r[first], side, xw, k) * yw[first];
        const float acc = Fma(G(r[0], side, xw, k), yw[0], t);
        const float mid = Fma(G(r[2], side, xw, k), yw[2], acc);
        const int32_t lastRow = kS16 ? 1 : 3;
        v = Fma(G(r[lastRow], side, xw, k), yw[lastRow], mid);
      } else {
        const float g0 = G(r[0], side, xw, k), g1 = G(r[1], side, xw, k);
        const float g2 = G(r[2], side, xw, k), g3 = G(r[3], side, xw, k);
        if constexpr (kS16)
          v = ((g0 * yw[0] + g3 * yw[3]) + g2 * yw[2]) + g1 * yw[1];
        else
          v = ((g0 * yw[0] + g1 * yw[1]) + g2 * yw[2]) + g3 * yw[3];
      }
      out[k] = arith::RoundBiased<T>(v);
    }
  }

  void Run() const {
    // Top rows read source rows 0 .. 2 (above the source: 0 and 1; in its
    // first row: 0, 1 and 2).
    const T* const topRows[4] = {Row(0), Row(1), Row(2), Row(2)};
    // Bottom strip: centre srcH - 2 reads rows srcH - 3 .. srcH - 1, any
    // other bottom row srcH - 2 .. srcH - 1.
    const int64_t lowEdge = static_cast<int64_t>(srcH - 2) * srcStep;
    const int32_t top[2] = {top0, top1}, bottom[2] = {bottom0, bottom1};
    const int32_t left[2] = {left0, left1}, right[2] = {right0, right1};
    border::WalkStrips<2>(
        width, height, top, bottom, left, right,
        [&](int32_t y, int level) {
          for (int32_t x = 0; x < width; ++x) TopBottomPixel(topRows, level, y, x);
        },
        [&](int32_t y, int32_t x0, int32_t x1, border::Side side, int level) {
          const Side zone = side == border::Side::Left ? (level == 0 ? kLeftOuter : kLeftInner)
                                                       : (level == 0 ? kRightOuter : kRightInner);
          for (int32_t x = x0; x < x1; ++x) SidePixel(y, x, zone);
        },
        [&](int32_t y) {
          const int64_t first = rowOfs[y] == lowEdge ? srcH - 3 : srcH - 2;
          const T* rows[4] = {Row(first), Row(first + 1), Row(srcH - 1), Row(srcH - 1)};
          for (int32_t x = 0; x < width; ++x) TopBottomPixel(rows, 2, y, x);
        });
  }
};

template <class T>
void Border(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,
            int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs,
            const float* yW, const float* xW, int32_t top0, int32_t bottom0, int32_t left0,
            int32_t right0, int32_t top1, int32_t bottom1, int32_t left1, int32_t right1,
            bool interleaved, int32_t pixelStride, int32_t channels) {
  BorderPass<T> pass{src,
                     dst,
                     srcStep,
                     dstStep,
                     srcSize.width,
                     srcSize.height,
                     width,
                     height,
                     rowOfs,
                     colOfs,
                     yW,
                     xW,
                     top0,
                     bottom0,
                     left0,
                     right0,
                     top1,
                     bottom1,
                     left1,
                     right1,
                     interleaved,
                     1,
                     1,
                     1,
                     1};
  if (interleaved) border::SetInterleavedStrips(pass, pixelStride, channels);
  pass.Run();
}

}  // namespace

#define TZ_CUBIC_BORDER_CALL(interleaved, ps, ch)                                          \
  Border(src, dst, srcStep, dstStep, srcSize, width, height, rowOfs, colOfs, yW, xW, top0, \
         bottom0, left0, right0, top1, bottom1, left1, right1, interleaved, ps, ch)

void ResizeCubicBorder_U8_1ch(TZ_CUBIC_BORDER_1CH_ARGS(uint8_t)) {
  TZ_CUBIC_BORDER_CALL(false, 1, 1);
}
void ResizeCubicBorder_U16_1ch(TZ_CUBIC_BORDER_1CH_ARGS(uint16_t)) {
  TZ_CUBIC_BORDER_CALL(false, 1, 1);
}
void ResizeCubicBorder_F32_1ch(TZ_CUBIC_BORDER_1CH_ARGS(float)) {
  TZ_CUBIC_BORDER_CALL(false, 1, 1);
}
void ResizeCubicBorder_S16_1ch(TZ_CUBIC_BORDER_1CH_ARGS(int16_t)) {
  TZ_CUBIC_BORDER_CALL(false, 1, 1);
}

void ResizeCubicBorder_U8_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(uint8_t), int32_t pixelStride,
                                 int32_t channels) {
  TZ_CUBIC_BORDER_CALL(true, pixelStride, channels);
}
void ResizeCubicBorder_U16_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(uint16_t), int32_t pixelStride,
                                  int32_t channels) {
  TZ_CUBIC_BORDER_CALL(true, pixelStride, channels);
}
void ResizeCubicBorder_F32_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(float), int32_t pixelStride,
                                  int32_t channels) {
  TZ_CUBIC_BORDER_CALL(true, pixelStride, channels);
}
void ResizeCubicBorder_S16_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(int16_t), int32_t pixelStride,
                                  int32_t channels) {
  TZ_CUBIC_BORDER_CALL(true, pixelStride, channels);
}
#undef TZ_CUBIC_BORDER_CALL

}  // namespace TZ_BUILD_NS
