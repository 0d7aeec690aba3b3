// The ring of N horizontally filtered source rows that every separable
// interior kernel runs (two rows for linear, four for cubic, six for
// Lanczos). Included only by kernel sources, inside their build.
//
// How a kernel family uses it: its interior kernel calls
// `ring::Run<N>(srcStep, height, rowOfs, rows, rowPass, colPass)` with the N
// ring buffers the caller gave, a row pass `rowPass(offset, buffer)` that
// filters the source row at element offset `offset` (int64) into `buffer`,
// and a column pass `colPass(y, order)` that writes destination row y from
// the N buffers in `order` (top tap row first). The taps of destination row
// y are the rows rowOfs[y] + k * srcStep for k = -(N/2 - 1) .. N/2. The
// kernel itself decides what happens for an empty interior: Run fills the
// ring once before it looks at `height`.
//
// The bookkeeping: the ring turns by reordering buffer pointers, never by
// copying rows, and a source row is filtered once however many destination
// rows use it. lastOfs starts one element short of rowOfs[0] in the
// direction of the step; a destination row whose centre moved past it by d
// rows refills min(d, N) rows from the bottom up, each into the buffer of
// the oldest row, and the rows an advance passes over are never filtered.
// All of it runs in 64 bits: rowOfs[0] -/+ 1 and lastOfs + k * srcStep can
// leave the 32-bit range for offsets near it, and a wrapped sum would turn
// the advance tests around. A zero step compares like a negative one.
//
// `Advance` names the one place where the rings differ: how far the centre
// must have moved for the k-th refill. The two-row ring refills its upper
// row when the centre moved past lastOfs + srcStep (strictly); the four-
// and six-row rings refill row k when it moved at least k steps. For
// offsets that are multiples of srcStep, as the driver builds them, the two
// rules agree.
//
// A kernel that can fill all N rows faster together (the 8-bit linear
// kernel's exact halvings stream both rows in one pass) gives Run a
// `fullRefill(y, offsets, buffers, keep)` as well: when a destination row
// refills every row, it gets the N offsets and buffers in fill order
// (bottom row first) instead of N row passes. It returns true when it wrote
// destination row y too, which then needs no column pass. keep is false
// when the next destination row refills every row again (or there is none):
// the rows it would fill are then never read, and it may leave them
// unwritten.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"

namespace TZ_BUILD_NS {
namespace ring {

enum class Advance { PastStep, AtLeastSteps };

template <int N, Advance kAdvance, class Ring, class RowPass, class FullRefill, class ColPass>
inline void Run(int32_t srcStep, int32_t height, const int32_t* rowOfs, Ring* const (&rows)[N],
                RowPass rowPass, FullRefill fullRefill, ColPass colPass) {
  static_assert(N >= 2 && N % 2 == 0);
  constexpr int kBefore = N / 2 - 1;  // taps above the centre
  constexpr int kAfter = N / 2;       // taps below it, the centre's own excluded
  const int64_t s = srcStep;
  const bool down = s > 0;
  // Has the centre o moved at least k rows on from l?
  const auto reached = [&](int64_t o, int64_t l, int64_t k) {
    if constexpr (kAdvance == Advance::PastStep) {
      const int64_t q = l + (k - 1) * s;
      return down ? o > q : o < q;
    } else {
      const int64_t q = l + k * s;
      return down ? o >= q : o <= q;
    }
  };

  Ring* order[N];
  for (int k = 0; k < N; ++k) order[k] = rows[k];
  const int64_t first = rowOfs[0];
  for (int k = 1; k < N; ++k) rowPass(first + (k - 1 - kBefore) * s, order[k]);
  int64_t lastOfs = down ? first - 1 : first + 1;

  for (int32_t y = 0; y < height; ++y) {
    const int64_t o = rowOfs[y];
    bool written = false;
    if (down ? o > lastOfs : o < lastOfs) {
      // Refill j (j = 0 always, j >= 1 after an advance of j + 1 rows) takes
      // the oldest buffer, moves the ones above position N - 1 - j up and
      // puts it there, and fills row o + (kAfter - j) * srcStep into it.
      int count = 1;
      while (count < N && reached(o, lastOfs, count + 1)) ++count;
      int64_t ofs[N];
      Ring* into[N];
      for (int j = 0; j < count; ++j) {
        Ring* t = order[0];
        for (int i = 1; i < N - j; ++i) order[i - 1] = order[i];
        order[N - 1 - j] = t;
        ofs[j] = o + (kAfter - j) * s;
        into[j] = t;
      }
      if (count == N) {
        const bool keep = y + 1 < height && !reached(rowOfs[y + 1], o, N);
        written =
            fullRefill(y, static_cast<const int64_t*>(ofs), static_cast<Ring* const*>(into), keep);
      } else {
        for (int j = 0; j < count; ++j) rowPass(ofs[j], into[j]);
      }
      lastOfs = o;
    }
    if (!written) colPass(y, static_cast<Ring* const*>(order));
  }
}

// The same with every full refill done by N row passes.
template <int N, Advance kAdvance, class Ring, class RowPass, class ColPass>
inline void Run(int32_t srcStep, int32_t height, const int32_t* rowOfs, Ring* const (&rows)[N],
                RowPass rowPass, ColPass colPass) {
  Run<N, kAdvance>(
      srcStep, height, rowOfs, rows, rowPass,
      [&](int32_t, const int64_t* ofs, Ring* const* into, bool) {
        for (int j = 0; j < N; ++j) rowPass(ofs[j], into[j]);
        return false;
      },
      colPass);
}

}  // namespace ring
}  // namespace TZ_BUILD_NS
