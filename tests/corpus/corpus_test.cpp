// A hashed corpus of the library's outputs: every public entry of every
// build, the resize driver over every mode, sample type and layout, every
// kernel of the resize tables, the border passes and edge blends, and the
// internal point-operation kernels, each run on deterministic inputs. Each
// case hashes its status and every byte of its output buffers, margins and
// guard bytes included (and the guard bytes around inputs and scratch), so
// a change of any result, a write outside a buffer or a changed status
// changes the hash.
//
// The expected hashes are in corpus_expected.inc. Regenerate them (only on
// purpose: they must stay the same across a restructuring) with
//   TZ_CORPUS_WRITE=/path/to/tests/corpus/corpus_expected.inc ./corpus_tests
// on a processor that runs all five builds.
//
// Every call of the library's internal resize interfaces (driver, kernel
// tables, border passes, weight generators, edge blends) and of the public
// entries goes through the functions in namespace `adapter` below; the
// point-operation, pass and copy members are named once each, in the
// ALL5 / NO_AVX2 / BASE_ONLY lists at their call sites. When a signature,
// a name or a table's shape changes, change only those adapters and lists:
// the cases, their names and their inputs must stay as they are, and so
// must the hash file. A case name is <build>/<routine>/<case>; the inputs
// follow from the name without the build, so every build sees the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/checked_copy.h"
#include "frame/dispatch.h"
#include "pointops/bitwise.h"
#include "pointops/channel_copy.h"
#include "pointops/erode.h"
#include "pointops/fill.h"
#include "pointops/masked_copy.h"
#include "pointops/reduce.h"
#include "pointops/threshold.h"
#include "resize/cubic/cubic.h"
#include "resize/front/resize_driver.h"
#include "resize/front/resize_tables.h"
#include "resize/nearest_linear/linear_border.h"
#include "resize/nearest_linear/linear_interior.h"
#include "tz_test_builds.h"

