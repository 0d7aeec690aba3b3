// The two-row ring every linear interior kernel runs: one ring row holds the
// upper tap row filtered, the other the lower; the roles swap instead of the
// data moving, and a source row is filtered only when the destination rows
// move past it.
//
// Included by kernel sources only: its code lands in the build namespace of
// the including translation unit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"

namespace TZ_BUILD_NS {

// rowPass(offset, out) filters the source row at element offset `offset`
// into `out`; colPass(y, upper, lower) writes destination row y.
//
// Nothing is read (not even rowOfs[0]) for an empty interior. The
// bookkeeping runs in 64 bits: rowOfs[0] -/+ 1 and lastOfs + srcStep can
// leave the 32-bit range for offsets near it, and a wrapped sum would turn
// the advance tests around.
//
// pairPass(y, lowerOffset, lower, upperOffset, upper, keep) refills both rows
// at once (a reduction by two or more does at every destination row): the
// same values as two row passes, with both rows streaming together. It
// returns true when it wrote destination row y from them as well, which
// then needs no column pass. keep is false when the next destination row
// refills both rows again (or there is none): the ring rows it would fill
// are never read, and a pass that writes row y may leave them unwritten.
template <class Ring, class RowPass, class PairPass, class ColPass>
inline void RunLinearRing(int32_t srcStep, int32_t width, int32_t height, const int32_t* rowOfs,
                          Ring* ring0, Ring* ring1, RowPass rowPass, PairPass pairPass,
                          ColPass colPass) {
  if (width < 1 || height < 1) return;
  const int64_t s = srcStep;
  // A zero step compares like a negative one: r "is past" q when r < q.
  const bool down = s > 0;
  auto past = [down](int64_t r, int64_t q) { return down ? r > q : r < q; };

  int64_t lastOfs = down ? int64_t{rowOfs[0]} - 1 : int64_t{rowOfs[0]} + 1;
  rowPass(int64_t{rowOfs[0]}, ring1);
  Ring* upper = ring0;
  Ring* lower = ring1;
  for (int32_t y = 0; y < height; ++y) {
    const int64_t r = rowOfs[y];
    bool written = false;
    if (past(r, lastOfs)) {
      // The old lower row becomes the upper one; a move by more than one
      // source row (or a zero step) refills the upper row too.
      Ring* t = upper;
      upper = lower;
      lower = t;
      if (past(r, lastOfs + s)) {
        const bool keep = y + 1 < height && !past(rowOfs[y + 1], r + s);
        written = pairPass(y, r + s, lower, r, upper, keep);
      } else {
        rowPass(r + s, lower);
      }
      lastOfs = r;
    }
    if (!written) colPass(y, static_cast<const Ring*>(upper), static_cast<const Ring*>(lower));
  }
}

template <class Ring, class RowPass, class ColPass>
inline void RunLinearRing(int32_t srcStep, int32_t width, int32_t height, const int32_t* rowOfs,
                          Ring* ring0, Ring* ring1, RowPass rowPass, ColPass colPass) {
  RunLinearRing(
      srcStep, width, height, rowOfs, ring0, ring1, rowPass,
      [&](int32_t, int64_t lowerOfs, Ring* lower, int64_t upperOfs, Ring* upper, bool) {
        rowPass(lowerOfs, lower);
        rowPass(upperOfs, upper);
        return false;
      },
      colPass);
}

}  // namespace TZ_BUILD_NS
