// The ring of six filtered rows of the edge-replicating six-tap kernels.
// Included only by kernel sources, inside their build (and by the test of
// its bookkeeping).
//
// It is not the interior kernels' ring (resize_ring.h): its first fill
// replicates the rows above and below the first base row by copies, in a
// fixed order from the base row out; its step-one mode brings in exactly
// one row per advancing destination row and repeats the newest row past
// the source's end by a copy; and every row it filters is clamped to the
// rows the caller says exist.
//
// How a kernel uses it: `replicate::Ring(srcStep, height, rowOfs, rows,
// topAvail, bottomBound, stepOne, filter, copy, column)` with the caller's
// six ring rows, `filter(offset, buffer)` running the row pass on the
// source row at sample offset `offset` (int64), `copy(from, to)` copying one
// filtered row onto another, and `column(y, positions)` writing destination
// row y from the six buffers top row first. Filtered rows never move
// between buffers: only the six pointers turn.
#pragma once
#include <algorithm>
#include <cstdint>

#include "frame/build.h"

namespace TZ_BUILD_NS {
namespace replicate {

// The six ring positions, top to bottom. Turning positions 0 .. n: each
// takes the buffer of the one below it, n the buffer that 0 had.
struct Positions {
  float* at[6];
  void Turn(int n) {
    float* const top = at[0];
    for (int i = 0; i < n; ++i) at[i] = at[i + 1];
    at[n] = top;
  }
};

// Every row filtered is clamped to the rows from topAvail rows above the
// first base row (at most two) down to row bottomBound - 1. For base rows
// inside the source this changes nothing: the refill's own bottom rule is
// the clamp. It keeps a first base row in the last two rows of a source of
// three or more from having the first fill read below the source. The
// advance tests run in 64 bits, where last + j * srcStep cannot wrap. A zero
// step compares like a negative one.
template <class Filter, class Copy, class Column>
inline void Ring(int32_t srcStep, int32_t height, const int32_t* rowOfs, float* const (&rows)[6],
                 int32_t topAvail, int32_t bottomBound, int32_t stepOne, Filter filter, Copy copy,
                 Column column) {
  const int64_t s = srcStep;
  const bool down = s > 0;
  const int64_t first = rowOfs[0];
  const int64_t above = topAvail == 0 || topAvail == 1 ? topAvail : 2;
  const int64_t top = first - above * s;
  const int64_t bottom = (int64_t{bottomBound} - 1) * s;
  const auto fill = [&](int64_t ofs, float* into) {
    const int64_t r = s == 0 ? 0
                      : down ? std::min(std::max(ofs, top), bottom)
                             : std::max(std::min(ofs, top), bottom);
    filter(r, into);
  };

  // The first fill: the base row at position 3, the two rows below it and
  // the two above, each replaced by a copy of the edge row where the source
  // ends. Position 0 is the first buffer the loop takes.
  Positions p{{rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]}};
  fill(first, p.at[3]);
  if (bottomBound == 1) {
    copy(p.at[3], p.at[4]);
    copy(p.at[3], p.at[5]);
  } else if (bottomBound == 2) {
    fill(first + s, p.at[4]);
    copy(p.at[4], p.at[5]);
  } else {
    fill(first + s, p.at[4]);
    fill(first + 2 * s, p.at[5]);
  }
  if (topAvail == 0) {
    copy(p.at[3], p.at[1]);
    copy(p.at[3], p.at[2]);
  } else if (topAvail == 1) {
    fill(first - s, p.at[2]);
    copy(p.at[2], p.at[1]);
  } else {
    fill(first - 2 * s, p.at[1]);
    fill(first - s, p.at[2]);
  }
  // One short of the first base row, so that destination row 0 brings in
  // exactly one row.
  int64_t last = down ? first - 1 : first + 1;
  const int64_t lastThree = (int64_t{bottomBound} - 3) * s;

  for (int32_t y = 0; y < height; ++y) {
    const int64_t o = rowOfs[y];
    if (down ? o > last : o < last) {
      if (stepOne != 0) {
        // One row per advancing destination row; from base row
        // bottomBound - 3 on the new bottom row repeats the one above it.
        p.Turn(5);
        if (down ? o >= lastThree : o <= lastThree)
          copy(p.at[4], p.at[5]);
        else
          fill(o + 3 * s, p.at[5]);
      } else {
        // Row j comes in while the base moved at least j rows, from the
        // bottom of the window up: base + 3 into position 5 first.
        for (int j = 1; j <= 6; ++j) {
          const int64_t q = last + j * s;
          if (j > 1 && !(down ? o >= q : o <= q)) break;
          p.Turn(6 - j);
          fill(o + (4 - j) * s, p.at[6 - j]);
        }
      }
      last = o;
    }
    column(y, p.at);
  }
}

}  // namespace replicate
}  // namespace TZ_BUILD_NS
