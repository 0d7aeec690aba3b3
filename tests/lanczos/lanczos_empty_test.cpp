/*
 * Calls the Lanczos row, column, interior, border and weight functions of each build with empty
 * sizes while their buffer pointers aim at an untouchable page, so a run passes when every call
 * returns without a fault. A macro-built table pairs a name with a wrapper lambda, and the
 * wrappers hide the differing parameter lists behind one signature of build, width, height and
 * pointer. The parameterised test walks that table once per build, and each wrapper picks its
 * build's function just before calling it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "resize/lanczos/lanczos.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

// A width, height or count below 1 reads and writes nothing: every member of
// the family, in every build, is called with each such size and with every
// pointer at the start of a page that may not be touched, so the first read
// or write faults.

constexpr int32_t kEmpty[] = {0, -1, std::numeric_limits<int32_t>::min()};

// One member of one build: called with the sizes (w, h) and every pointer
// at p. Members that take one size get w.
using Call = void (*)(int build, int32_t w, int32_t h, void* p);

// One table row. The wrapper is a captureless lambda, which converts to the plain pointer type
// Call, so all it needs must come in through its arguments.
struct Member {
  const char* name;
  Call call;
  // Decides how the test drives the entry: false means the wrapper ignores h and one call per
  // empty value is enough, true means w and h are emptied separately and together.
  bool twoSizes;  // width and height; else a single width or count
};

// The member of build b, from the list of every build's address.
template <class Fn, size_t N>
Fn OfBuild(const Fn (&members)[N], int b) {
  // Fn and N are deduced from the braced address list bound to the array reference. That array is
  // a temporary, so the pointer is returned by value. The index is unchecked: b must lie in 0 to N
  // - 1.
  return members[b];
}
#define TZ_OF(member, b) OfBuild(TZ_EACH_BUILD_OF(member), b)

// T has to be named at each call, because it cannot be deduced from a void pointer.
template <class T>
const T* In(void* p) {
  return static_cast<const T*>(p);
}
// Destinations get the same address as sources, so a stray write faults just as a stray read does.
template <class T>
T* Out(void* p) {
  return static_cast<T*>(p);
}

// The border passes get counts that would send them into every strip.
#define TZ_EMPTY_MEMBERS(Tn, T)                                                                  \
  {"RowPass_" #Tn "_1ch",                                                                        \
   [](int b, int32_t w, int32_t, void* p) {                                                      \
     TZ_OF(ResizeLanczosRowPass_##Tn##_1ch, b)                                                   \
     (In<T>(p), In<int32_t>(p), In<float>(p), Out<float>(p), w);                                 \
   },                                                                                            \
   false},                                                                                       \
      {"RowPass_" #Tn "_3ch",                                                                    \
       [](int b, int32_t w, int32_t, void* p) {                                                  \
         for (int32_t ps : {3, 4})                                                               \
           TZ_OF(ResizeLanczosRowPass_##Tn##_3ch, b)                                             \
           (In<T>(p), ps, In<int32_t>(p), In<float>(p), Out<float>(p), w);                       \
       },                                                                                        \
       false},                                                                                   \
      {"RowPass_" #Tn "_4ch",                                                                    \
       [](int b, int32_t w, int32_t, void* p) {                                                  \
         TZ_OF(ResizeLanczosRowPass_##Tn##_4ch, b)                                               \
         (In<T>(p), In<int32_t>(p), In<float>(p), Out<float>(p), w);                             \
       },                                                                                        \
       false},                                                                                   \
      {"ColumnPass_" #Tn,                                                                        \
       [](int b, int32_t w, int32_t, void* p) {                                                  \
         const float* r = In<float>(p);                                                          \
         TZ_OF(ResizeLanczosColumnPass_##Tn, b)                                                  \
         (Out<T>(p), static_cast<uint32_t>(w), r, r, r, r, r, r, r);                             \
       },                                                                                        \
       false},                                                                                   \
      {"ColumnPass_" #Tn "_3of4ch",                                                              \
       [](int b, int32_t w, int32_t, void* p) {                                                  \
         const float* r = In<float>(p);                                                          \
         TZ_OF(ResizeLanczosColumnPass_##Tn##_3of4ch, b)                                         \
         (Out<T>(p), static_cast<uint32_t>(w), r, r, r, r, r, r, r);                             \
       },                                                                                        \
       false},                                                                                   \
      {"Interior_" #Tn "_1ch",                                                                   \
       [](int b, int32_t w, int32_t h, void* p) {                                                \
         TZ_OF(ResizeLanczosInterior_##Tn##_1ch, b)                                              \
         (p, p, 7, 7, w, h, In<int32_t>(p), In<int32_t>(p), p, p, p, p, p, p, p, p, 0, 0);       \
       },                                                                                        \
       true},                                                                                    \
      {"Interior_" #Tn "_3or4ch",                                                                \
       [](int b, int32_t w, int32_t h, void* p) {                                                \
         for (int32_t ps : {3, 4})                                                               \
           for (int32_t ch : {3, 4})                                                             \
             if (ch <= ps)                                                                       \
               TZ_OF(ResizeLanczosInterior_##Tn##_3or4ch, b)                                     \
               (p, p, 7 * ps, 7 * ps, w, h, In<int32_t>(p), In<int32_t>(p), p, p, p, p, p, p, p, \
                p, ps, ch);                                                                      \
       },                                                                                        \
       true},                                                                                    \
      {"Border_" #Tn "_1ch",                                                                     \
       [](int b, int32_t w, int32_t h, void* p) {                                                \
         TZ_OF(ResizeLanczosBorder_##Tn##_1ch, b)                                                \
         (In<T>(p), Out<T>(p), 7, 7, ImageSize{7, 7}, w, h, In<int32_t>(p), In<int32_t>(p),      \
          In<float>(p), In<float>(p), 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);                       \
       },                                                                                        \
       true},                                                                                    \
      {"Border_" #Tn "_3or4ch",                                                                  \
       [](int b, int32_t w, int32_t h, void* p) {                                                \
         for (int32_t ps : {3, 4})                                                               \
           for (int32_t ch : {3, 4})                                                             \
             if (ch <= ps)                                                                       \
               TZ_OF(ResizeLanczosBorder_##Tn##_3or4ch, b)                                       \
               (In<T>(p), Out<T>(p), 7 * ps, 7 * ps, ImageSize{7, 7}, w, h, In<int32_t>(p),      \
                In<int32_t>(p), In<float>(p), In<float>(p), 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  \
                ps, ch);                                                                         \
       },                                                                                        \
       true},

// Each expansion of the macro adds nine entries and ends in a comma, so the weight entry can
// follow directly. The entries for three or four samples skip ch > ps, which leaves the pairs (3,
// 3), (4, 3) and (4, 4). The column passes take their count as uint32_t, so -1 arrives as
// 4294967295 and the lowest int32_t as 2147483648; both must still leave the page alone.
const Member kMembers[] = {TZ_LANCZOS_SAMPLE_TYPES(TZ_EMPTY_MEMBERS){
    "Weights",
    [](int b, int32_t w, int32_t, void* p) {
      // The count is unsigned; only 0 is empty.
      if (w == 0)
        TZ_OF(ResizeLanczosWeights, b)(In<float>(p), 0, Out<float>(p), ResizeLanczosSampleTable);
    },
    false}};
#undef TZ_EMPTY_MEMBERS
#undef TZ_OF

class LanczosEmpty : public ::testing::TestWithParam<int> {
 protected:
  // Skipping in SetUp keeps the test body from running, so no function of a build the processor
  // lacks is entered.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
};

// The body holds no expectations; returning from the last call is the success condition. One page
// serves all calls, since none may change it.
TEST_P(LanczosEmpty, SizesBelowOneReadNothing) {
  tztest::GuardPageBlock page(0);  // data() is the first byte of the guard page
  void* p = page.data();
  for (const Member& m : kMembers)
    for (int32_t empty : kEmpty) {
      SCOPED_TRACE(std::string(m.name) + " size " + std::to_string(empty));
      // The wrapper drops h here, so the 0 has no effect.
      if (!m.twoSizes) {
        m.call(GetParam(), empty, 0, p);
        continue;
      }
      // Either size alone, and both.
      m.call(GetParam(), empty, 3, p);
      // 3 is a valid size on purpose: with h empty, a function that tested only its width would go
      // on to the page and fault. The call above covers the reverse case. A two-size entry thus
      // gets nine calls, three for each value in kEmpty.
      m.call(GetParam(), 3, empty, p);
      m.call(GetParam(), empty, empty, p);
    }
}

// Range excludes its end, so the parameters run from 0 to tz::kBuildCount - 1 and index the
// address lists directly. The lambda labels each instance with its build's name.
INSTANTIATE_TEST_SUITE_P(AllBuilds, LanczosEmpty, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
