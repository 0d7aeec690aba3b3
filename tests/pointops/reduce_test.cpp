/*
 * Compares reduction kernels (extremes, extremes with position, byte and value searches) with
 * plain scans written out here, build by build. The randomised tests share one path: a region is
 * placed near an unreadable page, filled from a fixed-seed source, scanned by the plain reference,
 * then handed to the builds that have the kernel and can run on this processor. The order matters:
 * placing a region overwrites its contents with poison, and the reference must see the final
 * values of the channels compared. Kernels are held in tables indexed by build number, where an
 * entry may be null, so a build is checked before its entry is called.
 */
#include <gtest/gtest.h>

#include <string_view>

#include <array>
#include <string>
#include <vector>

#include "placed_region.h"
#include "pointops/reduce.h"
#include "tz_test_builds.h"

namespace {

using tztest::ByteSource;

// The layouts the family list names.
enum class Lay { One, Three, Four, ThreeOfFour };
using tztest::PlacedRegion;

// The wider family exists in every build but Avx2: a per-build table with
// null for the builds a member lacks.
#define SSE_BUILDS_OF(name) TZ_TEST_BUILDS_OF(TZ_REDUCE_BUILDS_NoAvx2, name)

// Plain references: per channel c (of `report` channels of `pixel`-byte
// pixels), the extreme over the region.
struct Extremes {
  // The start values are the neutral ones for each direction, so the first pixel replaces them
  // whatever it holds. Four entries cover the widest pixel; a narrower one leaves the rest at 255
  // and 0.
  std::array<uint8_t, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
};
// Scans every byte of the pixel, including a fourth byte that a three-of-four kernel does not
// report; callers compare just the reported channels. The region must have been placed first,
// because row() counts from the start that Place() sets.
Extremes PlainExtremes(PlacedRegion& r, int width, int pixel) {
  Extremes e;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < pixel; ++c) {
        const uint8_t v = r.row(y)[x * pixel + c];
        e.lo[c] = std::min(e.lo[c], v);
        e.hi[c] = std::max(e.hi[c], v);
      }
  return e;
}

// Contents of a case: 0 keeps clear of both extremes (a read of poison 0 or
// 255 shows in the result), 1 uses every value (the early stops fire), 2
// puts extremes into every channel but the last (a stop must not fire).
void Fill(PlacedRegion& r, int width, int pixel, int report, int contents, ByteSource& bytes) {
  // The gap bytes between rows are not touched and keep their poison, so a kernel that reads into
  // a gap meets it just as it would before the first row or after the last.
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < pixel; ++c)
        r.row(y)[x * pixel + c] = contents == 1 ? bytes(0, 255) : bytes(1, 254);
  // With two or more reported channels, all but the last get a 0 and a 255 at random places. With
  // one reported channel the loop does not run, and the contents are like case 0.
  if (contents == 2)
    for (int c = 0; c + 1 < report; ++c) {
      // The two picks are independent and can hit the same byte, as they must in a 1x1 region; the
      // 255 then overwrites the 0. That is harmless because the expected values are scanned after
      // filling.
      r.row(static_cast<int>(bytes.Index(r.height())))[bytes.Index(width) * pixel + c] = 0;
      r.row(static_cast<int>(bytes.Index(r.height())))[bytes.Index(width) * pixel + c] = 255;
    }
}

// Width is in pixels, while gap is in bytes added to the packed row to form the step. A width of
// 10 three-byte pixels with gap 5 gives a step of 35.
struct Shape {
  int width, height, gap, offset;
};

// Widths 1 to 70 (every head, block and tail length), heights 1 to 4, rows
// packed or with gaps, first row at every offset modulo `offsets`.
template <class Fn>
void ForEachShape(int offsets, Fn fn) {
  // Taller regions take every third offset to limit the number of cases: with 16 offsets, height 1
  // visits all sixteen, while heights 2 to 4 visit 0, 3, 6, 9, 12 and 15.
  for (int width = 1; width <= 70; ++width)
    for (int height = 1; height <= 4; ++height)
      for (int gap : {0, 5, 19})
        for (int offset = 0; offset < offsets; offset += (height == 1 ? 1 : 3))
          fn(Shape{width, height, gap, offset});
}

