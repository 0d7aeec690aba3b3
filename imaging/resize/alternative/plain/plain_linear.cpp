// The plain linear entries (linear plain table slots 0-17) and their passes:
// one destination pixel (row passes) or sample (column passes) per step.
// - 8-bit: (p0 x w0 + p1 x w1 + 128) >> 8 into 16-bit ring values, then
//   (r0 x (16384 - w) + r1 x w + 2^19) >> 20, unsigned, the low bits kept.
// - The second set's 16-bit entries: Q14 both ways, (a x u + b x v + 8192)
//   >> 14, the low 16 bits kept (arithmetic shift for signed samples).
// - Fractions: 16-bit rows p0 + (p1 - p0) x fx with the difference taken in
//   integers; float rows p0 + (p1 - p0) x fx; columns (r1 - r0) x w + r0,
//   or r0 x (1 - w) + r1 x w in the second set's f32 entries. No fusing:
//   the plain set is the baseline's alone.
#include "resize/alternative/plain/plain.h"

#if TZ_BUILD_IS(Base)

#include <cstddef>
#include <cstdint>

#include "resize/alternative/linear_alt.h"
#include "resize/alternative/q14.h"
#include "resize/alternative/plain/plain_rules.h"
#include "resize/nearest_linear/linear_interior.h"

