/*
 * Builds the four kernel tables of one build at compile time. Each family's member list is
 * expanded with a slot macro, so a list line becomes a loop over its sample types that computes
 * the slot, selects the owning build's routine and stores it.
 */
#include "resize/front/resize_tables.h"

#include "resize/cubic/cubic_members.h"
#include "resize/nearest_linear/linear_members.h"
#include "resize/nearest_linear/nearest_members.h"

namespace TZ_BUILD_NS {
namespace {

// One member line: the routine of the owning build into the slot of each
// sample type it serves.
#define TZ_FILL_SLOTS(SlotOf, routine, set, layout, owners, ...)   \
  for (SampleType type : {__VA_ARGS__})                            \
    PutSlot(t, SlotOf(KernelSet::set, type, KernelLayout::layout), \
            OwnedBy(owners, kBuild, TZ_EACH_BUILD_OF(routine)));
// The expansion stores into a variable named t, so the functions below must keep that name.
#define TZ_NEAREST_SLOT(...) TZ_FILL_SLOTS(NearestSlot, __VA_ARGS__)
#define TZ_LINEAR_SLOT(...) TZ_FILL_SLOTS(LinearSlot, __VA_ARGS__)
#define TZ_CUBIC_SLOT(...) TZ_FILL_SLOTS(CubicSlot, __VA_ARGS__)
#define TZ_LANCZOS_SLOT(...) TZ_FILL_SLOTS(LanczosSlot, __VA_ARGS__)

// Being consteval, a slot number outside the array stops the build instead of writing past it.
consteval ResizeNearestKernels NearestKernels() {
  ResizeNearestKernels t{};
  TZ_RESIZE_NEAREST_MEMBERS(TZ_NEAREST_SLOT)
  return t;
}
consteval ResizeLinearKernels LinearKernels() {
  // A Main one-sample U16 line lands in slot 8 + 4 + 1 = 13.
  ResizeLinearKernels t{};
  TZ_RESIZE_LINEAR_MEMBERS(TZ_LINEAR_SLOT)
  return t;
}
consteval ResizeCubicKernels CubicKernels() {
  ResizeCubicKernels t{};
  TZ_RESIZE_CUBIC_MEMBERS(TZ_CUBIC_SLOT)
  return t;
}
consteval ResizeLanczosKernels LanczosKernels() {
  ResizeLanczosKernels t{};
  // The routine's pointer type picks the PutSlot overload, which rebases the number: slot 13
  // becomes lagrange1[0].
  TZ_RESIZE_LANCZOS_MEMBERS(TZ_LANCZOS_SLOT)
  return t;
}

#undef TZ_NEAREST_SLOT
#undef TZ_LINEAR_SLOT
#undef TZ_CUBIC_SLOT
#undef TZ_LANCZOS_SLOT
#undef TZ_FILL_SLOTS

}  // namespace

// The header's extern declarations give these const tables external linkage.
constinit const ResizeNearestKernels ResizeNearestTable = NearestKernels();
constinit const ResizeLinearKernels ResizeLinearTable = LinearKernels();
constinit const ResizeCubicKernels ResizeCubicTable = CubicKernels();
constinit const ResizeLanczosKernels ResizeLanczosTable = LanczosKernels();

}  // namespace TZ_BUILD_NS
