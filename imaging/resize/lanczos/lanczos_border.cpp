// Six-tap border passes: the destination strips whose 6x6 stencil leaves
// the source (top rows, bottom rows, and the left and right columns of the
// rows between), each from fixed clamped tap sets. One scheme serves one
// channel (or one plane) and three or four interleaved samples, for every
// sample type; the members differ only in the order in which they add
// their products and row terms, and that order is part of the result.
//
// Where taps coincide the strips treat them differently, and each form
// fixes the float sum bit for bit: the top strip adds the weights of the
// repeated first row and multiplies its row sum once; the left and right
// strips add the weights of repeated columns; the top and bottom strips
// never merge column taps, and the bottom strip never merges rows.
#include <array>
#include <cstddef>

#include "frame/target.h"
#include "resize/lanczos/lanczos.h"
#include "resize/resize_arith.h"
#include "resize/resize_border.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
using arith::ToF32;

// Integer stores round in double with a bias a hair above a half, so that
// a sum rounding left just short of a half still rounds away from zero
// (signed samples symmetrically about zero); f32 samples keep the sum.
template <class T>
inline void BorderStore(T* p, float v) {
  *p = arith::RoundBiased<T>(v);
}

// Orders of addition of one member: the column taps of the six-product row
// sums of the top strip (by path: three samples a pixel, or any other
// count; by row zone: centres -1, 0, 1), of the bottom strip (the row of
// tap +3 on its own), and the row taps of the value.
// `fused` names the AVX2 build's forms: a chain in the same order (the
// one-channel passes and the 8-bit interleaved pass), or the two-chain
// groupings of the interleaved unsigned and float passes, or those of the
// interleaved signed pass.
using Order = int[6];
enum class Fused { Chain, Unsigned, Signed };
struct Orders {
  Order top[2][3];
  Order bottom;
  Order bottomLast;
  Order rows;
  Fused fused;
};

#define TZ_ASC \
  { 0, 1, 2, 3, 4, 5 }
#define TZ_SCAT \
  { 3, 2, 4, 1, 5, 0 }

// One channel, 8-bit, 16-bit unsigned and float: rows -2, +2, +1, 0, -1, +3;
// the bottom strip's row of tap +3 adds its column taps -2, -1, +1, +2, +3, 0.
constexpr Orders kOneChannel = {{{TZ_ASC, TZ_ASC, TZ_ASC}, {TZ_ASC, TZ_ASC, TZ_ASC}},
                                TZ_ASC,
                                {0, 1, 3, 4, 5, 2},
                                {0, 4, 3, 2, 1, 5},
                                Fused::Chain};
// One channel, 16-bit signed: the row of tap +3 comes third.
constexpr Orders kOneChannelS16 = {{{TZ_ASC, TZ_ASC, TZ_ASC}, {TZ_ASC, TZ_ASC, TZ_ASC}},
                                   TZ_ASC,
                                   {0, 1, 3, 4, 5, 2},
                                   {0, 4, 5, 3, 2, 1},
                                   Fused::Chain};
// Interleaved 8-bit and 16-bit unsigned: rising order, except the
// three-sample rows above the source.
constexpr Orders kInterleavedU8 = {
    {{TZ_SCAT, TZ_ASC, TZ_ASC}, {TZ_ASC, TZ_ASC, TZ_ASC}}, TZ_ASC, TZ_ASC, TZ_ASC, Fused::Chain};
constexpr Orders kInterleavedU16 = {
    {{TZ_SCAT, TZ_ASC, TZ_ASC}, {TZ_ASC, TZ_ASC, TZ_ASC}}, TZ_ASC, TZ_ASC, TZ_ASC, Fused::Unsigned};
// Interleaved float: scattered in the first two top zones of the
// three-sample path and the first of the other.
constexpr Orders kInterleavedF32 = {{{TZ_SCAT, TZ_SCAT, TZ_ASC}, {TZ_SCAT, TZ_ASC, TZ_ASC}},
                                    TZ_ASC,
                                    TZ_ASC,
                                    TZ_ASC,
                                    Fused::Unsigned};
