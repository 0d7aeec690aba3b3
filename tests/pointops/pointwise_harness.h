// Runs a sample-wise kernel of every build over a table of region shapes
// and compares each result, byte for byte, with a plain reference applied to
// a copy of the same buffers. The whole destination buffer is compared, so
// every byte between, before and after the rows (the canaries) and, for
// three-of-four layouts, every fourth sample must be left as it was. Source
// regions end right before an inaccessible page.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace tzpt {

// A kernel call reduced to (source 1, source 2, destination) with byte
// steps and a width in pixels; one-source kernels ignore source 2.
using Kernel = std::function<void(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t*,
                                  int32_t, int32_t, int32_t)>;
// The reference for one row: reads the source rows, rewrites the row of a
// copy of the destination that holds its old contents.
using RowRef =
    std::function<void(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int32_t width)>;
// Fills a source byte range with samples worth testing.
using Filler = std::function<void(std::mt19937&, uint8_t*, size_t)>;

enum class Alias { None, DstIsSrc1, DstIsSrc2 };

struct Shape {
  int32_t width, height;
  int dstOffset;           // of the region's first byte from a 16-byte boundary
  int32_t dstPad, srcPad;  // step minus row bytes
  Alias alias;
};

inline std::string Describe(const Shape& s) {
  return "width " + std::to_string(s.width) + " height " + std::to_string(s.height) +
         " dst offset " + std::to_string(s.dstOffset) + " pads " + std::to_string(s.dstPad) + "/" +
         std::to_string(s.srcPad) + " alias " + std::to_string(static_cast<int>(s.alias));
}

// Widths 1 to 70 at every destination offset within 16 bytes, heights 1 to
// 4, steps beyond the row, and every few shapes in place.
inline std::vector<Shape> StandardShapes(int sources) {
  std::vector<Shape> shapes;
  for (int32_t w = 1; w <= 70; ++w)
    for (int off = 0; off < 16; ++off) {
      const int k = w * 16 + off;
      Alias alias = Alias::None;
      if (k % 3 == 1) alias = Alias::DstIsSrc1;
      if (sources == 2 && k % 3 == 2) alias = Alias::DstIsSrc2;
      shapes.push_back({w, 1 + k % 4, off, 1 + (k * 7) % 37, 1 + (k * 5) % 23, alias});
    }
  // Rows without a gap in every image (steps equal to the row), which the
  // walk may take as one run: heights 2 to 5 at several offsets.
  for (int32_t w = 1; w <= 70; ++w) {
    Alias alias = Alias::None;
    if (w % 3 == 1) alias = Alias::DstIsSrc1;
    if (sources == 2 && w % 3 == 2) alias = Alias::DstIsSrc2;
    shapes.push_back({w, 2 + w % 4, (w * 5) % 16, 0, 0, alias});
  }
  return shapes;
}

class Harness {
 public:
  Harness() : guard1_(kBlock), guard2_(kBlock) {}