namespace TZ_BUILD_NS {
namespace {

// Walks the pixels and leaves the arithmetic to the rule. The rule receives the whole weight array
// and the pixel index, because the layouts differ: the Q14 rules read a pair at 2x and 2x + 1, the
// fraction rules one value at x.
template <class Rule, class T, class W, class R>
void RowPass(const T* src, int32_t width, int32_t tap, int n, const int32_t* colOfs, const W* xW,
             R* out, Rule rule) {
  for (int32_t x = 0; x < width; ++x) {
    // The offset counts samples and points at the left tap. The right one lies tap samples further
    // on, so that pixel must be readable too, even where its weight is zero.
    const T* p = src + colOfs[x];
    // Reads step by tap but writes are packed by n. With tap 4, n 3 and offset 8, channel 1 of
    // pixel 2 blends samples 9 and 13 into out[7].
    for (int c = 0; c < n; ++c) out[n * ptrdiff_t{x} + c] = rule(p[c], p[tap + c], xW, x);
  }
}
// Contiguous (n = 1 value per step of i) or three of four (i over pixels).
template <bool kThreeOfFour, class Rule, class T, class R>
void ColumnPass(T* dst, int32_t n, const R* r0, const R* r1, Rule rule) {
  for (int32_t x = 0; x < n; ++x) {
    // Decided at compile time, so the contiguous loop carries no test. In the other branch the
    // fourth sample of a destination pixel is left as it was.
    if constexpr (kThreeOfFour) {
      for (int c = 0; c < 3; ++c)
        dst[4 * ptrdiff_t{x} + c] = rule(r0[3 * ptrdiff_t{x} + c], r1[3 * ptrdiff_t{x} + c]);
    } else {
      dst[x] = rule(r0[x], r1[x]);
    }
  }
}

// ---- rules -----------------------------------------------------------------------------

inline uint16_t RowU8(uint8_t p0, uint8_t p1, const uint16_t* xW, int32_t x) {
  // The weight pair adds up to 16384, so dropping 8 of its 14 fraction bits leaves 64 x the
  // sample. Samples 10 and 20 with weights 12288 and 4096 give 204800, plus 128, shifted to 800,
  // which is 12.5 x 64.
  const uint32_t s = uint32_t{p0} * xW[2 * x] + uint32_t{p1} * xW[2 * x + 1] + 128u;
  // The largest result, from two samples of 255, is 16320, so the cast to 16 bits loses nothing.
  return static_cast<uint16_t>(s >> 8);
}
// The second set's 16-bit rows: the Q14 blend with the column's pair.
template <class T>
inline T RowQ14(T p0, T p1, const T* xW, int32_t x) {
  // Samples and weights share the type T, so signed samples come with signed weights and the same
  // T settles which form of the blend is used.
  return q14::Blend(p0, p1, xW[2 * x], xW[2 * x + 1]);
}
// 16-bit samples against a fraction: the difference in 32-bit integers.
template <class T>
inline float RowFraction(T p0, T p1, const float* xW, int32_t x) {
  // Two 16-bit samples differ by at most 65535, which a float holds exactly, so the first rounding
  // happens in the product. Samples 100 and 300 at fraction 0.25 give 200, then 50, then 150.
  const float d = static_cast<float>(int32_t{p1} - int32_t{p0});
  const float m = d * xW[x];
  return static_cast<float>(p0) + m;
}
// The difference form treats non-finite samples differently from a two-weight blend: two equal
// infinities give NaN, as does an infinite right sample at fraction 0.
template <class R>
inline R RowFloat(R p0, R p1, const R* xW, int32_t x) {
  // Difference, product and sum are kept as separate steps, each rounded to R; merging them into a
  // fused operation would change the low bits of the result.
  const R d = p1 - p0;
  const R m = d * xW[x];
  return p0 + m;
}

// Column rule for the float rings, carrying the row's fraction with it. T is the destination
// sample and R the ring type, so the same arithmetic serves integer and floating output and the
// two differ in the final store.
template <class T, class R>
struct FloatColumn {
  // Share of the second ring row: 0 gives the first row for finite values, 1 moves all the way to
  // the second.
  R w;
  T operator()(R r0, R r1) const {
    const R d = r1 - r0;
    const R m = d * w;
    // The sum is formed in the ring type before the store sees it, so with float rings it has
    // already been rounded once to float.
    return plain::Store<T>(m + r0);
  }
};

// ---- one-sample-per-step orchestration --------------------------------------------

template <class T, class R, class RowFn, class ColFn>
void Linear(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
            int32_t height, const int32_t* rowOfs, void* row0, void* row1, RowFn row, ColFn col) {
  // The entries take untyped ring buffers because one signature covers all sample types. Both must
  // be aligned for R and hold width x channels values, the amount a row pass writes.
  R* const rows[2] = {static_cast<R*>(row0), static_cast<R*>(row1)};
  // The row callback goes through unchanged, while the column callback is wrapped to unpack the
  // two ring rows. It uses the order handed over by the orchestration, not row0 and row1 directly,
  // since either buffer may hold the upper row.
  alt::Interior<2, ring::Advance::PastStep, T>(
      src, dst, srcStep, dstStep, width, height, rowOfs, rows, row,
      [&](T* d, int32_t y, R* const* o) { col(d, y, o[0], o[1]); });
}

// One family of an entry: its sample, ring and weight types and its passes.
template <class T, class R, class XW, class YW, auto kRow1, auto kRow3, auto kRow4, auto kCol,
          auto kCol3of4>
struct Family {
  // wy converts a stored column weight into the type the column pass takes. It is a template
  // parameter because the Q14 families widen to 32 bits and the float families pass the value on.
  template <class Wy>
  static void One(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                  int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
                  const void* xWV, void* row0, void* row1, Wy wy) {
    // Nothing checks this cast: the weight arrays must really have the family's element types, for
    // example uint16_t pairs for U8 and single doubles for F64.
    const XW* xW = static_cast<const XW*>(xWV);
    const YW* yW = static_cast<const YW*>(yWV);
    Linear<T, R>(
        src, dst, srcStep, dstStep, width, height, rowOfs, row0, row1,
        [&](const T* s, R* into) { kRow1(s, width, colOfs, xW, into); },
        [&](T* d, int32_t y, const R* u, const R* l) { kCol(d, width, wy(yW[y]), u, l); });
  }
  // The multi-channel counterpart of One. Two choices are made per row rather than per pixel: the
  // channel count picks the row pass, and the relation of stride to channels picks the column
  // pass.
  template <class Wy>
  static void Many(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                   int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
                   const void* xWV, void* row0, void* row1, int32_t pixelStride, int32_t channels,
                   Wy wy) {
    const XW* xW = static_cast<const XW*>(xWV);
    const YW* yW = static_cast<const YW*>(yWV);
    // Multiplied as unsigned so that an oversized product wraps instead of being undefined
    // behaviour. It is the sample count for the contiguous pass; the three-of-four pass gets the
    // pixel width.
    const int32_t count =
        static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(channels));
    Linear<T, R>(
        src, dst, srcStep, dstStep, width, height, rowOfs, row0, row1,
        [&](const T* s, R* into) {
          // Any count other than 3 is taken as 4, and the four-channel pass ignores pixelStride
          // because it steps by 4 itself.
          if (channels == 3)
            kRow3(s, width, pixelStride, colOfs, xW, into);
          else
            kRow4(s, width, colOfs, xW, into);
        },
        [&](T* d, int32_t y, const R* u, const R* l) {
          // Equal values, 3 and 3 or 4 and 4, mean that the destination has no gaps and can be
          // treated as one run of samples. Three channels at stride 4 need the pass that skips the
          // fourth.
          if (pixelStride == channels)
            kCol(d, count, wy(yW[y]), u, l);
          else
            kCol3of4(d, width, wy(yW[y]), u, l);
        });
  }
};

// The column weight as the passes take it: Q14 entries widened by their
// own signedness, fractions as they are.
inline uint32_t Widen(uint16_t w) { return w; }
// Keeps the sign, so a negative weight stays negative in 32 bits. The overload is chosen by the
// type of the weight array's entries.
inline int32_t Widen(int16_t w) { return w; }
// Lets the float and double families go through the same entry macro as the Q14 ones, which need a
// real conversion.
template <class F>
inline F Same(F w) {
  return w;
}

}  // namespace