namespace {

// One index b stands for the same build throughout: the tags, the dispatch slots, the per-build
// arrays and tztest::BuildSupported. The order must therefore stay the same in all of them.
constexpr int kBuilds = 5;
// The tag is the first part of a case name. BuildOfName reads it back from the recorded names, so
// changing a tag cuts that build off from its hashes.
const char* const kBuildTags[kBuilds] = {"base", "ssse3", "sse41", "avx", "avx2"};

// Element types and layouts as the cases name them; the adapters map them
// to the library's codes and slots.
enum class Elem { U8, U16, F32, S16, F64 };
// The text goes into the case names and through them into the seed, so another spelling would
// change the inputs as well as the names.
const char* ElemName(Elem e) {
  switch (e) {
    case Elem::U8:
      return "U8";
    case Elem::U16:
      return "U16";
    case Elem::F32:
      return "F32";
    case Elem::S16:
      return "S16";
    default:
      return "F64";
  }
}

// ============================================================================
// Adapters: the only places that call internal interfaces.
// ============================================================================
namespace adapter {

// ---- public entries of one build (its dispatch slot) ----
struct Entries {
  // Holds the entries of one build, so that a case runs the build in its name. PublicEntries fills
  // the struct by position, which ties the order of these fields to its return statement.
  ThresholdGreaterInPlace_U8_Fn thresholdGreaterInPlace;
  ThresholdLess_U8_Fn thresholdLess;
  Fill_U8_Fn fill;
  Resize_U8_Fn resize;
  Erode_U8_Fn erode;
  ResizeWorkSize_Fn resizeWorkSize;
  XorInPlace_U8_Fn xorInPlace;
  CopyMasked_U8_4ch_Fn copyMasked;
};
Entries PublicEntries(int b) {
  // The five builds sit at slots 0, 2, 4, 5 and 6 of the dispatch tables; slots 1 and 3 are passed
  // over. For example b = 2, sse41, reads slot 4.
  static const int kSlot[kBuilds] = {0, 2, 4, 5, 6};
  const PrimitiveDispatchTableSet& t = PrimitiveDispatchTables;
  const int s = kSlot[b];
  return {t.thresholdGreaterInPlace[s], t.thresholdLess[s], t.fill[s],      t.resize[s], t.erode[s],
          t.resizeWorkSize[s],          t.xorInPlace[s],    t.copyMasked[s]};
}

// ---- the main resize driver ----
struct DriverCall {
  const void* src;  // image, or array of plane pointers when planar
  ImageSize srcSize;
  int32_t srcStep;  // bytes
  void* dst;
  int32_t dstStep;
  int32_t dstX, dstY, dstWidth, dstHeight;
  double xRatio, yRatio, xOffset, yOffset, norm;
  int32_t mode;
  void* buffer;
  // The stride counts samples from one pixel to the next and channels the samples to process. 4
  // and 3 mean that the fourth sample of each pixel is not an output; planar layouts use stride 0.
  int32_t pixelStride, channels;
  Elem sample;  // U8, U16, F32 or S16
  bool planar;
};
PrimStatus Driver(int b, const DriverCall& c) {
  using Fn = decltype(&tz_base::ResizeDriver);
  static const Fn kFns[kBuilds] = TZ_EACH_BUILD_OF(ResizeDriver);
  // Whatever is not U8, U16 or F32 becomes S16, so F64 must not be passed here: it would be read
  // as 16-bit samples.
  const SampleType type = c.sample == Elem::U8    ? SampleU8
                          : c.sample == Elem::U16 ? SampleU16
                          : c.sample == Elem::F32 ? SampleF32
                                                  : SampleS16;
  // The only place that knows the driver's parameter struct. Fields are set by name, and the
  // planar flag becomes the third number of the layout.
  return kFns[b]({.src = c.src,
                  .srcSize = c.srcSize,
                  .srcStep = c.srcStep,
                  .dst = c.dst,
                  .dstStep = c.dstStep,
                  .dstX = c.dstX,
                  .dstY = c.dstY,
                  .dstWidth = c.dstWidth,
                  .dstHeight = c.dstHeight,
                  .xRatio = c.xRatio,
                  .yRatio = c.yRatio,
                  .xOffset = c.xOffset,
                  .yOffset = c.yOffset,
                  .norm = c.norm,
                  .mode = ResizeMode(c.mode),
                  .buffer = c.buffer,
                  .layout = {c.pixelStride, c.channels, c.planar ? 1 : 0},
                  .sampleType = type});
}

// ---- the kernel tables ----
// Nearest copies. layout: 1 one sample, 3 three samples at pixelStride, 4
// four samples. Null when the table holds no such kernel.
ResizeNearestCopyFn NearestKernel(int b, Elem e, int layout) {
  static const ResizeNearestCopyFn* const kTables[kBuilds] = {
      tz_base::ResizeNearestTable.slot, tz_ssse3::ResizeNearestTable.slot,
      tz_sse41::ResizeNearestTable.slot, tz_avx::ResizeNearestTable.slot,
      tz_avx2::ResizeNearestTable.slot};
  int slot;
  if (e == Elem::F64) {
    // The double kernels follow the other types: slot 12 for one sample, 13 for three, 14 for
    // four.
    slot = 12 + (layout == 1 ? 0 : layout == 3 ? 1 : 2);
  } else {
    const int type = e == Elem::U8 ? 0 : e == Elem::U16 ? 1 : e == Elem::F32 ? 2 : 3;
    // Slots run by layout and then by type, with the three-sample kernels first: 0 to 3 for three
    // samples, 4 to 7 for one, 8 to 11 for four. Four samples of U16 are slot 8 + 1 = 9.
    slot = (layout == 3 ? 0 : layout == 1 ? 4 : 8) + type;
  }
  return kTables[b][slot];
}

// Gives the place of a type within a group of four slots. F64 would come out as 3, the same as
// S16, so the callers handle F64 before they use this.
int TypeIndex(Elem e) { return e == Elem::U8 ? 0 : e == Elem::U16 ? 1 : e == Elem::F32 ? 2 : 3; }

// Linear interiors: one channel (or plane), or three or four interleaved.
ResizeLinearInteriorFn LinearKernel(int b, Elem e, bool oneChannel) {
  static const ResizeLinearInteriorFn* const kTables[kBuilds] = {
      tz_base::ResizeLinearTable.slot, tz_ssse3::ResizeLinearTable.slot,
      tz_sse41::ResizeLinearTable.slot, tz_avx::ResizeLinearTable.slot,
      tz_avx2::ResizeLinearTable.slot};
  // Interleaved kernels take slots 8 to 11, one-channel kernels 12 to 15, and the doubles 16 and
  // 17. One channel of F32 is 12 + 2 = 14.
  const int slot = e == Elem::F64 ? (oneChannel ? 16 : 17) : (oneChannel ? 12 : 8) + TypeIndex(e);
  return kTables[b][slot];
}
void LinearInterior(ResizeLinearInteriorFn fn, const void* src, void* dst, int32_t srcStep,
                    int32_t dstStep, int32_t width, int32_t height, const int32_t* rowOfs,
                    const int32_t* colOfs, const void* yW, const void* xW, void* const ring[2],
                    int32_t pixelStride, int32_t channels) {
  // The ring travels as an array in the cases and as two separate pointers in the kernel. Steps
  // and offsets are in samples, not bytes.
  fn(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring[0], ring[1],
     pixelStride, channels);
}

// Cubic interiors, the same shape with a ring of four rows.
ResizeCubicInteriorFn CubicKernel(int b, Elem e, bool oneChannel) {
  static const ResizeCubicInteriorFn* const kTables[kBuilds] = {
      tz_base::ResizeCubicTable.slot, tz_ssse3::ResizeCubicTable.slot,
      tz_sse41::ResizeCubicTable.slot, tz_avx::ResizeCubicTable.slot,
      tz_avx2::ResizeCubicTable.slot};
  // Unlike the linear table, this one is read from slot 0: interleaved 0 to 3, one channel 4 to 7,
  // doubles 8 and 9. One channel of S16 is 4 + 3 = 7.
  const int slot = e == Elem::F64 ? (oneChannel ? 8 : 9) : (oneChannel ? 4 : 0) + TypeIndex(e);
  return kTables[b][slot];
}
void CubicInterior(ResizeCubicInteriorFn fn, const void* src, void* dst, int32_t srcStep,
                   int32_t dstStep, int32_t width, int32_t height, const int32_t* rowOfs,
                   const int32_t* colOfs, const void* yW, const void* xW, void* const ring[4],
                   int32_t pixelStride, int32_t channels) {
  // The four ring rows are passed one by one in array order; the row weights come before the
  // column weights, as the row offsets come before the column offsets.
  fn(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring[0], ring[1], ring[2],
     ring[3], pixelStride, channels);
}

// ---- border passes (steps and offsets in samples) ----
// n: top0, bottom0, left0, right0 (linear); and top1 .. right1 (cubic).
template <class T, class W, class One, class Many>
void BorderCall(One one, Many many, bool oneChannel, const void* src, void* dst, int32_t srcStep,
                int32_t dstStep, ImageSize srcSize, int32_t w, int32_t h, const int32_t* rowOfs,
                const int32_t* colOfs, const void* yW, const void* xW, const int32_t* n, int32_t ps,
                int32_t ch) {
  // Casts the untyped pointers once, so the macros below only have to spell the two call shapes. T
  // is the sample type and W the weight type; both must match the kernels behind the callables,
  // because the casts hide a mismatch from the compiler.
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const W* y = static_cast<const W*>(yW);
  const W* x = static_cast<const W*>(xW);
  if (oneChannel)
    one(s, d, srcStep, dstStep, srcSize, w, h, rowOfs, colOfs, y, x, n);
  else
    many(s, d, srcStep, dstStep, srcSize, w, h, rowOfs, colOfs, y, x, n, ps, ch);
}

// Expands to a whole block with its own tables and a closing return. That return is what keeps one
// switch case from running into the next, so it must stay. The lambdas spread the count array into
// the separate arguments of the kernels and reach b through their captures.
#define TZ_CORPUS_LINEAR_BORDER(T, W, Tn)                                                          \
  {                                                                                                \
    using One = decltype(&tz_base::ResizeLinearBorder_##Tn##_1ch);                                 \
    using Many = decltype(&tz_base::ResizeLinearBorder_##Tn##_3or4ch);                             \
    static const One kOne[kBuilds] = TZ_EACH_BUILD_OF(ResizeLinearBorder_##Tn##_1ch);              \
    static const Many kMany[kBuilds] = TZ_EACH_BUILD_OF(ResizeLinearBorder_##Tn##_3or4ch);         \
    BorderCall<T, W>(                                                                              \
        [&](const T* s, T* d, int32_t ss, int32_t ds, ImageSize sz, int32_t w_, int32_t h_,        \
            const int32_t* r, const int32_t* c, const W* y, const W* x, const int32_t* k) {        \
          kOne[b](s, d, ss, ds, sz, w_, h_, r, c, y, x, k[0], k[1], k[2], k[3]);                   \
        },                                                                                         \
        [&](const T* s, T* d, int32_t ss, int32_t ds, ImageSize sz, int32_t w_, int32_t h_,        \
            const int32_t* r, const int32_t* c, const W* y, const W* x, const int32_t* k,          \
            int32_t p, int32_t q) {                                                                \
          kMany[b](s, d, ss, ds, sz, w_, h_, r, c, y, x, k[0], k[1], k[2], k[3], p, q);            \
        },                                                                                         \
        oneChannel, src, dst, srcStep, dstStep, srcSize, w, h, rowOfs, colOfs, yW, xW, n, ps, ch); \
    return;                                                                                        \
  }

// The 8-bit passes take Q14 weights (pairs per column, uint16 per row), the
// others f32 fractions.
void LinearBorder(int b, Elem e, bool oneChannel, const void* src, void* dst, int32_t srcStep,
                  int32_t dstStep, ImageSize srcSize, int32_t w, int32_t h, const int32_t* rowOfs,
                  const int32_t* colOfs, const void* yW, const void* xW, const int32_t* n,
                  int32_t ps, int32_t ch) {
  // The default takes S16 and would also take F64, for which this adapter has no kernel; the
  // border cases pass only the four other types.
  switch (e) {
    case Elem::U8:
      // The only type with integer weights here, which is why the weight type is a macro
      // parameter.
      TZ_CORPUS_LINEAR_BORDER(uint8_t, uint16_t, U8)
    case Elem::U16:
      TZ_CORPUS_LINEAR_BORDER(uint16_t, float, U16)
    case Elem::F32:
      TZ_CORPUS_LINEAR_BORDER(float, float, F32)
    default:
      TZ_CORPUS_LINEAR_BORDER(int16_t, float, S16)
  }
}
#undef TZ_CORPUS_LINEAR_BORDER

// Differs from the linear macro in the weights, which are float for every sample type, and in the
// eight counts: the first four for taps just outside the image, the next four for those one sample
// further in.
#define TZ_CORPUS_CUBIC_BORDER(T, Tn)                                                              \
  {                                                                                                \
    using One = decltype(&tz_base::ResizeCubicBorder_##Tn##_1ch);                                  \
    using Many = decltype(&tz_base::ResizeCubicBorder_##Tn##_3or4ch);                              \
    static const One kOne[kBuilds] = TZ_EACH_BUILD_OF(ResizeCubicBorder_##Tn##_1ch);               \
    static const Many kMany[kBuilds] = TZ_EACH_BUILD_OF(ResizeCubicBorder_##Tn##_3or4ch);          \
    BorderCall<T, float>(                                                                          \
        [&](const T* s, T* d, int32_t ss, int32_t ds, ImageSize sz, int32_t w_, int32_t h_,        \
            const int32_t* r, const int32_t* c, const float* y, const float* x,                    \
            const int32_t* k) {                                                                    \
          kOne[b](s, d, ss, ds, sz, w_, h_, r, c, y, x, k[0], k[1], k[2], k[3], k[4], k[5], k[6],  \
                  k[7]);                                                                           \
        },                                                                                         \
        [&](const T* s, T* d, int32_t ss, int32_t ds, ImageSize sz, int32_t w_, int32_t h_,        \
            const int32_t* r, const int32_t* c, const float* y, const float* x, const int32_t* k,  \
            int32_t p, int32_t q) {                                                                \
          kMany[b](s, d, ss, ds, sz, w_, h_, r, c, y, x, k[0], k[1], k[2], k[3], k[4], k[5], k[6], \
                   k[7], p, q);                                                                    \
        },                                                                                         \
        oneChannel, src, dst, srcStep, dstStep, srcSize, w, h, rowOfs, colOfs, yW, xW, n, ps, ch); \
    return;                                                                                        \
  }

// f32 weights, four per row and column.
void CubicBorder(int b, Elem e, bool oneChannel, const void* src, void* dst, int32_t srcStep,
                 int32_t dstStep, ImageSize srcSize, int32_t w, int32_t h, const int32_t* rowOfs,
                 const int32_t* colOfs, const void* yW, const void* xW, const int32_t* n,
                 int32_t ps, int32_t ch) {
  // Each macro block returns, so no case falls through. As in LinearBorder, the default must only
  // be reached with S16.
  switch (e) {
    case Elem::U8:
      TZ_CORPUS_CUBIC_BORDER(uint8_t, U8)
    case Elem::U16:
      TZ_CORPUS_CUBIC_BORDER(uint16_t, U16)
    case Elem::F32:
      TZ_CORPUS_CUBIC_BORDER(float, F32)
    default:
      TZ_CORPUS_CUBIC_BORDER(int16_t, S16)
  }
}
#undef TZ_CORPUS_CUBIC_BORDER

// The cubic weight generators: mode 4 to 7.
void CubicWeights(int b, int mode, const float* fractions, int32_t count, float* weights) {
  using Fn = void (*)(const float*, int32_t, float*);
  // Rows follow the mode number: 4 Lagrange, 5 B-spline, 6 Catmull-Rom, 7 Mitchell-Netravali. The
  // index is mode - 4, so any other mode would read outside the table.
  static const Fn kFns[4][kBuilds] = {
      TZ_EACH_BUILD_OF(ResizeLagrangeWeights), TZ_EACH_BUILD_OF(ResizeBSplineWeights),
      TZ_EACH_BUILD_OF(ResizeCatmullRomWeights), TZ_EACH_BUILD_OF(ResizeMitchellNetravaliWeights)};
  kFns[mode - 4][b](fractions, count, weights);
}

// The edge-blend stages of Resize_U8 (rect: the destination rectangle's
// first pixel; bounds in destination image coordinates).
void EdgeBlend(int b, bool zero, uint8_t* rect, int32_t step, int32_t w, int32_t h, double left,
               double right, double top, double bottom) {
  using Fn = decltype(&tz_base::ResizeEdgeBlendDst_U8_1ch);
  static const Fn kDst[kBuilds] = TZ_EACH_BUILD_OF(ResizeEdgeBlendDst_U8_1ch);
  // Uses the same pointer type as the table above, so the two stages must keep one signature.
  static const Fn kZero[kBuilds] = TZ_EACH_BUILD_OF(ResizeEdgeBlendZero_U8_1ch);
  (zero ? kZero : kDst)[b](rect, step, w, h, left, right, top, bottom);
}

}  // namespace adapter

// Point-operation members reached by name, one array of five (null where a
// build has no such member). These are adapters too.
#define EACH(name) TZ_EACH_BUILD_OF(name)
// The null in the fifth place stands for avx2. The member runners test the pointer and return, so
// that build gets no case for such a member, and its recorded names must not contain one.
#define BELOW_AVX2(name) \
  { &tz_base::name, &tz_ssse3::name, &tz_sse41::name, &tz_avx::name, nullptr }
// Only the base build gets cases for these members; the other four places are null and are
// skipped.
#define BASE_ONLY(name) \
  { &tz_base::name, nullptr, nullptr, nullptr, nullptr }
template <class Fn>
using Five = std::array<Fn, kBuilds>;
// The array type comes from the base build's function, so every other build must declare the
// member with exactly the same signature or the list does not compile.
#define FIVE(name) Five<decltype(&tz_base::name)>
// Joins an array type and a braced list into one temporary array, ready to be passed as an
// argument.
#define ALL5(name) FIVE(name) EACH(name)
#define NO_AVX2(name) FIVE(name) BELOW_AVX2(name)

// ============================================================================
// Hashing, inputs and the record of results.
// ============================================================================

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
// FNV-1a with 64 bits: the byte is mixed in before the multiplication. The running hash is a
// parameter, so several blocks can be chained, and the result then depends on their order. With n
// = 0 the hash comes back unchanged.
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// splitmix64: the same sequence on every platform and standard library.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    // The state moves on by a fixed odd constant and only the returned copy is mixed. Unsigned
    // arithmetic wraps by definition, so the sequence is the same for every compiler.
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Takes the upper half and uses up one whole step of the generator, like every other draw of an
  // integer.
  uint32_t U32() { return static_cast<uint32_t>(Next() >> 32); }
  // Uniform enough in [lo, hi].
  int32_t Range(int32_t lo, int32_t hi) {
    // The span is formed in 64 bits so that hi - lo + 1 cannot overflow. Range(-30, 289) takes the
    // next number modulo 320 and adds -30. Both ends can occur.
    return lo + static_cast<int32_t>(Next() % static_cast<uint64_t>(int64_t{hi} - lo + 1));
  }
};

// A value in [0, 1) with every bit of the type's mantissa random, so that
// products and sums round (and a fused multiply-add differs from two
// roundings) as they would on real data.
template <class W>
W UnitFraction(Rng& r) {
  // Keeps 53 random bits and divides by 2^53 for double, or 24 bits and 2^24 for float. The
  // largest float result is 1 - 2^-24, so 1 itself does not occur and cases that need it set it by
  // hand.
  if constexpr (std::is_same_v<W, double>)
    return static_cast<double>(r.Next() >> 11) * (1.0 / 9007199254740992.0);
  else
    return static_cast<float>(r.U32() >> 8) * (1.0f / 16777216.0f);
}

// Finite values for float samples (bit patterns could be NaNs, whose
// payloads no result should be held to), full-mantissa in (-32768, 32768);
// raw bits for integers.
template <class T>
void FillTyped(Rng& r, T* p, size_t n) {
  // For float, 24 random bits less 2^23 give -8388608 to 8388607, and a division by 256 brings
  // them to -32768 up to just under 32768. For double the numbers are 53 bits, 2^52 and 2^37, with
  // the same range. Each element takes one draw.
  for (size_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<T, double>)
      p[i] = static_cast<double>(static_cast<int64_t>(r.Next() >> 11) - (int64_t{1} << 52)) /
             137438953472.0;
    else if constexpr (std::is_same_v<T, float>)
      p[i] = static_cast<float>(static_cast<int32_t>(r.U32() >> 8) - (1 << 23)) / 256.0f;
    else
      p[i] = static_cast<T>(r.Next());
  }
}

// Cubic-like weights: some beyond [0, 1], so integer stores saturate now
// and then.
template <class W>
W CubicWeight(Rng& r) {
  // Lies from -0.3 up to just under 1.3. The four weights of one tap are drawn separately and need
  // not add up to 1.
  return W(-0.3) + W(1.6) * UnitFraction<W>(r);
}

// Sets what Finish hashes. Inputs are covered in full like outputs, so a kernel that writes into
// its source changes the hash; of scratch only the guards count.
enum class Role { Output, Input, Scratch };

// One case: its buffers (each 64-byte aligned plus a chosen offset, with 64
// guard bytes on both sides, all filled from the case's own generator) and
// the hash over them once the call is done.
class Run {
 public:
  // The inputs follow from the name without its build, so every build of
  // a case sees the same inputs (and builds that agree share a hash).
  explicit Run(const std::string& name) : rng{Seed(name)} {}

  // misalign counts elements past the 64-byte boundary.
  template <class T>
  T* Buf(size_t count, Role role, size_t misalign = 0) {
    // Each buffer takes its bytes from the case's own generator, guards first to last. Adding,
    // resizing or reordering a Buf call therefore changes the contents of every later buffer and
    // all values drawn afterwards, and with them the recorded hash.
    const size_t bytes = count * sizeof(T);
    misalign *= sizeof(T);
    auto block = std::make_unique<Block>();
    // Room for the data, both guards, up to 63 bytes lost to alignment and the extra offset.
    block->storage.resize(bytes + 2 * kGuard + 64 + misalign);
    uint8_t* raw = block->storage.data();
    const uintptr_t mis = reinterpret_cast<uintptr_t>(raw) % 64;
    // Moves up to the next 64-byte boundary and then adds the offset. The guard is 64 bytes long,
    // so the data behind it has the same alignment: misalign 3 with uint16_t puts the data 6 bytes
    // past a boundary.
    block->first = raw + (mis ? 64 - mis : 0) + misalign;
    block->bytes = bytes + 2 * kGuard;
    block->role = role;
    // Uses the top byte of each draw, so a buffer costs bytes + 128 draws whatever its element
    // type.
    for (size_t i = 0; i < block->bytes; ++i)
      block->first[i] = static_cast<uint8_t>(rng.Next() >> 56);
    T* data = reinterpret_cast<T*>(block->first + kGuard);
    // Floating-point data is overwritten with finite values, while its guards keep their raw
    // bytes. Integer data stays as the loop left it.
    if constexpr (std::is_floating_point_v<T>) FillTyped(rng, data, count);
    // The bytes belong to the Block on the heap, so the returned pointer stays valid while this
    // vector grows and until the Run ends.
    blocks.push_back(std::move(block));
    return data;
  }

  // Bytes of which about half are zero, the rest any non-zero value.
  uint8_t* Mask(size_t n, size_t misalign = 0) {
    uint8_t* m = Buf<uint8_t>(n, Role::Input, misalign);
    for (size_t i = 0; i < n; ++i) {
      // The low bit decides between zero and non-zero. The value comes from higher bits as 1 + (v
      // >> 8) % 255, which gives 1 to 255, so a byte meant to be set cannot turn out as 0.
      const uint32_t v = rng.U32();
      m[i] = (v & 1) ? 0 : static_cast<uint8_t>(1 + (v >> 8) % 255);
    }
    return m;
  }

  // Callers put the tested call into the argument. The argument is evaluated before this body
  // runs, so the buffers are hashed as the call left them. The status goes in first, widened to 8
  // bytes.
  uint64_t Finish(int64_t status) const {
    uint64_t h = Fnv(kFnvBasis, &status, sizeof status);
    for (const auto& b : blocks) {
      // What a kernel leaves in its work memory is not a result and may differ between builds that
      // agree on the output. The guards around it still count.
      if (b->role == Role::Scratch) {
        h = Fnv(h, b->first, kGuard);
        h = Fnv(h, b->first + b->bytes - kGuard, kGuard);
      } else {
        h = Fnv(h, b->first, b->bytes);
      }
    }
    return h;
  }

  // Open to the cases, which go on drawing thresholds, offsets and weights from the same sequence
  // after their buffers are filled.
  Rng rng;

 private:
  static uint64_t Seed(const std::string& name) {
    // base/Fill_U8/1x1+0@0 and avx2/Fill_U8/1x1+0@0 both seed from Fill_U8/1x1+0@0. Only the part
    // before the first slash is dropped; a name without a slash is used whole.
    const size_t slash = name.find('/');
    const std::string rest = slash == std::string::npos ? name : name.substr(slash + 1);
    return Fnv(kFnvBasis, rest.data(), rest.size());
  }

  // Must stay a multiple of 64, or the data would lose the alignment that Buf arranges for the
  // first guard byte.
  static constexpr size_t kGuard = 64;
  struct Block {
    std::vector<uint8_t> storage;
    // Points into storage, so storage must not be resized after Buf has set it.
    uint8_t* first;  // first guard byte
    size_t bytes;    // guards included
    Role role;
  };
  std::vector<std::unique_ptr<Block>> blocks;
};

struct Recorded {
  std::vector<std::pair<std::string, uint64_t>> cases;
  std::vector<std::string> duplicates;
  std::map<std::string, uint64_t> index;
  void Add(const std::string& name, uint64_t hash) {
    // The map keeps the first hash of a name. A second case with that name does not replace it but
    // is noted here, and the test reports it as a failure.
    if (!index.emplace(name, hash).second) duplicates.push_back(name);
    cases.emplace_back(name, hash);
  }
};
Recorded& Got() {
  // Built on first use and kept for the whole process, so results from every build gather in one
  // place.
  static Recorded r;
  return r;
}
void Record(const std::string& name, uint64_t hash) { Got().Add(name, hash); }

std::string Str(int64_t v) { return std::to_string(v); }
std::string Dims(int32_t w, int32_t h) { return Str(w) + "x" + Str(h); }

// A 2-D image inside a larger allocation: `extra` samples left and right of
// every row, `extraRows` rows above and below, `pad` more samples per row.
template <class T>
struct Image {
  // The first sample inside the margins, not the start of the buffer. The margins belong to the
  // buffer and are hashed with it.
  T* origin;
  // Distance in bytes from a row to the next one. The bottom-up cases make it negative and move
  // origin to the last row.
  int32_t stepBytes;
};
template <class T>
Image<T> MakeImage(Run& run, Role role, int32_t rowSamples, int32_t rows, int32_t extra,
                   int32_t extraRows, int32_t pad, size_t misalign = 0) {
  // For 5 x 3 samples with 2 extra, 1 extra row and pad 1, a row takes 5 + 4 + 1 = 10 samples and
  // the block 10 * 5 = 50. The origin is then sample 10 * 1 + 2 = 12.
  const int64_t stepSamples = int64_t{rowSamples} + 2 * extra + pad;
  T* base = run.Buf<T>(static_cast<size_t>(stepSamples * (rows + 2 * extraRows)), role, misalign);
  return {base + stepSamples * extraRows + extra, static_cast<int32_t>(stepSamples * sizeof(T))};
}

template <class T>
T* At(const Image<T>& im, int64_t x, int64_t y) {
  // The row offset is added in bytes and the column offset in samples. This also holds for a
  // negative step.
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(im.origin) + y * im.stepBytes) + x;
}

// ============================================================================
// Public entries.
// ============================================================================

struct Geo {
  int32_t w, h, pad;
  // Counted in elements past a 64-byte boundary, as Run::Buf takes it.
  size_t misalign;
};
// From a single pixel to rows longer than any vector register. Widths 5 and 37 leave a rest after
// blocks of 16 or 32 bytes, and the offsets 3 and 1 start rows off alignment.
const Geo kPointGeos[] = {{1, 1, 0, 0}, {5, 3, 1, 3}, {37, 4, 11, 1}, {200, 2, 0, 0}};
// {37, 4, 11, 1} becomes 37x4+11@1. The name carries every field, so two geometries cannot share a
// case.
std::string GeoName(const Geo& g) {
  return Dims(g.w, g.h) + "+" + Str(g.pad) + "@" + Str(static_cast<int64_t>(g.misalign));
}

// Runs each entry of one build over the geometries with separate and shared images, then with
// arguments it should answer by a status. Each block opens its own Run, which keeps the draws of
// one case from reaching the next.
void PublicPointEntries(int b) {
  const adapter::Entries e = adapter::PublicEntries(b);
  const std::string tag = kBuildTags[b];
  for (const Geo& g : kPointGeos) {
    const std::string gn = GeoName(g);
    for (int inPlace = 0; inPlace < 2; ++inPlace) {
      {
        const std::string name = tag + "/ThresholdLess_U8/" + gn + (inPlace ? "/inplace" : "");
        Run run(name);
        Image<uint8_t> s = MakeImage<uint8_t>(run, Role::Input, g.w, g.h, 2, 1, g.pad, g.misalign);
        // The second image has other margins and padding than the first, so the two steps differ
        // and a mixed-up step shows. In place there is one image, whose input role is still hashed
        // in full.
        Image<uint8_t> d =
            inPlace ? s : MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 3, 1, g.pad + 2);
        // Drawn after the images, so the buffers do not depend on these two values.
        const uint8_t t = static_cast<uint8_t>(run.rng.U32()),
                      v = static_cast<uint8_t>(run.rng.U32());
        Record(name, run.Finish(e.thresholdLess(s.origin, s.stepBytes, d.origin, d.stepBytes,
                                                {g.w, g.h}, t, v)));
      }
      {
        const std::string name = tag + "/XorInPlace_U8/" + gn + (inPlace ? "/same" : "");
        Run run(name);
        // The destination comes first here because the call works on it in place. In the /same
        // case both pointers and both steps are those of one image.
        Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 2, 1, g.pad, g.misalign);
        Image<uint8_t> s = inPlace ? d : MakeImage<uint8_t>(run, Role::Input, g.w, g.h, 1, 1, 3);
        Record(name,
               run.Finish(e.xorInPlace(s.origin, s.stepBytes, d.origin, d.stepBytes, {g.w, g.h})));
      }
      {
        const std::string name = tag + "/CopyMasked_U8_4ch/" + gn + (inPlace ? "/same" : "");
        Run run(name);
        // Widths in the call are pixels and an image row holds 4 * w samples; the side margin of 4
        // samples is one pixel.
        Image<uint8_t> s =
            MakeImage<uint8_t>(run, Role::Input, 4 * g.w, g.h, 4, 1, g.pad, g.misalign);
        Image<uint8_t> d =
            inPlace ? s : MakeImage<uint8_t>(run, Role::Output, 4 * g.w, g.h, 8, 1, 4);
        Image<uint8_t> m = MakeImage<uint8_t>(run, Role::Input, g.w, g.h, 0, 0, g.pad);
        // Writes only the w x h mask elements and leaves the padding random, so reading the
        // padding as mask would change the result. A zero costs one draw, a non-zero element two,
        // giving 1 to 255.
        for (int32_t y = 0; y < g.h; ++y)
          for (int32_t x = 0; x < g.w; ++x)
            *At(m, x, y) = (run.rng.U32() & 1) ? 0 : uint8_t(1 + run.rng.U32() % 255);
        Record(name, run.Finish(e.copyMasked(s.origin, s.stepBytes, d.origin, d.stepBytes,
                                             {g.w, g.h}, m.origin, m.stepBytes)));
      }
    }
    {
      const std::string name = tag + "/ThresholdGreaterInPlace_U8/" + gn;
      Run run(name);
      Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 2, 1, g.pad, g.misalign);
      // Threshold first, then the value: the two initialisers run in this order, which fixes which
      // draw goes to which.
      const uint8_t t = static_cast<uint8_t>(run.rng.U32()),
                    v = static_cast<uint8_t>(run.rng.U32());
      Record(name, run.Finish(e.thresholdGreaterInPlace(d.origin, d.stepBytes, {g.w, g.h}, t, v)));
    }
    {
      const std::string name = tag + "/Fill_U8/" + gn;
      Run run(name);
      Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 2, 1, g.pad, g.misalign);
      Record(name, run.Finish(e.fill(static_cast<uint8_t>(run.rng.U32()), d.origin, d.stepBytes,
                                     {g.w, g.h})));
    }
  }

  // Erosion under a few masks and anchors, in a separate image and in place.
  struct ErodeCase {
    // Mask size and the anchor's position within it, counted from its top left element.
    int32_t mw, mh, ax, ay;
    bool zeroMask;
  };
  // The anchors include ends: column 4 of a mask 5 wide, and row 3 of a mask 4 high. The footprint
  // then lies wholly to one side of the pixel.
  const ErodeCase kMasks[] = {{1, 1, 0, 0, false},
                              {3, 3, 1, 1, false},
                              {5, 2, 4, 0, false},
                              {2, 4, 0, 3, false},
                              {3, 3, 1, 1, true}};
  for (const Geo& g : kPointGeos) {
    for (const ErodeCase& mc : kMasks) {
      for (int inPlace = 0; inPlace < 2; ++inPlace) {
        const std::string name = tag + "/Erode_U8/" + GeoName(g) + "/mask" + Dims(mc.mw, mc.mh) +
                                 "@" + Str(mc.ax) + "," + Str(mc.ay) +
                                 (mc.zeroMask ? "/zero" : "") + (inPlace ? "/inplace" : "");
        Run run(name);
        // The margin of 6 columns and 5 rows is wider than the largest reach of these masks, 4
        // columns and 3 rows. Reads around the edge pixels stay in the buffer whatever the anchor
        // is.
        Image<uint8_t> s = MakeImage<uint8_t>(run, Role::Input, g.w, g.h, 6, 5, g.pad, g.misalign);
        Image<uint8_t> d = inPlace ? s : MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 2, 1, 1);
        // A random mask could come out empty, so the anchor element is set below: for 5 x 2 with
        // the anchor at (4, 0) that is index 4. The empty mask is a case of its own.
        uint8_t* mask = mc.zeroMask ? run.Buf<uint8_t>(size_t(mc.mw * mc.mh), Role::Input)
                                    : run.Mask(size_t(mc.mw * mc.mh));
        if (mc.zeroMask)
          std::memset(mask, 0, size_t(mc.mw * mc.mh));
        else
          mask[size_t(mc.ay * mc.mw + mc.ax)] = 1;
        Record(name, run.Finish(e.erode(s.origin, s.stepBytes, d.origin, d.stepBytes, {g.w, g.h},
                                        mask, {mc.mw, mc.mh}, {mc.ax, mc.ay})));
      }
    }
  }

