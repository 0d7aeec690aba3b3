// The resize kernels' saturating conversions and biased store, against
// plain references: every value, including NaN, infinities and values far
// beyond a type's range, lands on a defined sample. The conversions are the
// same in every build; the test instantiates them as the baseline build's
// kernels do.
#define TZ_BUILD 0
#define TZ_BUILD_NS tz_base
#define TZ_BUILD_IS_Base 1
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "resize/resize_arith.h"

namespace {

namespace arith = tz_base::arith;

const double kValues[] = {0.0,
                          -0.0,
                          0.25,
                          0.5,
                          0.75,
                          1.5,
                          2.5,
                          -0.5,
                          -1.5,
                          -2.5,
                          254.5,
                          255.49,
                          255.5,
                          256.0,
                          -1.0,
                          32767.5,
                          32768.0,
                          -32768.5,
                          -32769.0,
                          65535.5,
                          65536.0,
                          1e9,
                          -1e9,
                          2147483520.0,
                          2147483647.4,
                          2147483647.5,
                          2147483648.0,
                          -2147483648.0,
                          -2147483648.6,
                          -2147483649.0,
                          1e30,
                          -1e30,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};

// The reference: NaN to the lower end, then the exact truncation or
// half-even rounding of the value, clamped to the type.
template <class T>
T Reference(double v, bool round) {
  const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (std::isnan(v)) return std::numeric_limits<T>::lowest();
  double r = round ? std::nearbyint(v) : std::trunc(v);
  r = r < lo ? lo : (r > hi ? hi : r);
  return static_cast<T>(r);
}

template <class T>
void CheckType() {
  for (double v : kValues) {
    EXPECT_EQ(arith::SatTrunc<T>(v), Reference<T>(v, false)) << v;
    EXPECT_EQ(arith::SatRound<T>(v), Reference<T>(v, true)) << v;
    const float f = static_cast<float>(v);
    EXPECT_EQ(arith::SatTrunc<T>(f), Reference<T>(f, false)) << f;
    EXPECT_EQ(arith::SatRound<T>(f), Reference<T>(f, true)) << f;
  }
}

TEST(ResizeArith, ConversionsSaturateEveryValue) {
  CheckType<uint8_t>();
  CheckType<uint16_t>();
  CheckType<int16_t>();
  CheckType<int32_t>();
}

TEST(ResizeArith, VectorRoundMatchesScalar) {
  for (double v : kValues) {
    const float f = static_cast<float>(v);
    alignas(16) int32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), arith::SatRoundI32(_mm_set1_ps(f)));
    EXPECT_EQ(out[0], Reference<int32_t>(f, true)) << f;
  }
}

// The border store: the float widened to double, 0.5000001 added and
// truncated; signed samples symmetric about zero, every non-positive value
// and NaN through (v - 1e-7) - 0.5.
TEST(ResizeArith, BiasedStoreRoundsHalvesAwayFromZero) {
  EXPECT_EQ(arith::kRoundBiasF, 0.50000012f);
  for (double v : kValues) {
    const float f = static_cast<float>(v);
    const double d = f;
    EXPECT_EQ(arith::RoundBiased<uint8_t>(f), Reference<uint8_t>(d + 0.5000001, false)) << f;
    EXPECT_EQ(arith::RoundBiased<uint16_t>(f), Reference<uint16_t>(d + 0.5000001, false)) << f;
    EXPECT_EQ(arith::RoundBiased<int16_t>(f),
              Reference<int16_t>(f > 0.0f ? d + 0.5000001 : (d - 1e-7) - 0.5, false))
        << f;
    const float same = arith::RoundBiased<float>(f);
    EXPECT_TRUE(std::memcmp(&same, &f, sizeof f) == 0) << f;
  }
  EXPECT_EQ(arith::RoundBiased<uint8_t>(2.4999999f), 3);  // just below a half still goes up
  EXPECT_EQ(arith::RoundBiased<int16_t>(-2.5f), -3);
}

// The fused form rounds once.
TEST(ResizeArith, FmaRoundsOnce) {
  const float a = 1.0f + 1.0f / 4096.0f;  // a * a = 1 + 2^-11 + 2^-24
  EXPECT_EQ(arith::Fma(a, a, -1.0f), 1.0f / 2048.0f + 1.0f / 16777216.0f);
  const double b = 1.0 + 1.0 / 134217728.0;  // 2^-27: b * b = 1 + 2^-26 + 2^-54
  EXPECT_EQ(arith::Fma(b, b, -1.0), 1.0 / 67108864.0 + 1.0 / 18014398509481984.0);
  alignas(16) float out[4];
  _mm_store_ps(out, arith::Fma(_mm_set1_ps(a), _mm_set1_ps(a), _mm_set1_ps(-1.0f)));
  EXPECT_EQ(out[3], 1.0f / 2048.0f + 1.0f / 16777216.0f);
}

}  // namespace
