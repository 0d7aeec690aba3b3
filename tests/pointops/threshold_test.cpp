// Threshold kernels of every type, layout and direction against plain
// references, the checked chain of the two public thresholds, and the
// worked cases of the families.
#include <gtest/gtest.h>

#include <string_view>

#include <cstring>

#include <random>

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/dispatch.h"
#include "pointops/threshold.h"
#include "pointwise_harness.h"
#include "tz_guard_page.h"

namespace {

using tzpt::Get;
using tzpt::Kernel;
using tzpt::Lay;
using tzpt::Put;

// Compares false with everything, itself included, so checks on NaN results below go through
// std::isnan or the bit pattern, not EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares representations instead of values: 0.0f and -0.0f differ here although == calls them
// equal, and a NaN matches itself when its payload is the same.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }
// Copies the pattern with memcpy, since reading the integer through a float pointer would break
// the aliasing rules. It lets a case name an exact NaN payload such as 0x7FC00001.
float Bits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
uint32_t BitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Samples near the thresholds used below, the type's limits and, for
// float, NaN, infinities and both zeros.
template <class T>
tzpt::Filler SampleFiller() {
  // Fills whole samples only: a remainder shorter than sizeof(T) is left as it was. The generator
  // is passed by reference, so each fill advances it and the data depends on the order of fills.
  return [](std::mt19937& rng, uint8_t* p, size_t bytes) {
    for (size_t i = 0; i < bytes / sizeof(T); ++i) {
      T v;
      if constexpr (std::is_same_v<T, uint8_t>) {
        // With 256 possible values, plain random bytes reach each threshold and its neighbours
        // often enough, so no list of picks is needed.
        v = static_cast<uint8_t>(rng());
      } else if constexpr (std::is_same_v<T, int16_t>) {
        // The picks sit on and beside the 16-bit thresholds -100, -1, 0, 1, 100 and 200 and the
        // ends of the range. A uniform draw would hit any one of them about once in 65536 samples,
        // so an error at equality could go unseen.
        static const int16_t pick[] = {-32768, -32767, -101, -100, -99, -2,  -1,  0,     1,
                                       2,      99,     100,  101,  199, 200, 201, 32766, 32767};
        // One sample in three is uniform over the 16-bit range; the other two come from the list.
        v = (rng() % 3 == 0) ? static_cast<int16_t>(rng())
                             : pick[rng() % (sizeof(pick) / sizeof(pick[0]))];
      } else {
        // 1e-45f rounds to the smallest subnormal, so it is above 0.0f only while subnormals are
        // not flushed to zero.
        static const float pick[] = {kNaN, -kNaN, kInf,  -kInf,  0.0f,   -0.0f,  1.0f,   -1.0f,
                                     0.5f, 2.5f,  -2.5f, 1e-45f, 100.0f, 200.0f, -100.0f};
        // A quarter of the samples are whole numbers from -300 to 300. The remainder, 0 to 600, is
        // cast to signed before 300 is taken off; in unsigned arithmetic a small remainder would
        // wrap to a huge value.
        v = (rng() % 4 == 0) ? static_cast<float>(static_cast<int32_t>(rng() % 601) - 300)
                             : pick[rng() % (sizeof(pick) / sizeof(pick[0]))];
      }
      Put<T>(p, i, v);
    }
  };
}

// Plain comparisons of the families. Float compares as C++ does: ordered,
// false with a NaN; kept samples and values are copied whole.
template <class T>
bool Above(T s, T t) {
  // False when either side is NaN, so a NaN sample is not above anything and nothing is above a
  // NaN threshold.
  return t < s;
}
template <class T>
bool Below(T s, T t) {
  // Written as a negated comparison so that a NaN on either side gives true: with s = NaN and t =
  // 0, t <= s is false and the sample counts as below. Rewriting it as s < t would change nothing
  // for integers but would flip each NaN case.
  return !(t <= s);
}

template <class T>
T OrBits(T a, T b) {
  // Float has no | operator, so its bits are combined as integers. The integer types promote to
  // int in the OR and are cast back to T.
  if constexpr (std::is_same_v<T, float>)
    return Bits(BitsOf(a) | BitsOf(b));
  else
    return static_cast<T>(a | b);
}

template <class T>
T RefToValue(T s, T t, T v, bool greater) {
  // Both comparisons are strict for ordered values, so a sample equal to its threshold is kept in
  // either direction. With t = 100 and v = 7, sample 100 stays, 101 becomes 7 only when greater,
  // and 99 only when not.
  const bool beyond = greater ? Above(s, t) : Below(s, t);
  return beyond ? v : s;
}
// Greater caps the sample at t, less raises it to t: with t = 100, sample 255 gives 100 in the
// first and 0 gives 100 in the second. Whenever the comparison is false the result is t itself, so
// a NaN on either side yields the threshold, and a -0.0f sample against a 0.0f threshold comes out
// as 0.0f. Swapping the operands would change those float results.
template <class T>
T RefClamp(T s, T t, bool greater) {
  // The instruction's rule with the sample first: s when strictly inside.
  if (greater) return s < t ? s : t;
  return s > t ? s : t;
}
// Takes the upper threshold and its value, then the lower pair. A NaN sample is below but not
// above, so it takes vl; a NaN lower threshold puts every sample below.
template <class T>
T RefTwoSided(T s, T tg, T vg, T tl, T vl) {
  const bool above = Above(s, tg), below = Below(s, tl);
  // Must come before the single-sided tests, or vg would win alone. With tg = 50, vg = 15, tl =
  // 200 and vl = 240, sample 100 is on both sides and gives 15 | 240 = 255.
  if (above && below) return OrBits(vg, vl);
  if (above) return vg;
  if (below) return vl;
  return s;
}

// Size of one pixel in bytes from the size of one sample: three float samples make 12.
int PixelBytes(Lay lay, size_t sample) {
  return tzpt::SamplesPerPixel(lay) * static_cast<int>(sample);
}

// Adapts each build's kernel to the harness's call.
template <class Fn, class Call>
std::array<Kernel, tz::kBuildCount> Each(const std::array<Fn, tz::kBuildCount>& fns, Call call) {
  std::array<Kernel, tz::kBuildCount> out;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    Fn f = fns[b];
    // The second source is ignored because a threshold reads one image. The function pointer and
    // the call are captured by value, so the wrappers outlive this function, but argument pointers
    // held inside the call still refer to the caller's arrays, which must stay alive while the
    // wrappers are used.
    out[b] = [f, call](const uint8_t* s1, int32_t st1, const uint8_t*, int32_t, uint8_t* d,
                       int32_t ds, int32_t w, int32_t h) { call(f, s1, st1, d, ds, w, h); };
  }
  return out;
}
// Types the array after the baseline build's function, so a build whose signature differs fails to
// compile. It has to be a macro because the bare name is needed in each build's namespace.
#define EACH_BUILD(name) \
  std::array<decltype(&tz_base::name), tz::kBuildCount> TZ_EACH_BUILD_OF(name)

// Only the pointer type changes. Steps stay in bytes for each sample type, so a row of three
// int16_t samples has a step of 6, not 3.
template <class T>
const T* In(const uint8_t* p) {
  return reinterpret_cast<const T*>(p);
}
template <class T>
T* Out(uint8_t* p) {
  return reinterpret_cast<T*>(p);
}

// ---- Threshold to a value ----

// One case: a kernel of one layout with its per-channel thresholds and
// values (element k for channel k) and its direction.
template <class T>
struct ToValueCase {
  const char* name;
  Lay lay;
  // Four elements for any layout: a one-channel kernel reads element 0, and unused places are
  // zero. The kernels built for a case point into these two arrays.
  std::array<T, 4> t, v;
  int32_t greater;  // passed through as given: any non-zero is the greater direction
  // These wrappers hold pointers into t and v of the same object, so a copied case would still
  // read the arrays of the one it was copied from. The case is therefore passed on by reference.
  std::array<Kernel, tz::kBuildCount> kernels;
};