  // Bad arguments: each entry's checks, one case each.
  {
    struct Bad {
      const char* what;
      int32_t w, h, step;
      bool nullSrc, nullDst;
    };
    // Each row departs from a usable 4 x 4 call in one respect. In stepsmall the rows of 8 pixels
    // are longer than their step of 3 bytes.
    const Bad kBad[] = {
        {"nullsrc", 4, 4, 16, true, false},    {"nulldst", 4, 4, 16, false, true},
        {"width0", 0, 4, 16, false, false},    {"height0", 4, 0, 16, false, false},
        {"widthneg", -3, 4, 16, false, false}, {"step0", 4, 4, 0, false, false},
        {"stepneg", 4, 4, -16, false, false},  {"stepsmall", 8, 4, 3, false, false}};
    for (const Bad& k : kBad) {
      // Takes the entry's name and a lambda with its argument order. Every entry gets the same
      // three buffers, whether it uses them or not, so the pattern of a case does not depend on
      // the signature.
      auto run5 = [&](const char* entry, auto call) {
        const std::string name = tag + "/" + entry + "/bad/" + k.what;
        Run run(name);
        // The pointers lie well inside their blocks: the entries that take
        // any step (negative ones too) stay inside them.
        uint8_t* src = run.Buf<uint8_t>(1024, Role::Input) + 400;
        uint8_t* dst = run.Buf<uint8_t>(1024, Role::Output) + 400;
        uint8_t* mask = run.Mask(1024) + 400;
        mask[0] = 1;
        // The pointers are made null only here. The buffers exist in every case, so the hash also
        // shows that a refused call wrote nothing.
        Record(name, run.Finish(call(k.nullSrc ? nullptr : src, k.nullDst ? nullptr : dst, mask)));
      };
      const ImageSize roi{k.w, k.h};
      run5("ThresholdLess_U8", [&](const uint8_t* s, uint8_t* d, const uint8_t*) {
        return e.thresholdLess(s, k.step, d, k.step, roi, 9, 200);
      });
      run5("ThresholdGreaterInPlace_U8", [&](const uint8_t* s, uint8_t* d, const uint8_t*) {
        // This entry has a single image. Either of the two null cases therefore passes null, and
        // both expect the same kind of answer under different names.
        return e.thresholdGreaterInPlace(s && d ? d : nullptr, k.step, roi, 9, 200);
      });
      // Has no source, so the nullsrc case is an ordinary fill here.
      run5("Fill_U8",
           [&](const uint8_t*, uint8_t* d, const uint8_t*) { return e.fill(7, d, k.step, roi); });
      run5("XorInPlace_U8", [&](const uint8_t* s, uint8_t* d, const uint8_t*) {
        return e.xorInPlace(s, k.step, d, k.step, roi);
      });
      run5("CopyMasked_U8_4ch", [&](const uint8_t* s, uint8_t* d, const uint8_t* m) {
        // The images hold four samples a pixel, so their steps are four times the mask's. With
        // stepsmall that is 12 bytes for 8 pixels.
        return e.copyMasked(s, k.step * 4, d, k.step * 4, roi, m, k.step);
      });
      // The slash inside the entry name is only text. The missing mask is combined with each of
      // the other faults, which records the status the entry prefers.
      run5("CopyMasked_U8_4ch/nullmask", [&](const uint8_t* s, uint8_t* d, const uint8_t*) {
        return e.copyMasked(s, k.step * 4, d, k.step * 4, roi, nullptr, k.step);
      });
      run5("Erode_U8", [&](const uint8_t* s, uint8_t* d, const uint8_t* m) {
        // The 3 x 3 mask anchored at its centre reads one row up and one pixel left, so the source
        // starts 40 bytes further in. The test on s keeps a null pointer null instead of turning
        // it into address 40.
        return e.erode(s ? s + 40 : nullptr, k.step, d, k.step, roi, m, {3, 3}, {1, 1});
      });
      run5("Erode_U8/nullmask", [&](const uint8_t* s, uint8_t* d, const uint8_t*) {
        return e.erode(s ? s + 40 : nullptr, k.step, d, k.step, roi, nullptr, {3, 3}, {1, 1});
      });
    }
    struct BadMask {
      const char* what;
      int32_t mw, mh, ax, ay;
    };
    // Valid anchors run from 0 to the size less 1, so 3 in a mask 3 wide is the first value out of
    // range.
    const BadMask kBadMasks[] = {{"maskw0", 0, 3, 0, 0},
                                 {"maskh0", 3, 0, 0, 0},
                                 {"anchorx", 3, 3, 3, 1},
                                 {"anchory", 3, 3, 1, 3},
                                 {"anchorneg", 3, 3, -1, 1}};
    for (const BadMask& k : kBadMasks) {
      for (int inPlace = 0; inPlace < 2; ++inPlace) {
        const std::string name = tag + "/Erode_U8/bad/" + k.what + (inPlace ? "/inplace" : "");
        Run run(name);
        uint8_t* src = run.Buf<uint8_t>(512, Role::Output);
        uint8_t* dst = inPlace ? src : run.Buf<uint8_t>(512, Role::Output);
        uint8_t* mask = run.Mask(16);
        mask[0] = 1;
        // Starts at byte 60 with a step of 20, which leaves three rows above the 8 x 8 area, and
        // the rows below it also fit into the 512 bytes.
        Record(name, run.Finish(e.erode(src + 60, 20, dst + 60, 20, {8, 8}, mask, {k.mw, k.mh},
                                        {k.ax, k.ay})));
      }
    }
  }
}

// ---- Resize_U8 and ResizeWorkSize ----

const uint32_t kModes[] = {1, 2, 4, 5, 6, 7, 8, 16};
// The bits are combined with a mode by OR, and the name is added to the case name. The plain case
// adds nothing to it.
struct FlagCase {
  uint32_t bits;
  const char* name;
};
const FlagCase kFlags[] = {{0, ""},
                           {InterpFlagSeparable, "/sep"},
                           {InterpFlagEdgeBlendZero, "/zero"},
                           {InterpFlagEdgeBlendDst, "/dst"}};

struct ResizeGeo {
  // Describes one call in full: image sizes and padding, the rectangles in each image, and the
  // mapping between them.
  const char* name;
  int32_t srcW, srcH, srcPad;
  ImageRect srcRoi;
  int32_t dstW, dstH, dstPad;
  ImageRect dstRoi;
  // Factors are destination pixels per source pixel and the shifts are in destination pixels. In
  // the case that starts with roi/50x40, source column 5 goes to 5 * 2 - 7 = 3, the left edge of
  // the destination rectangle.
  double xf, yf, xs, ys;
};
// The table also holds edge cases: in roi/clipped the source rectangle reaches past the 30 x 20
// image, and in 8x8->noop a shift of 40 moves 8 pixels to columns 40 to 47 of a destination 10
// wide. Some cases pick entries by index, so new ones belong at the end.
const ResizeGeo kResizeGeos[] = {
    {"17x9->31x40", 17, 9, 3, {0, 0, 17, 9}, 31, 40, 5, {0, 0, 31, 40}, 31.0 / 17, 40.0 / 9, 0, 0},
    {"17x9->31x40/shift",
     17,
     9,
     0,
     {0, 0, 17, 9},
     36,
     44,
     0,
     {0, 0, 36, 44},
     31.0 / 17,
     40.0 / 9,
     2.37,
     1.6},
    {"40x30->13x11",
     40,
     30,
     1,
     {0, 0, 40, 30},
     13,
     11,
     2,
     {0, 0, 13, 11},
     13.0 / 40,
     11.0 / 30,
     0,
     0},
    {"40x30->down/shift",
     40,
     30,
     0,
     {0, 0, 40, 30},
     20,
     16,
     3,
     {0, 0, 20, 16},
     0.45,
     0.35,
     -0.7,
     0.3},
    {"roi/50x40[5,7,20,15]->[3,4,40,30]",
     50,
     40,
     2,
     {5, 7, 20, 15},
     60,
     50,
     1,
     {3, 4, 40, 30},
     2.0,
     2.0,
     -7,
     -10},
    {"roi/clipped", 30, 20, 0, {20, 12, 25, 25}, 40, 30, 0, {2, 2, 35, 26}, 1.5, 1.25, -28, -13},
    {"3x3->11x7", 3, 3, 0, {0, 0, 3, 3}, 11, 7, 1, {0, 0, 11, 7}, 11.0 / 3, 7.0 / 3, 0, 0},
    {"5x2->9x4", 5, 2, 0, {0, 0, 5, 2}, 9, 4, 0, {0, 0, 9, 4}, 1.8, 2.0, 0, 0},
    {"1x1->4x3", 1, 1, 0, {0, 0, 1, 1}, 4, 3, 0, {0, 0, 4, 3}, 4.0, 3.0, 0, 0},
    {"100x3->257x5", 100, 3, 0, {0, 0, 100, 3}, 257, 5, 7, {0, 0, 257, 5}, 2.57, 5.0 / 3, 0.125, 0},
    {"12x10->same", 12, 10, 4, {0, 0, 12, 10}, 12, 10, 0, {0, 0, 12, 10}, 1.0, 1.0, 0, 0},
    {"12x10->quarter-shift",
     12,
     10,
     0,
     {0, 0, 12, 10},
     14,
     12,
     0,
     {0, 0, 14, 12},
     1.0,
     1.0,
     0.25,
     1.75},
    {"8x8->noop", 8, 8, 0, {0, 0, 8, 8}, 10, 10, 0, {0, 0, 10, 10}, 1.0, 1.0, 40, 0},
    {"5x5->12x9", 5, 5, 1, {0, 0, 5, 5}, 12, 9, 0, {0, 0, 12, 9}, 12.0 / 5, 9.0 / 5, 0, 0},
    {"4x7->9x3/shift", 4, 7, 0, {0, 0, 4, 7}, 10, 5, 0, {1, 1, 9, 3}, 2.25, 3.0 / 7, 1.3, 0.6},
};

// One Resize_U8 call: the work buffer has exactly the size the same build's
// ResizeWorkSize asks for (64 bytes when it refuses).
// What a bad-argument case changes of a geometry's call.
struct ResizeOverrides {
  // The bad-argument table fills this struct by position, so the order of the members is part of
  // that table's meaning.
  bool nullSrc = false, nullDst = false, nullBuf = false;
  bool factors = false;  // xf and yf instead of the geometry's
  double xf = 0, yf = 0;
  // Not owned: the rectangle must live until the call has returned.
  const ImageRect* srcRoi = nullptr;
  bool bottomUp = false;  // both images addressed from their last row, negative steps
};

// Builds the images, asks for the work size and makes the call, with the overrides applied at the
// end. Shared by good and bad cases, so that they differ only in what a case sets out to change.
PrimStatus ResizeCall(const adapter::Entries& e, Run& run, const ResizeGeo& g, uint32_t interp,
                      size_t workMis, const ResizeOverrides& o = {}) {
  Image<uint8_t> s = MakeImage<uint8_t>(run, Role::Input, g.srcW, g.srcH, 0, 0, g.srcPad);
  // The destination starts 5 bytes past a boundary while the source starts on one, so loads and
  // stores are not aligned together.
  Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.dstW, g.dstH, 0, 0, g.dstPad, 5);
  const ImageRect srcRoi = o.srcRoi ? *o.srcRoi : g.srcRoi;
  int32_t size = 0;
  const PrimStatus ws = e.resizeWorkSize(srcRoi, g.dstRoi, 1, interp, &size);
  // StatusFlagIgnored still comes with a usable size. After any other status the value is not
  // used, so that a bad call also has a valid buffer to point to.
  if ((ws != StatusOk && ws != StatusFlagIgnored) || size < 1) size = 64;
  // Allocated last on purpose of order: builds may ask for different sizes, and the draws for this
  // buffer must not shift the bytes of the source and destination.
  uint8_t* work = run.Buf<uint8_t>(static_cast<size_t>(size), Role::Scratch, workMis);
  if (o.bottomUp) {
    // Moves each origin to its last row and negates the step. The bytes in the buffers stay the
    // same; only the direction of reading and writing changes.
    s = {At(s, 0, g.srcH - 1), -s.stepBytes};
    d = {At(d, 0, g.dstH - 1), -d.stepBytes};
  }
  return e.resize(o.nullSrc ? nullptr : s.origin, {g.srcW, g.srcH}, s.stepBytes, srcRoi,
                  o.nullDst ? nullptr : d.origin, d.stepBytes, g.dstRoi, o.factors ? o.xf : g.xf,
                  o.factors ? o.yf : g.yf, g.xs, g.ys, interp, o.nullBuf ? nullptr : work);
}

void PublicResizeEntries(int b) {
  const adapter::Entries e = adapter::PublicEntries(b);
  const std::string tag = kBuildTags[b];
  for (const ResizeGeo& g : kResizeGeos) {
    for (uint32_t mode : kModes) {
      for (const FlagCase& f : kFlags) {
        // The second start address, 8 bytes past a boundary, is tried only without flags, which
        // limits the number of cases.
        for (size_t mis : {size_t{0}, size_t{8}}) {
          if (mis && f.bits) continue;
          const std::string name = tag + "/Resize_U8/mode" + Str(mode) + f.name + "/" + g.name +
                                   (mis ? "/work+" + Str(int64_t(mis)) : "");
          Run run(name);
          Record(name, run.Finish(ResizeCall(e, run, g, mode | f.bits, mis)));
        }
      }
    }
  }
  // Images addressed from their last row.
  for (int gi : {0, 2, 4, 9}) {
    // A smaller set of modes for the reversed images. The outer numbers are positions in
    // kResizeGeos, and the names come from the entries found there.
    for (uint32_t mode : {1u, 2u, 6u}) {
      for (const FlagCase& f : kFlags) {
        const ResizeGeo& g = kResizeGeos[gi];
        const std::string name =
            tag + "/Resize_U8/mode" + Str(mode) + f.name + "/" + g.name + "/bottomup";
        Run run(name);
        ResizeOverrides o;
        o.bottomUp = true;
        Record(name, run.Finish(ResizeCall(e, run, g, mode | f.bits, 0, o)));
      }
    }
  }

  // Bad arguments, in the order the entry checks them.
  const ResizeGeo& g = kResizeGeos[0];
  // Written with compiler builtins, so the values are exact constants.
  const double inf = __builtin_inf(), nan = __builtin_nan("");
  struct Bad {
    const char* what;
    uint32_t interp;
    ResizeOverrides o;
  };
  // The flags in braces are nullSrc, nullDst and nullBuf, followed by the switch for own factors
  // and the two factors. 1e-310 is positive but so small that its reciprocal is too large for a
  // double, and mode 8 is given an enlargement in x with a reduction in y.
  const Bad kBad[] = {{"nullsrc", 2, {true, false, false}},
                      {"nulldst", 2, {false, true, false}},
                      {"nullbuf", 2, {false, false, true}},
                      {"xfactor0", 2, {false, false, false, true, 0.0, 1}},
                      {"xfactorneg", 2, {false, false, false, true, -2, 1}},
                      {"yfactornan", 2, {false, false, false, true, 1, nan}},
                      {"xfactorinf", 2, {false, false, false, true, inf, 1}},
                      {"mode3", 3, {}},
                      {"mode0", 0, {}},
                      {"mode9", 9, {}},
                      {"twoflags", 2 | InterpFlagEdgeBlendZero | InterpFlagEdgeBlendDst, {}},
                      {"sepzero", 6 | InterpFlagSeparable | InterpFlagEdgeBlendZero, {}},
                      {"supersample-up", 8, {false, false, false, true, 2, 0.5}},
                      {"tiny-factor", 2, {false, false, false, true, 1e-310, 1}}};
  for (const Bad& k : kBad) {
    const std::string name = tag + "/Resize_U8/bad/" + k.what;
    Run run(name);
    Record(name, run.Finish(ResizeCall(e, run, g, k.interp, 0, k.o)));
  }
  struct BadRoi {
    const char* what;
    ImageRect roi;
  };
  // The source is 17 x 9, so x = 17 and y = 9 are the first positions past its right and bottom
  // edges.
  const BadRoi kBadRoi[] = {{"srcroi-w0", {0, 0, 0, 9}},
                            {"srcroi-xneg", {-1, 0, 17, 9}},
                            {"srcroi-outside", {17, 0, 5, 9}},
                            {"srcroi-below", {0, 9, 17, 9}}};
  for (const BadRoi& k : kBadRoi) {
    const std::string name = tag + "/Resize_U8/bad/" + k.what;
    Run run(name);
    ResizeOverrides o;
    // Points into the table, which outlives the call.
    o.srcRoi = &k.roi;
    Record(name, run.Finish(ResizeCall(e, run, g, 2, 0, o)));
  }

  // The size query over modes, flags, channel counts and rectangles.
  struct WsGeo {
    ImageRect src, dst;
  };
  // Includes an output so large that its byte count does not fit 32 bits (60000 x 60000), an empty
  // source and a destination that starts left of the image.
  const WsGeo kWs[] = {{{0, 0, 17, 9}, {0, 0, 31, 40}},      {{3, 4, 40, 30}, {2, 1, 13, 11}},
                       {{0, 0, 1, 1}, {0, 0, 1, 1}},         {{0, 0, 1000, 3}, {0, 0, 4097, 2}},
                       {{0, 0, 5, 5}, {0, 0, 60000, 60000}}, {{0, 0, 0, 5}, {0, 0, 5, 5}},
                       {{0, 0, 5, 5}, {-1, 0, 5, 5}}};
  // Goes beyond the modes of the resize cases: 0, 3, 9 and 17 are there for the status they give.
  const uint32_t kWsModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17};
  // The geometry has no name of its own; its position in kWs is used, so reordering the table
  // would give old names to other inputs.
  int gi = 0;
  for (const WsGeo& w : kWs) {
    for (uint32_t mode : kWsModes) {
      for (const FlagCase& f : kFlags) {
        for (int32_t n : {1, 2, 3, 4}) {
          const std::string name =
              tag + "/ResizeWorkSize/mode" + Str(mode) + f.name + "/geo" + Str(gi) + "/n" + Str(n);
          Run run(name);
          // Starts with random bytes, so the hash shows both a wrong size and a write, or a lack
          // of one, on a refused query.
          int32_t* out = run.Buf<int32_t>(1, Role::Output);
          Record(name, run.Finish(e.resizeWorkSize(w.src, w.dst, n, mode | f.bits, out)));
        }
      }
    }
    ++gi;
  }
  // The name shows the top three bits of the word. The second word sets all three, so its case
  // ends in 7.
  for (uint32_t word : {2u | InterpFlagSeparable | InterpFlagEdgeBlendDst, 2u | 0xE0000000u}) {
    const std::string name = tag + "/ResizeWorkSize/twoflags/" + Str(word >> 29);
    Run run(name);
    int32_t* out = run.Buf<int32_t>(1, Role::Output);
    Record(name, run.Finish(e.resizeWorkSize(kWs[0].src, kWs[0].dst, 1, word, out)));
  }
  {
    const std::string name = tag + "/ResizeWorkSize/null";
    Run run(name);
    // This case has no buffers, so its hash covers only the status.
    Record(name, run.Finish(e.resizeWorkSize(kWs[0].src, kWs[0].dst, 1, 2, nullptr)));
  }
}

