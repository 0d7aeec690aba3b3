// Regions for the reduction and erosion tests: an image whose last byte
// lies a chosen 0 to 15 bytes before an unreadable page, so that its first
// byte falls at any address modulo 16, surrounded by poison bytes that a
// routine reading outside the region would notice in its result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

#include "tz_guard_page.h"

namespace tztest {

class PlacedRegion {
 public:
  // rowBytes per row, height rows step bytes apart; room for `lead` poison
  // bytes before the first row.
  PlacedRegion(size_t rowBytes, int height, ptrdiff_t step, size_t lead = 64)
      : rowBytes_(rowBytes),
        height_(height),
        step_(step),
        span_(static_cast<size_t>(height - 1) * static_cast<size_t>(step) + rowBytes),
        block_(lead + span_ + 15) {}

  // Places the first row at an address congruent to offset modulo 16 (the
  // distance to the guard page is then 0 to 15 bytes), every byte of the
  // block set to poison. Returns the first row.
  uint8_t* Place(int offset, uint8_t poison) {
    std::memset(block_.data(), poison, block_.size());
    uint8_t* end = block_.data() + block_.size();
    const size_t endResidue = reinterpret_cast<uintptr_t>(end - span_) & 15;
    const size_t gap = (endResidue + 16 - static_cast<size_t>(offset & 15)) & 15;
    start_ = end - span_ - gap;
    return start_;
  }
  uint8_t* row(int r) { return start_ + static_cast<ptrdiff_t>(r) * step_; }
  size_t rowBytes() const { return rowBytes_; }
  int height() const { return height_; }
  ptrdiff_t step() const { return step_; }
  uint8_t* blockBegin() { return block_.data(); }
  size_t blockSize() const { return block_.size(); }

 private:
  size_t rowBytes_;
  int height_;
  ptrdiff_t step_;
  size_t span_;
  GuardPageBlock block_;
  uint8_t* start_ = nullptr;
};

// Deterministic bytes in [lo, hi].
class ByteSource {
 public:
  explicit ByteSource(uint32_t seed) : rng_(seed) {}
  uint8_t operator()(int lo, int hi) {
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(lo, hi)(rng_));
  }
  uint32_t Index(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

}  // namespace tztest
