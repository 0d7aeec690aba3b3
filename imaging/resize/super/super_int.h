// The whole-ratio scheme shared by the integer-ratio kernels and the float
// block averages: column sums of each destination row's block of rows, block
// sums of xInt column sums, the scaling by norm. Kernel sources only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/super/super_common.h"

namespace TZ_BUILD_NS {
namespace super {

// out[i] = 0 + s[i] (kAdd false) or out[i] += s[i] (kAdd true) over a row
// of n samples, in the column sum's type (f32 from +0.0 for float samples,
// widened integers otherwise; the integer sums are the same in any
// grouping, eight columns a step).
template <bool kAdd, class T, class Acc>
inline void SumRow(Acc* out, const T* s, int64_t n) {
  if constexpr (std::is_same_v<Acc, float>) {
    RowSum<kAdd>(out, s, n);
  } else {
    int64_t i = 0;
    if constexpr (sizeof(Acc) == 4) {
      for (; i + 8 <= n; i += 8) {
        __m128i lo, hi;
        Widen8(s + i, &lo, &hi);
        if constexpr (kAdd) {
          lo = I4::Add32(I4::Load(out + i), lo);
          hi = I4::Add32(I4::Load(out + i + 4), hi);
        }
        I4::Store(out + i, lo);
        I4::Store(out + i + 4, hi);
      }
    }
    // Unsigned, so that sums past the type's range wrap as the vector lanes
    // do instead of overflowing.
    using U = std::make_unsigned_t<Acc>;
    for (; i < n; ++i)
      out[i] = static_cast<Acc>(static_cast<U>(kAdd ? out[i] : Acc{0}) +
                                static_cast<U>(static_cast<Acc>(s[i])));
  }
}

// The sums of count columns over rows consecutive rows from src, written to
// out (never read). 32-bit integer sums go eight columns at a time down all
// the rows, kept in registers and stored once; the others row by row. Every
// sample is read once; integer sums are the same in any order, float ones
// are added in row order either way.
template <class T, class Acc>
void ColumnSum(const T* src, int32_t srcStep, int64_t count, uint64_t rows, Acc* out) {
  if (count < 1 || rows < 1) return;
  int64_t i = 0;
  if constexpr (!std::is_same_v<Acc, float> && sizeof(Acc) == 4) {
    if constexpr (std::is_same_v<T, uint8_t>) {
      // Bytes of up to 257 rows sum in 16-bit lanes (257 x 255 < 2^16),
      // sixteen columns a step.
      if (rows <= 257) {
        const __m128i z = I4::Zero();
        for (; i + 16 <= count; i += 16) {
          __m128i v = I4::Load(src + i);
          __m128i lo = I4::UnpackLo8(v, z), hi = I4::UnpackHi8(v, z);
          const T* row = src + i;
          for (uint64_t r = 1; r < rows; ++r) {
            row = RowAt(row, 1, srcStep);
            v = I4::Load(row);
            lo = I4::Add16(lo, I4::UnpackLo8(v, z));
            hi = I4::Add16(hi, I4::UnpackHi8(v, z));
          }
          I4::Store(out + i, I4::UnpackLo16(lo, z));
          I4::Store(out + i + 4, I4::UnpackHi16(lo, z));
          I4::Store(out + i + 8, I4::UnpackLo16(hi, z));
          I4::Store(out + i + 12, I4::UnpackHi16(hi, z));
        }
      }
    }
    for (; i + 8 <= count; i += 8) {
      __m128i lo, hi;
      Widen8(src + i, &lo, &hi);
      const T* row = src + i;
      for (uint64_t r = 1; r < rows; ++r) {
        row = RowAt(row, 1, srcStep);
        __m128i a, b;
        Widen8(row, &a, &b);
        lo = I4::Add32(lo, a);
        hi = I4::Add32(hi, b);
      }
      I4::Store(out + i, lo);
      I4::Store(out + i + 4, hi);
    }
    if (i == count) return;
  }
  SumRow<false>(out + i, src + i, count - i);
  for (uint64_t r = 1; r < rows; ++r)
    SumRow<true>(out + i, RowAt(src, static_cast<int64_t>(r), srcStep) + i, count - i);
}

// Block sums: f32 for float samples, else 64-bit (signed while the column
// sums are 32-bit: xInt of them cannot pass 2^63, and a signed one converts
// to double in one step).
template <class Acc>
using WideSum =
    std::conditional_t<std::is_same_v<Acc, float>, float,
                       std::conditional_t<std::is_same_v<Acc, uint64_t>, uint64_t, int64_t>>;

// Whether the column sums of yInt rows of T fit the 32-bit sum Acc32 (the
// largest magnitude one sample adds, yInt times); taller blocks sum their
// columns in 64 bits.
template <class T, class Acc32>
inline bool ColumnSumsFit32(int64_t yInt) {
  constexpr double kLargest = std::is_same_v<T, uint8_t>    ? 255.0
                              : std::is_same_v<T, uint16_t> ? 65535.0
                                                            : 32768.0;
  constexpr double kBound = std::is_signed_v<Acc32> ? 2147483648.0 : 4294967295.0;
  return static_cast<double>(yInt) * kLargest <= kBound;
}

// The row of column sums of one destination row, over the real columns
// [c0, c1), loaded again in pieces when the row is longer than the buffer.
template <class T, class Acc>
class BlockRow {
 public:
  // capacity in places; a pixel takes stride of them.
  BlockRow(const T* src, int32_t srcStep, int64_t srcCols, int64_t yInt, int64_t topRepl,
           int64_t realRows, Acc* work, int64_t capacity, int64_t stride = 1)
      : src_(src),
        step_(srcStep),
        cols_(srcCols),
        yInt_(yInt),
        top_(topRepl),
        rows_(realRows),
        w_(work),
        cap_(capacity / stride),
        stride_(stride) {}

