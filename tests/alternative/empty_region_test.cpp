// An empty region reads and writes nothing: every kernel of the slots no
// driver computes (linear table 0-7, six-tap table 8-21) in every build the
// processor runs, and every entry of the baseline's plain tables, called
// with a width or a height of 0, -1 or INT32_MIN and every pointer into an
// inaccessible page. A kernel that primed its ring, read an offset or a
// weight, or wrote a destination sample would fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "resize/alternative/plain/plain.h"
#include "resize/front/resize_tables.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

constexpr int kBuilds = tz::kBuildCount;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// (width, height) pairs with at least one side empty.
struct Size {
  int32_t width, height;
};
std::vector<Size> EmptySizes() {
  std::vector<Size> sizes;
  for (int32_t bad : {0, -1, kMin}) {
    sizes.push_back({bad, 3});
    sizes.push_back({3, bad});
    sizes.push_back({bad, bad});
  }
  return sizes;
}

// (pixelStride, channels) of the three- and four-sample kernels.
struct Layout {
  int32_t ps, ch;
};
constexpr Layout kLayouts[] = {{3, 3}, {4, 3}, {4, 4}};

// The first byte of an inaccessible page: every pointer argument points
// there, so any load or store through one faults.
class NoAccess {
 public:
  NoAccess() : block_(16) {}
  void* At() { return block_.data() + block_.size(); }

 private:
  tztest::GuardPageBlock block_;
};

template <class Fn>
void CallLinear(Fn fn, void* p, Size s, Layout l) {
  auto* i = static_cast<const int32_t*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, p, p, p, p, l.ps, l.ch);
}
template <class Fn>
void CallFourRows(Fn fn, void* p, Size s, Layout l) {  // the cubic list
  auto* i = static_cast<const int32_t*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, p, p, p, p, p, p, l.ps, l.ch);
}
template <class Fn>
void CallSixTap(Fn fn, void* p, Size s, Layout l) {
  auto* i = static_cast<const int32_t*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, p, p, p, p, p, p, p, p, l.ps, l.ch);
}
void CallLagrange(ResizeLagrangeInterior1Fn fn, void* p, Size s, Layout) {
  auto* i = static_cast<const int32_t*>(p);
  auto* f = static_cast<float*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, f, f, f, f, f, f);
}
void CallLagrange(ResizeLagrangeInterior3or4Fn fn, void* p, Size s, Layout l) {
  auto* i = static_cast<const int32_t*>(p);
  auto* f = static_cast<float*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, f, f, f, f, f, f, l.ps, l.ch);
}
// The edge arguments as a caller would give them for an 8 x 8 source:
// both step modes, nothing readable before the first pixel and row.
void CallReplicate(ResizeLanczosReplicate1Fn fn, void* p, Size s, Layout, int32_t stepOne) {
  auto* i = static_cast<const int32_t*>(p);
  auto* f = static_cast<float*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, f, f, f, f, f, f, f, f, 0, 0, 8, 8, stepOne);
}
void CallReplicate(ResizeLanczosReplicate3or4Fn fn, void* p, Size s, Layout l, int32_t stepOne) {
  auto* i = static_cast<const int32_t*>(p);
  auto* f = static_cast<float*>(p);
  fn(p, p, 16, 16, s.width, s.height, i, i, f, f, f, f, f, f, f, f, 0, 0, 8, 8, stepOne, l.ps,
     l.ch);
}
void CallNearest(ResizeNearestCopyFn fn, void* p, Size s, Layout l) {
  auto* i = static_cast<const int32_t*>(p);
  fn(p, p, 16, s.width, s.height, i, i, l.ps);
}

// Calls one entry with every empty size and layout; a fault ends the run,
// so the trace names the entry about to be called.
template <class Call>
void EveryEmptySize(const std::string& what, Call call) {
  for (const Size& s : EmptySizes())
    for (const Layout& l : kLayouts) {
      SCOPED_TRACE(what + " width " + std::to_string(s.width) + " height " +
                   std::to_string(s.height) + " ps " + std::to_string(l.ps) + " ch " +
                   std::to_string(l.ch));
      call(s, l);
    }
}

const ResizeLinearKernels* const kLinear[kBuilds] = {
    &tz_base::ResizeLinearTable, &tz_ssse3::ResizeLinearTable, &tz_sse41::ResizeLinearTable,
    &tz_avx::ResizeLinearTable, &tz_avx2::ResizeLinearTable};