// Interleaved 16-bit signed: scattered row sums everywhere, rows 0, +2,
// +3, +1, 0, -1.
constexpr Orders kInterleavedS16 = {{{TZ_SCAT, TZ_SCAT, TZ_SCAT}, {TZ_SCAT, TZ_SCAT, TZ_SCAT}},
                                    TZ_SCAT,
                                    TZ_SCAT,
                                    {0, 4, 5, 3, 2, 1},
                                    Fused::Signed};

#undef TZ_ASC
#undef TZ_SCAT

template <class T, const Orders& kOrders>
struct BorderPass {
  // The AVX2 build adds every product after the first of a chain with a
  // fused multiply-add, in the same order as the other builds ...
  static constexpr bool kFused = kHasFma;
  // ... except the interleaved 16-bit and float passes, which group their
  // sums in two chains of their own and do not merge the top strip's rows.
  static constexpr bool kTwoChains = kHasFma && kOrders.fused != Fused::Chain;
  static constexpr bool kSigned = kOrders.fused == Fused::Signed;

  static float M(float a, float b, float c) { return Fma(a, b, c); }

  const T* src;
  T* dst;
  int32_t srcStep, dstStep, srcW, srcH, width, height;
  const int32_t *rowOfs, *colOfs;
  const float *xW, *yW;
  int32_t top0, bottom0, left0, right0, top1, bottom1, left1, right1, top2, bottom2, left2, right2;
  int32_t tbStride, tbSamples;  // top and bottom strips
  int32_t lrStride, lrSamples;  // left and right strips

  static float Add(float acc, float a, float b) {
    if constexpr (kFused) return Fma(a, b, acc);
    return acc + a * b;
  }

  const T* Row(int64_t r) const { return src + static_cast<ptrdiff_t>(r * srcStep); }
  T* Out(int32_t y, int32_t x, int32_t stride) const {
    return dst + static_cast<ptrdiff_t>(y) * dstStep + static_cast<ptrdiff_t>(x) * stride;
  }

  // Element offsets of the six column taps of a top or bottom pixel, from
  // its colOfs entry; an edge set equals the clamped taps of its centre.
  void ColumnTaps(int32_t e, ptrdiff_t (&t)[6]) const {
    const std::array<ptrdiff_t, 6> c = border::ClampedTaps<6>(e, srcW, tbStride);
    for (int k = 0; k < 6; ++k) t[k] = c[k];
  }

  // Six separate products across one source row, added in `order`; in the
  // two-chain forms the scattered order becomes (2, 4, 5) + (3, 1, 0) and
  // the rising one (1, 2, 4) + (0, 3, 5), innermost product last.
  static float RowSum(const T* r, const ptrdiff_t (&t)[6], const float* a, const Order& order) {
    if constexpr (kTwoChains) {
      const float s0 = ToF32(r[t[0]]), s1 = ToF32(r[t[1]]), s2 = ToF32(r[t[2]]);
      const float s3 = ToF32(r[t[3]]), s4 = ToF32(r[t[4]]), s5 = ToF32(r[t[5]]);
      if (order[0] == 3)
        return M(s2, a[2], M(s4, a[4], s5 * a[5])) + M(s3, a[3], M(s1, a[1], s0 * a[0]));
      return M(s1, a[1], M(s2, a[2], s4 * a[4])) + M(s0, a[0], M(s3, a[3], s5 * a[5]));
    }
    float acc = ToF32(r[t[order[0]]]) * a[order[0]];
    for (int i = 1; i < 6; ++i) acc = Add(acc, ToF32(r[t[order[i]]]), a[order[i]]);
    return acc;
  }