// ============================================================================
// The resize driver.
// ============================================================================

struct DriverLayout {
  const char* name;
  // Samples from one pixel to the next, and samples processed. In planar layouts each channel has
  // its own image, and the stride is 0.
  int32_t ps, ch;
  bool planar;
};
// In 3of4 the fourth sample of every pixel exists but is not processed. It is hashed with the rest
// of the image, so a write to it shows.
const DriverLayout kDriverLayouts[] = {{"1ch", 1, 1, false},    {"3ch", 3, 3, false},
                                       {"4ch", 4, 4, false},    {"3of4", 4, 3, false},
                                       {"3planes", 0, 3, true}, {"4planes", 0, 4, true}};
struct DriverGeo {
  const char* name;
  // Source size, size of the whole destination image, then the rectangle in it that is written.
  int32_t sw, sh, dstW, dstH, dx, dy, dw, dh;
  // Source pixels per destination pixel, the inverse of the factors in ResizeGeo, and an offset in
  // source pixels.
  double xr, yr, xo, yo;
};
// In the first entry the offset cancels the start of the rectangle: at destination column 2, 2 * 7
// / 23 + xo = 0, so the rectangle's left edge meets the left edge of the source.
const DriverGeo kDriverGeos[] = {
    {"7x5->23x11@2,1", 7, 5, 27, 14, 2, 1, 23, 11, 7.0 / 23, 5.0 / 11, -2 * 7.0 / 23, -5.0 / 11},
    {"16x12->9x7", 16, 12, 9, 7, 0, 0, 9, 7, 16.0 / 9, 12.0 / 7, 0, 0},
    {"33x6->70x9/shift", 33, 6, 73, 10, 1, 0, 70, 9, 33.0 / 70, 6.0 / 9, 0.3, -0.6},
    {"5x9->5x9/quarter", 5, 9, 7, 9, 2, 0, 5, 9, 1.0, 1.0, 0.25, -0.25},
};

// T must be the type that sample names. The pair is given twice because the driver takes the type
// as a run-time code, while the buffers need it at compile time.
template <class T>
void DriverCase(int b, Elem sample, const DriverLayout& L, const DriverGeo& g, int32_t mode,
                bool bottomUp = false) {
  const std::string name = std::string(kBuildTags[b]) + "/ResizeDriver/mode" + Str(mode) + "/" +
                           ElemName(sample) + "/" + L.name + "/" + g.name +
                           (bottomUp ? "/bottomup" : "");
  Run run(name);
  const int32_t planes = L.planar ? L.ch : 1;
  // Samples per pixel in memory, which sizes the rows. A plane holds one, and 3of4 holds four
  // although only three are processed.
  const int32_t spp = L.planar ? 1 : L.ps;  // samples per pixel in memory
  const void* srcPlanes[4];
  void* dstPlanes[4];
  int32_t srcStep = 0, dstStep = 0;
  // A source and a destination image for every plane, drawn alternately from the generator;
  // interleaved layouts go through the loop once.
  for (int32_t p = 0; p < planes; ++p) {
    Image<T> s = MakeImage<T>(run, Role::Input, g.sw * spp, g.sh, 0, 0, 3);
    Image<T> d = MakeImage<T>(run, Role::Output, g.dstW * spp, g.dstH, 0, 0, 2);
    if (bottomUp) {
      s = {At(s, 0, g.sh - 1), -s.stepBytes};
      d = {At(d, 0, g.dstH - 1), -d.stepBytes};
    }
    srcPlanes[p] = s.origin, dstPlanes[p] = d.origin;
    // The planes have equal dimensions and so equal steps, which lets the driver take a single
    // step for all of them; the last one stored stands for each.
    srcStep = s.stepBytes, dstStep = d.stepBytes;
  }
  int32_t size = 0;
  const adapter::Entries e = adapter::PublicEntries(b);
  // Asks the public entry for the driver's work size, with the channel count rather than the
  // stride. The check does not stop the case, so name is printed and the run goes on.
  EXPECT_EQ(e.resizeWorkSize({0, 0, g.sw, g.sh}, {0, 0, g.dw, g.dh}, L.ch, uint32_t(mode), &size),
            StatusOk)
      << name;
  // Taken after the images, so a build that asks for another size still sees the same source.
  void* work = run.Buf<uint8_t>(static_cast<size_t>(size), Role::Scratch);
  adapter::DriverCall c{};
  // Planar calls pass the array of plane pointers itself. It lives on this stack frame, which
  // lasts until the driver has returned.
  c.src = L.planar ? static_cast<const void*>(srcPlanes) : srcPlanes[0];
  c.srcSize = {g.sw, g.sh};
  c.srcStep = srcStep;
  c.dst = L.planar ? static_cast<void*>(dstPlanes) : dstPlanes[0];
  c.dstStep = dstStep;
  c.dstX = g.dx, c.dstY = g.dy, c.dstWidth = g.dw, c.dstHeight = g.dh;
  c.xRatio = g.xr, c.yRatio = g.yr, c.xOffset = g.xo, c.yOffset = g.yo;
  // Mode 8 needs the reciprocal of the source area behind one output pixel. For 16x12->9x7 that is
  // 1 / (16/9 * 12/7) = 0.328125; the other modes get 0.
  c.norm = mode == 8 ? 1.0 / (g.xr * g.yr) : 0.0;
  c.mode = mode;
  c.buffer = work;
  c.pixelStride = L.ps, c.channels = L.ch;
  c.sample = sample;
  c.planar = L.planar;
  Record(name, run.Finish(adapter::Driver(b, c)));
}

void DriverCases(int b) {
  // Every mode meets every layout and geometry in four sample types. F64 is left out, as the
  // adapter has no code for it.
  for (uint32_t mode : kModes)
    for (const DriverLayout& L : kDriverLayouts)
      for (const DriverGeo& g : kDriverGeos) {
        DriverCase<uint8_t>(b, Elem::U8, L, g, int32_t(mode));
        DriverCase<uint16_t>(b, Elem::U16, L, g, int32_t(mode));
        DriverCase<float>(b, Elem::F32, L, g, int32_t(mode));
        DriverCase<int16_t>(b, Elem::S16, L, g, int32_t(mode));
      }
  // Images addressed from their last row.
  for (uint32_t mode : kModes)
    for (int li : {0, 3, 4})
      for (int gi : {0, 2}) {
        // The layout indices pick 1ch, 3of4 and 3planes, and the geometry indices the first and
        // third entries, so both tables must keep their order.
        DriverCase<uint8_t>(b, Elem::U8, kDriverLayouts[li], kDriverGeos[gi], int32_t(mode), true);
        DriverCase<float>(b, Elem::F32, kDriverLayouts[li], kDriverGeos[gi], int32_t(mode), true);
        DriverCase<uint16_t>(b, Elem::U16, kDriverLayouts[li], kDriverGeos[gi], int32_t(mode),
                             true);
      }
}

// ============================================================================
// Kernel table slots called directly, with synthetic tables.
// ============================================================================

struct KernelGeo {
  // Destination size in pixels. The source size follows from it in each case.
  int32_t w, h;
};
const KernelGeo kKernelGeos[] = {{1, 1}, {9, 4}, {37, 6}};

// Non-decreasing tap positions in [lo, hi]: steps of 0 to 3, so the rings
// keep, advance and jump.
std::vector<int32_t> Taps(Rng& r, int32_t n, int32_t lo, int32_t hi) {
  // The first tap falls on one of the first three positions, or on fewer if the range is shorter.
  // The range must not be empty, since its length is the divisor.
  std::vector<int32_t> t(static_cast<size_t>(n));
  int32_t v = lo + static_cast<int32_t>(r.U32() % uint32_t(hi - lo + 1 > 3 ? 3 : hi - lo + 1));
  for (int32_t i = 0; i < n; ++i) {
    t[size_t(i)] = v;
    const uint32_t k = r.U32() % 8;
    // Of eight equally likely draws three repeat the position, three move by 1, one by 2 and one
    // by 3. A repeat lets a kernel keep its ring rows, a step of 1 lets it reuse one, and a jump
    // makes it fill them anew.
    v += k < 3 ? 0 : k < 6 ? 1 : k < 7 ? 2 : 3;
    // Once the end is reached, all later taps repeat it, so the caller's bound holds for the whole
    // list.
    if (v > hi) v = hi;
  }
  return t;
}

template <class T>
void NearestCase(int b, Elem e, int layout, int32_t ps, const KernelGeo& g) {
  const ResizeNearestCopyFn fn = adapter::NearestKernel(b, e, layout);
  // An empty slot gives no case. If a kernel disappears from a table, its recorded names are
  // reported as no longer produced; a new one appears as a case without a hash.
  if (!fn) return;
  const std::string name = std::string(kBuildTags[b]) + "/NearestCopy/" + ElemName(e) + "/" +
                           (layout == 1   ? "1ch"
                            : layout == 4 ? "4ch"
                                          : "3ch-ps" + Str(ps)) +
                           "/" + Dims(g.w, g.h);
  Run run(name);
  // Samples per pixel in memory. The three-sample layout runs with stride 3 and with stride 4.
  const int32_t spp = layout == 1 ? 1 : layout == 4 ? 4 : ps;
  const int32_t sw = 2 * g.w + 3, sh = 2 * g.h + 2;
  Image<T> s = MakeImage<T>(run, Role::Input, sw * spp, sh, 0, 0, 1);
  // One pixel of margin on each side and one row above and below, all hashed, so a store past a
  // row end shows.
  Image<T> d = MakeImage<T>(run, Role::Output, g.w * spp, g.h, spp, 1, 2);
  int32_t* rowOfs = run.Buf<int32_t>(size_t(g.h), Role::Input);
  int32_t* colOfs = run.Buf<int32_t>(size_t(g.w), Role::Input);
  const int32_t srcStep = s.stepBytes / int32_t(sizeof(T));
  // Offsets are in samples from the source origin and may go back and forth, unlike those for the
  // interpolating kernels, which need sorted taps.
  for (int32_t y = 0; y < g.h; ++y) rowOfs[y] = run.rng.Range(0, sh - 1) * srcStep;
  // Offsets point at the first sample of a pixel: source column 5 with stride 4 is sample 20.
  for (int32_t x = 0; x < g.w; ++x) colOfs[x] = run.rng.Range(0, sw - 1) * (layout == 1 ? 1 : spp);
  // The call has no source step, since the row offsets already contain it.
  fn(s.origin, d.origin, d.stepBytes / int32_t(sizeof(T)), g.w, g.h, rowOfs, colOfs,
     layout == 1 ? 1 : ps);
  Record(name, run.Finish(0));
}

// Ring element of the interpolating kernels: int16 for 8-bit linear, double
// for f64, f32 otherwise.
template <class T>
using RingOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

template <class T>
void LinearCase(int b, Elem e, int32_t ps, int32_t ch, const KernelGeo& g, int stepSign) {
  const bool one = ch == 1;
  const ResizeLinearInteriorFn fn = adapter::LinearKernel(b, e, one);
  if (!fn) return;
  const std::string name = std::string(kBuildTags[b]) + "/LinearInterior/" + ElemName(e) + "/ps" +
                           Str(ps) + "ch" + Str(ch) + "/" + Dims(g.w, g.h) +
                           (stepSign < 0 ? "/bottomup" : "");
  Run run(name);
  // The 8-bit linear kernels work in integers, with their own ring and weight types. The flag
  // chooses the types here and the weight tables below.
  constexpr bool kU8 = std::is_same_v<T, uint8_t>;
  using R = std::conditional_t<kU8, int16_t, RingOf<T>>;
  const int32_t spp = one ? 1 : ps;
  // Taps go up to sw - 2 and sh - 2, so the second sample and the second row of the last tap still
  // lie in the image.
  const int32_t sw = 2 * g.w + 3, sh = 2 * g.h + 3;
  Image<T> s = MakeImage<T>(run, Role::Input, sw * spp, sh, 0, 0, 2);
  Image<T> d = MakeImage<T>(run, Role::Output, g.w * spp, g.h, spp, 1, 3);
  int32_t srcStep = s.stepBytes / int32_t(sizeof(T));
  const T* src = s.origin;
  if (stepSign < 0) {
    // Rows are now counted upwards from the last one in memory. With a negative step the offset of
    // tap r is -r steps, and the next row lies one step further up.
    src = At(s, 0, sh - 1);
    srcStep = -srcStep;
  }
  int32_t* rowOfs = run.Buf<int32_t>(size_t(g.h), Role::Input);
  int32_t* colOfs = run.Buf<int32_t>(size_t(g.w), Role::Input);
  const std::vector<int32_t> rows = Taps(run.rng, g.h, 0, sh - 2);
  const std::vector<int32_t> cols = Taps(run.rng, g.w, 0, sw - 2);
  // Uses the signed step, so this line must follow the sign change above.
  for (int32_t y = 0; y < g.h; ++y) rowOfs[y] = rows[size_t(y)] * srcStep;
  for (int32_t x = 0; x < g.w; ++x) colOfs[x] = cols[size_t(x)] * spp;
  void* xW;
  void* yW;
  if constexpr (kU8) {
    int16_t* xq = run.Buf<int16_t>(size_t(2 * g.w), Role::Input);
    uint16_t* yq = run.Buf<uint16_t>(size_t(g.h), Role::Input);
    for (int32_t x = 0; x < g.w; ++x) {
      // Weights are in units of 1/16384. Columns 0, 10, 20 get exactly 0 and columns 5, 15, 25
      // exactly 16384, so both ends occur in every row long enough; the others are random.
      const int32_t q = x % 5 == 0 ? (x % 10 ? 16384 : 0) : run.rng.Range(0, 16384);
      // The pair adds up to 16384: q = 4096 is stored as 12288 and 4096. The full weight 16384
      // still fits int16_t.
      xq[2 * x] = int16_t(16384 - q), xq[2 * x + 1] = int16_t(q);
    }
    // Every third row has weight 0 and so depends on its first source row alone. Only the second
    // weight is stored for a row.
    for (int32_t y = 0; y < g.h; ++y) yq[y] = uint16_t(y % 3 == 0 ? 0 : run.rng.Range(0, 16384));
    xW = xq, yW = yq;
  } else {
    // Here one fraction per tap is enough. The exact 1 is set by hand, because UnitFraction stays
    // below it.
    R* xf = run.Buf<R>(size_t(g.w), Role::Input);
    R* yf = run.Buf<R>(size_t(g.h), Role::Input);
    for (int32_t x = 0; x < g.w; ++x)
      xf[x] = x % 5 == 0 ? R(x % 10 ? 1 : 0) : UnitFraction<R>(run.rng);
    for (int32_t y = 0; y < g.h; ++y) yf[y] = y % 3 == 0 ? R(0) : UnitFraction<R>(run.rng);
    xW = xf, yW = yf;
  }
  // The ring holds only the processed channels: stride 4 with 3 channels takes 3 values a pixel,
  // not 4.
  const size_t ringLen = size_t(g.w) * size_t(one ? 1 : ch);
  // Elements of a braced list are evaluated from left to right, so the first ring row is drawn
  // before the second in every compiler.
  void* ring[2] = {run.Buf<R>(ringLen, Role::Scratch), run.Buf<R>(ringLen, Role::Scratch)};
  // One-channel kernels are given 0 for stride and channels, which marks the values as unused.
  adapter::LinearInterior(fn, src, d.origin, srcStep, d.stepBytes / int32_t(sizeof(T)), g.w, g.h,
                          rowOfs, colOfs, yW, xW, ring, one ? 0 : ps, one ? 0 : ch);
  Record(name, run.Finish(0));
}

template <class T>
void CubicCase(int b, Elem e, int32_t ps, int32_t ch, const KernelGeo& g) {
  const bool one = ch == 1;
  const ResizeCubicInteriorFn fn = adapter::CubicKernel(b, e, one);
  if (!fn) return;
  const std::string name = std::string(kBuildTags[b]) + "/CubicInterior/" + ElemName(e) + "/ps" +
                           Str(ps) + "ch" + Str(ch) + "/" + Dims(g.w, g.h);
  Run run(name);
  using R = RingOf<T>;
  const int32_t spp = one ? 1 : ps;
  // Two columns and rows more than the linear case, because each tap also reads one sample before
  // and two after it.
  const int32_t sw = 2 * g.w + 5, sh = 2 * g.h + 5;
  Image<T> s = MakeImage<T>(run, Role::Input, sw * spp, sh, 0, 0, 2);
  Image<T> d = MakeImage<T>(run, Role::Output, g.w * spp, g.h, spp, 1, 3);
  const int32_t srcStep = s.stepBytes / int32_t(sizeof(T));
  int32_t* rowOfs = run.Buf<int32_t>(size_t(g.h), Role::Input);
  int32_t* colOfs = run.Buf<int32_t>(size_t(g.w), Role::Input);
  // With taps from 1 to sh - 3, the rows from tap - 1 to tap + 2 lie between 0 and sh - 1. The
  // same holds for the columns.
  const std::vector<int32_t> rows = Taps(run.rng, g.h, 1, sh - 3);
  const std::vector<int32_t> cols = Taps(run.rng, g.w, 1, sw - 3);
  for (int32_t y = 0; y < g.h; ++y) rowOfs[y] = rows[size_t(y)] * srcStep;
  for (int32_t x = 0; x < g.w; ++x) colOfs[x] = cols[size_t(x)] * spp;
  // Four weights per tap, some beyond [0, 1] as cubic weights are, so the
  // integer stores saturate now and then.
  R* xW = run.Buf<R>(size_t(4 * g.w), Role::Input);
  R* yW = run.Buf<R>(size_t(4 * g.h), Role::Input);
  // Column weights are drawn before row weights; this order belongs to the recorded inputs.
  for (int32_t i = 0; i < 4 * g.w; ++i) xW[i] = CubicWeight<R>(run.rng);
  for (int32_t i = 0; i < 4 * g.h; ++i) yW[i] = CubicWeight<R>(run.rng);
  // For one channel ch is 1, so the product serves both shapes.
  const size_t ringLen = size_t(g.w) * size_t(ch);
  void* ring[4];
  for (auto& r : ring) r = run.Buf<R>(ringLen, Role::Scratch);
  adapter::CubicInterior(fn, s.origin, d.origin, srcStep, d.stepBytes / int32_t(sizeof(T)), g.w,
                         g.h, rowOfs, colOfs, yW, xW, ring, one ? 0 : ps, one ? 0 : ch);
  Record(name, run.Finish(0));
}