  void Start(int64_t destinationRow) {
    first_ = destinationRow * yInt_;
    c0_ = c1_ = 0;
    if (cols_ <= cap_) Load(0);
  }
  Acc At(int64_t c) {
    if (c < c0_ || c >= c1_) Load(c);
    return w_[c - c0_];
  }
  const Acc* Contiguous(int64_t c, int64_t n) const {
    return c >= c0_ && c + n <= c1_ ? w_ + (c - c0_) : nullptr;
  }
  // The column sums of real pixel c (stride values).
  const Acc* Pixel(int64_t c) {
    if (c < c0_ || c >= c1_) Load(c);
    return w_ + (c - c0_) * stride_;
  }

 private:
  void Load(int64_t c) {
    c0_ = c;
    c1_ = c + cap_ < cols_ ? c + cap_ : cols_;
    const int64_t n = (c1_ - c0_) * stride_;
    const int64_t r0 = first_ - top_;
    if (r0 >= 0 && r0 + yInt_ <= rows_) {
      // No replica row: one run of consecutive rows.
      ColumnSum(RowAt(src_, r0, step_) + c0_ * stride_, step_, n, static_cast<uint64_t>(yInt_), w_);
      return;
    }
    // Edge rows again in place of the rows outside the image, in row order.
    for (int64_t k = 0; k < yInt_; ++k) {
      const T* row = RowAt(src_, ClampIndex(first_ + k, top_, rows_), step_) + c0_ * stride_;
      if (k == 0)
        SumRow<false>(w_, row, n);
      else
        SumRow<true>(w_, row, n);
    }
  }