  // Top strip: rows 0 .. 4 by zone, the weights of the repeated row 0
  // added first; each column's taps from colOfs.
  void TopPixel(int32_t y, int32_t x, int zone) const {
    const float* a = xW + 6 * static_cast<ptrdiff_t>(x);
    const float* b = yW + 6 * static_cast<ptrdiff_t>(y);
    const int folded = 4 - zone;  // taps sharing row 0
    float F = b[0];
    for (int k = 1; k < folded; ++k) F = F + b[k];
    ptrdiff_t t[6];
    ColumnTaps(colOfs[x], t);
    const Order& order = kOrders.top[tbSamples == 3 ? 0 : 1][zone];
    T* out = Out(y, x, tbStride);
    for (int32_t c = 0; c < tbSamples; ++c) {
      const T* base = src + c;
      if constexpr (kTwoChains) {
        float R[5];
        for (int r = 0; r <= 5 - folded + 1 && r < 5; ++r)
          R[r] = RowSum(base + static_cast<ptrdiff_t>(r) * srcStep, t, a, order);
        BorderStore(out + c, TopTwoChains(zone, R, b, c == 0));
        continue;
      }
      float v = F * RowSum(base, t, a, order);
      for (int i = 0; i < 6; ++i) {
        const int k = kOrders.rows[i];
        if (k < folded) continue;
        v = Add(v, RowSum(base + static_cast<ptrdiff_t>(k - folded + 1) * srcStep, t, a, order),
                b[k]);
      }
      BorderStore(out + c, v);
    }
  }

  // The two-chain top forms: row 0's sum multiplied by each of its
  // weights. R[k] is the row sum of source row k.
  static float TopTwoChains(int zone, const float* R, const float* b, bool first) {
    if (kSigned && first) {  // the signed pass groups sample 0 of a pixel otherwise
      if (zone == 0) return M(R[2], b[5], M(R[0], b[0] + b[1], M(R[0], b[2] + b[3], R[1] * b[4])));
      if (zone == 1)
        return M(R[3], b[5], M(R[0], b[1], R[2] * b[4])) +
               M(R[0], b[0], M(R[0], b[2], R[1] * b[3]));
      return M(R[4], b[5], M(R[0], b[1], R[2] * b[3])) + M(R[0], b[0], M(R[3], b[4], R[1] * b[2]));
    }
    if (zone == 0)
      return M(R[2], b[5], M(R[0], b[1], R[0] * b[3])) + M(R[0], b[0], M(R[0], b[2], R[1] * b[4]));
    if (kSigned) {
      if (zone == 1)
        return M(R[1], b[3], M(R[0], b[0], R[0] * b[2])) +
               M(R[3], b[5], M(R[0], b[1], R[2] * b[4]));
      return M(R[1], b[2], M(R[4], b[5], R[0] * b[1])) + M(R[2], b[3], M(R[0], b[0], R[3] * b[4]));
    }
    if (zone == 1)
      return M(R[3], b[5], M(R[0], b[0], R[0] * b[2])) + M(R[2], b[4], M(R[0], b[1], R[1] * b[3]));
    return M(R[4], b[5], M(R[2], b[3], R[0] * b[1])) + M(R[3], b[4], M(R[0], b[0], R[1] * b[2]));
  }

  // The two-chain bottom forms over the six row sums R[k] of tap k.
  static float BottomTwoChains(const float* R, const float* b, bool first) {
    if (kSigned && first)
      return M(R[5], b[5], M(R[0], b[0], R[2] * b[2])) + M(R[4], b[4], M(R[3], b[3], R[1] * b[1]));
    if (kSigned)
      return M(R[1], b[1], M(R[3], b[3], R[0] * b[0])) + M(R[2], b[2], M(R[5], b[5], R[4] * b[4]));
    return M(R[5], b[5], M(R[3], b[3], R[0] * b[0])) + M(R[4], b[4], M(R[2], b[2], R[1] * b[1]));
  }

