// The tone curve with its range band, drawn for real through GDI+.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "overlay_ink.h"

// The tone curve's point arrays come from the non-throwing new[]. While
// armed, this replacement fails the n-th allocation of one such array (and
// only that one); otherwise it allocates as the runtime's own does.
std::atomic<int> g_failPointArrayAt{0};

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (size == 256 * sizeof(POINT) && g_failPointArrayAt.load() > 0 &&
      g_failPointArrayAt.fetch_sub(1) == 1)
    return nullptr;
  return malloc(size ? size : 1);
}

namespace {

using overlay_ink::End;
using overlay_ink::Entry;
using overlay_ink::LogLine;
using overlay_ink::NullAssert;
using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

constexpr int32_t kPoints = 256;
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 300;

using overlay_test::ColorBytes;

// 256 points x0 + step * i at row y.
std::vector<POINT> Row(int32_t x0, int32_t step, int32_t y) {
  std::vector<POINT> pts(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) pts[static_cast<size_t>(i)] = {x0 + step * i, y};
  return pts;
}

// Point lists whose first element starts a page with an inaccessible page
// right before it, so that reading before the list faults.
class ListAfterGuardPage {
 public:
  ListAfterGuardPage() {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    m_page = si.dwPageSize;
    m_base = static_cast<BYTE*>(
        VirtualAlloc(nullptr, 2 * m_page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(m_base, m_page, PAGE_NOACCESS, &old);
  }
  ~ListAfterGuardPage() { VirtualFree(m_base, 0, MEM_RELEASE); }
  POINT* Fill(const std::vector<POINT>& pts) {
    POINT* p = reinterpret_cast<POINT*>(m_base + m_page);
    memcpy(p, pts.data(), pts.size() * sizeof(POINT));
    return p;
  }

 private:
  BYTE* m_base = nullptr;
  size_t m_page = 4096;
};

TEST(ToneCurve, NullArgumentsAndMissingBufferInTheirOrder) {
  auto pts = Row(0, 1, 10);
  struct Case {
    const char* name;
    bool buffer, point, max, min;
    const char* literal;
  };
  const Case cases[] = {
      {"everything missing", false, false, false, false, "m_lpTargetBuffer"},
      {"no overlay", false, true, true, true, "m_lpTargetBuffer"},
      {"curve missing", true, false, false, false, "pnPointList"},
      {"upper bound missing", true, true, false, false, "pnMaxList"},
      {"lower bound missing", true, true, true, false, "pnMinList"},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    if (c.buffer) {
      ASSERT_EQ(h->InitBuffer(32, 32, 0, 0), S_OK);
      overlay_ink::Scribble(h);
    }
    DebugOutputCapture capture;
    EXPECT_EQ(h->DrawToneCurve(c.point ? pts.data() : nullptr, c.max ? pts.data() : nullptr,
                               c.min ? pts.data() : nullptr, 1),
              E_POINTER)
        << c.name;
    EXPECT_EQ(capture.Lines(),
              (Lines{Entry("DrawToneCurve"), NullAssert("DrawToneCurve", c.literal)}))
        << c.name;
    // Nothing changes: no point arrays, and the overlay keeps its pixels.
    EXPECT_EQ(h.fields().bToneCurveAllocated, 0) << c.name;
    EXPECT_EQ(h.fields().pToneCurvePoints, nullptr) << c.name;
    if (c.buffer) {
      for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0xA7A7A7A7u) << c.name;
    }
  }
}

TEST(ToneCurve, LogsEntrySizeAndEnd) {
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
  auto pts = Row(0, 1, 100);
  DebugOutputCapture capture;
  EXPECT_EQ(h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 1), S_OK);
  char szSize[128];
  snprintf(szSize, sizeof szSize, "[CGDIDrawHelper][DrawToneCurve][%x]w, h = (%d, %d)",
           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h.fields().lpTargetBuffer)), kWidth,
           kHeight);
  EXPECT_EQ(capture.Lines(),
            (Lines{Entry("DrawToneCurve"), LogLine(szSize), End("DrawToneCurve")}));
}

