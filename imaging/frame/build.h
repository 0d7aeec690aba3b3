// The five builds of the library and the per-build namespaces.
//
// A kernel source is compiled once per build (see cmake/TzBuilds.cmake) and
// wraps all of its code in `namespace TZ_BUILD_NS { ... }`. Everything a
// kernel reaches (helpers, templates, constant tables) must live inside that
// namespace, so the linker can never merge, say, an AVX2 copy of a helper
// into the baseline.
#pragma once

#include <string_view>

// The one list of builds, in build order: X(name, namespace, dispatch slots,
// ...), the trailing arguments passed through to X. Everything that
// enumerates builds is expanded from it: the enum, the per-build
// declarations, the dispatch rows and the tests' build lists. CMake reads
// these lines too and refuses to configure unless its flags name exactly
// these builds, in this order.
#define TZ_BUILD_LIST(X, ...)        \
  X(Base, tz_base, 2, __VA_ARGS__)   \
  X(Ssse3, tz_ssse3, 2, __VA_ARGS__) \
  X(Sse41, tz_sse41, 1, __VA_ARGS__) \
  X(Avx, tz_avx, 1, __VA_ARGS__)     \
  X(Avx2, tz_avx2, 1, __VA_ARGS__)

namespace tz {

#define TZ_BUILD_ENUMERATOR_(name, ns, slots, ...) name,
enum class Build : int { TZ_BUILD_LIST(TZ_BUILD_ENUMERATOR_) };
#undef TZ_BUILD_ENUMERATOR_

#define TZ_BUILD_ONE_(name, ns, slots, ...) +1
inline constexpr int kBuildCount = 0 TZ_BUILD_LIST(TZ_BUILD_ONE_);
#undef TZ_BUILD_ONE_

#define TZ_BUILD_SLOT_COUNT_(name, ns, slots, ...) +slots
inline constexpr int kDispatchSlotCount = 0 TZ_BUILD_LIST(TZ_BUILD_SLOT_COUNT_);
#undef TZ_BUILD_SLOT_COUNT_

#define TZ_BUILD_NAME_STRING_(name, ns, slots, ...) #name,
inline constexpr const char* kBuildNames[kBuildCount] = {TZ_BUILD_LIST(TZ_BUILD_NAME_STRING_)};
#undef TZ_BUILD_NAME_STRING_

#define TZ_BUILD_NS_STRING_(name, ns, slots, ...) #ns,
inline constexpr const char* kBuildNamespaces[kBuildCount] = {TZ_BUILD_LIST(TZ_BUILD_NS_STRING_)};
#undef TZ_BUILD_NS_STRING_

#define TZ_BUILD_VALUE_(name, ns, slots, ...) Build::name,
inline constexpr Build kBuilds[kBuildCount] = {TZ_BUILD_LIST(TZ_BUILD_VALUE_)};
#undef TZ_BUILD_VALUE_

inline constexpr int BuildIndex(Build b) { return static_cast<int>(b); }

// The builds whose namespaces a comma-separated list names, as bits over
// the build list (bit i for build i); a name outside the list makes the
// mask unusable in a constant expression.
constexpr unsigned BuildMaskOf(std::string_view list) {
  unsigned mask = 0;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    int found = -1;
    for (int b = 0; b < kBuildCount; ++b)
      if (item == kBuildNamespaces[b]) found = b;
    if (found < 0) throw "not a build namespace";
    mask |= 1u << found;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return mask;
}

}  // namespace tz

// Declares the same entities in every build namespace (for internal headers
// that tests and other families use to reach a particular build).
#define TZ_IN_BUILD_NS_(name, ns, slots, ...) \
  namespace ns {                              \
  __VA_ARGS__                                 \
  }
#define TZ_IN_EACH_BUILD(...) TZ_BUILD_LIST(TZ_IN_BUILD_NS_, __VA_ARGS__)

// Declares the same entities in the listed build namespaces only, for
// members that not every build defines:
// TZ_IN_NAMESPACES((tz_base, tz_ssse3, tz_avx), void F();).
#define TZ_UNPAREN_(...) __VA_ARGS__
#define TZ_CAT_(a, b) TZ_CAT_IMPL_(a, b)
#define TZ_CAT_IMPL_(a, b) a##b
#define TZ_COUNT_(...) TZ_COUNT_IMPL_(__VA_ARGS__, 5, 4, 3, 2, 1, 0)
#define TZ_COUNT_IMPL_(a, b, c, d, e, n, ...) n
#define TZ_IN_NS_1_(body, a) \
  namespace a {              \
  TZ_UNPAREN_ body           \
  }
