// The five builds of the library and the per-build namespaces.
//
// A kernel source is compiled once per build with TZ_BUILD set to the
// build's number (see cmake/TzBuilds.cmake) and wraps all of its code in
// `namespace TZ_BUILD_NS { ... }`. Everything a kernel reaches (helpers,
// templates, constant tables) must live inside that namespace, so the
// linker can never merge, say, an AVX2 copy of a helper into the baseline.
#pragma once

namespace tz {
enum class Build : int { Base = 0, Ssse3 = 1, Sse41 = 2, Avx = 3, Avx2 = 4 };
inline constexpr int kBuildCount = 5;
}  // namespace tz

// Declares the same entities in every build namespace (for internal headers
// that tests and other families use to reach a particular build).
#define TZ_IN_EACH_BUILD(...)            \
  namespace tz_base { __VA_ARGS__ }      \
  namespace tz_ssse3 { __VA_ARGS__ }     \
  namespace tz_sse41 { __VA_ARGS__ }     \
  namespace tz_avx { __VA_ARGS__ }       \
  namespace tz_avx2 { __VA_ARGS__ }

// Expands to an initializer list of one name taken from each build, in
// build order (for tables of entries and for cross-build tests).
#define TZ_EACH_BUILD_OF(name) \
  { &tz_base::name, &tz_ssse3::name, &tz_sse41::name, &tz_avx::name, &tz_avx2::name }

#ifdef TZ_BUILD
#if TZ_BUILD == 0
#define TZ_BUILD_NS tz_base
#elif TZ_BUILD == 1
#define TZ_BUILD_NS tz_ssse3
#elif TZ_BUILD == 2
#define TZ_BUILD_NS tz_sse41
#elif TZ_BUILD == 3
#define TZ_BUILD_NS tz_avx
#elif TZ_BUILD == 4
#define TZ_BUILD_NS tz_avx2
#else
#error "TZ_BUILD must be 0 to 4"
#endif
namespace TZ_BUILD_NS {
// The build this translation unit is compiled for; `if constexpr` on it marks
// every place where a build's arithmetic differs from the others.
inline constexpr tz::Build kBuild = static_cast<tz::Build>(TZ_BUILD);
}  // namespace TZ_BUILD_NS
#endif
