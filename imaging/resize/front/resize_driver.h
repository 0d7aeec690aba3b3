// The resize engine's front end and main driver, as the entries, later
// kernel families and tests reach them. Nothing here is exported.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

// Sample type codes of the drivers; they also order each block of four
// slots in the kernel tables.
inline constexpr int32_t SampleU8 = 0;
inline constexpr int32_t SampleU16 = 1;
inline constexpr int32_t SampleF32 = 2;
inline constexpr int32_t SampleS16 = 3;

// Source sizes below which the entry falls back to a shorter filter.
inline constexpr int32_t LanczosMinSourceSize = 6;
inline constexpr int32_t CubicMinSourceSize = 4;

// What ResizePrepare works out for one Resize_U8 call.
struct ResizeParams {
  int32_t dstX;
  int32_t dstY;
  int32_t dstWidth;
  int32_t dstHeight;
  double xRatio;
  double yRatio;
  double xOffset;
  double yOffset;
  double norm;
  double dstLeft;
  double dstRight;
  double dstTop;
  double dstBottom;
  int32_t mode;
  uint32_t edgeBlendDst;
  uint32_t edgeBlendZero;
  uint32_t separable;
};

// Destination rows and columns whose taps leave the source, cumulative by
// level: level 0 the linear taps, 1 the cubic ones, 2 the six-tap ones.
struct ResizeBorderCounts {
  int32_t top0, bottom0, left0, right0;
  int32_t top1, bottom1, left1, right1;
  int32_t top2, bottom2, left2, right2;
};

// The main driver's pieces of the caller's work buffer. Linear weights lie
// before the ring rows, cubic and six-tap weights after them, so the carve
// runs in two stages: the tables first, the rings once the counts are known.
struct ResizeWork {
  int32_t* colOfs;
  int32_t* rowOfs;
  float* xFrac;  // cubic and six-tap modes
  float* yFrac;
  void* xW;
  void* yW;
  void* ring[6];
  uint8_t* end;  // first byte after the last piece placed so far
};

TZ_IN_EACH_BUILD(
PrimStatus ResizePrepare(const uint8_t* src, ImageSize srcSize, ImageRect* srcRoi,
                         const uint8_t* dst, ImageRect dstRoi, double xFactor, double yFactor,
                         double xShift, double yShift, uint32_t interpolation,
                         const uint8_t* buffer, ResizeParams* params);

// src and dst are the whole images' first samples, or arrays of three or
// four plane pointers when planar is 1; steps in bytes.
PrimStatus ResizeDriver(const void* src, ImageSize srcSize, int32_t srcStep, void* dst,
                        int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstWidth,
                        int32_t dstHeight, double xRatio, double yRatio, double xOffset,
                        double yOffset, double norm, int32_t mode, void* buffer,
                        int32_t pixelStride, int32_t channels, int32_t sampleType,
                        int32_t planar);

// colOfs and rowOfs, then the linear weights or the fractions of the
// cubic and six-tap modes.
ResizeWork CarveResizeTables(void* buffer, int32_t mode, int32_t sampleType, int32_t dstWidth,
                             int32_t dstHeight);
// The mode's coordinate tables of the destination rectangle (steps in
// samples; colMultiplier the pixel stride of an interleaved image, else 1)
// and the border counts of the levels the mode uses.
ResizeBorderCounts BuildResizeTables(ResizeWork* work, ImageSize srcSize, int32_t srcStep,
                                     int32_t dstX, int32_t dstY, int32_t dstWidth,
                                     int32_t dstHeight, double xRatio, double yRatio,
                                     double xOffset, double yOffset, int32_t mode,
                                     int32_t sampleType, int32_t colMultiplier);
// The ring rows of the interior kernel, then the cubic and six-tap weights.
void CarveResizeRings(ResizeWork* work, int32_t mode, int32_t sampleType, int32_t planar,
                      int32_t channels, int32_t dstWidth, int32_t dstHeight,
                      const ResizeBorderCounts& counts);

// The partly covered frame around the rectangle written with an edge flag.
void ResizeEdgeBlendDst_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                               int32_t dstHeight, double dstLeft, double dstRight, double dstTop,
                               double dstBottom);
void ResizeEdgeBlendZero_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                                int32_t dstHeight, double dstLeft, double dstRight,
                                double dstTop, double dstBottom);
)
