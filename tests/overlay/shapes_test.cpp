// Ellipses and the arrow, drawn for real through GDI+.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "overlay_fixture.h"
#include "overlay_ink.h"

namespace {

using overlay_ink::End;
using overlay_ink::Entry;
using overlay_ink::NullAssert;
using overlay_ink::Path;
using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

constexpr uint32_t kShadow = 0x30000000;

TEST(Shapes, MissingOverlayIsRefusedWithItsAssertLine) {
  struct Case {
    const char* name;
    HRESULT (*draw)(IGDIDrawHelper*);
  };
  const Case cases[] = {
      {"DrawEllipse", [](IGDIDrawHelper* p) { return p->DrawEllipse(0, 0, 20, 20, 0, 2); }},
      {"DrawSpotRemovalEllipse",
       [](IGDIDrawHelper* p) {
         return p->DrawSpotRemovalEllipse(0, 0, 20, 20, 0xFFFFFFFF, 2, 1, 1);
       }},
      {"DrawArrow", [](IGDIDrawHelper* p) { return p->DrawArrow(0, 0, 20, 0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    DebugOutputCapture capture;
    EXPECT_EQ(c.draw(h.get()), E_POINTER) << c.name;
    EXPECT_EQ(capture.Lines(), (Lines{Entry(c.name), NullAssert(c.name, "m_lpTargetBuffer")}))
        << c.name;
  }
}

TEST(Shapes, LogEntryAndEndAroundADrawing) {
  struct Case {
    const char* name;
    HRESULT (*draw)(IGDIDrawHelper*);
  };
  const Case cases[] = {
      {"DrawEllipse", [](IGDIDrawHelper* p) { return p->DrawEllipse(5, 5, 20, 20, 0, 2); }},
      {"DrawSpotRemovalEllipse",
       [](IGDIDrawHelper* p) {
         return p->DrawSpotRemovalEllipse(5, 5, 20, 20, 0xFFFFFFFF, 2, 1, 1);
       }},
      {"DrawArrow", [](IGDIDrawHelper* p) { return p->DrawArrow(5, 5, 20, 0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(40, 40, 0, 0), S_OK);
    DebugOutputCapture capture;
    EXPECT_EQ(c.draw(h.get()), S_FALSE) << c.name;
    EXPECT_EQ(capture.Lines(), (Lines{Entry(c.name), End(c.name)})) << c.name;
  }
}

// The three rings of a shadowed ellipse on (x, y, w, h): shadow, the given
// pen one pixel in, shadow again inset by the pen width.
std::vector<Path> ShadowedRings(double x, double y, double w, double h, double penWidth) {
  return {overlay_ink::EllipseOutline(x, y, w, h, 1.0),
          overlay_ink::EllipseOutline(x + 1, y + 1, w - 2, h - 2, penWidth),
          overlay_ink::EllipseOutline(x + penWidth, y + penWidth, w - 2 * penWidth,
                                      h - 2 * penWidth, 1.0)};
}

TEST(Ellipse, FlagWordChoosesThePenColour) {
  struct Case {
    uint32_t flags;
    uint32_t argb;
  };
  const Case cases[] = {
      {0x30, 0xD8FFFFFF}, {0x20, 0xD8FFFFFF}, {0x18, 0xFF808080}, {0x08, 0xFF808080},
      {0x10, 0xFFC0C0C0}, {0x07, 0xFF000000}, {0x00, 0xFF000000}, {0xFFFFFFC7, 0xFF000000},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    ASSERT_EQ(h->DrawEllipse(20, 30, 120, 80, c.flags, 3), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    // The pen's ring (21, 31, 118, 78) at its four extreme points, where a
    // 3-pixel stroke covers the pixel whole and no shadow ring reaches.
    for (auto [x, y] : {std::pair{21, 70}, {139, 70}, {80, 31}, {80, 109}})
      EXPECT_EQ(img.at(x, y), c.argb)
          << std::hex << c.flags << std::dec << " at " << x << ", " << y;
    const auto report = overlay_ink::CheckInk(img, ShadowedRings(20, 30, 120, 80, 3));
    EXPECT_EQ(report.stray, 0) << report.firstStray;
    EXPECT_EQ(report.bare, 0) << report.firstBare;
  }
}

TEST(Ellipse, ShadowRingsFrameThePen) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
  ASSERT_EQ(h->DrawEllipse(20, 30, 120, 80, 0x20, 5), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // Left of the pen's ring lies the outer shadow ring (on x = 20), inside it
  // the inner one (x = 25): translucent black over nothing.
  EXPECT_EQ(img.at(21, 70), 0xD8FFFFFFu);
  for (int32_t x : {17, 26, 27}) EXPECT_EQ(img.at(x, 70), 0u) << x;
  EXPECT_EQ(img.at(25, 70) & 0xFF000000u, kShadow & 0xFF000000u) << std::hex << img.at(25, 70);
  const auto report = overlay_ink::CheckInk(img, ShadowedRings(20, 30, 120, 80, 5));
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
}

TEST(Ellipse, ReplacesWhatTheOverlayHeld) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
  ASSERT_EQ(h->DrawEllipse(10, 10, 180, 180, 0, 2), S_FALSE);
  ASSERT_EQ(h->DrawEllipse(80, 80, 40, 40, 0, 2), S_FALSE);
  EXPECT_EQ(overlay_ink::InkOutside(overlay_ink::Snapshot(h), 78, 78, 122, 122), 0);
}

// ---------------------------------------------------------------- spot-removal ellipse

TEST(SpotRemovalEllipse, WideOutlineStaysInsideTheRectangle) {
  struct Case {
    int32_t penWidth;
    double rings[3][4];  // shadow, pen, shadow
  };
  const Case cases[] = {
      {3, {{102, 202, 45, 35}, {103, 203, 43, 33}, {105, 205, 39, 29}}},
      {4, {{102, 202, 45, 35}, {103, 203, 43, 33}, {106, 206, 37, 27}}},
      {1, {{101, 201, 47, 37}, {102, 202, 45, 35}, {102, 202, 45, 35}}},
  };
  const uint32_t color = 0xFF20A0E0;
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    ASSERT_EQ(h->DrawSpotRemovalEllipse(100, 200, 50, 40, color, c.penWidth, 1, 0), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    const double(&r)[3][4] = c.rings;
    const std::vector<Path> paths = {
        overlay_ink::EllipseOutline(r[0][0], r[0][1], r[0][2], r[0][3], 1.0),
        overlay_ink::EllipseOutline(r[1][0], r[1][1], r[1][2], r[1][3], c.penWidth),
        overlay_ink::EllipseOutline(r[2][0], r[2][1], r[2][2], r[2][3], 1.0)};
    const auto report = overlay_ink::CheckInk(img, paths);
    EXPECT_EQ(report.stray, 0) << c.penWidth << ": " << report.firstStray;
    EXPECT_EQ(report.bare, 0) << c.penWidth << ": " << report.firstBare;
    // Within the rectangle (100, 200, 50, 40), anti-aliased edges allowed.
    EXPECT_EQ(overlay_ink::InkOutside(img, 99, 199, 151, 241), 0) << c.penWidth;
    // The pen's colour where its stroke is widest open: the ring's left end.
    if (c.penWidth >= 3) {
      const int32_t y = static_cast<int32_t>(r[1][1] + r[1][3] / 2);
      EXPECT_EQ(img.at(static_cast<int32_t>(r[1][0]), y), color) << c.penWidth;
    }
  }
}

TEST(SpotRemovalEllipse, NegativePenWidthMovesTheShadowRingsOutward) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
  ASSERT_EQ(h->DrawSpotRemovalEllipse(100, 200, 50, 40, 0xFF20A0E0, -3, 1, 0), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // Rings at (98, 198, 53, 43) and (95, 195, 59, 49) in the shadow pen; how
  // a negative width strokes (99, 199, 51, 41) is GDI+'s matter, so that
  // ring may hold ink or not but nothing lies farther out than its width.
  overlay_ink::InkReport report;
  const std::vector<Path> shadows = {overlay_ink::EllipseOutline(98, 198, 53, 43, 1.0),
                                     overlay_ink::EllipseOutline(95, 195, 59, 49, 1.0)};
  std::vector<Path> allowed = shadows;
  allowed.push_back(overlay_ink::EllipseOutline(99, 199, 51, 41, 3.0));
  overlay_ink::FindStray(img, allowed, 1.0, report);
  overlay_ink::FindBare(img, shadows, 1.0, report);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
}

TEST(SpotRemovalEllipse, CrossSitsOnePixelPastTheTruncatedCentre) {
  struct Case {
    float x, y, w, h;
    int32_t cx, cy;
  };
  const Case cases[] = {
      {100.5f, 200.25f, 51, 41, 127, 221},  // 126.0 and 220.75 truncated, plus 1
      {100, 200, 50, 40, 126, 221},
      {10.9f, 10.9f, 0, 0, 11, 11},
  };
  const uint32_t color = 0xFFE04010;
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    ASSERT_EQ(h->DrawSpotRemovalEllipse(c.x, c.y, c.w, c.h, color, 3, 0, 1), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    // Lines (cx - 3, cy) to (cx + 3, cy) and (cx, cy - 3) to (cx, cy + 3):
    // crisp one-pixel strokes whose inner pixels hold the colour exactly.
    for (int32_t d = -2; d <= 2; ++d) {
      EXPECT_EQ(img.at(c.cx + d, c.cy), color) << c.cx + d << ", " << c.cy;
      EXPECT_EQ(img.at(c.cx, c.cy + d), color) << c.cx << ", " << c.cy + d;
    }
    EXPECT_EQ(img.at(c.cx + 1, c.cy + 1), 0u);
    EXPECT_EQ(img.at(c.cx - 1, c.cy - 1), 0u);
    EXPECT_EQ(overlay_ink::InkOutside(img, c.cx - 4, c.cy - 4, c.cx + 4, c.cy + 4), 0);
  }
}

TEST(SpotRemovalEllipse, NeitherPartLeavesTheOverlayCleared) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(100, 100, 0, 0), S_OK);
  overlay_ink::Scribble(h);
  ASSERT_EQ(h->DrawSpotRemovalEllipse(10, 10, 50, 50, 0xFFFFFFFF, 3, 0, 0), S_FALSE);
  for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0u);
}

TEST(SpotRemovalEllipse, BothPartsTogether) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
  ASSERT_EQ(h->DrawSpotRemovalEllipse(100, 200, 50, 40, 0xFF20A0E0, 3, 1, 1), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  auto paths = ShadowedRings(102, 202, 45, 35, 3);
  paths.push_back(overlay_ink::Line(123, 221, 129, 221));
  paths.push_back(overlay_ink::Line(126, 218, 126, 224));
  const auto report = overlay_ink::CheckInk(img, paths);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
  // The cross is drawn with a pen set back to width 1.
  EXPECT_EQ(img.at(126, 220), 0xFF20A0E0u);
  EXPECT_EQ(img.at(125, 220), 0u);
}

// The centre is truncated from floats: a NaN or a centre beyond int32 is
// converted without undefined behaviour and draws nothing in view.
TEST(SpotRemovalEllipse, CrossCentreBeyondInt32DrawsNothingInView) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float x, y, w, h;
  };
  const Case cases[] = {
      {"not a number", nan, nan, nan, nan},
      {"infinite", -inf, inf, 10, 10},
      {"beyond int32", 3e9f, -3e9f, 1e9f, 1e9f},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(100, 100, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    EXPECT_EQ(h->DrawSpotRemovalEllipse(c.x, c.y, c.w, c.h, 0xFFFFFFFF, 1, 0, 1), S_FALSE)
        << c.name;
    for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0u) << c.name;
  }
}

// ---------------------------------------------------------------- arrow

// The arrowhead's four corners, computed plainly: tip, left foot, notch,
// right foot.
std::vector<overlay_ink::Pt> ArrowCorners(int32_t x, int32_t y, int32_t size) {
  const double half = std::trunc(size / 2.0);
  const double notch = std::trunc(4.0 * size / 5.0);
  return {{x + half, static_cast<double>(y)},
          {static_cast<double>(x), static_cast<double>(y + size)},
          {x + half, y + notch},
          {static_cast<double>(x + size), static_cast<double>(y + size)}};
}

TEST(Arrow, InteriorIsFilledExactlyAndNothingElse) {
  struct Case {
    int32_t x, y, size;
  };
  const Case cases[] = {{100, 100, 60}, {40, 150, 81}, {200, 200, -75}};
  const uint32_t color = 0xFF3070F0;
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    ASSERT_EQ(h->DrawArrow(c.x, c.y, c.size, color), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    const auto poly = ArrowCorners(c.x, c.y, c.size);
    int64_t inside = 0;
    for (int32_t y = 0; y < img.height; ++y) {
      for (int32_t x = 0; x < img.width; ++x) {
        // Pixels within a pixel of an edge are the rasteriser's call.
        if (overlay_ink::DistanceToPolygonEdge(poly, x, y) <= 1.0) continue;
        const bool in = overlay_ink::InsidePolygon(poly, x, y);
        inside += in;
        ASSERT_EQ(img.at(x, y), in ? color : 0u) << c.size << " at " << x << ", " << y;
      }
    }
    EXPECT_GT(inside, 300) << c.size;
  }
}

TEST(Arrow, CornerPointsBoundTheInk) {
  struct Case {
    int32_t x, y, size;
    std::vector<overlay_ink::Pt> corners;  // worked out by hand
  };
  const Case cases[] = {
      {100, 200, 7, {{103, 200}, {100, 207}, {103, 205}, {107, 207}}},
      {100, 200, -7, {{97, 200}, {100, 193}, {97, 195}, {93, 193}}},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    ASSERT_EQ(h->DrawArrow(c.x, c.y, c.size, 0xFFFFFFFF), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    const auto& p = c.corners;
    // The plain formula agrees with the corners worked out by hand.
    const auto computed = ArrowCorners(c.x, c.y, c.size);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(computed[i].x, p[i].x) << c.size;
      EXPECT_EQ(computed[i].y, p[i].y) << c.size;
    }
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& q : p) {
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    EXPECT_EQ(
        overlay_ink::InkOutside(img, static_cast<int32_t>(x0) - 1, static_cast<int32_t>(y0) - 1,
                                static_cast<int32_t>(x1) + 1, static_cast<int32_t>(y1) + 1),
        0)
        << c.size;
    // The ink's edges run along the polygon; the feet are slivers a pixel
    // and a half wide, which a rasteriser may leave unlit.
    std::vector<Path> edges;
    for (size_t i = 0; i < 4; ++i)
      edges.push_back(overlay_ink::Line(p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y, 0.0));
    overlay_ink::InkReport report;
    overlay_ink::FindBare(img, edges, 1.5, report);
    EXPECT_EQ(report.bare, 0) << c.size << ": " << report.firstBare;
    // The tip's column is filled between the tip and the notch.
    EXPECT_EQ(img.at(static_cast<int32_t>(p[0].x), static_cast<int32_t>((p[0].y + p[2].y) / 2)),
              0xFFFFFFFFu)
        << c.size;
  }
}

TEST(Arrow, TranslucentColourGoesToGdiplusUnchanged) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
  ASSERT_EQ(h->DrawArrow(100, 100, 60, 0x80C02010), S_FALSE);
  const uint32_t v = overlay_ink::Snapshot(h).at(130, 130);
  EXPECT_TRUE(overlay_ink::Near(v, 0x80C02010, 1)) << std::hex << v;
}

