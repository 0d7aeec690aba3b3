/*
 * Compares the border passes of the Lanczos resize, which write the destination pixels whose six
 * taps reach past the source, with a scalar model. MakeCase builds random source samples, offsets,
 * weights and strip counts; Model computes the expected float totals and marks which samples are
 * written; RunPass calls one build's member, and CheckPass compares the two. Float addition
 * depends on its order, so the model follows the order or fused grouping of each kind of member.
 * The remaining tests feed chosen totals through a single pixel to pin down rounding, saturation
 * and order of addition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "lanczos_model.h"
#include "resize/lanczos/lanczos.h"
#include "tz_test_builds.h"

namespace {

using lzmodel::Bits;

// A small congruential generator that wraps modulo 2^32, with fixed seeds so that a failure
// repeats. The low 8 bits are dropped because they cycle quickly in such a generator; the
// remaining 24 give Unit a value from 0 up to, but not including, 1.
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  int32_t Below(int32_t n) { return int32_t(Next() >> 8) % n; }
};

// The members' orders of addition: which member, by sample type and
// layout.
enum class Kind { OneChannel, OneChannelS16, Interleaved, InterleavedF32, InterleavedS16 };

// Unsigned 8-bit and 16-bit samples share a kind in both layouts. Float differs from them only
// when interleaved, signed 16-bit in both.
template <class T>
Kind KindOf(bool interleaved) {
  if (!interleaved) return std::is_same_v<T, int16_t> ? Kind::OneChannelS16 : Kind::OneChannel;
  if (std::is_same_v<T, float>) return Kind::InterleavedF32;
  if (std::is_same_v<T, int16_t>) return Kind::InterleavedS16;
  return Kind::Interleaved;
}

using Order = std::vector<int>;
// The entries are tap numbers in the order their products are added. Two orders can differ in the
// last bit of a float sum, which is enough to fail the exact comparison.
const Order kAsc = {0, 1, 2, 3, 4, 5}, kScat = {3, 2, 4, 1, 5, 0};

// Column-tap order of a six-product row sum of the top (zone 0..2 for
// centres -1, 0, 1) or bottom strip; tap +3 of a bottom row on its own.
Order RowSumOrder(Kind k, bool top, int zone, bool threePath, int rowTap) {
  // The scattered order applies to signed interleaved samples everywhere, but to the other
  // interleaved kinds only in top zones: for Interleaved in zone 0 with three samples a pixel, for
  // float in zone 0 with any layout and in zone 1 with three samples. One-channel sums rise,
  // except that the bottom row of tap 5 adds its column tap 2 last.
  switch (k) {
    case Kind::OneChannel:
    case Kind::OneChannelS16:
      return !top && rowTap == 5 ? Order{0, 1, 3, 4, 5, 2} : kAsc;
    case Kind::Interleaved:
      return top && zone == 0 && threePath ? kScat : kAsc;
    case Kind::InterleavedF32:
      return top && (zone == 0 || (zone == 1 && threePath)) ? kScat : kAsc;
    case Kind::InterleavedS16:
      return kScat;
  }
  return kAsc;
}
// The order in which the six weighted rows, or the six rows of a side strip, join the total. In
// the top strip the taps merged into source row 0 are skipped when walking this list.
Order RowTermOrder(Kind k) {
  if (k == Kind::OneChannel) return {0, 4, 3, 2, 1, 5};
  if (k == Kind::OneChannelS16 || k == Kind::InterleavedS16) return {0, 4, 5, 3, 2, 1};
  return kAsc;
}

// The numbers are cumulative: top0 <= top1 <= top2, and likewise for the other sides. Suffix 0
// counts the pixels closest to the destination's edge, and suffix 2 the whole strip.
struct Counts {
  int32_t top0, bottom0, left0, right0, top1, bottom1, left1, right1, top2, bottom2, left2, right2;
};

// One border call: geometry, tables and weights as the driver builds them.
template <class T>
struct Case {
  int32_t W, H, width, height, ps, ch;  // ps 1: one channel
  std::vector<T> src;
  int32_t srcStep;
  // Both are already multiplied out to samples, row by srcStep and column by the pixel stride, and
  // are negative for a centre before the source: row -1 is -srcStep.
  std::vector<int32_t> rowOfs, colOfs;
  // Six weights per destination column or row, for the taps centre - 2 to centre + 3.
  std::vector<float> xW, yW;
  Counts n;
};

// Centres and cumulative counts of one axis, from the driver's mapping.
void MapAxis(int32_t size, int32_t count, double ratio, double offset, int32_t mult,
             std::vector<int32_t>* ofs, int32_t* lo, int32_t* hi) {
  // Six samples enlarged to 12 have ratio 0.5: j = 0 gives c = -0.25, so centre -1, and the counts
  // below 0, 1 and 2 come to 1, 3 and 5.
  for (int32_t j = 0; j < count; ++j) {
    const double c = (j + 0.5) * ratio + offset - 0.5;
    ofs->push_back(int32_t(std::floor(c)) * mult);
    for (int k = 0; k < 3; ++k) {
      // The widest counts match the reach of the taps. The floored centre minus 2 falls below 0
      // exactly when c < 2, and the centre plus 3 passes size - 1 exactly when c >= size - 3.
      if (c < k) ++lo[k];
      if (c >= size - 1 - k) ++hi[k];
    }
  }
}

template <class T>
T Sample(Rng& r) {
  if constexpr (std::is_floating_point_v<T>) {
    return T(r.Unit() * 2000 - 700);
  } else {
    const double lo = double(std::numeric_limits<T>::lowest()),
                 hi = double(std::numeric_limits<T>::max());
    const double u = r.Unit();
    // Nearly a third of the integer samples are the type's extremes, so that totals overshoot the
    // range and the saturating stores are exercised.
    if (u < 0.15) return T(lo);
    if (u > 0.85) return T(hi);
    // The + 1 makes the maximum reachable: for 8 bits floor(u * 256) runs from 0 to 255, since u
    // stays below 1.
    return T(lo + std::floor(r.Unit() * (hi - lo + 1)));
  }
}

template <class T>
Case<T> MakeCase(Rng& r, int32_t W, int32_t H, int32_t width, int32_t height, double xShift,
                 double yShift, int32_t ps, int32_t ch) {
  Case<T> c;
  c.W = W, c.H = H, c.width = width, c.height = height, c.ps = ps, c.ch = ch;
  // Two spare samples per row keep the step different from the row's own length, so code that
  // confuses them reads the wrong samples.
  const int32_t rowLen = W * ps + 2;
  c.srcStep = rowLen;
  c.src.resize(size_t(rowLen) * H);
  for (auto& v : c.src) v = Sample<T>(r);
  int32_t top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0}, left[3] = {0, 0, 0}, right[3] = {0, 0, 0};
  // Shifts are given in destination pixels, hence the factor in the offsets below. Six reduced to
  // 3 with a shift of 0.3 gives centres -0.1, 1.9 and 3.9, and so the counts 1, 1, 2 and 0, 0, 1.
  const double xr = double(W) / width, yr = double(H) / height;
  MapAxis(H, height, yr, -yShift * yr, rowLen, &c.rowOfs, top, bottom);
  MapAxis(W, width, xr, -xShift * xr, ps, &c.colOfs, left, right);
  c.n = {top[0],  bottom[0], left[0], right[0],  top[1],  bottom[1],
         left[1], right[1],  top[2],  bottom[2], left[2], right[2]};
  // The weights are independent values from -0.3 to 1.1, not a real kernel, and need not add up to
  // 1. The pass has to use whatever table it is given.
  for (int32_t i = 0; i < 6 * width; ++i) c.xW.push_back(float(r.Unit() * 1.4 - 0.3));
  for (int32_t i = 0; i < 6 * height; ++i) c.yW.push_back(float(r.Unit() * 1.4 - 0.3));
  return c;
}

// The pass written out from its strips: for each destination sample of the
// four strips, its clamped taps, its folded weights and its order. Values
// are the f32 totals before the store; `written` marks the samples.
// The AVX2 build's own groupings of the interleaved 16-bit and float
// passes (None: the other builds' order, or a pass whose AVX2 member is
// checked within a tolerance).
enum class Fused { None, Unsigned, Signed };

template <class T>
void Model(const Case<T>& c, Kind kind, const T* src, int32_t srcStep, std::vector<float>* value,
           std::vector<bool>* written, int32_t dstStep, Fused fused = Fused::None) {
  using tztest::Fma;
  const bool sgn = fused == Fused::Signed;
  const Counts& n = c.n;
  const bool interleaved = c.ps != 1;
  // True for one channel and for three channels at either stride; only four-channel pixels take
  // the other route.
  const bool threePath = !interleaved || c.ch == 3;
  // P is the distance between pixels and N the number of samples written in each. With three
  // channels at stride 4 the fourth sample is never marked, so the test also proves that it is
  // left alone.
  const int32_t tbP = !interleaved ? 1
                      : c.ch == 3  ? c.ps
                                   : 4,
                tbN = !interleaved ? 1
                      : c.ch == 3  ? 3
                                   : 4;
  const int32_t lrP = !interleaved   ? 1
                      : c.ps == c.ch ? c.ps
                                     : 4,
                lrN = !interleaved   ? 1
                      : c.ps == c.ch ? c.ch
                                     : 3;
  auto S = [&](int64_t row, int64_t col, int32_t P, int32_t k) {
    return float(src[row * srcStep + col * P + k]);
  };
  // Has a name of its own because the fused row sum below declares an array S, which hides the
  // lambda.
  auto S_ = [&](int64_t row, int64_t col, int32_t k) { return S(row, col, tbP, k); };
  auto clampRow = [&](int64_t v) { return std::min<int64_t>(std::max<int64_t>(v, 0), c.H - 1); };
  auto clampCol = [&](int64_t v) { return std::min<int64_t>(std::max<int64_t>(v, 0), c.W - 1); };
  const Order terms = RowTermOrder(kind);
  // The column centre of a top or bottom pixel from colOfs, held to the
  // edge sets.
  auto colCentre = [&](int32_t x) {
    // colOfs holds whole multiples of the stride, so the division is exact for negative centres
    // too. Holding the centre at -1 gives the taps columns 0, 0, 0, 0, 1, 2, the outermost edge
    // set.
    const int64_t i = c.colOfs[x] / tbP;
    return std::min<int64_t>(std::max<int64_t>(i, -1), c.W - 1);
  };
  auto rowSum = [&](int64_t row, int32_t x, int32_t k, const Order& order) {
    const float* a = &c.xW[6 * size_t(x)];
    const int64_t i = colCentre(x);
    if (fused != Fused::None) {
      float S[6];
      for (int t = 0; t < 6; ++t) S[t] = S_(row, clampCol(i - 2 + t), k);
      // Two chains of three taps are built apart and then added. In a chain the innermost product
      // is rounded by itself and each fused step rounds once, so regrouping the terms could change
      // the last bit.
      if (order == kScat)
        return Fma(S[2], a[2], Fma(S[4], a[4], S[5] * a[5])) +
               Fma(S[3], a[3], Fma(S[1], a[1], S[0] * a[0]));
      return Fma(S[1], a[1], Fma(S[2], a[2], S[4] * a[4])) +
             Fma(S[0], a[0], Fma(S[3], a[3], S[5] * a[5]));
    }
    float acc = 0.0f;
    for (int q = 0; q < 6; ++q) {
      const int t = order[q];
      const float p = S(row, clampCol(i - 2 + t), tbP, k) * a[t];
      acc = q == 0 ? p : acc + p;
    }
    return acc;
  };
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      const float* b = &c.yW[6 * size_t(y)];
      // A corner belongs to the top or bottom strip, and the side strips take only the rows
      // between. For 6x6 to 12x12 rows 0-4 are top and 7-11 bottom; in rows 5 and 6 columns 0-4
      // are left and 7-11 right, which leaves a 2x2 middle unwritten.
      const bool top = y < n.top2, bottom = y >= c.height - n.bottom2;
      const bool left = !top && !bottom && x < n.left2,
                 right = !top && !bottom && !left && x >= c.width - n.right2;
      if (top) {
        const int zone = y < n.top0 ? 0 : y < n.top1 ? 1 : 2;
        // The number of row taps that land on source row 0: centre -1 has taps at -3, -2, -1 and
        // 0, so four, centre 0 has three and centre 1 has two.
        const int folded = 4 - zone;
        float F = b[0];
        for (int t = 1; t < folded; ++t) F = F + b[t];
        const Order order = RowSumOrder(kind, true, zone, threePath, 0);
        for (int32_t k = 0; k < tbN; ++k) {
          if (fused != Fused::None) {
            float R[5];
            // The remaining taps read one new row each, so 3 + zone distinct rows are enough: rows
            // 0 to 2 in zone 0, rows 0 to 4 in zone 2.
            for (int r = 0; r < 3 + zone; ++r) R[r] = rowSum(r, x, k, order);
            float v;
            // In the signed form the first sample of a pixel has groupings of its own, and the
            // samples after it follow the branches below. Treating them alike would break the
            // bitwise comparison.
            if (sgn && k == 0) {
              v = zone == 0
                      ? Fma(R[2], b[5], Fma(R[0], b[0] + b[1], Fma(R[0], b[2] + b[3], R[1] * b[4])))
                  : zone == 1 ? Fma(R[3], b[5], Fma(R[0], b[1], R[2] * b[4])) +
                                    Fma(R[0], b[0], Fma(R[0], b[2], R[1] * b[3]))
                              : Fma(R[4], b[5], Fma(R[0], b[1], R[2] * b[3])) +
                                    Fma(R[0], b[0], Fma(R[3], b[4], R[1] * b[2]));
            } else if (zone == 0) {
              // Shared by the unsigned form and by the later samples of signed pixels. Row 0
              // enters four times with its separate weights instead of once with their sum.
              v = Fma(R[2], b[5], Fma(R[0], b[1], R[0] * b[3])) +
                  Fma(R[0], b[0], Fma(R[0], b[2], R[1] * b[4]));
            } else if (sgn) {
              v = zone == 1 ? Fma(R[1], b[3], Fma(R[0], b[0], R[0] * b[2])) +
                                  Fma(R[3], b[5], Fma(R[0], b[1], R[2] * b[4]))
                            : Fma(R[1], b[2], Fma(R[4], b[5], R[0] * b[1])) +
                                  Fma(R[2], b[3], Fma(R[0], b[0], R[3] * b[4]));
            } else {
              v = zone == 1 ? Fma(R[3], b[5], Fma(R[0], b[0], R[0] * b[2])) +
                                  Fma(R[2], b[4], Fma(R[0], b[1], R[1] * b[3]))
                            : Fma(R[4], b[5], Fma(R[2], b[3], R[0] * b[1])) +
                                  Fma(R[3], b[4], Fma(R[0], b[0], R[1] * b[2]));
            }
            (*value)[size_t(y) * dstStep + size_t(x) * tbP + k] = v;
            (*written)[size_t(y) * dstStep + size_t(x) * tbP + k] = true;
            continue;
          }
          float v = F * rowSum(0, x, k, order);
          // The merged row 0 comes first, then the unmerged taps in the kind's order. One channel
          // in zone 1 has folded = 3, so taps 4, 3, 5 follow, reading rows 2, 1, 3.
          for (int t : terms)
            if (t >= folded) v = v + rowSum(t - folded + 1, x, k, order) * b[t];
          (*value)[size_t(y) * dstStep + size_t(x) * tbP + k] = v;
          (*written)[size_t(y) * dstStep + size_t(x) * tbP + k] = true;
        }
      } else if (bottom) {
        // Unlike the top strip, the bottom merges no weights: all six taps are summed even where
        // clamping makes them read the same row. Centre H - 1 reads H - 3, H - 2 and then H - 1
        // four times.
        const int64_t centre = y >= c.height - n.bottom0   ? c.H - 1
                               : y >= c.height - n.bottom1 ? c.H - 2
                                                           : c.H - 3;
        for (int32_t k = 0; k < tbN; ++k) {
          if (fused != Fused::None) {
            float R[6];
            for (int t = 0; t < 6; ++t)
              R[t] =
                  rowSum(clampRow(centre - 2 + t), x, k, RowSumOrder(kind, false, 0, threePath, t));
            // Three groupings: the first sample of signed pixels, their later samples, and the
            // unsigned form.
            const float v = sgn && k == 0 ? Fma(R[5], b[5], Fma(R[0], b[0], R[2] * b[2])) +
                                                Fma(R[4], b[4], Fma(R[3], b[3], R[1] * b[1]))
                            : sgn ? Fma(R[1], b[1], Fma(R[3], b[3], R[0] * b[0])) +
                                        Fma(R[2], b[2], Fma(R[5], b[5], R[4] * b[4]))
                                  : Fma(R[5], b[5], Fma(R[3], b[3], R[0] * b[0])) +
                                        Fma(R[4], b[4], Fma(R[2], b[2], R[1] * b[1]));
            (*value)[size_t(y) * dstStep + size_t(x) * tbP + k] = v;
            (*written)[size_t(y) * dstStep + size_t(x) * tbP + k] = true;
            continue;
          }
          // The first product is assigned, not added to 0.0f, because 0.0f + -0.0f is +0.0f and
          // the float comparison looks at the bits.
          float v = 0.0f;
          bool first = true;
          for (int t : terms) {
            const float R =
                rowSum(clampRow(centre - 2 + t), x, k, RowSumOrder(kind, false, 0, threePath, t));
            v = first ? R * b[t] : v + R * b[t];
            first = false;
          }
          (*value)[size_t(y) * dstStep + size_t(x) * tbP + k] = v;
          (*written)[size_t(y) * dstStep + size_t(x) * tbP + k] = true;
        }
      } else if (left || right) {
        const float* a = &c.xW[6 * size_t(x)];
        // The zone's distinct columns with their folded weights, in order
        // of addition: on the left the merged edge column first, on the
        // right last.
        std::vector<std::pair<int64_t, float>> cols;
        if (left) {
          const int zone = x < n.left0 ? 0 : x < n.left1 ? 1 : 2;
          // The column taps that fall on column 0. In zone 0 the list becomes column 0 with a[0] +
          // a[1] + a[2] + a[3], column 1 with a[4] and column 2 with a[5].
          const int folded = 4 - zone;
          float F = a[0];
          for (int t = 1; t < folded; ++t) F = F + a[t];
          cols.push_back({0, F});
          for (int t = folded; t < 6; ++t) cols.push_back({t - folded + 1, a[t]});
        } else {
          // Zones are numbered from the inside outwards here, the reverse of the left side, so
          // zone 2 is the destination's last columns with centre W - 1.
          const int zone = x < c.width - n.right1 ? 0 : x < c.width - n.right0 ? 1 : 2;
          const int64_t centre = c.W - 3 + zone;
          // Taps that stay left of the last column. Centre W - 3 keeps W - 5 to W - 2 and merges
          // a[4] + a[5] into W - 1; centre W - 1 keeps two and merges four.
          const int kept = 4 - zone;
          for (int t = 0; t < kept; ++t) cols.push_back({centre - 2 + t, a[t]});
          float F = a[kept];
          for (int t = kept + 1; t < 6; ++t) F = F + a[t];
          cols.push_back({c.W - 1, F});
        }
        // No clamping is needed: a row outside the top and bottom strips has a centre from 2 to H
        // - 4, so its six taps lie within the source.
        const int64_t centreRow = c.rowOfs[y] / c.srcStep;
        if (fused != Fused::None) {
          // Zone by its edge set: left -1, 0, 1; right W-3, W-2, W-1.
          const int zone = left ? (x < n.left0   ? 0
                                   : x < n.left1 ? 1
                                                 : 2)
                                : (x < c.width - n.right1   ? 0
                                   : x < c.width - n.right0 ? 1
                                                            : 2);
          const float F = left ? cols.front().second : cols.back().second;
          const int64_t W = c.W;
          for (int32_t k = 0; k < lrN; ++k) {
            auto X = [&](int q, int64_t col) { return S(centreRow - 2 + q, col, lrP, k); };
            // C is a source row's full column sum. Cp is the same sum without one column, which
            // the total below adds in separately; zone 1 has no such split and never reads Cp.
            float C[6], Cp[6];
            for (int q = 0; q < 6; ++q) {
              if (left && zone == 0) {
                Cp[q] = Fma(X(q, 1), a[4], X(q, 2) * a[5]);
                C[q] = Fma(X(q, 1), a[4], Fma(X(q, 0), F, X(q, 2) * a[5]));
              } else if (left && zone == 1) {
                C[q] = Fma(X(q, 1), a[3], X(q, 2) * a[4]) + Fma(X(q, 0), F, X(q, 3) * a[5]);
              } else if (left) {
                Cp[q] = Fma(X(q, 1), a[2], X(q, 2) * a[3]) + Fma(X(q, 0), F, X(q, 3) * a[4]);
                C[q] = Fma(X(q, 4), a[5], Cp[q]);
              } else if (zone == 0) {
                Cp[q] = Fma(X(q, W - 4), a[1], X(q, W - 3) * a[2]) +
                        Fma(X(q, W - 5), a[0], X(q, W - 2) * a[3]);
                C[q] = Fma(X(q, W - 1), F, Cp[q]);
              } else if (zone == 1) {
                C[q] = Fma(X(q, W - 3), a[1], X(q, W - 2) * a[2]) +
                       Fma(X(q, W - 4), a[0], X(q, W - 1) * F);
              } else {
                Cp[q] = Fma(X(q, W - 2), a[1], X(q, W - 1) * F);
                C[q] = Fma(X(q, W - 2), a[1], Fma(X(q, W - 3), a[0], X(q, W - 1) * F));
              }
            }
            // Row 0 and row sp are handled first, and `rest` lists the other four in the order
            // they are added: 5, 3, 2, 1 when signed and 2, 3, 4, 5 otherwise.
            const int sp = sgn ? 4 : 1;
            const int rest[4] = {sgn ? 5 : 2, 3, sgn ? 2 : 4, sgn ? 1 : 5};
            float v;
            if (zone == 1) {
              v = sgn ? Fma(C[1], b[1], Fma(C[3], b[3], C[0] * b[0])) +
                            Fma(C[2], b[2], Fma(C[5], b[5], C[4] * b[4]))
                      : Fma(C[5], b[5], Fma(C[3], b[3], C[0] * b[0])) +
                            Fma(C[4], b[4], Fma(C[2], b[2], C[1] * b[1]));
            } else {
              const bool outer = left ? zone == 0 : zone == 2;
              if (outer) {
                // For the outermost centre the column left out of Cp[sp] is multiplied by the row
                // weight first and by the column weight second, with a rounding after each. Row 0
                // then joins with its full sum C[0].
                v = left ? (X(sp, 0) * b[sp]) * F : (X(sp, W - 3) * b[sp]) * a[0];
                v = Fma(Cp[sp], b[sp], v);
                v = Fma(C[0], b[0], v);
              } else {
                const int64_t o = left ? 4 : W - 1;
                // For the innermost centre the left-out column is combined over rows 0 and sp
                // before its column weight is applied, so both of these rows go on with Cp. On the
                // left it is column 4, on the right W - 1.
                const float G = Fma(X(0, o), b[0], X(sp, o) * b[sp]);
                v = Fma(G, left ? a[5] : F, Cp[sp] * b[sp]);
                v = Fma(Cp[0], b[0], v);
              }
              for (int r : rest) v = Fma(C[r], b[r], v);
            }
            (*value)[size_t(y) * dstStep + size_t(x) * lrP + k] = v;
            (*written)[size_t(y) * dstStep + size_t(x) * lrP + k] = true;
          }
          continue;
        }
        for (int32_t k = 0; k < lrN; ++k) {
          float v = 0.0f;
          bool first = true;
          for (int t : terms) {
            float C = 0.0f;
            for (size_t j = 0; j < cols.size(); ++j) {
              const float p = S(centreRow - 2 + t, cols[j].first, lrP, k) * cols[j].second;
              C = j == 0 ? p : C + p;
            }
            v = first ? C * b[t] : v + C * b[t];
            first = false;
          }
          (*value)[size_t(y) * dstStep + size_t(x) * lrP + k] = v;
          (*written)[size_t(y) * dstStep + size_t(x) * lrP + k] = true;
        }
      }
    }
}

// The primary template stays undefined, so a sample type outside TZ_LANCZOS_SAMPLE_TYPES fails to
// compile. Each specialization keeps its members in build order, so a build number indexes them
// directly.
template <class T>
struct BorderMembers;
#define TZ_BORDER_MEMBERS(Tn, T)                                                              \
  template <>                                                                                 \
  struct BorderMembers<T> {                                                                   \
    static inline const std::vector<decltype(&tz_base::ResizeLanczosBorder_##Tn##_1ch)> one = \
        TZ_EACH_BUILD_OF(ResizeLanczosBorder_##Tn##_1ch);                                     \
    static inline const std::vector<decltype(&tz_base::ResizeLanczosBorder_##Tn##_3or4ch)>    \
        interleaved = TZ_EACH_BUILD_OF(ResizeLanczosBorder_##Tn##_3or4ch);                    \
  };
TZ_LANCZOS_SAMPLE_TYPES(TZ_BORDER_MEMBERS)
#undef TZ_BORDER_MEMBERS

// Runs a build's pass on the case, the source stored top-down or
// bottom-up, into a destination with canaries around and between its
// samples; returns the destination.
template <class T>
std::vector<T> RunPass(int b, const Case<T>& c, bool bottomUp, int32_t dstStep,
                       const std::vector<T>& fill) {
  std::vector<T> src = c.src;
  int32_t step = c.srcStep;
  std::vector<int32_t> rowOfs = c.rowOfs;
  const T* origin = src.data();
  // The same picture with its rows stored in reverse: the origin moves to the last stored row, and
  // the step and row offsets change sign. Picture row 2 is then at -2 * srcStep from the origin,
  // and the output must equal the top-down run.
  if (bottomUp) {
    for (int32_t y = 0; y < c.H; ++y)
      std::copy(c.src.begin() + size_t(y) * c.srcStep, c.src.begin() + size_t(y + 1) * c.srcStep,
                src.begin() + size_t(c.H - 1 - y) * c.srcStep);
    origin = src.data() + size_t(c.H - 1) * c.srcStep;
    step = -c.srcStep;
    for (auto& o : rowOfs) o = -o;
  }
  std::vector<T> dst = fill;
  const Counts& n = c.n;
  if (c.ps == 1)
    BorderMembers<T>::one[b](origin, dst.data(), step, dstStep, {c.W, c.H}, c.width, c.height,
                             rowOfs.data(), c.colOfs.data(), c.xW.data(), c.yW.data(), n.top0,
                             n.bottom0, n.left0, n.right0, n.top1, n.bottom1, n.left1, n.right1,
                             n.top2, n.bottom2, n.left2, n.right2);
  else
    BorderMembers<T>::interleaved[b](
        origin, dst.data(), step, dstStep, {c.W, c.H}, c.width, c.height, rowOfs.data(),
        c.colOfs.data(), c.xW.data(), c.yW.data(), n.top0, n.bottom0, n.left0, n.right0, n.top1,
        n.bottom1, n.left1, n.right1, n.top2, n.bottom2, n.left2, n.right2, c.ps, c.ch);
  return dst;
}

class LanczosBorder : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The suite is instantiated for every build, so a build the processor cannot execute is
    // skipped here, before a test body could call it.
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  int build() const { return GetParam(); }
};

struct Geometry {
  int32_t W, H, width, height;
  double xShift, yShift;
};
// Enlargements and reductions; the six-pixel sides of the worked cases
// (enlarged by 2: counts 1, 3, 5 at both ends; reduced by 3; halved with a
// shift of 0.3: counts 1, 1, 2 and 0, 0, 1; reduced to one pixel: all
// counts 0); an eight-pixel side at factor 1 (counts 0, 1, 2 and 1, 2, 3);
// one-column and one-row destinations.
const Geometry kGeometries[] = {
    {6, 6, 12, 12, 0, 0}, {6, 6, 2, 2, 0, 0},          {6, 6, 3, 3, 0.3, 0.3}, {6, 6, 1, 1, 0, 0},
    {8, 8, 8, 8, 0, 0},   {7, 9, 23, 11, 0, 0},        {16, 12, 9, 7, 0, 0},   {6, 7, 1, 9, 0, 0},
    {9, 6, 13, 1, 0, 0},  {11, 13, 40, 31, 0.2, -0.1}, {30, 20, 9, 40, 0, 0}};

template <class T>
void CheckPass(int b) {
  // One generator runs through all layouts and geometries, so adding or reordering a case changes
  // the random data of the cases after it.
  Rng rng{81};
  const struct { int32_t ps, ch; } layouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};
  for (const auto& L : layouts)
    for (const Geometry& g : kGeometries) {
      const Case<T> c =
          MakeCase<T>(rng, g.W, g.H, g.width, g.height, g.xShift, g.yShift, L.ps, L.ch);
      const Kind kind = KindOf<T>(L.ps != 1);
      // Three extra samples at the end of each row hold random fill, and a store running past the
      // row would change them.
      const int32_t dstStep = g.width * L.ps + 3;
      const size_t total = size_t(dstStep) * g.height;
      std::vector<T> fill(total);
      for (auto& v : fill) v = Sample<T>(rng);
      std::vector<float> value(total);
      std::vector<bool> written(total, false);
      // The AVX2 members of the interleaved 16-bit and float passes follow
      // their stated groupings bit for bit; the other AVX2 members fuse a
      // chain of their own: within one for integer samples, a relative
      // 1e-6 for floats.
      const Fused form = b != tztest::kAvx2 || L.ps == 1 || std::is_same_v<T, uint8_t> ? Fused::None
                         : std::is_same_v<T, int16_t> ? Fused::Signed
                                                      : Fused::Unsigned;
      Model(c, kind, c.src.data(), c.srcStep, &value, &written, dstStep, form);
      // Leaves the AVX2 one-channel members and the AVX2 interleaved 8-bit member to the tolerance
      // checks.
      const bool exact = b != tztest::kAvx2 || form != Fused::None;
      for (bool bottomUp : {false, true}) {
        const std::vector<T> dst = RunPass(b, c, bottomUp, dstStep, fill);
        const std::string where = std::to_string(L.ps) + "/" + std::to_string(L.ch) + " " +
                                  std::to_string(g.W) + "x" + std::to_string(g.H) + "->" +
                                  std::to_string(g.width) + "x" + std::to_string(g.height) +
                                  (bottomUp ? " bottom-up" : "");
        for (size_t i = 0; i < total; ++i) {
          // Covers the inner pixels, the fourth sample of three-channel pixels at stride 4, and
          // the row tails.
          if (!written[i]) {
            ASSERT_EQ(0, std::memcmp(&dst[i], &fill[i], sizeof(T)))
                << where << " untouched sample " << i;
            continue;
          }
          const T want = lzmodel::BorderStore<T>(value[i]);
          if (exact) {
            // Comparing bytes makes float results agree in the sign of zero too, which == would
            // let pass.
            ASSERT_EQ(0, std::memcmp(&dst[i], &want, sizeof(T)))
                << where << " sample " << i << " total " << value[i];
          } else if constexpr (std::is_floating_point_v<T>) {
            // The added 1000 keeps the bound useful when large terms cancel: a wanted value of 0
            // still allows 0.001, for samples that reach 1300.
            ASSERT_NEAR(dst[i], want, 1e-6 * (std::fabs(want) + 1000.0))
                << where << " sample " << i;
          } else {
            ASSERT_LE(std::fabs(double(dst[i]) - double(want)), 1.0) << where << " sample " << i;
          }
        }
      }
    }
}

TEST_P(LanczosBorder, PassesMatchTheirModels) {
  CheckPass<uint8_t>(build());
  CheckPass<uint16_t>(build());
  CheckPass<int16_t>(build());
  CheckPass<float>(build());
}

// All twelve counts zero: nothing is written.
TEST_P(LanczosBorder, ZeroCountsWriteNothing) {
  Rng rng{3};
  // Six reduced to one puts the only centre at 2.5, neither below 2 nor at or above 3, so its taps
  // 0 to 5 just fit.
  const Case<uint8_t> c = MakeCase<uint8_t>(rng, 6, 6, 1, 1, 0, 0, 3, 3);
  ASSERT_EQ(c.n.top2 + c.n.bottom2 + c.n.left2 + c.n.right2, 0);
  const std::vector<uint8_t> fill(8, 77);
  EXPECT_EQ(RunPass<uint8_t>(build(), c, false, 5, fill), fill);
}

// The stores, through a top row of the zone above the source: a source row
// 0 of ones (or minus ones), rows 1 and 2 of zeros, column weights
// (1, 0, 0, 0, 0, 0) and the value as the first row weight make the total
// exactly that value.
template <class T>
T StoreThroughPass(int b, float v, bool interleaved) {
  const int32_t W = 6, H = 6, ps = interleaved ? 3 : 1;
  const int32_t step = W * ps;
  std::vector<T> src(size_t(step) * H, T(0));
  // The sign travels in the samples and the weight keeps the magnitude: -2.5 becomes samples of -1
  // with a row weight of 2.5.
  const T unit = T(std::is_signed_v<T> && v < 0 ? -1 : 1);
  for (int32_t i = 0; i < step; ++i) src[i] = unit;
  const float mag = std::is_signed_v<T> && v < 0 ? -v : v;
  const int32_t rowOfs[1] = {-1 * step}, colOfs[1] = {2 * ps};
  const float xW[6] = {1, 0, 0, 0, 0, 0}, yW[6] = {mag, 0, 0, 0, 0, 0};
  T dst[3] = {T(9), T(9), T(9)};
  // With top0, top1 and top2 all 1 and the other counts 0, the single destination pixel is in the
  // zone of centre -1.
  if (interleaved)
    BorderMembers<T>::interleaved[b](src.data(), dst, step, 3, {W, H}, 1, 1, rowOfs, colOfs, xW, yW,
                                     1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 3);
  else
    BorderMembers<T>::one[b](src.data(), dst, step, 1, {W, H}, 1, 1, rowOfs, colOfs, xW, yW, 1, 0,
                             0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
  return dst[0];
}

TEST_P(LanczosBorder, StoresRoundFromJustBelowAHalf) {
  // The step from 0 to 1 lies a few floats below a half: 0.49999991 is three floats below 0.5 and
  // stores 1, the next one down, 0.49999988, stores 0. Near 2.5 the spacing is coarser, and the
  // first float below it already stores 2. The upper rows check saturation, where one total such
  // as 300.2 gives 255 in 8 bits and 300 in 16.
  const struct {
    float v;
    int u8, u16;
  } unsignedCases[] = {{0.49999997f, 1, 1},     {0.49999991f, 1, 1},
                       {0.49999988f, 0, 0},     {2.5f, 3, 3},
                       {2.4999998f, 2, 2},      {254.5f, 255, 255},
                       {254.49998f, 254, 254},  {255.3f, 255, 255},
                       {300.2f, 255, 300},      {65534.5f, 255, 65535},
                       {65535.4f, 255, 65535},  {70000.0f, 255, 65535},
                       {65534.496f, 255, 65534}};
  for (bool interleaved : {false, true})
    for (const auto& k : unsignedCases) {
      EXPECT_EQ(StoreThroughPass<uint8_t>(build(), k.v, interleaved), k.u8) << k.v;
      EXPECT_EQ(StoreThroughPass<uint16_t>(build(), k.v, interleaved), k.u16) << k.v;
    }
  // Halves go away from zero on both sides, with the turning point just below a half mirrored for
  // negative totals, and values beyond the range stop at 32767 and -32768.
  const struct {
    float v;
    int s16;
  } signedCases[] = {
      {2.5f, 3},           {-2.5f, -3},         {2.4999998f, 2},     {-2.4999998f, -2},
      {-0.49999991f, -1},  {-0.49999988f, 0},   {0.3f, 0},           {-0.3f, 0},
      {0.4999999f, 1},     {32766.5f, 32767},   {32767.7f, 32767},   {40000.0f, 32767},
      {-32767.5f, -32768}, {-32768.4f, -32768}, {-32768.6f, -32768}, {0.0f, 0}};
  for (bool interleaved : {false, true})
    for (const auto& k : signedCases)
      EXPECT_EQ(StoreThroughPass<int16_t>(build(), k.v, interleaved), k.s16) << k.v;
}

// The 8-bit interleaved pass's top rows above the source (centre -1) add the
// six column products of a three-sample pixel in the order t3, t2, t4, t1,
// t5, t0; the four-sample pixels, and the next zone, add them rising. Row 0
// of a 6x6 source holds the samples below, rows 1 and 2 zeros, and the row
// weights (1, 0, 0, 0, 0, 0) make the value that one row sum. The exact sum
// is 219.4999847; the scattered order rounds its partial sums to 219.5 and
// stores 220, the rising one to 219.49998 and stores 219, fused or not.
TEST_P(LanczosBorder, InterleavedU8TopRowsAddColumnsInTheirOrder) {
  const uint8_t row0[6] = {203, 250, 87, 201, 151, 14};
  float xW[6];
  // In units of 2^-17 every product here is a whole number below 2^24 in magnitude, so it is exact
  // in a float and only the additions round. The exact sum is 28770302, while 219.5 is 28770304.
  // Above 2^24 floats hold only even numbers: the scattered order meets 28068951 and 28770303 and
  // rounds both up, ending on 28770304, whereas the rising order ends on 28770302.
  const int32_t q17[6] = {3003, 64044, 3022, 67726, -12039, 6553};  // weights in 2^-17
  for (int k = 0; k < 6; ++k) xW[k] = std::ldexp(float(q17[k]), -17);
  const float yW[6] = {1, 0, 0, 0, 0, 0};
  const struct {
    int32_t ps, ch, top0;  // top0 1: zone of centre -1; 0 (top1 1): centre 0
    int want;
  } cases[] = {{3, 3, 1, 220}, {4, 3, 1, 220}, {4, 4, 1, 219}, {3, 3, 0, 219}, {4, 3, 0, 219}};
  // rowOfs and the tables are the same for every case, so the counts alone tell the pass which
  // zone it is in. Stride 4 with three channels expects the result of stride 3: the channel count
  // decides the order, not the stride.
  for (const auto& k : cases) {
    const int32_t W = 6, H = 6, step = W * k.ps;
    std::vector<uint8_t> src(size_t(step) * H, 0);
    for (int32_t x = 0; x < W; ++x) src[size_t(x) * k.ps] = row0[x];
    const int32_t rowOfs[1] = {-1 * step}, colOfs[1] = {2 * k.ps};  // taps: columns 0 .. 5
    uint8_t dst[4] = {9, 9, 9, 9};
    BorderMembers<uint8_t>::interleaved[build()](src.data(), dst, step, 4, {W, H}, 1, 1, rowOfs,
                                                 colOfs, xW, yW, k.top0, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                                 0, 0, k.ps, k.ch);
    EXPECT_EQ(int(dst[0]), k.want)
        << "pixelStride " << k.ps << " channels " << k.ch << " top0 " << k.top0;
  }
}

// Uses the full range of builds, not the supported ones, so an unsupported build shows up as
// skipped under its name.
INSTANTIATE_TEST_SUITE_P(AllBuilds, LanczosBorder, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
