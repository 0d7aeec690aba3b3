// The image work of the selection-boundary overlay: from the mask region the
// viewer shows to the painted overlay. Plain C++ over the image primitives,
// free of Windows types, so that it builds and is tested natively as well;
// the COM object wraps it with its lock, its log and the host's objects.
#pragma once
#include <cstdint>

namespace boundary {

// COM results these routines answer (the values of S_OK, E_POINTER, E_FAIL).
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kPointer = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);

// printf-style sink of the debug log lines.
using LogFn = void (*)(const char* format, ...);

// A region in mask pixels; the layout the host shares.
struct Roi {
  int32_t nX;
  int32_t nY;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nReserved;
};
static_assert(sizeof(Roi) == 20);

// Whether [a, a + aLength) and [b, b + bLength) share a pixel.
bool RangesOverlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength);

// The intersection of two regions: larger start, smaller end; all zero when
// they do not overlap. Formed in 64 bits, so no region can wrap.
Roi IntersectRoi(const Roi& a, const Roi& b);

// Whether a region has a negative size or reaches outside a mask of the
// given size.
bool RoiOutsideMask(const Roi& r, int32_t maskWidth, int32_t maskHeight);

// Whether the row table holds a row for every row the intersection copies
// (none is copied when the intersection has no width).
bool IntersectedRowsPresent(const uint8_t* const* rows, const Roi& intersection);

// Whether a viewer buffer of width x height bytes can be had: a byte count
// that does not fit int32 is beyond what the scaling addresses.
bool ViewerBufferFits(int32_t width, int32_t height);

// Copies the intersected rows of the mask (row pointers indexed by mask row)
// into the zeroed viewer-sized buffer at their place in the viewer region.
void CopyIntersectedRows(const uint8_t* const* rows, const Roi& intersection, const Roi& viewer,
                         uint8_t* viewerBuffer);

// Scales the viewer region to the overlay size with linear interpolation.
// An empty source or destination leaves the destination zero (there is
// nothing to scale); when both have pixels but no work buffer can be had,
// the destination is zero and the result kFail.
int32_t StretchRoiMaskToRoiBuffer(LogFn log, const uint8_t* source, uint8_t* scaled,
                                  int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                                  int32_t srcHeight);

// Bitwise complement of every byte of a width x height region.
int32_t InverseMask(LogFn log, uint8_t* mask, int32_t width, int32_t height);

// Turns the scaled mask into its one-pixel inner boundary: 0/255 at 128 into
// binary, then mask = binary XOR (binary eroded under the 3x3 cross).
int32_t ProduceDotMapFromMask(LogFn log, uint8_t* mask, uint8_t* binary, int32_t width,
                              int32_t height);

// Paints the boundary: each overlay pixel whose map byte is set takes the
// colour image's pixel shifted by the phase, and every alpha byte becomes
// the map byte.
int32_t BlendBoundaryToImage(LogFn log, const uint8_t* map, int32_t width, int32_t height,
                             const uint8_t* boundaryColorImage, uint8_t* target, int32_t phase);

// What became of a run from the viewer buffer to the overlay.
enum class PaintOutcome {
  Painted,         // the overlay holds the new boundary
  NoScaledBuffer,  // the scaled-mask buffer could not be had
  NoWorkBuffer,    // the scaling's work buffer could not be had
  NoBinaryBuffer,  // the 0/255 map could not be had
  NoTarget,        // there is no overlay buffer
};

// The whole image work after the viewer buffer is filled: scale, optionally
// invert, extract the boundary, clear the overlay and paint. The overlay is
// written only when the outcome is Painted.
PaintOutcome PaintBoundaryFromViewer(LogFn log, const uint8_t* viewer, int32_t viewerWidth,
                                     int32_t viewerHeight, int32_t width, int32_t height,
                                     bool inverse, uint8_t* target, int64_t targetBytes,
                                     const uint8_t* boundaryColorImage, int32_t phase);

}  // namespace boundary