template <class T>
void RunToValue(const ToValueCase<T>& c) {
  SCOPED_TRACE(c.name);
  // Local copies let the reference lambda capture just the two arrays; capturing c by value would
  // copy its kernels as well.
  const auto t = c.t, v = c.v;
  // Reduces the flag the way the kernels must: 2 and -1 select the same reference as 1.
  const bool greater = c.greater != 0;
  tzpt::Harness h;
  h.Run(c.kernels, 1, PixelBytes(c.lay, sizeof(T)),
        tzpt::PerSample<T>(c.lay,
                           [=](T s, int ch) { return RefToValue<T>(s, t[ch], v[ch], greater); }),
        SampleFiller<T>(), tzpt::StandardShapes(1));
}

// Overloads that spell the argument types of each kernel shape.
template <class T>
void CallFlagged(void (*f)(const T*, int32_t, T*, int32_t, int32_t, int32_t, const T*, const T*,
                           int32_t),
                 const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h,
                 const void* t, const void* v, int32_t g) {
  // Thresholds and values arrive as void pointers so that one call site serves the three
  // signatures; the type of f alone selects the overload.
  f(In<T>(s), ss, Out<T>(d), ds, w, h, static_cast<const T*>(t), static_cast<const T*>(v), g);
}
template <class T>
void CallFlagged(void (*f)(const T*, int32_t, T*, int32_t, int32_t, int32_t, T, T, int32_t),
                 const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h,
                 const void* t, const void* v, int32_t g) {
  // The scalar form takes its threshold and value by value, so element 0 of each array is read
  // here, before the kernel runs.
  f(In<T>(s), ss, Out<T>(d), ds, w, h, *static_cast<const T*>(t), *static_cast<const T*>(v), g);
}
template <class T>
void CallFlagged(void (*f)(const T*, int32_t, T*, int32_t, int32_t, int32_t, const T*, const T*),
                 const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h,
                 const void* t, const void* v, int32_t) {
  // A fixed-direction kernel has no flag parameter, so the last argument is dropped. The caller
  // must pair it with the matching reference direction, which Directions takes care of.
  f(In<T>(s), ss, Out<T>(d), ds, w, h, static_cast<const T*>(t), static_cast<const T*>(v));
}

// The flagged kernels with their flag, the four-channel ones in their fixed direction.
template <class Fn>
auto Flagged(const std::array<Fn, tz::kBuildCount>& fns, const void* t, const void* v, int32_t g) {
  // Captures the addresses t and v, not the elements, so the arrays behind them must last until
  // the harness has finished running.
  return Each(fns, [t, v, g](Fn f, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w,
                             int32_t h) { CallFlagged(f, s, ss, d, ds, w, h, t, v, g); });
}

// The family list decides which members run; the values each is tried
// with depend on its sample type and layout, and its direction on the list:
// a flagged member with every flag worth trying, a fixed one in its own.
enum class Dir { Flag, Greater, Less, None };
// The enumerators are spelled like the family column of the member list, whose macros paste that
// column after Fam::. Being a template argument, the family can discard a branch at compile time.
enum class Fam { ToValue, Clamp, TwoSided };

template <class T>
std::vector<int32_t> Flags() {
  // Bytes also try 2 and -1, so a kernel that tested for exactly 1 instead of non-zero would fail.
  // The other types run plain 0 and 1.
  if constexpr (std::is_same_v<T, uint8_t>)
    return {0, 1, 2, -1};
  else
    return {0, 1};
}

std::vector<int32_t> Directions(Dir dir, std::vector<int32_t> flags) {
  // A fixed member gets a single entry, which steers only the reference since the kernel takes no
  // flag. Running it with the opposite entry would compare it with the wrong direction.
  if (dir == Dir::Greater) return {1};
  if (dir == Dir::Less) return {0};
  return flags;
}

// Thresholds and values, element k for channel k.
template <class T>
std::vector<std::pair<std::array<T, 4>, std::array<T, 4>>> ToValueArguments(Lay lay) {
  // Channels get different thresholds and values so that a kernel mixing up its channels gives
  // visibly wrong bytes.
  if constexpr (std::is_same_v<T, uint8_t>) {
    // Values below, above and at every channel's threshold, then mixed
    // sides, and the ends of the range.
    if (lay == Lay::One)
      return {{{100, 0, 0, 0}, {7, 0, 0, 0}},   {{100, 0, 0, 0}, {200, 0, 0, 0}},
              {{100, 0, 0, 0}, {100, 0, 0, 0}}, {{254, 0, 0, 0}, {255, 0, 0, 0}},
              {{255, 0, 0, 0}, {0, 0, 0, 0}},   {{0, 0, 0, 0}, {255, 0, 0, 0}}};
    // In the last case a threshold at the end of the range leaves one direction with nothing to
    // do: no byte is above 255 in channel 2 and none is below 0 in channel 0.
    if (lay == Lay::Four)
      return {{{60, 128, 200, 10}, {1, 2, 3, 4}},
              {{60, 128, 200, 10}, {61, 255, 201, 11}},
              {{60, 128, 200, 10}, {60, 128, 200, 10}},
              {{60, 128, 200, 10}, {200, 2, 255, 4}},
              {{0, 254, 255, 1}, {255, 255, 255, 0}}};
    // Serves both layouts with three thresholded channels; the fourth element only pads the
    // arrays.
    return {{{60, 128, 200, 0}, {1, 2, 3, 0}},
            {{60, 128, 200, 0}, {61, 255, 201, 0}},
            {{60, 128, 200, 0}, {60, 128, 200, 0}},
            {{60, 128, 200, 0}, {200, 2, 255, 0}},
            {{0, 254, 255, 0}, {255, 255, 254, 0}}};
  } else if constexpr (std::is_same_v<T, int16_t>) {
    // A negative threshold shows whether the comparison is signed: in the less direction -2
    // becomes 0 while -1 and 0 stay. Read as unsigned, -1 would be 65535 and nearly any sample
    // would lie below it.
    if (lay == Lay::One) return {{{-1, 0, 0, 0}, {0, 0, 0, 0}}};
    if (lay == Lay::Four) return {{{-100, 0, 200, 100}, {1, -2, 3, 4}}};
    return {{{-100, 0, 200, 0}, {1, -2, 3, 0}}};
  } else {
    if (lay == Lay::One) {
      std::vector<std::pair<std::array<T, 4>, std::array<T, 4>>> cases;
      // The two zeros compare equal and must give the same result. With the NaN threshold nothing
      // is replaced in the greater direction and everything is in the less direction.
      for (float t0 : {0.0f, -0.0f, kNaN, 1.0f}) cases.push_back({{t0, 0, 0, 0}, {-7.5f, 0, 0, 0}});
      return cases;
    }
    // A NaN threshold sits beside ordinary ones, so its effect must stay within its channel.
    // Against -infinity only a NaN counts as below, and the replacement -0.0f must arrive with its
    // sign.
    if (lay == Lay::Four) return {{{0.0f, 1.0f, kNaN, -kInf}, {1.0f, 2.0f, 3.0f, -0.0f}}};
    // The values include a negative NaN and -0.0f, which have to be stored bit for bit and not
    // recomputed.
    return {{{-0.0f, 1.0f, kNaN, 0}, {9.0f, -kNaN, -0.0f, 0}}};
  }
}

template <class T, class Fn>
void ToValueMember(const char* name, Lay lay, Dir dir, const std::array<Fn, tz::kBuildCount>& fns) {
  // Runs the full product of argument sets and directions, each as a case of its own with its own
  // storage.
  for (const auto& [t, v] : ToValueArguments<T>(lay))
    for (int32_t g : Directions(dir, Flags<T>())) {
      ToValueCase<T> c{name, lay, t, v, g, {}};
      // Set after c exists because the wrappers keep the addresses of c's own arrays; c then lives
      // until RunToValue returns.
      c.kernels = Flagged(fns, c.t.data(), c.v.data(), g);
      RunToValue(c);
    }
}

