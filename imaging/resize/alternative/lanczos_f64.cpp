// Six-tap interior kernels on 64-bit float samples: a ring of six f64
// rows, six f64 weights per destination column and row, no clamping and no
// conversion. The builds associate the six products of a sum differently,
// and each order is kept exactly, because the last bits depend on it:
// - the SSE builds pair the even and the odd taps of a one-channel column
//   and add the taps of an interleaved pixel left to right;
// - BuildAvx pairs taps (0, 4), (1, 5), (2, 3) of a one-channel column and
//   adds an interleaved pixel's products in pairs;
// - BuildAvx2 fuses two products into each of two chains.
// The last column of an odd one-channel width (and, in BuildAvx2, the last
// value of an odd column count) is the odd one out of a vector step and
// takes the order given for it.
#include "resize/alternative/lanczos_f64.h"

#include <cstddef>
#include <cstdint>

#include "resize/front/resize_tables.h"
#include "resize/resize_arith.h"
#include "resize/alternative/alt_interior.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;

// S[j]: the samples of taps -2 .. 3; a[j]: their weights.
inline double OneChannelSse(const double* s, const double* a) {
  const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2];
  const double p3 = s[3] * a[3], p4 = s[4] * a[4], p5 = s[5] * a[5];
  return ((p0 + p2) + p4) + ((p1 + p3) + p5);
}

// One one-channel column; `last` marks the last column of an odd width.
inline double OneChannelValue(const double* s, const double* a, bool last) {
  if constexpr (kHasFma) {
    if (last)
      return Fma(s[4], a[4], Fma(s[0], a[0], s[2] * a[2])) +
             Fma(s[5], a[5], Fma(s[1], a[1], s[3] * a[3]));
    return (Fma(s[0], a[0], s[4] * a[4]) + Fma(s[1], a[1], s[5] * a[5])) +
           (s[2] * a[2] + s[3] * a[3]);
  } else if constexpr (kBuild == tz::Build::Avx) {
    if (last) return OneChannelSse(s, a);
    const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2];
    const double p3 = s[3] * a[3], p4 = s[4] * a[4], p5 = s[5] * a[5];
    return ((p0 + p4) + (p1 + p5)) + (p2 + p3);
  } else {
    return OneChannelSse(s, a);
  }
}

// One sample of an interleaved pixel.
inline double PixelValue(const double* s, const double* a) {
  const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2];
  const double p3 = s[3] * a[3], p4 = s[4] * a[4], p5 = s[5] * a[5];
  if constexpr (kHasFma) {
    return Fma(s[0], a[0], Fma(s[2], a[2], p4)) + Fma(s[1], a[1], Fma(s[3], a[3], p5));
  } else if constexpr (kBuild == tz::Build::Avx) {
    return ((p0 + p1) + (p2 + p3)) + (p4 + p5);
  } else {
    return ((((p0 + p1) + p2) + p3) + p4) + p5;
  }
}

template <int C>
void RowPassMany(const double* srcRow, int32_t tap, const int32_t* colOfs, const double* xW,
                 double* outRow, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const double* a = xW + 6 * ptrdiff_t{x};
    for (int k = 0; k < C; ++k) {
      const double* p = srcRow + colOfs[x] + k;
      const double s[6] = {p[-2 * tap], p[-tap], p[0], p[tap], p[2 * tap], p[3 * tap]};
      outRow[C * ptrdiff_t{x} + k] = PixelValue(s, a);
    }
  }
}

// Ring values at index i of the six rows, with the row's weights.
inline double ContiguousValue(const double* const* r, size_t i, const double* b, bool last) {
  const double q0 = r[0][i] * b[0], q1 = r[1][i] * b[1], q2 = r[2][i] * b[2];
  const double q3 = r[3][i] * b[3], q4 = r[4][i] * b[4], q5 = r[5][i] * b[5];
  if constexpr (kHasFma) {
    if (!last)
      return Fma(r[0][i], b[0], Fma(r[2][i], b[2], q4)) +
             Fma(r[1][i], b[1], Fma(r[3][i], b[3], q5));
  }
  return ((q0 + q1) + (q2 + q3)) + (q4 + q5);
}
inline double ThreeOfFourValue(const double* const* r, size_t i, const double* b) {
  const double q0 = r[0][i] * b[0], q1 = r[1][i] * b[1], q2 = r[2][i] * b[2];
  const double q3 = r[3][i] * b[3], q4 = r[4][i] * b[4], q5 = r[5][i] * b[5];
  if constexpr (kHasFma) {
    return Fma(r[1][i], b[1], Fma(r[2][i], b[2], q4)) + Fma(r[0][i], b[0], Fma(r[3][i], b[3], q5));
  } else {
    return ((((q0 + q1) + q2) + q3) + q4) + q5;
  }
}

