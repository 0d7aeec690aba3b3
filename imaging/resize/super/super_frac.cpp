// Area averaging by a fractional ratio, one plane or pixels of three or four
// channels, any sample type: per
// destination row the coverage-weighted source rows of its span are summed
// into one f32 row, then each destination pixel sums the coverage-weighted
// columns of its span and is scaled by norm.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resize/super/super.h"
#include "resize/super/super_common.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

// Samples 0 to 2 of a pixel as f32 lanes 0 to 2 (lane 3 +0), in two loads.
inline __m128 LoadPixel3(const uint8_t* p) {
  uint16_t low;
  std::memcpy(&low, p, 2);
  const __m128i z = _mm_setzero_si128();
  const __m128i v =
      _mm_cvtsi32_si128(static_cast<int32_t>(low) | (static_cast<int32_t>(p[2]) << 16));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v, z), z));
}
inline __m128i LoadSamples3(const uint16_t* p) {
  int32_t low;
  std::memcpy(&low, p, 4);
  return _mm_insert_epi16(_mm_cvtsi32_si128(low), p[2], 2);
}
inline __m128 LoadPixel3(const uint16_t* p) {
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(LoadSamples3(p), _mm_setzero_si128()));
}
inline __m128 LoadPixel3(const int16_t* p) {
  const __m128i v = LoadSamples3(reinterpret_cast<const uint16_t*>(p));
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}
inline __m128 LoadPixel3(const float* p) {
  return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                       _mm_load_ss(p + 2));
}

// The first three samples of each of n pixels `stride` samples apart,
// started (kAdd false) or added to the work row's pixels at the same places,
// plainly or weighted by share (the product in f64, rounded once): each value
// as RowSum and RowSumPartial form it. No sample past a pixel's third is
// read: a three-of-four source may end right after its last pixel's third.
// The fourth lane of a work pixel is scratch (it only ever adds +0).
template <bool kAdd, class T>
inline void PixelRowSum(float* w, const T* s, int64_t n, int64_t stride) {
  for (int64_t p = 0; p < n; ++p, w += stride, s += stride)
    F4::Store(w, F4::Add(kAdd ? F4::Load(w) : F4::Zero(), LoadPixel3(s)));
}
template <bool kAdd, class T>
inline void PixelRowSumPartial(float* w, const T* s, int64_t n, int64_t stride, double share) {
  const __m128d c = _mm_set1_pd(share);
  for (int64_t p = 0; p < n; ++p, w += stride, s += stride)
    F4::Store(w, F4::Add(PartialProducts(LoadPixel3(s), c), kAdd ? F4::Load(w) : F4::Zero()));
}

// The f32 row of one destination row: the vertical sums of the real columns
// [c0, c1), loaded again in pieces when the row is longer than the buffer.
// Pixels whose stride is their channel count are summed as one run of
// samples; three-channel pixels of a wider stride pixel by pixel, their
// other samples unread.
template <class T, int kChannels>
class FracRow {
 public:
  // capacity in places; a pixel takes stride of them.
  FracRow(const T* src, int32_t srcStep, int64_t srcCols, int64_t topRepl, int64_t realRows,
          float* work, int64_t capacity, int64_t stride = 1)
      : src_(src),
        step_(srcStep),
        cols_(srcCols),
        top_(topRepl),
        rows_(realRows),
        w_(work),
        cap_(capacity / stride),
        stride_(stride) {}

  void Start(const Span& rows) {
    span_ = rows;
    c0_ = c1_ = 0;
    if (cols_ <= cap_) Load(0);
  }

  // The sum of real column c.
  float At(int64_t c) {
    if (c < c0_ || c >= c1_) Load(c);
    return w_[c - c0_];
  }
  // The sums of real pixel c (stride values).
  const float* Pixel(int64_t c) {
    if (c < c0_ || c >= c1_) Load(c);
    return w_ + (c - c0_) * stride_;
  }
  // The sums of real columns [c, c + n) as one array, when they are loaded.
  const float* Contiguous(int64_t c, int64_t n) const {
    return c >= c0_ && c + n <= c1_ ? w_ + (c - c0_) : nullptr;
  }

