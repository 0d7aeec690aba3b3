#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/front/resize_driver.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace {

// Fractional part of a bound; the bounds are never negative, so truncation
// is the floor.
inline double Frac(double v) { return v - __builtin_trunc(v); }

// A side's coverage, or 0 when it has no frame line. The line exists only
// where the rectangle, rounded exactly as the entry rounds it with an edge
// flag, stops short of the partly covered pixel: the tests on the
// fractional part alone can disagree with that rounding by half a unit in
// the last place and would then address the line beyond, outside the area.
struct Sides {
  double top, bottom, left, right;
};

double LeadingCoverage(double bound) {
  const double f = Frac(bound);
  if (!(f > 1e-10)) return 0.0;
  const double start = __builtin_ceil(bound - 1e-10);
  const double partial = __builtin_trunc(bound);
  return start == partial + 1.0 ? 1.0 - f : 0.0;
}

double TrailingCoverage(double bound) {
  const double f = Frac(bound);
  if (!(f + 1e-10 < 1.0)) return 0.0;
  const double end = __builtin_floor(bound + 1e-10);
  const double partial = __builtin_trunc(bound);
  return f != 0.0 && end == partial ? f : 0.0;
}

inline uint8_t Store(float t) { return arith::RoundBiased<uint8_t>(t); }

// Four lanes of the single-pixel store: widened to double, 0.5000001
// added, truncated; the packs clamp to 0..255.
inline __m128i StoreLanes(__m128 t) {
  const __m128d half = _mm_set1_pd(arith::kRoundBias);
  const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(t), half));
  const __m128i hi = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(t, t)), half));
  return _mm_unpacklo_epi64(lo, hi);
}

// Sixteen bytes widened to four groups of four floats.
inline void WidenBytes(__m128i v, __m128 out[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_unpacklo_epi8(v, zero), w1 = _mm_unpackhi_epi8(v, zero);
  out[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(w0, zero));
  out[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(w0, zero));
  out[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(w1, zero));
  out[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(w1, zero));
}

// Toward the frame pixel's own value: p + (e - p) * c.
struct TowardDst {
  static __m128 BlendLanes(__m128 e, __m128 p, __m128 c) {
    // Fused in the AVX2 build: one rounding.
    return arith::MulAdd(_mm_sub_ps(e, p), c, p);
  }
  static uint8_t Blend(uint8_t e, uint8_t p, float c) {
    const float diff = static_cast<float>(e) - static_cast<float>(p);
    return Store(arith::MulAdd(diff, c, static_cast<float>(p)));  // fused in the AVX2 build
  }
};

// Toward zero: e * c, whatever the frame pixel held.
struct TowardZero {
  static __m128 BlendLanes(__m128 e, __m128, __m128 c) { return _mm_mul_ps(e, c); }
  static uint8_t Blend(uint8_t e, uint8_t, float c) { return Store(static_cast<float>(e) * c); }
};

// Sixteen frame pixels from their edge pixels; every lane does exactly the
// single-pixel arithmetic.
template <class Rule>
void BlendSixteen(uint8_t* frame, const uint8_t* edge, float c) {
  const __m128i e8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edge));
  const __m128i p8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame));
  __m128 e[4], p[4];
  WidenBytes(e8, e);
  WidenBytes(p8, p);
  const __m128 cv = _mm_set1_ps(c);
  __m128i q[4];
  for (int k = 0; k < 4; ++k) q[k] = StoreLanes(Rule::BlendLanes(e[k], p[k], cv));
  const __m128i lo = _mm_packs_epi32(q[0], q[1]), hi = _mm_packs_epi32(q[2], q[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(frame), _mm_packus_epi16(lo, hi));
}

