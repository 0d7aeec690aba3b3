// The six-tap weights: the kernel read from the sample table by linear
// interpolation at each tap's distance, then divided by the six values'
// sum. Every build computes the same single-precision operations; the
// order in which the sum is accumulated depends on where a coordinate
// falls in the pairs the generator works in, and is part of the result.
#include <cstddef>

#include "resize/lanczos/lanczos.h"

namespace TZ_BUILD_NS {
namespace {

// Orders of the additions to the sum: first and second coordinate of a
// pair, and the lone last coordinate of an odd count.
constexpr int kFirstOfPair[6] = {1, 2, 3, 0, 5, 4};
constexpr int kSecondOfPair[6] = {0, 1, 3, 4, 5, 2};
constexpr int kLone[6] = {0, 1, 3, 2, 4, 5};

void OneCoordinate(float f, const int (&order)[6], float* w, const float* table) {
  const float b = -f - 2.0f;
  float a[6];
  for (int k = 0; k < 6; ++k) {
    float d = __builtin_fabsf(b + static_cast<float>(k));  // exact
    if (d > 3.0f) d = 3.0f;
    const float x = d * 100.0f;
    // 0 <= x <= 300: the conversion is in range. At 300, u is 0 and the
    // difference with entry 301 (a zero) drops out.
    const int32_t j = static_cast<int32_t>(x);
    const float u = x - static_cast<float>(j);
    a[k] = u * (table[j + 1] - table[j]) + table[j];
  }
  float s = 0.0f;
  for (int k = 0; k < 6; ++k) s += a[order[k]];
  // The sum lies between 0.994 and 1.0000002 for fractions in [0, 1].
  for (int k = 0; k < 6; ++k) w[k] = a[k] / s;
}

}  // namespace

void ResizeLanczosWeights(const float* fractions, uint32_t count, float* weights,
                          const float* table) {
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    OneCoordinate(fractions[i], kFirstOfPair, weights + 6 * static_cast<size_t>(i), table);
    OneCoordinate(fractions[i + 1], kSecondOfPair, weights + 6 * static_cast<size_t>(i) + 6, table);
  }
  if (i < count) OneCoordinate(fractions[i], kLone, weights + 6 * static_cast<size_t>(i), table);
}

}  // namespace TZ_BUILD_NS