TEST(ToneCurve, PointArraysHoldTheCurveAndItsShiftedCopies) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
  std::vector<POINT> pts(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) pts[static_cast<size_t>(i)] = {i * 2, 250 - i / 3};
  ASSERT_EQ(h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 0), S_OK);
  const auto f = h.fields();
  ASSERT_EQ(f.bToneCurveAllocated, 1);
  ASSERT_NE(f.pToneCurvePoints, nullptr);
  ASSERT_NE(f.pToneCurveUpperPoints, nullptr);
  ASSERT_NE(f.pToneCurveLowerPoints, nullptr);
  for (int32_t i = 0; i < kPoints; ++i) {
    const POINT p = pts[static_cast<size_t>(i)];
    EXPECT_EQ(f.pToneCurvePoints[i].x, p.x);
    EXPECT_EQ(f.pToneCurvePoints[i].y, p.y);
    EXPECT_EQ(f.pToneCurveUpperPoints[i].x, p.x);
    EXPECT_EQ(f.pToneCurveUpperPoints[i].y, p.y - 1);
    EXPECT_EQ(f.pToneCurveLowerPoints[i].x, p.x);
    EXPECT_EQ(f.pToneCurveLowerPoints[i].y, p.y + 1);
  }
  // A second call reuses the arrays and rewrites every entry.
  const auto second = Row(5, 1, 40);
  ASSERT_EQ(h->DrawToneCurve(const_cast<POINT*>(second.data()), pts.data(), pts.data(), 0), S_OK);
  const auto g = h.fields();
  EXPECT_EQ(g.pToneCurvePoints, f.pToneCurvePoints);
  EXPECT_EQ(g.pToneCurvePoints[255].x, 260);
  EXPECT_EQ(g.pToneCurveUpperPoints[0].y, 39);
  EXPECT_EQ(g.pToneCurveLowerPoints[128].y, 41);
  // Releasing the buffers leaves the arrays to the object.
  ASSERT_EQ(h->ReleaseBuffer(), S_OK);
  EXPECT_EQ(h.fields().pToneCurvePoints, f.pToneCurvePoints);
}

// A flat curve: its three copies are the rows above, on and below it, in
// exact colours, and nothing else is drawn.
TEST(ToneCurve, FlatCurveDrawsThreeRowsInTheirPens) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
  overlay_ink::Scribble(h);
  auto pts = Row(20, 1, 100);
  ASSERT_EQ(h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 1), S_OK);
  const auto img = overlay_ink::Snapshot(h);
  for (int32_t x = 22; x < 20 + kPoints - 2; ++x) {
    EXPECT_EQ(img.at(x, 99), 0xC8FFFFFFu) << x;
    EXPECT_EQ(img.at(x, 100), 0xFFFFFFFFu) << x;
    EXPECT_EQ(img.at(x, 101), 0x19000000u) << x;
  }
  // Only the ends of the strokes may spill by a pixel.
  EXPECT_EQ(overlay_ink::InkOutside(img, 19, 99, 20 + kPoints, 101), 0);
}

// A curve that rises: the three splines follow the point lists within a pixel.
TEST(ToneCurve, SlopedCurveFollowsItsPoints) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
  std::vector<POINT> pts(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) pts[static_cast<size_t>(i)] = {40 + 2 * i, 280 - i};
  ASSERT_EQ(h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 0), S_OK);
  const auto img = overlay_ink::Snapshot(h);
  std::vector<overlay_ink::Path> paths;
  for (int32_t dy : {-1, 0, 1}) paths.push_back(overlay_ink::Line(40, 280 + dy, 550, 25 + dy));
  const auto report = overlay_ink::CheckInk(img, paths);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
}

struct BandCase {
  const char* name;
  std::vector<POINT> maxList, minList;
  DWORD color;
  BYTE drawRange;
  int32_t x0, x1, y0, y1;  // the band's pixels, inclusive; empty when x1 < x0
};

