// Edge-replicating six-tap kernels and their row passes.
//
// Row pass: the columns are walked zone by zone, each zone taking the run
// of columns whose centre has its value: at the left L0 and L1 (leftAvail
// 0, centres 0 and 1) or L1' (leftAvail 1, centre 0), then the interior run
// (centres below rightBound - 3, handed to the six-tap interior row pass
// in one call), then R3, R2 and R1 (centres rightBound - 3, - 2, - 1). In an
// edge zone the weights of the taps outside the row are added, in tap
// order, to the edge pixel's own weight, and that sum multiplies the edge
// pixel: value = F x e + T, T the other products summed in the order each
// zone states (the AVX2 build fuses, with its own grouping).
//
// Kernel: the ring of six filtered rows (replicate_ring.h), primed from the
// first centre row with copies of the edge rows (an empty region reads
// nothing, not even the first centre row), refilled as the centre
// moves on: in step-one mode one row per advancing destination row, else
// every row the advance brings in. Every row it filters is clamped to the
// image: above the first centre row by topAvail, below by bottomBound, so
// a row outside the source is the nearest source row.
#include "resize/alternative/replicate.h"

#include "resize/alternative/plain/plain.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/checked_copy.h"
#include "resize/alternative/replicate_ring.h"
#include "resize/front/resize_tables.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
using arith::ToF32;

enum class Zone { L0, L1, R3, R2, R1 };  // L1 also stands for L1' (same formula)

// One edge column's value for one sample; p(k) is the sample of the pixel
// k from the centre, w the column's six weights.
template <class P>
inline float EdgeValue(Zone zone, bool leftNone, const P& p, const float* w) {
  if constexpr (kHasFma) {
    switch (zone) {
      case Zone::L0:
        return Fma((w[0] + w[1]) + w[2], p(0), Fma(p(3), w[5], Fma(p(1), w[3], p(2) * w[4])));
      case Zone::L1: {
        const float e = p(-1);
        return Fma(e, w[0], Fma(p(1), w[3], p(2) * w[4])) +
               Fma(e, w[1], Fma(p(0), w[2], p(3) * w[5]));
      }
      case Zone::R3: {
        const float e = p(2);
        if (leftNone)
          return Fma(e, w[4], Fma(p(-2), w[0], p(-1) * w[1])) +
                 Fma(e, w[5], Fma(p(1), w[3], p(0) * w[2]));
        return Fma(e, w[4], Fma(p(-1), w[1], p(0) * w[2])) +
               Fma(e, w[5], Fma(p(-2), w[0], p(1) * w[3]));
      }
      case Zone::R2: {
        const float f = (w[3] + w[4]) + w[5];
        if (leftNone) return Fma(f, p(1), Fma(p(-1), w[1], Fma(p(0), w[2], p(-2) * w[0])));
        return Fma(f, p(1), Fma(p(0), w[2], Fma(p(-2), w[0], p(-1) * w[1])));
      }
      case Zone::R1:
        return Fma(((w[2] + w[3]) + w[4]) + w[5], p(0), Fma(p(-2), w[0], p(-1) * w[1]));
    }
    return 0.0f;
  } else {
    switch (zone) {
      case Zone::L0: {
        const float f = (w[0] + w[1]) + w[2];
        const float t = (p(1) * w[3] + p(2) * w[4]) + p(3) * w[5];
        return f * p(0) + t;
      }
      case Zone::L1: {
        const float f = w[0] + w[1];
        const float t = ((p(0) * w[2] + p(1) * w[3]) + p(2) * w[4]) + p(3) * w[5];
        return f * p(-1) + t;
      }
      case Zone::R3: {
        const float f = w[4] + w[5];
        const float t = leftNone ? ((p(1) * w[3] + p(-2) * w[0]) + p(-1) * w[1]) + p(0) * w[2]
                                 : ((p(-2) * w[0] + p(-1) * w[1]) + p(0) * w[2]) + p(1) * w[3];
        return f * p(2) + t;
      }
      case Zone::R2: {
        const float f = (w[3] + w[4]) + w[5];
        const float t = leftNone ? (p(0) * w[2] + p(-2) * w[0]) + p(-1) * w[1]
                                 : (p(-2) * w[0] + p(-1) * w[1]) + p(0) * w[2];
        return f * p(1) + t;
      }
      case Zone::R1: {
        const float f = ((w[2] + w[3]) + w[4]) + w[5];
        const float t = p(-2) * w[0] + p(-1) * w[1];
        return f * p(0) + t;
      }
    }
    return 0.0f;
  }
}

// The taps each zone reads, from its centre.
constexpr int FirstTap(Zone z) { return z == Zone::L0 ? 0 : z == Zone::L1 ? -1 : -2; }
constexpr int LastTap(Zone z) {
  return z == Zone::R1 ? 0 : z == Zone::R2 ? 1 : z == Zone::R3 ? 2 : 3;
}