  // Bottom strip: the zone's six rows, each summed again for every tap.
  void BottomPixel(int32_t y, int32_t x, int32_t centre) const {
    const float* a = xW + 6 * static_cast<ptrdiff_t>(x);
    const float* b = yW + 6 * static_cast<ptrdiff_t>(y);
    ptrdiff_t t[6];
    ColumnTaps(colOfs[x], t);
    T* out = Out(y, x, tbStride);
    for (int32_t c = 0; c < tbSamples; ++c) {
      if constexpr (kTwoChains) {
        float R[6];
        for (int k = 0; k < 6; ++k)
          R[k] = RowSum(Row(centre - 2 + k > srcH - 1 ? srcH - 1 : centre - 2 + k) + c, t, a,
                        kOrders.bottom);
        BorderStore(out + c, BottomTwoChains(R, b, c == 0));
        continue;
      }
      float v = 0.0f;
      for (int i = 0; i < 6; ++i) {
        const int k = kOrders.rows[i];
        const int32_t r = centre - 2 + k > srcH - 1 ? srcH - 1 : centre - 2 + k;
        const float R = RowSum(Row(r) + c, t, a, k == 5 ? kOrders.bottomLast : kOrders.bottom);
        v = i == 0 ? R * b[k] : Add(v, R, b[k]);
      }
      BorderStore(out + c, v);
    }
  }

  // Left and right strips: columns 0 .. 4 or W-5 .. W-1 by zone, the
  // weights of a repeated edge column added first; the six rows around the
  // centre, unclamped. On the left the merged column comes first, on the
  // right last.
  void SidePixel(int32_t y, int32_t x, bool left, int zone) const {
    const float* a = xW + 6 * static_cast<ptrdiff_t>(x);
    const float* b = yW + 6 * static_cast<ptrdiff_t>(y);
    const ptrdiff_t P = lrStride;
    // Only the first n entries are filled and read (three to five by
    // zone); the rest start at zero so that no path can see an
    // indeterminate value, which the optimiser cannot rule out itself.
    ptrdiff_t col[6] = {};
    float wt[6] = {};
    int n = 0;
    if (left) {
      const int folded = 4 - zone;
      float F = a[0];
      for (int k = 1; k < folded; ++k) F = F + a[k];
      col[n] = 0, wt[n++] = F;
      for (int k = folded; k < 6; ++k) col[n] = (k - folded + 1) * P, wt[n++] = a[k];
    } else {
      const int kept = 4 - zone;  // zone 0: centre W-3, 1: W-2, 2: W-1
      for (int k = 0; k < kept; ++k)
        col[n] = static_cast<ptrdiff_t>(srcW - 1 - kept + k) * P, wt[n++] = a[k];
      float F = a[kept];
      for (int k = kept + 1; k < 6; ++k) F = F + a[k];
      col[n] = static_cast<ptrdiff_t>(srcW - 1) * P, wt[n++] = F;
    }
    const int64_t centre = rowOfs[y];
    T* out = Out(y, x, lrStride);
    if constexpr (kTwoChains) {
      const int side = left ? zone : 5 - zone;  // 0 .. 2 left, 3 .. 5 right (W-3, W-2, W-1)
      for (int32_t c = 0; c < lrSamples; ++c) {
        const T* q[6];
        for (int k = 0; k < 6; ++k)
          q[k] = src + static_cast<ptrdiff_t>(centre + (k - 2) * static_cast<int64_t>(srcStep)) + c;
        BorderStore(out + c, SideTwoChains(q, a, b, side, left ? wt[0] : wt[n - 1]));
      }
      return;
    }
    for (int32_t c = 0; c < lrSamples; ++c) {
      float v = 0.0f;
      for (int i = 0; i < 6; ++i) {
        const int k = kOrders.rows[i];
        const T* r =
            src + static_cast<ptrdiff_t>(centre + (k - 2) * static_cast<int64_t>(srcStep)) + c;
        float C = ToF32(r[col[0]]) * wt[0];
        for (int j = 1; j < n; ++j) C = Add(C, ToF32(r[col[j]]), wt[j]);
        v = i == 0 ? C * b[k] : Add(v, C, b[k]);
      }
      BorderStore(out + c, v);
    }
  }