  // kernels: one per build (null for a build that lacks the member).
  void Run(const std::array<Kernel, tz::kBuildCount>& kernels, int sources, int pixelBytes,
           const RowRef& ref, const Filler& fill, const std::vector<Shape>& shapes) {
    std::mt19937 rng(20261227u);
    for (const Shape& s : shapes) {
      RunShape(kernels, sources, pixelBytes, ref, fill, s, rng);
      if (::testing::Test::HasFailure()) return;
    }
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  static constexpr size_t kMargin = 64;

  void RunShape(const std::array<Kernel, tz::kBuildCount>& kernels, int sources, int pixelBytes,
                const RowRef& ref, const Filler& fill, const Shape& s, std::mt19937& rng) {
    const size_t rowBytes = static_cast<size_t>(s.width) * pixelBytes;
    const int32_t dstStep = static_cast<int32_t>(rowBytes) + s.dstPad;
    const size_t dstSpan = static_cast<size_t>(s.height - 1) * dstStep + rowBytes;
    // The destination buffer: margins of canaries around the region, and
    // noise between the rows and in every sample the call must keep.
    std::vector<uint8_t> initial(kMargin + 16 + dstSpan + kMargin);
    for (auto& b : initial) b = static_cast<uint8_t>(rng());

    // Sources against the guard pages, unless aliased with the destination.
    int32_t srcStep[2] = {static_cast<int32_t>(rowBytes) + s.srcPad,
                          static_cast<int32_t>(rowBytes) + s.srcPad + 3};
    std::vector<uint8_t> srcCopy[2];
    uint8_t* srcAt[2] = {nullptr, nullptr};
    tztest::GuardPageBlock* guards[2] = {&guard1_, &guard2_};
    for (int i = 0; i < sources; ++i) {
      const size_t span = static_cast<size_t>(s.height - 1) * srcStep[i] + rowBytes;
      srcAt[i] = guards[i]->data() + guards[i]->size() - span;
      for (size_t j = 0; j < span; ++j) srcAt[i][j] = static_cast<uint8_t>(rng());
      for (int32_t y = 0; y < s.height; ++y)
        fill(rng, srcAt[i] + static_cast<ptrdiff_t>(y) * srcStep[i], rowBytes);
    }
    // An aliased destination holds source samples in its rows.
    const int aliasOf = s.alias == Alias::DstIsSrc1 ? 0 : s.alias == Alias::DstIsSrc2 ? 1 : -1;

    std::vector<uint8_t> firstResult;
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!kernels[b] || !tztest::BuildSupported(b)) continue;
      // A fresh 16-byte aligned buffer per build, same contents.
      std::vector<uint8_t> storage(initial.size() + 16);
      const size_t shift = (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
      uint8_t* buf = storage.data() + shift;
      std::memcpy(buf, initial.data(), initial.size());
      uint8_t* dst = buf + kMargin + s.dstOffset;
      if (aliasOf >= 0) {
        for (int32_t y = 0; y < s.height; ++y)
          std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstStep,
                      srcAt[aliasOf] + static_cast<ptrdiff_t>(y) * srcStep[aliasOf], rowBytes);
      }
      const uint8_t* src[2] = {srcAt[0], srcAt[1]};
      int32_t step[2] = {srcStep[0], srcStep[1]};
      if (aliasOf >= 0) {
        src[aliasOf] = dst;
        step[aliasOf] = dstStep;
      }
      // The expected buffer: the reference on a copy.
      std::vector<uint8_t> expected(buf, buf + initial.size());
      for (int i = 0; i < sources; ++i) {
        srcCopy[i].assign(src[i], src[i] + static_cast<size_t>(s.height - 1) * step[i] + rowBytes);
      }
      for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* r1 = srcCopy[0].data() + static_cast<ptrdiff_t>(y) * step[0];
        const uint8_t* r2 =
            sources == 2 ? srcCopy[1].data() + static_cast<ptrdiff_t>(y) * step[1] : r1;
        ref(r1, r2, expected.data() + kMargin + s.dstOffset + static_cast<ptrdiff_t>(y) * dstStep,
            s.width);
      }

      kernels[b](src[0], step[0], src[1], step[1], dst, dstStep, s.width, s.height);

      const uint8_t* got = buf;
      size_t bad = expected.size();
      for (size_t j = 0; j < expected.size(); ++j)
        if (got[j] != expected[j]) {
          bad = j;
          break;
        }
      if (bad != expected.size()) {
        const ptrdiff_t rel =
            static_cast<ptrdiff_t>(bad) - static_cast<ptrdiff_t>(kMargin + s.dstOffset);
        ADD_FAILURE() << tztest::BuildName(b) << ": " << Describe(s) << ": byte " << rel
                      << " from the region start is " << int(got[bad]) << ", expected "
                      << int(expected[bad]);
        return;
      }
      for (int i = 0; i < sources; ++i) {
        if (i == aliasOf) continue;
        if (std::memcmp(srcCopy[i].data(), src[i], srcCopy[i].size()) != 0) {
          ADD_FAILURE() << tztest::BuildName(b) << ": " << Describe(s) << ": source " << i
                        << " was written";
          return;
        }
      }
      // The builds agree byte for byte (implied by the reference, checked
      // directly so a disagreement names the builds).
      if (firstResult.empty())
        firstResult.assign(got, got + expected.size());
      else if (std::memcmp(firstResult.data(), got, expected.size()) != 0) {
        ADD_FAILURE() << tztest::BuildName(b) << " differs from the first build: " << Describe(s);
        return;
      }
    }
  }

  tztest::GuardPageBlock guard1_, guard2_;
};

// Sample access that does not care about alignment.
template <class T>
inline T Get(const uint8_t* p, size_t i) {
  T v;
  std::memcpy(&v, p + i * sizeof(T), sizeof(T));
  return v;
}
template <class T>
inline void Put(uint8_t* p, size_t i, T v) {
  std::memcpy(p + i * sizeof(T), &v, sizeof(T));
}

// Layout of a reference: samples per pixel, and whether the fourth is kept.
enum class Lay { One, Three, Four, ThreeOfFour };
inline int SamplesPerPixel(Lay l) { return l == Lay::One ? 1 : l == Lay::Three ? 3 : 4; }

// A per-sample rule f(sample, channel) made into a row reference.
template <class T, class F>
RowRef PerSample(Lay lay, F f) {
  return [lay, f](const uint8_t* src, const uint8_t*, uint8_t* dst, int32_t width) {
    const int spp = SamplesPerPixel(lay);
    for (size_t j = 0; j < static_cast<size_t>(width) * spp; ++j) {
      const int ch = static_cast<int>(j % spp);
      if (lay == Lay::ThreeOfFour && ch == 3) continue;
      Put<T>(dst, j, f(Get<T>(src, j), ch));
    }
  };
}

}  // namespace tzpt