// The family test is a compile-time one because the clamp and two-sided kernels fit no CallFlagged
// overload. With an ordinary if, instantiating this for them would not compile.
template <Fam F, class T, class Fn>
void ToValueIf(const char* name, Lay lay, Dir dir, const std::array<Fn, tz::kBuildCount>& fns) {
  if constexpr (F == Fam::ToValue) ToValueMember<T>(name, lay, dir, fns);
}
// The form column is not needed here, as overload resolution finds the scalar or pointer shape
// from the function type. The semicolon is part of the macro, so the list can expand to a run of
// statements.
#define TZ_TOVALUE_MEMBER_(name, family, T, layout, form, dir) \
  ToValueIf<Fam::family, T>(#name, Lay::layout, Dir::dir, EACH_BUILD(name));

// The list expands to one call per member; members of other families become calls with an empty
// body.
TEST(ThresholdToValue, EveryListedMemberMatchesReference) {
  TZ_THRESHOLD_MEMBERS(TZ_TOVALUE_MEMBER_)
}

// ---- Clamp ----

template <class T, class Fn>
void ClampTable(const char* name, Lay lay, std::array<T, 3> t, int32_t g,
                const std::array<Fn, tz::kBuildCount>& fns) {
  // The flag goes into the trace because the same member runs once for each flag and argument set.
  SCOPED_TRACE(std::string(name) + " greater " + std::to_string(g));
  // Points into the by-value parameter t, which lives until this function returns and so through
  // the harness run below.
  const auto* tp = t.data();
  auto kernels = Each(fns, [tp, g](Fn f, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds,
                                   int32_t w, int32_t h) {
    // Decides from the signature whether the threshold is passed by value or by pointer. A number
    // does not convert to a pointer, so a pointer kernel fails this test and takes the other
    // branch.
    if constexpr (std::is_invocable_v<Fn, const T*, int32_t, T*, int32_t, int32_t, int32_t, T,
                                      int32_t>)
      f(In<T>(s), ss, Out<T>(d), ds, w, h, *tp, g);
    else
      f(In<T>(s), ss, Out<T>(d), ds, w, h, tp, g);
  });
  const bool greater = g != 0;
  tzpt::Harness h;
  // The reference copies t and indexes it by channel. There are three elements, so it may be asked
  // for channels 0 to 2 only.
  h.Run(kernels, 1, PixelBytes(lay, sizeof(T)),
        tzpt::PerSample<T>(lay, [=](T s, int ch) { return RefClamp<T>(s, t[ch], greater); }),
        SampleFiller<T>(), tzpt::StandardShapes(1));
}

template <class T>
std::vector<std::array<T, 3>> ClampArguments(Lay lay) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    if (lay == Lay::One) return {{100, 0, 0}};
    return {{10, 128, 250}};
  } else if constexpr (std::is_same_v<T, int16_t>) {
    if (lay == Lay::One) return {{-1, 0, 0}};
    return {{-100, 0, 200}};
  } else {
    // Both zeros are tried because a clamp returns the threshold on equality, so the sign of a
    // zero threshold shows in the output. 2.5f is also one of the filler's picks, which makes
    // exact ties frequent.
    if (lay == Lay::One) return {{0.0f, 0, 0}, {-0.0f, 0, 0}, {kNaN, 0, 0}, {2.5f, 0, 0}};
    // The NaN channel must turn each of its samples into NaN while its neighbours clamp normally.
    if (lay == Lay::Three) return {{-0.0f, 1.0f, kNaN}};
    return {{0.0f, -kInf, kNaN}};
  }
}

template <Fam F, class T, class Fn>
void ClampIf(const char* name, Lay lay, const std::array<Fn, tz::kBuildCount>& fns) {
  // Each clamp member is run with both settings of its flag, so the direction column is not passed
  // in.
  if constexpr (F == Fam::Clamp)
    for (int32_t g : Flags<T>())
      for (const auto& t : ClampArguments<T>(lay)) ClampTable<T>(name, lay, t, g, fns);
}
#define TZ_CLAMP_MEMBER_(name, family, T, layout, form, dir) \
  ClampIf<Fam::family, T>(#name, Lay::layout, EACH_BUILD(name));

TEST(ThresholdClamp, EveryKernelMatchesReference) { TZ_THRESHOLD_MEMBERS(TZ_CLAMP_MEMBER_) }

// ---- Two-sided ----

template <class T, class Fn>
void TwoSidedTable(const char* name, Lay lay, std::array<T, 3> tg, std::array<T, 3> vg,
                   std::array<T, 3> tl, std::array<T, 3> vl,
                   const std::array<Fn, tz::kBuildCount>& fns) {
  SCOPED_TRACE(name);
  // Holds addresses of the four by-value parameters, so the wrappers that copy this small array
  // are valid only until this function returns.
  const T* a[4] = {tg.data(), vg.data(), tl.data(), vl.data()};
  auto kernels = Each(
      fns, [a](Fn f, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h) {
        // Four values for the scalar form, four pointers otherwise, decided from the signature as
        // in ClampTable.
        if constexpr (std::is_invocable_v<Fn, const T*, int32_t, T*, int32_t, int32_t, int32_t, T,
                                          T, T, T>)
          f(In<T>(s), ss, Out<T>(d), ds, w, h, *a[0], *a[1], *a[2], *a[3]);
        else
          f(In<T>(s), ss, Out<T>(d), ds, w, h, a[0], a[1], a[2], a[3]);
      });
  tzpt::Harness h;
  h.Run(kernels, 1, PixelBytes(lay, sizeof(T)),
        tzpt::PerSample<T>(
            lay, [=](T s, int ch) { return RefTwoSided<T>(s, tg[ch], vg[ch], tl[ch], vl[ch]); }),
        SampleFiller<T>(), tzpt::StandardShapes(1));
}

// Upper threshold and value, lower threshold and value; in band order and
// reversed (a sample on both sides takes the OR).
template <class T>
std::vector<std::array<std::array<T, 3>, 4>> TwoSidedArguments(Lay lay, bool reversed) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    // In order, 50 to 200 is the untouched band. Reversed, the samples 51 to 199 are above 50 and
    // below 200 at once and take 15 | 240 = 255.
    const uint8_t g8 = reversed ? 50 : 200, l8 = reversed ? 200 : 50;
    if (lay == Lay::One) return {{{{g8, 0, 0}, {15, 0, 0}, {l8, 0, 0}, {240, 0, 0}}}};
    // Channel 2 has its upper threshold at 10 and its lower at 250 in both orders, so the OR is
    // exercised even in the ordered run: sample 100 gives 2 | 4 = 6.
    return {{{{g8, 128, 10}, {15, 1, 2}, {l8, 100, 250}, {240, 3, 4}}}};
  } else if constexpr (std::is_same_v<T, int16_t>) {
    const int16_t g16 = reversed ? -100 : 100, l16 = reversed ? 100 : -100;
    // The two values share no bits, so their OR, 0x8F0F, differs from either one and a kernel that
    // simply picked a side would be caught.
    if (lay == Lay::One) return {{{{g16, 0, 0}, {0x0F0F, 0, 0}, {l16, 0, 0}, {-32768, 0, 0}}}};
    // In channel 1 no integer is both above 0 and below 1, so each sample lands on exactly one
    // side. In channel 2 the samples 0 to 199 are on both and take 9 | -9 = -1.
    return {{{{g16, 0, -1}, {7, 8, 9}, {l16, 1, 200}, {-7, -8, -9}}}};
  } else {
    // Reversed, sample 0.5f lies on both sides in the one-channel case; OR-ing the bits of 100.0f
    // with those of -0.0f only adds the sign and gives -100.0f.
    const float gf = reversed ? -1.0f : 1.0f, lf = reversed ? 1.0f : -1.0f;
    if (lay == Lay::One) {
      // No NaN threshold, then a NaN upper, then a NaN lower threshold.
      return {{{{gf, 0, 0}, {100.0f, 0, 0}, {lf, 0, 0}, {-0.0f, 0, 0}}},
              {{{kNaN, 0, 0}, {100.0f, 0, 0}, {lf, 0, 0}, {-0.0f, 0, 0}}},
              {{{gf, 0, 0}, {100.0f, 0, 0}, {kNaN, 0, 0}, {-0.0f, 0, 0}}}};
    }
    // Channel 1 has a NaN upper threshold, so nothing there is above; negative and NaN samples
    // take the lower value, whose NaN payload must come through unchanged.
    if (lay == Lay::Three)
      return {{{{gf, kNaN, 0.0f},
                {1.0f, 2.0f, 3.0f},
                {lf, 0.0f, kNaN},
                {-1.0f, Bits(0x7FC00001u), -3.0f}}}};
    return {{{{gf, kNaN, 0.0f}, {1.0f, 2.0f, 3.0f}, {lf, 0.0f, kNaN}, {-1.0f, -2.0f, -3.0f}}}};
  }
}

