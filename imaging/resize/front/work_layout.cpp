#include "resize/front/work_layout.h"

#include <cstddef>
#include <cstdint>

namespace TZ_BUILD_NS {
namespace {

using Q = WorkQuantity;
using P = WorkPiece;
using S = WorkStage;

constexpr WorkCount Per(int32_t perUnit, Q a, Q b = Q::One, Q c = Q::One) {
  return {perUnit, {a, b, c}};
}
// bytes x outer x roundUp(count, granule).
constexpr WorkReserve Up(int32_t bytes, Q outer, WorkCount count, int32_t granule) {
  return {bytes, outer, count, granule - 1, granule};
}
// bytes x outer x roundDown(count + slack, granule).
constexpr WorkReserve Down(int32_t bytes, Q outer, WorkCount count, int32_t slack,
                           int32_t granule) {
  return {bytes, outer, count, slack, granule};
}
constexpr WorkReserve kReservedAbove{};  // an earlier line's reservation covers this piece

constexpr WorkUnitBytes kInt32{4, 0, 0};
constexpr WorkUnitBytes kFloat{4, 0, 0};
constexpr WorkUnitBytes kQ14OrFloat{4, 2, 0};  // int16 for 8-bit samples, else f32
constexpr WorkUnitBytes kWeightType{4, 0, 8};  // f32, double for F64

// colOfs and rowOfs open every table-building path.
#define TZ_OFFSET_TABLES                                       \
  {P::ColOfs,                                                  \
   S::Tables,                                                  \
   16,                                                         \
   0,                                                          \
   Per(1, Q::DstWidth),                                        \
   kInt32,                                                     \
   Up(4, Q::One, Per(1, Q::DstWidth), 16)},                    \
  {                                                            \
    P::RowOfs, S::Tables, 16, 0, Per(1, Q::DstHeight), kInt32, \
        Up(4, Q::One, Per(1, Q::DstHeight), 16)                \
  }

constexpr WorkRegion kNearest[] = {TZ_OFFSET_TABLES};

// Linear: xW holds an int16 pair (8-bit) or one f32 per column, 4 bytes
// either way; the two ring rows hold interior samples of the packed
// channels, int16 for 8-bit images. The second ring row of an 8-bit
// interleaved image sits on 16 bytes.
constexpr WorkRegion kLinear[] = {
    TZ_OFFSET_TABLES,
    {P::XW, S::Tables, 32, 0, Per(1, Q::DstWidth), kFloat, Up(4, Q::One, Per(1, Q::DstWidth), 64)},
    {P::YW, S::Tables, 32, 0, Per(1, Q::DstHeight), kQ14OrFloat,
     Up(4, Q::One, Per(1, Q::DstHeight), 64)},
    // both ring rows
    {P::Ring0, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kQ14OrFloat,
     Down(4, Q::Channels, Per(2, Q::DstWidth), 127, 64)},
    {P::Ring1, S::AfterCounts, 32, 16, Per(1, Q::InteriorWidth, Q::PackedChannels), kQ14OrFloat,
     kReservedAbove},
};

// Cubic: the fractions and the four ring rows on 64 bytes, then four
// weights per column and per row.
constexpr WorkRegion kCubic[] = {
    TZ_OFFSET_TABLES,
    {P::XFrac, S::Tables, 64, 0, Per(1, Q::DstWidth), kFloat,
     Up(4, Q::One, Per(1, Q::DstWidth), 32)},
    {P::YFrac, S::Tables, 64, 0, Per(1, Q::DstHeight), kFloat,
     Up(4, Q::One, Per(1, Q::DstHeight), 32)},
    // all four ring rows
    {P::Ring0, S::AfterCounts, 64, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     Down(4, Q::Channels, Per(4, Q::DstWidth), 255, 64)},
    {P::Ring1, S::AfterCounts, 64, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring2, S::AfterCounts, 64, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring3, S::AfterCounts, 64, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::XW, S::AfterCounts, 32, 0, Per(4, Q::DstWidth), kFloat,
     Down(4, Q::One, Per(4, Q::DstWidth), 127, 32)},
    {P::YW, S::AfterCounts, 32, 0, Per(4, Q::DstHeight), kFloat,
     Down(4, Q::One, Per(4, Q::DstHeight), 127, 32)},
};

// Six-tap: as cubic on 32 bytes, six ring rows and six weights a tap.
constexpr WorkRegion kLanczos[] = {
    TZ_OFFSET_TABLES,
    {P::XFrac, S::Tables, 32, 0, Per(1, Q::DstWidth), kFloat,
     Up(4, Q::One, Per(1, Q::DstWidth), 32)},
    {P::YFrac, S::Tables, 32, 0, Per(1, Q::DstHeight), kFloat,
     Up(4, Q::One, Per(1, Q::DstHeight), 32)},
    // all six ring rows
    {P::Ring0, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     Down(4, Q::Channels, Per(6, Q::DstWidth), 191, 32)},
    {P::Ring1, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring2, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring3, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring4, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::Ring5, S::AfterCounts, 32, 0, Per(1, Q::InteriorWidth, Q::PackedChannels), kFloat,
     kReservedAbove},
    {P::XW, S::AfterCounts, 32, 0, Per(6, Q::DstWidth), kFloat,
     Down(4, Q::One, Per(6, Q::DstWidth), 191, 32)},
    {P::YW, S::AfterCounts, 32, 0, Per(6, Q::DstHeight), kFloat,
     Down(4, Q::One, Per(6, Q::DstHeight), 191, 32)},
};

// Super-sampling: no table; the kernel's row is the buffer from its first
// 16-byte boundary on, 8 bytes per source column and channel reserved.
constexpr WorkRegion kSuperSample[] = {
    {P::SuperRow, S::Tables, 16, 0, Per(0, Q::One), kFloat,
     Up(8, Q::Channels, Per(1, Q::SrcWidth), 16)},
};

// The separable path: index and weight tables per axis (the index line
// reserves 4 + 4 bytes a tap for both), the accumulator row and every
// source row filtered across, each on 16 bytes.
constexpr WorkRegion kSeparable[] = {
    {P::SepXIndex, S::Tables, 16, 0, Per(1, Q::DstWidth, Q::TapsX), kInt32,
     Up(8, Q::One, Per(1, Q::TapsX, Q::DstWidth), 16)},
    {P::SepYIndex, S::Tables, 16, 0, Per(1, Q::DstHeight, Q::TapsY), kInt32,
     Up(8, Q::One, Per(1, Q::DstHeight, Q::TapsY), 16)},
    {P::SepXWeight, S::Tables, 16, 0, Per(1, Q::DstWidth, Q::TapsX), kWeightType, kReservedAbove},
    {P::SepYWeight, S::Tables, 16, 0, Per(1, Q::DstHeight, Q::TapsY), kWeightType, kReservedAbove},
    {P::SepAccumulator, S::Tables, 16, 0, Per(1, Q::DstWidth, Q::PixelStride), kWeightType,
     Up(4, Q::One, Per(1, Q::DstWidth, Q::Channels), 16)},
    {P::SepFiltered, S::Tables, 16, 0, Per(1, Q::SrcHeight, Q::DstWidth, Q::PixelStride),
     kWeightType, Up(8, Q::One, Per(1, Q::DstWidth, Q::SrcHeight, Q::Channels), 16)},
};

#undef TZ_OFFSET_TABLES

// Exact counts: sums and products saturate at INT64_MAX instead of
// wrapping, far above the 2^31 limit that refuses them.
constexpr int64_t kSaturated = INT64_MAX;
int64_t Add(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? kSaturated : r;
}
int64_t Mul(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? kSaturated : r;
}

int64_t Value(const WorkQuantities& q, Q which) {
  return which == Q::One ? 1 : q.v[static_cast<int32_t>(which)];
}

int64_t Count(const WorkQuantities& q, const WorkCount& c) {
  int64_t v = c.perUnit;
  for (Q f : c.of) v = Mul(v, Value(q, f));
  return v;
}

int64_t Reserved(const WorkQuantities& q, const WorkReserve& r) {
  if (r.bytes == 0) return 0;
  const int64_t padded = Add(Count(q, r.count), r.slack);
  const int64_t rounded = padded == kSaturated ? kSaturated : padded / r.granule * r.granule;
  return Mul(Mul(r.bytes, Value(q, r.outer)), rounded);
}

int32_t UnitBytes(const WorkUnitBytes& b, SampleType type) {
  if (type == SampleU8 && b.u8 != 0) return b.u8;
  if (type == SampleF64 && b.f64 != 0) return b.f64;
  return b.bytes;
}

// Walks one stage's pieces from the address `start`: each piece begins at
// the end of the one before, rounded up to its alignment. Calls
// place(piece, address) for each and returns the bytes from start to the end
// of the last, saturating at INT64_MAX. Addresses are integers, so a count
// too large for any buffer wraps nothing.
template <class Place>
int64_t WalkWorkRegions(WorkPath path, WorkStage stage, const WorkQuantities& q,
                        SampleType sampleType, bool packed, uintptr_t start, Place place) {
  int64_t end = 0;
  for (const WorkRegion& r : ResizeWorkRegions(path)) {
    if (r.stage != stage) continue;
    const bool packedU8 = sampleType == SampleU8 && packed && r.packedU8Alignment != 0;
    const auto alignment = static_cast<int64_t>(packedU8 ? r.packedU8Alignment : r.alignment);
    const int64_t at = static_cast<int64_t>((start + static_cast<uintptr_t>(end)) % alignment);
    const int64_t offset = Add(end, (alignment - at) % alignment);
    place(r.piece, start + static_cast<uintptr_t>(offset));
    // A count below 1 (an interior without columns) places an empty piece.
    const int64_t units = Count(q, r.units);
    end = Add(offset, units > 0 ? Mul(units, UnitBytes(r.unitBytes, sampleType)) : 0);
  }
  return end;
}

}  // namespace

std::span<const WorkRegion> ResizeWorkRegions(WorkPath path) {
  switch (path) {
    case WorkPath::Nearest:
      return kNearest;
    case WorkPath::Linear:
      return kLinear;
    case WorkPath::Cubic:
      return kCubic;
    case WorkPath::Lanczos:
      return kLanczos;
    case WorkPath::SuperSample:
      return kSuperSample;
    case WorkPath::Separable:
      return kSeparable;
    default:
      return {};
  }
}

void PlaceWorkRegions(WorkPlacement* placement, WorkPath path, WorkStage stage,
                      const WorkQuantities& q, SampleType sampleType, bool packed) {
  const auto start = reinterpret_cast<uintptr_t>(placement->end);
  const int64_t end =
      WalkWorkRegions(path, stage, q, sampleType, packed, start, [&](WorkPiece piece, uintptr_t p) {
        placement->at[static_cast<int32_t>(piece)] = reinterpret_cast<void*>(p);
      });
  placement->end = reinterpret_cast<uint8_t*>(start + static_cast<uintptr_t>(end));
}

int64_t PlacedWorkBytes(WorkPath path, WorkStage stage, const WorkQuantities& q,
                        SampleType sampleType, bool packed, const void* start) {
  return WalkWorkRegions(path, stage, q, sampleType, packed, reinterpret_cast<uintptr_t>(start),
                         [](WorkPiece, uintptr_t) {});
}

int64_t ReservedWorkBytes(WorkPath path, const WorkQuantities& q) {
  int64_t bytes = 0;
  for (const WorkRegion& r : ResizeWorkRegions(path)) bytes = Add(bytes, Reserved(q, r.reserve));
  return bytes;
}

}  // namespace TZ_BUILD_NS
