// Shared pieces of the resize tests: a work buffer of exactly the queried
// size at a chosen offset from a 64-byte boundary, and plain references
// written from the coordinate formula, independent of the library's code.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "tz_fma.h"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace rtest {

// size bytes starting offset bytes past a 64-byte boundary, ending exactly
// where the allocation ends, so that the sanitizer sees any byte beyond.
class ExactBuffer {
 public:
  ExactBuffer(size_t size, size_t offset) {
#ifdef _WIN32
    block_ = static_cast<uint8_t*>(_aligned_malloc(size + offset, 64));
#else
    void* p = nullptr;
    if (posix_memalign(&p, 64, size + offset) != 0) p = nullptr;
    block_ = static_cast<uint8_t*>(p);
#endif
    data_ = block_ + offset;
    std::memset(data_, 0xCD, size);
  }
  ~ExactBuffer() {
#ifdef _WIN32
    _aligned_free(block_);
#else
    std::free(block_);
#endif
  }
  ExactBuffer(const ExactBuffer&) = delete;
  ExactBuffer& operator=(const ExactBuffer&) = delete;
  uint8_t* data() { return data_; }

 private:
  uint8_t* block_ = nullptr;
  uint8_t* data_ = nullptr;
};

// The source coordinate of destination coordinate d; BuildAvx2 rounds the
// multiply-add once.
inline double Coordinate(double d, double ratio, double addend, bool fused) {
  if (fused) return tztest::Fma(d + 0.5, ratio, addend);
  const double scaled = (d + 0.5) * ratio;
  return scaled + addend;
}

// One destination row's or column's linear taps.
struct LinearTap {
  double c;
  int64_t i;    // floor(c)
  int32_t q;    // Q14 weight of the second tap
  float f;      // fraction of the second tap
  bool before;  // c < 0
  bool after;   // c >= size - 1
};

inline LinearTap MakeLinearTap(int64_t d, double ratio, double offset, int32_t size, bool fused) {
  LinearTap t;
  t.c = Coordinate(static_cast<double>(d), ratio, offset - 0.5, fused);
  const double fl = std::floor(t.c);
  t.i = static_cast<int64_t>(fl);
  const double f = t.c - fl;
  t.q = static_cast<int32_t>(f * 16384.0 + 1e-7);
  t.f = static_cast<float>(f);
  t.before = t.c < 0.0;
  t.after = t.c >= static_cast<double>(size - 1);
  return t;
}

// Nearest index, clamped into the source.
inline int64_t NearestIndex(int64_t d, double ratio, double offset, int32_t size, bool fused) {
  const double s = Coordinate(static_cast<double>(d), ratio, offset - 1e-10, fused);
  int64_t i = static_cast<int64_t>(s);
  if (i > size - 1) i = size - 1;
  if (i < 0) i = 0;
  return i;
}

// Border rounding of the non-8-bit types: a + (b - a) * f in single
// precision (fused in BuildAvx2), then 0.5000001 in double, signed samples
// symmetric about zero.
template <class T>
T BorderBlend(T a, T b, float f, bool fused) {
  float base, diff;
  if constexpr (std::is_same_v<T, float>) {
    base = a;
    diff = b - a;
  } else {
    base = static_cast<float>(a);
    diff = static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a));
  }
  float v;
  if (fused) {
    v = tztest::Fma(diff, f, base);
  } else {
    const float m = diff * f;
    v = base + m;
  }
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    const double d = v;
    int64_t r;
    if constexpr (std::is_same_v<T, int16_t>)
      r = v > 0.0f ? static_cast<int64_t>(d + 0.5000001) : static_cast<int64_t>((d - 1e-7) - 0.5);
    else
      r = static_cast<int64_t>(d + 0.5000001);
    const int64_t lo = std::is_same_v<T, int16_t> ? -32768 : 0;
    const int64_t hi = std::is_same_v<T, int16_t> ? 32767 : 65535;
    return static_cast<T>(r < lo ? lo : r > hi ? hi : r);
  }
}

inline uint8_t BorderQ14(uint32_t a, uint32_t b, int32_t q) {
  return static_cast<uint8_t>(
      ((16384u - static_cast<uint32_t>(q)) * a + static_cast<uint32_t>(q) * b + 8192u) >> 14);
}

// The 8-bit interior: the horizontal blend at 1/64 resolution rounded half
// up, then the vertical blend rounded half up to a whole sample.
inline uint8_t InteriorQ14(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int32_t qx,
                           int32_t qy) {
  const int32_t u =
      (static_cast<int32_t>(p00) * (16384 - qx) + static_cast<int32_t>(p01) * qx + 128) >> 8;
  const int32_t l =
      (static_cast<int32_t>(p10) * (16384 - qx) + static_cast<int32_t>(p11) * qx + 128) >> 8;
  return static_cast<uint8_t>((u * (16384 - qy) + l * qy + 524288) >> 20);
}

}  // namespace rtest
