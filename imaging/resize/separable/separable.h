// The separable filtered resize path: its driver, the per-axis tap tables
// (clamped source indices and normalised weights), and the kernels that
// filter every source row across into a float intermediate image and then
// combine its rows down into each destination row.
//
// Steps, indices and offsets count elements of the sample type. Weights,
// intermediate rows and the accumulator row are f32 for every sample type
// except 64-bit float, which keeps them in double.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"
#include "resize/front/resize_driver.h"
#include "resize/front/resize_types.h"

// The family's members, once: (type name, sample type, weight type).
#define TZ_SEP_TYPES(M)   \
  M(U8, uint8_t, float)   \
  M(U16, uint16_t, float) \
  M(S16, int16_t, float)  \
  M(F32, float, float)    \
  M(F64, double, double)

// Table builders: the x axis over all destination columns, then the y axis.
#define TZ_SEP_TABLE_ARGS(W)                                                                      \
  double xRatio, double yRatio, double xOffset, double yOffset, int32_t dstX, int32_t dstY,       \
      int32_t dstWidth, int32_t dstHeight, int32_t srcWidth, int32_t srcHeight,                   \
      int32_t pixelStride, int32_t planar, int32_t tapsX, int32_t tapsY, double radiusX,          \
      double radiusY, double kernelScaleX, double kernelScaleY, int32_t *xIndex, int32_t *yIndex, \
      W *xWeight, W *yWeight, int32_t *leftCols, int32_t *rightCols, int32_t *topRows,            \
      int32_t *bottomRows

#define TZ_SEP_TABLE_MODE_ARGS(W)                                                                 \
  double xRatio, double yRatio, double xOffset, double yOffset, int32_t dstX, int32_t dstY,       \
      int32_t dstWidth, int32_t dstHeight, int32_t srcWidth, int32_t srcHeight, int32_t mode,     \
      int32_t pixelStride, int32_t planar, int32_t tapsX, int32_t tapsY, double radiusX,          \
      double radiusY, double kernelScaleX, double kernelScaleY, int32_t *xIndex, int32_t *yIndex, \
      W *xWeight, W *yWeight, int32_t *leftCols, int32_t *rightCols, int32_t *topRows,            \
      int32_t *bottomRows

// Kernels: one-channel and four-channel members take no pixelStride.
#define TZ_SEP_FILTER_ARGS(T, W)                                                         \
  const T *src, T *dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height, \
      int32_t srcHeight, int32_t tapsX, int32_t tapsY, const int32_t *xIndex,            \
      const int32_t *yIndex, const W *xWeight, const W *yWeight, W *inter, W *rowAcc,    \
      int32_t leftCols, int32_t rightCols, int32_t topRows, int32_t bottomRows
#define TZ_SEP_FILTER_3CH_ARGS(T, W)                                                               \
  const T *src, T *dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height,           \
      int32_t srcHeight, int32_t pixelStride, int32_t tapsX, int32_t tapsY, const int32_t *xIndex, \
      const int32_t *yIndex, const W *xWeight, const W *yWeight, W *inter, W *rowAcc,              \
      int32_t leftCols, int32_t rightCols, int32_t topRows, int32_t bottomRows

#define TZ_SEP_DECLARE_TYPE(Name, T, W)                                                          \
  void ResizeSepFilter_##Name##_1ch(TZ_SEP_FILTER_ARGS(T, W));                                   \
  void ResizeSepFilter_##Name##_3ch(TZ_SEP_FILTER_3CH_ARGS(T, W));                               \
  void ResizeSepFilter_##Name##_4ch(TZ_SEP_FILTER_ARGS(T, W));                                   \
  void ResizeSepStore_##Name##_1ch(W* rowAcc, T* dstRow, int32_t width);                         \
  void ResizeSepStore_##Name##_3ch(W* rowAcc, T* dstRow, int32_t width, int32_t pixelStride);    \
  void ResizeSepStore_##Name##_4ch(W* rowAcc, T* dstRow, int32_t width);                         \
  void ResizeSepRowPass_##Name##_1ch(const T* srcRow, W* interRow, int32_t tapsX,                \
                                     int32_t interiorCols, const int32_t* xIndex,                \
                                     const W* xWeight);                                          \
  void ResizeSepRowPass_##Name##_3ch(const T* srcRow, W* interRow, int32_t tapsX,                \
                                     int32_t interiorCols, const int32_t* xIndex,                \
                                     const W* xWeight, int32_t pixelStride);                     \
  void ResizeSepRowPass_##Name##_4ch(const T* srcRow, W* interRow, int32_t tapsX,                \
                                     int32_t interiorCols, const int32_t* xIndex,                \
                                     const W* xWeight);                                          \
  void ResizeSepColumnPass_##Name##_1ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width, \
                                        const int32_t* yIndexRow, const W* yWeightRow);          \
  void ResizeSepColumnPass_##Name##_3ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width, \
                                        const int32_t* yIndexRow, const W* yWeightRow,           \
                                        int32_t pixelStride);                                    \
  void ResizeSepColumnPass_##Name##_4ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width, \
                                        const int32_t* yIndexRow, const W* yWeightRow);

