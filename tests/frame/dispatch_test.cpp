/*
 * Checks which build's function sits in which slot of the dispatch tables, and that the public
 * functions reach their entries through those tables. ExpectSlots does the comparing for the
 * tables in which each build has an entry of its own; the masked copy shares entries and is held
 * against a written-out list instead. The tests that call a public name read the global
 * DispatchIndex and expect it to be 0 when they start, so the one test that moves it puts it back
 * inside its own loop.
 */
#include <gtest/gtest.h>

#include <set>

#include "frame/dispatch.h"
#include "tz_test_builds.h"

namespace {

TEST(Dispatch, IndexStartsAtBaseline) { EXPECT_EQ(DispatchIndex, 0); }

// The one list of builds gives five builds in their order, seven slots,
// their names and namespaces, and masks of namespace lists.
TEST(BuildList, NamesSlotsAndMasks) {
  static_assert(tz::kBuildCount == 5 && tz::kDispatchSlotCount == 7);
  const char* names[] = {"Base", "Ssse3", "Sse41", "Avx", "Avx2"};
  const char* spaces[] = {"tz_base", "tz_ssse3", "tz_sse41", "tz_avx", "tz_avx2"};
  for (int b = 0; b < tz::kBuildCount; ++b) {
    EXPECT_STREQ(tz::kBuildNames[b], names[b]);
    EXPECT_STREQ(tz::kBuildNamespaces[b], spaces[b]);
    EXPECT_EQ(tz::BuildIndex(tz::kBuilds[b]), b);
  }
  // Bit b of a mask stands for build b in list order: tz_base, tz_ssse3 and tz_avx are builds 0, 1
  // and 3, so 1 + 2 + 8 = 0x0B, and tz_avx2 alone is bit 4, 0x10.
  static_assert(TZ_BUILD_MASK(TZ_ALL_BUILDS) == 0x1Fu);
  static_assert(TZ_BUILD_MASK((tz_base, tz_ssse3, tz_avx)) == 0x0Bu);
  static_assert(TZ_BUILD_MASK((tz_avx2)) == 0x10u);
}

// Slots 0-1 BuildBase, 2-3 BuildSsse3, 4 BuildSse41, 5 BuildAvx, 6 BuildAvx2,
// and each build's entry is a function of its own.
template <class Fn>
void ExpectSlots(const DispatchTable<Fn>& table, const std::array<Fn, tz::kBuildCount>& builds) {
  // The values index `builds`, so the tztest constants must follow the order in which
  // TZ_EACH_BUILD_OF lists the builds.
  const int buildOfSlot[7] = {tztest::kBase,  tztest::kBase, tztest::kSsse3, tztest::kSsse3,
                              tztest::kSse41, tztest::kAvx,  tztest::kAvx2};
  for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(table[slot], builds[buildOfSlot[slot]]) << slot;
  // The slot loop alone would also pass if several builds shared one function, since both sides
  // would then hold the same address. Five distinct addresses rule that out.
  std::set<void*> distinct;
  for (Fn f : builds) distinct.insert(reinterpret_cast<void*>(f));
  EXPECT_EQ(distinct.size(), 5u);
}

TEST(Dispatch, ResizeTableHoldsEachBuildInItsSlots) {
  ExpectSlots<Resize_U8_Fn>(PrimitiveDispatchTables.resize, TZ_EACH_BUILD_OF(Resize_U8));
}

TEST(Dispatch, ResizeWorkSizeTableHoldsEachBuildInItsSlots) {
  ExpectSlots<ResizeWorkSize_Fn>(PrimitiveDispatchTables.resizeWorkSize,
                                 TZ_EACH_BUILD_OF(ResizeWorkSize));
}

TEST(Dispatch, ThresholdTablesHoldEachBuildInItsSlots) {
  ExpectSlots<ThresholdGreaterInPlace_U8_Fn>(PrimitiveDispatchTables.thresholdGreaterInPlace,
                                             TZ_EACH_BUILD_OF(ThresholdGreaterInPlace_U8));
  ExpectSlots<ThresholdLess_U8_Fn>(PrimitiveDispatchTables.thresholdLess,
                                   TZ_EACH_BUILD_OF(ThresholdLess_U8));
}

TEST(Dispatch, XorTableHoldsEachBuildInItsSlots) {
  ExpectSlots<XorInPlace_U8_Fn>(PrimitiveDispatchTables.xorInPlace,
                                TZ_EACH_BUILD_OF(XorInPlace_U8));
}

TEST(Dispatch, ErodeTableHoldsEachBuildInItsSlots) {
  ExpectSlots<Erode_U8_Fn>(PrimitiveDispatchTables.erode, TZ_EACH_BUILD_OF(Erode_U8));
}

TEST(Dispatch, FillTableHoldsEachBuildInItsSlots) {
  ExpectSlots<Fill_U8_Fn>(PrimitiveDispatchTables.fill, TZ_EACH_BUILD_OF(Fill_U8));
}

// The masked copy has three entries: BuildSse41's slot holds the baseline
// entry and BuildAvx2's the BuildAvx one.
TEST(Dispatch, CopyMaskedTableSharesThreeEntries) {
  const CopyMasked_U8_4ch_Fn expected[7] = {
      &tz_base::CopyMasked_U8_4ch,  &tz_base::CopyMasked_U8_4ch, &tz_ssse3::CopyMasked_U8_4ch,
      &tz_ssse3::CopyMasked_U8_4ch, &tz_base::CopyMasked_U8_4ch, &tz_avx::CopyMasked_U8_4ch,
      &tz_avx::CopyMasked_U8_4ch};
  for (int slot = 0; slot < 7; ++slot)
    EXPECT_EQ(PrimitiveDispatchTables.copyMasked[slot], expected[slot]) << slot;
  // If two of these names were one function, the slot comparison above could not tell their
  // entries apart.
  EXPECT_NE(&tz_base::CopyMasked_U8_4ch, &tz_ssse3::CopyMasked_U8_4ch);
  EXPECT_NE(&tz_base::CopyMasked_U8_4ch, &tz_avx::CopyMasked_U8_4ch);
}

// The public names reach the baseline entries.
TEST(Dispatch, FillAndMaskedCopyDispatchersReachTheirEntries) {
  uint8_t img[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Fill_U8(9, img, 3, {2, 2}), StatusOk);
  // Two rows of two pixels at a step of 3 touch indices 0, 1, 3 and 4. The gap bytes 2 and 5 must
  // stay 0; filling them too would give 54 instead of 36.
  EXPECT_EQ(img[0] + img[1] + img[2] + img[3] + img[4] + img[5], 4 * 9);
  EXPECT_EQ(Fill_U8(9, nullptr, 3, {2, 2}), StatusNullPointer);
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, mask[2] = {0, 1};
  uint8_t dst[8] = {};
  // One row of two four-byte pixels: mask byte 0 leaves the first pixel alone, mask byte 1 copies
  // the second.
  EXPECT_EQ(CopyMasked_U8_4ch(src, 8, dst, 8, {2, 1}, mask, 2), StatusOk);
  EXPECT_EQ(dst[0] + dst[3], 0);
  // Both ends of the copied pixel in one number: 5 * 1000 + 8.
  EXPECT_EQ(dst[4] * 1000 + dst[7], 5008);
}

TEST(Dispatch, TablesLieInPrimitiveOrder) {
  const auto* base = reinterpret_cast<const char*>(&PrimitiveDispatchTables);
  // A table is seven pointers, 56 bytes where a pointer has 8. The offsets fix the order of the
  // members, and the total size leaves no room for padding or a ninth table.
  const size_t row = 7 * sizeof(void*);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.thresholdGreaterInPlace) - base,
            0 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.thresholdLess) - base, 1 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.fill) - base, 2 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.resize) - base, 3 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.erode) - base, 4 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.resizeWorkSize) - base, 5 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.xorInPlace) - base, 6 * row);
  EXPECT_EQ(reinterpret_cast<const char*>(&PrimitiveDispatchTables.copyMasked) - base, 7 * row);
  EXPECT_EQ(sizeof(PrimitiveDispatchTables), 8 * row);
}

// The dispatcher follows the index: pointing it at another slot reaches that
// slot's entry (the index is put back at once; nothing in the system moves it).
TEST(Dispatch, DispatcherFollowsTheIndex) {
  for (int slot = 0; slot < 7; ++slot) {
    DispatchIndex = slot;
    // Starting from -1 shows a call that reports success without writing a size.
    int32_t size = -1;
    const PrimStatus st = ResizeWorkSize({0, 0, 1, 1}, {0, 0, 1, 1}, 1, InterpNearest, &size);
    // Reset before the checks, so that nothing after this line runs with a moved index.
    DispatchIndex = 0;
    EXPECT_EQ(st, StatusOk);
    // One pixel in nearest mode: 64 bytes of column offsets, 64 of row offsets and 16 more, the
    // same from every slot.
    EXPECT_EQ(size, 144);
  }
}

}  // namespace
