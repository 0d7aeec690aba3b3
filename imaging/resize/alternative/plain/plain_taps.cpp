// The plain cubic (four-tap) and six-tap entries and their passes: each
// weighted sum taken left to right, one product added at a time, in f32
// (double for 64-bit float samples). Two orders differ from that: the
// 64-bit float one-channel row passes sum from the last tap down, and the
// 16-bit signed column passes start with the second ring row and add the
// first one last.
#include "resize/alternative/plain/plain.h"

#if TZ_BUILD_IS(Base)

#include <cstddef>
#include <cstdint>

#include "resize/alternative/lanczos_f64.h"
#include "resize/alternative/plain/plain_rules.h"
#include "resize/cubic/cubic.h"

namespace TZ_BUILD_NS {
namespace {

// N taps from -(N / 2 - 1), `tap` samples apart, n values per pixel.
template <int N, bool kReversed, class T, class R>
void RowPass(const T* src, int32_t width, int32_t tap, int n, const int32_t* colOfs, const R* xW,
             R* out) {
  // Four taps give -1, so the taps sit at -1, 0, 1, 2; six give -2, so -2 to 3. The source row
  // must be readable that many tap steps either side of each column offset, since nothing is
  // clamped here.
  constexpr int kFirst = -(N / 2 - 1);
  for (int32_t x = 0; x < width; ++x) {
    // Weights lie N to a destination pixel, and the channels of a pixel share them.
    const R* w = xW + N * ptrdiff_t{x};
    for (int c = 0; c < n; ++c) {
      // The offsets count samples, not pixels, because they are added unscaled. With four taps,
      // tap = 4, an offset of 8 and c = 1, p is src + 9 and the samples read are 5, 9, 13 and 17.
      const T* p = src + colOfs[x] + c;
      // Each sample is widened to R before it is multiplied, so no integer arithmetic takes place
      // in the sum.
      auto s = [&](int k) { return static_cast<R>(p[(kFirst + k) * ptrdiff_t{tap}]); };
      R acc;
      // Floating-point addition is not associative, so the direction is part of the result. For
      // products 1, 1e16, -1e16, 0 in double, the forward sum gives 0 and the reversed one 1.
      if constexpr (kReversed) {
        acc = s(N - 1) * w[N - 1];
        for (int k = N - 2; k >= 0; --k) acc = acc + s(k) * w[k];
      } else {
        // Starting from the first product instead of zero saves an addition and keeps a negative
        // zero when all the products are negative zeros.
        acc = s(0) * w[0];
        for (int k = 1; k < N; ++k) acc = acc + s(k) * w[k];
      }
      // Output is packed at n values per pixel whatever the source's pixel stride, so three
      // channels read from four-sample pixels take three ring values per pixel.
      out[n * ptrdiff_t{x} + c] = acc;
    }
  }
}

// Computes one destination sample from the values at index i in N ring rows; w[k] belongs to r[k],
// so the rows must arrive in tap order.
template <int N, class T, class R>
inline T ColumnValue(const R* w, const R* const* r, ptrdiff_t i) {
  R acc;
  // For 16-bit signed samples the order is 1, 2, 3, 0 with four taps and 1, 2, 3, 4, 5, 0 with
  // six. Rounding in the float sum depends on it, so folding this into the other branch can change
  // results.
  if constexpr (std::is_same_v<T, int16_t>) {
    acc = w[1] * r[1][i];
    for (int k = 2; k < N; ++k) acc = acc + w[k] * r[k][i];
    acc = acc + w[0] * r[0][i];
  } else {
    acc = w[0] * r[0][i];
    for (int k = 1; k < N; ++k) acc = acc + w[k] * r[k][i];
  }
  // Ring rows keep unrounded sums, so integer samples are rounded only here, after both
  // directions: 99.6 becomes 100.
  return plain::Store<T>(acc);
}
// The meaning of n depends on the form: samples in the packed one, pixels in the three-of-four
// one.
template <int N, bool kThreeOfFour, class T, class R>
void ColumnPass(T* dst, int32_t n, const R* w, const R* const* r) {
  for (int32_t x = 0; x < n; ++x) {
    if constexpr (kThreeOfFour) {
      // Source and destination advance differently: pixel 2 reads ring values 6, 7, 8 and writes
      // samples 8, 9, 10. Sample 11, the fourth of that pixel, is not written and keeps what it
      // held.
      for (int c = 0; c < 3; ++c)
        dst[4 * ptrdiff_t{x} + c] = ColumnValue<N, T>(w, r, 3 * ptrdiff_t{x} + c);
    } else {
      dst[x] = ColumnValue<N, T>(w, r, x);
    }
  }
}

}  // namespace

// ---- cubic passes ------------------------------------------------------------------------

#define TZ_PLAIN_CUBIC_PASSES(Tn, T, R)                                                       \
  void ResizeCubicPlainRowPass_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs, \
                                          const R* xW, R* out) {                              \
    RowPass<4, std::is_same_v<T, double>>(src, width, 1, 1, colOfs, xW, out);                 \
  }                                                                                           \
  void ResizeCubicPlainRowPass_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,   \
                                          const int32_t* colOfs, const R* xW, R* out) {       \
    RowPass<4, false>(src, width, pixelStride, 3, colOfs, xW, out);                           \
  }                                                                                           \
  void ResizeCubicPlainRowPass_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs, \
                                          const R* xW, R* out) {                              \
    RowPass<4, false>(src, width, 4, 4, colOfs, xW, out);                                     \
  }                                                                                           \
  void ResizeCubicPlainColumnPass_##Tn(T* dst, int32_t count, const R* w, const R* r0,        \
                                       const R* r1, const R* r2, const R* r3) {               \
    const R* const r[4] = {r0, r1, r2, r3};                                                   \
    ColumnPass<4, false>(dst, count, w, r);                                                   \
  }