TZ_IN_EACH_BUILD(
    // The tables of one call. A mode other than 2, 4, 5, 6, 7 and 16 writes
    // nothing. The members build one kernel's tables; the main builders hand
    // modes 4, 6 and 16 to them.
    void ResizeSepTables_F32(TZ_SEP_TABLE_MODE_ARGS(float));
    void ResizeSepTablesLagrange_F32(TZ_SEP_TABLE_ARGS(float));
    void ResizeSepTablesCatmullRom_F32(TZ_SEP_TABLE_ARGS(float));
    void ResizeSepTablesLanczos_F32(TZ_SEP_TABLE_ARGS(float));
    void ResizeSepTables_F64(TZ_SEP_TABLE_MODE_ARGS(double));
    void ResizeSepTablesLagrange_F64(TZ_SEP_TABLE_ARGS(double));
    void ResizeSepTablesCatmullRom_F64(TZ_SEP_TABLE_ARGS(double));
    void ResizeSepTablesLanczos_F64(TZ_SEP_TABLE_ARGS(double));

    // The lowest and highest source position (clamped into 0 .. size - 1)
    // that the tables of destinations firstDst .. firstDst + n - 1 reach on
    // one axis: their taps and the window of `taps` consecutive positions
    // from each first tap. Computed as the tables are, writing nothing.
    void ResizeSepTapRange(double ratio, double offset, int32_t firstDst, int32_t n, int32_t size,
                           int32_t taps, double radius, int32_t* lo, int32_t* hi);

    TZ_SEP_TYPES(TZ_SEP_DECLARE_TYPE)

    // One resize on the separable path, from the drivers' record (norm is not
    // read). A sample type other than the five codes is refused with
    // StatusBadOp, a layout outside the five the kernels serve with
    // StatusBadChannels, before the buffer is touched.
    PrimStatus ResizeSepDriver(const ResizeDriverArgs& args);
    // The bytes of args.buffer, from its first byte, that ResizeSepDriver
    // places its tables, accumulator and filtered rows in for this call
    // (saturating at INT64_MAX); found from the factors before anything is
    // written, so an entry can refuse a call its buffer cannot hold.
    int64_t ResizeSepWorkBytes(const ResizeDriverArgs& args);)

TZ_IN_EACH_BUILD(
    // The filter's base radius per mode (0 for a mode the path does not serve).
    inline double ResizeSepBaseRadius(int32_t mode) {
      switch (mode) {
        case 2:
          return 1.0;
        case 4:
        case 5:
        case 6:
        case 7:
          return 2.0;
        case 16:
          return 3.0;
        default:
          return 0.0;
      }
    }

    // The axis's filter parameters, as the driver and the size query both form
    // them: the radius grows and the kernel stretches by a ratio of 1 or more.
    struct ResizeSepAxis {
      double radius;
      double scale;
      int32_t taps;
    };
    inline ResizeSepAxis ResizeSepAxisOf(double base, double ratio) {
      ResizeSepAxis a{base, 1.0, 0};
      if (ratio >= 1.0) {
        a.radius = base * ratio;
        a.scale = 1.0 / ratio;
      }
      // The ceiling of the radius, inline: truncate, then one step away from
      // zero when the radius was not whole. A radius beyond int32 saturates.
      int32_t n = a.radius < 1073741823.0 ? static_cast<int32_t>(a.radius) : 1073741823;
      if (a.radius < 1073741823.0 && static_cast<double>(n) != a.radius)
        n += a.radius > 0.0 ? 1 : -1;
      a.taps = 2 * n + 1;
      return a;
    })