template <Fam F, class T, class Fn>
void TwoSidedIf(const char* name, Lay lay, const std::array<Fn, tz::kBuildCount>& fns) {
  // Runs each argument set with its thresholds in order and reversed, since only an overlap
  // reaches the OR.
  if constexpr (F == Fam::TwoSided)
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(reversed ? "reversed" : "in order");
      for (const auto& a : TwoSidedArguments<T>(lay, reversed))
        TwoSidedTable<T>(name, lay, a[0], a[1], a[2], a[3], fns);
    }
}
#define TZ_TWOSIDED_MEMBER_(name, family, T, layout, form, dir) \
  TwoSidedIf<Fam::family, T>(#name, Lay::layout, EACH_BUILD(name));

TEST(ThresholdTwoSided, EveryKernelMatchesReference){TZ_THRESHOLD_MEMBERS(TZ_TWOSIDED_MEMBER_)}

// ---- The public thresholds and their checker ----

TEST(ThresholdPrimitives, EntriesMatchReferenceInEveryBuild) {
  // These entries take the size as one argument and return a status, so the adapters below also
  // expect StatusOk from each call the harness makes.
  tzpt::Harness h;
  {
    SCOPED_TRACE("ThresholdLess_U8");
    auto kernels = Each(
        EACH_BUILD(ThresholdLess_U8),
        [](auto f, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t hh) {
          EXPECT_EQ(f(s, ss, d, ds, {w, hh}, 128, 0), StatusOk);
        });
    h.Run(kernels, 1, 1,
          tzpt::PerSample<uint8_t>(
              Lay::One, [](uint8_t s, int) { return RefToValue<uint8_t>(s, 128, 0, false); }),
          SampleFiller<uint8_t>(), tzpt::StandardShapes(1));
  }
  {
    SCOPED_TRACE("ThresholdGreaterInPlace_U8");
    auto shapes = tzpt::StandardShapes(1);
    // The entry reads and writes the same image. Without this alias the reference would be
    // computed from a separate source that the entry is not given.
    for (auto& s : shapes) s.alias = tzpt::Alias::DstIsSrc1;  // one image only
    auto kernels =
        Each(EACH_BUILD(ThresholdGreaterInPlace_U8),
             [](auto f, const uint8_t*, int32_t, uint8_t* d, int32_t ds, int32_t w, int32_t hh) {
               EXPECT_EQ(f(d, ds, {w, hh}, 127, 255), StatusOk);
             });
    h.Run(kernels, 1, 1,
          tzpt::PerSample<uint8_t>(
              Lay::One, [](uint8_t s, int) { return RefToValue<uint8_t>(s, 127, 255, true); }),
          SampleFiller<uint8_t>(), shapes);
  }
  {
    SCOPED_TRACE("ThresholdGreater_U8");
    auto kernels = Each(
        EACH_BUILD(ThresholdGreater_U8),
        [](auto f, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t hh) {
          EXPECT_EQ(f(s, ss, d, ds, {w, hh}, 200, 9), StatusOk);
        });
    h.Run(kernels, 1, 1,
          tzpt::PerSample<uint8_t>(
              Lay::One, [](uint8_t s, int) { return RefToValue<uint8_t>(s, 200, 9, true); }),
          SampleFiller<uint8_t>(), tzpt::StandardShapes(1));
  }
}

// The boundary pipeline's pair leaves a clean 0/255 map: below 128 to 0,
// then above 127 to 255; run through the dispatchers.
TEST(ThresholdPrimitives, PipelinePairGivesZeroOr255) {
  // The source holds each byte value once, as a 16 by 16 image. The map starts at 0x5A, which
  // neither step would turn into a correct 255, so bytes the first call failed to write would
  // show.
  std::vector<uint8_t> src(256), map(256, 0x5A);
  for (int i = 0; i < 256; ++i) src[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(ThresholdLess_U8(src.data(), 16, map.data(), 16, {16, 16}, 128, 0), StatusOk);
  EXPECT_EQ(map[127], 0);
  // 128 equals the threshold and is copied, not replaced; the second step then lifts it to 255.
  EXPECT_EQ(map[128], 128);
  EXPECT_EQ(map[0], 0);
  ASSERT_EQ(ThresholdGreaterInPlace_U8(map.data(), 16, {16, 16}, 127, 255), StatusOk);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(map[i], i < 128 ? 0 : 255) << i;
  // 127 itself stays in the greater direction.
  uint8_t one = 127;
  ASSERT_EQ(ThresholdGreaterInPlace_U8(&one, 1, {1, 1}, 127, 255), StatusOk);
  EXPECT_EQ(one, 127);
}

// Argument checks: the first failing check decides, nothing is written.
// Order: op, source, destination, width, height, source step, destination step.
struct CheckCase {
  // Label for the trace. Several rows break more than one argument, and the expected status shows
  // which check has to win.
  const char* what;
  bool nullSrc, nullDst;
  int32_t width, height, srcStep, dstStep;
  CompareOp op;
  PrimStatus expected;
};

// Later faults are planted behind the expected one, so checks made in another order return a
// different status: the null-source row also has width 0 and step 0. In the accepted short-step
// row the rows overlap, yet four rows of 8 bytes at step 3 end at byte 17, well inside the 64-byte
// buffers.
const CheckCase kCheckedThresholdCases[] = {
    {"op 1 beats everything", true, true, 0, 0, 0, 0, 1, StatusBadOp},
    {"op 2", false, false, 4, 4, 4, 4, 2, StatusBadOp},
    {"op 3", true, false, 4, 4, 4, 4, 3, StatusBadOp},
    {"op 5", false, false, -1, 4, 4, 4, 5, StatusBadOp},
    {"op -1", false, false, 4, 4, 0, 4, -1, StatusBadOp},
    {"null source with width 0", true, false, 0, 4, 0, 4, CompareLess, StatusNullPointer},
    {"null destination with bad steps", false, true, 4, 0, -1, -1, CompareGreater,
     StatusNullPointer},
    {"width 0 with step 0", false, false, 0, 4, 0, 0, CompareLess, StatusBadSize},
    {"negative width", false, false, -5, 4, 4, 4, CompareGreater, StatusBadSize},
    {"height 0 with step 0", false, false, 4, 0, 0, 4, CompareGreater, StatusBadSize},
    {"source step 0", false, false, 4, 4, 0, 4, CompareLess, StatusBadStep},
    {"destination step negative", false, false, 4, 4, 4, -4, CompareGreater, StatusBadStep},
    {"step below width is accepted", false, false, 8, 4, 2, 3, CompareLess, StatusOk},
    {"valid", false, false, 4, 4, 4, 4, CompareGreater, StatusOk},
};

TEST(ThresholdPrimitives, CheckerTestsInOrderAndWritesNothingOnError) {
  using Fn = decltype(&tz_base::CheckedThresholdToValue_U8_1ch);
  const std::array<Fn, tz::kBuildCount> fns = TZ_EACH_BUILD_OF(CheckedThresholdToValue_U8_1ch);
  for (int b : tztest::SupportedBuilds()) {
    for (const CheckCase& c : kCheckedThresholdCases) {
      SCOPED_TRACE(tztest::BuildName(b) + ": " + c.what);
      // 200 lies above the threshold 100 passed below, so a call in the greater direction that
      // ignored an error would replace samples with 7 and disturb the 0x11 fill.
      std::vector<uint8_t> src(64, 200);
      tztest::Guarded dst(64);
      std::memset(dst.data(), 0x11, 64);
      const PrimStatus st =
          fns[b](c.nullSrc ? nullptr : src.data(), c.srcStep, c.nullDst ? nullptr : dst.data(),
                 c.dstStep, {c.width, c.height}, 100, 7, c.op);
      EXPECT_EQ(st, c.expected);
      // Checked for successful rows as well: no write may land outside the 64 bytes, whatever the
      // status.
      EXPECT_TRUE(dst.Intact());
      if (st != StatusOk) {
        for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.data()[i], 0x11) << i;
      }
    }
  }
}

TEST(ThresholdPrimitives, EntriesCheckInOrderAndWriteNothingOnError) {
  for (int b : tztest::SupportedBuilds()) {
    const std::array<decltype(&tz_base::ThresholdLess_U8), tz::kBuildCount> less =
        TZ_EACH_BUILD_OF(ThresholdLess_U8);
    const std::array<decltype(&tz_base::ThresholdGreater_U8), tz::kBuildCount> greater =
        TZ_EACH_BUILD_OF(ThresholdGreater_U8);
    const std::array<decltype(&tz_base::ThresholdGreaterInPlace_U8), tz::kBuildCount> inPlace =
        TZ_EACH_BUILD_OF(ThresholdGreaterInPlace_U8);
    for (const CheckCase& c : kCheckedThresholdCases) {
      // Drops the five bad-op rows; for the remaining nine the op column no longer matters, since
      // both entries run on each row.
      if (c.op != CompareLess && c.op != CompareGreater) continue;  // the entries pass their own op
      SCOPED_TRACE(tztest::BuildName(b) + ": " + c.what);
      std::vector<uint8_t> src(64, 50);
      tztest::Guarded dst(64);
      std::memset(dst.data(), 0x11, 64);
      // The two entries share one function type, so they can be looped over with the same
      // arguments and expected status.
      for (auto* entry : {less[b], greater[b]}) {
        // Refilled for each entry, because a successful first call leaves its output behind and
        // the untouched check needs a known fill.
        std::memset(dst.data(), 0x11, 64);
        const PrimStatus st =
            entry(c.nullSrc ? nullptr : src.data(), c.srcStep, c.nullDst ? nullptr : dst.data(),
                  c.dstStep, {c.width, c.height}, 100, 7);
        EXPECT_EQ(st, c.expected);
        EXPECT_TRUE(dst.Intact());
        if (st != StatusOk) {
          for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.data()[i], 0x11) << i;
        }
      }
    }
    // The in-place entry: its one image and one step, same order.
    struct InPlaceCase {
      bool null;
      int32_t width, height, step;
      PrimStatus expected;
    };
    // The first row has a null image along with zero sizes and a zero step, and the null must win;
    // the size rows likewise carry a bad step where the value is 0 or -1.
    const InPlaceCase cases[] = {
        {true, 0, 0, 0, StatusNullPointer}, {false, 0, 4, 0, StatusBadSize},
        {false, 4, -1, -1, StatusBadSize},  {false, 4, 4, 0, StatusBadStep},
        {false, 4, 4, -8, StatusBadStep},   {false, 4, 4, 4, StatusOk},
    };
    for (const InPlaceCase& c : cases) {
      tztest::Guarded img(64);
      std::memset(img.data(), 201, 64);
      const PrimStatus st =
          inPlace[b](c.null ? nullptr : img.data(), c.step, {c.width, c.height}, 200, 9);
      EXPECT_EQ(st, c.expected) << tztest::BuildName(b);
      EXPECT_TRUE(img.Intact());
      // 201 is one above the threshold 200, so success turns it into 9 and a rejected call leaves
      // it.
      const uint8_t want = st == StatusOk ? 9 : 201;
      EXPECT_EQ(img.data()[0], want);
      // The accepted case covers 4 rows of 4 bytes, the first 16 of 64, so the last byte must
      // survive success too.
      EXPECT_EQ(img.data()[63], 201);
    }
  }
}

