// Helpers for tests that run every build of a routine.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/build.h"

namespace tztest {

inline constexpr std::array<const char*, tz::kBuildCount> kBuildNames = [] {
  std::array<const char*, tz::kBuildCount> names{};
  for (int b = 0; b < tz::kBuildCount; ++b) names[static_cast<size_t>(b)] = tz::kBuildNames[b];
  return names;
}();

// Indices of the builds that models of the kernels single out by name.
inline constexpr int kBase = tz::BuildIndex(tz::Build::Base);
inline constexpr int kSsse3 = tz::BuildIndex(tz::Build::Ssse3);
inline constexpr int kSse41 = tz::BuildIndex(tz::Build::Sse41);
inline constexpr int kAvx = tz::BuildIndex(tz::Build::Avx);
inline constexpr int kAvx2 = tz::BuildIndex(tz::Build::Avx2);

// Whether this processor can run a build's code (tests of the others are
// skipped, never failed).
inline bool BuildSupported(int build) {
  if (build < 0 || build >= tz::kBuildCount) return false;
  __builtin_cpu_init();
  switch (tz::kBuilds[build]) {
    case tz::Build::Base:
      return __builtin_cpu_supports("sse3");
    case tz::Build::Ssse3:
      return __builtin_cpu_supports("ssse3");
    case tz::Build::Sse41:
      return __builtin_cpu_supports("sse4.1");
    case tz::Build::Avx:
      return __builtin_cpu_supports("avx");
    case tz::Build::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return false;
}

// A per-build table of a member that only the builds of `mask` have (see
// TZ_BUILD_MASK and TZ_ADDRESSES_IN), given their addresses in build order;
// the other builds' elements are null.
template <class Fn, size_t N>
std::array<Fn, tz::kBuildCount> ByBuild(unsigned mask, const Fn (&present)[N]) {
  std::array<Fn, tz::kBuildCount> table{};
  size_t next = 0;
  for (int b = 0; b < tz::kBuildCount; ++b)
    if (mask & (1u << b)) table[static_cast<size_t>(b)] = next < N ? present[next++] : nullptr;
  return table;
}
#define TZ_TEST_BUILDS_OF(namespaces, member) \
  tztest::ByBuild(TZ_BUILD_MASK(namespaces), TZ_ADDRESSES_IN(namespaces, member))

// The builds this processor runs, for value-parameterised tests.
inline std::vector<int> SupportedBuilds() {
  std::vector<int> builds;
  for (int b = 0; b < tz::kBuildCount; ++b)
    if (BuildSupported(b)) builds.push_back(b);
  return builds;
}

inline std::string BuildName(int build) { return kBuildNames[static_cast<size_t>(build)]; }

// A buffer with canary bytes on both sides of the region a test lets a
// routine touch; Intact() tells whether the canaries survived.
class Guarded {
 public:
  explicit Guarded(size_t size, size_t guard = 64, uint8_t canary = 0xA5)
      : bytes_(size + 2 * guard, canary), guard_(guard), size_(size), canary_(canary) {}
  uint8_t* data() { return bytes_.data() + guard_; }
  size_t size() const { return size_; }
  bool Intact() const {
    for (size_t i = 0; i < guard_; ++i)
      if (bytes_[i] != canary_ || bytes_[guard_ + size_ + i] != canary_) return false;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t guard_, size_;
  uint8_t canary_;
};

}  // namespace tztest
