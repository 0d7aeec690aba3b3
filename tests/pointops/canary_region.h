// A destination region for row kernels and primitives: `height` rows of
// `rowBytes`, `step` bytes apart (negative steps walk upward), the first
// byte at a chosen offset from a 16-byte boundary, inside a buffer of
// canary bytes. A test applies its plain reference to a twin buffer and
// compares the two whole buffers, so every byte between, before and after
// the rows must keep its value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tzcanary {

class Region {
 public:
  Region(size_t rowBytes, int height, ptrdiff_t step, int offset, uint32_t seed = 1)
      : span_(static_cast<size_t>(height - 1) * static_cast<size_t>(std::labs(step)) + rowBytes),
        bytes_(span_ + 160) {
    uint32_t s = seed * 2654435761u + 1;
    for (auto& b : bytes_) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    const uintptr_t at = reinterpret_cast<uintptr_t>(bytes_.data() + 64);
    start_ = 64 + ((static_cast<size_t>(offset) - at) & 15);
    first_ = start_ + (step < 0 ? static_cast<size_t>(height - 1) * static_cast<size_t>(-step) : 0);
    twin_ = bytes_;
  }
  // The first row of the region and of the twin.
  uint8_t* first() { return bytes_.data() + first_; }
  uint8_t* twinFirst() { return twin_.data() + first_; }
  bool Same() const { return bytes_ == twin_; }
  // Index of the first differing byte relative to the region's start.
  ptrdiff_t FirstDifference() const {
    for (size_t i = 0; i < bytes_.size(); ++i)
      if (bytes_[i] != twin_[i]) return static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(start_);
    return 0;
  }

 private:
  size_t span_;
  std::vector<uint8_t> bytes_, twin_;
  size_t start_ = 0, first_ = 0;
};

}  // namespace tzcanary