// ---- passes -----------------------------------------------------------------------------

#define TZ_PLAIN_ROWS(prefix, Tn, T, R, W, rule)                                            \
  void prefix##_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs, const W* xW, \
                           R* out) {                                                        \
    RowPass(src, width, 1, 1, colOfs, xW, out, rule);                                       \
  }                                                                                         \
  void prefix##_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,                \
                           const int32_t* colOfs, const W* xW, R* out) {                    \
    RowPass(src, width, pixelStride, 3, colOfs, xW, out, rule);                             \
  }                                                                                         \
  void prefix##_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs, const W* xW, \
                           R* out) {                                                        \
    RowPass(src, width, 4, 4, colOfs, xW, out, rule);                                       \
  }
// A rule that is a template must be named with its type, since the row pass deduces its Rule
// parameter from one particular function. The ring and weight types here have to agree with the
// declarations in plain.h, or the definitions become separate overloads.
TZ_PLAIN_ROWS(ResizeLinearPlainRowPass, U8, uint8_t, uint16_t, uint16_t, RowU8)
TZ_PLAIN_ROWS(ResizeLinearPlainRowPass, U16, uint16_t, float, float, RowFraction<uint16_t>)
TZ_PLAIN_ROWS(ResizeLinearPlainRowPass, S16, int16_t, float, float, RowFraction<int16_t>)
TZ_PLAIN_ROWS(ResizeLinearPlainRowPass, F64, double, double, double, RowFloat<double>)
TZ_PLAIN_ROWS(ResizeLinearAltPlainRowPass, S16, int16_t, int16_t, int16_t, RowQ14<int16_t>)
#undef TZ_PLAIN_ROWS

void ResizeLinearPlainRowPass_F32_1ch(const float* src, int32_t width, const int32_t* colOfs,
                                      const float* xW, float* out) {
  // Written out by hand because the macro would also produce three- and four-channel versions, and
  // the F32 families take the shared passes for those.
  RowPass(src, width, 1, 1, colOfs, xW, out, RowFloat<float>);
}
void ResizeLinearAltPlainRowPass_U16_1ch(const uint16_t* src, int32_t width, const int32_t* colOfs,
                                         const uint16_t* xW, uint16_t* out) {
  // Tap and channel count are both 1, so the two samples blended are direct neighbours.
  RowPass(src, width, 1, 1, colOfs, xW, out, RowQ14<uint16_t>);
}
void ResizeLinearAltPlainRowPass_U16_4ch(const uint16_t* src, int32_t width, const int32_t* colOfs,
                                         const uint16_t* xW, uint16_t* out) {
  // The three-channel U16 row of this set has no plain version; the U16Alt family names the shared
  // pass in its place.
  RowPass(src, width, 4, 4, colOfs, xW, out, RowQ14<uint16_t>);
}

// 8-bit column: unsigned, 16384 - w in 32 bits, the low 8 bits kept.
#define TZ_PLAIN_COLS(name, T, R, Wt, rule)                                   \
  void name(T* dst, int32_t count, Wt w, const R* r0, const R* r1) {          \
    ColumnPass<false>(dst, count, r0, r1, rule);                              \
  }                                                                           \
  void name##_3of4ch(T* dst, int32_t width, Wt w, const R* r0, const R* r1) { \
    ColumnPass<true>(dst, width, r0, r1, rule);                               \
  }