// The walk over one row: n samples per pixel, pixels S samples apart;
// interior(x0, m) filters the interior run of m columns from x0.
//
// Whatever the entries, nothing outside pixels -L .. rightBound - 1 is
// read: a zone whose taps a row too narrow cannot hold takes no column, and
// the interior run also ends at a column whose six taps leave those pixels
// (an entry below 2 - L or above rightBound - 4 pixels, which on the pixel
// grid and after the left zones only a decreasing entry can be). Within the
// callers' guarantees neither ever applies.
template <int n, class T, class Interior>
void RowPass(const T* srcRow, int32_t S, const int32_t* colOfs, const float* xW, float* ringRow,
             int32_t width, int32_t leftAvail, int32_t rightBound, Interior interior) {
  int32_t x = 0;
  const bool leftNone = leftAvail == 0;
  const int64_t left = leftAvail == 0 || leftAvail == 1 ? leftAvail : 2;
  const int64_t last = int64_t{rightBound} - 1;
  auto zone = [&](Zone z, int32_t centre) {
    if (centre + FirstTap(z) < -left || centre + LastTap(z) > last) return;
    const int32_t value = centre * S;  // the 32-bit product
    for (; x < width && colOfs[x] == value; ++x) {
      const float* w = xW + 6 * ptrdiff_t{x};
      for (int s = 0; s < n; ++s) {
        const T* q = srcRow + ptrdiff_t{value} + s;
        const auto p = [&](int k) { return ToF32(q[ptrdiff_t{k} * S]); };
        ringRow[n * ptrdiff_t{x} + s] = EdgeValue(z, leftNone, p, w);
      }
    }
  };
  if (leftAvail == 0) {
    zone(Zone::L0, 0);
    zone(Zone::L1, 1);
  } else if (leftAvail == 1) {
    zone(Zone::L1, 0);  // L1': the edge pixel is pixel -1
  }
  const int32_t interiorEnd = (rightBound - 3) * S;
  const int64_t lowest = (2 - left) * S, highest = (last - 3) * S;
  const int32_t x0 = x;
  while (x < width && colOfs[x] < interiorEnd && colOfs[x] >= lowest && colOfs[x] <= highest) ++x;
  if (x > x0) interior(x0, x - x0);
  zone(Zone::R3, rightBound - 3);
  zone(Zone::R2, rightBound - 2);
  zone(Zone::R1, rightBound - 1);
}

// The f32 one-channel interior columns that the AVX builds compute in the
// pass itself.
inline float InteriorF32(const float* q, const float* w) {
  if constexpr (kHasFma)
    return Fma(w[1], q[-1], Fma(w[2], q[0], w[4] * q[2])) +
           Fma(w[0], q[-2], Fma(w[3], q[1], w[5] * q[3]));
  return ((((w[0] * q[-2] + w[1] * q[-1]) + w[2] * q[0]) + w[3] * q[1]) + w[4] * q[2]) +
         w[5] * q[3];
}

// One sample type's passes: the pass set, or with Plain the baseline's
// plain set (its own row passes and the plain six-tap column passes).
template <class T, bool kPlain>
struct Passes;
#define TZ_REPLICATE_PASSES(Plain, kPlain, Tn, T)                                     \
  template <>                                                                         \
  struct Passes<T, kPlain> {                                                          \
    static constexpr auto kRow1 = &ResizeLanczosReplicate##Plain##RowPass_##Tn##_1ch; \
    static constexpr auto kRow3 = &ResizeLanczosReplicate##Plain##RowPass_##Tn##_3ch; \
    static constexpr auto kRow4 = &ResizeLanczosReplicate##Plain##RowPass_##Tn##_4ch; \
    static constexpr auto kCol = &ResizeLanczos##Plain##ColumnPass_##Tn;              \
    static constexpr auto kCol3of4 = &ResizeLanczos##Plain##ColumnPass_##Tn##_3of4ch; \
  };
TZ_REPLICATE_PASSES(, false, U8, uint8_t)
TZ_REPLICATE_PASSES(, false, U16, uint16_t)
TZ_REPLICATE_PASSES(, false, F32, float)

