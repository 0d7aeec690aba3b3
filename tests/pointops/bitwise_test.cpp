// Bitwise kernels (image with image, image with a constant) of every build
// against plain references, the checked XOR and its public entry, and the
// boundary pipeline's XOR of a map with its erosion.
#include <gtest/gtest.h>

#include "frame/dispatch.h"
#include "pointops/bitwise.h"
#include "pointwise_harness.h"

namespace {

using tzpt::Kernel;

enum class Op { And, Or, Xor };
// The operands promote to int and the result narrows back to a byte on return. The return after
// the switch covers enum values outside the three cases, which the language allows an enum to
// hold.
uint8_t Apply(Op op, uint8_t a, uint8_t b) {
  switch (op) {
    case Op::And:
      return a & b;
    case Op::Or:
      return a | b;
    case Op::Xor:
      return a ^ b;
  }
  return 0;
}
const char* Name(Op op) { return op == Op::And ? "AND" : op == Op::Or ? "OR" : "XOR"; }

// Takes the low eight bits of one generator output for each byte, so image contents depend on the
// generator's state and not on the shape being filled.
tzpt::Filler Noise() {
  return [](std::mt19937& rng, uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
  };
}

using ImageFn = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t*, int32_t,
                         int32_t, int32_t);

// A null entry leaves its slot as a default-constructed Kernel, so a build without that kernel
// stays marked as such instead of becoming something callable.
std::array<Kernel, tz::kBuildCount> Wrap(const std::array<ImageFn, tz::kBuildCount>& fns) {
  std::array<Kernel, tz::kBuildCount> out;
  for (int b = 0; b < tz::kBuildCount; ++b)
    if (fns[b]) out[b] = fns[b];
  return out;
}

// Bytes 0 to 2 of every pixel combined; byte 3 is the destination's.
tzpt::RowRef ImageRef(Op op, bool threeOfFour) {
  // Captures by value because the lambda outlives this call. Width counts pixels in the
  // three-of-four layout and bytes otherwise: width 5 gives 20 bytes with j = 3, 7, 11, 15 and 19
  // skipped, against 5 bytes with none skipped. Skipped bytes keep what d already holds, so a
  // kernel that writes them shows up as a mismatch.
  return [op, threeOfFour](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t width) {
    const size_t bytes = static_cast<size_t>(width) * (threeOfFour ? 4 : 1);
    for (size_t j = 0; j < bytes; ++j)
      if (!threeOfFour || j % 4 != 3) d[j] = Apply(op, a[j], b[j]);
  };
}

TEST(BitwiseImages, EveryKernelMatchesReference) {
  // Every member of the family list, in the builds the list gives it.
  const struct {
    // The macro below fills these fields in this order, so reordering them means changing the
    // macro too.
    Op op;
    bool threeOfFour;
    std::array<ImageFn, tz::kBuildCount> fns;
  } cases[] = {
#define TZ_IMAGE_CASE_(name, op, layout, builds)        \
  {Op::op, tzpt::Lay::layout == tzpt::Lay::ThreeOfFour, \
   TZ_TEST_BUILDS_OF(TZ_BITWISE_BUILDS_##builds, name)},
      TZ_BITWISE_IMAGE_MEMBERS(TZ_IMAGE_CASE_)
#undef TZ_IMAGE_CASE_
  };
  // The AVX2 build carries no byte AND and OR of its own.
  for (const auto& c : cases) {
    // XOR on bytes and the three-of-four members are outside this check. A byte AND or OR added to
    // that build makes the expectation fail, so it has to be updated together with the family
    // list.
    if (!c.threeOfFour && c.op != Op::Xor) {
      EXPECT_EQ(c.fns[tztest::kAvx2], nullptr);
    }
  }
  tzpt::Harness h;
  // The loops below add 64 shapes, four widths at 16 offsets. Offset 5, for example, gives {w, 3,
  // 5, 10, 11, alias 2}: the three offsets move differently, so the images do not share one
  // alignment, while heights run through 1 to 3 and the alias through its first three values.
  auto shapes = tzpt::StandardShapes(2);
  // Rows long enough for the 128-byte passes of the byte kernels.
  for (int32_t w : {127, 128, 129, 300})
    for (int off = 0; off < 16; ++off)
      shapes.push_back({w, 1 + off % 3, off, 5 + off, 16 - off, static_cast<tzpt::Alias>(off % 3)});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.op)) + (c.threeOfFour ? " 3of4" : " bytes"));
    // The third argument is the bytes per unit of width and must agree with the factor ImageRef
    // applies, 4 for three of four and 1 for bytes.
    h.Run(Wrap(c.fns), 2, c.threeOfFour ? 4 : 1, ImageRef(c.op, c.threeOfFour), Noise(), shapes);
  }
}