 private:
  const T* RowOf(int64_t slot) const {
    return RowAt(src_, ClampIndex(slot, top_, rows_), step_) + c0_ * stride_;
  }
  // Only three-channel pixels are ever wider than their channels.
  bool Packed() const { return kChannels != 3 || stride_ == 3; }
  template <bool kAdd>
  void Whole(const T* row, int64_t pixels) {
    if (Packed())
      RowSum<kAdd>(w_, row, pixels * stride_);
    else
      PixelRowSum<kAdd>(w_, row, pixels, stride_);
  }
  template <bool kAdd>
  void Partial(const T* row, int64_t pixels, double share) {
    if (Packed())
      RowSumPartial<kAdd>(w_, row, pixels * stride_, share);
    else
      PixelRowSumPartial<kAdd>(w_, row, pixels, stride_, share);
  }
  void Load(int64_t c) {
    c0_ = c;
    c1_ = c + cap_ < cols_ ? c + cap_ : cols_;
    const int64_t pixels = c1_ - c0_;
    bool any = false;
    if (span_.addFirst) {
      Partial<false>(RowOf(span_.start), pixels, span_.first);
      any = true;
    }
    for (int64_t k = 0; k < span_.whole; ++k) {
      const T* row = RowOf(span_.wholeBegin + k);
      if (any)
        Whole<true>(row, pixels);
      else
        Whole<false>(row, pixels);
      any = true;
    }
    if (span_.addLast) {
      if (any)
        Partial<true>(RowOf(span_.last), pixels, span_.rem);
      else
        Partial<false>(RowOf(span_.last), pixels, span_.rem);
      any = true;
    }
    if (!any)
      for (int64_t i = 0; i < pixels * stride_; ++i) w_[i] = 0.0f;
  }

  const T* src_;
  int32_t step_;
  int64_t cols_, top_, rows_;
  float* w_;
  int64_t cap_, stride_;
  Span span_{};
  int64_t c0_ = 0, c1_ = 0;
};

// The spans of the destination columns: the same in every destination row.
// When the buffer holds the row and, after it, each column's last share and
// whole count, the walk runs once per call and every row rebuilds the same
// spans from it (a first share is 1 - the last share before it, as the walk
// forms it); otherwise every row walks again.
class ColumnSpans {
 public:
  ColumnSpans(double ratio, double firstCover, int32_t count, float* after, bool tabled)
      : ratio_(ratio), firstCover_(firstCover), walk_(ratio, firstCover) {
    if (tabled) {
      shares_ = reinterpret_cast<double*>(after);
      wholes_ = reinterpret_cast<int32_t*>(shares_ + count);
      CoverWalk walk(ratio, firstCover);
      for (int32_t x = 0; x < count; ++x) {
        const Span s = walk.Next();
        shares_[x] = s.rem;
        wholes_[x] = static_cast<int32_t>(s.whole);
      }
    }
  }
  void StartRow() {
    position_ = 0;
    walk_ = CoverWalk(ratio_, firstCover_);
  }
  Span Next(int32_t x) {
    if (!shares_) return walk_.Next();
    Span s;
    s.start = position_;
    if (x == 0) {
      s.addFirst = firstCover_ > kStartEpsilon;
      s.first = firstCover_;
      s.wholeBegin = s.addFirst ? 1 : 0;
    } else {
      s.first = 1.0 - shares_[x - 1];
      s.addFirst = s.first > kCoverEpsilon;
      s.wholeBegin = position_ + 1;
    }
    s.whole = wholes_[x];
    s.last = s.wholeBegin + s.whole;
    s.rem = shares_[x];
    s.addLast = s.rem > kCoverEpsilon;
    position_ = s.last;
    return s;
  }

