// Area averaging by whole ratios of interleaved pixels: four channels, or
// three channels of pixels 3 or 4 samples apart, every sample type. Every
// destination pixel is, channel by channel, the sum of an xInt x yInt block
// of the footprint times norm. A three-channel pixel's fourth sample is read
// into the column sums with its pixel but never enters a result, and the
// fourth sample of a destination pixel is never written.
#include "resize/super/super_int34.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "resize/super/super.h"
#include "resize/super/super_halve.h"
#include "resize/super/super_int.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

// One work pixel's float sums as a vector, a channel in each lane. A
// three-channel pixel fills three lanes (the fourth is 0 and never stored),
// so a pixel 3 places wide is never read past its end.
template <int kChannels>
inline F4::V LoadPixel(const float* p) {
  if constexpr (kChannels == 4) {
    return F4::Load(p);
  } else {
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                         _mm_load_ss(p + 2));
  }
}

// One work pixel's 32-bit integer sums as a vector (a three-channel pixel
// read as three values, its fourth lane 0).
template <int kChannels, class Acc>
inline __m128i LoadSums(const Acc* p) {
  if constexpr (kChannels == 4) {
    return I4::Load(p);
  } else {
    int32_t third;
    std::memcpy(&third, p + 2, 4);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_cvtsi32_si128(third));
  }
}

// A pixel's block sums as samples: four channels converted together, three
// one by one (the fourth sample of a three-channel pixel is not written).
template <int kChannels, class T>
inline void StorePixel(__m128i sum, double norm, T* pixel) {
  if constexpr (kChannels == 4) {
    OutputPixel4<T>(_mm_cvtepi32_pd(sum), _mm_cvtepi32_pd(_mm_srli_si128(sum, 8)), norm, pixel);
  } else {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    for (int c = 0; c < kChannels; ++c)
      pixel[c] = OutputSample<T>(static_cast<double>(lanes[c]), norm);
  }
}
template <int kChannels>
inline void StorePixel(F4::V sum, double norm, float* pixel) {
  if constexpr (kChannels == 4) {
    OutputPixel4Of(sum, norm, pixel);
  } else {
    alignas(16) float lanes[4];
    F4::StoreAligned(lanes, sum);
    for (int c = 0; c < kChannels; ++c)
      pixel[c] = OutputSample<float>(static_cast<double>(lanes[c]), norm);
  }
}

// The float block sum of n work pixels v(0) .. v(n - 1), each channel in its
// own lane and so summed apart, in the build's order; every partial sum
// starts at +0 (a block of -0 gives +0):
//   baseline, four channels: eight partials over the whole groups of eight
//     pixels, partial j taking pixels j, j + 8, ..., combined in order
//     (((0 + 1) + 2) + ...) + 7, then the rest from the highest pixel down;
//   SSSE3, four channels: the same partials combined in pairs,
//     ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)), the rest from the highest
//     pixel down;
//   baseline and SSSE3, three channels: the even and the odd pixels in two
//     sums, then their sum and an odd last pixel;
//   SSE4.1, from 8 pixels on: four lanes (pixel i in lane i mod 4) over the
//     whole groups of eight, combined (0 + 2) + (1 + 3), then the rest left
//     to right; shorter blocks left to right;
//   AVX and AVX2, from 16 pixels on: eight lanes over the whole groups of
//     sixteen, combined ((0 + 4) + (2 + 6)) + ((1 + 5) + (3 + 7)), then the
//     rest left to right; shorter blocks left to right.
template <int kChannels, class Get>
inline F4::V PixelBlockSum(const Get& v, int64_t n) {
  auto add = [](F4::V a, F4::V b) { return F4::Add(a, b); };
  F4::V s = F4::Zero();
  int64_t i = 0;
  if constexpr (kBuild == tz::Build::Base || kBuild == tz::Build::Ssse3) {
    if constexpr (kChannels == 4) {
      const int64_t grouped = n / 8 * 8;
      if (grouped > 0) {
        F4::V a[8];
        for (auto& x : a) x = F4::Zero();
        for (; i < grouped; i += 8)
          for (int j = 0; j < 8; ++j) a[j] = add(a[j], v(i + j));
        if constexpr (kBuild == tz::Build::Base) {
          // The baseline combines its partials one after another.
          s = a[0];
          for (int j = 1; j < 8; ++j) s = add(s, a[j]);
        } else {
          // SSSE3 combines them in pairs.
          s = add(add(add(a[0], a[1]), add(a[2], a[3])), add(add(a[4], a[5]), add(a[6], a[7])));
        }
      }
      for (int64_t k = n - 1; k >= grouped; --k) s = add(s, v(k));
      return s;
    } else {
      F4::V even = F4::Zero(), odd = F4::Zero();
      for (; i + 2 <= n; i += 2) {
        even = add(even, v(i));
        odd = add(odd, v(i + 1));
      }
      s = add(even, odd);
      if (i < n) s = add(s, v(i));
      return s;
    }
  } else {
    // SSE4.1 takes four lanes over groups of eight, the AVX builds eight
    // lanes over groups of sixteen.
    constexpr int kLanes = kBuild == tz::Build::Sse41 ? 4 : 8;
    const int64_t grouped = n / (2 * kLanes) * (2 * kLanes);
    if (grouped > 0) {
      F4::V l[kLanes];
      for (auto& x : l) x = F4::Zero();
      for (; i < grouped; i += kLanes)
        for (int k = 0; k < kLanes; ++k) l[k] = add(l[k], v(i + k));
      if constexpr (kLanes == 4)
        s = add(add(l[0], l[2]), add(l[1], l[3]));
      else
        s = add(add(add(l[0], l[4]), add(l[2], l[6])), add(add(l[1], l[5]), add(l[3], l[7])));
    }
    for (; i < n; ++i) s = add(s, v(i));
    return s;
  }
}