// The builds share one walk and one arithmetic: on a large noisy image
// with awkward steps every build leaves the same bytes.
TEST(ThresholdPrimitives, BuildsGiveIdenticalBytes) {
  const std::array<decltype(&tz_base::ThresholdLess_U8), tz::kBuildCount> less =
      TZ_EACH_BUILD_OF(ThresholdLess_U8);
  const std::array<decltype(&tz_base::ThresholdGreaterInPlace_U8), tz::kBuildCount> inPlace =
      TZ_EACH_BUILD_OF(ThresholdGreaterInPlace_U8);
  // Rows of 333 bytes leave gaps of 14 bytes in the source and 8 in the destination, so the rows
  // cannot be treated as one run.
  const int32_t w = 333, h = 17, srcStep = 347, dstStep = 341;
  std::vector<uint8_t> src(static_cast<size_t>(srcStep) * h + 3);
  std::mt19937 rng(7);
  for (auto& v : src) v = static_cast<uint8_t>(rng());
  std::vector<uint8_t> first;
  for (int b : tztest::SupportedBuilds()) {
    // The gaps and the five leading bytes start as 0x3C and are part of the comparison, so a build
    // that writes beside its rows differs from the others.
    std::vector<uint8_t> dst(static_cast<size_t>(dstStep) * h + 5, 0x3C);
    ASSERT_EQ(less[b](src.data() + 3, srcStep, dst.data() + 5, dstStep, {w, h}, 128, 0), StatusOk);
    // Works on the output of the call before it, so the order matters: the pair together leaves 0
    // or 255 in each pixel.
    ASSERT_EQ(inPlace[b](dst.data() + 5, dstStep, {w, h}, 127, 255), StatusOk);
    // The first supported build provides the bytes the others are held to. The correct values
    // themselves are checked by the reference tests.
    if (first.empty())
      first = dst;
    else
      EXPECT_EQ(dst, first) << tztest::BuildName(b);
  }
}

// Regions of 16 MiB and more store past the caches; either side of the size
// where that starts, with row gaps, a destination off its alignment and in
// place, the bytes are the reference's and nothing beside the rows changes.
TEST(ThresholdPrimitives, LargeRegionsMatchReference) {
  const std::array<decltype(&tz_base::ThresholdLess_U8), tz::kBuildCount> less =
      TZ_EACH_BUILD_OF(ThresholdLess_U8);
  const std::array<decltype(&tz_base::ThresholdGreaterInPlace_U8), tz::kBuildCount> inPlace =
      TZ_EACH_BUILD_OF(ThresholdGreaterInPlace_U8);
  const std::array<decltype(&tz_base::ThresholdToValue_U8_3of4ch), tz::kBuildCount> threeOfFour =
      TZ_EACH_BUILD_OF(ThresholdToValue_U8_3of4ch);
  // Byte counts decide which side of 16 MiB a case is on: 4096 x 4095 is 16773120, below 16777216,
  // while 5001 x 3400 is 17003400 and 2100 four-byte pixels x 2000 is 16800000, both above.
  const struct {
    int32_t width, height, srcStep, dstStep, dstOffset;
    bool inPlace, pixels;  // pixels: four-byte pixels, width counts them
  } cases[] = {
      {4096, 4095, 4096, 4096, 0, false, false},  // one run, just under 16 MiB
      {4096, 4096, 4096, 4096, 0, false, false},  // one run of exactly 16 MiB
      {4099, 4100, 4099, 4099, 5, false, false},  // odd width, unaligned destination
      {5001, 3400, 5016, 5008, 3, false, false},  // rows with gaps
      {5001, 3400, 5008, 5008, 3, true, false},   // in place
      {2100, 2000, 8400, 8408, 8, false, true},   // three of four, fourth byte kept
  };
  const uint8_t t3[3] = {60, 128, 200}, v3[3] = {1, 2, 3};
  std::mt19937 rng(29);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.inPlace ? " in place" : ""));
    const int32_t rowBytes = c.pixels ? 4 * c.width : c.width;
    // The last row has no gap after it, so the buffer ends with the last pixel and a write past
    // that row leaves the allocation's usable part.
    const size_t srcSpan = static_cast<size_t>(c.srcStep) * (c.height - 1) + rowBytes;
    const size_t dstSpan = static_cast<size_t>(c.dstStep) * (c.height - 1) + rowBytes;
    std::vector<uint8_t> src(srcSpan), init(dstSpan);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    for (auto& v : init) v = static_cast<uint8_t>(rng());
    // Starting from the random initial bytes makes the row gaps part of the expected result: they
    // must come back as they were.
    std::vector<uint8_t> want = init;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < rowBytes; ++x) {
        // A reference into the expected image, so the in-place case reads its input from here,
        // where the initial bytes still stand, and does not use src.
        uint8_t& w = want[static_cast<size_t>(y) * c.dstStep + x];
        if (c.inPlace)
          w = RefToValue<uint8_t>(w, 127, 255, true);
        else if (c.pixels)
          w = x % 4 == 3 ? w
                         : RefToValue<uint8_t>(src[static_cast<size_t>(y) * c.srcStep + x],
                                               t3[x % 4], v3[x % 4], false);
        else
          w = RefToValue<uint8_t>(src[static_cast<size_t>(y) * c.srcStep + x], 128, 0, false);
      }
    for (int b : tztest::SupportedBuilds()) {
      SCOPED_TRACE(tztest::BuildName(b));
      // A fresh destination for each build, enlarged by the offset at which the image starts, so
      // that no build sees another's output.
      tztest::Guarded dst(dstSpan + c.dstOffset);
      uint8_t* d = dst.data() + c.dstOffset;
      std::copy(init.begin(), init.end(), d);
      if (c.inPlace)
        ASSERT_EQ(inPlace[b](d, c.dstStep, {c.width, c.height}, 127, 255), StatusOk);
      else if (c.pixels)
        threeOfFour[b](src.data(), c.srcStep, d, c.dstStep, c.width, c.height, t3, v3, 0);
      else
        ASSERT_EQ(less[b](src.data(), c.srcStep, d, c.dstStep, {c.width, c.height}, 128, 0),
                  StatusOk);
      // Covers the whole span, row gaps included, and not only the pixels.
      EXPECT_TRUE(std::equal(want.begin(), want.end(), d));
      EXPECT_TRUE(dst.Intact());
    }
  }
}