void TableCases(int b) {
  // Empty table slots are passed over inside the cases, so every combination can be asked for here
  // without a list of what each build has.
  for (const KernelGeo& g : kKernelGeos) {
    for (int layout : {1, 3, 4}) {
      // Only the three-sample kernels take a stride, so only they run twice, with stride 3 and 4.
      // The others use their sample count.
      for (int32_t ps : layout == 3 ? std::vector<int32_t>{3, 4} : std::vector<int32_t>{layout}) {
        NearestCase<uint8_t>(b, Elem::U8, layout, ps, g);
        NearestCase<uint16_t>(b, Elem::U16, layout, ps, g);
        NearestCase<float>(b, Elem::F32, layout, ps, g);
        NearestCase<int16_t>(b, Elem::S16, layout, ps, g);
        NearestCase<double>(b, Elem::F64, layout, ps, g);
      }
    }
    // Pairs of stride and channels; {4, 3} is three channels of a four-sample pixel.
    const std::pair<int32_t, int32_t> kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};
    for (const auto& [ps, ch] : kLayouts) {
      // Runs the linear kernels with rows in both directions. The cubic cases below use the
      // forward direction only.
      for (int sign : {1, -1}) {
        LinearCase<uint8_t>(b, Elem::U8, ps, ch, g, sign);
        LinearCase<uint16_t>(b, Elem::U16, ps, ch, g, sign);
        LinearCase<float>(b, Elem::F32, ps, ch, g, sign);
        LinearCase<int16_t>(b, Elem::S16, ps, ch, g, sign);
        LinearCase<double>(b, Elem::F64, ps, ch, g, sign);
      }
      CubicCase<uint8_t>(b, Elem::U8, ps, ch, g);
      CubicCase<uint16_t>(b, Elem::U16, ps, ch, g);
      CubicCase<float>(b, Elem::F32, ps, ch, g);
      CubicCase<int16_t>(b, Elem::S16, ps, ch, g);
      CubicCase<double>(b, Elem::F64, ps, ch, g);
    }
  }
}

// ---- the row and column passes the interiors are built from ----

enum class WeightKind { Q14Pair, Fraction, Cubic };

template <class W>
void FillWeights(Rng& r, W* w, int32_t count, WeightKind kind) {
  // The buffer must have room for 2, 1 or 4 values per tap, according to the kind. Callers size it
  // by the same rule.
  for (int32_t i = 0; i < count; ++i) {
    if (kind == WeightKind::Q14Pair) {
      // The same pattern as in LinearCase: taps 0 and 10 get weight 0, tap 5 the full 16384, the
      // rest random values.
      const int32_t q = i % 5 == 0 ? (i % 10 ? 16384 : 0) : r.Range(0, 16384);
      w[2 * i] = W(16384 - q), w[2 * i + 1] = W(q);
    } else if (kind == WeightKind::Fraction) {
      w[i] = i % 5 == 0 ? W(i % 10 ? 1 : 0) : UnitFraction<W>(r);
    } else {
      // Keeps the four weights of a tap next to each other, as the kernels read them.
      for (int k = 0; k < 4; ++k) w[4 * i + k] = CubicWeight<W>(r);
    }
  }
}

// Ring values as the row passes leave them, a little beyond the sample
// range so that the column passes' stores saturate now and then.
template <class T, class R>
void FillRing(Rng& r, R* ring, size_t n, bool q14Ring) {
  // The random ranges go past those of the sample type on both sides: -30 to almost 290 for 8
  // bits, for instance. For 8-bit linear rings the values run from 0 to 255 * 64 = 16320, where
  // sample 200 would stand as 12800.
  for (size_t i = 0; i < n; ++i) {
    if (q14Ring)
      ring[i] = R(r.Range(0, 255 * 64));
    else if constexpr (std::is_same_v<T, uint8_t>)
      ring[i] = R(r.Range(-30, 289)) + UnitFraction<R>(r);
    else if constexpr (std::is_same_v<T, uint16_t>)
      ring[i] = R(r.Range(-500, 66000)) + UnitFraction<R>(r);
    else if constexpr (std::is_same_v<T, int16_t>)
      ring[i] = R(r.Range(-33000, 33000)) + UnitFraction<R>(r);
    else
      FillTyped(r, ring + i, 1);
  }
}

// Short rows that do not fill a vector, one of exactly 16 pixels, and one with a rest.
const int32_t kPassWidths[] = {1, 5, 16, 37};

// One source row through a row pass: ps samples a source pixel, n ring
// values a pixel, taps 2 (linear) or 4 (cubic).
template <class T, class W, class R, class Fn, class Call>
void RowPassMember(int b, const char* member, const Five<Fn>& fns, int32_t ps, int32_t n,
                   int32_t taps, WeightKind kind, Call call) {
  // Members that a build lacks are null and produce no case.
  if (!fns[size_t(b)]) return;
  for (int32_t width : kPassWidths) {
    const std::string name =
        std::string(kBuildTags[b]) + "/" + member + "/w" + Str(width) + "/ps" + Str(ps);
    Run run(name);
    // Width 5 with 4 taps gives 16 source pixels. The highest tap allowed is 13, whose last sample
    // 13 + 2 = 15 is the last of the row. With 2 taps there are 14 pixels, and the highest tap 12
    // also reads 13.
    const int32_t srcW = 2 * width + taps + 2;
    // Begins one element past a 64-byte boundary, so a kernel that used aligned loads on the
    // source would fail.
    T* src = run.Buf<T>(size_t(srcW * ps), Role::Input, 1);
    int32_t* colOfs = run.Buf<int32_t>(size_t(width), Role::Input);
    const std::vector<int32_t> cols =
        Taps(run.rng, width, taps == 4 ? 1 : 0, srcW - (taps == 4 ? 3 : 2));
    for (int32_t x = 0; x < width; ++x) colOfs[x] = cols[size_t(x)] * ps;
    // One value a column for a fraction, a pair for Q14 and four for cubic, matching FillWeights.
    W* xW = run.Buf<W>(size_t((kind == WeightKind::Fraction  ? 1
                               : kind == WeightKind::Q14Pair ? 2
                                                             : 4) *
                              width),
                       Role::Input);
    FillWeights(run.rng, xW, width, kind);
    // Holds n values a pixel with nothing between pixels, even if the source has an unused fourth
    // sample.
    R* out = run.Buf<R>(size_t(width * n), Role::Output);
    // The lambda reorders or drops arguments, because some passes take a stride and others have it
    // built in.
    call(fns[size_t(b)], src, width, ps, colOfs, xW, out);
    Record(name, run.Finish(0));
  }
}

// Ring rows through a column pass into one destination row; count is in
// samples, or in pixels for the three-of-four passes.
template <class T, class R, class Fn, class Call>
void ColumnPassMember(int b, const char* member, const Five<Fn>& fns, int32_t taps,
                      bool threeOfFour, bool q14Ring, Call call) {
  // Members missing from a build have a null entry and are passed over.
  if (!fns[size_t(b)]) return;
  for (int32_t count : {1, 7, 16, 45}) {
    const std::string name = std::string(kBuildTags[b]) + "/" + member + "/n" + Str(count);
    Run run(name);
    // For three-of-four passes the ring is packed, with 3 values a pixel, while the destination
    // has 4 samples a pixel. The fourth keeps its random content and is hashed, so a write to it
    // shows.
    const size_t ringLen = size_t(threeOfFour ? 3 * count : count);
    // Entries past the number of taps stay null; the lambdas for two taps do not read them.
    const R* q[4] = {};
    for (int32_t k = 0; k < taps; ++k) {
      // Row k starts k elements past a boundary, so the ring rows of one call have different
      // alignments.
      R* ring = run.Buf<R>(ringLen, Role::Input, size_t(k));
      FillRing<T, R>(run.rng, ring, ringLen, q14Ring);
      q[k] = ring;
    }
    // Also off alignment, by 3 elements, and so by a different number of bytes for each sample
    // type.
    T* dst = run.Buf<T>(size_t(threeOfFour ? 4 * count : count), Role::Output, 3);
    using Wt = std::conditional_t<std::is_same_v<R, double>, double, float>;
    // Room for four weights in every case. Two-tap passes fill and use only the first one; the
    // rest hold arbitrary finite values.
    Wt* wy = run.Buf<Wt>(4, Role::Input);
    if (taps == 4)
      FillWeights(run.rng, wy, 1, WeightKind::Cubic);
    else
      wy[0] = UnitFraction<Wt>(run.rng);
    // Drawn for every pass, although only the 8-bit linear ones use it. This keeps one sequence of
    // draws for all members.
    const uint32_t wq = uint32_t(run.rng.Range(0, 16384));
    call(fns[size_t(b)], dst, count, wy, wq, q);
    Record(name, run.Finish(0));
  }
}

void PassCases(int b) {
  using WK = WeightKind;
  // Linear row passes.
  auto linRow = [](auto f, auto src, int32_t w, int32_t, auto colOfs, auto xW, auto out) {
    // For passes with a fixed number of samples per pixel; the stride is dropped. The cubic row
    // passes have the same argument order, so they share both lambdas.
    f(src, w, colOfs, xW, out);
  };
  auto linRow3 = [](auto f, auto src, int32_t w, int32_t ps, auto colOfs, auto xW, auto out) {
    // For three-channel passes, which take the stride because their pixels may be 3 or 4 samples
    // apart.
    f(src, w, ps, colOfs, xW, out);
  };
  // After the member list come the stride, the ring values a pixel, the number of taps and the
  // kind of weights. These must agree with the kernel, as they size its buffers.
  RowPassMember<uint8_t, int16_t, int16_t>(
      b, "LinearRowPass_U8_1ch", ALL5(ResizeLinearRowPass_U8_1ch), 1, 1, 2, WK::Q14Pair, linRow);
  RowPassMember<uint8_t, int16_t, int16_t>(
      b, "LinearRowPass_U8_4ch", ALL5(ResizeLinearRowPass_U8_4ch), 4, 4, 2, WK::Q14Pair, linRow);
  // Three channels are read from packed pixels and from pixels with a fourth, unused sample. The
  // stride is part of the case name.
  for (int32_t ps : {3, 4}) {
    RowPassMember<uint8_t, int16_t, int16_t>(b, "LinearRowPass_U8_3ch",
                                             ALL5(ResizeLinearRowPass_U8_3ch), ps, 3, 2,
                                             WK::Q14Pair, linRow3);
    RowPassMember<uint16_t, float, float>(b, "LinearRowPass_U16_3ch",
                                          ALL5(ResizeLinearRowPass_U16_3ch), ps, 3, 2, WK::Fraction,
                                          linRow3);
    RowPassMember<int16_t, float, float>(b, "LinearRowPass_S16_3ch",
                                         ALL5(ResizeLinearRowPass_S16_3ch), ps, 3, 2, WK::Fraction,
                                         linRow3);
    RowPassMember<float, float, float>(b, "LinearRowPass_F32_3ch",
                                       ALL5(ResizeLinearRowPass_F32_3ch), ps, 3, 2, WK::Fraction,
                                       linRow3);
    RowPassMember<double, double, double>(b, "LinearRowPass_F64_3ch",
                                          ALL5(ResizeLinearRowPass_F64_3ch), ps, 3, 2, WK::Fraction,
                                          linRow3);
    RowPassMember<uint8_t, float, float>(b, "CubicRowPass_U8_3ch", ALL5(ResizeCubicRowPass_U8_3ch),
                                         ps, 3, 4, WK::Cubic, linRow3);
    RowPassMember<uint16_t, float, float>(
        b, "CubicRowPass_U16_3ch", ALL5(ResizeCubicRowPass_U16_3ch), ps, 3, 4, WK::Cubic, linRow3);
    RowPassMember<int16_t, float, float>(
        b, "CubicRowPass_S16_3ch", ALL5(ResizeCubicRowPass_S16_3ch), ps, 3, 4, WK::Cubic, linRow3);
    RowPassMember<float, float, float>(b, "CubicRowPass_F32_3ch", ALL5(ResizeCubicRowPass_F32_3ch),
                                       ps, 3, 4, WK::Cubic, linRow3);
    RowPassMember<double, double, double>(
        b, "CubicRowPass_F64_3ch", ALL5(ResizeCubicRowPass_F64_3ch), ps, 3, 4, WK::Cubic, linRow3);
  }
  RowPassMember<uint16_t, float, float>(
      b, "LinearRowPass_U16_1ch", ALL5(ResizeLinearRowPass_U16_1ch), 1, 1, 2, WK::Fraction, linRow);
  RowPassMember<int16_t, float, float>(
      b, "LinearRowPass_S16_1ch", ALL5(ResizeLinearRowPass_S16_1ch), 1, 1, 2, WK::Fraction, linRow);
  RowPassMember<uint16_t, float, float>(
      b, "LinearRowPass_U16_4ch", ALL5(ResizeLinearRowPass_U16_4ch), 4, 4, 2, WK::Fraction, linRow);
  RowPassMember<int16_t, float, float>(
      b, "LinearRowPass_S16_4ch", ALL5(ResizeLinearRowPass_S16_4ch), 4, 4, 2, WK::Fraction, linRow);
  RowPassMember<float, float, float>(b, "LinearRowPass_F32_1ch", ALL5(ResizeLinearRowPass_F32_1ch),
                                     1, 1, 2, WK::Fraction, linRow);
  RowPassMember<float, float, float>(b, "LinearRowPass_F32_4ch", ALL5(ResizeLinearRowPass_F32_4ch),
                                     4, 4, 2, WK::Fraction, linRow);
  RowPassMember<double, double, double>(
      b, "LinearRowPass_F64_1ch", ALL5(ResizeLinearRowPass_F64_1ch), 1, 1, 2, WK::Fraction, linRow);
  RowPassMember<double, double, double>(
      b, "LinearRowPass_F64_4ch", ALL5(ResizeLinearRowPass_F64_4ch), 4, 4, 2, WK::Fraction, linRow);
  // Cubic row passes.
  RowPassMember<uint8_t, float, float>(b, "CubicRowPass_U8_1ch", ALL5(ResizeCubicRowPass_U8_1ch), 1,
                                       1, 4, WK::Cubic, linRow);
  RowPassMember<uint8_t, float, float>(b, "CubicRowPass_U8_4ch", ALL5(ResizeCubicRowPass_U8_4ch), 4,
                                       4, 4, WK::Cubic, linRow);
  RowPassMember<uint16_t, float, float>(b, "CubicRowPass_U16_1ch", ALL5(ResizeCubicRowPass_U16_1ch),
                                        1, 1, 4, WK::Cubic, linRow);
  RowPassMember<uint16_t, float, float>(b, "CubicRowPass_U16_4ch", ALL5(ResizeCubicRowPass_U16_4ch),
                                        4, 4, 4, WK::Cubic, linRow);
  RowPassMember<int16_t, float, float>(b, "CubicRowPass_S16_1ch", ALL5(ResizeCubicRowPass_S16_1ch),
                                       1, 1, 4, WK::Cubic, linRow);
  RowPassMember<int16_t, float, float>(b, "CubicRowPass_S16_4ch", ALL5(ResizeCubicRowPass_S16_4ch),
                                       4, 4, 4, WK::Cubic, linRow);
  RowPassMember<float, float, float>(b, "CubicRowPass_F32_1ch", ALL5(ResizeCubicRowPass_F32_1ch), 1,
                                     1, 4, WK::Cubic, linRow);
  RowPassMember<float, float, float>(b, "CubicRowPass_F32_4ch", ALL5(ResizeCubicRowPass_F32_4ch), 4,
                                     4, 4, WK::Cubic, linRow);
  RowPassMember<double, double, double>(b, "CubicRowPass_F64_1ch", ALL5(ResizeCubicRowPass_F64_1ch),
                                        1, 1, 4, WK::Cubic, linRow);
  RowPassMember<double, double, double>(b, "CubicRowPass_F64_4ch", ALL5(ResizeCubicRowPass_F64_4ch),
                                        4, 4, 4, WK::Cubic, linRow);

  // Linear column passes: the 8-bit ones take a Q14 row weight and rows of
  // 64 x the sample, the others a fraction.
  auto linColQ = [](auto f, auto dst, int32_t count, auto, uint32_t wq, auto q) {
    // Passes the integer row weight and leaves the fractional one unused; these kernels take the
    // count as unsigned.
    f(dst, uint32_t(count), wq, q[0], q[1]);
  };
  auto linCol = [](auto f, auto dst, int32_t count, auto wy, uint32_t, auto q) {
    // The opposite choice: the first fraction is used and the integer weight dropped.
    f(dst, count, wy[0], q[0], q[1]);
  };
  // After the member list come the taps, the three-of-four flag and the flag for rings of 64 times
  // the sample. Only the two 8-bit linear passes set the last one.
  ColumnPassMember<uint8_t, int16_t>(b, "LinearColumnPass_U8", ALL5(ResizeLinearColumnPass_U8), 2,
                                     false, true, linColQ);
  ColumnPassMember<uint8_t, int16_t>(b, "LinearColumnPass_U8_3of4ch",
                                     ALL5(ResizeLinearColumnPass_U8_3of4ch), 2, true, true,
                                     linColQ);
  ColumnPassMember<uint16_t, float>(b, "LinearColumnPass_U16", ALL5(ResizeLinearColumnPass_U16), 2,
                                    false, false, linCol);
  ColumnPassMember<int16_t, float>(b, "LinearColumnPass_S16", ALL5(ResizeLinearColumnPass_S16), 2,
                                   false, false, linCol);
  ColumnPassMember<uint16_t, float>(b, "LinearColumnPass_U16_3of4ch",
                                    ALL5(ResizeLinearColumnPass_U16_3of4ch), 2, true, false,
                                    linCol);
  ColumnPassMember<int16_t, float>(b, "LinearColumnPass_S16_3of4ch",
                                   ALL5(ResizeLinearColumnPass_S16_3of4ch), 2, true, false, linCol);
  ColumnPassMember<float, float>(b, "LinearColumnPass_F32", ALL5(ResizeLinearColumnPass_F32), 2,
                                 false, false, linCol);
  ColumnPassMember<float, float>(b, "LinearColumnPass_F32_3of4ch",
                                 ALL5(ResizeLinearColumnPass_F32_3of4ch), 2, true, false, linCol);
  ColumnPassMember<double, double>(b, "LinearColumnPass_F64", ALL5(ResizeLinearColumnPass_F64), 2,
                                   false, false, linCol);
  ColumnPassMember<double, double>(b, "LinearColumnPass_F64_3of4ch",
                                   ALL5(ResizeLinearColumnPass_F64_3of4ch), 2, true, false, linCol);
  // Cubic column passes: four row weights, four ring rows.
  auto cubCol = [](auto f, auto dst, int32_t count, auto wy, uint32_t, auto q) {
    // Passes all four ring rows in order, with their weights as a pointer.
    f(dst, count, wy, q[0], q[1], q[2], q[3]);
  };
  // The 8-bit cubic passes use float rings, unlike the linear ones, so the last flag is false
  // here.
  ColumnPassMember<uint8_t, float>(b, "CubicColumnPass_U8", ALL5(ResizeCubicColumnPass_U8), 4,
                                   false, false, cubCol);
  ColumnPassMember<uint8_t, float>(b, "CubicColumnPass_U8_3of4ch",
                                   ALL5(ResizeCubicColumnPass_U8_3of4ch), 4, true, false, cubCol);
  ColumnPassMember<uint16_t, float>(b, "CubicColumnPass_U16", ALL5(ResizeCubicColumnPass_U16), 4,
                                    false, false, cubCol);
  ColumnPassMember<uint16_t, float>(b, "CubicColumnPass_U16_3of4ch",
                                    ALL5(ResizeCubicColumnPass_U16_3of4ch), 4, true, false, cubCol);
  ColumnPassMember<int16_t, float>(b, "CubicColumnPass_S16", ALL5(ResizeCubicColumnPass_S16), 4,
                                   false, false, cubCol);
  ColumnPassMember<int16_t, float>(b, "CubicColumnPass_S16_3of4ch",
                                   ALL5(ResizeCubicColumnPass_S16_3of4ch), 4, true, false, cubCol);
  ColumnPassMember<float, float>(b, "CubicColumnPass_F32", ALL5(ResizeCubicColumnPass_F32), 4,
                                 false, false, cubCol);
  ColumnPassMember<float, float>(b, "CubicColumnPass_F32_3of4ch",
                                 ALL5(ResizeCubicColumnPass_F32_3of4ch), 4, true, false, cubCol);
  ColumnPassMember<double, double>(b, "CubicColumnPass_F64", ALL5(ResizeCubicColumnPass_F64), 4,
                                   false, false, cubCol);
  ColumnPassMember<double, double>(b, "CubicColumnPass_F64_3of4ch",
                                   ALL5(ResizeCubicColumnPass_F64_3of4ch), 4, true, false, cubCol);
}