// Takes a width in pixels where the packed pass above takes a sample count. It is a macro of its
// own so that it can be expanded over a different list of types.
#define TZ_PLAIN_CUBIC_3OF4(Tn, T, R)                                                           \
  void ResizeCubicPlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, const R* w, const R* r0, \
                                                const R* r1, const R* r2, const R* r3) {        \
    const R* const r[4] = {r0, r1, r2, r3};                                                     \
    ColumnPass<4, true>(dst, width, w, r);                                                      \
  }

// ---- six-tap passes ------------------------------------------------------------------------

#define TZ_PLAIN_SIX_PASSES(Tn, T, R)                                                         \
  void ResizeLanczosPlainRowPass_##Tn##_1ch(const T* src, const int32_t* colOfs, const R* xW, \
                                            R* out, int32_t width) {                          \
    RowPass<6, std::is_same_v<T, double>>(src, width, 1, 1, colOfs, xW, out);                 \
  }                                                                                           \
  void ResizeLanczosPlainRowPass_##Tn##_3ch(const T* src, int32_t pixelStride,                \
                                            const int32_t* colOfs, const R* xW, R* out,       \
                                            int32_t width) {                                  \
    RowPass<6, false>(src, width, pixelStride, 3, colOfs, xW, out);                           \
  }                                                                                           \
  void ResizeLanczosPlainRowPass_##Tn##_4ch(const T* src, const int32_t* colOfs, const R* xW, \
                                            R* out, int32_t width) {                          \
    RowPass<6, false>(src, width, 4, 4, colOfs, xW, out);                                     \
  }                                                                                           \
  void ResizeLanczosPlainColumnPass_##Tn(T* dst, int32_t count, const R* w, const R* r0,      \
                                         const R* r1, const R* r2, const R* r3, const R* r4,  \
                                         const R* r5) {                                       \
    const R* const r[6] = {r0, r1, r2, r3, r4, r5};                                           \
    ColumnPass<6, false>(dst, count, w, r);                                                   \
  }
// The six-tap counterpart: w must hold six weights, in the same order as r0 to r5.
#define TZ_PLAIN_SIX_3OF4(Tn, T, R)                                                               \
  void ResizeLanczosPlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, const R* w, const R* r0, \
                                                  const R* r1, const R* r2, const R* r3,          \
                                                  const R* r4, const R* r5) {                     \
    const R* const r[6] = {r0, r1, r2, r3, r4, r5};                                               \
    ColumnPass<6, true>(dst, width, w, r);                                                        \
  }

// Defines the row and column passes for each listed type; the entries further down take their
// addresses as template arguments.
TZ_PLAIN_TAP_TYPES(TZ_PLAIN_CUBIC_PASSES)
TZ_PLAIN_TAP_TYPES_3OF4(TZ_PLAIN_CUBIC_3OF4)
TZ_PLAIN_TAP_TYPES(TZ_PLAIN_SIX_PASSES)
TZ_PLAIN_TAP_TYPES_3OF4(TZ_PLAIN_SIX_3OF4)

// ---- entries ---------------------------------------------------------------------------------