// The whole-ratio scheme for pixels of `stride` samples whose first
// kChannels are averaged, over column sums of type Acc (the row of them
// loaded in pieces when the buffer cannot hold it, edge columns read again
// through clamped indices). Integer block sums are exact in any order and
// are formed in 64 bits; float ones in the build's order.
template <class T, class Acc, int kChannels>
void SuperIntPixels(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                    int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
                    int32_t leftRepl, int64_t xInt, int64_t yInt, double norm, int32_t stride,
                    void* work, int64_t places) {
  if (dstWidth < 1 || dstHeight < 1 || srcCols < 1) return;
  if (stride < kChannels || places < stride || xInt < 1 || yInt < 1) return;
  auto* w = static_cast<Acc*>(work);
  const int64_t left = leftRepl, cols = srcCols;
  int64_t realRows = static_cast<int64_t>(dstHeight) * yInt - topRepl - bottomRepl;
  if (realRows < 1) realRows = 1;
  BlockRow<T, Acc> row(src, srcStep, cols, yInt, topRepl, realRows, w, places, stride);
  // Integer block sums below 2^31 add in 32-bit lanes, a pixel's channels at
  // once; larger ones in 64 bits.
  constexpr double kLargest = std::is_same_v<T, uint8_t>    ? 255.0
                              : std::is_same_v<T, uint16_t> ? 65535.0
                                                            : 32768.0;
  const bool narrow =
      sizeof(Acc) == 4 &&
      static_cast<double>(xInt) * static_cast<double>(yInt) * kLargest < 2147483648.0;
  for (int32_t y = 0; y < dstHeight; ++y) {
    row.Start(y);
    T* out = RowAt(dst, y, dstStep);
    const Acc* loaded = row.Contiguous(0, cols);  // the whole row, when it fits
    for (int32_t x = 0; x < dstWidth; ++x) {
      const int64_t p = static_cast<int64_t>(x) * xInt;
      T* pixel = out + static_cast<int64_t>(x) * stride;
      // A block on real columns of a loaded row is read in place.
      const Acc* block =
          loaded && p >= left && p + xInt <= left + cols ? loaded + (p - left) * stride : nullptr;
      auto at = [&](int64_t i) {
        return block ? block + i * stride : row.Pixel(ClampIndex(p + i, left, cols));
      };
      if constexpr (std::is_same_v<Acc, float>) {
        StorePixel<kChannels>(
            PixelBlockSum<kChannels>([&](int64_t i) { return LoadPixel<kChannels>(at(i)); }, xInt),
            norm, pixel);
      } else if (narrow) {
        __m128i sum = I4::Zero();
        if (block) {
          for (int64_t i = 0; i < xInt; ++i, block += stride)
            sum = I4::Add32(sum, LoadSums<kChannels>(block));
        } else {
          for (int64_t i = 0; i < xInt; ++i) sum = I4::Add32(sum, LoadSums<kChannels>(at(i)));
        }
        StorePixel<kChannels>(sum, norm, pixel);
      } else {
        WideSum<Acc> sums[kChannels] = {};
        if (block) {
          for (int64_t i = 0; i < xInt; ++i, block += stride)
            for (int c = 0; c < kChannels; ++c) sums[c] += block[c];
        } else {
          for (int64_t i = 0; i < xInt; ++i) {
            const Acc* v = at(i);
            for (int c = 0; c < kChannels; ++c) sums[c] += v[c];
          }
        }
        for (int c = 0; c < kChannels; ++c)
          pixel[c] = OutputSample<T>(static_cast<double>(sums[c]), norm);
      }
    }
  }
}