// ============================================================================
// Border passes, weight generators and edge blends.
// ============================================================================

// One axis as the driver maps it: first taps, fractions and the border
// counts of the linear and cubic levels (lo[k]: c < k, hi[k]: c >= size-1-k).
struct AxisTables {
  // Position of the first tap, already multiplied to a sample offset. It may be negative or point
  // at the last sample, which is what the border passes are there to handle.
  std::vector<int32_t> ofs;
  std::vector<double> frac;
  int32_t lo[2] = {0, 0}, hi[2] = {0, 0};
};
// Maps pixel centres: c is the source position of output j. With 5 source and 13 output columns, j
// = 0 gives 0.5 * 5 / 13 - 0.5 = -0.308, and j = 12 gives 4.308.
AxisTables MapAxis(int32_t count, double ratio, double offset, int32_t size, int32_t mult) {
  AxisTables a;
  for (int32_t j = 0; j < count; ++j) {
    const double c = (j + 0.5) * ratio + (offset - 0.5);
    // Rounds down, also below zero: -0.308 gives tap -1 and fraction 0.692. A plain cast would
    // give tap 0 and a negative fraction.
    const double i = __builtin_floor(c);
    a.ofs.push_back(static_cast<int32_t>(i) * mult);
    a.frac.push_back(c - i);
    for (int k = 0; k < 2; ++k) {
      // In the same example j = 0 lies below 0 and counts in both levels, while j = 1 at 0.077
      // counts only in lo[1]. At the far end 4.308 is at least 4 and counts in both levels of hi.
      if (c < k) ++a.lo[k];
      if (c >= size - 1 - k) ++a.hi[k];
    }
  }
  return a;
}

struct BorderGeo {
  const char* name;
  int32_t sw, sh, dw, dh;
  // Source pixels per output pixel and offsets in source pixels, in the form MapAxis takes them.
  double xr, yr, xo, yo;
};
// The last source has only two rows, so a position from 0 to under 1 counts in lo[1] and in hi[1].
// The four-row footprint then leaves the image on both sides at once.
const BorderGeo kBorderGeos[] = {{"5x4->13x11", 5, 4, 13, 11, 5.0 / 13, 4.0 / 11, 0, 0},
                                 {"9x7->31x6/shift", 9, 7, 31, 6, 9.0 / 31, 7.0 / 6, -0.8, 0.45},
                                 {"3x2->8x9", 3, 2, 8, 9, 3.0 / 8, 2.0 / 9, 0.1, -0.3}};

template <class T>
void BorderCase(int b, Elem e, bool cubic, int32_t ps, int32_t ch, const BorderGeo& g) {
  const bool one = ch == 1;
  const std::string name = std::string(kBuildTags[b]) +
                           (cubic ? "/CubicBorder/" : "/LinearBorder/") + ElemName(e) + "/ps" +
                           Str(ps) + "ch" + Str(ch) + "/" + g.name;
  Run run(name);
  const int32_t spp = one ? 1 : ps;
  Image<T> s = MakeImage<T>(run, Role::Input, g.sw * spp, g.sh, 0, 0, 1);
  // One pixel and one row of margin. The interior pixels are not written by a border pass and keep
  // their random bytes in the hash, so a pass that goes too far in shows.
  Image<T> d = MakeImage<T>(run, Role::Output, g.dw * spp, g.dh, spp, 1, 2);
  const int32_t srcStep = s.stepBytes / int32_t(sizeof(T));
  // Column taps are scaled by samples per pixel and row taps by the step in samples, which makes
  // both direct offsets into the source.
  const AxisTables ax = MapAxis(g.dw, g.xr, g.xo, g.sw, spp);
  const AxisTables ay = MapAxis(g.dh, g.yr, g.yo, g.sh, srcStep);
  int32_t* rowOfs = run.Buf<int32_t>(size_t(g.dh), Role::Input);
  int32_t* colOfs = run.Buf<int32_t>(size_t(g.dw), Role::Input);
  std::copy(ay.ofs.begin(), ay.ofs.end(), rowOfs);
  std::copy(ax.ofs.begin(), ax.ofs.end(), colOfs);
  // The order is the one that the adapter spreads into arguments: top, bottom, left and right of
  // the first level, then the same four of the second. The linear passes read only the first four.
  const int32_t n[8] = {ay.lo[0], ay.hi[0], ax.lo[0], ax.hi[0],
                        ay.lo[1], ay.hi[1], ax.lo[1], ax.hi[1]};
  void* xW;
  void* yW;
  if (cubic) {
    // Catmull-Rom weights of the fractions, in float.
    float* xw = run.Buf<float>(size_t(4 * g.dw), Role::Input);
    float* yw = run.Buf<float>(size_t(4 * g.dh), Role::Input);
    // The cubic through the fraction f. At f = 0 it gives 0, 1, 0, 0; at f = 0.5 it gives -0.0625,
    // 0.5625, 0.5625, -0.0625, which add up to 1. Computed here, so these inputs do not depend on
    // the library's own weight generators.
    auto weights = [](double fd, float* w) {
      const float f = static_cast<float>(fd);
      w[0] = ((-0.5f * f + 1.0f) * f - 0.5f) * f;
      w[1] = (1.5f * f - 2.5f) * f * f + 1.0f;
      w[2] = ((-1.5f * f + 2.0f) * f + 0.5f) * f;
      w[3] = (0.5f * f - 0.5f) * f * f;
    };
    for (int32_t x = 0; x < g.dw; ++x) weights(ax.frac[size_t(x)], xw + 4 * x);
    for (int32_t y = 0; y < g.dh; ++y) weights(ay.frac[size_t(y)], yw + 4 * y);
    xW = xw, yW = yw;
    adapter::CubicBorder(b, e, one, s.origin, d.origin, srcStep, d.stepBytes / int32_t(sizeof(T)),
                         {g.sw, g.sh}, g.dw, g.dh, rowOfs, colOfs, yW, xW, n, one ? 0 : ps,
                         one ? 0 : ch);
  } else {
    if (e == Elem::U8) {
      uint16_t* xq = run.Buf<uint16_t>(size_t(2 * g.dw), Role::Input);
      uint16_t* yq = run.Buf<uint16_t>(size_t(g.dh), Role::Input);
      for (int32_t x = 0; x < g.dw; ++x) {
        // The small addition keeps a product just under a whole number from being cut to the one
        // below: 4095.99999999 becomes 4096 instead of 4095.
        const int32_t q = static_cast<int32_t>(ax.frac[size_t(x)] * 16384.0 + 1e-7);
        xq[2 * x] = uint16_t(16384 - q), xq[2 * x + 1] = uint16_t(q);
      }
      // Rows store only the second weight; the first is what remains to 16384.
      for (int32_t y = 0; y < g.dh; ++y) yq[y] = uint16_t(ay.frac[size_t(y)] * 16384.0 + 1e-7);
      xW = xq, yW = yq;
    } else {
      float* xf = run.Buf<float>(size_t(g.dw), Role::Input);
      float* yf = run.Buf<float>(size_t(g.dh), Role::Input);
      for (int32_t x = 0; x < g.dw; ++x) xf[x] = float(ax.frac[size_t(x)]);
      for (int32_t y = 0; y < g.dh; ++y) yf[y] = float(ay.frac[size_t(y)]);
      xW = xf, yW = yf;
    }
    // The step of the destination is turned from bytes into samples, like srcStep above.
    // One-channel calls pass 0 for stride and channels.
    adapter::LinearBorder(b, e, one, s.origin, d.origin, srcStep, d.stepBytes / int32_t(sizeof(T)),
                          {g.sw, g.sh}, g.dw, g.dh, rowOfs, colOfs, yW, xW, n, one ? 0 : ps,
                          one ? 0 : ch);
  }
  Record(name, run.Finish(0));
}

void BorderAndBlendCases(int b) {
  const std::string tag = kBuildTags[b];
  const std::pair<int32_t, int32_t> kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};
  for (const BorderGeo& g : kBorderGeos)
    for (const auto& [ps, ch] : kLayouts)
      for (bool cubic : {false, true}) {
        // No F64 here: the border adapters know only these four sample types.
        BorderCase<uint8_t>(b, Elem::U8, cubic, ps, ch, g);
        BorderCase<uint16_t>(b, Elem::U16, cubic, ps, ch, g);
        BorderCase<float>(b, Elem::F32, cubic, ps, ch, g);
        BorderCase<int16_t>(b, Elem::S16, cubic, ps, ch, g);
      }

  for (int mode = 4; mode <= 7; ++mode) {
    // Count 0 checks that nothing is written, and 5 and 37 leave a rest after groups of four or
    // eight.
    for (int32_t count : {0, 1, 5, 8, 37}) {
      const std::string name = tag + "/CubicWeights/mode" + Str(mode) + "/n" + Str(count);
      Run run(name);
      // At least one element is allocated even for count 0, so there are data bytes that an
      // unwanted write would change.
      float* f = run.Buf<float>(size_t(count > 0 ? count : 1), Role::Input);
      // Every seventh fraction is exact, 0 at 0, 14 and 28 and 1 at 7, 21 and 35; the others are
      // random and below 1.
      for (int32_t i = 0; i < count; ++i)
        f[i] = i % 7 == 0 ? float(i % 14 ? 1 : 0) : UnitFraction<float>(run.rng);
      float* w = run.Buf<float>(size_t(4 * (count > 0 ? count : 1)), Role::Output);
      adapter::CubicWeights(b, mode, f, count, w);
      Record(name, run.Finish(0));
    }
  }

  struct BlendGeo {
    const char* name;
    // Position and size of the rectangle in the test image. x0 and y0 are 2 in every entry, which
    // matches the two pixels of margin added below.
    int32_t x0, y0, w, h;
    double left, right, top, bottom;
  };
  // In the whole case the bounds 2 and 2 + 9 = 11 meet the pixel edges exactly, so no pixel is
  // covered in part. The last entry has fractions only on the right and at the bottom: 42.75 and
  // 5.5.
  const BlendGeo kBlend[] = {{"9x7/fractions", 2, 2, 9, 7, 1.35, 11.6, 1.2, 9.25},
                             {"9x7/whole", 2, 2, 9, 7, 2.0, 11.0, 2.0, 9.0},
                             {"1x1/fractions", 2, 2, 1, 1, 1.5, 3.5, 1.9, 3.1},
                             {"40x3/right-bottom", 2, 2, 40, 3, 2.0, 42.75, 2.0, 5.5}};
  for (const BlendGeo& g : kBlend) {
    for (bool zero : {false, true}) {
      const std::string name = tag + "/EdgeBlend" + (zero ? "Zero" : "Dst") + "/" + g.name;
      Run run(name);
      // Four more pixels in each direction leave two on every side of the rectangle. They are
      // hashed, so a blend that reaches outside it shows.
      Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.w + 4, g.h + 4, 0, 0, 3);
      adapter::EdgeBlend(b, zero, At(d, g.x0, g.y0), d.stepBytes, g.w, g.h, g.left, g.right, g.top,
                         g.bottom);
      Record(name, run.Finish(0));
    }
  }
}

// ============================================================================
// Point-operation kernels and checked copies.
// ============================================================================

// What a point kernel's call sees: source and destination images (the same
// when in place), sixteen typed constants and a small output block.
template <class T>
struct PointArgs {
  const T* src;
  int32_t srcStep;
  T* dst;
  int32_t dstStep;
  int32_t w, h;
  // Each call takes them in groups of its own: single values, or vectors of up to four at k, k +
  // 4, k + 8 and k + 12. For float they are finite.
  const T* k;  // 16 constants
  // Starts with 64 random bytes and is hashed in full, so results stored here count as output, and
  // so do stray writes.
  uint8_t* out;
  Run* run;
};

// Runs `call` for every geometry, in a separate destination and in place.
// spp: samples per unit of the kernel's width.
template <class T, class Fn, class Call>
void PointMember(int b, const char* member, const Five<Fn>& fns, int32_t spp, Call call,
                 bool inPlaceToo = true) {
  // A null entry means that this build lacks the member, and no case is recorded.
  if (!fns[size_t(b)]) return;
  for (const Geo& g : kPointGeos) {
    for (int inPlace = 0; inPlace < (inPlaceToo ? 2 : 1); ++inPlace) {
      const std::string name = std::string(kBuildTags[b]) + "/" + member + "/" + GeoName(g) +
                               (inPlace ? "/inplace" : "");
      Run run(name);
      // The margin is one unit of spp samples on each side and one row above and below. In place,
      // this one image is both source and destination.
      Image<T> s = MakeImage<T>(run, inPlace ? Role::Output : Role::Input, g.w * spp, g.h, spp, 1,
                                g.pad, g.misalign);
      Image<T> d = inPlace ? s : MakeImage<T>(run, Role::Output, g.w * spp, g.h, spp, 1, g.pad + 1);
      // Drawn after the images, so source and destination bytes do not depend on how many
      // constants there are.
      T* k = run.Buf<T>(16, Role::Input);
      uint8_t* out = run.Buf<uint8_t>(64, Role::Output);
      PointArgs<T> a{s.origin, s.stepBytes, d.origin, d.stepBytes, g.w, g.h, k, out, &run};
      // Kernels without a status return 0 through their lambda; checked entries pass on their own.
      const int64_t status = call(fns[size_t(b)], a);
      Record(name, run.Finish(status));
    }
  }
}

// Row kernels: one row of n units, with a second input row and a mask.
template <class T>
struct RowArgs {
  const T* src;
  T* dst;
  // Number of units, each spp samples long. It may be 0, so a lambda that reads from the row must
  // look at n first.
  uint32_t n;
  const uint8_t* mask;
  const uint8_t* pattern;  // 64 bytes
  uint8_t* out;
  Run* run;
};
// Contains the empty row and lengths on both sides of the usual vector sizes; 130 leaves a rest of
// 2 after blocks of 16, 32 or 64.
const uint32_t kRowCounts[] = {0, 1, 3, 16, 45, 130};

template <class T, class Fn, class Call>
void RowMember(int b, const char* member, const Five<Fn>& fns, int32_t spp, Call call) {
  if (!fns[size_t(b)]) return;
  for (uint32_t n : kRowCounts) {
    for (size_t mis : {size_t{0}, size_t{5}}) {
      const std::string name =
          std::string(kBuildTags[b]) + "/" + member + "/n" + Str(n) + "@" + Str(int64_t(mis));
      Run run(name);
      // One element more than the row, so the buffers are not empty for n = 0 and the element
      // right after the row is hashed too.
      const size_t len = size_t(n) * size_t(spp) + 1;
      T* src = run.Buf<T>(len, Role::Input, mis);
      // Offset 0 or 15 elements while the source has 0 or 5, so in the second variant the two are
      // not aligned to each other.
      T* dst = run.Buf<T>(len, Role::Output, (mis * 3) % 16);
      uint8_t* mask = run.Mask(n + 1);
      uint8_t* pattern = run.Buf<uint8_t>(64, Role::Input);
      uint8_t* out = run.Buf<uint8_t>(64, Role::Output);
      RowArgs<T> a{src, dst, n, mask, pattern, out, &run};
      const int64_t status = call(fns[size_t(b)], a);
      Record(name, run.Finish(status));
    }
  }
}

