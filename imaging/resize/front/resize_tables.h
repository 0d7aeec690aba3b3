// The per-build kernel tables of the main driver: the interpolation mode
// picks the table, the sample type and the layout pick the slot.
//
// Every table has the one shape: blocks of four slots ordered by sample
// code (U8, U16, F32, S16), one block per kernel layout and kernel set,
// then the F64 slots, and one slot function that maps (set, sample type,
// layout) to the slot number. Each family lists its members once
// (*_members.h); the tables are filled from those lists, and a slot whose
// kernel the library does not hold yet stays null. The driver computes
// only the Main slots of the four driver sample types.
#pragma once
#include <array>
#include <cstdint>

#include "frame/build.h"
#include "resize/cubic/cubic.h"
#include "resize/front/resize_types.h"
#include "resize/lanczos/lanczos.h"
#include "resize/nearest_linear/linear_interior.h"
#include "resize/nearest_linear/nearest_copy.h"

inline constexpr int32_t kResizeNearestSlots = 15;
inline constexpr int32_t kResizeLinearSlots = 18;
inline constexpr int32_t kResizeCubicSlots = 10;
inline constexpr int32_t kResizeLanczosSlots = 22;

// The kernel sets of a table: Main is what the driver runs; the others fill
// slots that no driver computes (the second linear set, and the six-tap
// table's Lagrange and edge-replicating entries).
enum class KernelSet : int32_t { Main, Alternative, Lagrange, Replicate };

namespace resize_slots {
static constexpr int32_t Code(SampleType t) { return SampleCode(t); }
static constexpr bool One(KernelLayout l) { return l == KernelLayout::One; }
}  // namespace resize_slots

// Nearest: three samples 0-3, one 4-7, four 8-11, then F64 one, three, four.
static constexpr int32_t NearestSlot(KernelSet, SampleType t, KernelLayout l) {
  if (t == SampleF64) return l == KernelLayout::One ? 12 : l == KernelLayout::Three ? 13 : 14;
  const int32_t block = l == KernelLayout::One ? 4 : l == KernelLayout::Four ? 8 : 0;
  return block + resize_slots::Code(t);
}

// Linear: the second set 0-7, the main set 8-15 (three or four samples,
// then one), F64 one 16, three or four 17.
static constexpr int32_t LinearSlot(KernelSet s, SampleType t, KernelLayout l) {
  if (t == SampleF64) return resize_slots::One(l) ? 16 : 17;
  const int32_t set = s == KernelSet::Alternative ? 0 : 8;
  return set + (resize_slots::One(l) ? 4 : 0) + resize_slots::Code(t);
}

// Cubic: three or four samples 0-3, one 4-7, F64 one 8, three or four 9.
static constexpr int32_t CubicSlot(KernelSet, SampleType t, KernelLayout l) {
  if (t == SampleF64) return resize_slots::One(l) ? 8 : 9;
  return (resize_slots::One(l) ? 4 : 0) + resize_slots::Code(t);
}

// Six-tap: as cubic for the Main set; Lagrange 10-12 (three or four) and
// 13-15 (one), edge-replicating 16-18 and 19-21, each block U8, U16, F32.
static constexpr int32_t LanczosSlot(KernelSet s, SampleType t, KernelLayout l) {
  if (s == KernelSet::Main) return CubicSlot(s, t, l);
  const int32_t set = s == KernelSet::Lagrange ? 10 : 16;
  return set + (resize_slots::One(l) ? 3 : 0) + resize_slots::Code(t);
}

// Whose routine a build's slot holds, by build: where two builds' compiler
// output would be the same, the later build takes the earlier one's.
using BuildOwners = std::array<tz::Build, tz::kBuildCount>;
inline constexpr BuildOwners kOwnBuild{tz::Build::Base, tz::Build::Ssse3, tz::Build::Sse41,
                                       tz::Build::Avx, tz::Build::Avx2};
// BuildSse41's float members gain nothing over the baseline's.
inline constexpr BuildOwners kSse41RunsBase{tz::Build::Base, tz::Build::Ssse3, tz::Build::Base,
                                            tz::Build::Avx, tz::Build::Avx2};