// ---------------------------------------------------------------------------
// One-channel maximum of every build.

TEST(Max, EveryBuildMatchesPlainScanAndReadsOnlyTheRegion) {
  const auto builds =
      std::array<decltype(&tz_base::Max_U8_1ch), tz::kBuildCount> TZ_EACH_BUILD_OF(Max_U8_1ch);
  // A fixed seed makes the contents the same on every run, so the shape named in a failure message
  // can be reproduced.
  ByteSource bytes(7);
  // Offsets modulo 32 for the Avx2 kernel's unaligned start and end loads.
  ForEachShape(32, [&](Shape s) {
    // The step counts the gap but the last row has none after it, so the region ends at its last
    // pixel and the unreadable page follows within 15 bytes.
    PlacedRegion r(s.width, s.height, s.width + s.gap);
    for (int contents = 0; contents < 3; ++contents) {
      // Poison 255 around the region: any byte read outside it shows.
      r.Place(s.offset, 255);
      // Values stop at 254, so in cases 0 and 2 a result of 255 can come just from poison. Case 2
      // is all zeros, the smallest maximum there can be.
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) r.row(y)[x] = contents == 2 ? 0 : bytes(0, 254);
      // Case 1 plants a single 255 at a random position, which gives a kernel that stops at the
      // largest value its chance to do so in any row and column.
      if (contents == 1) r.row(static_cast<int>(bytes.Index(s.height)))[bytes.Index(s.width)] = 255;
      const uint8_t expected = PlainExtremes(r, s.width, 1).hi[0];
      for (int b : tztest::SupportedBuilds()) {
        uint8_t got = 0x5A;
        builds[b](r.row(0), static_cast<int32_t>(r.step()), s.width, s.height, &got);
        ASSERT_EQ(got, expected) << tztest::BuildName(b) << " w" << s.width << " h" << s.height
                                 << " gap" << s.gap << " off" << s.offset << " c" << contents;
      }
    }
  });
}

// The third case has a null source, a null destination and an empty size at once and expects the
// null status, so pointers are judged before the size. Zero and negative sizes share one status.
TEST(Max, CheckedFormRefusesNullAndEmptyWithoutWriting) {
  const auto builds =
      std::array<decltype(&tz_base::CheckedMax_U8_1ch), tz::kBuildCount> TZ_EACH_BUILD_OF(
          CheckedMax_U8_1ch);
  uint8_t img[16] = {3, 9, 200, 1};
  struct Case {
    const uint8_t* src;
    bool nullDst;
    ImageSize size;
    PrimStatus expected;
  } cases[] = {
      {nullptr, false, {4, 1}, StatusNullPointer}, {img, true, {4, 1}, StatusNullPointer},
      {nullptr, true, {0, 0}, StatusNullPointer},  {img, false, {0, 1}, StatusBadSize},
      {img, false, {4, 0}, StatusBadSize},         {img, false, {-3, 1}, StatusBadSize},
      {img, false, {4, INT32_MIN}, StatusBadSize}, {img, false, {4, 1}, StatusOk},
  };
  for (int b : tztest::SupportedBuilds())
    for (const Case& c : cases) {
      // 0x77 differs from the maximum of the four pixels, 200, so the check after the call tells a
      // refused call that left the output alone from one that wrote a result.
      uint8_t out = 0x77;
      EXPECT_EQ(builds[b](c.src, 4, c.size, c.nullDst ? nullptr : &out), c.expected)
          << tztest::BuildName(b);
      EXPECT_EQ(out, c.expected == StatusOk ? 200 : 0x77);
    }
}