// The kernel of every layout. channels 1 stands for the one-channel
// kernels; otherwise the row pass follows channels (3, else four-sample
// pixels) and the column pass whether the pixels are contiguous.
template <class P, class T>
void Replicate(const void* srcV, void* dstV, int32_t srcStep, int32_t dstStep, int32_t width,
               int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const float* yW,
               const float* xW, float* const (&rows)[6], int32_t leftAvail, int32_t topAvail,
               int32_t rightBound, int32_t bottomBound, int32_t stepOne, int32_t pixelStride,
               int32_t channels) {
  if (width < 1 || height < 1) return;  // an empty region touches nothing
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  const int32_t values = channels == 1 ? 1 : (channels == 3 ? 3 : 4);
  const int32_t count =
      static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(values));
  replicate::Ring(
      srcStep, height, rowOfs, rows, topAvail, bottomBound, stepOne,
      [&](int64_t ofs, float* into) {
        const T* r = src + static_cast<ptrdiff_t>(ofs);
        if (channels == 1)
          P::kRow1(r, colOfs, xW, into, width, leftAvail, rightBound);
        else if (channels == 3)
          P::kRow3(r, pixelStride, colOfs, xW, into, width, leftAvail, rightBound);
        else
          P::kRow4(r, colOfs, xW, into, width, leftAvail, rightBound);
      },
      [&](const float* from, float* to) { static_cast<void>(CheckedCopy32(from, to, count)); },
      [&](int32_t y, float* const(&o)[6]) {
        T* d = dst + static_cast<ptrdiff_t>(y) * dstStep;
        const float* w = yW + 6 * ptrdiff_t{y};
        if (channels == 1 || pixelStride == channels)
          P::kCol(d, static_cast<uint32_t>(count), w, o[0], o[1], o[2], o[3], o[4], o[5]);
        else
          P::kCol3of4(d, static_cast<uint32_t>(width), w, o[0], o[1], o[2], o[3], o[4], o[5]);
      });
}

}  // namespace

// ---- row passes ----------------------------------------------------------------------

#define TZ_REPLICATE_ROW_PASSES(Tn, T)                                                            \
  void ResizeLanczosReplicateRowPass_##Tn##_3ch(                                                  \
      const T* srcRow, int32_t pixelStride, const int32_t* colOfs, const float* xW,               \
      float* ringRow, int32_t width, int32_t leftAvail, int32_t rightBound) {                     \
    RowPass<3>(srcRow, pixelStride, colOfs, xW, ringRow, width, leftAvail, rightBound,            \
               [&](int32_t x0, int32_t m) {                                                       \
                 ResizeLanczosRowPass_##Tn##_3ch(srcRow, pixelStride, colOfs + x0,                \
                                                 xW + 6 * ptrdiff_t{x0},                          \
                                                 ringRow + 3 * ptrdiff_t{x0}, m);                 \
               });                                                                                \
  }                                                                                               \
  void ResizeLanczosReplicateRowPass_##Tn##_4ch(const T* srcRow, const int32_t* colOfs,           \
                                                const float* xW, float* ringRow, int32_t width,   \
                                                int32_t leftAvail, int32_t rightBound) {          \
    RowPass<4>(srcRow, 4, colOfs, xW, ringRow, width, leftAvail, rightBound,                      \
               [&](int32_t x0, int32_t m) {                                                       \
                 ResizeLanczosRowPass_##Tn##_4ch(srcRow, colOfs + x0, xW + 6 * ptrdiff_t{x0},     \
                                                 ringRow + 4 * ptrdiff_t{x0}, m);                 \
               });                                                                                \
  }                                                                                               \
  void ResizeLanczosReplicateRowPass_##Tn##_1ch(const T* srcRow, const int32_t* colOfs,           \
                                                const float* xW, float* ringRow, int32_t width,   \
                                                int32_t leftAvail, int32_t rightBound) {          \
    RowPass<1>(srcRow, 1, colOfs, xW, ringRow, width, leftAvail, rightBound,                      \
               [&](int32_t x0, int32_t m) {                                                       \
                 if constexpr (std::is_same_v<T, float> && kHasAvx) {                             \
                   /* The AVX builds filter f32 interior columns here. */                         \
                   for (int32_t x = x0; x < x0 + m; ++x)                                          \
                     ringRow[x] = InteriorF32(reinterpret_cast<const float*>(srcRow) + colOfs[x], \
                                              xW + 6 * ptrdiff_t{x});                             \
                 } else {                                                                         \
                   ResizeLanczosRowPass_##Tn##_1ch(srcRow, colOfs + x0, xW + 6 * ptrdiff_t{x0},   \
                                                   ringRow + x0, m);                              \
                 }                                                                                \
               });                                                                                \
  }
TZ_REPLICATE_ROW_PASSES(U8, uint8_t)
TZ_REPLICATE_ROW_PASSES(U16, uint16_t)
TZ_REPLICATE_ROW_PASSES(F32, float)
#undef TZ_REPLICATE_ROW_PASSES

// ---- the kernels of slots 16-21 ------------------------------------------------------------