// ---------------------------------------------------------------- no bitmap

// A zero-sized overlay has a buffer but a bitmap GDI+ refuses: every drawing
// clears nothing, draws nothing and still reports that it drew.
TEST(Shapes, ZeroSizedOverlayDrawsNothingAndReportsSuccess) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(0, 0, 0, 0), S_OK);
  ASSERT_NE(h.fields().lpTargetBuffer, nullptr);
  EXPECT_EQ(h->DrawEllipse(0, 0, 10, 10, 0, 2), S_FALSE);
  EXPECT_EQ(h->DrawSpotRemovalEllipse(0, 0, 10, 10, 0xFFFFFFFF, 2, 1, 1), S_FALSE);
  EXPECT_EQ(h->DrawArrow(0, 0, 10, 0xFFFFFFFF), S_FALSE);
  EXPECT_EQ(h->DrawRedEyeCursor(0, 0, 40, 40), S_FALSE);
  EXPECT_EQ(h->DrawBrushCursor(0, 0, 20, 0, 2, 2, 16, 0, nullptr, 1), S_FALSE);
  EXPECT_EQ(h->DrawSpotRemovalCursor(0, 0, 10, 3), S_FALSE);
  POINT pts[256] = {};
  EXPECT_EQ(h->DrawToneCurve(pts, pts, pts, 1), S_OK);
}

}  // namespace
