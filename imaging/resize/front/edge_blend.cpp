#include <cstddef>
#include <cstdint>

#include "resize/front/resize_driver.h"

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

inline uint8_t Store(float t) {
  const double r = static_cast<double>(t) + 0.5000001;
  int32_t v = static_cast<int32_t>(r);
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return static_cast<uint8_t>(v);
}

// Toward the frame pixel's own value: p + (e - p) * c.
struct TowardDst {
  static uint8_t Blend(uint8_t e, uint8_t p, float c) {
    const float diff = static_cast<float>(e) - static_cast<float>(p);
    float t;
    if constexpr (kBuild == tz::Build::Avx2) {
      t = __builtin_fmaf(diff, c, static_cast<float>(p));  // fused: one rounding
    } else {
      const float product = diff * c;
      t = static_cast<float>(p) + product;
    }
    return Store(t);
  }
};

// Toward zero: e * c, whatever the frame pixel held.
struct TowardZero {
  static uint8_t Blend(uint8_t e, uint8_t, float c) { return Store(static_cast<float>(e) * c); }
};

// Pixels are visited one at a time in the fixed order (top line, its
// corners, bottom line, its corners, left line, right line), so rows that
// overlap in memory give the documented result.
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
    for (ptrdiff_t x = 0; x < w; ++x) put(x, -1, x, 0, top);
    if (left != 0.0) put(-1, -1, 0, 0, left * top);
    if (right != 0.0) put(w, -1, w - 1, 0, top * right);
  }
  if (bottom != 0.0) {
    for (ptrdiff_t x = 0; x < w; ++x) put(x, h, x, h - 1, bottom);
    if (left != 0.0) put(-1, h, 0, h - 1, bottom * left);
    if (right != 0.0) put(w, h, w - 1, h - 1, bottom * right);
  }
  if (left != 0.0)
    for (ptrdiff_t y = 0; y < h; ++y) put(-1, y, 0, y, left);
  if (right != 0.0)
    for (ptrdiff_t y = 0; y < h; ++y) put(w, y, w - 1, y, right);
}

}  // namespace

void ResizeEdgeBlendDst_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                               int32_t dstHeight, double dstLeft, double dstRight, double dstTop,
                               double dstBottom) {
  EdgeBlend<TowardDst>(dst, dstStep, dstWidth, dstHeight, dstLeft, dstRight, dstTop, dstBottom);
}

void ResizeEdgeBlendZero_U8_1ch(uint8_t* dst, int32_t dstStep, int32_t dstWidth,
                                int32_t dstHeight, double dstLeft, double dstRight,
                                double dstTop, double dstBottom) {
  EdgeBlend<TowardZero>(dst, dstStep, dstWidth, dstHeight, dstLeft, dstRight, dstTop, dstBottom);
}

}  // namespace TZ_BUILD_NS