TEST(ToneCurve, RangeBandColumns) {
  const DWORD green = ColorBytes(0xFF, 0x00, 0x80, 0x00);
  const BandCase cases[] = {
      // Unit steps: one column per point, point 0 included.
      {"upper above lower", Row(0, 1, 50), Row(0, 1, 80), green, 1, 0, 255, 50, 79},
      // Steps of 2: each column is as wide as the step to its previous
      // point; the first one takes the step to the next, so no gap opens.
      {"steps of two", Row(10, 2, 50), Row(10, 2, 80), green, 1, 10, 521, 50, 79},
      // The max list below the min list: the columns follow the min list.
      {"bounds swapped", Row(0, 1, 80), Row(300, 1, 50), green, 1, 300, 555, 50, 79},
      {"bounds equal", Row(0, 1, 60), Row(0, 1, 60), green, 1, 0, -1, 0, -1},
      {"band not asked for", Row(0, 1, 50), Row(0, 1, 80), green, 0, 0, -1, 0, -1},
      {"colour never set", Row(0, 1, 50), Row(0, 1, 80), 0, 1, 0, -1, 0, -1},
  };
  for (const BandCase& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
    ASSERT_EQ(h->SetToneCurveColor(&c.color), S_OK);
    overlay_ink::Scribble(h);
    // The curve itself lies well below the band.
    auto curve = Row(0, 1, 200);
    ListAfterGuardPage maxMem, minMem;
    ASSERT_EQ(
        h->DrawToneCurve(curve.data(), maxMem.Fill(c.maxList), minMem.Fill(c.minList), c.drawRange),
        S_OK)
        << c.name;
    const auto img = overlay_ink::Snapshot(h);
    for (int32_t y = 0; y < 190; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool band = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        ASSERT_EQ(img.at(x, y), band ? 0xFF008000u : 0u) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

TEST(ToneCurve, FailedArrayAllocationLeavesNothingAndIsRetried) {
  for (int failing = 1; failing <= 3; ++failing) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(64, 64, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    auto pts = Row(0, 1, 30);
    DebugOutputCapture capture;
    g_failPointArrayAt = failing;
    const HRESULT hr = h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 1);
    g_failPointArrayAt = 0;
    EXPECT_EQ(hr, E_POINTER) << failing;
    // No line after the entry, no arrays kept, and the target not cleared.
    EXPECT_EQ(capture.Lines(), Lines{Entry("DrawToneCurve")}) << failing;
    const auto f = h.fields();
    EXPECT_EQ(f.bToneCurveAllocated, 0) << failing;
    EXPECT_EQ(f.pToneCurvePoints, nullptr) << failing;
    EXPECT_EQ(f.pToneCurveUpperPoints, nullptr) << failing;
    EXPECT_EQ(f.pToneCurveLowerPoints, nullptr) << failing;
    for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0xA7A7A7A7u) << failing;
    // The next call allocates afresh and draws.
    EXPECT_EQ(h->DrawToneCurve(pts.data(), pts.data(), pts.data(), 1), S_OK) << failing;
    EXPECT_EQ(h.fields().bToneCurveAllocated, 1) << failing;
    EXPECT_EQ(overlay_ink::Snapshot(h).at(10, 30), 0xFFFFFFFFu) << failing;
  }
}

TEST(ToneCurve, SetToneCurveColorKeepsTheBytes) {
  {
    ScopedLogSwitch on(true);
    Helper h;
    DebugOutputCapture capture;
    EXPECT_EQ(h->SetToneCurveColor(nullptr), E_POINTER);
    EXPECT_EQ(capture.Lines(), Lines{NullAssert("SetToneCurveColor", "tcColor")});
    EXPECT_EQ(h.fields().toneCurveColor, 0u);
  }
  {
    ScopedLogSwitch on(true);
    Helper h;
    const DWORD color = ColorBytes(0x80, 0x11, 0x22, 0x33);
    DebugOutputCapture capture;
    EXPECT_EQ(h->SetToneCurveColor(&color), S_OK);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(h.fields().toneCurveColor, color);
  }
}

// A translucent band over the cleared overlay keeps its colour bytes as
// given: alpha first in memory order, drawn as ARGB.
TEST(ToneCurve, BandColourIsReadAlphaFirst) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, 0), S_OK);
  const DWORD color = ColorBytes(0x80, 0xFF, 0x00, 0x40);
  ASSERT_EQ(h->SetToneCurveColor(&color), S_OK);
  auto curve = Row(0, 1, 200);
  auto upper = Row(0, 1, 20);
  auto lower = Row(0, 1, 40);
  ASSERT_EQ(h->DrawToneCurve(curve.data(), upper.data(), lower.data(), 1), S_OK);
  const auto img = overlay_ink::Snapshot(h);
  EXPECT_TRUE(overlay_ink::Near(img.at(100, 30), 0x80FF0040u, 1)) << std::hex << img.at(100, 30);
}

}  // namespace
