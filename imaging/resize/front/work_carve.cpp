// The main driver's carve of the caller's work buffer into ResizeWork, from
// the work layout that the size query reads as well.
#include <cstddef>
#include <cstdint>

#include "resize/front/resize_driver.h"
#include "resize/front/work_layout.h"

namespace TZ_BUILD_NS {
namespace {

// The outer modulo turns a full step into zero, so an aligned address stays put: with alignment
// 16, address 40 moves by 8 to 48, and 48 moves by 0.
uint8_t* AlignUp(uint8_t* p, uintptr_t alignment) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return p + ((alignment - v % alignment) % alignment);
}

// The border level whose interior the path's ring rows hold.
int32_t RingLevel(WorkPath path) {
  return path == WorkPath::Lanczos ? 2 : path == WorkPath::Cubic ? 1 : 0;
}

// Quantities not set here stay zero, which would make any piece counted in them empty. The Tables
// stage gets by with these two, since its pieces on the non-separable paths count only destination
// columns or rows.
WorkQuantities CarveQuantities(int32_t dstWidth, int32_t dstHeight) {
  WorkQuantities q{};
  q.v[static_cast<int32_t>(WorkQuantity::DstWidth)] = dstWidth;
  q.v[static_cast<int32_t>(WorkQuantity::DstHeight)] = dstHeight;
  return q;
}

// The pieces a stage placed, into the driver's record.
void Collect(const WorkPlacement& placed, ResizeWork* w) {
  const auto at = [&](WorkPiece p) { return placed.at[static_cast<int32_t>(p)]; };
  // Each stage starts from an empty placement, so a null slot means "not placed in this stage".
  // The test keeps the second stage from wiping the table pointers of the first.
  if (at(WorkPiece::ColOfs)) w->colOfs = static_cast<int32_t*>(at(WorkPiece::ColOfs));
  if (at(WorkPiece::RowOfs)) w->rowOfs = static_cast<int32_t*>(at(WorkPiece::RowOfs));
  if (at(WorkPiece::XFrac)) w->xFrac = static_cast<float*>(at(WorkPiece::XFrac));
  if (at(WorkPiece::YFrac)) w->yFrac = static_cast<float*>(at(WorkPiece::YFrac));
  if (at(WorkPiece::XW)) w->xW = at(WorkPiece::XW);
  if (at(WorkPiece::YW)) w->yW = at(WorkPiece::YW);
  for (int32_t k = 0; k < 6; ++k) {
    // Relies on Ring0 to Ring5 being consecutive in WorkPiece.
    void* ring = placed.at[static_cast<int32_t>(WorkPiece::Ring0) + k];
    if (ring) w->ring[k] = ring;
  }
  if (at(WorkPiece::SuperRow)) w->superRow = at(WorkPiece::SuperRow);
  w->end = placed.end;
}

}  // namespace

ResizeWork CarveResizeTables(void* buffer, ResizeMode mode, SampleType sampleType, int32_t dstWidth,
                             int32_t dstHeight) {
  ResizeWork w{};
  WorkPlacement placed{};
  placed.end = AlignUp(static_cast<uint8_t*>(buffer), 16);
  PlaceWorkRegions(&placed, WorkPathOf(mode, false), WorkStage::Tables,
                   CarveQuantities(dstWidth, dstHeight), sampleType, false);
  Collect(placed, &w);
  return w;
}

// Call after CarveResizeTables on the same record, with the same mode, sample type and sizes:
// placement resumes at w->end.
void CarveResizeRings(ResizeWork* w, ResizeMode mode, SampleType sampleType,
                      const ResizeLayout& layout, int32_t dstWidth, int32_t dstHeight,
                      const ResizeBorderCounts& n) {
  const WorkPath path = WorkPathOf(mode, false);
  const int32_t level = RingLevel(path);
  const bool packed = IsInterleaved(layout);
  WorkQuantities q = CarveQuantities(dstWidth, dstHeight);
  q.v[static_cast<int32_t>(WorkQuantity::Channels)] = layout.channels;
  q.v[static_cast<int32_t>(WorkQuantity::PackedChannels)] = packed ? layout.channels : 1;
  // For cubic, 100 columns with 2 left and 3 right at level 1 give 95. Overlapping borders can
  // make this negative, and the ring rows are then placed empty.
  q.v[static_cast<int32_t>(WorkQuantity::InteriorWidth)] =
      static_cast<int64_t>(dstWidth) - n.left[level] - n.right[level];
  WorkPlacement placed{};
  placed.end = w->end;
  PlaceWorkRegions(&placed, path, WorkStage::AfterCounts, q, sampleType, packed);
  Collect(placed, w);
}

}  // namespace TZ_BUILD_NS
