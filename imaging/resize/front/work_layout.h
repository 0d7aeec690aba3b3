// The resize work buffer, described once: for each path, the pieces a
// driver carves out of the caller's buffer in placement order, and the bytes
// the size query reserves for them. CalcResizeWorkSize sums a path's
// reservations; the driver's carve places the same list's pieces. A piece
// and its reservation sit on one line, so the two cannot drift apart.
//
// Every piece starts at the end of the one before, rounded up to its
// alignment; the first at the buffer rounded up to 16 (the size query's 16
// extra bytes pay for that). A reservation is
//   bytes x outer x roundDown(perUnit x (product of its factors) + slack, granule),
// which with slack granule - 1 is a round-up; it covers its piece and the
// gap before it, or several pieces, the ones after it reserving nothing.
#pragma once
#include <cstdint>
#include <span>

#include "frame/build.h"
#include "resize/front/resize_types.h"

// The quantities counts are made of. The size query knows the rectangles,
// the channel count and (separable path) its tap bound; the carve knows the
// call's layout and, in its second stage, the border counts.
enum class WorkQuantity : uint8_t {
  One,
  DstWidth,
  DstHeight,
  SrcWidth,        // the size query's source rectangle
  SrcHeight,       // likewise (separable: the bound of the band of rows it filters); the
                   // separable path's carve: the source image's
  Channels,        // the query's nChannel; the carve's layout channels
  PackedChannels,  // channels of an interleaved image, else 1 (carve only)
  InteriorWidth,   // dstWidth less the border columns of the family's level (carve only)
  PixelStride,     // samples per pixel (separable carve only)
  TapsX,           // taps per destination column (separable path)
  TapsY,           // taps per destination row (separable path)
};
inline constexpr int32_t kWorkQuantities = 11;

// perUnit x the product of up to three quantities.
struct WorkCount {
  int32_t perUnit;
  WorkQuantity of[3];
};

// Bytes per counted unit: 8-bit samples and F64 samples may differ (0: as
// bytes).
struct WorkUnitBytes {
  int32_t bytes;
  int32_t u8;
  int32_t f64;
};

struct WorkReserve {
  int32_t bytes;  // 0: reserved by an earlier piece's line
  WorkQuantity outer;
  WorkCount count;
  int32_t slack;
  int32_t granule;
};

// Which pointer of the driver's work record receives a piece.
enum class WorkPiece : uint8_t {
  ColOfs,
  RowOfs,
  XFrac,
  YFrac,
  XW,
  YW,
  Ring0,
  Ring1,
  Ring2,
  Ring3,
  Ring4,
  Ring5,
  SuperRow,  // super-sampling: the kernel's row, the rest of the buffer
  // The separable path's pieces: its carve places them in this order.
  SepXIndex,
  SepYIndex,
  SepXWeight,
  SepYWeight,
  SepAccumulator,
  SepFiltered,
};
inline constexpr int32_t kWorkPieces = 19;

// The driver carves in two stages: the tables, then, once the border counts
// are known, the rings and whatever follows them.
enum class WorkStage : uint8_t { Tables, AfterCounts };

struct WorkRegion {
  WorkPiece piece;
  WorkStage stage;
  int32_t alignment;
  int32_t packedU8Alignment;  // 8-bit interleaved images (0: as alignment)
  WorkCount units;
  WorkUnitBytes unitBytes;
  WorkReserve reserve;
};

// The paths of the work buffer.
enum class WorkPath : uint8_t { None, Nearest, Linear, Cubic, Lanczos, SuperSample, Separable };

static constexpr WorkPath WorkPathOf(ResizeMode mode, bool separable) {
  if (mode == ResizeMode::Nearest) return WorkPath::Nearest;
  if (mode == ResizeMode::SuperSample) return WorkPath::SuperSample;
  const bool filtered =
      mode == ResizeMode::Linear || IsCubicMode(mode) || mode == ResizeMode::Lanczos3;
  if (!filtered) return WorkPath::None;
  if (separable) return WorkPath::Separable;
  if (mode == ResizeMode::Linear) return WorkPath::Linear;
  return IsCubicMode(mode) ? WorkPath::Cubic : WorkPath::Lanczos;
}

// Values of the quantities, indexed by WorkQuantity.
struct WorkQuantities {
  int64_t v[kWorkQuantities];
};

// Where the carve has placed the pieces so far.
struct WorkPlacement {
  uint8_t* end;
  void* at[kWorkPieces];
};

TZ_IN_EACH_BUILD(
    // The regions of one path, in placement order (empty for WorkPath::None).
    std::span<const WorkRegion> ResizeWorkRegions(WorkPath path);
    // Places the regions of one stage after placement->end.
    void PlaceWorkRegions(WorkPlacement* placement, WorkPath path, WorkStage stage,
                          const WorkQuantities& q, SampleType sampleType, bool packed);
    // The bytes from `start` to the end of the last piece of a stage, as
    // PlaceWorkRegions would place them there, saturating at INT64_MAX.
    int64_t PlacedWorkBytes(WorkPath path, WorkStage stage, const WorkQuantities& q,
                            SampleType sampleType, bool packed, const void* start);
    // The sum of the path's reservations, saturating at INT64_MAX.
    int64_t ReservedWorkBytes(WorkPath path, const WorkQuantities& q);)
