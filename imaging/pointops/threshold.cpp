// The three threshold families (to a value, clamp, two-sided), each written
// once over sample type, layout and direction on the shared row walk, and
// the checked chain under ThresholdLess_U8 and ThresholdGreaterInPlace_U8.
#include "pointops/threshold.h"

#include <type_traits>

#include "frame/entries.h"
#include "pointops/pointwise_walk.h"

namespace TZ_BUILD_NS {
namespace {

using pointwise::Layout;

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Per sample type: the masks "s above t" and "s below t" (all ones or all
// zeros per lane), and the clamps towards t.
template <class T>
struct Lanes;

template <>
struct Lanes<uint8_t> {
  // Unsigned: the saturating difference is 0 exactly when s is not beyond t.
  static __m128i NotAbove(__m128i s, __m128i t) { return IsZero(_mm_subs_epu8(s, t)); }
  static __m128i NotBelow(__m128i s, __m128i t) { return IsZero(_mm_subs_epu8(t, s)); }
  static __m128i Above(__m128i s, __m128i t) { return Not(NotAbove(s, t)); }
  static __m128i Below(__m128i s, __m128i t) { return Not(NotBelow(s, t)); }
  static __m128i Min(__m128i s, __m128i t) { return _mm_min_epu8(s, t); }
  static __m128i Max(__m128i s, __m128i t) { return _mm_max_epu8(s, t); }
  static __m128i IsZero(__m128i d) { return _mm_cmpeq_epi8(d, _mm_setzero_si128()); }
  static __m128i Not(__m128i m) { return _mm_xor_si128(m, _mm_set1_epi32(-1)); }
};

template <>
struct Lanes<int16_t> {
  static __m128i Above(__m128i s, __m128i t) { return _mm_cmpgt_epi16(s, t); }
  static __m128i Below(__m128i s, __m128i t) { return _mm_cmpgt_epi16(t, s); }
  static __m128i Min(__m128i s, __m128i t) { return _mm_min_epi16(s, t); }
  static __m128i Max(__m128i s, __m128i t) { return _mm_max_epi16(s, t); }
};

template <>
struct Lanes<float> {
  // Above is the ordered t < s (false with a NaN); below is "not t <= s",
  // true with a NaN, so a NaN sample or threshold counts as below.
  static __m128i Above(__m128i s, __m128i t) {
    return _mm_castps_si128(_mm_cmplt_ps(_mm_castsi128_ps(t), _mm_castsi128_ps(s)));
  }
  static __m128i Below(__m128i s, __m128i t) {
    return _mm_castps_si128(_mm_cmpnle_ps(_mm_castsi128_ps(t), _mm_castsi128_ps(s)));
  }
  // The instruction's own rule with the sample first: s when s < t (s > t),
  // else t, so a NaN on either side and an equal zero give t.
  static __m128i Min(__m128i s, __m128i t) {
    return _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(s), _mm_castsi128_ps(t)));
  }
  static __m128i Max(__m128i s, __m128i t) {
    return _mm_castps_si128(_mm_max_ps(_mm_castsi128_ps(s), _mm_castsi128_ps(t)));
  }
};

// The per-channel vectors of one argument for each phase of the row.
template <class T, Layout L>
struct PhasedPattern {
  __m128i v[pointwise::Shape<T, L>::kPhases];
  explicit PhasedPattern(const T* elements) {
    for (int p = 0; p < pointwise::Shape<T, L>::kPhases; ++p)
      v[p] = pointwise::Pattern<T, L>(elements, p);
  }
  __m128i operator[](int phase) const { return v[phase]; }
};

// How an 8-bit kernel to a value forms its result. Where every channel's
// value lies on the same side of its threshold, one minimum or maximum
// replaces the select (four operations a vector instead of five):
//   Outside: the value lies beyond the threshold (below it for less, above
//     for greater), outside the kept samples;
//   Inside: the value lies among the kept samples (at or above the
//     threshold for less, at or below it for greater);
//   Select: the channels differ, or a wider sample.
enum class Form { Select, Outside, Inside };

// Samples beyond the threshold (above for greater, below for less) take the value.
template <class T, Layout L, bool kGreater, Form F = Form::Select>
struct ToValue : pointwise::Shape<T, L> {
  static constexpr int kSources = 1;
  static constexpr int kPass = 4;
  PhasedPattern<T, L> t, v;
  // Greater, value outside: the threshold plus one (below 255 there).
  PhasedPattern<T, L> above;
  ToValue(const T* threshold, const T* value, const T* thresholdPlusOne = nullptr)
      : t(threshold), v(value), above(thresholdPlusOne ? thresholdPlusOne : threshold) {}
  __m128i Apply(__m128i s, __m128i, int p) const {
    if constexpr (std::is_same_v<T, uint8_t>) {
      // The keep mask straight from the saturating difference.
      const __m128i keep = kGreater ? Lanes<T>::NotAbove(s, t[p]) : Lanes<T>::NotBelow(s, t[p]);
      if constexpr (F == Form::Select) {
        return Select(keep, s, v[p]);
      } else if constexpr (!kGreater && F == Form::Outside) {
        // Kept samples are at least t > v; the others are 0, then v.
        return Lanes<T>::Max(_mm_and_si128(keep, s), v[p]);
      } else if constexpr (!kGreater) {
        // The others meet v >= t > s; kept samples meet 0.
        return Lanes<T>::Max(s, _mm_andnot_si128(keep, v[p]));
      } else if constexpr (F == Form::Outside) {
        // Samples above t are 255, then v; kept ones are at most t < v.
        const __m128i beyond = Lanes<T>::NotBelow(s, above[p]);
        return Lanes<T>::Min(_mm_or_si128(s, beyond), v[p]);
      } else {
        // Samples above t meet v <= t; kept ones meet 255.
        return Lanes<T>::Min(s, _mm_or_si128(keep, v[p]));
      }
    } else {
      const __m128i beyond = kGreater ? Lanes<T>::Above(s, t[p]) : Lanes<T>::Below(s, t[p]);
      return Select(beyond, v[p], s);
    }
  }
};

// Samples beyond the threshold become the threshold.
template <class T, Layout L, bool kGreater>
struct Clamp : pointwise::Shape<T, L> {
  static constexpr int kSources = 1;
  static constexpr int kPass = 4;
  PhasedPattern<T, L> t;
  explicit Clamp(const T* threshold) : t(threshold) {}
  __m128i Apply(__m128i s, __m128i, int p) const {
    return kGreater ? Lanes<T>::Min(s, t[p]) : Lanes<T>::Max(s, t[p]);
  }
};

// Outside the band [thresholdLess, thresholdGreater] a sample takes the
// value of its side; on both sides (reversed thresholds) the OR of both.
template <class T, Layout L>
struct TwoSided : pointwise::Shape<T, L> {
  static constexpr int kSources = 1;
  static constexpr int kPass = 2;
  PhasedPattern<T, L> tg, vg, tl, vl;
  TwoSided(const T* thresholdGreater, const T* valueGreater, const T* thresholdLess,
           const T* valueLess)
      : tg(thresholdGreater), vg(valueGreater), tl(thresholdLess), vl(valueLess) {}
  __m128i Apply(__m128i s, __m128i, int p) const {
    const __m128i above = Lanes<T>::Above(s, tg[p]);
    const __m128i below = Lanes<T>::Below(s, tl[p]);
    const __m128i kept = _mm_andnot_si128(_mm_or_si128(above, below), s);
    return _mm_or_si128(kept,
                        _mm_or_si128(_mm_and_si128(above, vg[p]), _mm_and_si128(below, vl[p])));
  }
};

// The direction, and for 8-bit samples the form, are chosen once per call;
// each has its own walk.
template <class T, Layout L, bool kGreater>
void RunToValueOf(const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width,
                  int32_t height, const T* threshold, const T* value) {
  const auto run = [&](const auto& kernel) {
    pointwise::Rows(kernel, src, srcStep, dst, dstStep, width, height);
  };
  // An empty region reads nothing, the channel arguments included (as in
  // every kernel below, which would load them into their patterns first).
  if (width < 1 || height < 1) return;
  if constexpr (std::is_same_v<T, uint8_t>) {
    // The channels the destination keeps; a three-of-four pixel's fourth
    // sample is merged back whatever the kernel made of it.
    constexpr int kChannels = L == Layout::One ? 1 : L == Layout::Four ? 4 : 3;
    bool outside = true, inside = true;
    uint8_t plusOne[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      const bool beyond = kGreater ? value[c] > threshold[c] : value[c] < threshold[c];
      outside = outside && beyond;
      inside = inside && !beyond;
      plusOne[c] = static_cast<uint8_t>(threshold[c] + 1);  // used where t < v <= 255
    }
    if (outside)
      run(ToValue<T, L, kGreater, Form::Outside>(threshold, value, plusOne));
    else if (inside)
      run(ToValue<T, L, kGreater, Form::Inside>(threshold, value));
    else
      run(ToValue<T, L, kGreater>(threshold, value));
  } else {
    run(ToValue<T, L, kGreater>(threshold, value));
  }
}

template <class T, Layout L>
void RunToValue(const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width,
                int32_t height, const T* threshold, const T* value, bool greater) {
  if (greater)
    RunToValueOf<T, L, true>(src, srcStep, dst, dstStep, width, height, threshold, value);
  else
    RunToValueOf<T, L, false>(src, srcStep, dst, dstStep, width, height, threshold, value);
}

template <class T, Layout L>
void RunClamp(const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width, int32_t height,
              const T* threshold, bool greater) {
  if (width < 1 || height < 1) return;
  if (greater)
    pointwise::Rows(Clamp<T, L, true>(threshold), src, srcStep, dst, dstStep, width, height);
  else
    pointwise::Rows(Clamp<T, L, false>(threshold), src, srcStep, dst, dstStep, width, height);
}

template <class T, Layout L>
void RunTwoSided(const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width,
                 int32_t height, const T* tg, const T* vg, const T* tl, const T* vl) {
  if (width < 1 || height < 1) return;
  pointwise::Rows(TwoSided<T, L>(tg, vg, tl, vl), src, srcStep, dst, dstStep, width, height);
}

}  // namespace

