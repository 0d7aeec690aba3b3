// Plain scalar models of the area-average kernels, one per build's stated
// order, written from the scheme itself: an explicit padded row, the row
// pointer moved slot by slot, run sums with their lane partials spelled out
// as arrays. The kernels' clamped edges and pieces are not modelled; the
// tests give the kernels room for the whole row.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "tz_fma.h"
#include "tz_test_builds.h"

namespace supermodel {

// The callers form a product in double and pass it here, so a weighted sample is rounded to f32
// once, before it is added to a sum.
inline float R32(double v) { return static_cast<float>(v); }

// Long runs of f32 values added to s, in the grouping of build b (an index
// of tztest's build list); address is where v[0] would lie in the padded
// work row.
inline float RunSum(float s, const float* v, int64_t n, uintptr_t address, int b) {
  // Smallest run that goes through the lane partials. It is tested here and again after the
  // alignment head, so a run can start long enough and still end up summed one by one.
  const int64_t limit = b == tztest::kAvx2 ? 64 : b == tztest::kAvx ? 16 : 32;
  // The ordered comparisons on b rely on the build list running from the oldest instruction set to
  // the newest.
  const uintptr_t boundary = b >= tztest::kAvx ? 32 : 16;
  int64_t i = 0;
  if (n < limit) {
    for (; i < n; ++i) s = s + v[i];
    return s;
  }
  // Number of floats before the next aligned address. With a boundary of 32 and address % 32 ==
  // 20, that is 12 bytes, so three values are added singly first. This is why the same values can
  // round differently at another place in the row.
  int64_t head = static_cast<int64_t>(((boundary - address % boundary) % boundary) / 4);
  if (head > n) head = n;
  for (; i < head; ++i) s = s + v[i];
  // For the AVX build, 18 values with a head of 3 leave 15, below the limit of 16, so the rest
  // also goes left to right.
  if (n - i < limit) {
    for (; i < n; ++i) s = s + v[i];
    return s;
  }
  // Lanes fold as 0+2 and 1+3, then the two halves. Float addition is not associative, so the
  // brackets here and below are part of the expected result.
  auto comb4 = [](const float* x) { return (x[0] + x[2]) + (x[1] + x[3]); };
  auto comb8 = [&](const float* c) {
    float d[4];
    for (int l = 0; l < 4; ++l) d[l] = c[l] + c[l + 4];
    return comb4(d);
  };
  if (b <= tztest::kSse41) {
    float P[8][4] = {};
    // The sum so far enters lane 0 of the first partial instead of being added at the end; the
    // other lanes start at zero.
    P[0][0] = s;
    while (n - i >= 32) {
      for (int j = 0; j < 8; ++j)
        for (int l = 0; l < 4; ++l) P[j][l] = P[j][l] + v[i + 4 * j + l];
      i += 32;
    }
    float q[4];
    for (int l = 0; l < 4; ++l)
      q[l] =
          ((P[0][l] + P[1][l]) + (P[2][l] + P[3][l])) + ((P[4][l] + P[5][l]) + (P[6][l] + P[7][l]));
    s = comb4(q);
    // Up to 31 values remain. Groups of four go into a fresh partial, again seeded with s in lane
    // 0, and at most three values are left for the closing loop.
    if (n - i >= 4) {
      float e[4] = {s, 0, 0, 0};
      while (n - i >= 4) {
        for (int l = 0; l < 4; ++l) e[l] = e[l] + v[i + l];
        i += 4;
      }
      s = comb4(e);
    }
  } else if (b == tztest::kAvx) {
    // Two eight-lane partials take alternate groups of eight. This build has no middle step, so up
    // to 15 leftover values go straight to the closing loop.
    float A[8] = {s}, B[8] = {};
    while (n - i >= 16) {
      for (int l = 0; l < 8; ++l) {
        A[l] = A[l] + v[i + l];
        B[l] = B[l] + v[i + 8 + l];
      }
      i += 16;
    }
    float c[8];
    for (int l = 0; l < 8; ++l) c[l] = A[l] + B[l];
    s = comb8(c);
  } else {
    // Groups of eight alternate between A and B as in the AVX case, but only whole sets of 64 are
    // taken, so the leftover is longer and gets its own eight-lane step. After 64 aligned values,
    // 20 more become two groups of eight and four singles.
    float A[8] = {s}, B[8] = {};
    while (n - i >= 64) {
      for (int blk = 0; blk < 8; ++blk)
        for (int l = 0; l < 8; ++l) {
          float& acc = blk % 2 == 0 ? A[l] : B[l];
          acc = acc + v[i + 8 * blk + l];
        }
      i += 64;
    }
    float c[8];
    for (int l = 0; l < 8; ++l) c[l] = A[l] + B[l];
    s = comb8(c);
    if (n - i >= 8) {
      float e[8] = {s};
      while (n - i >= 8) {
        for (int l = 0; l < 8; ++l) e[l] = e[l] + v[i + l];
        i += 8;
      }
      s = comb8(e);
    }
  }
  for (; i < n; ++i) s = s + v[i];
  return s;
}

// Whole runs of one channel of three- or four-channel pixels, build b.
inline float PixelRun(float s, const std::vector<float>& q, int K, int b) {
  // Unlike RunSum, the grouping here depends on the length, K and the build, not on an address.
  const int64_t n = static_cast<int64_t>(q.size());
  int64_t i = 0;
  // Even positions add onto s and odd ones onto t, joined at the end. For n = 5: (s + q0 + q2) +
  // (q1 + q3), then q4.
  if (b <= tztest::kSsse3) {
    float t = 0.0f;
    for (int64_t k = 1; k <= n / 2; ++k) {
      s = s + q[2 * k - 2];
      t = t + q[2 * k - 1];
    }
    s = s + t;
    if (n % 2) s = s + q[n - 1];
    return s;
  }
  if (b == tztest::kSse41) {
    // The block sets how many values reach the lanes; there are four lanes either way. Seven
    // values with K = 4 put four in lanes and three in the closing loop, while with K = 3 all
    // seven are added singly.
    const int64_t block = K == 4 ? 4 : 8;
    if (n >= block) {
      float L[4] = {s, 0, 0, 0};
      for (; i < n / block * block; ++i) L[i % 4] = L[i % 4] + q[i];
      s = (L[0] + L[2]) + (L[1] + L[3]);
    }
  } else if (b == tztest::kAvx || K == 4) {
    // n / block * block rounds down to whole blocks: 21 values with a block of 16 put 16 in the
    // lanes and leave five.
    const int64_t block = K == 4 ? 8 : 16;
    if (n >= block) {
      float L[8] = {s};
      for (; i < n / block * block; ++i) L[i % 8] = L[i % 8] + q[i];
      float M[4];
      for (int k = 0; k < 4; ++k) M[k] = L[k] + L[k + 4];
      s = (M[0] + M[2]) + (M[1] + M[3]);
    }
  } else {
    // What remains is the AVX2 build with three channels: two eight-lane partials first, then a
    // four-lane step for a remainder of four or more. A run shorter than 16 skips the first part
    // and can still use the second.
    if (n >= 16) {
      float X[8] = {s}, Y[8] = {};
      for (; i + 16 <= n; i += 16)
        for (int l = 0; l < 8; ++l) {
          X[l] = X[l] + q[i + l];
          Y[l] = Y[l] + q[i + 8 + l];
        }
      float Z[8];
      for (int l = 0; l < 8; ++l) Z[l] = X[l] + Y[l];
      s = ((Z[0] + Z[4]) + (Z[2] + Z[6])) + ((Z[1] + Z[5]) + (Z[3] + Z[7]));
    }
    const int64_t r = n - i;
    if (r >= 4) {
      float L[4] = {s, 0, 0, 0};
      for (int64_t k = 0; k < r / 4 * 4; ++k) L[k % 4] = L[k % 4] + q[i + k];
      i += r / 4 * 4;
      s = (L[0] + L[2]) + (L[1] + L[3]);
    }
  }
  for (; i < n; ++i) s = s + q[i];
  return s;
}

// Sum to sample: half up for unsigned, half away from zero for signed, each
// clamped to the range (NaN to the lower end); the AVX2 build fuses the
// unsigned forms.
template <class T>
T Output(double sum, double norm, int b) {
  if constexpr (std::is_same_v<T, float>) {
    // The product is taken in double and rounded once to f32; float output is neither biased nor
    // clamped.
    return static_cast<float>(sum * norm);
  } else {
    double r;
    if constexpr (std::is_same_v<T, int16_t>) {
      const double v = sum * norm;
      // The bias follows the sign and the later trunc drops the fraction: 2.5 becomes 3.0 and
      // gives 3, -2.5 becomes -3.0 and gives -3.
      r = v > 0 ? v + 0.5 : v - 0.5;
    } else {
      // The fused form rounds once instead of twice, which can change the sample when sum * norm
      // lies very close to a half.
      r = b == tztest::kAvx2 ? tztest::Fma(sum, norm, 0.5) : sum * norm + 0.5;
    }
    const double lo = std::is_same_v<T, int16_t> ? -32768.0 : 0.0;
    const double hi = std::is_same_v<T, uint8_t>    ? 255.0
                      : std::is_same_v<T, uint16_t> ? 65535.0
                                                    : 32767.0;
    // Written as a negated comparison so that NaN, which fails every ordering test, also takes
    // this branch. Both clamps must come before the cast, since converting an out-of-range double
    // to an integer type is undefined.
    if (!(r > lo)) return static_cast<T>(lo);
    if (r >= hi) return static_cast<T>(hi);
    return static_cast<T>(std::trunc(r));
  }
}

// Geometry shared by all the schemes. srcCols and dstWidth count pixels, not samples; the Repl
// fields count padded slots that repeat an edge row or column, and norm scales the finished sum.
struct Args {
  int32_t srcCols, dstWidth, dstHeight, topRepl, bottomRepl, leftRepl, rightRepl;
  double xFirstCover, yFirstCover, xRatio, yRatio, norm;
};

// One output's share of the source along one axis: a leading slot of weight f, w whole slots, and
// a trailing slot of weight r. hasFirst says the leading slot takes up a position; addFirst says
// it also contributes. A slot can be stepped over without being added.
struct ModelSpan {
  bool hasFirst = false, addFirst = false, addLast = false;
  double f = 0, r = 0;
  int64_t w = 0;
};

// Yields the spans of successive outputs along one axis. Next must be called once per output, in
// order, because r_ carries the trailing coverage forward. With ratio 2.5 and F = 0 the spans are
// 2 whole + 0.5, then 0.5 + 2 whole, then 1.0 + 1 whole + 0.5.
class ModelWalk {
 public:
  ModelWalk(double ratio, double F) : ratio_(ratio), F_(F) {}
  ModelSpan Next() {
    ModelSpan s;
    if (first_) {
      first_ = false;
      if (F_ > 1e-10) {
        s.hasFirst = s.addFirst = true;
        s.f = F_;
        const double t = ratio_ - F_;
        // The tolerance keeps a whole slot that rounding error left just under an integer: t =
        // 1.99999999 gives w = 2. The remainder r_ is then slightly negative, and addLast stays
        // false.
        s.w = static_cast<int64_t>(std::floor(t + 1e-7));
        r_ = t - static_cast<double>(s.w);
      } else {
        // With no leading cover the ratio is floored without the tolerance.
        s.w = static_cast<int64_t>(std::floor(ratio_));
        r_ = ratio_ - static_cast<double>(s.w);
      }
    } else {
      s.hasFirst = true;
      // The slot that ended the previous span is shared; this output gets the part the previous
      // one did not use. If r_ was zero, f is 1.0 and the slot is a fresh one.
      s.f = 1.0 - r_;
      s.addFirst = s.f > 1e-7;
      const double t = ratio_ - s.f;
      s.w = static_cast<int64_t>(std::floor(t + 1e-7));
      r_ = t - static_cast<double>(s.w);
    }
    s.r = r_;
    s.addLast = r_ > 1e-7;
    return s;
  }