// ---- Worked cases ----

TEST(ThresholdToValue, WorkedCases) {
  for (int b : tztest::SupportedBuilds()) {
    SCOPED_TRACE(tztest::BuildName(b));
    const std::array<decltype(&tz_base::ThresholdToValue_U8_3ch), tz::kBuildCount> u83 =
        TZ_EACH_BUILD_OF(ThresholdToValue_U8_3ch);
    const uint8_t t[3] = {10, 20, 30}, v[3] = {1, 2, 3};
    std::vector<uint8_t> px = {15, 15, 15, 10, 21, 31};
    // Source and destination are the same pointer. In the first pixel 15 exceeds only channel 0's
    // threshold 10; in the second, 10 equals its threshold and stays, while 21 and 31 are above 20
    // and 30.
    u83[b](px.data(), 6, px.data(), 6, 2, 1, t, v, 1);
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 15, 15, 10, 2, 3}));

    const std::array<decltype(&tz_base::ThresholdToValue_S16_1ch), tz::kBuildCount> s16 =
        TZ_EACH_BUILD_OF(ThresholdToValue_S16_1ch);
    std::vector<int16_t> s = {-2, -1, 32767};
    // Signed comparison in the less direction: -2 is below -1 and becomes 0, while the equal -1
    // and the maximum stay.
    s16[b](s.data(), 6, s.data(), 6, 3, 1, -1, 0, 0);
    EXPECT_EQ(s, (std::vector<int16_t>{0, -1, 32767}));

    const std::array<decltype(&tz_base::ThresholdToValue_F32_1ch), tz::kBuildCount> f32 =
        TZ_EACH_BUILD_OF(ThresholdToValue_F32_1ch);
    const float zero = 0.0f, val = 5.0f, nan = kNaN;
    std::vector<float> f = {kNaN, -0.0f, 1.0f};
    f32[b](f.data(), 12, f.data(), 12, 3, 1, &zero, &val, 1);
    EXPECT_TRUE(std::isnan(f[0]));       // a NaN sample stays in the greater direction
    EXPECT_TRUE(SameBits(f[1], -0.0f));  // equal to the threshold: kept bit for bit
    EXPECT_EQ(f[2], 5.0f);
    // The previous call ran in place, so the samples are set again before trying the other
    // direction.
    f = {kNaN, -0.0f, 1.0f};
    f32[b](f.data(), 12, f.data(), 12, 3, 1, &zero, &val, 0);
    EXPECT_EQ(f[0], 5.0f);  // and becomes the value in the less direction
    EXPECT_TRUE(SameBits(f[1], -0.0f));
    EXPECT_EQ(f[2], 1.0f);
    f = {-3.0f, 3.0f};
    f32[b](f.data(), 8, f.data(), 8, 2, 1, &nan, &val, 1);  // a NaN threshold changes nothing
    EXPECT_EQ(f, (std::vector<float>{-3.0f, 3.0f}));
    // Can reuse f because the greater call before it left the samples unchanged.
    f32[b](f.data(), 8, f.data(), 8, 2, 1, &nan, &val, 0);  // or turns everything into the value
    EXPECT_EQ(f, (std::vector<float>{5.0f, 5.0f}));
  }
}

// Every row of a three-channel kernel starts with channel 0, whatever the
// previous row's length left the channel rotation at.
TEST(ThresholdClamp, ThreeChannelRowsStartAtChannelZero) {
  for (int b : tztest::SupportedBuilds()) {
    const std::array<decltype(&tz_base::ThresholdClamp_U8_3ch), tz::kBuildCount> u8 =
        TZ_EACH_BUILD_OF(ThresholdClamp_U8_3ch);
    const std::array<decltype(&tz_base::ThresholdClamp_S16_3ch), tz::kBuildCount> s16 =
        TZ_EACH_BUILD_OF(ThresholdClamp_S16_3ch);
    const std::array<decltype(&tz_base::ThresholdClamp_F32_3ch), tz::kBuildCount> f32 =
        TZ_EACH_BUILD_OF(ThresholdClamp_F32_3ch);
    // Widths 1 to 40 give row lengths with many different remainders, so rows end at different
    // points of a kernel's block and channel cycle.
    for (int32_t w = 1; w <= 40; ++w) {
      SCOPED_TRACE(tztest::BuildName(b) + " width " + std::to_string(w));
      const int rows = 3;
      std::vector<uint8_t> a(static_cast<size_t>(w) * 3 * rows, 0);
      const uint8_t t8[3] = {10, 20, 30};
      // Zero lies below each threshold, so the less direction raises every sample to its channel's
      // own threshold and the output spells out which channel was applied: 10, 20, 30 from the
      // start of each row.
      u8[b](a.data(), w * 3, a.data(), w * 3, w, rows, t8, 0);
      for (size_t j = 0; j < a.size(); ++j) ASSERT_EQ(a[j], t8[(j % (w * 3)) % 3]) << j;
      std::fill(a.begin(), a.end(), 255);
      const uint8_t hi[3] = {0, 255, 0};
      // The greater direction on samples of 255: channels 0 and 2 drop to 0 and channel 1 stays,
      // so a shifted rotation would put 255 in the wrong place.
      u8[b](a.data(), w * 3, a.data(), w * 3, w, rows, hi, 1);
      for (size_t j = 0; j < a.size(); ++j) ASSERT_EQ(a[j], hi[(j % (w * 3)) % 3]) << j;
      std::vector<int16_t> s(static_cast<size_t>(w) * 3 * rows, 0);
      const int16_t t16[3] = {10, 20, 30};
      // Steps are in bytes: three 2-byte samples per pixel here, and three 4-byte floats, w * 12,
      // further down.
      s16[b](s.data(), w * 6, s.data(), w * 6, w, rows, t16, 0);
      for (size_t j = 0; j < s.size(); ++j) ASSERT_EQ(s[j], t16[(j % (w * 3)) % 3]) << j;
      std::vector<float> f(static_cast<size_t>(w) * 3 * rows, 0.0f);
      const float tf[3] = {10, 20, 30};
      f32[b](f.data(), w * 12, f.data(), w * 12, w, rows, tf, 0);
      for (size_t j = 0; j < f.size(); ++j) ASSERT_EQ(f[j], tf[(j % (w * 3)) % 3]) << j;
    }
  }
}