// The two kernels of a sample type over its pass set.
#define TZ_REPLICATE_KERNELS(Plain, kPlain, Tn, T)                                                 \
  void ResizeLanczosReplicate##Plain##_##Tn##_1ch(                                                 \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yW, const float* xW,              \
      float* ring0, float* ring1, float* ring2, float* ring3, float* ring4, float* ring5,          \
      int32_t leftAvail, int32_t topAvail, int32_t rightBound, int32_t bottomBound,                \
      int32_t stepOne) {                                                                           \
    float* const rows[6] = {ring0, ring1, ring2, ring3, ring4, ring5};                             \
    Replicate<Passes<T, kPlain>, T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, \
                                    xW, rows, leftAvail, topAvail, rightBound, bottomBound,        \
                                    stepOne, 1, 1);                                                \
  }                                                                                                \
  void ResizeLanczosReplicate##Plain##_##Tn##_3or4ch(                                              \
      const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      const int32_t* rowOfs, const int32_t* colOfs, const float* yW, const float* xW,              \
      float* ring0, float* ring1, float* ring2, float* ring3, float* ring4, float* ring5,          \
      int32_t leftAvail, int32_t topAvail, int32_t rightBound, int32_t bottomBound,                \
      int32_t stepOne, int32_t pixelStride, int32_t channels) {                                    \
    float* const rows[6] = {ring0, ring1, ring2, ring3, ring4, ring5};                             \
    Replicate<Passes<T, kPlain>, T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, \
                                    xW, rows, leftAvail, topAvail, rightBound, bottomBound,        \
                                    stepOne, pixelStride, channels == 3 ? 3 : 4);                  \
  }
TZ_REPLICATE_KERNELS(, false, U8, uint8_t)
TZ_REPLICATE_KERNELS(, false, U16, uint16_t)
TZ_REPLICATE_KERNELS(, false, F32, float)

#if TZ_BUILD_IS(Base)
// ---- the baseline's plain set (six-tap plain table slots 16-21) ------------------------
//
// The same walk, ring and clamping; the interior run is summed plainly
// from the leftmost tap to the rightmost, and the destination rows come
// from the plain six-tap column passes.

namespace {
template <int n, class T>
void PlainRow(const T* srcRow, int32_t S, const int32_t* colOfs, const float* xW, float* ringRow,
              int32_t width, int32_t leftAvail, int32_t rightBound) {
  RowPass<n>(srcRow, S, colOfs, xW, ringRow, width, leftAvail, rightBound,
             [&](int32_t x0, int32_t m) {
               for (int32_t x = x0; x < x0 + m; ++x) {
                 const float* w = xW + 6 * ptrdiff_t{x};
                 for (int s = 0; s < n; ++s) {
                   const T* q = srcRow + colOfs[x] + s;
                   float acc = ToF32(q[-2 * ptrdiff_t{S}]) * w[0];
                   for (int k = 1; k < 6; ++k) acc = acc + ToF32(q[(k - 2) * ptrdiff_t{S}]) * w[k];
                   ringRow[n * ptrdiff_t{x} + s] = acc;
                 }
               }
             });
}
TZ_REPLICATE_PASSES(Plain, true, U8, uint8_t)
TZ_REPLICATE_PASSES(Plain, true, U16, uint16_t)
TZ_REPLICATE_PASSES(Plain, true, F32, float)
}  // namespace

#define TZ_REPLICATE_PLAIN(Tn, T)                                                               \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_1ch(                                           \
      const T* src, const int32_t* colOfs, const float* xW, float* dstRow, int32_t width,       \
      int32_t leftAvail, int32_t rightBound) {                                                  \
    PlainRow<1>(src, 1, colOfs, xW, dstRow, width, leftAvail, rightBound);                      \
  }                                                                                             \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_3ch(                                           \
      const T* src, int32_t pixelStride, const int32_t* colOfs, const float* xW, float* dstRow, \
      int32_t width, int32_t leftAvail, int32_t rightBound) {                                   \
    PlainRow<3>(src, pixelStride, colOfs, xW, dstRow, width, leftAvail, rightBound);            \
  }                                                                                             \
  void ResizeLanczosReplicatePlainRowPass_##Tn##_4ch(                                           \
      const T* src, const int32_t* colOfs, const float* xW, float* dstRow, int32_t width,       \
      int32_t leftAvail, int32_t rightBound) {                                                  \
    PlainRow<4>(src, 4, colOfs, xW, dstRow, width, leftAvail, rightBound);                      \
  }                                                                                             \
  TZ_REPLICATE_KERNELS(Plain, true, Tn, T)
TZ_REPLICATE_PLAIN(U8, uint8_t)
TZ_REPLICATE_PLAIN(U16, uint16_t)
TZ_REPLICATE_PLAIN(F32, float)
#undef TZ_REPLICATE_PLAIN
#endif
#undef TZ_REPLICATE_KERNELS
#undef TZ_REPLICATE_PASSES

}  // namespace TZ_BUILD_NS