namespace {

// Ring and weight buffers travel as void pointers and are cast to this type, so it must agree with
// the R the passes were defined with. Float holds 8-bit and 16-bit samples exactly; double samples
// keep their own precision.
template <class T>
using RingOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

// Cubic: a ring of four, refilled like the cubic table's entries.
template <class T, auto kRow1, auto kRow3, auto kRow4, auto kCol, auto kCol3of4>
struct Cubic {
  using R = RingOf<T>;
  // Chooses the passes and leaves the walk over rows to alt::Interior. When one is set,
  // pixelStride and channels are not used to choose or size anything, and the one-channel entries
  // pass 0 for both.
  static void Run(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                  int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
                  const void* xWV, void* q0, void* q1, void* q2, void* q3, int32_t pixelStride,
                  int32_t channels, bool one) {
    const R* xW = static_cast<const R*>(xWV);
    const R* yW = static_cast<const R*>(yWV);
    // The caller provides the ring memory. Each row needs room for at least count values of R, as
    // the row pass writes width times channels of them.
    R* const rows[4] = {static_cast<R*>(q0), static_cast<R*>(q1), static_cast<R*>(q2),
                        static_cast<R*>(q3)};
    // Samples in one packed row: 640 pixels of 3 channels give 1920. One channel takes the width
    // directly, since channels is 0 there and the product would be 0. Multiplying as unsigned
    // makes an overflow wrap instead of being undefined.
    const int32_t count =
        one ? width
            : static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(channels));
    // The first callback turns a source row into a ring row, the second blends four ring rows into
    // a destination row. The 4 here must match the tap count of the passes.
    alt::Interior<4, ring::Advance::AtLeastSteps, T>(
        src, dst, srcStep, dstStep, width, height, rowOfs, rows,
        [&](const T* s, R* into) {
          // Any channel count other than 3 is treated as 4. That pass fixes its stride at four
          // samples, which is why pixelStride goes only to the three-channel one.
          if (one)
            kRow1(s, width, colOfs, xW, into);
          else if (channels == 3)
            kRow3(s, width, pixelStride, colOfs, xW, into);
          else
            kRow4(s, width, colOfs, xW, into);
        },
        [&](T* d, int32_t y, R* const* o) {
          // Four weights per destination row, so row 10 uses weights 40 to 43. The index is
          // widened before use as an offset.
          const R* w = yW + 4 * ptrdiff_t{y};
          // When pixels have no spare sample, the row is one run of count values. The other branch
          // always steps four samples per pixel and writes three, so it suits only three channels
          // in a stride of four.
          if (one || pixelStride == channels)
            kCol(d, count, w, o[0], o[1], o[2], o[3]);
          else
            kCol3of4(d, width, w, o[0], o[1], o[2], o[3]);
        });
  }
};

// Six-tap: a ring of six, refilled like the six-tap table's entries.
template <class T, auto kRow1, auto kRow3, auto kRow4, auto kCol, auto kCol3of4>
struct Six {
  using R = RingOf<T>;
  // The ring comes as a reference to an array of six, so the compiler rejects an array of another
  // length. Otherwise the flow is that of the cubic Run, with six taps.
  static void Run(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                  int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
                  const void* xWV, void* const (&q)[6], int32_t pixelStride, int32_t channels,
                  bool one) {
    const R* xW = static_cast<const R*>(xWV);
    const R* yW = static_cast<const R*>(yWV);
    // The order given here is the order of the buffers handed to the walk; each must hold count
    // values of R.
    R* const rows[6] = {static_cast<R*>(q[0]), static_cast<R*>(q[1]), static_cast<R*>(q[2]),
                        static_cast<R*>(q[3]), static_cast<R*>(q[4]), static_cast<R*>(q[5])};
    // As in the cubic case, but used with six rows: 5 pixels of 4 channels give 20 samples.
    const int32_t count =
        one ? width
            : static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(channels));
    alt::Interior<6, ring::Advance::AtLeastSteps, T>(
        src, dst, srcStep, dstStep, width, height, rowOfs, rows,
        [&](const T* s, R* into) {
          // These row passes take the width last, unlike the cubic ones. In the three-channel call
          // the stride and the width are both int32_t, so swapping them would still compile.
          if (one)
            kRow1(s, colOfs, xW, into, width);
          else if (channels == 3)
            kRow3(s, pixelStride, colOfs, xW, into, width);
          else
            kRow4(s, colOfs, xW, into, width);
        },
        [&](T* d, int32_t y, R* const* o) {
          // Six weights per destination row: row 10 uses weights 60 to 65.
          const R* w = yW + 6 * ptrdiff_t{y};
          // The packed pass gets a sample count and the three-of-four pass a pixel count;
          // exchanging them would process the wrong length of row.
          if (one || pixelStride == channels)
            kCol(d, count, w, o[0], o[1], o[2], o[3], o[4], o[5]);
          else
            kCol3of4(d, width, w, o[0], o[1], o[2], o[3], o[4], o[5]);
        });
  }
};

}  // namespace

