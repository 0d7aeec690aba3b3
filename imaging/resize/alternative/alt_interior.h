// The ring every interior kernel of the alternative sets runs: the shared
// N-row ring over untyped source and destination, with the rule that a
// width or height below 1 touches nothing. Included only by kernel
// sources, inside their build.
//
// row(srcRow, buffer) filters the source row starting at srcRow into a
// ring buffer; col(dstRow, y, order) writes destination row y from the N
// buffers, top tap row first. The ring is primed from rowOfs[0] (ring::Run)
// only once there is a destination row to write: an empty region reads no
// offset, source row or ring row.
#pragma once
#include <cstddef>
#include <cstdint>

#include "resize/resize_ring.h"

namespace TZ_BUILD_NS {
namespace alt {

template <int N, ring::Advance kAdvance, class T, class R, class RowFn, class ColFn>
inline void Interior(const void* srcV, void* dstV, int32_t srcStep, int32_t dstStep, int32_t width,
                     int32_t height, const int32_t* rowOfs, R* const (&rows)[N], RowFn row,
                     ColFn col) {
  if (width < 1 || height < 1) return;
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  ring::Run<N, kAdvance>(
      srcStep, height, rowOfs, rows, [&](int64_t ofs, R* into) { row(src + ofs, into); },
      [&](int32_t y, R* const* order) {
        col(dst + static_cast<ptrdiff_t>(y) * dstStep, y, order);
      });
}

}  // namespace alt
}  // namespace TZ_BUILD_NS
