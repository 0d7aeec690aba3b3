// Area-average (super-sampling) reduction of the resize engine: the set-up
// that works out the source footprint of a destination rectangle, the
// one-plane kernels by fractional and by whole ratio, the column sums and the
// float block averages, per build. Nothing here is exported.
//
// Every kernel takes its work row as a pointer and the number of 32-bit
// places the caller's buffer holds from it. Columns and rows of the footprint
// outside the image are never copied into the row: a kernel reads the edge
// column or row again through clamped indices, and when the real columns of a
// row do not fit the buffer it works through them in pieces. So no kernel
// ever needs more than the work-size query answered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

// What the set-up works out for one call: the footprint's first real column
// and row, how far it reaches past each edge of the image, the source
// columns a kernel reads from each row, the shares of the first column and
// row that it covers, and whether the whole-ratio kernels take the call.
struct ResizeSuperGeometry {
  int32_t xStart, yStart;      // first footprint column and row (negative before the image)
  int32_t xEnd, yEnd;          // one past the last, with the 1e-10 tolerance
  int32_t firstCol, firstRow;  // where the source pointer stands
  int32_t srcCols;
  int32_t leftRepl, rightRepl, topRepl, bottomRepl;
  double xFirstCover, yFirstCover;
  bool integerRatio;
};

using ResizeSuperBlockAverageFn = void (*)(const float* src, float* dst, int32_t srcStep,
                                           int32_t dstStep, int32_t srcCols, int32_t dstHeight,
                                           double norm, float* work, int32_t workPlaces);

// The one-plane kernels, one line per sample type: code, sample, 32-bit sum.
#define TZ_SUPER_ONE_PLANE_TYPES(M) \
  M(U8, uint8_t, uint32_t)          \
  M(U16, uint16_t, uint32_t)        \
  M(S16, int16_t, int32_t)          \
  M(F32, float, float)

#define TZ_SUPER_DECLARE_ONE_PLANE(Tn, T, Sum)                                                     \
  void ResizeSuperFrac_##Tn##_1ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      void* work, int32_t workPlaces);                                                             \
  void ResizeSuperInt_##Tn##_1ch(                                                                  \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xRatio, double yRatio, double norm, void* work, int32_t workPlaces);                  \
  void ResizeSuperColumnSum_##Tn##_1ch(const T* src, int32_t srcStep, uint32_t count,              \
                                       uint64_t rows, Sum* out);                                   \
  void ResizeSuperFrac_##Tn##_4ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      void* work, int32_t workPlaces);                                                             \
  void ResizeSuperFrac_##Tn##_3ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      int32_t pixelStride, void* work, int32_t workPlaces);                                        \
  void ResizeSuperInt_##Tn##_4ch(                                                                  \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xRatio, double yRatio, double norm, void* work, int32_t workPlaces);                  \
  void ResizeSuperInt_##Tn##_3ch(const T* src, T* dst, int32_t srcStep, int32_t dstStep,           \
                                 int32_t srcCols, int32_t dstWidth, int32_t dstHeight,             \
                                 int32_t topRepl, int32_t bottomRepl, int32_t leftRepl,            \
                                 int32_t rightRepl, double xRatio, double yRatio, double norm,     \
                                 int32_t pixelStride, void* work, int32_t workPlaces);

TZ_IN_EACH_BUILD(TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_DECLARE_ONE_PLANE)

                 // Whole ratio code of 2, 4, 8 and 16 (0 to 3), -1 for every other index.
                 extern const int32_t ResizeSuperRatioCodeTable[17];
                 // Float block averages for whole ratios 2 to 16, at 4 * code(x) + code(y).
                 extern const ResizeSuperBlockAverageFn ResizeSuperBlockAverageTable[16];

                 // The footprint of the destination rectangle (ratios at least 1, finite
                 // offsets, a rectangle at least one pixel wide and high).
                 ResizeSuperGeometry ResizeSuperSetup(ImageSize srcSize, int32_t dstX, int32_t dstY,
                                                      int32_t dstWidth, int32_t dstHeight,
                                                      double xRatio, double yRatio, double xOffset,
                                                      double yOffset);

                 // The bytes of the kernel's row that every caller of a mode-8 resize has
                 // supplied (see the branch).
                 int64_t ResizeSuperRowBytes(int32_t dstWidth, double xRatio, int32_t channels);)

#undef TZ_SUPER_DECLARE_ONE_PLANE

// The float block averages of ResizeSuperBlockAverageTable, one line per
// block (columns, rows): the square ones scale by a constant in their own
// orders, the rectangular ones are the generic whole-ratio path with the
// block fixed.
#define TZ_SUPER_SQUARE_BLOCKS(M) M(2, 2) M(4, 4) M(8, 8) M(16, 16)
// clang-format off
#define TZ_SUPER_RECT_BLOCKS(M)        \
  M(2, 4) M(2, 8) M(2, 16)             \
  M(4, 2) M(4, 8) M(4, 16)             \
  M(8, 2) M(8, 4) M(8, 16)             \
  M(16, 2) M(16, 4) M(16, 8)