// The step is used as given: zero repeats the first row, a negative one walks up.
TEST(Max, StepIsUsedUnchecked) {
  const auto builds =
      std::array<decltype(&tz_base::CheckedMax_U8_1ch), tz::kBuildCount> TZ_EACH_BUILD_OF(
          CheckedMax_U8_1ch);
  // Each row has a different maximum (17, 99, 42), so the result tells which rows were read.
  uint8_t img[3][40] = {};
  img[0][5] = 17;
  img[1][39] = 99;
  img[2][0] = 42;
  for (int b : tztest::SupportedBuilds()) {
    uint8_t out = 0;
    // With step 0 all three rows are img[1], giving 99.
    EXPECT_EQ(builds[b](img[1], 0, {40, 3}, &out), StatusOk);
    EXPECT_EQ(out, 99);
    // Starting at img[2] with step -40, the second row is img[1], so the maximum rises from 42 to
    // 99. A walk downwards would leave the array.
    EXPECT_EQ(builds[b](img[2], -40, {40, 2}, &out), StatusOk);
    EXPECT_EQ(out, 99);
    // With height 1 the step must not matter: reaching img[1] would give 99 instead of 17.
    EXPECT_EQ(builds[b](img[0], 40, {40, 1}, &out), StatusOk);
    EXPECT_EQ(out, 17);
  }
}

// ---------------------------------------------------------------------------
// The wider family.

struct RegionMember {
  const char* name;
  int pixel;   // bytes per pixel
  int report;  // channels reported
  bool min, max;
  // Bit b stands for build b. Test it before using call, which indexes the member's table without
  // checking for a null entry.
  unsigned builds;  // the builds that have the member, as bits over the build list
  // Calls the build's member; writes the minima to lo and maxima to hi.
  void (*call)(int build, const uint8_t*, int32_t, int32_t, int32_t, uint8_t* lo, uint8_t* hi);
};

