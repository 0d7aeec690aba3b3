// The plain Lagrange cubic entries (six-tap plain table slots 10-15): the
// orchestration of the six-tap table's Lagrange entries over passes that
// evaluate every sample in the scalar order (divided by 3) and store it in
// double, with the row's fraction passed by value. No alignment is needed.
#include "resize/alternative/plain/plain.h"

#if TZ_BUILD_IS(Base)

#include <cstddef>
#include <cstdint>

#include "resize/alternative/lagrange_eval.h"
#include "resize/alternative/plain/plain_rules.h"

namespace TZ_BUILD_NS {
namespace {

using namespace lagrange;

// One routine for all channel counts: tap is the distance in samples between neighbouring filter
// taps, n the number of channels computed. They differ for three channels in four-sample pixels,
// where tap is 4 and n is 3.
template <class T>
void RowPass(const T* src, int32_t width, int32_t tap, int n, const int32_t* colOfs,
             const float* xFrac, float* out) {
  // The fraction is indexed by pixel, so the channels of a pixel share it.
  for (int32_t x = 0; x < width; ++x)
    for (int c = 0; c < n; ++c) {
      // Column offsets count samples, not pixels or bytes, and point at the second of the four
      // taps. With tap 4, offset 20 and channel 1, the reads are samples 17, 21, 25 and 29. The
      // caller must therefore keep one pixel before and two after the offset readable.
      const T* p = src + colOfs[x] + c;
      // Output is packed at n values per pixel whatever the source stride, and stays in unrounded
      // float, so rounding to the sample type is left to the column pass. The index is widened
      // before multiplying to keep it out of 32-bit overflow.
      out[n * ptrdiff_t{x} + c] =
          RowScalar(arith::ToF32(p[-tap]), arith::ToF32(p[0]), arith::ToF32(p[tap]),
                    arith::ToF32(p[2 * tap]), xFrac[x]);
    }
}

// The meaning of n depends on the flag: samples when the output is contiguous, pixels when three
// of four are written.
template <bool kThreeOfFour, class T>
void ColumnPass(T* dst, int32_t n, float frac, const float* r0, const float* r1, const float* r2,
                const float* r3) {
  // One fraction holds for the whole destination row, so its weights are worked out once, ahead of
  // the loop.
  const ColWeights w(frac);
  for (int32_t x = 0; x < n; ++x) {
    if constexpr (kThreeOfFour) {
      for (int c = 0; c < 3; ++c) {
        // The ring is packed by three while the destination steps by four. Pixel 2 reads ring
        // values 6 to 8 and writes samples 8 to 10; sample 11 keeps what the destination held
        // before.
        const ptrdiff_t i = 3 * ptrdiff_t{x} + c;
        dst[4 * ptrdiff_t{x} + c] = StoreScalar<T>(ColScalar(r0[i], r1[i], r2[i], r3[i], w));
      }
    } else {
      // Channels need no handling here, because ring and destination have the same packing and a
      // sample depends on the same position in the four ring rows.
      dst[x] = StoreScalar<T>(ColScalar(r0[x], r1[x], r2[x], r3[x], w));
    }
  }
}

}  // namespace

// Generates five passes and two entries for a sample type. An entry gives alt::Interior the four
// ring rows and two callbacks, one that fills a ring row from a source row and one that blends the
// rows it is handed, in filter order, into destination row y. In the 3or4ch entry any channel
// count but 3 is treated as 4. Equal stride and channels select the contiguous pass over width x
// channels samples, 300 for 100 pixels of 3; otherwise the fourth sample is skipped. That product
// is taken unsigned because signed overflow would be undefined.
#define TZ_PLAIN_LAGRANGE(Tn, T)                                                                   \
  void ResizeLagrangePlainRowPass_##Tn##_1ch(const T* src, int32_t width, const int32_t* colOfs,   \
                                             const float* xFrac, float* out) {                     \
    RowPass(src, width, 1, 1, colOfs, xFrac, out);                                                 \
  }                                                                                                \
  void ResizeLagrangePlainRowPass_##Tn##_3ch(const T* src, int32_t width, int32_t pixelStride,     \
                                             const int32_t* colOfs, const float* xFrac,            \
                                             float* out) {                                         \
    RowPass(src, width, pixelStride, 3, colOfs, xFrac, out);                                       \
  }                                                                                                \
  void ResizeLagrangePlainRowPass_##Tn##_4ch(const T* src, int32_t width, const int32_t* colOfs,   \
                                             const float* xFrac, float* out) {                     \
    RowPass(src, width, 4, 4, colOfs, xFrac, out);                                                 \
  }                                                                                                \
  void ResizeLagrangePlainColumnPass_##Tn(T* dst, int32_t count, float frac, const float* r0,      \
                                          const float* r1, const float* r2, const float* r3) {     \
    ColumnPass<false>(dst, count, frac, r0, r1, r2, r3);                                           \
  }                                                                                                \
  void ResizeLagrangePlainColumnPass_##Tn##_3of4ch(T* dst, int32_t width, float frac,              \
                                                   const float* r0, const float* r1,               \
                                                   const float* r2, const float* r3) {             \
    ColumnPass<true>(dst, width, frac, r0, r1, r2, r3);                                            \
  }                                                                                                \
  void ResizeLagrangePlainInterior_##Tn##_1ch(                                                     \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac, const float* xFrac,        \
      float* ring0, float* ring1, float* ring2, float* ring3) {                                    \
    float* const rows[4] = {ring0, ring1, ring2, ring3};                                           \
    alt::Interior<4, ring::Advance::AtLeastSteps, T>(                                              \
        src, dst, srcStep, dstStep, width, height, rowOfs, rows,                                   \
        [&](const T* s, float* into) {                                                             \
          ResizeLagrangePlainRowPass_##Tn##_1ch(s, width, colOfs, xFrac, into);                    \
        },                                                                                         \
        [&](T* d, int32_t y, float* const* o) {                                                    \
          ResizeLagrangePlainColumnPass_##Tn(d, width, yFrac[y], o[0], o[1], o[2], o[3]);          \
        });                                                                                        \
  }                                                                                                \
  void ResizeLagrangePlainInterior_##Tn##_3or4ch(                                                  \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yFrac, const float* xFrac,        \
      float* ring0, float* ring1, float* ring2, float* ring3, int32_t pixelStride,                 \
      int32_t channels) {                                                                          \
    float* const rows[4] = {ring0, ring1, ring2, ring3};                                           \
    const int32_t count =                                                                          \
        static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(channels));      \
    alt::Interior<4, ring::Advance::AtLeastSteps, T>(                                              \
        src, dst, srcStep, dstStep, width, height, rowOfs, rows,                                   \
        [&](const T* s, float* into) {                                                             \
          if (channels == 3)                                                                       \
            ResizeLagrangePlainRowPass_##Tn##_3ch(s, width, pixelStride, colOfs, xFrac, into);     \
          else                                                                                     \
            ResizeLagrangePlainRowPass_##Tn##_4ch(s, width, colOfs, xFrac, into);                  \
        },                                                                                         \
        [&](T* d, int32_t y, float* const* o) {                                                    \
          if (pixelStride == channels)                                                             \
            ResizeLagrangePlainColumnPass_##Tn(d, count, yFrac[y], o[0], o[1], o[2], o[3]);        \
          else                                                                                     \
            ResizeLagrangePlainColumnPass_##Tn##_3of4ch(d, width, yFrac[y], o[0], o[1], o[2],      \
                                                        o[3]);                                     \
        });                                                                                        \
  }
// These three types must match the Lagrange rows of the member list and the pass declarations in
// plain.h; a type missing here leaves its declared functions without a definition.
TZ_PLAIN_LAGRANGE(U8, uint8_t)
TZ_PLAIN_LAGRANGE(U16, uint16_t)
TZ_PLAIN_LAGRANGE(F32, float)
#undef TZ_PLAIN_LAGRANGE

}  // namespace TZ_BUILD_NS

#endif