// A top or bottom line. Lines that overlap their edge row in memory go
// pixel by pixel, so each pixel sees what the ones before it left.
template <class Rule>
void BlendLine(uint8_t* frame, const uint8_t* edge, ptrdiff_t w, float c) {
  constexpr bool kAvx2 = kBuild == tz::Build::Avx2;
  constexpr ptrdiff_t kMinVector = kAvx2 ? 32 : 16;
  const bool overlap = frame < edge + w && edge < frame + w;
  ptrdiff_t x = 0;
  if (!overlap && w >= kMinVector) {
    // The SSE builds align the line to 16 bytes; the AVX builds align only
    // long lines, to 32.
    uintptr_t alignment = 16;
    if constexpr (kBuild == tz::Build::Avx)
      alignment = w >= (std::is_same_v<Rule, TowardZero> ? 2400 : 2164) ? 32 : 1;
    else if constexpr (kAvx2)
      alignment = w >= 4800 ? 32 : 1;
    const uintptr_t mis = reinterpret_cast<uintptr_t>(frame) % alignment;
    const ptrdiff_t lead = mis ? static_cast<ptrdiff_t>(alignment - mis) : 0;
    for (; x < lead && x < w; ++x) frame[x] = Rule::Blend(edge[x], frame[x], c);
    if constexpr (kAvx2) {
      for (; w - x >= 32; x += 32) {
        BlendSixteen<Rule>(frame + x, edge + x, c);
        BlendSixteen<Rule>(frame + x + 16, edge + x + 16, c);
      }
      if (w - x >= 16) {
        BlendSixteen<Rule>(frame + x, edge + x, c);
        x += 16;
      }
    } else {
      for (; w - x >= 16; x += 16) BlendSixteen<Rule>(frame + x, edge + x, c);
    }
  }
  for (; x < w; ++x) frame[x] = Rule::Blend(edge[x], frame[x], c);
}

// Frame pixels are visited in the fixed order (top line, its corners,
// bottom line, its corners, left line, right line), so rows that overlap in
// memory give the documented result.
template <class Rule>
void EdgeBlend(uint8_t* dst, int32_t dstStep, int32_t width, int32_t height, double dstLeft,
               double dstRight, double dstTop, double dstBottom) {
  const double top = LeadingCoverage(dstTop);
  const double left = LeadingCoverage(dstLeft);
  const double bottom = TrailingCoverage(dstBottom);
  const double right = TrailingCoverage(dstRight);
  const ptrdiff_t step = dstStep;
  const auto at = [&](ptrdiff_t x, ptrdiff_t y) -> uint8_t& { return dst[y * step + x]; };
  const auto put = [&](ptrdiff_t fx, ptrdiff_t fy, ptrdiff_t ex, ptrdiff_t ey, double cov) {
    uint8_t& p = at(fx, fy);
    p = Rule::Blend(at(ex, ey), p, static_cast<float>(cov));
  };
  const ptrdiff_t w = width, h = height;
  if (top != 0.0) {
    BlendLine<Rule>(&at(0, -1), &at(0, 0), w, static_cast<float>(top));
    if (left != 0.0) put(-1, -1, 0, 0, left * top);
    if (right != 0.0) put(w, -1, w - 1, 0, top * right);
  }
  if (bottom != 0.0) {
    BlendLine<Rule>(&at(0, h), &at(0, h - 1), w, static_cast<float>(bottom));
    if (left != 0.0) put(-1, h, 0, h - 1, bottom * left);
    if (right != 0.0) put(w, h, w - 1, h - 1, bottom * right);
  }
  if (left != 0.0)
    for (ptrdiff_t y = 0; y < h; ++y) put(-1, y, 0, y, left);
  if (right != 0.0)
    for (ptrdiff_t y = 0; y < h; ++y) put(w, y, w - 1, y, right);
}

}  // namespace

void ResizeEdgeBlendDst_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth, int32_t dstHeight,
                               double dstLeft, double dstRight, double dstTop, double dstBottom) {
  EdgeBlend<TowardDst>(dst, dstStep, dstWidth, dstHeight, dstLeft, dstRight, dstTop, dstBottom);
}

void ResizeEdgeBlendZero_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth, int32_t dstHeight,
                                double dstLeft, double dstRight, double dstTop, double dstBottom) {
  EdgeBlend<TowardZero>(dst, dstStep, dstWidth, dstHeight, dstLeft, dstRight, dstTop, dstBottom);
}

}  // namespace TZ_BUILD_NS
