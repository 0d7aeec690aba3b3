// What the plain set's passes share: the store of a float column value and
// the orchestration of its interior entries over the shared N-row ring.
// Included only by the plain set's sources, inside the baseline build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/resize_arith.h"
#include "resize/resize_ring.h"

namespace TZ_BUILD_NS {
namespace plain {

// A float column value into the sample type: unsigned samples v + 0.5000001
// in double, truncated; signed ones symmetrically about zero; floats as
// they are. By value: NaN stores 0, a value past the range the end on its
// side.
template <class T, class F>
inline T Store(F v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    if (v != v) return 0;
    return arith::RoundBiased<T>(static_cast<float>(v));
  }
}

// The ring of N rows every plain entry runs: primed from rowOfs[0] before
// height is looked at, refilled as the shared entries of its slot refill.
// A count below 1 touches nothing.
template <int N, ring::Advance kAdvance, class T, class R, class RowFn, class ColFn>
inline void Interior(const void* srcV, void* dstV, int32_t srcStep, int32_t dstStep,
                     int32_t width, int32_t height, const int32_t* rowOfs,
                     R* const (&rows)[N], RowFn row, ColFn col) {
  if (width < 1) return;
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  ring::Run<N, kAdvance>(
      srcStep, height, rowOfs, rows, [&](int64_t ofs, R* into) { row(src + ofs, into); },
      [&](int32_t y, R* const* order) { col(dst + static_cast<ptrdiff_t>(y) * dstStep, y, order); });
}

}  // namespace plain
}  // namespace TZ_BUILD_NS