// Writes v into the output block and gives status 0: reductions, searches.
template <class V>
int64_t Out(uint8_t* out, V v) {
  // Copies bytes, so the value may go to any address in the block, aligned or not.
  std::memcpy(out, &v, sizeof v);
  return 0;
}

void ThresholdCases(int b) {
  // Scalar-threshold one-channel members, per type.
  const Five<decltype(&tz_base::ThresholdToValue_U8_1ch)> tvU8 = EACH(ThresholdToValue_U8_1ch);
  const Five<decltype(&tz_base::ThresholdToValue_S16_1ch)> tvS16 = EACH(ThresholdToValue_S16_1ch);
  // 7 checks that a flag other than 0 and 1 gives a stable result as well.
  for (int greater : {0, 1, 7}) {
    const std::string sfx = "/greater" + Str(greater);
    // The joined string is a temporary. It lives until the whole call has ended, and PointMember
    // copies the text into its own names.
    PointMember<uint8_t>(b, ("ThresholdToValue_U8_1ch" + sfx).c_str(), tvU8, 1,
                         [greater](auto f, auto& a) {
                           f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k[0], a.k[1], greater);
                           return int64_t{0};
                         });
    PointMember<int16_t>(b, ("ThresholdToValue_S16_1ch" + sfx).c_str(), tvS16, 1,
                         [greater](auto f, auto& a) {
                           f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k[0], a.k[1], greater);
                           return int64_t{0};
                         });
  }
  for (int greater : {0, 1}) {
    const std::string sfx = "/greater" + Str(greater);
    // Vector form: pointers to two groups of four constants. The F32 one-channel member takes
    // pointers as well, so it belongs here and not with the scalar calls above.
    auto vec = [greater](auto f, auto& a) {
      f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k, a.k + 4, greater);
      return int64_t{0};
    };
    PointMember<uint8_t>(b, ("ThresholdToValue_U8_3ch" + sfx).c_str(),
                         ALL5(ThresholdToValue_U8_3ch), 3, vec);
    PointMember<uint8_t>(b, ("ThresholdToValue_U8_3of4ch" + sfx).c_str(),
                         ALL5(ThresholdToValue_U8_3of4ch), 4, vec);
    PointMember<int16_t>(b, ("ThresholdToValue_S16_3ch" + sfx).c_str(),
                         ALL5(ThresholdToValue_S16_3ch), 3, vec);
    PointMember<int16_t>(b, ("ThresholdToValue_S16_3of4ch" + sfx).c_str(),
                         ALL5(ThresholdToValue_S16_3of4ch), 4, vec);
    PointMember<float>(b, ("ThresholdToValue_F32_1ch" + sfx).c_str(),
                       ALL5(ThresholdToValue_F32_1ch), 1, vec);
    PointMember<float>(b, ("ThresholdToValue_F32_3ch" + sfx).c_str(),
                       ALL5(ThresholdToValue_F32_3ch), 3, vec);
    PointMember<float>(b, ("ThresholdToValue_F32_3of4ch" + sfx).c_str(),
                       ALL5(ThresholdToValue_F32_3of4ch), 4, vec);

    // The clamping members take one constant instead of two, as a scalar for one channel of U8 or
    // S16 and as a pointer otherwise.
    auto clampScalar = [greater](auto f, auto& a) {
      f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k[0], greater);
      return int64_t{0};
    };
    auto clampVec = [greater](auto f, auto& a) {
      f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k, greater);
      return int64_t{0};
    };
    PointMember<uint8_t>(b, ("ThresholdClamp_U8_1ch" + sfx).c_str(), ALL5(ThresholdClamp_U8_1ch), 1,
                         clampScalar);
    PointMember<uint8_t>(b, ("ThresholdClamp_U8_3ch" + sfx).c_str(), ALL5(ThresholdClamp_U8_3ch), 3,
                         clampVec);
    PointMember<uint8_t>(b, ("ThresholdClamp_U8_3of4ch" + sfx).c_str(),
                         ALL5(ThresholdClamp_U8_3of4ch), 4, clampVec);
    PointMember<int16_t>(b, ("ThresholdClamp_S16_1ch" + sfx).c_str(), ALL5(ThresholdClamp_S16_1ch),
                         1, clampScalar);
    PointMember<int16_t>(b, ("ThresholdClamp_S16_3ch" + sfx).c_str(), ALL5(ThresholdClamp_S16_3ch),
                         3, clampVec);
    PointMember<int16_t>(b, ("ThresholdClamp_S16_3of4ch" + sfx).c_str(),
                         ALL5(ThresholdClamp_S16_3of4ch), 4, clampVec);
    PointMember<float>(b, ("ThresholdClamp_F32_1ch" + sfx).c_str(), ALL5(ThresholdClamp_F32_1ch), 1,
                       clampVec);
    PointMember<float>(b, ("ThresholdClamp_F32_3ch" + sfx).c_str(), ALL5(ThresholdClamp_F32_3ch), 3,
                       clampVec);
    PointMember<float>(b, ("ThresholdClamp_F32_3of4ch" + sfx).c_str(),
                       ALL5(ThresholdClamp_F32_3of4ch), 4, clampVec);
  }
  // For the four-channel members, which have the direction in their name and so take no flag.
  auto four = [](auto f, auto& a) {
    f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k, a.k + 4);
    return int64_t{0};
  };
  PointMember<uint8_t>(b, "ThresholdGreaterToValue_U8_4ch", ALL5(ThresholdGreaterToValue_U8_4ch), 4,
                       four);
  PointMember<uint8_t>(b, "ThresholdLessToValue_U8_4ch", ALL5(ThresholdLessToValue_U8_4ch), 4,
                       four);
  PointMember<int16_t>(b, "ThresholdGreaterToValue_S16_4ch", ALL5(ThresholdGreaterToValue_S16_4ch),
                       4, four);
  PointMember<int16_t>(b, "ThresholdLessToValue_S16_4ch", ALL5(ThresholdLessToValue_S16_4ch), 4,
                       four);
  PointMember<float>(b, "ThresholdGreaterToValue_F32_4ch", ALL5(ThresholdGreaterToValue_F32_4ch), 4,
                     four);
  PointMember<float>(b, "ThresholdLessToValue_F32_4ch", ALL5(ThresholdLessToValue_F32_4ch), 4,
                     four);

  // The two pairs of constants are drawn independently, so the first limit may lie above the
  // second; the hash records what the kernel does then.
  auto twoScalar = [](auto f, auto& a) {
    f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k[0], a.k[1], a.k[2], a.k[3]);
    return int64_t{0};
  };
  // Uses all sixteen constants as four groups of four.
  auto twoVec = [](auto f, auto& a) {
    f(a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h, a.k, a.k + 4, a.k + 8, a.k + 12);
    return int64_t{0};
  };
  PointMember<uint8_t>(b, "ThresholdTwoSided_U8_1ch", ALL5(ThresholdTwoSided_U8_1ch), 1, twoScalar);
  PointMember<uint8_t>(b, "ThresholdTwoSided_U8_3ch", ALL5(ThresholdTwoSided_U8_3ch), 3, twoVec);
  PointMember<uint8_t>(b, "ThresholdTwoSided_U8_3of4ch", ALL5(ThresholdTwoSided_U8_3of4ch), 4,
                       twoVec);
  PointMember<int16_t>(b, "ThresholdTwoSided_S16_1ch", ALL5(ThresholdTwoSided_S16_1ch), 1,
                       twoScalar);
  PointMember<int16_t>(b, "ThresholdTwoSided_S16_3ch", ALL5(ThresholdTwoSided_S16_3ch), 3, twoVec);
  PointMember<int16_t>(b, "ThresholdTwoSided_S16_3of4ch", ALL5(ThresholdTwoSided_S16_3of4ch), 4,
                       twoVec);
  PointMember<float>(b, "ThresholdTwoSided_F32_1ch", ALL5(ThresholdTwoSided_F32_1ch), 1, twoVec);
  PointMember<float>(b, "ThresholdTwoSided_F32_3ch", ALL5(ThresholdTwoSided_F32_3ch), 3, twoVec);
  PointMember<float>(b, "ThresholdTwoSided_F32_3of4ch", ALL5(ThresholdTwoSided_F32_3of4ch), 4,
                     twoVec);

  // The checked forms, with their error statuses.
  PointMember<uint8_t>(b, "ThresholdGreater_U8", ALL5(ThresholdGreater_U8), 1, [](auto f, auto& a) {
    return int64_t{f(a.src, a.srcStep, a.dst, a.dstStep, {a.w, a.h}, a.k[0], a.k[1])};
  });
  // The operation becomes part of the case name. A value of 1 appears only in the case for bad
  // arguments.
  for (int32_t op : {0, 4, 2}) {
    PointMember<uint8_t>(
        b, ("CheckedThresholdToValue_U8_1ch/op" + Str(op)).c_str(),
        ALL5(CheckedThresholdToValue_U8_1ch), 1, [op](auto f, auto& a) {
          return int64_t{f(a.src, a.srcStep, a.dst, a.dstStep, {a.w, a.h}, a.k[0], a.k[1], op)};
        });
  }
  PointMember<uint8_t>(
      b, "CheckedThresholdToValue_U8_1ch/bad", ALL5(CheckedThresholdToValue_U8_1ch), 1,
      [](auto f, auto& a) {
        // Four calls in one case, each with one changed argument: a null source, width 0, source
        // step 0 and operation 1. Multiplying by 131 before each addition makes both the values of
        // the statuses and their order count.
        int64_t h = f(nullptr, a.srcStep, a.dst, a.dstStep, {a.w, a.h}, 1, 2, 4);
        h = h * 131 + f(a.src, a.srcStep, a.dst, a.dstStep, {0, a.h}, 1, 2, 0);
        h = h * 131 + f(a.src, 0, a.dst, a.dstStep, {a.w, a.h}, 1, 2, 0);
        return h * 131 + f(a.src, a.srcStep, a.dst, a.dstStep, {a.w, a.h}, 1, 2, 1);
      },
      false);
  PointMember<uint8_t>(
      b, "ThresholdGreater_U8/bad", ALL5(ThresholdGreater_U8), 1,
      [](auto f, auto& a) {
        // A null destination, a negative height and a negative destination step, folded into one
        // number in the same way.
        int64_t h = f(a.src, a.srcStep, nullptr, a.dstStep, {a.w, a.h}, 1, 2);
        h = h * 131 + f(a.src, a.srcStep, a.dst, a.dstStep, {a.w, -1}, 1, 2);
        return h * 131 + f(a.src, a.srcStep, a.dst, -a.dstStep, {a.w, a.h}, 1, 2);
      },
      false);
}

void BitwiseCases(int b) {
  // Reads the second operand from the image that receives the result, so each store replaces an
  // operand. In place, all three pointers are the same.
  auto two = [](auto f, auto& a) {
    // The second source: the destination's own prior content, an image.
    f(a.src, a.srcStep, a.dst, a.dstStep, a.dst, a.dstStep, a.w, a.h);
    return int64_t{0};
  };
  PointMember<uint8_t>(b, "Xor_U8", ALL5(Xor_U8), 1, two);
  // The NO_AVX2 members below have no avx2 version and so no case in that build, while the
  // three-of-four ones run in all five.
  PointMember<uint8_t>(b, "And_U8", NO_AVX2(And_U8), 1, two);
  PointMember<uint8_t>(b, "Or_U8", NO_AVX2(Or_U8), 1, two);
  PointMember<uint8_t>(b, "And_U8_3of4ch", ALL5(And_U8_3of4ch), 4, two);
  PointMember<uint8_t>(b, "Or_U8_3of4ch", ALL5(Or_U8_3of4ch), 4, two);
  PointMember<uint8_t>(b, "Xor_U8_3of4ch", ALL5(Xor_U8_3of4ch), 4, two);
  // The constant comes first in these calls: one value for a single channel, a pointer to the
  // channel values in the lambda that follows.
  auto cs = [](auto f, auto& a) {
    f(a.k[0], a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h);
    return int64_t{0};
  };
  auto cv = [](auto f, auto& a) {
    f(a.k, a.src, a.srcStep, a.dst, a.dstStep, a.w, a.h);
    return int64_t{0};
  };
  PointMember<uint8_t>(b, "AndConst_U8_1ch", ALL5(AndConst_U8_1ch), 1, cs);
  PointMember<uint8_t>(b, "OrConst_U8_1ch", ALL5(OrConst_U8_1ch), 1, cs);
  PointMember<uint8_t>(b, "XorConst_U8_1ch", NO_AVX2(XorConst_U8_1ch), 1, cs);
  PointMember<uint8_t>(b, "AndConst_U8_3ch", ALL5(AndConst_U8_3ch), 3, cv);
  PointMember<uint8_t>(b, "OrConst_U8_3ch", ALL5(OrConst_U8_3ch), 3, cv);
  PointMember<uint8_t>(b, "XorConst_U8_3ch", ALL5(XorConst_U8_3ch), 3, cv);
  PointMember<uint8_t>(b, "AndConst_U8_4ch", ALL5(AndConst_U8_4ch), 4, cv);
  PointMember<uint8_t>(b, "OrConst_U8_4ch", ALL5(OrConst_U8_4ch), 4, cv);
  PointMember<uint8_t>(b, "XorConst_U8_4ch", ALL5(XorConst_U8_4ch), 4, cv);
  PointMember<uint8_t>(b, "AndConst_U8_3of4ch", ALL5(AndConst_U8_3of4ch), 4, cv);
  PointMember<uint8_t>(b, "OrConst_U8_3of4ch", ALL5(OrConst_U8_3of4ch), 4, cv);
  PointMember<uint8_t>(b, "XorConst_U8_3of4ch", ALL5(XorConst_U8_3of4ch), 4, cv);
  PointMember<uint8_t>(b, "CheckedXor_U8", ALL5(CheckedXor_U8), 1, [](auto f, auto& a) {
    return int64_t{f(a.src, a.srcStep, a.dst, a.dstStep, a.dst, a.dstStep, {a.w, a.h})};
  });
  PointMember<uint8_t>(
      b, "CheckedXor_U8/bad", ALL5(CheckedXor_U8), 1,
      [](auto f, auto& a) {
        // The faults in order: a null second source, a step of 0 for the first, and width 0. The
        // destination is valid in each call, so an unwanted write would change the hash.
        int64_t h = f(a.src, a.srcStep, nullptr, a.dstStep, a.dst, a.dstStep, {a.w, a.h});
        h = h * 131 + f(a.src, 0, a.dst, a.dstStep, a.dst, a.dstStep, {a.w, a.h});
        return h * 131 + f(a.src, a.srcStep, a.dst, a.dstStep, a.dst, a.dstStep, {0, a.h});
      },
      false);
}

void ReduceCases(int b) {
  // The result goes into the output block, where it is hashed; the bytes behind it keep their
  // random content.
  auto one = [](auto f, auto& a) {
    f(a.src, a.srcStep, a.w, a.h, a.out);
    return int64_t{0};
  };
  // The two results are 8 bytes apart, so neither can overwrite the other even with four channels
  // each.
  auto minmax = [](auto f, auto& a) {
    f(a.src, a.srcStep, a.w, a.h, a.out, a.out + 8);
    return int64_t{0};
  };
  auto index = [](auto f, auto& a) {
    // Starting at -1 makes a position that the kernel does not set visible in the hash. The value
    // found goes to byte 0, the coordinates to bytes 8 and 12.
    int32_t x = -1, y = -1;
    f(a.src, a.srcStep, a.w, a.h, a.out, &x, &y);
    Out(a.out + 8, x);
    return Out(a.out + 12, y);
  };
  PointMember<uint8_t>(b, "Max_U8_1ch", ALL5(Max_U8_1ch), 1, one, false);
  PointMember<uint8_t>(
      b, "CheckedMax_U8_1ch", ALL5(CheckedMax_U8_1ch), 1,
      [](auto f, auto& a) {
        // The first call must succeed, the rest have a null source, a null result pointer and
        // height 0. Each writes to another place, so a refused call that stored something would
        // not hide behind the first result.
        int64_t h = f(a.src, a.srcStep, {a.w, a.h}, a.out);
        h = h * 131 + f(nullptr, a.srcStep, {a.w, a.h}, a.out + 4);
        h = h * 131 + f(a.src, a.srcStep, {a.w, a.h}, nullptr);
        return h * 131 + f(a.src, a.srcStep, {a.w, 0}, a.out + 8);
      },
      false);
  // Reductions only read the image, so the last argument leaves out the in-place variant here and
  // below.
  PointMember<uint8_t>(b, "Min_U8_1ch", NO_AVX2(Min_U8_1ch), 1, one, false);
  PointMember<uint8_t>(b, "Min_U8_3ch", NO_AVX2(Min_U8_3ch), 3, one, false);
  PointMember<uint8_t>(b, "Min_U8_4ch", NO_AVX2(Min_U8_4ch), 4, one, false);
  PointMember<uint8_t>(b, "Min_U8_3of4ch", NO_AVX2(Min_U8_3of4ch), 4, one, false);
  PointMember<uint8_t>(b, "Max_U8_3ch", NO_AVX2(Max_U8_3ch), 3, one, false);
  PointMember<uint8_t>(b, "Max_U8_4ch", NO_AVX2(Max_U8_4ch), 4, one, false);
  PointMember<uint8_t>(b, "Max_U8_3of4ch", NO_AVX2(Max_U8_3of4ch), 4, one, false);
  PointMember<uint8_t>(b, "MinMax_U8_1ch", NO_AVX2(MinMax_U8_1ch), 1, minmax, false);
  PointMember<uint8_t>(b, "MinMax_U8_3ch", NO_AVX2(MinMax_U8_3ch), 3, minmax, false);
  PointMember<uint8_t>(b, "MinMax_U8_4ch", NO_AVX2(MinMax_U8_4ch), 4, minmax, false);
  PointMember<uint8_t>(b, "MinMax_U8_3of4ch", NO_AVX2(MinMax_U8_3of4ch), 4, minmax, false);
  PointMember<uint8_t>(b, "MinIndex_U8_1ch", NO_AVX2(MinIndex_U8_1ch), 1, index, false);
  PointMember<uint8_t>(b, "MaxIndex_U8_1ch", NO_AVX2(MaxIndex_U8_1ch), 1, index, false);

  auto rowOne = [](auto f, auto& a) {
    // An empty row has no smallest or largest value, so the kernel is not called for n = 0. The
    // case is still recorded, with untouched buffers.
    if (a.n) f(a.src, a.n, a.out);
    return int64_t{0};
  };
  RowMember<uint8_t>(b, "MinRow_U8_3ch", NO_AVX2(MinRow_U8_3ch), 3, rowOne);
  RowMember<uint8_t>(b, "MaxRow_U8_3ch", NO_AVX2(MaxRow_U8_3ch), 3, rowOne);
  RowMember<uint8_t>(b, "MinRow_U8_4ch", NO_AVX2(MinRow_U8_4ch), 4, rowOne);
  RowMember<uint8_t>(b, "MaxRow_U8_4ch", NO_AVX2(MaxRow_U8_4ch), 4, rowOne);
  RowMember<uint8_t>(b, "MinRow_U8_3of4ch", NO_AVX2(MinRow_U8_3of4ch), 4, rowOne);
  RowMember<uint8_t>(b, "MaxRow_U8_3of4ch", NO_AVX2(MaxRow_U8_3of4ch), 4, rowOne);
  // Searches: a value taken from late in the row, and one that may be absent.
  RowMember<uint8_t>(b, "FindByteInRow_U8", NO_AVX2(FindByteInRow_U8), 1, [](auto f, auto& a) {
    // Takes a value about two thirds along: n = 45 gives index 45 - 1 - 15 = 29. An equal byte may
    // come earlier, so the position found can be smaller.
    const uint8_t v = a.n ? a.src[a.n - 1 - a.n / 3] : 0;
    // Stores the distance from the start of the row, since the pointer itself would differ from
    // run to run.
    Out(a.out, static_cast<int64_t>(f(v, a.src, a.n) - a.src));
    return Out(a.out + 8, static_cast<int64_t>(f(uint8_t(a.pattern[0]), a.src, a.n) - a.src));
  });
  // Returns a lambda for a given pixel size, as the wanted value is read from the first channel of
  // a pixel.
  auto findValue = [](int32_t spp) {
    return [spp](auto f, auto& a) {
      const int32_t v = a.n ? a.src[size_t(spp) * (a.n - 1 - a.n / 3)] : 0;
      // The start value -7 shows in the hash if a search leaves the index alone.
      int32_t i1 = -7, i2 = -7, i3 = -7;
      const int32_t r1 = f(a.src, a.n, v, &i1);
      const int32_t r2 = f(a.src, a.n, a.pattern[0], &i2);
      // Asks for a number above 255, which no 8-bit sample can equal, though its low byte does
      // occur in the row. A kernel that compared only the low byte would report a match.
      const int32_t r3 = f(a.src, a.n, 256 + v, &i3);
      // Result and index of each search are stored side by side, 24 bytes in all, within the 64 of
      // the block.
      const int32_t all[6] = {r1, i1, r2, i2, r3, i3};
      std::memcpy(a.out, all, sizeof all);
      return int64_t{0};
    };
  };
  RowMember<uint8_t>(b, "FindValueInRow_U8_3ch", NO_AVX2(FindValueInRow_U8_3ch), 3, findValue(3));
  RowMember<uint8_t>(b, "FindValueInRow_U8_4ch", NO_AVX2(FindValueInRow_U8_4ch), 4, findValue(4));
}

