// The baseline's plain kernel tables, filled from the plain member lists at
// the slots the shared slot functions give; their padding stays null. The
// nearest table holds the baseline's nearest copies themselves.
#include "resize/alternative/plain/plain.h"

#if TZ_BUILD_IS(Base)

#include "resize/nearest_linear/nearest_members.h"

namespace TZ_BUILD_NS {
namespace {

// Expands inside a function that has a local table named t. For each sample type in the list it
// puts the same routine's address into the slot SlotOf gives for that set, type and layout, so one
// routine can serve several types.
#define TZ_PLAIN_FILL(SlotOf, routine, set, layout, ...) \
  for (SampleType type : {__VA_ARGS__})                  \
    PutSlot(t, SlotOf(KernelSet::set, type, KernelLayout::layout), &routine);
// The nearest member list carries an extra owners field; it is dropped here so that the remaining
// arguments line up with the fill.
#define TZ_PLAIN_NEAREST(routine, set, layout, owners, ...) \
  TZ_PLAIN_FILL(NearestSlot, routine, set, layout, __VA_ARGS__)
#define TZ_PLAIN_LINEAR(...) TZ_PLAIN_FILL(LinearSlot, __VA_ARGS__)
#define TZ_PLAIN_CUBIC(...) TZ_PLAIN_FILL(CubicSlot, __VA_ARGS__)
#define TZ_PLAIN_LANCZOS(...) TZ_PLAIN_FILL(LanczosSlot, __VA_ARGS__)

// Value-initialising t nulls each slot before the list fills its own, so a slot that no member
// names reads as null.
consteval ResizeNearestPlainKernels NearestKernels() {
  ResizeNearestPlainKernels t{};
  TZ_RESIZE_NEAREST_MEMBERS(TZ_PLAIN_NEAREST)
  return t;
}
consteval ResizeLinearPlainKernels LinearKernels() {
  ResizeLinearPlainKernels t{};
  TZ_RESIZE_LINEAR_PLAIN_MEMBERS(TZ_PLAIN_LINEAR)
  return t;
}
consteval ResizeCubicPlainKernels CubicKernels() {
  ResizeCubicPlainKernels t{};
  TZ_RESIZE_CUBIC_PLAIN_MEMBERS(TZ_PLAIN_CUBIC)
  return t;
}
consteval ResizeLanczosPlainKernels LanczosKernels() {
  ResizeLanczosPlainKernels t{};
  TZ_RESIZE_LANCZOS_PLAIN_MEMBERS(TZ_PLAIN_LANCZOS)
  return t;
}

#undef TZ_PLAIN_NEAREST
#undef TZ_PLAIN_LINEAR
#undef TZ_PLAIN_CUBIC
#undef TZ_PLAIN_LANCZOS
#undef TZ_PLAIN_FILL

}  // namespace

// With constinit the tables exist before any dynamic initialisation runs, so start-up code
// elsewhere can already read them.
constinit const ResizeNearestPlainKernels ResizeNearestPlainTable = NearestKernels();
constinit const ResizeLinearPlainKernels ResizeLinearPlainTable = LinearKernels();
constinit const ResizeCubicPlainKernels ResizeCubicPlainTable = CubicKernels();
constinit const ResizeLanczosPlainKernels ResizeLanczosPlainTable = LanczosKernels();

}  // namespace TZ_BUILD_NS

#endif