// Constants: byte k of each pixel takes element k (the three-channel
// pattern runs c0 c1 c2 across the whole row).
TEST(BitwiseConstants, EveryKernelMatchesReference) {
  using OneFn = void (*)(uint8_t, const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
  using ManyFn =
      void (*)(const uint8_t*, const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
  // The four values differ, so applying an element to the wrong channel gives different bytes on
  // random input. The lambdas below hold this array by reference, which works because they run
  // before the test body ends.
  const uint8_t c[4] = {0x5A, 0xC3, 0x0F, 0x81};
  // The null check further down takes ones[2] to be XOR, so the byte-constant list has to keep XOR
  // as its third member.
  const struct {
    Op op;
    std::array<OneFn, tz::kBuildCount> fns;
  } ones[] = {
#define TZ_ONE_CASE_(name, op, layout, builds) \
  {Op::op, TZ_TEST_BUILDS_OF(TZ_BITWISE_BUILDS_##builds, name)},
      TZ_BITWISE_BYTE_CONST_MEMBERS(TZ_ONE_CASE_)
#undef TZ_ONE_CASE_
  };
  const struct {
    Op op;
    int channels;  // 3, 4, or 0 for three of four
    std::array<ManyFn, tz::kBuildCount> fns;
  } manys[] = {
#define TZ_MANY_CASE_(name, op, layout, builds) \
  {Op::op,                                      \
   tzpt::Lay::layout == tzpt::Lay::Three  ? 3   \
   : tzpt::Lay::layout == tzpt::Lay::Four ? 4   \
                                          : 0,  \
   TZ_TEST_BUILDS_OF(TZ_BITWISE_BUILDS_##builds, name)},
      TZ_BITWISE_PIXEL_CONST_MEMBERS(TZ_MANY_CASE_)
#undef TZ_MANY_CASE_
  };
  // The AVX2 build carries no byte XOR with a constant of its own.
  EXPECT_EQ(ones[2].fns[tztest::kAvx2], nullptr);
  tzpt::Harness h;
  // The added shapes use off % 2 where the two-image test uses off % 3, so they stay with the
  // first two alias values; these kernels read one source image.
  auto shapes = tzpt::StandardShapes(1);
  for (int32_t w : {100, 129})
    for (int off = 0; off < 16; ++off)
      shapes.push_back({w, 1 + off % 3, off, 3 + off, 16 - off, static_cast<tzpt::Alias>(off % 2)});
  for (const auto& one : ones) {
    SCOPED_TRACE(std::string(Name(one.op)) + " 1ch");
    std::array<Kernel, tz::kBuildCount> k;
    // The null test has to come before the wrapping: a lambda around a null pointer would look
    // like a present kernel and crash when called. The lambda also adapts the signature, putting
    // the constant first and dropping the harness's second source.
    for (int b = 0; b < tz::kBuildCount; ++b)
      if (one.fns[b])
        k[b] = [f = one.fns[b], &c](const uint8_t* s, int32_t ss, const uint8_t*, int32_t,
                                    uint8_t* d, int32_t ds, int32_t w,
                                    int32_t hh) { f(c[0], s, ss, d, ds, w, hh); };
    const Op op = one.op;
    h.Run(
        k, 1, 1,
        [op, &c](const uint8_t* s, const uint8_t*, uint8_t* d, int32_t w) {
          for (int32_t j = 0; j < w; ++j) d[j] = Apply(op, s[j], c[0]);
        },
        Noise(), shapes);
  }
  for (const auto& m : manys) {
    SCOPED_TRACE(std::string(Name(m.op)) + " channels " + std::to_string(m.channels));
    std::array<Kernel, tz::kBuildCount> k;
    // No null test here, unlike the byte constants, so the pixel-constant list has to give each
    // member a function in every build.
    for (int b = 0; b < tz::kBuildCount; ++b)
      k[b] = [f = m.fns[b], &c](const uint8_t* s, int32_t ss, const uint8_t*, int32_t, uint8_t* d,
                                int32_t ds, int32_t w, int32_t hh) { f(c, s, ss, d, ds, w, hh); };
    const Op op = m.op;
    // Three of four steps through memory like four channels, so both use period 4. With period 3
    // and w = 2, j runs 0 to 5 and takes c0 c1 c2 c0 c1 c2; with period 4 and keepFourth, j = 3
    // and 7 are passed over.
    const int period = m.channels == 3 ? 3 : 4;
    const bool keepFourth = m.channels == 0;
    h.Run(
        k, 1, period,
        [op, period, keepFourth, &c](const uint8_t* s, const uint8_t*, uint8_t* d, int32_t w) {
          for (int32_t j = 0; j < w * period; ++j) {
            const int ch = j % period;
            if (keepFourth && ch == 3) continue;
            d[j] = Apply(op, s[j], c[ch]);
          }
        },
        Noise(), shapes);
  }
}

// ---- The checked XOR and its public entry ----

TEST(XorPrimitive, EntryAndCheckerMatchReferenceInEveryBuild) {
  tzpt::Harness h;
  {
    SCOPED_TRACE("XorInPlace_U8");
    auto shapes = tzpt::StandardShapes(2);
    // The entry takes one source besides its result, so the wrapper ignores the harness's second
    // source. Under another alias the reference would combine a separate image that the entry
    // never receives, and the comparison would fail.
    for (auto& s : shapes) s.alias = tzpt::Alias::DstIsSrc2;  // the second image is the result
    const std::array<decltype(&tz_base::XorInPlace_U8), tz::kBuildCount> fns =
        TZ_EACH_BUILD_OF(XorInPlace_U8);
    std::array<Kernel, tz::kBuildCount> k;
    for (int b = 0; b < tz::kBuildCount; ++b)
      k[b] = [f = fns[b]](const uint8_t* s1, int32_t st1, const uint8_t*, int32_t, uint8_t* d,
                          int32_t ds, int32_t w, int32_t hh) {
        // The status is checked inside the wrapper, so it is tested for each shape run. A shape
        // with an empty size or a step below 1 would fail here even if its bytes matched.
        EXPECT_EQ(f(s1, st1, d, ds, {w, hh}), StatusOk);
      };
    h.Run(k, 2, 1, ImageRef(Op::Xor, false), Noise(), shapes);
  }
  {
    SCOPED_TRACE("CheckedXor_U8");
    const std::array<decltype(&tz_base::CheckedXor_U8), tz::kBuildCount> fns =
        TZ_EACH_BUILD_OF(CheckedXor_U8);
    std::array<Kernel, tz::kBuildCount> k;
    for (int b = 0; b < tz::kBuildCount; ++b)
      k[b] = [f = fns[b]](const uint8_t* s1, int32_t st1, const uint8_t* s2, int32_t st2,
                          uint8_t* d, int32_t ds, int32_t w, int32_t hh) {
        EXPECT_EQ(f(s1, st1, s2, st2, d, ds, {w, hh}), StatusOk);
      };
    // The checker has its own destination argument, so the standard shapes keep the aliases they
    // come with.
    h.Run(k, 2, 1, ImageRef(Op::Xor, false), Noise(), tzpt::StandardShapes(2));
  }
}

// Order: the three pointers, the three steps, then width and height.
struct XorCheckCase {
  const char* what;
  // A true flag passes nullptr in place of that buffer; the steps and sizes of the row are still
  // passed as written.
  bool null1, null2, nullDst;
  int32_t step1, step2, dstStep, width, height;
  PrimStatus expected;
};
// Rows with several faults pin the order of the checks: step 0 together with width 0 must report
// the step. The row with steps 2, 3 and 4 at width 8 and height 2 is valid although its
// destination rows overlap, the first at bytes 0 to 7 and the second at 4 to 11.
const XorCheckCase kXorCases[] = {
    {"null first source beats everything", true, false, false, 0, 0, 0, 0, 0, StatusNullPointer},
    {"null second source with bad steps and size", false, true, false, 0, -1, 0, 0, -3,
     StatusNullPointer},
    {"null destination", false, false, true, 8, 8, 0, 0, 1, StatusNullPointer},
    {"first step 0 with width 0", false, false, false, 0, 8, 8, 0, 0, StatusBadStep},
    {"second step 0 with height 0", false, false, false, 8, 0, 8, 4, 0, StatusBadStep},
    {"negative destination step", false, false, false, 8, 8, -8, 0, 4, StatusBadStep},
    {"width 0", false, false, false, 8, 8, 8, 0, 4, StatusBadSize},
    {"negative height", false, false, false, 8, 8, 8, 4, -1, StatusBadSize},
    {"step below width is accepted", false, false, false, 2, 3, 4, 8, 2, StatusOk},
    {"valid", false, false, false, 8, 8, 8, 8, 4, StatusOk},
};

TEST(XorPrimitive, CheckerTestsStepsBeforeSizeAndWritesNothingOnError) {
  const std::array<decltype(&tz_base::CheckedXor_U8), tz::kBuildCount> checked =
      TZ_EACH_BUILD_OF(CheckedXor_U8);
  const std::array<decltype(&tz_base::XorInPlace_U8), tz::kBuildCount> entry =
      TZ_EACH_BUILD_OF(XorInPlace_U8);
  for (int b : tztest::SupportedBuilds()) {
    for (const XorCheckCase& c : kXorCases) {
      SCOPED_TRACE(tztest::BuildName(b) + ": " + c.what);
      // The largest region, 8 x 4 at step 8, covers 32 of the 64 bytes, so accepted cases stay
      // inside. 0xF0 XOR 0x0F is 0xFF, which differs from the 0x11 fill, so a write made before an
      // error is returned would be seen.
      std::vector<uint8_t> s1(64, 0xF0), s2(64, 0x0F);
      tztest::Guarded dst(64);
      std::memset(dst.data(), 0x11, 64);
      const PrimStatus st =
          checked[b](c.null1 ? nullptr : s1.data(), c.step1, c.null2 ? nullptr : s2.data(), c.step2,
                     c.nullDst ? nullptr : dst.data(), c.dstStep, {c.width, c.height});
      EXPECT_EQ(st, c.expected);
      EXPECT_TRUE(dst.Intact());
      if (st != StatusOk) {
        for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.data()[i], 0x11) << i;
      }
      // Through the entry: its first image, and its second as source and result.
      if (c.null2) continue;
      // The entry has one image where the checker has a second source and a destination, so a null
      // destination becomes its null second image. Rows with a null second source have no
      // counterpart and are skipped above.
      const bool nullSecond = c.nullDst;
      // Folds two steps into one: a bad second step is kept, otherwise the destination step is
      // used. The row 8, 0, 8 gives 0 and the row 8, 8, -8 gives -8, so both still end in
      // StatusBadStep.
      const int32_t secondStep = c.step2 < 1 ? c.step2 : c.dstStep;
      tztest::Guarded img(64);
      std::memset(img.data(), 0x11, 64);
      const PrimStatus ste =
          entry[b](c.null1 ? nullptr : s1.data(), c.step1, nullSecond ? nullptr : img.data(),
                   secondStep, {c.width, c.height});
      // Worked out again rather than read from the table because the arguments were merged; the
      // order of the conditions is the order the entry has to check in.
      const PrimStatus want = c.null1 || nullSecond           ? StatusNullPointer
                              : c.step1 < 1 || secondStep < 1 ? StatusBadStep
                              : c.width < 1 || c.height < 1   ? StatusBadSize
                                                              : StatusOk;
      EXPECT_EQ(ste, want);
      EXPECT_TRUE(img.Intact());
      if (ste != StatusOk) {
        for (int i = 0; i < 64; ++i) ASSERT_EQ(img.data()[i], 0x11) << i;
      }
    }
  }
}

// The boundary pipeline's last step, through the dispatcher: a filled 5x5
// square XOR its 3x3 erosion leaves the square's 16-pixel ring.
TEST(XorPrimitive, SquareXorErosionLeavesRing) {
  std::vector<uint8_t> map(81, 0), eroded(81, 0);
  // Sets 25 pixels, and the erosion below keeps the inner 9, so 25 - 9 = 16 remain after the XOR.
  for (int y = 2; y <= 6; ++y)
    for (int x = 2; x <= 6; ++x) map[y * 9 + x] = 255;
  for (int y = 3; y <= 5; ++y)
    for (int x = 3; x <= 5; ++x) eroded[y * 9 + x] = 255;
  // The erosion is both the second operand and the result, so its buffer holds the ring
  // afterwards.
  ASSERT_EQ(XorInPlace_U8(map.data(), 9, eroded.data(), 9, {9, 9}), StatusOk);
  int ring = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool onRing =
          x >= 2 && x <= 6 && y >= 2 && y <= 6 && (x == 2 || x == 6 || y == 2 || y == 6);
      EXPECT_EQ(eroded[y * 9 + x], onRing ? 255 : 0) << x << "," << y;
      ring += eroded[y * 9 + x] == 255;
    }
  EXPECT_EQ(ring, 16);
}

TEST(XorPrimitive, BuildsGiveIdenticalBytes) {
  const std::array<decltype(&tz_base::XorInPlace_U8), tz::kBuildCount> entry =
      TZ_EACH_BUILD_OF(XorInPlace_U8);
  // The steps leave gaps of 13 and 4 bytes after each row. Those gaps are part of the compared
  // vectors, so a build that writes into one differs from the rest.
  const int32_t w = 777, h = 9, srcStep = 790, dstStep = 781;
  // The extra 7 and 2 bytes make room for the start offsets used in the call, which give the two
  // images different alignments relative to each other.
  std::vector<uint8_t> src(static_cast<size_t>(srcStep) * h + 7),
      init(static_cast<size_t>(dstStep) * h + 2);
  std::mt19937 rng(11);
  for (auto& v : src) v = static_cast<uint8_t>(rng());
  for (auto& v : init) v = static_cast<uint8_t>(rng());
  std::vector<uint8_t> first;
  for (int b : tztest::SupportedBuilds()) {
    // Each build needs a fresh copy because the XOR reads its destination; reusing one would feed
    // it the previous build's result. The first supported build sets the reference for those after
    // it.
    std::vector<uint8_t> dst = init;
    ASSERT_EQ(entry[b](src.data() + 7, srcStep, dst.data() + 2, dstStep, {w, h}), StatusOk);
    if (first.empty())
      first = dst;
    else
      EXPECT_EQ(dst, first) << tztest::BuildName(b);
  }
}

// Regions of several MiB take the walk that fetches both images ahead;
// either side of the size where it starts, with and without row gaps, the
// bytes are the plain XOR and nothing beside the rows changes.
TEST(XorPrimitive, LargeRegionsMatchReference) {
  const std::array<decltype(&tz_base::XorInPlace_U8), tz::kBuildCount> entry =
      TZ_EACH_BUILD_OF(XorInPlace_U8);
  const struct {
    int32_t width, height, srcStep, dstStep, dstOffset;
  } cases[] = {
      {2048, 2047, 2048, 2048, 0},  // one run, just under 4 MiB
      {2048, 2048, 2048, 2048, 0},  // one run of exactly 4 MiB
      {4099, 1100, 4099, 4099, 5},  // one run, odd width, unaligned destination
      {3001, 1500, 3016, 3008, 3},  // rows with gaps in both images
  };
  std::mt19937 rng(23);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The span stops at the last row's final pixel, without the gap that would follow. For 3001 x
    // 1500 at step 3016 that is 3016 * 1499 + 3001 = 4523985 bytes.
    const size_t srcSpan = static_cast<size_t>(c.srcStep) * (c.height - 1) + c.width;
    const size_t dstSpan = static_cast<size_t>(c.dstStep) * (c.height - 1) + c.width;
    std::vector<uint8_t> src(srcSpan), init(dstSpan);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    for (auto& v : init) v = static_cast<uint8_t>(rng());
    // Starting from the initial destination keeps the gap bytes in the expected image, so the
    // comparison over the whole span covers them as well as the rows.
    std::vector<uint8_t> want = init;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        want[static_cast<size_t>(y) * c.dstStep + x] ^= src[static_cast<size_t>(y) * c.srcStep + x];
    for (int b : tztest::SupportedBuilds()) {
      SCOPED_TRACE(tztest::BuildName(b));
      tztest::Guarded dst(dstSpan + c.dstOffset);
      uint8_t* d = dst.data() + c.dstOffset;
      std::copy(init.begin(), init.end(), d);
      ASSERT_EQ(entry[b](src.data(), c.srcStep, d, c.dstStep, {c.width, c.height}), StatusOk);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), d));
      EXPECT_TRUE(dst.Intact());
    }
  }
}