 private:
  double ratio_, firstCover_;
  CoverWalk walk_;
  double* shares_ = nullptr;
  int32_t* wholes_ = nullptr;
  int64_t position_ = 0;
};

// The fractional scheme for pixels of stride samples whose first kChannels
// are averaged (one channel: a plane; a fourth sample of a three-channel
// pixel is neither read nor written).
// Whole runs of one channel take the build's grouping by their position in
// the padded row as it would lie in the work row; runs of three- and
// four-channel pixels the build's pixel grouping.
template <class T, int kChannels>
void SuperFrac(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
               int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
               int32_t leftRepl, int32_t rightRepl, double xFirstCover, double yFirstCover,
               double xRatio, double yRatio, double norm, int32_t stride, void* work,
               int32_t workPlaces) {
  // An empty rectangle or source reads nothing, not even the first row.
  if (dstWidth < 1 || dstHeight < 1 || srcCols < 1) return;
  if (stride < kChannels || workPlaces < stride) return;
  auto* w = static_cast<float*>(work);
  const int64_t left = leftRepl, cols = srcCols;
  const int64_t rowLen = left + cols + rightRepl;
  // Rows before the image read the first real row, those after it the last;
  // the real rows are the slots the walk reads less the replicas.
  int64_t realRows = SlotsRead(yRatio, yFirstCover, dstHeight) - topRepl - bottomRepl;
  if (realRows < 1) realRows = 1;
  const uintptr_t rowAddress = reinterpret_cast<uintptr_t>(w);

  const int64_t rowPlaces = (cols * stride + 1) / 2 * 2;  // the shares on 8 bytes
  const bool tabled = rowPlaces + 3 * static_cast<int64_t>(dstWidth) <= workPlaces;
  ColumnSpans spans(xRatio, xFirstCover, dstWidth, w + rowPlaces, tabled);
  FracRow<T, kChannels> row(src, srcStep, cols, topRepl, realRows, w,
                            tabled ? rowPlaces : workPlaces, stride);
  auto value = [&](int64_t p, int c) { return row.Pixel(ClampIndex(p, left, cols))[c]; };
  // Whole positions [first, first + n) of channel c added to sum; run, when
  // not null, the loaded values of a one-channel run.
  auto addRun = [&](float sum, int64_t first, int64_t n, int c, const float* run) {
    if constexpr (kChannels == 1) {
      const uintptr_t address = rowAddress + static_cast<uintptr_t>(first) * 4;
      if (run) return RunSum(sum, ContiguousRun{run}, n, address);
      return RunSum(sum, MakeIndexedRun([&](int64_t i) { return value(first + i, c); }), n,
                    address);
    } else {
      return PixelRunSum<kChannels>(
          sum, [&](int64_t i) { return value(first + i, c); }, n);
    }
  };

  CoverWalk vertical(yRatio, yFirstCover);
  for (int32_t y = 0; y < dstHeight; ++y) {
    row.Start(vertical.Next());
    T* out = RowAt(dst, y, dstStep);
    const float* loaded = row.Contiguous(0, cols);  // the whole row, when it fits
    spans.StartRow();
    for (int32_t x = 0; x < dstWidth; ++x) {
      const Span s = spans.Next(x);
      T* o = out + static_cast<int64_t>(x) * stride;
      if (loaded && s.start >= left && s.last < left + cols) {
        // Every slot a real pixel of the loaded row.
        const float* v = loaded + (s.start - left) * stride;
        const int64_t whole = s.wholeBegin - s.start, last = s.last - s.start;
        if constexpr (kChannels == 4) {
          // The four channels at once, a lane each.
          __m128 sum = s.addFirst ? PartialProducts(_mm_loadu_ps(v), _mm_set1_pd(s.first))
                                  : _mm_setzero_ps();
          sum = PixelRunSum4(sum, v + whole * 4, s.whole);
          if (s.addLast)
            sum = _mm_add_ps(sum, PartialProducts(_mm_loadu_ps(v + last * 4), _mm_set1_pd(s.rem)));
          OutputPixel4Of(sum, norm, o);
        } else {
          for (int c = 0; c < kChannels; ++c) {
            float sum = s.addFirst ? static_cast<float>(static_cast<double>(v[c]) * s.first) : 0.0f;
            if constexpr (kChannels == 1) {
              // Short runs inline, left to right as every build adds them.
              if (s.whole < kRunLimit) {
                for (int64_t i = 0; i < s.whole; ++i) sum += v[whole + i];
              } else {
                sum = addRun(sum, s.wholeBegin, s.whole, c, v + whole);
              }
            } else {
              sum = PixelRunSum<kChannels>(
                  sum, [&](int64_t i) { return v[(whole + i) * stride + c]; }, s.whole);
            }
            if (s.addLast)
              sum += static_cast<float>(static_cast<double>(v[last * stride + c]) * s.rem);
            o[c] = OutputSample<T>(static_cast<double>(sum), norm);
          }
        }
        continue;
      }
      // Edge pixels: replicated columns, the row's end, pieces. Every slot is
      // tested against the padded row's end alike; none past it is read.
      int64_t n = s.whole;
      if (s.wholeBegin + n > rowLen) n = rowLen - s.wholeBegin > 0 ? rowLen - s.wholeBegin : 0;
      for (int c = 0; c < kChannels; ++c) {
        float sum = 0.0f;
        if (s.addFirst && s.start < rowLen)
          sum = static_cast<float>(static_cast<double>(value(s.start, c)) * s.first);
        if (n > 0) {
          const float* run =
              kChannels == 1 && s.wholeBegin >= left && s.wholeBegin + n <= left + cols
                  ? row.Contiguous(s.wholeBegin - left, n)
                  : nullptr;
          sum = addRun(sum, s.wholeBegin, n, c, run);
        }
        if (s.addLast && s.last < rowLen)
          sum += static_cast<float>(static_cast<double>(value(s.last, c)) * s.rem);
        o[c] = OutputSample<T>(static_cast<double>(sum), norm);
      }
    }
  }
}

}  // namespace

