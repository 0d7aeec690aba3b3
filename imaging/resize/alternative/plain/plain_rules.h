// What the plain set's passes share: the store of a float column value.
// Included only by the plain set's sources, inside the baseline build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/alternative/alt_interior.h"
#include "resize/resize_arith.h"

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

}  // namespace plain
}  // namespace TZ_BUILD_NS