// Each member of the family list; a build that lacks it gets a null call.
#define TZ_REGION_ARGS_Min lo
// These macros choose the output arguments by direction, so that members with one output and
// members with two fit the same call signature.
#define TZ_REGION_ARGS_Max hi
#define TZ_REGION_ARGS_MinMax lo, hi
// Turns one line of the family list into a RegionMember. The layout gives bytes per pixel and
// channels reported: One is 1 and 1, Three 3 and 3, Four 4 and 4, ThreeOfFour 4 and 3. A MinMax
// direction differs from both "Max" and "Min", so it sets both flags. The lambda captures nothing,
// as it must to convert to a plain function pointer, so it names the member's table itself. The
// void casts silence the unused output of a one-direction member.
#define TZ_REGION_MEMBER_(name, dir, layout, builds)                                        \
  {#name,                                                                                   \
   Lay::layout == Lay::One     ? 1                                                          \
   : Lay::layout == Lay::Three ? 3                                                          \
                               : 4,                                                         \
   Lay::layout == Lay::One    ? 1                                                           \
   : Lay::layout == Lay::Four ? 4                                                           \
                              : 3,                                                          \
   std::string_view(#dir) != "Max",                                                         \
   std::string_view(#dir) != "Min",                                                         \
   TZ_BUILD_MASK(TZ_REDUCE_BUILDS_##builds),                                                \
   [](int b, const uint8_t* p, int32_t s, int32_t w, int32_t h, uint8_t* lo, uint8_t* hi) { \
     (void)lo;                                                                              \
     (void)hi;                                                                              \
     TZ_TEST_BUILDS_OF(TZ_REDUCE_BUILDS_##builds, name)                                     \
     [static_cast<size_t>(b)](p, s, w, h, TZ_REGION_ARGS_##dir);                            \
   }},

const RegionMember kRegionMembers[] = {TZ_REDUCE_REGION_MEMBERS(TZ_REGION_MEMBER_)};
#undef TZ_REGION_MEMBER_

// Whether this processor runs build b of the wider family.
bool HasBuild(int b) {
  // Both halves are needed: the mask bit says the table has an entry for the build, and
  // BuildSupported says its instructions can run here.
  return ((TZ_BUILD_MASK(TZ_REDUCE_BUILDS_NoAvx2) >> b) & 1) != 0 && tztest::BuildSupported(b);
}

// For each member, shape and contents, runs the builds that have it and compares every output
// byte, including those the member must leave alone.
TEST(Reduce, RegionMembersMatchPlainScanInEveryBuild) {
  ByteSource bytes(11);
  for (const RegionMember& m : kRegionMembers)
    ForEachShape(16, [&](Shape s) {
      // Row bytes and step are in bytes, not pixels: 3 pixels of 4 bytes with gap 5 give rows of
      // 12 bytes, 17 apart.
      PlacedRegion r(static_cast<size_t>(s.width) * m.pixel, s.height, s.width * m.pixel + s.gap);
      for (int contents = 0; contents < 3; ++contents)
        for (uint8_t poison : {uint8_t{0}, uint8_t{255}}) {
          // Both poisons are needed, since a stray 0 shows in a minimum and a stray 255 in a
          // maximum. Place() runs again for each, so nothing remains from the previous round.
          r.Place(s.offset, poison);
          Fill(r, s.width, m.pixel, m.report, contents, bytes);
          // Scanned before the fourth bytes are overwritten below. This is sound because channel 3
          // of such a member is not compared with the reference.
          Extremes e = PlainExtremes(r, s.width, m.pixel);
          // The fourth byte of three-of-four pixels is extreme yet never reported.
          if (m.report == 3 && m.pixel == 4)
            for (int y = 0; y < s.height; ++y)
              for (int x = 0; x < s.width; ++x) r.row(y)[x * 4 + 3] = (x + y) % 2 ? 0 : 255;
          for (int b = 0; b < tz::kBuildCount; ++b) {
            if (((m.builds >> b) & 1) == 0 || !tztest::BuildSupported(b)) continue;
            // Five bytes are one more than the widest report, so a kernel that writes a whole
            // group of four, or one byte too many, changes a 0x5A that the loop below checks.
            uint8_t lo[5] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A}, hi[5] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
            m.call(b, r.row(0), static_cast<int32_t>(r.step()), s.width, s.height, lo, hi);
            for (int c = 0; c < 5; ++c) {
              // For a three-of-four Min member, channels 0 to 2 of lo must equal the reference,
              // while lo[3], lo[4] and all of hi must still be 0x5A.
              const bool reported = c < m.report;
              ASSERT_EQ(lo[c], reported && m.min ? e.lo[c] : 0x5A)
                  << m.name << " " << tztest::BuildName(b) << " c" << c << " w" << s.width << " h"
                  << s.height << " gap" << s.gap << " off" << s.offset << " contents" << contents;
              ASSERT_EQ(hi[c], reported && m.max ? e.hi[c] : 0x5A)
                  << m.name << " " << tztest::BuildName(b) << " c" << c << " w" << s.width << " h"
                  << s.height << " gap" << s.gap << " off" << s.offset << " contents" << contents;
            }
          }
        }
    });
}

// Tests the kernels that reduce a single row and write one direction to one output, so the table
// needs a min flag but no second array.
TEST(Reduce, RowMembersMatchPlainScanInEveryBuild) {
  using RowFn = void (*)(const uint8_t*, uint32_t, uint8_t*);
  struct RowMember {
    const char* name;
    int pixel, report;
    bool min;
    std::array<RowFn, tz::kBuildCount> builds;
  } members[] = {
#define TZ_ROW_MEMBER_(name, dir, layout, builds)                              \
  {#name, Lay::layout == Lay::Three ? 3 : 4, Lay::layout == Lay::Four ? 4 : 3, \
   std::string_view(#dir) == "Min", TZ_TEST_BUILDS_OF(TZ_REDUCE_BUILDS_##builds, name)},
      TZ_REDUCE_ROW_MEMBERS(TZ_ROW_MEMBER_)
#undef TZ_ROW_MEMBER_
  };
  ByteSource bytes(13);
  for (const RowMember& m : members)
    for (int n = 1; n <= 70; ++n)
      for (int offset = 0; offset < 16; ++offset) {
        PlacedRegion r(static_cast<size_t>(n) * m.pixel, 1, n * m.pixel);
        // The poison is the extreme the member looks for, and contents 0 keeps the reported
        // channels within 1 to 254, so a byte read outside the row drives the result to 0 or 255.
        r.Place(offset, m.min ? 0 : 255);
        Fill(r, n, m.pixel, m.report, 0, bytes);
        // The fourth byte gets the same extreme as the poison, so a kernel that lets it leak into
        // a reported channel fails too.
        if (m.report == 3 && m.pixel == 4)
          for (int x = 0; x < n; ++x) r.row(0)[x * 4 + 3] = m.min ? 0 : 255;
        Extremes e = PlainExtremes(r, n, m.pixel);
        for (int b = 0; b < tz::kBuildCount; ++b) {
          // Tests the table entry itself rather than HasBuild(), since each row member may name
          // its own build list.
          if (!m.builds[size_t(b)] || !tztest::BuildSupported(b)) continue;
          uint8_t out[5] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
          m.builds[size_t(b)](r.row(0), static_cast<uint32_t>(n), out);
          for (int c = 0; c < 5; ++c)
            ASSERT_EQ(out[c], c < m.report ? (m.min ? e.lo[c] : e.hi[c]) : 0x5A)
                << m.name << " " << tztest::BuildName(b) << " n" << n << " off" << offset << " c"
                << c;
        }
      }
}

// The position is the first occurrence in row order; a narrow range of
// values makes the extreme occur many times.
TEST(Reduce, IndexMembersReportFirstOccurrence) {
  const auto mins = SSE_BUILDS_OF(MinIndex_U8_1ch);
  const auto maxs = SSE_BUILDS_OF(MaxIndex_U8_1ch);
  ByteSource bytes(17);
  ForEachShape(16, [&](Shape s) {
    PlacedRegion r(s.width, s.height, s.width + s.gap);
    for (int contents = 0; contents < 3; ++contents) {
      // Case 2 fills the region with 255, so its poison is 0, which would lower the minimum. The
      // other cases use 255, which would raise a maximum below it.
      r.Place(s.offset, contents == 2 ? 0 : 255);
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
          r.row(y)[x] = contents == 0 ? bytes(100, 104) : contents == 1 ? bytes(0, 255) : 255;
      // The starts lie outside the byte range, so the first pixel sets both extremes and their
      // positions even when it is 255 or 0.
      int lo = 256, hi = -1, loX = 0, loY = 0, hiX = 0, hiY = 0;
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
          const int v = r.row(y)[x];
          // The strict comparison keeps the first of equal values: for 100, 103, 100 the minimum
          // stays at x 0. A non-strict one would report the last.
          if (v < lo) lo = v, loX = x, loY = y;
          if (v > hi) hi = v, hiX = x, hiY = y;
        }
      for (int b = 0; b < tz::kBuildCount; ++b) {
        if (!HasBuild(b)) continue;
        uint8_t value = 0x5A;
        // -1 is no valid position, so a kernel that finds the value but leaves the coordinates
        // unwritten is caught.
        int32_t x = -1, y = -1;
        mins[b](r.row(0), static_cast<int32_t>(r.step()), s.width, s.height, &value, &x, &y);
        ASSERT_EQ(value, lo) << tztest::BuildName(b) << " w" << s.width << " h" << s.height;
        ASSERT_EQ(x, loX) << tztest::BuildName(b) << " w" << s.width << " h" << s.height << " off"
                          << s.offset;
        ASSERT_EQ(y, loY) << tztest::BuildName(b) << " w" << s.width << " h" << s.height;
        maxs[b](r.row(0), static_cast<int32_t>(r.step()), s.width, s.height, &value, &x, &y);
        ASSERT_EQ(value, hi) << tztest::BuildName(b);
        ASSERT_EQ(x, hiX) << tztest::BuildName(b) << " w" << s.width << " h" << s.height << " off"
                          << s.offset;
        ASSERT_EQ(y, hiY) << tztest::BuildName(b);
      }
    }
  });
}

TEST(Reduce, FindByteInRowGivesFirstMatchOrRowEnd) {
  const auto builds = SSE_BUILDS_OF(FindByteInRow_U8);
  for (int n = 1; n <= 70; ++n)
    for (int offset = 0; offset < 16; ++offset)
      for (int at = -1; at < n; ++at) {
        PlacedRegion r(n, 1, n);
        // The poison equals the byte searched for, so a kernel that looks past the end finds a
        // false match there instead of returning the row end.
        uint8_t* row = r.Place(offset, 7);
        std::memset(row, 1, n);
        if (at >= 0) {
          row[at] = 7;
          // A second match three bytes on must not win. With n 5 and at 1, the sevens are at 1 and
          // 4 and the result must be row + 1.
          if (at + 3 < n) row[at + 3] = 7;
        }
        for (int b = 0; b < tz::kBuildCount; ++b) {
          if (!HasBuild(b)) continue;
          ASSERT_EQ(builds[b](7, row, static_cast<uint32_t>(n)), row + (at < 0 ? n : at))
              << tztest::BuildName(b) << " n" << n << " off" << offset << " at" << at;
        }
      }
}

// Only byte 0 of a pixel is compared, and a value outside 0..255 matches no
// pixel, whether it falls in the gathered groups of eight or the last pixels.
TEST(Reduce, FindValueInRowComparesFirstByteOnly) {
  using FindFn = int32_t (*)(const uint8_t*, uint32_t, int32_t, int32_t*);
  // Giving both tables the same type lets the conditional expression below pick one by pixel size.
  const std::array<FindFn, tz::kBuildCount> three = SSE_BUILDS_OF(FindValueInRow_U8_3ch);
  const std::array<FindFn, tz::kBuildCount> four = SSE_BUILDS_OF(FindValueInRow_U8_4ch);
  for (int pixel : {3, 4})
    for (int n = 1; n <= 40; ++n)
      for (int at = -1; at < n; ++at)
        for (int32_t value : {42, 42 + 256, -256 + 42, -1, 256}) {
          std::vector<uint8_t> row(static_cast<size_t>(n) * pixel, 1);
          // A decoy in bytes 1 and 2 of every pixel before the match.
          for (int p = 0; p < n; ++p) row[p * pixel + 1] = row[p * pixel + 2] = 42;
          // Byte 0 matches at pixel at and again two pixels later, where there is room, so
          // returning a later match fails.
          if (at >= 0) row[at * pixel] = 42;
          if (at >= 0 && at + 2 < n) row[(at + 2) * pixel] = 42;
          // The values 298 and -214 have 42 as their low byte, so a kernel that cuts the value
          // down to a byte would match; they must give n, as a row without a match does.
          const int32_t expected = (value == 42 && at >= 0) ? at : n;
          for (int b = 0; b < tz::kBuildCount; ++b) {
            if (!HasBuild(b)) continue;
            // The result comes back twice, as return value and through the pointer. Starting from
            // -7, which is never expected, shows whether the pointer was written.
            int32_t index = -7;
            const int32_t got =
                (pixel == 3 ? three : four)[b](row.data(), static_cast<uint32_t>(n), value, &index);
            ASSERT_EQ(got, expected) << tztest::BuildName(b) << " px" << pixel << " n" << n << " at"
                                     << at << " v" << value;
            ASSERT_EQ(index, expected);
          }
        }
}

// Once the extreme is certain no further row is read: the second row of
// these regions is an unreadable page.
TEST(Reduce, EarlyStopsReadNoFurtherRow) {
  const auto max1 =
      std::array<decltype(&tz_base::Max_U8_1ch), tz::kBuildCount> TZ_EACH_BUILD_OF(Max_U8_1ch);
  for (int width : {1, 3, 8, 16, 37, 64}) {
    for (int b : tztest::SupportedBuilds()) {
      // The block is exactly one row long and the step equals the row, so the second row begins on
      // the unreadable page and touching it faults.
      tztest::GuardPageBlock block(width);
      uint8_t* row = block.data();
      std::memset(row, 7, width);
      // A single 255 in the middle, at byte 18 for width 37, makes the maximum certain within the
      // first row but not at its start.
      row[width / 2] = 255;
      uint8_t out = 0;
      max1[b](row, width, width, 2, &out);
      EXPECT_EQ(out, 255) << tztest::BuildName(b) << " w" << width;
    }
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!HasBuild(b)) continue;
      SCOPED_TRACE(tztest::BuildName(b) + " w" + std::to_string(width));
      uint8_t lo[4] = {}, hi[4] = {};
      for (int pixel : {1, 3, 4}) {
        const int n = width * pixel;
        tztest::GuardPageBlock block(n);
        uint8_t* row = block.data();
        // One extreme everywhere, then both extremes in alternate pixels.
        std::memset(row, 0, n);
        // An all-zero row settles the minimum in every channel, so each kernel must return without
        // touching the second row, also the one that ignores the fourth byte.
        if (pixel == 1) {
          SSE_BUILDS_OF(Min_U8_1ch)[b](row, n, width, 2, lo);
          uint8_t value = 9;
          int32_t x = -1, y = -1;
          SSE_BUILDS_OF(MinIndex_U8_1ch)[b](row, n, width, 2, &value, &x, &y);
          EXPECT_EQ(value, 0);
          EXPECT_EQ(x, 0);
        } else if (pixel == 3) {
          SSE_BUILDS_OF(Min_U8_3ch)[b](row, n, width, 2, lo);
        } else {
          SSE_BUILDS_OF(Min_U8_4ch)[b](row, n, width, 2, lo);
          SSE_BUILDS_OF(Min_U8_3of4ch)[b](row, n, width, 2, lo);
        }
        // The same for the maximum, with every channel already at 255 in the first row.
        std::memset(row, 255, n);
        if (pixel == 1) {
          uint8_t value = 9;
          int32_t x = -1, y = -1;
          SSE_BUILDS_OF(MaxIndex_U8_1ch)[b](row, n, width, 2, &value, &x, &y);
          EXPECT_EQ(value, 255);
        } else if (pixel == 3) {
          SSE_BUILDS_OF(Max_U8_3ch)[b](row, n, width, 2, hi);
        } else {
          SSE_BUILDS_OF(Max_U8_4ch)[b](row, n, width, 2, hi);
          SSE_BUILDS_OF(Max_U8_3of4ch)[b](row, n, width, 2, hi);
        }
        // At width 1 a row cannot hold both extremes, so a search for both would go on into the
        // unreadable row. Widths below 8 are left out of this part.
        if (width < 8) continue;
        // Even pixels are 0 and odd ones 255 in all their bytes, so both extremes are certain in
        // every channel after the first row.
        for (int x = 0; x < width; ++x) std::memset(row + x * pixel, x % 2 ? 255 : 0, pixel);
        if (pixel == 1) SSE_BUILDS_OF(MinMax_U8_1ch)[b](row, n, width, 2, lo, hi);
        if (pixel == 4) {
          SSE_BUILDS_OF(MinMax_U8_4ch)[b](row, n, width, 2, lo, hi);
          SSE_BUILDS_OF(MinMax_U8_3of4ch)[b](row, n, width, 2, lo, hi);
        }
        EXPECT_EQ(lo[0], 0);
        EXPECT_EQ(hi[0], 255);
      }
    }
  }
}

// Small cases with literal expected results, which do not depend on the plain scans above.
TEST(Reduce, WorkedCases) {
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!HasBuild(b)) continue;
    SCOPED_TRACE(tztest::BuildName(b));
    {
      // The pixels are (5,0,9), (0,7,9) and (8,8,0): each channel finds its 0 in a different
      // pixel, so all three must be read.
      const uint8_t px[] = {5, 0, 9, 0, 7, 9, 8, 8, 0};
      uint8_t lo[3] = {1, 1, 1};
      SSE_BUILDS_OF(Min_U8_3ch)[b](px, 9, 3, 1, lo);
      EXPECT_EQ(std::vector<uint8_t>(lo, lo + 3), (std::vector<uint8_t>{0, 0, 0}));
    }
    {
      // Channel 2 never reaches 0: the whole region is read.
      uint8_t px[2][30];
      // Channels 0 and 1 are 0 from the first pixel, while channel 2 falls as 200 - i - y. Its
      // smallest value is in the last pixel of the second row, 200 - 29 - 1 = 170, so stopping
      // early gives a larger one.
      for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 30; ++i) px[y][i] = i % 3 == 2 ? static_cast<uint8_t>(200 - i - y) : 0;
      uint8_t lo[3] = {};
      SSE_BUILDS_OF(Min_U8_3ch)[b](&px[0][0], 30, 10, 2, lo);
      EXPECT_EQ(std::vector<uint8_t>(lo, lo + 3), (std::vector<uint8_t>{0, 0, 200 - 29 - 1}));
    }
    {
      // With a single pixel the minimum and the maximum are both that pixel.
      const uint8_t px[] = {1, 2, 3};
      uint8_t lo[3] = {}, hi[3] = {};
      SSE_BUILDS_OF(MinMax_U8_3ch)[b](px, 3, 1, 1, lo, hi);
      EXPECT_EQ(std::vector<uint8_t>(lo, lo + 3), (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(std::vector<uint8_t>(hi, hi + 3), (std::vector<uint8_t>{1, 2, 3}));
    }
    {
      // The fourth byte is the smallest but must neither enter the minima nor be written to lo[3],
      // which keeps its 0x5A.
      const uint8_t px[] = {9, 9, 9, 0};
      uint8_t lo[4] = {1, 1, 1, 0x5A};
      SSE_BUILDS_OF(Min_U8_3of4ch)[b](px, 4, 1, 1, lo);
      EXPECT_EQ(std::vector<uint8_t>(lo, lo + 4), (std::vector<uint8_t>{9, 9, 9, 0x5A}));
    }
    {
      uint8_t img[5][12];
      std::memset(img, 50, sizeof img);
      // Two zeros: row order puts (9, 1) before (5, 3), although the second has the smaller
      // column.
      img[1][9] = 0;
      img[3][5] = 0;
      uint8_t v = 1;
      int32_t x = -1, y = -1;
      SSE_BUILDS_OF(MinIndex_U8_1ch)[b](&img[0][0], 12, 12, 5, &v, &x, &y);
      EXPECT_EQ(v, 0);
      EXPECT_EQ(x, 9);
      EXPECT_EQ(y, 1);
      std::memset(img, 255, sizeof img);
      // No byte lies below 255, so a kernel that records a position just when it finds something
      // smaller than 255 would miss (0, 0). x and y still hold 9 and 1 from the call before, which
      // would show it.
      SSE_BUILDS_OF(MinIndex_U8_1ch)[b](&img[0][0], 12, 12, 5, &v, &x, &y);
      EXPECT_EQ(v, 255);
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0);
      std::memset(img, 0, sizeof img);
      // The mirror case: the maximum of an all-zero image is 0, at the first pixel.
      SSE_BUILDS_OF(MaxIndex_U8_1ch)[b](&img[0][0], 12, 12, 5, &v, &x, &y);
      EXPECT_EQ(v, 0);
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0);
    }
    {
      const uint8_t px[] = {1, 42, 42, 7, 7, 7};
      int32_t index = -1;
      const auto find = SSE_BUILDS_OF(FindValueInRow_U8_3ch)[b];
      // The 42s are in bytes 1 and 2 of the first pixel and no byte 0 holds one, so the result is
      // the pixel count, 2.
      EXPECT_EQ(find(px, 2, 42, &index), 2);
      EXPECT_EQ(index, 2);
    }
  }
}

}  // namespace