TEST(ThresholdClamp, WorkedCases) {
  for (int b : tztest::SupportedBuilds()) {
    SCOPED_TRACE(tztest::BuildName(b));
    const std::array<decltype(&tz_base::ThresholdClamp_U8_1ch), tz::kBuildCount> u8 =
        TZ_EACH_BUILD_OF(ThresholdClamp_U8_1ch);
    std::vector<uint8_t> a = {0, 99, 100, 255, 101};
    u8[b](a.data(), 5, a.data(), 5, 5, 1, 100, 0);
    EXPECT_EQ(a, (std::vector<uint8_t>{100, 100, 100, 255, 101}));
    a = {0, 99, 100, 255, 101};
    u8[b](a.data(), 5, a.data(), 5, 5, 1, 100, 1);
    EXPECT_EQ(a, (std::vector<uint8_t>{0, 99, 100, 100, 100}));

    const std::array<decltype(&tz_base::ThresholdClamp_S16_1ch), tz::kBuildCount> s16 =
        TZ_EACH_BUILD_OF(ThresholdClamp_S16_1ch);
    std::vector<int16_t> s = {32767, 0, -32768};
    // Caps at -1: 32767 and 0 come down to it, and -32768 is already lower and stays.
    s16[b](s.data(), 6, s.data(), 6, 3, 1, -1, 1);
    EXPECT_EQ(s, (std::vector<int16_t>{-1, -1, -32768}));
    s = {-32768, 0};
    s16[b](s.data(), 4, s.data(), 4, 2, 1, -1, 0);
    EXPECT_EQ(s, (std::vector<int16_t>{-1, 0}));

    const std::array<decltype(&tz_base::ThresholdClamp_F32_1ch), tz::kBuildCount> f32 =
        TZ_EACH_BUILD_OF(ThresholdClamp_F32_1ch);
    const float pz = 0.0f, nan = kNaN;
    // Both directions must agree on these inputs, because NaN and equal zeros make either
    // comparison false and the threshold is the result.
    for (int32_t g : {0, 1}) {
      std::vector<float> f = {kNaN, -0.0f};
      f32[b](f.data(), 8, f.data(), 8, 2, 1, &pz, g);
      EXPECT_TRUE(SameBits(f[0], 0.0f)) << g;  // a NaN sample becomes the threshold
      EXPECT_TRUE(SameBits(f[1], 0.0f)) << g;  // an equal zero: the threshold's sign
      f = {1.0f, -1.0f};
      f32[b](f.data(), 8, f.data(), 8, 2, 1, &nan, g);
      EXPECT_TRUE(std::isnan(f[0]) && std::isnan(f[1])) << g;
    }
  }
}

TEST(ThresholdTwoSided, WorkedCases) {
  for (int b : tztest::SupportedBuilds()) {
    SCOPED_TRACE(tztest::BuildName(b));
    const std::array<decltype(&tz_base::ThresholdTwoSided_U8_1ch), tz::kBuildCount> u8 =
        TZ_EACH_BUILD_OF(ThresholdTwoSided_U8_1ch);
    std::vector<uint8_t> a = {201, 49, 200, 100, 50};
    // 201 is above 200 and becomes 255, 49 is below 50 and becomes 0; 200 and 50 equal their
    // thresholds and are kept along with 100.
    u8[b](a.data(), 5, a.data(), 5, 5, 1, 200, 255, 50, 0);
    EXPECT_EQ(a, (std::vector<uint8_t>{255, 0, 200, 100, 50}));
    a = {0, 255, 17};
    // With the thresholds at the ends of the range nothing is above 255 or below 0, so no sample
    // changes.
    u8[b](a.data(), 3, a.data(), 3, 3, 1, 255, 1, 0, 2);
    EXPECT_EQ(a, (std::vector<uint8_t>{0, 255, 17}));
    // Reversed thresholds: in between is on both sides and takes 15 | 240.
    a = {100, 30, 250, 50, 200};
    // 30 and 50 are only below 200 and take 240, as 50 is not above itself; 250 and 200 are only
    // above 50 and take 15.
    u8[b](a.data(), 5, a.data(), 5, 5, 1, 50, 15, 200, 240);
    EXPECT_EQ(a, (std::vector<uint8_t>{255, 240, 15, 240, 15}));

    const std::array<decltype(&tz_base::ThresholdTwoSided_S16_1ch), tz::kBuildCount> s16 =
        TZ_EACH_BUILD_OF(ThresholdTwoSided_S16_1ch);
    std::vector<int16_t> s = {1, 32767, -101, 0, -1, -100};
    // 1 and 32767 are above 0 and become 100, -101 is below -100 and becomes -32768, and the band
    // from -100 to 0 is kept, both ends included.
    s16[b](s.data(), 12, s.data(), 12, 6, 1, 0, 100, -100, -32768);
    EXPECT_EQ(s, (std::vector<int16_t>{100, 100, -32768, 0, -1, -100}));

    const std::array<decltype(&tz_base::ThresholdTwoSided_F32_1ch), tz::kBuildCount> f32 =
        TZ_EACH_BUILD_OF(ThresholdTwoSided_F32_1ch);
    const float one = 1.0f, pz = 0.0f, vg = 9.0f, vl = -9.0f, nan = kNaN;
    std::vector<float> f = {kNaN, -0.0f, 2.0f};
    // The NaN sample counts as below and takes -9, -0.0f equals the lower threshold 0.0f and keeps
    // its sign, and 2 is above 1 and takes 9.
    f32[b](f.data(), 12, f.data(), 12, 3, 1, &one, &vg, &pz, &vl);
    EXPECT_EQ(f[0], -9.0f);
    EXPECT_TRUE(SameBits(f[1], -0.0f));
    EXPECT_EQ(f[2], 9.0f);
    f = {2.0f, 1e30f};
    f32[b](f.data(), 8, f.data(), 8, 2, 1, &nan, &vg, &pz, &vl);
    EXPECT_EQ(f, (std::vector<float>{2.0f, 1e30f}));  // nothing is above a NaN
  }
}

// The fourth sample of three-of-four kernels is the destination's, whatever
// the source holds there, for every type and family (also covered by the
// reference runs; stated here on its own).
TEST(ThresholdThreeOfFour, FourthSampleIsTheDestinations) {
  for (int b : tztest::SupportedBuilds()) {
    SCOPED_TRACE(tztest::BuildName(b));
    const std::array<decltype(&tz_base::ThresholdToValue_U8_3of4ch), tz::kBuildCount> tv =
        TZ_EACH_BUILD_OF(ThresholdToValue_U8_3of4ch);
    const std::array<decltype(&tz_base::ThresholdTwoSided_F32_3of4ch), tz::kBuildCount> ts =
        TZ_EACH_BUILD_OF(ThresholdTwoSided_F32_3of4ch);
    const std::array<decltype(&tz_base::ThresholdClamp_S16_3of4ch), tz::kBuildCount> cl =
        TZ_EACH_BUILD_OF(ThresholdClamp_S16_3of4ch);
    for (int32_t g : {0, 1}) {
      std::vector<uint8_t> src(4 * 9, 0), dst(4 * 9, 0xEE);
      // The source's fourth sample is put beyond the threshold of 100 for the direction in use, so
      // both copying it and thresholding it would overwrite the 0xEE in the destination.
      for (size_t i = 3; i < src.size(); i += 4) src[i] = static_cast<uint8_t>(g ? 255 : 0);
      const uint8_t t[3] = {100, 100, 100}, v[3] = {1, 2, 3};
      tv[b](src.data(), 36, dst.data(), 36, 9, 1, t, v, g);
      for (size_t i = 3; i < dst.size(); i += 4) ASSERT_EQ(dst[i], 0xEE);
      std::vector<int16_t> s16(4 * 5, -32768), d16(4 * 5, 1234);
      const int16_t t16[3] = {0, 0, 0};
      // The source's fourth sample is -32768, so a copy or a clamp against 0 would differ from the
      // 1234 already in the destination.
      cl[b](s16.data(), 40, d16.data(), 40, 5, 1, t16, g);
      for (size_t i = 3; i < d16.size(); i += 4) ASSERT_EQ(d16[i], 1234);
    }
    std::vector<float> src(4 * 3, kNaN), dst(4 * 3, 0.0f);
    for (size_t i = 3; i < dst.size(); i += 4)
      dst[i] = Bits(0x7FA00001u);  // a signalling NaN stays put
    const float one[3] = {1, 1, 1};
    ts[b](src.data(), 48, dst.data(), 48, 3, 1, one, one, one, one);
    for (size_t i = 3; i < dst.size(); i += 4) ASSERT_EQ(BitsOf(dst[i]), 0x7FA00001u);
  }
}