// An exact halving of four-channel 8-bit pixels (2 x 2 blocks, norm exactly
// 1/4, no edge replicas): (sum + 2) >> 2 of each block, channel by channel,
// each output pixel straight from two neighbouring pixels of two rows
// (super_halve.h). A step takes 2 W source bytes of each row (W / 2 pixels)
// to W output bytes.
template <int W, bool kAligned>
inline typename vec::I<W>::V HalvePixelsBlock(const uint8_t* a, const uint8_t* b) {
  using X = vec::I<W>;
  const auto z = X::Zero(), two = X::Set1I16(2);
  typename X::V q[2];
  for (int h = 0; h < 2; ++h) {
    const auto va = kAligned ? X::LoadAligned(a + h * W) : X::Load(a + h * W);
    const auto vb = kAligned ? X::LoadAligned(b + h * W) : X::Load(b + h * W);
    // Both rows in 16-bit lanes: pixels 0, 1 of each 16-byte half in lo, 2, 3 in hi.
    const auto lo = X::Add16(X::UnpackLo8(va, z), X::UnpackLo8(vb, z));
    const auto hi = X::Add16(X::UnpackHi8(va, z), X::UnpackHi8(vb, z));
    // Pixels 0 and 2 against 1 and 3: the neighbours of each pair meet.
    const auto pairs = X::Add16(X::UnpackLo64(lo, hi), X::UnpackHi64(lo, hi));
    q[h] = X::Srli16(X::Add16(pairs, two), 2);
  }
  return X::PackUs16Ordered(q[0], q[1]);
}

void HalveU8Pixels(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep,
                   int32_t dstWidth, int32_t dstHeight) {
  HalveRows<4>(
      src, dst, srcStep, dstStep, 4 * static_cast<int64_t>(dstWidth), dstHeight,
      [](auto width, auto aligned, const uint8_t* a, const uint8_t* b) {
        return HalvePixelsBlock<decltype(width)::value, decltype(aligned)::value>(a, b);
      },
      [](const uint8_t* a, const uint8_t* b, uint8_t* out) {
        for (int c = 0; c < 4; ++c)
          out[c] = static_cast<uint8_t>((a[c] + a[4 + c] + b[c] + b[4 + c] + 2) >> 2);
      });
}