 private:
  double ratio_, F_, r_ = 0;
  bool first_ = true;
};

// The fractional scheme of build b. src has srcRows rows of at least
// srcCols samples; a read outside them throws. workAddress is the kernel's
// work row, which fixes the grouping of long runs.
// K channels of pixels S samples apart (K = S = 1: one plane); the output
// has S samples per pixel, a fourth sample of a three-channel pixel left 0.
template <class T>
std::vector<T> Frac(const std::vector<T>& src, int32_t srcStride, int32_t srcRows, const Args& a,
                    uintptr_t workAddress, int b, int K = 1, int S = 1) {
  std::vector<T> out(static_cast<size_t>(a.dstWidth) * a.dstHeight * S, T(0));
  // Length of the padded row in pixels, edge repeats included.
  const int64_t rowLen = int64_t{a.leftRepl} + a.srcCols + a.rightRepl;
  ModelWalk rows(a.yRatio, a.yFirstCover);
  int64_t p = 0;  // the row pointer
  for (int32_t y = 0; y < a.dstHeight; ++y) {
    const bool isFirst = y == 0, isLast = y == a.dstHeight - 1;
    const ModelSpan vs = rows.Next();
    // The row's slots: coverage (negative for whole) and whether added.
    struct Slot {
      double c;
      bool added;
      bool isLastSlot;
    };
    std::vector<Slot> slots;
    if (vs.hasFirst) slots.push_back({vs.f, vs.addFirst, false});
    for (int64_t k = 0; k < vs.w; ++k) slots.push_back({-1.0, true, false});
    // The trailing slot is pushed even when it adds nothing, because the loop below stops at it
    // without moving p. That leaves p on the row where the next output's leading slot begins.
    slots.push_back({vs.r, vs.addLast, true});
    // Slots that really contribute, so a trailing slot of negligible weight does not use up one of
    // the bottom repeats.
    const int64_t counted = static_cast<int64_t>(slots.size()) - (vs.addLast ? 0 : 1);
    std::vector<float> col(static_cast<size_t>(a.srcCols) * S, 0.0f);
    for (size_t s = 0; s < slots.size(); ++s) {
      if (slots[s].added) {
        // Checked only for added slots: p may legitimately stand one past the last row when the
        // trailing slot has no weight.
        if (p < 0 || p >= srcRows) throw std::runtime_error("row outside the image");
        const T* row = &src[static_cast<size_t>(p) * srcStride];
        for (int32_t i = 0; i < a.srcCols * S; ++i) {
          // Whole rows are added directly in f32; partial rows are weighted in double, rounded,
          // then added.
          if (slots[s].c < 0)
            col[i] = col[i] + static_cast<float>(row[i]);
          else
            col[i] = R32(static_cast<double>(row[i]) * slots[s].c) + col[i];
        }
      }
      if (slots[s].isLastSlot) break;
      bool move = true;
      // With topRepl = 2, slots 0 and 1 leave p in place, so slots 0, 1 and 2 all read row 0.
      if (isFirst && static_cast<int64_t>(s) < a.topRepl) move = false;
      // With five counted slots and bottomRepl = 2, p stops moving from slot 2 on, so slots 2, 3
      // and 4 read the same row.
      if (isLast && static_cast<int64_t>(s) + 1 >= counted - a.bottomRepl) move = false;
      if (move) ++p;
    }
    for (int ch = 0; ch < K; ++ch) {
      // The padded row of channel ch.
      std::vector<float> pad(static_cast<size_t>(rowLen));
      for (int64_t i = 0; i < rowLen; ++i) {
        int64_t c = i - a.leftRepl;
        c = c < 0 ? 0 : c >= a.srcCols ? a.srcCols - 1 : c;
        pad[i] = col[c * S + ch];
      }
      // A new walk for each channel and row, so all of them see identical spans.
      ModelWalk cols(a.xRatio, a.xFirstCover);
      int64_t i = 0;
      for (int32_t x = 0; x < a.dstWidth; ++x) {
        const ModelSpan hs = cols.Next();
        float s = 0.0f;
        if (hs.hasFirst) {
          if (hs.addFirst && i < rowLen) s = R32(static_cast<double>(pad[i]) * hs.f);
          ++i;
        }
        int64_t n = hs.w;
        // The run is cut at the end of the padded row, but i still advances by the full hs.w
        // below, keeping later outputs in position.
        if (i + n > rowLen) n = rowLen - i > 0 ? rowLen - i : 0;
        if (K == 1) {
          // The address follows i because the alignment head in RunSum depends on where the run
          // starts in the work row.
          if (n > 0) s = RunSum(s, &pad[i], n, workAddress + 4 * static_cast<uintptr_t>(i), b);
        } else {
          std::vector<float> q(pad.begin() + i, pad.begin() + i + n);
          s = PixelRun(s, q, K, b);
        }
        i += hs.w;
        // i is not advanced past the trailing slot; the next span takes the rest of it as its
        // leading slot.
        if (hs.addLast && i < rowLen) s = s + R32(static_cast<double>(pad[i]) * hs.r);
        out[(static_cast<size_t>(y) * a.dstWidth + x) * S + ch] =
            Output<T>(static_cast<double>(s), a.norm, b);
      }
    }
  }
  return out;
}

// The whole-ratio scheme of build b (the float block averages included).
template <class T>
std::vector<T> IntPixels(const std::vector<T>& src, int32_t srcStride, int32_t srcRows,
                         const Args& a, int K, int S, int b);

// Single planes are summed here and more channels go to IntPixels. Unpadded float planes with both
// ratios among 2, 4, 8 and 16 use block orders, other floats go through RunSum, and integers are
// summed exactly. workAddress matters only for the RunSum case.
template <class T>
std::vector<T> Int(const std::vector<T>& src, int32_t srcStride, int32_t srcRows, const Args& a,
                   uintptr_t workAddress, int b, int K = 1, int S = 1) {
  if (K > 1) return IntPixels(src, srcStride, srcRows, a, K, S, b);
  const int64_t fx = static_cast<int64_t>(std::floor(a.xRatio));
  const int64_t fy = static_cast<int64_t>(std::floor(a.yRatio));
  std::vector<T> out(static_cast<size_t>(a.dstWidth) * a.dstHeight);
  const bool isFloat = std::is_same_v<T, float>;
  // Only the sign of the result is used: -1 marks a ratio without a block form.
  auto code = [](int64_t r) { return r == 2 ? 0 : r == 4 ? 1 : r == 8 ? 2 : r == 16 ? 3 : -1; };
  const bool block = isFloat && !(a.topRepl | a.bottomRepl | a.leftRepl | a.rightRepl) &&
                     code(fx) >= 0 && code(fy) >= 0;
  auto at = [&](int64_t r, int64_t c) {
    if (r < 0 || r >= srcRows || c < 0 || c >= a.srcCols) throw std::runtime_error("outside");
    return src[static_cast<size_t>(r) * srcStride + c];
  };
  if (block && fx == fy) {
    // Square blocks: constant scales and their own orders.
    for (int32_t y = 0; y < a.dstHeight; ++y)
      for (int32_t x = 0; x < a.dstWidth; ++x) {
        const int64_t r0 = y * fy, c0 = x * fx;
        float v;
        // Sums one column of the block. For AVX2 with 8 or 16 rows it adds neighbours in a tree,
        // at distances 1, 2, 4 and so on, collecting the total in vals[0]; otherwise it goes top
        // to bottom.
        auto col = [&](int64_t k) {
          const int N = static_cast<int>(fy);
          float vals[16];
          for (int r = 0; r < N; ++r) vals[r] = static_cast<float>(at(r0 + r, c0 + k));
          if (b == tztest::kAvx2 && N >= 8) {
            for (int w = 1; w < N; w *= 2)
              for (int r = 0; r < N; r += 2 * w) vals[r] = vals[r] + vals[r + w];
            return vals[0];
          }
          float s = vals[0];
          for (int r = 1; r < N; ++r) s = s + vals[r];
          return s;
        };
        if (fx == 2) {
          v = ((float(at(r0, c0)) + float(at(r0 + 1, c0))) +
               (float(at(r0, c0 + 1)) + float(at(r0 + 1, c0 + 1)))) *
              0.25f;
        } else if (fx == 4) {
          // With an odd output width the last pixel has its own order: rows one after another and
          // columns as 0+2 and 1+3, where the other pixels pair neighbours. For dstWidth = 5 that
          // is x = 4.
          const bool oddLast = (a.dstWidth % 2 == 1) && x == a.dstWidth - 1;
          float s[4];
          for (int k = 0; k < 4; ++k) {
            const float A = float(at(r0, c0 + k)), B = float(at(r0 + 1, c0 + k)),
                        C = float(at(r0 + 2, c0 + k)), D = float(at(r0 + 3, c0 + k));
            s[k] = oddLast ? ((A + B) + C) + D : (A + B) + (C + D);
          }
          v = (oddLast ? (s[0] + s[2]) + (s[1] + s[3]) : (s[0] + s[1]) + (s[2] + s[3])) * 0.0625f;
        } else if (fx == 8) {
          float s[8], t[4];
          for (int k = 0; k < 8; ++k) s[k] = col(k);
          for (int k = 0; k < 4; ++k) t[k] = s[k] + s[k + 4];
          // The constant is 1/64 for the 8 by 8 block. Square blocks use such exact powers of two
          // and do not read a.norm.
          v = ((t[0] + t[2]) + (t[1] + t[3])) * 0.015625f;
        } else {
          float s[16], t[4];
          for (int k = 0; k < 16; ++k) s[k] = col(k);
          for (int k = 0; k < 4; ++k) t[k] = (s[k] + s[k + 4]) + (s[k + 8] + s[k + 12]);
          v = ((t[0] + t[2]) + (t[1] + t[3])) * 0.00390625f;
        }
        out[static_cast<size_t>(y) * a.dstWidth + x] = static_cast<T>(v);
      }
    return out;
  }
  // Number of distinct source rows once the repeats are taken off: 3 outputs of 4 rows with
  // topRepl = 1 and bottomRepl = 2 give 9, so r is clamped to 0..8.
  const int64_t R = int64_t{a.dstHeight} * fy - a.topRepl - a.bottomRepl;
  const int64_t rowLen = int64_t{a.leftRepl} + a.srcCols + a.rightRepl;
  for (int32_t y = 0; y < a.dstHeight; ++y) {
    // Column sums: f32 from +0 in row order, or exact integers.
    std::vector<float> fcol(static_cast<size_t>(a.srcCols), 0.0f);
    std::vector<int64_t> icol(static_cast<size_t>(a.srcCols), 0);
    for (int64_t k = 0; k < fy; ++k) {
      int64_t r = y * fy + k - a.topRepl;
      r = r > R - 1 ? R - 1 : r;
      r = r < 0 ? 0 : r;
      for (int32_t c = 0; c < a.srcCols; ++c) {
        fcol[c] = fcol[c] + static_cast<float>(at(r, c));
        icol[c] += static_cast<int64_t>(at(r, c));
      }
    }
    for (int32_t x = 0; x < a.dstWidth; ++x) {
      std::vector<float> group;
      int64_t isum = 0;
      for (int64_t k = 0; k < fx; ++k) {
        const int64_t p = x * fx + k;
        // The last group may hold fewer than fx values when the padded row ends inside it.
        if (p >= rowLen) break;
        int64_t c = p - a.leftRepl;
        c = c < 0 ? 0 : c >= a.srcCols ? a.srcCols - 1 : c;
        group.push_back(fcol[c]);
        isum += icol[c];
      }
      double sum;
      if (isFloat) {
        float s = 0.0f;
        if (block) {
          for (float g : group) s = s + g;  // the rectangular blocks: left to right
        } else {
          s = RunSum(0.0f, group.data(), static_cast<int64_t>(group.size()),
                     workAddress + 4 * static_cast<uintptr_t>(x * fx), b);
        }
        sum = s;
      } else {
        // The integer total is exact, so the order of addition and the build have no effect before
        // Output.
        sum = static_cast<double>(isum);
      }
      out[static_cast<size_t>(y) * a.dstWidth + x] = Output<T>(sum, a.norm, b);
    }
  }
  return out;
}

// A float block of a three- or four-channel whole ratio, in build b's order.
inline float FloatBlock(const std::vector<float>& p, int K, int b) {
  const int64_t n = static_cast<int64_t>(p.size());
  float S = 0.0f;
  int64_t i = 0;
  if (b <= tztest::kSsse3 && K == 3) {  // even-odd
    // Evens and odds start from zero and are joined before the odd leftover: three values give (p0
    // + p2) + p1 in grouping, with the leftover p2 added last, that is (p0 + p1) + p2.
    float A = 0.0f, B = 0.0f;
    for (int64_t k = 0; k + 1 < n; k += 2) {
      A = A + p[k];
      B = B + p[k + 1];
    }
    S = A + B;
    if (n % 2) S = S + p[n - 1];
    return S;
  }
  if (b <= tztest::kSsse3) {  // eight partials, the rest from the right
    const int64_t G = n / 8 * 8;
    if (G > 0) {
      float A[8] = {};
      for (int64_t k = 0; k < G; ++k) A[k % 8] = A[k % 8] + p[k];
      // The base build adds the eight partials left to right; the later ones here add them
      // pairwise.
      if (b == tztest::kBase) {
        S = A[0];
        for (int j = 1; j < 8; ++j) S = S + A[j];
      } else {
        S = ((A[0] + A[1]) + (A[2] + A[3])) + ((A[4] + A[5]) + (A[6] + A[7]));
      }
    }
    // The leftover is added from the last value backwards: for n = 11 the order is p[10], p[9],
    // p[8]. With fewer than eight values the whole block is summed this way.
    for (int64_t k = n - 1; k >= G; --k) S = S + p[k];
    return S;
  }
  // Blocks are of eight values though there are four lanes, so a group of four to seven is summed
  // singly.
  if (b == tztest::kSse41 && n >= 8) {
    float L[4] = {};
    for (; i < n / 8 * 8; ++i) L[i % 4] = L[i % 4] + p[i];
    S = (L[0] + L[2]) + (L[1] + L[3]);
  } else if (b >= tztest::kAvx && n >= 16) {
    float L[8] = {};
    for (; i < n / 16 * 16; ++i) L[i % 8] = L[i % 8] + p[i];
    S = ((L[0] + L[4]) + (L[2] + L[6])) + ((L[1] + L[5]) + (L[3] + L[7]));
  }
  for (; i < n; ++i) S = S + p[i];
  return S;
}

// Three- and four-channel whole ratios: integers exact, floats in the
// build's block order.
template <class T>
std::vector<T> IntPixels(const std::vector<T>& src, int32_t srcStride, int32_t srcRows,
                         const Args& a, int K, int S, int b) {
  const int64_t fx = static_cast<int64_t>(std::floor(a.xRatio));
  const int64_t fy = static_cast<int64_t>(std::floor(a.yRatio));
  std::vector<T> out(static_cast<size_t>(a.dstWidth) * a.dstHeight * S, T(0));
  const int64_t R = int64_t{a.dstHeight} * fy - a.topRepl - a.bottomRepl;
  for (int32_t y = 0; y < a.dstHeight; ++y) {
    std::vector<float> fcol(static_cast<size_t>(a.srcCols) * S, 0.0f);
    std::vector<int64_t> icol(static_cast<size_t>(a.srcCols) * S, 0);
    for (int64_t k = 0; k < fy; ++k) {
      int64_t r = y * fy + k - a.topRepl;
      r = r > R - 1 ? R - 1 : r;
      r = r < 0 ? 0 : r;
      // Only the upper bound needs a test, since r has just been clamped to zero or more.
      if (r >= srcRows) throw std::runtime_error("row outside");
      for (int32_t c = 0; c < a.srcCols * S; ++c) {
        const T v = src[static_cast<size_t>(r) * srcStride + c];
        fcol[c] = fcol[c] + static_cast<float>(v);
        // Float input skips the integer sums, which then stay zero and unread.
        if constexpr (!std::is_same_v<T, float>) icol[c] += static_cast<int64_t>(v);
      }
    }
    for (int32_t x = 0; x < a.dstWidth; ++x)
      for (int ch = 0; ch < K; ++ch) {
        // Maps slot k of output x to a sample in the interleaved column sums. With fx = 3, x = 1,
        // k = 0, leftRepl = 1, S = 4 and ch = 1, the column is 2 and the index 9.
        auto col = [&](int64_t k) {
          int64_t c = x * fx + k - a.leftRepl;
          c = c < 0 ? 0 : c >= a.srcCols ? a.srcCols - 1 : c;
          return c * S + ch;
        };
        double sum;
        if constexpr (std::is_same_v<T, float>) {
          std::vector<float> q;
          for (int64_t k = 0; k < fx; ++k) q.push_back(fcol[col(k)]);
          const float s = FloatBlock(q, K, b);
          sum = s;
        } else {
          int64_t t = 0;
          for (int64_t k = 0; k < fx; ++k) t += icol[col(k)];
          sum = static_cast<double>(t);
        }
        // ch stops at K, so with K = 3 and S = 4 the fourth sample keeps its initial zero.
        out[(static_cast<size_t>(y) * a.dstWidth + x) * S + ch] = Output<T>(sum, a.norm, b);
      }
  }
  return out;
}

}  // namespace supermodel