// clang-format on
#define TZ_SUPER_BLOCK_AVERAGE(X, Y) ResizeSuperBlockAverage##X##x##Y##_F32_1ch
#define TZ_SUPER_DECLARE_BLOCK_AVERAGE(X, Y)                                             \
  void TZ_SUPER_BLOCK_AVERAGE(X, Y)(const float* src, float* dst, int32_t srcStep,       \
                                    int32_t dstStep, int32_t srcCols, int32_t dstHeight, \
                                    double norm, float* work, int32_t workPlaces);
TZ_IN_EACH_BUILD(TZ_SUPER_SQUARE_BLOCKS(TZ_SUPER_DECLARE_BLOCK_AVERAGE))
// BuildSse41's table holds the baseline's rectangular blocks.
#define TZ_SUPER_RECT_BLOCK_BUILDS (tz_base, tz_ssse3, tz_avx, tz_avx2)
#define TZ_SUPER_RECT_BLOCK_BUILD (!TZ_BUILD_IS(Sse41))
TZ_IN_NAMESPACES(TZ_SUPER_RECT_BLOCK_BUILDS, TZ_SUPER_RECT_BLOCKS(TZ_SUPER_DECLARE_BLOCK_AVERAGE))
#define TZ_SUPER_SHARE_RECT_BLOCK(X, Y) \
  TZ_SHARED_MEMBER(tz_sse41, tz_base, TZ_SUPER_BLOCK_AVERAGE(X, Y))
TZ_SUPER_RECT_BLOCKS(TZ_SUPER_SHARE_RECT_BLOCK)
#undef TZ_SUPER_SHARE_RECT_BLOCK
#undef TZ_SUPER_DECLARE_BLOCK_AVERAGE

// Row edge pads: widen a row of 32-bit values in place so that pixels 0 to
// left - 1 repeat the first of the row's pixels, the pixels follow from
// place left on, and the next right pixels repeat the last: padded pixel i
// is entry pixel min(max(i - left, 0), n - 1). Values move as bit patterns
// (a NaN payload or -0 stays what it is), the pixels last first, so a left
// larger than the row is safe. A three-channel pixel is pixelStride places
// wide (4, else 3) and only its first three are touched. Nothing before
// place 0 or past the padded row is read or written; a row of fewer than
// one pixel, or a negative count, leaves the row (or that side) untouched.
// The kernels above read edge columns through clamped indices, so none of
// them calls a pad; the pads stand on their own for tests and callers.
//
// M(name, value, pixel width, builds): the builds are named by which build
// runs another's pad (BuildSse41 BuildBase's, or BuildAvx2 BuildAvx's).
#define TZ_SUPER_EDGE_PAD_MEMBERS(M)                       \
  M(ResizeSuperEdgePad_F32_1ch, float, 1, Sse41RunsBase)   \
  M(ResizeSuperEdgePad_F32_4ch, float, 4, Sse41RunsBase)   \
  M(ResizeSuperEdgePad_S32_4ch, int32_t, 4, Sse41RunsBase) \
  M(ResizeSuperEdgePad_F32_3ch, float, 3, Avx2RunsAvx)

#define TZ_SUPER_EDGE_PAD_BUILDS_Sse41RunsBase (tz_base, tz_ssse3, tz_avx, tz_avx2)
#define TZ_SUPER_EDGE_PAD_BUILDS_Avx2RunsAvx (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define TZ_SUPER_EDGE_PAD_SHARE_Sse41RunsBase(name) TZ_SHARED_MEMBER(tz_sse41, tz_base, name)
#define TZ_SUPER_EDGE_PAD_SHARE_Avx2RunsAvx(name) TZ_SHARED_MEMBER(tz_avx2, tz_avx, name)

#define TZ_SUPER_EDGE_PAD_PARAMS_1(T) (T * row, int32_t n, int32_t left, int32_t right)
#define TZ_SUPER_EDGE_PAD_PARAMS_4(T) (T * row, int32_t nPixels, int32_t left, int32_t right)
#define TZ_SUPER_EDGE_PAD_PARAMS_3(T) \
  (T * row, int32_t nPixels, int32_t left, int32_t right, int32_t pixelStride)

#define TZ_SUPER_DECLARE_EDGE_PAD_(name, T, width, builds)         \
  TZ_IN_NAMESPACES(TZ_SUPER_EDGE_PAD_BUILDS_##builds,              \
                   void name TZ_SUPER_EDGE_PAD_PARAMS_##width(T);) \
  TZ_SUPER_EDGE_PAD_SHARE_##builds(name)
TZ_SUPER_EDGE_PAD_MEMBERS(TZ_SUPER_DECLARE_EDGE_PAD_)
#undef TZ_SUPER_DECLARE_EDGE_PAD_
