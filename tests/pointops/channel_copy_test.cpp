/*
 * Runs the row kernels that insert, extract or copy channels, and the plain row copy, in each
 * supported build against simple loops. A Source places random input close to an unreadable page,
 * so reading too far tends to fault. The kernel writes into a fresh canary Region, the loop writes
 * the expected bytes into its twin, and comparing both whole buffers catches wrong values and
 * stray writes alike. Row lengths are combined with source and destination alignments because
 * kernels may treat heads, bodies and tails differently.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "canary_region.h"
#include "pointops/channel_copy.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

using tztest::BuildName;
using tztest::BuildSupported;

// A source of `bytes` random bytes whose first byte lies at `offset` from a
// 16-byte boundary and whose last byte comes just before an unreadable page
// when the offset allows; otherwise within 15 bytes of it.
class Source {
 public:
  // The 32 spare bytes leave room to move the data back by up to 15. If the block ends on a
  // 16-byte boundary, 5 bytes at offset 3 give back = (-5 - 3) & 15 = 8, so the data starts 13
  // bytes before the end, which is 3 past a boundary.
  Source(size_t bytes, int offset, uint32_t seed) : block_(bytes + 32) {
    uint8_t* end = block_.data() + block_.size();
    const size_t back =
        (reinterpret_cast<uintptr_t>(end - bytes) - static_cast<size_t>(offset)) & 15;
    data_ = end - bytes - back;
    std::mt19937 rng(seed);
    for (size_t i = 0; i < bytes; ++i) data_[i] = static_cast<uint8_t>(rng());
  }
  const uint8_t* data() const { return data_; }

 private:
  tztest::GuardPageBlock block_;
  uint8_t* data_;
};

TEST(ChannelRows, InsertWritesEveryFourthByteOnly) {
  const std::array<void (*)(const uint8_t*, uint8_t*, int32_t), tz::kBuildCount> fns =
      TZ_EACH_BUILD_OF(InsertChannelRow_U8_4ch);
  for (int32_t n = -1; n <= 70; ++n)
    for (int so = 0; so < 16; ++so) {
      // Lengths -1 and 0 both count as empty: the twin stays unchanged, so the kernel must write
      // nothing.
      const size_t count = n > 0 ? size_t(n) : 0;
      Source src(count, so, uint32_t(n * 16 + so));
      for (int b = 0; b < tz::kBuildCount; ++b) {
        if (!BuildSupported(b)) continue;
        for (int dofs : {0, 1, 2, 3, 4, 9, 15}) {
          // For n = 3 the writes land at 0, 4 and 8 of a 16-byte row. Offsets such as 1 and 9
          // start the row off a 4-byte boundary.
          tzcanary::Region r(4 * count + 4, 1, 0, dofs, uint32_t(so));
          fns[b](src.data(), r.first(), n);
          for (size_t i = 0; i < count; ++i) r.twinFirst()[4 * i] = src.data()[i];
          ASSERT_TRUE(r.Same()) << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs;
        }
      }
    }
}

TEST(ChannelRows, ExtractReadsEveryFourthByte) {
  const std::array<void (*)(const uint8_t*, uint8_t*, int32_t), tz::kBuildCount> fns =
      TZ_EACH_BUILD_OF(ExtractChannelRow_U8_4ch);
  for (int32_t n = -1; n <= 70; ++n)
    for (int so = 0; so < 16; ++so) {
      const size_t count = n > 0 ? size_t(n) : 0;
      // The last sample read is the source's last byte (channel at 4i).
      Source src(count ? 4 * count - 3 : 0, so, uint32_t(n * 16 + so));
      for (int b = 0; b < tz::kBuildCount; ++b) {
        if (!BuildSupported(b)) continue;
        for (int dofs = 0; dofs < 16; ++dofs) {
          tzcanary::Region r(count + 1, 1, 0, dofs, uint32_t(dofs));
          fns[b](src.data(), r.first(), n);
          for (size_t i = 0; i < count; ++i) r.twinFirst()[i] = src.data()[4 * i];
          ASSERT_TRUE(r.Same()) << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs;
        }
      }
    }
}

// Every pixel's first three samples come from the source; the fourth keeps
// the destination's value; a trailing partial pixel is left alone.
template <class T>
void CheckThreeOfFour(const std::array<void (*)(const T*, T*, uint32_t), tz::kBuildCount>& fns,
                      int maxPixels) {
  for (uint32_t n = 0; n <= uint32_t(4 * maxPixels + 3); ++n)
    for (int so = 0; so < 16; so += int(sizeof(T))) {
      // n counts samples, not pixels: n = 7 is one whole pixel, and samples 4 to 6 must not be
      // copied.
      const size_t pixels = n / 4, bytes = 4 * pixels * sizeof(T);
      Source src(n * sizeof(T), so, n * 256 + uint32_t(so));  // the partial pixel's samples last
      for (int b = 0; b < tz::kBuildCount; ++b) {
        if (!BuildSupported(b)) continue;
        // Moves by the sample size so that the T pointers stay aligned.
        for (int dofs = 0; dofs < 16; dofs += int(sizeof(T))) {
          // Eight samples of room past the whole pixels hold canaries where a copied partial pixel
          // would land.
          tzcanary::Region r(bytes + 8 * sizeof(T), 1, 0, dofs, uint32_t(n + dofs));
          fns[b](reinterpret_cast<const T*>(src.data()), reinterpret_cast<T*>(r.first()), n);
          for (size_t p = 0; p < pixels; ++p)
            for (size_t k = 0; k < 3 * sizeof(T); ++k)
              r.twinFirst()[p * 4 * sizeof(T) + k] = src.data()[p * 4 * sizeof(T) + k];
          ASSERT_TRUE(r.Same()) << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs
                                << " diff at " << r.FirstDifference();
        }
      }
    }
}

TEST(ChannelRows, ThreeOfFourCopiesKeepTheFourthSample) {
  CheckThreeOfFour<uint8_t>(TZ_EACH_BUILD_OF(CopyRow32_3of4ch), 40);
  // Here a pixel is 8 bytes: bytes 0 to 5 are copied and 6 and 7 keep the destination's value.
  CheckThreeOfFour<uint16_t>(TZ_EACH_BUILD_OF(CopyRow64_3of4ch), 30);
}

TEST(ChannelRows, RowCopyWritesExactlyTheCount) {
  const std::array<void (*)(const uint8_t*, uint8_t*, uint32_t, uint32_t), tz::kBuildCount> fns =
      TZ_EACH_BUILD_OF(CopyRow);
  for (uint32_t n = 0; n <= 130; ++n)
    for (int so = 0; so < 16; ++so) {
      Source src(n, so, n * 16 + uint32_t(so));
      for (int b = 0; b < tz::kBuildCount; ++b) {
        if (!BuildSupported(b)) continue;
        for (int dofs = 0; dofs < 16; ++dofs)
          for (uint32_t streaming : {0u, 1u}) {
            // Both streaming settings start from the same seed and must produce the same bytes.
            tzcanary::Region r(n + 1, 1, 0, dofs, n + uint32_t(dofs));
            fns[b](src.data(), r.first(), n, streaming);
            for (uint32_t i = 0; i < n; ++i) r.twinFirst()[i] = src.data()[i];
            ASSERT_TRUE(r.Same()) << BuildName(b) << " n=" << n << " so=" << so << " do=" << dofs
                                  << " streaming=" << streaming;
          }
      }
    }
}

}  // namespace