// The rule text is pasted into both generated functions, where w is a parameter, so a lambda here
// must capture that exact name. A rule with a comma inside angle brackets needs parentheses around
// it, as the FloatColumn ones have, or the preprocessor would split it into two arguments.
TZ_PLAIN_COLS(ResizeLinearPlainColumnPass_U8, uint8_t, uint16_t, uint32_t,
              [w](uint16_t a, uint16_t b) {
                // Ring values carry 6 fraction bits and the weights 14, hence the shift by 20 with
                // half of 2^20 added. Two ring values of 800, that is 12.5, give 13107200 +
                // 524288, which shifts to 13. At the top, 16320 gives 255 and the sum stays well
                // inside 32 bits.
                return static_cast<uint8_t>(
                    (uint32_t{a} * (16384u - w) + uint32_t{b} * w + 524288u) >> 20);
              })
TZ_PLAIN_COLS(ResizeLinearAltPlainColumnPass_U16, uint16_t, uint16_t, uint32_t,
              [w](uint16_t a, uint16_t b) {
                // The complement is taken in 32 bits and then narrowed to the sample type the
                // blend expects. For weights from 0 to 16384 it stays in that range, so the
                // narrowing drops nothing.
                return q14::Blend(a, b, static_cast<uint16_t>(16384u - w),
                                  static_cast<uint16_t>(w));
              })
TZ_PLAIN_COLS(ResizeLinearAltPlainColumnPass_S16, int16_t, int16_t, int32_t,
              [w](int16_t a, int16_t b) {
                // The signed complement fits 16 bits as long as w is at least -16383, where it
                // reaches 32767; a lower weight would not survive the cast.
                return q14::Blend(a, b, static_cast<int16_t>(16384 - w), static_cast<int16_t>(w));
              })
// The second set's f32 form: 1 - w first, then two products and one sum.
TZ_PLAIN_COLS(ResizeLinearAltPlainColumnPass_F32, float, float, float, [w](float a, float b) {
  // This form is not interchangeable with FloatColumn. For rows 1e8 and 1 at weight 1 it gives
  // exactly 1, whereas the difference form rounds 1 - 1e8 to -1e8 in float and ends at 0.
  const float w0 = 1.0f - w;
  const float p = a * w0;
  const float q = b * w;
  return p + q;
})
TZ_PLAIN_COLS(ResizeLinearPlainColumnPass_U16, uint16_t, float, float,
              (FloatColumn<uint16_t, float>{w}))
TZ_PLAIN_COLS(ResizeLinearPlainColumnPass_S16, int16_t, float, float,
              (FloatColumn<int16_t, float>{w}))
#undef TZ_PLAIN_COLS

void ResizeLinearPlainColumnPass_F32(float* dst, int32_t count, float w, const float* r0,
                                     const float* r1) {
  // Contiguous form alone: the F32Plain family takes the shared pass for three of four, so the
  // two-function macro is not used.
  ColumnPass<false>(dst, count, r0, r1, FloatColumn<float, float>{w});
}
void ResizeLinearPlainColumnPass_F64(double* dst, int32_t count, double w, const double* r0,
                                     const double* r1) {
  // Difference, product and sum all run in double, and the fraction arrives as double too, so no
  // step narrows to float.
  ColumnPass<false>(dst, count, r0, r1, FloatColumn<double, double>{w});
}

// ---- entries ------------------------------------------------------------------------------