// ---- Checked chain of the public thresholds ----

PrimStatus CheckedThresholdToValue_U8_1ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                          int32_t dstStep, ImageSize roiSize, uint8_t threshold,
                                          uint8_t value, CompareOp op) {
  if (op != CompareGreater && op != CompareLess) return StatusBadOp;
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if (roiSize.width < 1 || roiSize.height < 1) return StatusBadSize;
  if (srcStep < 1 || dstStep < 1) return StatusBadStep;
  ThresholdToValue_U8_1ch(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, threshold,
                          value, op == CompareGreater ? 1 : 0);
  return StatusOk;
}

PrimStatus ThresholdGreater_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                               ImageSize roiSize, uint8_t threshold, uint8_t value) {
  return CheckedThresholdToValue_U8_1ch(pSrc, srcStep, pDst, dstStep, roiSize, threshold, value,
                                        CompareGreater);
}

PrimStatus ThresholdLess_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                            ImageSize roiSize, uint8_t threshold, uint8_t value) {
  return CheckedThresholdToValue_U8_1ch(pSrc, srcStep, pDst, dstStep, roiSize, threshold, value,
                                        CompareLess);
}

// The one image is both source and destination: the walk reads every
// vector before it stores the result in its place.
PrimStatus ThresholdGreaterInPlace_U8(uint8_t* pSrcDst, int32_t step, ImageSize roiSize,
                                      uint8_t threshold, uint8_t value) {
  return ThresholdGreater_U8(pSrcDst, step, pSrcDst, step, roiSize, threshold, value);
}