TEST(XorPrimitive, ImageWithItselfClears) {
  for (int b : tztest::SupportedBuilds()) {
    const std::array<decltype(&tz_base::XorInPlace_U8), tz::kBuildCount> entry =
        TZ_EACH_BUILD_OF(XorInPlace_U8);
    tztest::Guarded img(40 * 3);
    // The multiplier is odd, so the 120 bytes all differ. The one zero falls at index 83, since 83
    // * 37 + 1 = 3072, and that is row 2, column 3, inside the cleared width. The gap bytes are
    // therefore nonzero, and clearing one by mistake is visible.
    for (size_t i = 0; i < img.size(); ++i) img.data()[i] = static_cast<uint8_t>(i * 37 + 1);
    // Both pointers are the same image. Width 33 against step 40 leaves 7 bytes per row that must
    // keep the pattern.
    ASSERT_EQ(entry[b](img.data(), 40, img.data(), 40, {33, 3}), StatusOk);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 40; ++x)
        EXPECT_EQ(img.data()[y * 40 + x], x < 33 ? 0 : static_cast<uint8_t>((y * 40 + x) * 37 + 1));
    EXPECT_TRUE(img.Intact());
  }
}

TEST(BitwiseConstants, WorkedCases) {
  for (int b : tztest::SupportedBuilds()) {
    SCOPED_TRACE(tztest::BuildName(b));
    const std::array<decltype(&tz_base::AndConst_U8_1ch), tz::kBuildCount> and1 =
        TZ_EACH_BUILD_OF(AndConst_U8_1ch);
    const std::array<decltype(&tz_base::OrConst_U8_1ch), tz::kBuildCount> or1 =
        TZ_EACH_BUILD_OF(OrConst_U8_1ch);
    const std::array<decltype(&tz_base::XorConst_U8_4ch), tz::kBuildCount> xor4 =
        TZ_EACH_BUILD_OF(XorConst_U8_4ch);
    // Rows of 50 bytes at step 50 leave no gaps, so whole vectors can be compared.
    std::vector<uint8_t> img(3 * 50), orig(img.size());
    for (size_t i = 0; i < img.size(); ++i) orig[i] = static_cast<uint8_t>(i * 11 + 3);
    img = orig;
    and1[b](0, img.data(), 50, img.data(), 50, 50, 3);
    EXPECT_EQ(img, std::vector<uint8_t>(img.size(), 0));
    or1[b](255, orig.data(), 50, img.data(), 50, 50, 3);
    EXPECT_EQ(img, std::vector<uint8_t>(img.size(), 255));
    if (b != tztest::kAvx2) {
      // Indexed by b, so the order here must follow the build numbering, and the AVX2 build, which
      // has no entry, must be numbered after these four.
      const std::array<decltype(&tz_base::XorConst_U8_1ch), 4> xor1 = {
          &tz_base::XorConst_U8_1ch, &tz_ssse3::XorConst_U8_1ch, &tz_sse41::XorConst_U8_1ch,
          &tz_avx::XorConst_U8_1ch};
      // The OR above left 255 everywhere, so the pattern is restored first. XOR with 255 is the
      // complement: the first byte goes from 3 to 252 and back to 3.
      img = orig;
      xor1[b](255, img.data(), 50, img.data(), 50, 50, 3);
      for (size_t i = 0; i < img.size(); ++i) ASSERT_EQ(img[i], static_cast<uint8_t>(~orig[i]));
      xor1[b](255, img.data(), 50, img.data(), 50, 50, 3);
      EXPECT_EQ(img, orig);  // twice restores
    }
    // The constant's lowest byte applies to byte 0 of every pixel, also
    // at a destination that is not a multiple of 4.
    const uint8_t c[4] = {1, 2, 4, 8};
    // XOR with zeros yields the constant itself, so the output shows which element each byte
    // received: j = 5 must give c[1] = 2 at out[6]. The extra byte allows the start at out + 1.
    std::vector<uint8_t> zeros(4 * 9 + 1, 0), out(4 * 9 + 1, 0);
    xor4[b](c, zeros.data(), 36, out.data() + 1, 36, 9, 1);
    for (int j = 0; j < 36; ++j) ASSERT_EQ(out[1 + j], c[j % 4]) << j;
    EXPECT_EQ(out[0], 0);
  }
}

TEST(BitwiseKernels, EmptyRegionTouchesNothing) {
  for (int b : tztest::SupportedBuilds()) {
    const std::array<decltype(&tz_base::Xor_U8_3of4ch), tz::kBuildCount> x =
        TZ_EACH_BUILD_OF(Xor_U8_3of4ch);
    const std::array<decltype(&tz_base::OrConst_U8_3ch), tz::kBuildCount> o =
        TZ_EACH_BUILD_OF(OrConst_U8_3ch);
    tztest::Guarded s(64), d(64);
    const uint8_t c[3] = {1, 2, 3};
    // Zero and a negative count both mean nothing to do. The XOR is tried with each as width and
    // as height, the OR as width.
    for (int32_t n : {0, -4}) {
      x[b](s.data(), 16, s.data(), 16, d.data(), 16, n, 2);
      x[b](s.data(), 16, s.data(), 16, d.data(), 16, 2, n);
      o[b](c, s.data(), 16, d.data(), 16, n, 2);
    }
    EXPECT_TRUE(d.Intact());
    // The test never fills d, so 0xA5 is the value Guarded gives its data. Intact covers the bytes
    // around the data and this loop the data itself.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d.data()[i], 0xA5) << i;
  }
}

}  // namespace