namespace {
using U8Plain = Family<uint8_t, uint16_t, uint16_t, uint16_t, &ResizeLinearPlainRowPass_U8_1ch,
                       &ResizeLinearPlainRowPass_U8_3ch, &ResizeLinearPlainRowPass_U8_4ch,
                       &ResizeLinearPlainColumnPass_U8, &ResizeLinearPlainColumnPass_U8_3of4ch>;
using U16Alt =
    Family<uint16_t, uint16_t, uint16_t, uint16_t, &ResizeLinearAltPlainRowPass_U16_1ch,
           &ResizeLinearAltRowPass_U16_3ch, &ResizeLinearAltPlainRowPass_U16_4ch,
           &ResizeLinearAltPlainColumnPass_U16, &ResizeLinearAltPlainColumnPass_U16_3of4ch>;
using S16Alt =
    Family<int16_t, int16_t, int16_t, int16_t, &ResizeLinearAltPlainRowPass_S16_1ch,
           &ResizeLinearAltPlainRowPass_S16_3ch, &ResizeLinearAltPlainRowPass_S16_4ch,
           &ResizeLinearAltPlainColumnPass_S16, &ResizeLinearAltPlainColumnPass_S16_3of4ch>;
using F32Alt =
    Family<float, float, float, float, &ResizeLinearPlainRowPass_F32_1ch,
           &ResizeLinearRowPass_F32_3ch, &ResizeLinearRowPass_F32_4ch,
           &ResizeLinearAltPlainColumnPass_F32, &ResizeLinearAltPlainColumnPass_F32_3of4ch>;
using U16Plain = Family<uint16_t, float, float, float, &ResizeLinearPlainRowPass_U16_1ch,
                        &ResizeLinearPlainRowPass_U16_3ch, &ResizeLinearPlainRowPass_U16_4ch,
                        &ResizeLinearPlainColumnPass_U16, &ResizeLinearPlainColumnPass_U16_3of4ch>;
using S16Plain = Family<int16_t, float, float, float, &ResizeLinearPlainRowPass_S16_1ch,
                        &ResizeLinearPlainRowPass_S16_3ch, &ResizeLinearPlainRowPass_S16_4ch,
                        &ResizeLinearPlainColumnPass_S16, &ResizeLinearPlainColumnPass_S16_3of4ch>;
using F32Plain = Family<float, float, float, float, &ResizeLinearPlainRowPass_F32_1ch,
                        &ResizeLinearRowPass_F32_3ch, &ResizeLinearRowPass_F32_4ch,
                        &ResizeLinearPlainColumnPass_F32, &ResizeLinearColumnPass_F32_3of4ch>;
using F64Plain = Family<double, double, double, double, &ResizeLinearPlainRowPass_F64_1ch,
                        &ResizeLinearPlainRowPass_F64_3ch, &ResizeLinearPlainRowPass_F64_4ch,
                        &ResizeLinearPlainColumnPass_F64, &ResizeLinearColumnPass_F64_3of4ch>;
}  // namespace

// The 1ch entry leaves its last two parameters unnamed; they are there so that both layouts have
// the slot's one signature. The conversion is wrapped in a generic lambda because Widen is
// overloaded and Same is a template, and neither name can be deduced as an argument by itself.
// Weights for the rows come before those for the columns of the image, yW then xW, and as both are
// untyped a swap would go unnoticed by the compiler.
#define TZ_PLAIN_LINEAR_ENTRIES(name1, nameMany, F, widen)                                       \
  void name1(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,        \
             int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,       \
             const void* xW, void* row0, void* row1, int32_t, int32_t) {                         \
    F::One(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, row0, row1,        \
           [](auto w) { return widen(w); });                                                     \
  }                                                                                              \
  void nameMany(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,     \
                int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW,    \
                const void* xW, void* row0, void* row1, int32_t pixelStride, int32_t channels) { \
    F::Many(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, row0, row1,       \
            pixelStride, channels, [](auto w) { return widen(w); });                             \
  }
// The second set's 8-bit entries run exactly the passes of the plain ones.
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearAltPlainInterior_U8_1ch, ResizeLinearAltPlainInterior_U8_3or4ch,
                        U8Plain, Widen)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearAltPlainInterior_U16_1ch,
                        ResizeLinearAltPlainInterior_U16_3or4ch, U16Alt, Widen)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearAltPlainInterior_S16_1ch,
                        ResizeLinearAltPlainInterior_S16_3or4ch, S16Alt, Widen)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearAltPlainInterior_F32_1ch,
                        ResizeLinearAltPlainInterior_F32_3or4ch, F32Alt, Same)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearPlainInterior_U8_1ch, ResizeLinearPlainInterior_U8_3or4ch,
                        U8Plain, Widen)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearPlainInterior_U16_1ch, ResizeLinearPlainInterior_U16_3or4ch,
                        U16Plain, Same)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearPlainInterior_S16_1ch, ResizeLinearPlainInterior_S16_3or4ch,
                        S16Plain, Same)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearPlainInterior_F32_1ch, ResizeLinearPlainInterior_F32_3or4ch,
                        F32Plain, Same)
TZ_PLAIN_LINEAR_ENTRIES(ResizeLinearPlainInterior_F64_1ch, ResizeLinearPlainInterior_F64_3or4ch,
                        F64Plain, Same)
#undef TZ_PLAIN_LINEAR_ENTRIES

}  // namespace TZ_BUILD_NS

#endif