#define TZ_IN_NS_2_(body, a, ...) TZ_IN_NS_1_(body, a) TZ_IN_NS_1_(body, __VA_ARGS__)
#define TZ_IN_NS_3_(body, a, ...) TZ_IN_NS_1_(body, a) TZ_IN_NS_2_(body, __VA_ARGS__)
#define TZ_IN_NS_4_(body, a, ...) TZ_IN_NS_1_(body, a) TZ_IN_NS_3_(body, __VA_ARGS__)
#define TZ_IN_NS_5_(body, a, ...) TZ_IN_NS_1_(body, a) TZ_IN_NS_4_(body, __VA_ARGS__)
#define TZ_IN_NAMESPACES_(body, ...) \
  TZ_CAT_(TZ_IN_NS_, TZ_CAT_(TZ_COUNT_(__VA_ARGS__), _))(body, __VA_ARGS__)
#define TZ_IN_NAMESPACES(namespaces, ...) TZ_IN_NAMESPACES_((__VA_ARGS__), TZ_UNPAREN_ namespaces)

// Every build namespace, as a list for TZ_IN_NAMESPACES and the maps below.
#define TZ_NS_COMMA_(name, ns, slots, ...) , ns
#define TZ_TAIL_(...) TZ_TAIL_IMPL_(__VA_ARGS__)
#define TZ_TAIL_IMPL_(first, ...) __VA_ARGS__
#define TZ_ALL_BUILDS (TZ_TAIL_(TZ_BUILD_LIST(TZ_NS_COMMA_)))

// The addresses of one member in the listed namespaces, in list order, and
// the bit mask of those builds over the build list: together they place a
// member that only some builds have into a per-build table (tests fill the
// other builds' elements with null).
#define TZ_ADDR_1_(m, a) &a::m
#define TZ_ADDR_2_(m, a, ...) &a::m, TZ_ADDR_1_(m, __VA_ARGS__)
#define TZ_ADDR_3_(m, a, ...) &a::m, TZ_ADDR_2_(m, __VA_ARGS__)
#define TZ_ADDR_4_(m, a, ...) &a::m, TZ_ADDR_3_(m, __VA_ARGS__)
#define TZ_ADDR_5_(m, a, ...) &a::m, TZ_ADDR_4_(m, __VA_ARGS__)
#define TZ_ADDRESSES_(m, ...) TZ_CAT_(TZ_ADDR_, TZ_CAT_(TZ_COUNT_(__VA_ARGS__), _))(m, __VA_ARGS__)
#define TZ_ADDRESSES_IN(namespaces, member) \
  { TZ_ADDRESSES_(member, TZ_UNPAREN_ namespaces) }
#define TZ_STRINGIFY_LIST_(...) #__VA_ARGS__
#define TZ_STRING_OF_LIST_(...) TZ_STRINGIFY_LIST_(__VA_ARGS__)
#define TZ_BUILD_MASK(namespaces) tz::BuildMaskOf(TZ_STRING_OF_LIST_(TZ_UNPAREN_ namespaces))

// One build's member stands for another's: `user` names `owner`'s member,
// so tables and tests that take the member of `user` take `owner`'s.
#define TZ_SHARED_MEMBER(user, owner, member) \
  namespace user {                            \
  using owner::member;                        \
  }

// Expands to an initializer list of one name taken from each build, in
// build order (for tables of entries and for cross-build tests). A build
// that shares another build's member names it with a using-declaration, so
// its element is that member.
#define TZ_ADDRESS_IN_NS_(name, ns, slots, member) &ns::member,
#define TZ_EACH_BUILD_OF(member) \
  { TZ_BUILD_LIST(TZ_ADDRESS_IN_NS_, member) }

// Fills one dispatch table from the builds' entries of one name, each build
// taking as many consecutive slots as the list gives it.
#define TZ_REPEAT_1_(x) x,
#define TZ_REPEAT_2_(x) x, x,
#define TZ_DISPATCH_SLOTS_(name, ns, slots, member) TZ_REPEAT_##slots##_(&ns::member)
#define TZ_DISPATCH_ROW(member) \
  { TZ_BUILD_LIST(TZ_DISPATCH_SLOTS_, member) }

#ifdef TZ_BUILD
// CMake defines, for the build being compiled, TZ_BUILD (its place in the
// list), TZ_BUILD_NS (its namespace) and TZ_BUILD_IS_<name> as 1. Members
// that exist only in some builds are guarded by that name:
// `#if TZ_BUILD_IS(Base) || TZ_BUILD_IS(Avx)`.
#define TZ_BUILD_IS(name) TZ_BUILD_IS_##name

#define TZ_STRINGIFY_(x) #x
#define TZ_STRING_OF_(x) TZ_STRINGIFY_(x)
static_assert(TZ_BUILD >= 0 && TZ_BUILD < tz::kBuildCount, "TZ_BUILD outside the build list");
static_assert(std::string_view(tz::kBuildNamespaces[TZ_BUILD]) == TZ_STRING_OF_(TZ_BUILD_NS),
              "TZ_BUILD_NS is not the namespace the build list gives TZ_BUILD");

namespace TZ_BUILD_NS {
// The build this translation unit is compiled for; `if constexpr` on it marks
// every place where a build's arithmetic differs from the others.
inline constexpr tz::Build kBuild = tz::kBuilds[TZ_BUILD];
}  // namespace TZ_BUILD_NS
#endif