#define TZ_SUPER_FRAC_MEMBER(Tn, T, Sum)                                                           \
  void ResizeSuperFrac_##Tn##_1ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      void* work, int32_t workPlaces) {                                                            \
    SuperFrac<T, 1>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl, bottomRepl, \
                    leftRepl, rightRepl, xFirstCover, yFirstCover, xRatio, yRatio, norm, 1, work,  \
                    workPlaces);                                                                   \
  }
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_FRAC_MEMBER)
#undef TZ_SUPER_FRAC_MEMBER

#define TZ_SUPER_FRAC_PIXEL_MEMBERS(Tn, T, Sum)                                                    \
  void ResizeSuperFrac_##Tn##_4ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      void* work, int32_t workPlaces) {                                                            \
    SuperFrac<T, 4>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl, bottomRepl, \
                    leftRepl, rightRepl, xFirstCover, yFirstCover, xRatio, yRatio, norm, 4, work,  \
                    workPlaces);                                                                   \
  }                                                                                                \
  void ResizeSuperFrac_##Tn##_3ch(                                                                 \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xFirstCover, double yFirstCover, double xRatio, double yRatio, double norm,           \
      int32_t pixelStride, void* work, int32_t workPlaces) {                                       \
    SuperFrac<T, 3>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl, bottomRepl, \
                    leftRepl, rightRepl, xFirstCover, yFirstCover, xRatio, yRatio, norm,           \
                    pixelStride, work, workPlaces);                                                \
  }
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_FRAC_PIXEL_MEMBERS)
#undef TZ_SUPER_FRAC_PIXEL_MEMBERS

}  // namespace TZ_BUILD_NS