void RowKernelCases(int b) {
  // Channel copies.
  RowMember<uint8_t>(b, "InsertChannelRow_U8_4ch", ALL5(InsertChannelRow_U8_4ch), 4,
                     [](auto f, auto& a) {
                       f(a.src, a.dst, int32_t(a.n));
                       return int64_t{0};
                     });
  RowMember<uint8_t>(b, "ExtractChannelRow_U8_4ch", ALL5(ExtractChannelRow_U8_4ch), 4,
                     [](auto f, auto& a) {
                       f(a.src, a.dst, int32_t(a.n));
                       return int64_t{0};
                     });
  // n in bytes or samples; a count that is not whole pixels drops the rest.
  RowMember<uint8_t>(b, "CopyRow32_3of4ch", ALL5(CopyRow32_3of4ch), 4, [](auto f, auto& a) {
    // n = 16 has 16 % 3 = 1 and asks for 63 bytes, which is not a whole number of pixels; n = 45
    // asks for 180. For n = 0 nothing is subtracted, so the unsigned count cannot wrap.
    f(a.src, a.dst, 4 * a.n - (a.n % 3 == 1 ? 1 : 0));
    return int64_t{0};
  });
  RowMember<uint16_t>(b, "CopyRow64_3of4ch", ALL5(CopyRow64_3of4ch), 4, [](auto f, auto& a) {
    // Counts 16-bit samples and takes off two, half a pixel: n = 16 asks for 62.
    f(a.src, a.dst, 4 * a.n - (a.n % 3 == 1 ? 2 : 0));
    return int64_t{0};
  });
  // Both settings get their own names and so their own random bytes; their hashes are not expected
  // to match each other.
  for (uint32_t streaming : {0u, 1u}) {
    RowMember<uint8_t>(b, streaming ? "CopyRow/streaming" : "CopyRow", ALL5(CopyRow), 4,
                       [streaming](auto f, auto& a) {
                         f(a.src, a.dst, 4 * a.n, streaming);
                         return int64_t{0};
                       });
  }

  // Fills: the pattern repeats a pixel of `bytes` from its first byte.
  struct FillMember {
    const char* name;
    // The type of the 8-bit fill serves for the whole table, so all fills must keep the same
    // signature.
    FIVE(FillRow8) fns;
    int32_t bytes;
  };
  const FillMember kFills[] = {
      {"FillRow8", EACH(FillRow8), 1},    {"FillRow16", EACH(FillRow16), 2},
      {"FillRow24", EACH(FillRow24), 3},  {"FillRow32", EACH(FillRow32), 4},
      {"FillRow48", EACH(FillRow48), 6},  {"FillRow64", EACH(FillRow64), 8},
      {"FillRow96", EACH(FillRow96), 12}, {"FillRow128", EACH(FillRow128), 16}};
  for (const FillMember& m : kFills) {
    for (uint32_t streaming : {0u, 1u}) {
      const std::string name = std::string(m.name) + (streaming ? "/streaming" : "");
      const int32_t px = m.bytes;
      // The row is sized with one pixel as its unit, so n pixels of px bytes and one spare byte
      // fit.
      RowMember<uint8_t>(b, name.c_str(), m.fns, px, [px, streaming](auto f, auto& a) {
        uint8_t pattern[64];
        // With px = 3 the pattern is bytes 0, 1, 2, 0, 1, 2 and so on over 64 bytes. The kernel
        // may therefore load a full vector from it, as long as it respects the pixel period.
        for (int i = 0; i < 64; ++i) pattern[i] = a.pattern[i % px];
        // The length is in bytes: 45 pixels of 12 bytes give 540.
        f(pattern, a.dst, a.n * uint32_t(px), streaming);
        return int64_t{0};
      });
    }
  }

  // Masked rows: set a constant pixel, or copy the source pixel.
  struct MaskedMember {
    const char* name;
    // Set and copy members share one signature, with an untyped first pointer, which lets them
    // stand in one table.
    FIVE(SetMaskedRow8) fns;
    int32_t bytes;
    bool set;
  };
  // The entries with BASE_ONLY add cases to the base build alone; RowMember skips them in the
  // others.
  const MaskedMember kMasked[] = {{"SetMaskedRow8", EACH(SetMaskedRow8), 1, true},
                                  {"SetMaskedRow24", EACH(SetMaskedRow24), 3, true},
                                  {"CopyMaskedRow8", EACH(CopyMaskedRow8), 1, false},
                                  {"CopyMaskedRow24", EACH(CopyMaskedRow24), 3, false},
                                  {"SetMaskedRow16", BASE_ONLY(SetMaskedRow16), 2, true},
                                  {"SetMaskedRow32", BASE_ONLY(SetMaskedRow32), 4, true},
                                  {"SetMaskedRow48", BASE_ONLY(SetMaskedRow48), 6, true},
                                  {"SetMaskedRow96", BASE_ONLY(SetMaskedRow96), 12, true},
                                  {"CopyMaskedRow16", BASE_ONLY(CopyMaskedRow16), 2, false},
                                  {"CopyMaskedRow32", BASE_ONLY(CopyMaskedRow32), 4, false},
                                  {"CopyMaskedRow48", BASE_ONLY(CopyMaskedRow48), 6, false},
                                  {"CopyMaskedRow96", BASE_ONLY(CopyMaskedRow96), 12, false}};
  for (const MaskedMember& m : kMasked) {
    const int32_t px = m.bytes;
    const bool set = m.set;
    RowMember<uint8_t>(b, m.name, m.fns, px, [px, set](auto f, auto& a) {
      uint8_t pattern[64];
      for (int i = 0; i < 64; ++i) pattern[i] = a.pattern[i % px];
      // The first argument is the repeated pixel for the set members and the source row for the
      // copy members; the mask has one byte per pixel in both.
      f(set ? static_cast<const void*>(pattern) : a.src, a.dst, a.n, a.mask);
      return int64_t{0};
    });
  }

  // Erosion rows under a few expanded masks.
  using ErodeRowFn = decltype(&tz_base::ErodeRow_U8);
  const Five<ErodeRowFn> erodeRow = EACH(ErodeRow_U8);
  const std::string tag = kBuildTags[b];
  for (int32_t width : {1, 7, 16, 45, 100}) {
    for (const auto& [mw, mh] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 3}, {5, 2}, {2, 4}}) {
      const std::string name = tag + "/ErodeRow_U8/w" + Str(width) + "/mask" + Dims(mw, mh);
      Run run(name);
      // The source has exactly the samples the mask can reach from the row, width + mw - 1 by mh,
      // plus 3 of padding. For width 7 and a 3 x 3 mask that is 9 x 3.
      Image<uint8_t> s = MakeImage<uint8_t>(run, Role::Input, width + mw - 1, mh, 0, 0, 3);
      uint8_t* dst = run.Buf<uint8_t>(size_t(width), Role::Output, 3);
      // Each mask element is widened to 16 equal bytes, so the buffer holds 16 * mw * mh of them,
      // row by row.
      uint8_t* expanded = run.Buf<uint8_t>(size_t(16 * mw * mh), Role::Input);
      // About a third of the elements become 0xFF. The first is kept at 0x00, so not all of them
      // can be 0xFF. The draw is made for it all the same, before i is tested.
      for (int32_t i = 0; i < mw * mh; ++i)
        std::memset(expanded + 16 * i, (run.rng.U32() % 3 == 0 && i != 0) ? 0xFF : 0x00, 16);
      erodeRow[size_t(b)](s.origin, s.stepBytes, dst, width, expanded, mw, mh);
      Record(name, run.Finish(0));
    }
  }
  const Five<decltype(&tz_base::ErodeInPlace_U8)> erodeInPlace = EACH(ErodeInPlace_U8);
  for (const Geo& g : kPointGeos) {
    const std::string name = tag + "/ErodeInPlace_U8/" + GeoName(g);
    Run run(name);
    // The margins of 4 columns and 3 rows cover the single pixel that a centred 3 x 3 mask reaches
    // beyond the image.
    Image<uint8_t> d = MakeImage<uint8_t>(run, Role::Output, g.w, g.h, 4, 3, g.pad + 3, g.misalign);
    uint8_t* mask = run.Mask(9);
    // Index 4 is the centre of the 3 x 3 mask, the same element as the anchor {1, 1}, so the mask
    // is never empty.
    mask[4] = 1;
    Record(name, run.Finish(erodeInPlace[size_t(b)](d.origin, d.stepBytes, {g.w, g.h}, mask, {3, 3},
                                                    {1, 1})));
  }

  // Checked copies and moves: plain, overlapping both ways, and refused.
  struct CopyMember {
    const char* name;
    FIVE(CheckedMove16) fns;
    // Size of one element in bytes. The counts below are in elements, so it also sets the buffer
    // sizes.
    int32_t elem;
    // Only the moves are run with overlapping areas; the copies stop after the two null cases.
    bool overlapOk;
  };
  const CopyMember kCopies[] = {{"CheckedMove16", EACH(CheckedMove16), 2, true},
                                {"CheckedMove32", EACH(CheckedMove32), 4, true},
                                {"CheckedCopyBytes", EACH(CheckedCopyBytes), 1, false},
                                {"CheckedCopy32", EACH(CheckedCopy32), 4, false},
                                {"CheckedCopy32Plain", BASE_ONLY(CheckedCopy32Plain), 4, false}};
  for (const CopyMember& m : kCopies) {
    // Needed for the member that only the base build has.
    if (!m.fns[size_t(b)]) continue;
    // Includes a negative count and 0; their statuses and the untouched buffers are what is
    // recorded.
    for (int32_t n : {-1, 0, 1, 7, 33, 300}) {
      for (int how = 0; how < (m.overlapOk ? 5 : 3); ++how) {
        static const char* const kHow[] = {"apart", "nullsrc", "nulldst", "overlap-down",
                                           "overlap-up"};
        const std::string name = tag + "/" + m.name + "/n" + Str(n) + "/" + kHow[how];
        Run run(name);
        // Negative counts are sized as one element. The 64 spare bytes leave room for the shift by
        // three elements, at most 12 bytes, in the overlapping cases.
        const size_t count = size_t(n > 0 ? n : 1) * size_t(m.elem) + 64;
        uint8_t* a = run.Buf<uint8_t>(count, Role::Output, 4);
        uint8_t* d = run.Buf<uint8_t>(count, Role::Output, 12);
        const void* src = how == 1 ? nullptr : a + (how == 4 ? 3 * m.elem : 0);
        // For how = 3 the destination lies three elements above the source in the same buffer, for
        // how = 4 three below it. A plain forward loop would spoil the first, a plain backward
        // loop the second.
        void* dst = how == 2 ? nullptr : how >= 3 ? a + (how == 3 ? 3 * m.elem : 0) : d;
        Record(name, run.Finish(m.fns[size_t(b)](src, dst, n)));
      }
    }
  }
}

void AllCases() {
  for (int b = 0; b < kBuilds; ++b) {
    // Calling a build whose instructions the processor lacks would end the process, so it is left
    // out. The comparison later counts its recorded cases as skipped, not as missing.
    if (!tztest::BuildSupported(b)) continue;
    PublicPointEntries(b);
    PublicResizeEntries(b);
    DriverCases(b);
    TableCases(b);
    PassCases(b);
    BorderAndBlendCases(b);
    ThresholdCases(b);
    BitwiseCases(b);
    ReduceCases(b);
    RowKernelCases(b);
  }
}

struct Expected {
  const char* name;
  uint64_t hash;
};
// The included file supplies the rows of this table. The entry with the null name ends the loop
// that reads it and keeps the array valid when the file has no rows.
const Expected kExpected[] = {
#include "corpus_expected.inc"
    {nullptr, 0}};

int BuildOfName(const std::string& name) {
  // Without a slash find gives npos and the whole name is compared. A tag that matches no build
  // yields -1, and such a recorded name is then reported as missing rather than skipped.
  const std::string tag = name.substr(0, name.find('/'));
  for (int b = 0; b < kBuilds; ++b)
    if (tag == kBuildTags[b]) return b;
  return -1;
}

TEST(Corpus, EveryCaseKeepsItsRecordedHash) {
  // Fills the record completely before anything is compared or written.
  AllCases();
  const Recorded& got = Got();
  // Checked ahead of the write mode, so a repeated name also fails the run that creates the file.
  for (const std::string& d : got.duplicates) ADD_FAILURE() << "two cases named " << d;

  // Write mode: stores the hashes and returns without comparing them.
  if (const char* path = std::getenv("TZ_CORPUS_WRITE")) {
    // A build left out would lose its hashes in the new file. The assertion leaves the test before
    // the file is opened, so an existing one stays as it was.
    for (int b = 0; b < kBuilds; ++b)
      ASSERT_TRUE(tztest::BuildSupported(b))
          << "writing the corpus needs a processor that runs every build";
    FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr) << path;
    // The map is sorted by name, so the order of the rows does not depend on the order in which
    // the cases ran. Each row has the form of an Expected initialiser.
    for (const auto& [name, hash] : got.index)
      std::fprintf(f, "{\"%s\", 0x%016llxull},\n", name.c_str(),
                   static_cast<unsigned long long>(hash));
    std::fclose(f);
    std::printf("wrote %zu cases to %s\n", got.index.size(), path);
    return;
  }

  std::map<std::string, uint64_t> expected;
  for (const Expected* e = kExpected; e->name; ++e) expected.emplace(e->name, e->hash);
  // Without rows every case would count as extra; stopping here gives one clear message instead.
  ASSERT_FALSE(expected.empty())
      << "no recorded hashes: run with TZ_CORPUS_WRITE=<path of corpus_expected.inc>";

  // Four separate counts. The messages are capped at 40 or 200 while the counting goes on, so the
  // totals at the end stay right.
  int mismatched = 0, missing = 0, extra = 0, skipped = 0;
  std::map<std::string, int> byArea;  // mismatches per build and area
  auto area = [](const std::string& name) {
    const size_t first = name.find('/');
    // Cuts at the second slash: avx/Resize_U8/mode1/... becomes avx/Resize_U8. A name with one
    // slash or none is kept whole, as substr then runs to the end.
    return name.substr(0, first == std::string::npos ? first : name.find('/', first + 1));
  };
  for (const auto& [name, hash] : expected) {
    const int b = BuildOfName(name);
    // Only known builds can be skipped; a name with an unknown tag goes on to the lookup and fails
    // there.
    if (b >= 0 && !tztest::BuildSupported(b)) {
      ++skipped;
      continue;
    }
    const auto it = got.index.find(name);
    // A recorded case that did not run is a failure too, so a case cannot be dropped or renamed
    // unnoticed.
    if (it == got.index.end()) {
      if (++missing <= 40) ADD_FAILURE() << "case no longer produced: " << name;
    } else if (it->second != hash) {
      ++byArea[area(name)];
      if (++mismatched <= 200) ADD_FAILURE() << "hash differs: " << name;
    }
  }
  // The reverse direction finds cases that ran but were not recorded. The && raises the count only
  // for names that are not in the file.
  for (const auto& [name, hash] : got.index)
    if (!expected.count(name) && ++extra <= 40)
      ADD_FAILURE() << "case without a recorded hash: " << name;
  // Summarises by build and area, which shows at a glance whether a change touched one routine or
  // one build.
  for (const auto& [where, count] : byArea)
    std::printf("  %5d changed in %s\n", count, where.c_str());
  EXPECT_EQ(mismatched, 0) << "cases whose output or status changed";
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
  // The first number counts all cases that ran, including any without a recorded hash.
  std::printf("%zu cases compared, %d skipped (builds this processor lacks)\n", got.index.size(),
              skipped);
}

}  // namespace