// Builds the two entries of a type over one shared Run. The three-of-four pass is a parameter
// because its name can't be formed from Tn for every type. The one-channel entry ignores its
// stride and channel arguments and passes zeros with one set.
#define TZ_PLAIN_CUBIC_ENTRIES(Tn, T, Col3of4)                                                \
  using Cubic##Tn =                                                                           \
      Cubic<T, &ResizeCubicPlainRowPass_##Tn##_1ch, &ResizeCubicPlainRowPass_##Tn##_3ch,      \
            &ResizeCubicPlainRowPass_##Tn##_4ch, &ResizeCubicPlainColumnPass_##Tn, &Col3of4>; \
  void ResizeCubicPlainInterior_##Tn##_1ch(TZ_CUBIC_INTERIOR_ARGS) {                          \
    (void)pixelStride, (void)channels;                                                        \
    Cubic##Tn::Run(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0,  \
                   ring1, ring2, ring3, 0, 0, true);                                          \
  }                                                                                           \
  void ResizeCubicPlainInterior_##Tn##_3or4ch(TZ_CUBIC_INTERIOR_ARGS) {                       \
    Cubic##Tn::Run(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0,  \
                   ring1, ring2, ring3, pixelStride, channels, false);                        \
  }
// The 64-bit float line names ResizeCubicColumnPass_F64_3of4ch, without Plain, where the other
// types use the passes expanded above; the six-tap list does likewise. A change to ColumnPass
// therefore does not reach that layout through these macros.
TZ_PLAIN_CUBIC_ENTRIES(U8, uint8_t, ResizeCubicPlainColumnPass_U8_3of4ch)
TZ_PLAIN_CUBIC_ENTRIES(U16, uint16_t, ResizeCubicPlainColumnPass_U16_3of4ch)
TZ_PLAIN_CUBIC_ENTRIES(F32, float, ResizeCubicPlainColumnPass_F32_3of4ch)
TZ_PLAIN_CUBIC_ENTRIES(S16, int16_t, ResizeCubicPlainColumnPass_S16_3of4ch)
TZ_PLAIN_CUBIC_ENTRIES(F64, double, ResizeCubicColumnPass_F64_3of4ch)
#undef TZ_PLAIN_CUBIC_ENTRIES

#define TZ_PLAIN_SIX_ENTRIES(Tn, T, Col3of4)                                                       \
  using Six##Tn =                                                                                  \
      Six<T, &ResizeLanczosPlainRowPass_##Tn##_1ch, &ResizeLanczosPlainRowPass_##Tn##_3ch,         \
          &ResizeLanczosPlainRowPass_##Tn##_4ch, &ResizeLanczosPlainColumnPass_##Tn, &Col3of4>;    \
  void ResizeLanczosPlainInterior_##Tn##_1ch(                                                      \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const void* yW, const void* xW, void* r0,      \
      void* r1, void* r2, void* r3, void* r4, void* r5, int32_t, int32_t) {                        \
    void* const q[6] = {r0, r1, r2, r3, r4, r5};                                                   \
    Six##Tn::Run(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, q, 0, 0,       \
                 true);                                                                            \
  }                                                                                                \
  void ResizeLanczosPlainInterior_##Tn##_3or4ch(                                                   \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const void* yW, const void* xW, void* r0,      \
      void* r1, void* r2, void* r3, void* r4, void* r5, int32_t pixelStride, int32_t channels) {   \
    void* const q[6] = {r0, r1, r2, r3, r4, r5};                                                   \
    Six##Tn::Run(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, q,             \
                 pixelStride, channels, false);                                                    \
  }
TZ_PLAIN_SIX_ENTRIES(U8, uint8_t, ResizeLanczosPlainColumnPass_U8_3of4ch)
TZ_PLAIN_SIX_ENTRIES(U16, uint16_t, ResizeLanczosPlainColumnPass_U16_3of4ch)
TZ_PLAIN_SIX_ENTRIES(F32, float, ResizeLanczosPlainColumnPass_F32_3of4ch)
TZ_PLAIN_SIX_ENTRIES(S16, int16_t, ResizeLanczosPlainColumnPass_S16_3of4ch)
TZ_PLAIN_SIX_ENTRIES(F64, double, ResizeLanczosColumnPass_F64_3of4ch)
#undef TZ_PLAIN_SIX_ENTRIES

}  // namespace TZ_BUILD_NS

#endif