// ---- The kernels ----

// Each member of the family list is one instance of its family's run: by
// value arguments are passed on by address, the flag becomes the direction.
#define TZ_THRESHOLD_ARG_Scalar(x) &x
#define TZ_THRESHOLD_ARG_Pointer(x) x
#define TZ_THRESHOLD_DIR_Flag , greater != 0
#define TZ_THRESHOLD_DIR_Greater , true
#define TZ_THRESHOLD_DIR_Less , false
#define TZ_THRESHOLD_DIR_None
#define TZ_THRESHOLD_ARGS_ToValue(form) \
  TZ_THRESHOLD_ARG_##form(threshold), TZ_THRESHOLD_ARG_##form(value)
#define TZ_THRESHOLD_ARGS_Clamp(form) TZ_THRESHOLD_ARG_##form(threshold)
#define TZ_THRESHOLD_ARGS_TwoSided(form)                                            \
  TZ_THRESHOLD_ARG_##form(thresholdGreater), TZ_THRESHOLD_ARG_##form(valueGreater), \
      TZ_THRESHOLD_ARG_##form(thresholdLess), TZ_THRESHOLD_ARG_##form(valueLess)
#define TZ_DEFINE_THRESHOLD_(name, family, T, layout, form, dir)                             \
  void name TZ_THRESHOLD_PARAMS_##family##_##form##_##dir(T) {                               \
    Run##family<T, Layout::layout>(pSrc, srcStep, pDst, dstStep, width, height,              \
                                   TZ_THRESHOLD_ARGS_##family(form) TZ_THRESHOLD_DIR_##dir); \
  }
TZ_THRESHOLD_MEMBERS(TZ_DEFINE_THRESHOLD_)

}  // namespace TZ_BUILD_NS
