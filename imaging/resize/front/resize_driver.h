// The resize engine's front end and main driver, as the entries, the
// family branches and tests reach them. Nothing here is exported.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"
#include "resize/front/resize_types.h"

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

// One call of a driver. src and dst are the whole images' first samples, or
// arrays of three or four plane pointers with a planar layout; steps in
// bytes. The main and the separable driver take the same record (the
// separable path ignores norm).
struct ResizeDriverArgs {
  const void* src;
  ImageSize srcSize;
  int32_t srcStep;
  void* dst;
  int32_t dstStep;
  int32_t dstX;
  int32_t dstY;
  int32_t dstWidth;
  int32_t dstHeight;
  double xRatio;
  double yRatio;
  double xOffset;
  double yOffset;
  double norm;  // super-sampling only
  ResizeMode mode;
  void* buffer;
  ResizeLayout layout;
  SampleType sampleType;
};

// The main driver's pieces of the caller's work buffer, as the work layout
// (work_layout.h) places them. Linear weights lie before the ring rows,
// cubic and six-tap weights after them, so the carve runs in two stages:
// the tables first, the rings once the counts are known.
struct ResizeWork {
  int32_t* colOfs;
  int32_t* rowOfs;
  float* xFrac;  // cubic and six-tap modes
  float* yFrac;
  void* xW;
  void* yW;
  void* ring[6];
  void* superRow;  // super-sampling: the kernel's row, the rest of the buffer
  uint8_t* end;    // first byte after the last piece placed so far
};

// What the coordinate tables are built from: the driver's call with the
// source step counted in samples and the column multiplier (the pixel
// stride of an interleaved image, else 1).
struct ResizeAxesArgs {
  ImageSize srcSize;
  int32_t srcStep;  // samples
  int32_t dstX;
  int32_t dstY;
  int32_t dstWidth;
  int32_t dstHeight;
  double xRatio;
  double yRatio;
  double xOffset;
  double yOffset;
  ResizeMode mode;
  SampleType sampleType;
  int32_t colMultiplier;
};

TZ_IN_EACH_BUILD(
    // Resize_U8's argument checks in their order, its fall-backs and the
    // integer destination rectangle of one call.
    PrimStatus ResizePrepare(const uint8_t* src, ImageSize srcSize, ImageRect* srcRoi,
                             const uint8_t* dst, ImageRect dstRoi, double xFactor, double yFactor,
                             double xShift, double yShift, uint32_t interpolation,
                             const uint8_t* buffer, ResizeParams* params);

    // Returns StatusOk, or StatusBadSize, before anything is written, for a
    // source whose offsets the int32 tables cannot hold (ResizeDriverCheck).
    // The driver trusts its work buffer: `buffer` must hold at least what
    // ResizeWorkSize answers for a source region and destination rectangle
    // that these factors map onto each other (the region at least
    // (dstWidth - 1) * xRatio pixels wide), with the layout's channel count
    // (1 for planes, which share one set of rows). Nothing checks it; the
    // super-sampling branch derives the row it hands its kernel from that
    // answer, so a buffer sized for a narrower region is overrun.
    PrimStatus ResizeDriver(const ResizeDriverArgs& args);
    PrimStatus ResizeDriverCheck(const ResizeDriverArgs& args);

    // colOfs and rowOfs, then the linear weights or the fractions of the
    // cubic and six-tap modes.
    ResizeWork CarveResizeTables(void* buffer, ResizeMode mode, SampleType sampleType,
                                 int32_t dstWidth, int32_t dstHeight);
    // The mode's coordinate tables of the destination rectangle and the border
    // counts of the levels the mode uses.
    ResizeBorderCounts BuildResizeTables(ResizeWork * work, const ResizeAxesArgs& axes);
    // Whether every source offset the call's tables would hold, and every sum
    // of a row and a column offset its kernels form, fits an int32; lastSample
    // is the offset of the last sample a kernel reads in a pixel. Images past
    // that range are refused before anything is written.
    bool ResizeSourceOffsetsFit(const ResizeAxesArgs& axes, int32_t lastSample);
    // The ring rows of the interior kernel, then the cubic and six-tap weights.
    void CarveResizeRings(ResizeWork* work, ResizeMode mode, SampleType sampleType,
                          const ResizeLayout& layout, int32_t dstWidth, int32_t dstHeight,
                          const ResizeBorderCounts& counts);

    // The partly covered frame around the rectangle written with an edge flag.
    void ResizeEdgeBlendDst_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                                   int32_t dstHeight, double dstLeft, double dstRight,
                                   double dstTop, double dstBottom);
    void ResizeEdgeBlendZero_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                                    int32_t dstHeight, double dstLeft, double dstRight,
                                    double dstTop, double dstBottom);)