  // The two-chain side forms. side: 0, 1, 2 the left zones of centres -1,
  // 0, 1; 3, 4, 5 the right zones of centres W-1, W-2, W-3. F is the zone's
  // merged weight. One row (q1 in the unsigned form, q4 in the signed one)
  // splits off a product or two.
  float SideTwoChains(const T* const (&q)[6], const float* a, const float* b, int side,
                      float F) const {
    const ptrdiff_t P = lrStride;
    const ptrdiff_t e = static_cast<ptrdiff_t>(srcW - 1) * P;  // the last column
    auto x = [&](int k, ptrdiff_t o) { return ToF32(q[k][o]); };
    const int sp = kSigned ? 4 : 1;
    float C[6], Cs[6];  // column sums, and the split row's partial sum
    switch (side) {
      case 0:  // centre -1: column 0 with F, P with a4, 2P with a5
        for (int k = 0; k < 6; ++k) {
          Cs[k] = M(x(k, P), a[4], x(k, 2 * P) * a[5]);
          C[k] = M(x(k, P), a[4], M(x(k, 0), F, x(k, 2 * P) * a[5]));
        }
        break;
      case 1:  // centre 0
        for (int k = 0; k < 6; ++k)
          C[k] = M(x(k, P), a[3], x(k, 2 * P) * a[4]) + M(x(k, 0), F, x(k, 3 * P) * a[5]);
        break;
      case 2:  // centre 1
        for (int k = 0; k < 6; ++k) {
          Cs[k] = M(x(k, P), a[2], x(k, 2 * P) * a[3]) + M(x(k, 0), F, x(k, 3 * P) * a[4]);
          C[k] = M(x(k, 4 * P), a[5], Cs[k]);
        }
        break;
      case 5:  // centre W-3
        for (int k = 0; k < 6; ++k) {
          Cs[k] = M(x(k, e - 3 * P), a[1], x(k, e - 2 * P) * a[2]) +
                  M(x(k, e - 4 * P), a[0], x(k, e - P) * a[3]);
          C[k] = M(x(k, e), F, Cs[k]);
        }
        break;
      case 4:  // centre W-2
        for (int k = 0; k < 6; ++k)
          C[k] =
              M(x(k, e - 2 * P), a[1], x(k, e - P) * a[2]) + M(x(k, e - 3 * P), a[0], x(k, e) * F);
        break;
      default:  // centre W-1
        for (int k = 0; k < 6; ++k) {
          Cs[k] = M(x(k, e - P), a[1], x(k, e) * F);
          C[k] = M(x(k, e - P), a[1], M(x(k, e - 2 * P), a[0], x(k, e) * F));
        }
        break;
    }
    // The remaining rows in the order of the chain, innermost first.
    const int restU[4] = {2, 3, 4, 5}, restS[4] = {5, 3, 2, 1};
    const int* rest = kSigned ? restS : restU;
    float v;
    if (side == 1 || side == 4) {
      if (kSigned)
        return M(C[1], b[1], M(C[3], b[3], C[0] * b[0])) +
               M(C[2], b[2], M(C[5], b[5], C[4] * b[4]));
      return M(C[5], b[5], M(C[3], b[3], C[0] * b[0])) + M(C[4], b[4], M(C[2], b[2], C[1] * b[1]));
    }
    if (side == 0 || side == 3) {
      // The split row's edge column by itself: (sample * row weight) * F,
      // or * a0 on the right.
      const float edge = side == 0 ? (x(sp, 0) * b[sp]) * F : (x(sp, e - 2 * P) * b[sp]) * a[0];
      v = M(Cs[sp], b[sp], edge);
      v = M(C[0], b[0], v);
    } else {
      // Rows 0 and the split row give their outer column through G.
      const ptrdiff_t o = side == 2 ? 4 * P : e;
      const float G = M(x(0, o), b[0], x(sp, o) * b[sp]);
      v = M(G, side == 2 ? a[5] : F, Cs[sp] * b[sp]);
      v = M(Cs[0], b[0], v);
    }
    for (int i = 0; i < 4; ++i) v = M(C[rest[i]], b[rest[i]], v);
    return v;
  }

