// What the tests of the alternative kernel sets share: a fenced buffer (a
// guard page right after the region, canaries before it and in any padding
// up to a 16-byte end) and a small deterministic generator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tz_guard_page.h"

namespace alttest {

inline constexpr uint8_t kCanary = 0xA5;

// n elements of T. With aligned set, the region starts on a 16-byte boundary
// and the bytes up to the next 16-byte end are canaries; otherwise the last
// element lies right before the guard page.
template <class T>
class Fenced {
 public:
  static constexpr size_t kFront = 64;
  explicit Fenced(size_t n, bool aligned = true)
      : n_(n),
        body_(aligned ? (n * sizeof(T) + 15) / 16 * 16 : n * sizeof(T)),
        block_(kFront + body_) {
    std::memset(block_.data(), kCanary, kFront + body_);
  }
  T* data() { return reinterpret_cast<T*>(block_.data() + kFront); }
  T& operator[](size_t i) { return data()[i]; }
  size_t size() const { return n_; }
  bool Intact() {
    const uint8_t* p = block_.data();
    for (size_t i = 0; i < kFront; ++i)
      if (p[i] != kCanary) return false;
    for (size_t i = kFront + n_ * sizeof(T); i < kFront + body_; ++i)
      if (p[i] != kCanary) return false;
    return true;
  }

 private:
  size_t n_, body_;
  tztest::GuardPageBlock block_;
};

struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // 0 .. n - 1
  int32_t Below(int32_t n) {
    return static_cast<int32_t>((Next() >> 8) % static_cast<uint32_t>(n));
  }
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
};

}  // namespace alttest