// The ring of six: primed with rows rowOfs[0] + k x srcStep, k = -2 .. 2,
// into row1 .. row5 when there is a row to write; a destination row whose
// offset moved k rows on refills min(k, 6) rows from tap 3 down. ring::Run
// keeps exactly this order.
template <class RowFn, class ColFn>
void Interior(const double* src, double* dst, int32_t srcStep, int32_t dstStep, int32_t width,
              int32_t height, const int32_t* rowOfs, void* const (&ring)[6], RowFn row, ColFn col) {
  double* const rows[6] = {static_cast<double*>(ring[0]), static_cast<double*>(ring[1]),
                           static_cast<double*>(ring[2]), static_cast<double*>(ring[3]),
                           static_cast<double*>(ring[4]), static_cast<double*>(ring[5])};
  alt::Interior<6, ring::Advance::AtLeastSteps, double>(src, dst, srcStep, dstStep, width, height,
                                                        rowOfs, rows, row, col);
}

}  // namespace

void ResizeLanczosRowPass_F64_1ch(const double* srcRow, const int32_t* colOfs, const double* xW,
                                  double* outRow, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const double* s = srcRow + colOfs[x] - 2;
    outRow[x] = OneChannelValue(s, xW + 6 * ptrdiff_t{x}, width % 2 == 1 && x == width - 1);
  }
}
void ResizeLanczosRowPass_F64_4ch(const double* srcRow, const int32_t* colOfs, const double* xW,
                                  double* outRow, int32_t width) {
  RowPassMany<4>(srcRow, 4, colOfs, xW, outRow, width);
}
void ResizeLanczosRowPass_F64_3ch(const double* srcRow, int32_t pixelStride, const int32_t* colOfs,
                                  const double* xW, double* outRow, int32_t width) {
  RowPassMany<3>(srcRow, pixelStride == 3 ? 3 : 4, colOfs, xW, outRow, width);
}
void ResizeLanczosColumnPass_F64(double* dst, int32_t count, const double* yW, const double* r0,
                                 const double* r1, const double* r2, const double* r3,
                                 const double* r4, const double* r5) {
  const double* const r[6] = {r0, r1, r2, r3, r4, r5};
  for (int32_t i = 0; i < count; ++i)
    dst[i] = ContiguousValue(r, static_cast<size_t>(i), yW, count % 2 == 1 && i == count - 1);
}
void ResizeLanczosColumnPass_F64_3of4ch(double* dst, int32_t width, const double* yW,
                                        const double* r0, const double* r1, const double* r2,
                                        const double* r3, const double* r4, const double* r5) {
  const double* const r[6] = {r0, r1, r2, r3, r4, r5};
  for (int32_t x = 0; x < width; ++x)
    for (int32_t k = 0; k < 3; ++k)
      dst[4 * ptrdiff_t{x} + k] = ThreeOfFourValue(r, 3 * size_t(x) + size_t(k), yW);
}

void ResizeLanczosInterior_F64_1ch(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                   int32_t width, int32_t height, const int32_t* rowOfs,
                                   const int32_t* colOfs, const void* yWV, const void* xWV,
                                   void* row0, void* row1, void* row2, void* row3, void* row4,
                                   void* row5, int32_t, int32_t) {
  const double* xW = static_cast<const double*>(xWV);
  const double* yW = static_cast<const double*>(yWV);
  void* const ring[6] = {row0, row1, row2, row3, row4, row5};
  Interior(
      static_cast<const double*>(src), static_cast<double*>(dst), srcStep, dstStep, width, height,
      rowOfs, ring,
      [&](const double* s, double* into) {
        ResizeLanczosRowPass_F64_1ch(s, colOfs, xW, into, width);
      },
      [&](double* d, int32_t y, double* const* o) {
        ResizeLanczosColumnPass_F64(d, width, yW + 6 * ptrdiff_t{y}, o[0], o[1], o[2], o[3], o[4],
                                    o[5]);
      });
}

// The row pass follows channels (3, else four-sample pixels), the column
// pass whether the pixels are contiguous.
void ResizeLanczosInterior_F64_3or4ch(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                      int32_t width, int32_t height, const int32_t* rowOfs,
                                      const int32_t* colOfs, const void* yWV, const void* xWV,
                                      void* row0, void* row1, void* row2, void* row3, void* row4,
                                      void* row5, int32_t pixelStride, int32_t channels) {
  const double* xW = static_cast<const double*>(xWV);
  const double* yW = static_cast<const double*>(yWV);
  void* const ring[6] = {row0, row1, row2, row3, row4, row5};
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  const int32_t count =
      static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(channels));
  Interior(
      static_cast<const double*>(src), static_cast<double*>(dst), srcStep, dstStep, width, height,
      rowOfs, ring,
      [&](const double* s, double* into) {
        if (three)
          ResizeLanczosRowPass_F64_3ch(s, pixelStride, colOfs, xW, into, width);
        else
          ResizeLanczosRowPass_F64_4ch(s, colOfs, xW, into, width);
      },
      [&](double* d, int32_t y, double* const* o) {
        const double* b = yW + 6 * ptrdiff_t{y};
        if (contiguous)
          ResizeLanczosColumnPass_F64(d, count, b, o[0], o[1], o[2], o[3], o[4], o[5]);
        else
          ResizeLanczosColumnPass_F64_3of4ch(d, width, b, o[0], o[1], o[2], o[3], o[4], o[5]);
      });
}

}  // namespace TZ_BUILD_NS
