// The clamped border scheme of the N-tap resize kernels (N = 2 linear, 4
// cubic, 6 Lanczos): which destination pixels a border pass writes, in which
// order, and which source samples a tap that leaves the image reads instead.
// Included only by kernel sources, inside their build.
//
// How a kernel family uses it. A destination row or column whose taps
// floor(c) - (N/2 - 1) .. floor(c) + N/2 reach past an edge of the source
// has a level: the driver's border counts are cumulative by level (top[l]
// counts the rows with c < l, bottom[l] those with c >= n - 1 - l, l = 0 ..
// N/2 - 1; columns alike), and level 0 is the outermost. The border pass
// calls
//
//   border::WalkStrips<N / 2>(width, height, top, bottom, left, right,
//                             topRow, sideRun, bottomRow)
//
// which visits the four strips in their fixed order, each complete before
// the next: topRow(y, level) for the top rows, over the full width; then,
// for every middle row (those no top or bottom count covers), the left
// strip's runs sideRun(y, x0, x1, Side::Left, level) in increasing x; then
// the right strip's runs (Side::Right) of every middle row; then
// bottomRow(y) for the bottom rows, whose level the pass finds from rowOfs
// (`border::BottomLevel`). A level's run may be empty and is then skipped.
// Within a row, the runs come in increasing x: left levels 0, 1, ...; right
// levels N/2 - 1 down to 0.
//
// `border::ClampedTaps<N>(centre, n, stride)` gives the element offsets of a
// centre's N taps along an axis of n samples `stride` apart, each clamped
// into 0 .. n - 1; a centre before the first sample takes the taps of
// centre -1, one at or past the last those of centre n - 1, so no offset
// ever leaves the image however far out the centre lies. The arithmetic
// that combines the taps (folded weights, the order of the sums, the
// store) is each family's own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/build.h"

namespace TZ_BUILD_NS {
namespace border {

enum class Side { Left, Right };

// The strips of a pass over interleaved pixels (a pass over one-sample
// pixels walks every strip at stride 1, one sample): the top and bottom
// strips take three samples at the pixel stride, or four at a stride of 4;
// the sides every channel at the stride when the two agree, else three of
// four.
template <class Pass>
inline void SetInterleavedStrips(Pass& pass, int32_t pixelStride, int32_t channels) {
  pass.tbStride = channels == 3 ? pixelStride : 4;
  pass.tbSamples = channels == 3 ? 3 : 4;
  pass.lrStride = pixelStride == channels ? pixelStride : 4;
  pass.lrSamples = pixelStride == channels ? channels : 3;
}

// Element offsets of the taps -(N/2 - 1) .. N/2 of the centre at element
// offset j (the centre's index times stride, stride > 0). Outside the
// interior the zones are tested in a fixed order: before the first sample,
// the centres 0 .. N/2 - 2, at or past the last sample, the centres n - 2 ..
// n - N/2. The interior test comes first only because it is the common
// case: no zone test passes for a centre inside it.
template <int N>
[[gnu::always_inline]] inline std::array<ptrdiff_t, N> ClampedTaps(int32_t j, int32_t n,
                                                                   int32_t stride) {
  constexpr int kBefore = N / 2 - 1;
  constexpr int kAfter = N / 2;
  const ptrdiff_t s = stride;
  std::array<ptrdiff_t, N> t;
  if (j > (kBefore - 1) * s && j < static_cast<ptrdiff_t>(n - kAfter) * s) {
    for (int k = 0; k < N; ++k) t[k] = j + (k - kBefore) * s;
    return t;
  }
  ptrdiff_t centre = n - kAfter;  // every test below fails only inside the interior
  if (j < 0) {
    centre = -1;
  } else if (j <= (kBefore - 1) * s) {
    centre = 0;
    while (j > centre * s) ++centre;  // the first of 0 .. N/2 - 2 at or past j
  } else if (j > static_cast<ptrdiff_t>(n - 2) * s) {
    centre = n - 1;
  } else {
    for (int k = 1; k < kAfter; ++k)
      if (j >= static_cast<ptrdiff_t>(n - 1 - k) * s) {
        centre = n - 1 - k;
        break;
      }
  }
  for (int k = 0; k < N; ++k) {
    ptrdiff_t i = centre + k - kBefore;
    i = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
    t[k] = i * s;
  }
  return t;
}

// The level of a bottom-strip row from its centre's element offset: 0 for a
// centre at or past the last row, l for one at row n - 1 - l (compared at
// or past, in the direction of the step), and the innermost level for any
// other.
template <int L>
inline int BottomLevel(int32_t centreOfs, int32_t n, int32_t step) {
  const int64_t o = centreOfs;
  for (int l = 0; l < L - 1; ++l) {
    const int64_t edge = int64_t{n - 1 - l} * step;
    if (step >= 0 ? o >= edge : o <= edge) return l;
  }
  return L - 1;
}

// The four strips of L levels per side, in their order (see above). The
// level of a strip row or column is the first whose count covers it, so
// counts that are not cumulative still give every pixel one level.
template <int L, class TopRow, class SideRun, class BottomRow>
inline void WalkStrips(int32_t width, int32_t height, const int32_t (&top)[L],
                       const int32_t (&bottom)[L], const int32_t (&left)[L],
                       const int32_t (&right)[L], TopRow topRow, SideRun sideRun,
                       BottomRow bottomRow) {
  // Ends of the runs of levels 0 .. l, counted from the edge.
  const auto ends = [](const int32_t(&c)[L], int32_t(&e)[L]) {
    int32_t reach = 0;
    for (int l = 0; l < L; ++l) {
      reach = c[l] > reach ? c[l] : reach;
      e[l] = reach < c[L - 1] ? reach : c[L - 1];
    }
  };

  for (int32_t y = 0; y < top[L - 1]; ++y) {
    int level = 0;
    while (level < L - 1 && y >= top[level]) ++level;
    topRow(y, level);
  }

  const int32_t midBegin = top[L - 1];
  const int32_t midEnd = height - bottom[L - 1];
  if (midBegin < midEnd) {
    if (left[L - 1] > 0) {
      int32_t e[L];
      ends(left, e);
      for (int32_t y = midBegin; y < midEnd; ++y)
        for (int l = 0; l < L; ++l) {
          const int32_t x0 = l == 0 ? 0 : e[l - 1];
          if (x0 < e[l]) sideRun(y, x0, e[l], Side::Left, l);
        }
    }
    if (right[L - 1] > 0) {
      int32_t e[L];
      ends(right, e);
      for (int32_t y = midBegin; y < midEnd; ++y)
        for (int l = L - 1; l >= 0; --l) {
          const int32_t x1 = width - (l == 0 ? 0 : e[l - 1]);
          if (width - e[l] < x1) sideRun(y, width - e[l], x1, Side::Right, l);
        }
    }
  }

  if (bottom[L - 1] > 0)
    for (int32_t y = midEnd; y < height; ++y) bottomRow(y);
}

}  // namespace border
}  // namespace TZ_BUILD_NS