  void Run() const {
    const int32_t top[3] = {top0, top1, top2}, bottom[3] = {bottom0, bottom1, bottom2};
    const int32_t left[3] = {left0, left1, left2}, right[3] = {right0, right1, right2};
    border::WalkStrips<3>(
        width, height, top, bottom, left, right,
        [&](int32_t y, int level) {
          for (int32_t x = 0; x < width; ++x) TopPixel(y, x, level);
        },
        [&](int32_t y, int32_t x0, int32_t x1, border::Side side, int level) {
          // Zones by their edge set: on the left centres -1, 0, 1; on the
          // right W - 3, W - 2, W - 1 (level 0 is the outermost).
          const bool onLeft = side == border::Side::Left;
          for (int32_t x = x0; x < x1; ++x) SidePixel(y, x, onLeft, onLeft ? level : 2 - level);
        },
        [&](int32_t y) {
          // The zone of a bottom row comes from the counts, not from
          // comparing its offset with multiples of the step, which would
          // pick the wrong rows for a bottom-up source.
          const int32_t centre = y >= height - bottom0   ? srcH - 1
                                 : y >= height - bottom1 ? srcH - 2
                                                         : srcH - 3;
          for (int32_t x = 0; x < width; ++x) BottomPixel(y, x, centre);
        });
  }
};

template <class T, const Orders& kOrders>
void Border(TZ_LANCZOS_BORDER_1CH_ARGS(T), bool interleaved, int32_t pixelStride,
            int32_t channels) {
  // No strip to write: not even the tables are read.
  if (width < 1 || height < 1) return;
  BorderPass<T, kOrders> pass{
      src,    dst,     srcStep, dstStep, srcSize.width, srcSize.height, width, height,
      rowOfs, colOfs,  xW,      yW,      top0,          bottom0,        left0, right0,
      top1,   bottom1, left1,   right1,  top2,          bottom2,        left2, right2,
      1,      1,       1,       1};
  if (interleaved) border::SetInterleavedStrips(pass, pixelStride, channels);
  pass.Run();
}

}  // namespace

#define TZ_LANCZOS_BORDER_CALL(T, orders, interleaved, ps, ch)                                  \
  Border<T, orders>(src, dst, srcStep, dstStep, srcSize, width, height, rowOfs, colOfs, xW, yW, \
                    top0, bottom0, left0, right0, top1, bottom1, left1, right1, top2, bottom2,  \
                    left2, right2, interleaved, ps, ch)

void ResizeLanczosBorder_U8_1ch(TZ_LANCZOS_BORDER_1CH_ARGS(uint8_t)) {
  TZ_LANCZOS_BORDER_CALL(uint8_t, kOneChannel, false, 1, 1);
}
void ResizeLanczosBorder_U16_1ch(TZ_LANCZOS_BORDER_1CH_ARGS(uint16_t)) {
  TZ_LANCZOS_BORDER_CALL(uint16_t, kOneChannel, false, 1, 1);
}
void ResizeLanczosBorder_F32_1ch(TZ_LANCZOS_BORDER_1CH_ARGS(float)) {
  TZ_LANCZOS_BORDER_CALL(float, kOneChannel, false, 1, 1);
}
void ResizeLanczosBorder_S16_1ch(TZ_LANCZOS_BORDER_1CH_ARGS(int16_t)) {
  TZ_LANCZOS_BORDER_CALL(int16_t, kOneChannelS16, false, 1, 1);
}
void ResizeLanczosBorder_U8_3or4ch(TZ_LANCZOS_BORDER_3OR4CH_ARGS(uint8_t)) {
  TZ_LANCZOS_BORDER_CALL(uint8_t, kInterleavedU8, true, pixelStride, channels);
}
void ResizeLanczosBorder_U16_3or4ch(TZ_LANCZOS_BORDER_3OR4CH_ARGS(uint16_t)) {
  TZ_LANCZOS_BORDER_CALL(uint16_t, kInterleavedU16, true, pixelStride, channels);
}
void ResizeLanczosBorder_F32_3or4ch(TZ_LANCZOS_BORDER_3OR4CH_ARGS(float)) {
  TZ_LANCZOS_BORDER_CALL(float, kInterleavedF32, true, pixelStride, channels);
}
void ResizeLanczosBorder_S16_3or4ch(TZ_LANCZOS_BORDER_3OR4CH_ARGS(int16_t)) {
  TZ_LANCZOS_BORDER_CALL(int16_t, kInterleavedS16, true, pixelStride, channels);
}
#undef TZ_LANCZOS_BORDER_CALL

}  // namespace TZ_BUILD_NS