// BuildAvx2's 8-bit one-channel linear border pass is BuildAvx's.
inline constexpr BuildOwners kAvx2RunsAvx{tz::Build::Base, tz::Build::Ssse3, tz::Build::Sse41,
                                          tz::Build::Avx, tz::Build::Avx};
// The nearest copies and the 8-bit interleaved linear border pass:
// BuildSse41 runs the baseline's, BuildAvx2 BuildAvx's.
inline constexpr BuildOwners kSse41RunsBaseAvx2RunsAvx{
    tz::Build::Base, tz::Build::Ssse3, tz::Build::Base, tz::Build::Avx, tz::Build::Avx};
// The one-sample 8-bit nearest copy: the baseline's in every build but BuildSsse3.
inline constexpr BuildOwners kBaseUnlessSsse3{tz::Build::Base, tz::Build::Ssse3, tz::Build::Base,
                                              tz::Build::Base, tz::Build::Base};

// One table: the slots in slot order. (No member functions: code shared by
// the builds' units must not be left for the linker to pick a copy of.)
template <class Fn, int32_t N>
struct ResizeKernelTable {
  Fn slot[N];
};

using ResizeNearestKernels = ResizeKernelTable<ResizeNearestCopyFn, kResizeNearestSlots>;
using ResizeLinearKernels = ResizeKernelTable<ResizeLinearInteriorFn, kResizeLinearSlots>;
using ResizeCubicKernels = ResizeKernelTable<ResizeCubicInteriorFn, kResizeCubicSlots>;

// The six-tap table's slots 10-21 take lists of their own, so the table is
// laid out as its blocks, each with its pointer type, in slot order.
struct ResizeLanczosKernels {
  ResizeLanczosInteriorFn slot[10];               // 0-9
  ResizeLagrangeInterior3or4Fn lagrange3or4[3];   // 10-12
  ResizeLagrangeInterior1Fn lagrange1[3];         // 13-15
  ResizeLanczosReplicate3or4Fn replicate3or4[3];  // 16-18
  ResizeLanczosReplicate1Fn replicate1[3];        // 19-21
};
static_assert(sizeof(ResizeLanczosKernels) == kResizeLanczosSlots * sizeof(void (*)()));

// Places a routine at its slot number.
template <class Fn, int32_t N>
static constexpr void PutSlot(ResizeKernelTable<Fn, N>& t, int32_t slot, Fn fn) {
  t.slot[slot] = fn;
}
static constexpr void PutSlot(ResizeLanczosKernels& t, int32_t slot, ResizeLanczosInteriorFn fn) {
  t.slot[slot] = fn;
}
static constexpr void PutSlot(ResizeLanczosKernels& t, int32_t slot,
                              ResizeLagrangeInterior3or4Fn fn) {
  t.lagrange3or4[slot - 10] = fn;
}
static constexpr void PutSlot(ResizeLanczosKernels& t, int32_t slot, ResizeLagrangeInterior1Fn fn) {
  t.lagrange1[slot - 13] = fn;
}
static constexpr void PutSlot(ResizeLanczosKernels& t, int32_t slot,
                              ResizeLanczosReplicate3or4Fn fn) {
  t.replicate3or4[slot - 16] = fn;
}
static constexpr void PutSlot(ResizeLanczosKernels& t, int32_t slot, ResizeLanczosReplicate1Fn fn) {
  t.replicate1[slot - 19] = fn;
}

// The routine of the build that owners names for build b, from the five
// builds' routines of one name (TZ_EACH_BUILD_OF).
template <class Fn>
static constexpr Fn OwnedBy(const BuildOwners& owners, tz::Build b,
                            const Fn (&each)[tz::kBuildCount]) {
  return each[static_cast<int>(owners[static_cast<int>(b)])];
}

TZ_IN_EACH_BUILD(extern const ResizeNearestKernels ResizeNearestTable;
                 extern const ResizeLinearKernels ResizeLinearTable;
                 // One table for the four cubic modes: they differ only in their weights.
                 extern const ResizeCubicKernels ResizeCubicTable;
                 extern const ResizeLanczosKernels ResizeLanczosTable;)