// The column sums' width chosen as for planes: 32 bits while a column of
// yInt samples cannot pass them, else 64 bits with half the places.
template <class T, class Acc32, int kChannels>
void SuperIntOfPixels(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                      int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
                      int32_t leftRepl, int32_t rightRepl, double xRatio, double yRatio,
                      double norm, int32_t stride, void* work, int32_t workPlaces) {
  // An empty rectangle or source reads nothing.
  if (dstWidth < 1 || dstHeight < 1 || srcCols < 1) return;
  const int64_t xInt = FloorCount(xRatio), yInt = FloorCount(yRatio);
  if constexpr (std::is_same_v<T, uint8_t> && kChannels == 4) {
    if (xInt == 2 && yInt == 2 && norm == 0.25 && !(topRepl | bottomRepl | leftRepl | rightRepl)) {
      HalveU8Pixels(src, dst, srcStep, dstStep, dstWidth, dstHeight);
      return;
    }
  }
  if (std::is_same_v<T, float> || ColumnSumsFit32<T, Acc32>(yInt)) {
    SuperIntPixels<T, Acc32, kChannels>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight,
                                        topRepl, bottomRepl, leftRepl, xInt, yInt, norm, stride,
                                        work, workPlaces);
  } else {
    using Acc64 = std::conditional_t<std::is_signed_v<Acc32>, int64_t, uint64_t>;
    SuperIntPixels<T, Acc64, kChannels>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight,
                                        topRepl, bottomRepl, leftRepl, xInt, yInt, norm, stride,
                                        work, workPlaces / 2);
  }
}

// Three samples of every pixel 4 samples apart; the fourth entry of each
// output pixel is left as it was. Integer sums wrap at 32 bits.
template <class T, class Sum>
void ColumnSumThreeOfFour(const T* src, int32_t srcStep, int64_t n, uint64_t rows, Sum* out) {
  if (n < 1 || rows < 1) return;
  using Add = std::conditional_t<std::is_same_v<Sum, float>, float, uint32_t>;
  for (uint64_t r = 0; r < rows; ++r) {
    const T* s = RowAt(src, static_cast<int64_t>(r), srcStep);
    for (int64_t p = 0; p < 4 * n; p += 4)
      for (int64_t c = p; c < p + 3; ++c) {
        const Add before = r == 0 ? Add(0) : static_cast<Add>(out[c]);
        out[c] = static_cast<Sum>(before + static_cast<Add>(static_cast<Sum>(s[c])));
      }
  }
}

}  // namespace

#define TZ_SUPER_INT_PIXEL_MEMBERS(Tn, T, Sum)                                                     \
  void ResizeSuperInt_##Tn##_4ch(                                                                  \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xRatio, double yRatio, double norm, void* work, int32_t workPlaces) {                 \
    SuperIntOfPixels<T, Sum, 4>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl, \
                                bottomRepl, leftRepl, rightRepl, xRatio, yRatio, norm, 4, work,    \
                                workPlaces);                                                       \
  }                                                                                                \
  void ResizeSuperInt_##Tn##_3ch(const T* src, T* dst, int32_t srcStep, int32_t dstStep,           \
                                 int32_t srcCols, int32_t dstWidth, int32_t dstHeight,             \
                                 int32_t topRepl, int32_t bottomRepl, int32_t leftRepl,            \
                                 int32_t rightRepl, double xRatio, double yRatio, double norm,     \
                                 int32_t pixelStride, void* work, int32_t workPlaces) {            \
    SuperIntOfPixels<T, Sum, 3>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl, \
                                bottomRepl, leftRepl, rightRepl, xRatio, yRatio, norm,             \
                                pixelStride, work, workPlaces);                                    \
  }                                                                                                \
  void ResizeSuperColumnSum_##Tn##_4ch(const T* src, int32_t srcStep, uint32_t nPixels,            \
                                       uint64_t rows, Sum* out) {                                  \
    ColumnSum<T, Sum>(src, srcStep, 4 * static_cast<int64_t>(nPixels), rows, out);                 \
  }                                                                                                \
  void ResizeSuperColumnSum_##Tn##_3ch(const T* src, int32_t srcStep, uint32_t nPixels,            \
                                       uint64_t rows, Sum* out, int32_t pixelStride) {             \
    if (pixelStride == 4)                                                                          \
      ColumnSumThreeOfFour<T, Sum>(src, srcStep, nPixels, rows, out);                              \
    else                                                                                           \
      ColumnSum<T, Sum>(src, srcStep, 3 * static_cast<int64_t>(nPixels), rows, out);               \
  }
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_INT_PIXEL_MEMBERS)
#undef TZ_SUPER_INT_PIXEL_MEMBERS

}  // namespace TZ_BUILD_NS