const ResizeLanczosKernels* const kSixTap[kBuilds] = {
    &tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable, &tz_sse41::ResizeLanczosTable,
    &tz_avx::ResizeLanczosTable, &tz_avx2::ResizeLanczosTable};

// Every six-tap entry of slots 8-21 of one table (the F64 ones first).
template <class Table>
void SixTapSlots(const Table& t, const std::string& name, void* p) {
  for (int32_t slot : {8, 9}) {
    ASSERT_NE(t.slot[slot], nullptr) << name << " slot " << slot;
    EveryEmptySize(name + " slot " + std::to_string(slot),
                   [&](Size s, Layout l) { CallSixTap(t.slot[slot], p, s, l); });
  }
  for (int k = 0; k < 3; ++k) {
    const std::string at = name + " slot ";
    ASSERT_NE(t.lagrange3or4[k], nullptr);
    ASSERT_NE(t.lagrange1[k], nullptr);
    ASSERT_NE(t.replicate3or4[k], nullptr);
    ASSERT_NE(t.replicate1[k], nullptr);
    EveryEmptySize(at + std::to_string(10 + k),
                   [&](Size s, Layout l) { CallLagrange(t.lagrange3or4[k], p, s, l); });
    EveryEmptySize(at + std::to_string(13 + k),
                   [&](Size s, Layout l) { CallLagrange(t.lagrange1[k], p, s, l); });
    for (int32_t stepOne : {0, 1}) {
      EveryEmptySize(
          at + std::to_string(16 + k) + " stepOne " + std::to_string(stepOne),
          [&](Size s, Layout l) { CallReplicate(t.replicate3or4[k], p, s, l, stepOne); });
      EveryEmptySize(at + std::to_string(19 + k) + " stepOne " + std::to_string(stepOne),
                     [&](Size s, Layout l) { CallReplicate(t.replicate1[k], p, s, l, stepOne); });
    }
  }
}

TEST(AlternativeKernels, EmptyRegionReadsAndWritesNothing) {
  NoAccess page;
  void* const p = page.At();
  for (int b = 0; b < kBuilds; ++b) {
    if (!tztest::BuildSupported(b)) continue;
    const std::string build = tztest::BuildName(b);
    for (int32_t slot = 0; slot < 8; ++slot) {
      const ResizeLinearInteriorFn fn = kLinear[b]->slot[slot];
      ASSERT_NE(fn, nullptr) << build << " linear slot " << slot;
      EveryEmptySize(build + " linear slot " + std::to_string(slot),
                     [&](Size s, Layout l) { CallLinear(fn, p, s, l); });
    }
    SixTapSlots(*kSixTap[b], build + " six-tap", p);
  }
}

TEST(PlainTables, EmptyRegionReadsAndWritesNothing) {
  NoAccess page;
  void* const p = page.At();
  int32_t entries = 0;
  for (ResizeNearestCopyFn fn : tz_base::ResizeNearestPlainTable.slot)
    if (fn != nullptr) {
      ++entries;
      EveryEmptySize("plain nearest", [&](Size s, Layout l) { CallNearest(fn, p, s, l); });
    }
  for (int32_t slot = 0; slot < kResizeLinearSlots; ++slot)
    if (const ResizeLinearInteriorFn fn = tz_base::ResizeLinearPlainTable.slot[slot]) {
      ++entries;
      EveryEmptySize("plain linear slot " + std::to_string(slot),
                     [&](Size s, Layout l) { CallLinear(fn, p, s, l); });
    }
  for (int32_t slot = 0; slot < kResizeCubicSlots; ++slot)
    if (const ResizeCubicInteriorFn fn = tz_base::ResizeCubicPlainTable.slot[slot]) {
      ++entries;
      EveryEmptySize("plain cubic slot " + std::to_string(slot),
                     [&](Size s, Layout l) { CallFourRows(fn, p, s, l); });
    }
  const auto& six = tz_base::ResizeLanczosPlainTable;
  for (int32_t slot = 0; slot < 8; ++slot) {
    ASSERT_NE(six.slot[slot], nullptr) << "plain six-tap slot " << slot;
    ++entries;
    EveryEmptySize("plain six-tap slot " + std::to_string(slot),
                   [&](Size s, Layout l) { CallSixTap(six.slot[slot], p, s, l); });
  }
  SixTapSlots(six, "plain six-tap", p);
  // Every slot of the four tables holds an entry: nothing above went untried.
  EXPECT_EQ(entries + 14,
            kResizeNearestSlots + kResizeLinearSlots + kResizeCubicSlots + kResizeLanczosSlots);
}

}  // namespace