  const T* src_;
  int32_t step_;
  int64_t cols_, yInt_, top_, rows_;
  Acc* w_;
  int64_t cap_, stride_;
  int64_t first_ = 0, c0_ = 0, c1_ = 0;
};

// The blocks of pixels [xa, xb), all on loaded real columns from v on; block
// widths up to 4 with the width fixed.
template <int64_t kWidth, class T, class Acc>
inline void InteriorBlocksOf(const Acc* v, int64_t xInt, int64_t xa, int64_t xb, double norm,
                             T* out) {
  const int64_t width = kWidth > 0 ? kWidth : xInt;
  auto block = [&](const Acc* p) {
    WideSum<Acc> sum = 0;
    for (int64_t i = 0; i < width; ++i) sum += p[i];
    return sum;
  };
  for (int64_t x = xa; x < xb; ++x, v += width)
    out[x] = OutputSample<T>(static_cast<double>(block(v)), norm);
}
template <class T, class Acc>
inline void InteriorBlocks(const Acc* v, int64_t xInt, int64_t xa, int64_t xb, double norm,
                           T* out) {
  switch (xInt) {
    case 1:
      InteriorBlocksOf<1>(v, xInt, xa, xb, norm, out);
      break;
    case 2:
      InteriorBlocksOf<2>(v, xInt, xa, xb, norm, out);
      break;
    case 3:
      InteriorBlocksOf<3>(v, xInt, xa, xb, norm, out);
      break;
    case 4:
      InteriorBlocksOf<4>(v, xInt, xa, xb, norm, out);
      break;
    default:
      InteriorBlocksOf<0>(v, xInt, xa, xb, norm, out);
      break;
  }
}

// The whole-ratio scheme over column sums of type Acc. With strictOrder a
// float block is added left to right whatever its width (the block-average
// entries); otherwise long blocks take the build's run grouping.
template <class T, class Acc, bool strictOrder = false>
void SuperIntBody(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                  int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
                  int32_t leftRepl, int32_t rightRepl, int64_t xInt, int64_t yInt, double norm,
                  void* work, int64_t places) {
  if (dstWidth < 1 || dstHeight < 1 || srcCols < 1) return;
  if (places < 1 || xInt < 1 || yInt < 1) return;
  auto* w = static_cast<Acc*>(work);
  const int64_t left = leftRepl, cols = srcCols;
  const int64_t rowLen = left + cols + rightRepl;
  int64_t realRows = static_cast<int64_t>(dstHeight) * yInt - topRepl - bottomRepl;
  if (realRows < 1) realRows = 1;
  const uintptr_t rowAddress = reinterpret_cast<uintptr_t>(w);

  BlockRow<T, Acc> row(src, srcStep, cols, yInt, topRepl, realRows, w, places);
  auto value = [&](int64_t p) { return row.At(ClampIndex(p, left, cols)); };

  // Pixels whose block lies on real columns: [xa, xb).
  int64_t xa = (left + xInt - 1) / xInt, xb = (left + cols) / xInt;
  if (xb > dstWidth) xb = dstWidth;
  if (xa > xb) xa = xb;
  for (int32_t y = 0; y < dstHeight; ++y) {
    row.Start(y);
    T* out = RowAt(dst, y, dstStep);
    const Acc* loaded = row.Contiguous(0, cols);  // the whole row, when it fits
    if (loaded && !(std::is_same_v<Acc, float> && !strictOrder && xInt >= kRunLimit)) {
      InteriorBlocks<T, Acc>(loaded + (xa * xInt - left), xInt, xa, xb, norm, out);
    }
    for (int32_t x = 0; x < dstWidth; ++x) {
      if (loaded && x >= xa && x < xb &&
          !(std::is_same_v<Acc, float> && !strictOrder && xInt >= kRunLimit)) {
        x = static_cast<int32_t>(xb) - 1;
        continue;
      }
      const int64_t p = static_cast<int64_t>(x) * xInt;
      int64_t n = xInt;
      if (p + n > rowLen) n = rowLen - p > 0 ? rowLen - p : 0;
      const Acc* run = p >= left && p + n <= left + cols ? row.Contiguous(p - left, n) : nullptr;
      WideSum<Acc> sum = 0;
      if constexpr (std::is_same_v<Acc, float>) {
        if (strictOrder || n < kRunLimit) {
          for (int64_t i = 0; i < n; ++i) sum += run ? run[i] : value(p + i);
        } else {
          const uintptr_t address = rowAddress + static_cast<uintptr_t>(p) * 4;
          sum = run ? RunSum(0.0f, ContiguousRun{run}, n, address)
                    : RunSum(0.0f, MakeIndexedRun([&](int64_t i) { return value(p + i); }), n,
                             address);
        }
      } else {
        if (run) {
          for (int64_t i = 0; i < n; ++i) sum += run[i];
        } else {
          for (int64_t i = 0; i < n; ++i) sum += value(p + i);
        }
      }
      out[x] = OutputSample<T>(static_cast<double>(sum), norm);
    }
  }
}

}  // namespace super
}  // namespace TZ_BUILD_NS