// A zero-sized region touches nothing, whatever the pointers.
TEST(ThresholdKernels, EmptyRegionTouchesNothing) {
  for (int b : tztest::SupportedBuilds()) {
    const std::array<decltype(&tz_base::ThresholdToValue_U8_1ch), tz::kBuildCount> k =
        TZ_EACH_BUILD_OF(ThresholdToValue_U8_1ch);
    const std::array<decltype(&tz_base::ThresholdTwoSided_U8_3of4ch), tz::kBuildCount> t =
        TZ_EACH_BUILD_OF(ThresholdTwoSided_U8_3of4ch);
    tztest::Guarded src(16), dst(16);
    const uint8_t e[3] = {0, 0, 0};
    for (int32_t w : {0, -1}) {
      // The same 0 or -1 is tried as the width and then as the height, since either alone must
      // make the region empty.
      k[b](src.data(), 16, dst.data(), 16, w, 3, 0, 0, 0);
      k[b](src.data(), 16, dst.data(), 16, 3, w, 0, 0, 0);
      t[b](src.data(), 16, dst.data(), 16, w, 1, e, e, e, e);
    }
    EXPECT_TRUE(dst.Intact());
    // Nothing here fills dst, so this relies on Guarded filling its block with 0xA5 when it is
    // created.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst.data()[i], 0xA5) << i;
  }
}

// Every member of the family list, in every build this processor runs,
// gives the baseline build's bytes: random samples (NaNs and signed zeros
// among the floats), random per-channel arguments, both directions, rows of
// every phase and a step beyond the row.
struct ListedMember {
  const char* name;
  // Bytes per sample and samples per pixel; their product times the width is the length of a row
  // in bytes.
  int sample, pixelSamples;
  bool argsByPointer;  // the kernel reads its channel arguments through a pointer
  // Runs build b of the member; args holds threshold, value, then the
  // two-sided member's less threshold and value, four elements each.
  void (*call)(int b, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h,
               const uint8_t* args, int32_t greater);
};

// Finds the k-th group of four arguments. The distance between groups depends on the type, 4 bytes
// for uint8_t and 16 for float, so four groups need up to 64 bytes.
template <class T>
const T* Arg(const uint8_t* args, int k) {
  return reinterpret_cast<const T*>(args) + 4 * k;
}

// The call macros are chosen by pasting family, form and direction together, so a listed
// combination without a macro fails to compile. They use the names s, ss, d, ds, w, h, a and g
// from the lambda they expand in.
#define TZ_CALL_ToValue_Scalar_Flag(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, *Arg<T>(a, 0), *Arg<T>(a, 1), g)
#define TZ_CALL_ToValue_Pointer_Flag(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, Arg<T>(a, 0), Arg<T>(a, 1), g)
// No flag is passed for a fixed direction, so such a member does the same work for both values of
// g.
#define TZ_CALL_ToValue_Pointer_Greater(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, Arg<T>(a, 0), Arg<T>(a, 1))
#define TZ_CALL_ToValue_Pointer_Less(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, Arg<T>(a, 0), Arg<T>(a, 1))
#define TZ_CALL_Clamp_Scalar_Flag(T, f) f(In<T>(s), ss, Out<T>(d), ds, w, h, *Arg<T>(a, 0), g)
#define TZ_CALL_Clamp_Pointer_Flag(T, f) f(In<T>(s), ss, Out<T>(d), ds, w, h, Arg<T>(a, 0), g)
#define TZ_CALL_TwoSided_Scalar_None(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, *Arg<T>(a, 0), *Arg<T>(a, 1), *Arg<T>(a, 2), *Arg<T>(a, 3))
#define TZ_CALL_TwoSided_Pointer_None(T, f) \
  f(In<T>(s), ss, Out<T>(d), ds, w, h, Arg<T>(a, 0), Arg<T>(a, 1), Arg<T>(a, 2), Arg<T>(a, 3))
// Builds one table row per listed member. The lambda captures nothing, which is what lets it
// convert to the plain function pointer in call; g is cast to void because some call shapes leave
// it unused.
#define TZ_LISTED_MEMBER_(name, family, T, layout, form, dir)                               \
  {#name, static_cast<int>(sizeof(T)), tzpt::SamplesPerPixel(Lay::layout),                  \
   std::string_view(#form) == "Pointer",                                                    \
   [](int b, const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h,    \
      const uint8_t* a, int32_t g) {                                                        \
     (void)g;                                                                               \
     const auto f = std::array<decltype(&tz_base::name), tz::kBuildCount> TZ_EACH_BUILD_OF( \
         name)[static_cast<size_t>(b)];                                                     \
     TZ_CALL_##family##_##form##_##dir(T, f);                                               \
   }},

TEST(ThresholdKernels, EveryListedMemberGivesTheBaselineBytesInEveryBuild) {
  const ListedMember members[] = {TZ_THRESHOLD_MEMBERS(TZ_LISTED_MEMBER_)};
  std::mt19937 rng(20261227u);
  const float specials[] = {kNaN, -kNaN, 0.0f, -0.0f, kInf, -kInf, 1.0f, -1.5f};
  // Fills both the images and the channel arguments, so thresholds and values can be NaN, infinite
  // or a signed zero too.
  auto fillSamples = [&](uint8_t* p, size_t bytes, int sample) {
    for (size_t i = 0; i < bytes; i += size_t(sample)) {
      if (sample == 4 && rng() % 4 == 0) {
        std::memcpy(p + i, &specials[rng() % 8], 4);
      } else if (sample == 4) {
        // Multiples of one eighth from -125 to 125, which a float holds exactly.
        const float v = static_cast<float>(static_cast<int32_t>(rng() % 2001) - 1000) / 8.0f;
        std::memcpy(p + i, &v, 4);
      } else {
        for (int k = 0; k < sample; ++k) p[i + size_t(k)] = static_cast<uint8_t>(rng());
      }
    }
  };
  for (const ListedMember& m : members) {
    SCOPED_TRACE(m.name);
    for (int32_t width : {1, 5, 16, 37, 70}) {
      const int32_t rowBytes = width * m.pixelSamples * m.sample;
      // Three extra samples after each row keep the rows apart and give room for a stray write to
      // show up in the comparison.
      const int32_t step = rowBytes + 3 * m.sample;
      const int32_t height = 3;
      std::vector<uint8_t> src(size_t(step) * height), args(16 * 4), base(src.size());
      fillSamples(src.data(), src.size(), m.sample);
      fillSamples(args.data(), args.size(), m.sample);
      for (int32_t greater : {0, 1}) {
        std::vector<uint8_t> init(src.size());
        for (auto& v : init) v = static_cast<uint8_t>(rng());
        // The baseline and each build start from the same random destination, so gaps and a kept
        // fourth sample must match as well as the written ones.
        base = init;
        m.call(tztest::kBase, src.data(), step, base.data(), step, width, height, args.data(),
               greater);
        for (int b : tztest::SupportedBuilds()) {
          std::vector<uint8_t> out = init;
          m.call(b, src.data(), step, out.data(), step, width, height, args.data(), greater);
          ASSERT_EQ(out, base) << tztest::BuildName(b) << " width " << width << " greater "
                               << greater;
        }
      }
    }
  }
}

// An empty region reads nothing: not the samples and not the channel
// arguments, which lie in an inaccessible page wherever the member takes
// them by pointer.
TEST(ThresholdKernels, EveryListedMemberReadsNothingForAnEmptyRegion) {
  const ListedMember members[] = {TZ_THRESHOLD_MEMBERS(TZ_LISTED_MEMBER_)};
  tztest::GuardPageBlock noAccess(0);
  uint8_t* const none = noAccess.data();
  const std::vector<uint8_t> args(16 * 4, 0);
  // INT32_MIN is included because multiplying it by the samples per pixel, or negating it,
  // overflows 32 bits; the emptiness test has to come before such arithmetic.
  const std::pair<int32_t, int32_t> sizes[] = {
      {0, 3}, {3, 0}, {-1, 3}, {3, -1}, {INT32_MIN, 3}, {3, INT32_MIN}, {0, 0}};
  for (const ListedMember& m : members) {
    SCOPED_TRACE(m.name);
    // For scalar members the table's own lambda reads the arguments before calling the kernel, so
    // they need readable memory; for pointer members any read by the kernel would fault.
    const uint8_t* a = m.argsByPointer ? none : args.data();
    // There is nothing to compare: the test passes by finishing, as a touch of the inaccessible
    // page would stop the process.
    for (int b : tztest::SupportedBuilds())
      for (const auto& [w, h] : sizes)
        for (int32_t greater : {0, 1}) m.call(b, none, 64, none, 64, w, h, a, greater);
  }
}

}  // namespace
