// The irregular line through the COM object: points painted in the boundary
// colours, control-point squares, joining lines between close points, and
// the free polyline. Lines are checked for ink near their segments and none
// far from them, so that any anti-aliasing passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "overlay_fixture.h"

namespace {

using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

const std::string kPrefix = "[CGDIDrawHelper]";
std::string Line(const std::string& text) { return kPrefix + text + "\n"; }
std::string Entry(const char* op) {
  return Line(std::string("FUNCTION : CGDIDrawHelper::") + op + "() entry");
}
std::string End(const char* op) {
  return Line(std::string("FUNCTION : CGDIDrawHelper::") + op + "() end");
}
std::string NullAssert(const char* op, const char* name) {
  return Line(std::string("[Assert]FUNCTION : CGDIDrawHelper::") + op +
              " , Null Pointer : " + name);
}
std::string FarLine(double d, int x, int y, int px, int py) {
  char s[160];
  snprintf(s, sizeof s, "[%f] x, y, prevX, prevY = %d, %d, %d, %d", d, x, y, px, py);
  return Line(s);
}

using overlay_test::ColorBytes;

// Lines in opaque red; the solid boundary colour is opaque teal.
const DWORD kRed = ColorBytes(0xFF, 0xFF, 0x00, 0x00);
const DWORD kTeal = ColorBytes(0xFF, 0x00, 0x80, 0x80);
constexpr uint32_t kTealArgb = 0xFF008080u;
constexpr uint32_t kControlArgb = 0xFF002AFFu;

uint8_t A(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
uint8_t R(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
uint8_t G(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t B(uint32_t p) { return static_cast<uint8_t>(p); }

// The colour a point takes: the stripe at (x + phase, y), or the solid one.
uint32_t PointColor(bool stripes, int x, int y, int phase) {
  if (!stripes) return kTealArgb;
  return (x + phase + y) % 12 < 6 ? 0xFFFFFFFFu : 0xFF000000u;
}

struct Segment {
  double x0, y0, x1, y1;
};

double DistanceToSegment(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

bool NearAny(int x, int y, const std::vector<Segment>& segs, double reach) {
  for (const Segment& s : segs)
    if (DistanceToSegment(x, y, s) <= reach) return true;
  return false;
}

bool Reddish(uint32_t p) { return A(p) > 0 && R(p) >= 0x80 && G(p) <= 0x60 && B(p) <= 0x60; }

// Ink of the line colour lies near a quarter, the middle and three quarters
// of every segment.
void ExpectInkAlong(const Helper& h, const std::vector<Segment>& segs, const std::string& what) {
  const auto f = h.fields();
  for (const Segment& s : segs)
    for (double t : {0.25, 0.5, 0.75}) {
      const double cx = s.x0 + t * (s.x1 - s.x0), cy = s.y0 + t * (s.y1 - s.y0);
      bool found = false;
      for (int y = static_cast<int>(std::floor(cy)) - 1; y <= static_cast<int>(std::ceil(cy)) + 1;
           ++y)
        for (int x = static_cast<int>(std::floor(cx)) - 1; x <= static_cast<int>(std::ceil(cx)) + 1;
             ++x)
          if (x >= 0 && y >= 0 && x < f.nWidth && y < f.nHeight && Reddish(h.Pixel(x, y)))
            found = true;
      EXPECT_TRUE(found) << what << ": no ink near (" << cx << ", " << cy << ")";
    }
}

// The overlay holds exactly the points in their colours and, within reach
// of the expected segments, anything; elsewhere nothing.
void ExpectPointsAndSegments(const Helper& h, const std::vector<POINT>& painted, bool stripes,
                             int phase, const std::vector<Segment>& segs, const std::string& what) {
  const auto f = h.fields();
  for (int y = 0; y < f.nHeight; ++y)
    for (int x = 0; x < f.nWidth; ++x) {
      if (NearAny(x, y, segs, 1.5)) continue;
      uint32_t want = 0;
      for (const POINT& p : painted)
        if (p.x == x && p.y == y) want = PointColor(stripes, x, y, phase);
      ASSERT_EQ(h.Pixel(x, y), want) << what << " at " << x << "," << y;
    }
  ExpectInkAlong(h, segs, what);
}

Lines PlainRun(const Lines& farLines, bool controlList = true) {
  Lines l = {Entry("UpdateIrregularLine"), Entry("m_fnBlendBoundaryToImage"),
             End("m_fnBlendBoundaryToImage"), Entry("m_fnDrawControlPointToImage")};
  if (controlList) {
    l.push_back(End("m_fnDrawControlPointToImage"));
  } else {
    l.push_back(Line(" Don't draw any control points since pMaskControlPointList is NULL !"));
  }
  l.insert(l.end(), farLines.begin(), farLines.end());
  l.push_back(End("UpdateIrregularLine"));
  return l;
}

void Scribble(const Helper& h, uint8_t v) {
  const auto f = h.fields();
  std::memset(f.lpTargetBuffer, v, static_cast<size_t>(f.nBufferSize));
}

// ---------------------------------------------------------------------------

// Points inside the overlay take the boundary colours of the current phase;
// points outside it are skipped without a line; the rest is cleared.
TEST(IrregularLine, PointsTakeTheBoundaryColours) {
  const int w = 50, h = 30;
  const std::vector<POINT> inside = {{0, 0}, {49, 0}, {0, 29},  {49, 29}, {7, 3},
                                     {8, 3}, {9, 3},  {20, 15}, {31, 22}, {20, 15}};
  const std::vector<POINT> outside = {
      {50, 0}, {0, -1}, {-3, 5}, {10, 30}, {60, 40}, {-1, -1}, {INT_MIN, INT_MAX}, {INT_MAX, 2}};
  std::vector<POINT> all;
  for (size_t i = 0; i < inside.size(); ++i) {
    all.push_back(inside[i]);
    if (i < outside.size()) all.push_back(outside[i]);
  }
  const std::vector<BYTE> flags(all.size(), 0);
  for (int stripes = 0; stripes < 2; ++stripes) {
    ScopedLogSwitch on(true);
    Helper hp;
    ASSERT_EQ(hp->InitBuffer(w, h, 1, 0), S_OK);
    ASSERT_EQ(hp->SetIrregularLineStyle(static_cast<BYTE>(stripes), &kTeal, 0), S_OK);
    for (int phase = 0; phase < 12; ++phase) {
      Scribble(hp, 0x5C);
      DebugOutputCapture capture;
      ASSERT_EQ(
          hp->UpdateIrregularLine(all.data(), flags.data(), static_cast<int32_t>(all.size()), 1.0),
          S_OK);
      EXPECT_EQ(capture.Lines(), PlainRun({}));
      ExpectPointsAndSegments(
          hp, inside, stripes != 0, phase, {},
          std::string(stripes ? "stripes" : "solid") + " phase " + std::to_string(phase));
      hp->StepBoundaryPhase();
    }
  }
}

TEST(IrregularLine, NoPointsClearsTheOverlay) {
  for (int32_t count : {0, -3}) {
    Helper hp;
    ASSERT_EQ(hp->InitBuffer(20, 10, 1, 0), S_OK);
    ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), S_OK);
    Scribble(hp, 0xEE);
    const POINT p = {3, 3};
    const BYTE flag = 1;
    EXPECT_EQ(hp->UpdateIrregularLine(&p, &flag, count, 2.0), S_OK) << count;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(hp.Pixel(x, y), 0u) << count << ": " << x << "," << y;
  }
}

TEST(IrregularLine, RefusesWithoutBufferOrPoints) {
  const POINT p = {1, 1};
  const BYTE flag = 0;
  ScopedLogSwitch on(true);
  {
    Helper hp;  // no overlay buffer: checked before the points
    DebugOutputCapture capture;
    EXPECT_EQ(hp->UpdateIrregularLine(nullptr, &flag, 1, 2.0), E_POINTER);
    EXPECT_EQ(hp->UpdateIrregularLine(&p, &flag, 1, 2.0), E_POINTER);
    const Lines one = {Entry("UpdateIrregularLine"),
                       NullAssert("UpdateIrregularLine", "m_lpTargetBuffer")};
    Lines two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(capture.Lines(), two);
  }
  {
    Helper hp;
    ASSERT_EQ(hp->InitBuffer(8, 8, 1, 0), S_OK);
    Scribble(hp, 0x42);
    DebugOutputCapture capture;
    EXPECT_EQ(hp->UpdateIrregularLine(nullptr, &flag, 1, 2.0), E_POINTER);
    EXPECT_EQ(capture.Lines(), (Lines{Entry("UpdateIrregularLine"),
                                      NullAssert("UpdateIrregularLine", "nMaskPointList")}));
    // Refused before the overlay is cleared.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(hp.Pixel(x, y), 0x42424242u);
  }
}

// Squares of the control colour on the 4 x 4 outline around flagged points
// (any non-zero flag); nothing around the others, and the point keeps its
// own colour inside its square.
TEST(IrregularLine, ControlPointsGetSquaresOnTheirOutline) {
  const int w = 100, h = 40;
  const std::vector<POINT> pts = {{10, 10}, {30, 10}, {50, 10}, {70, 20}};
  const BYTE flags[] = {0, 1, 0, 7};
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(w, h, 1, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), S_OK);
  ASSERT_EQ(hp->UpdateIrregularLine(pts.data(), flags, 4, 1.0), S_OK);
  for (size_t i = 0; i < pts.size(); ++i) {
    const int px = pts[i].x, py = pts[i].y;
    int exact = 0;
    for (int y = py - 3; y <= py + 3; ++y)
      for (int x = px - 3; x <= px + 3; ++x) {
        const int cheb = std::max(std::abs(x - px), std::abs(y - py));
        const uint32_t v = hp.Pixel(x, y);
        if (cheb == 0) {
          EXPECT_EQ(v, PointColor(true, x, y, 0)) << i;
        } else if (!flags[i] || cheb == 1) {
          EXPECT_EQ(v, 0u) << "point " << i << " at " << x << "," << y;
        } else if (v != 0) {
          // Outline and its anti-aliased rim: the control colour's hue.
          EXPECT_TRUE(B(v) >= 0x80 && R(v) <= 0x40) << std::hex << v << " at " << x << "," << y;
          if (cheb == 2 && v == kControlArgb) ++exact;
        }
      }
    if (flags[i]) {
      EXPECT_GE(exact, 8) << "point " << i;
    }
  }
  // Nothing else is drawn.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool close = false;
      for (const POINT& p : pts) close |= std::abs(x - p.x) <= 3 && std::abs(y - p.y) <= 3;
      if (!close) {
        ASSERT_EQ(hp.Pixel(x, y), 0u) << x << "," << y;
      }
    }
}

struct JoinCase {
  const char* name;
  double scale;
  std::vector<POINT> pts;
  std::vector<Segment> segs;  // the lines expected
  Lines farLines;             // the distances logged
};

TEST(IrregularLine, JoinsClosePointsWhenScaledUp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const JoinCase cases[] = {
      {"distance 5", 2.0, {{10, 10}, {13, 14}}, {{10, 10, 13, 14}}, {}},
      {"distance 16", 2.0, {{10, 10}, {26, 10}}, {}, {FarLine(16.0, 26, 10, 10, 10)}},
      {"distance 15", 2.0, {{10, 10}, {25, 10}}, {{10, 10, 25, 10}}, {}},
      {"just below 16", 1.5, {{5, 5}, {20, 10}}, {{5, 5, 20, 10}}, {}},  // 15.81
      {"scale 1", 1.0, {{10, 10}, {13, 14}}, {}, {}},
      {"scale below 1", 0.5, {{10, 10}, {13, 14}}, {}, {}},
      {"scale NaN", nan, {{10, 10}, {13, 14}}, {}, {}},
      {"scale just above 1", 1.0000001, {{10, 10}, {13, 14}}, {{10, 10, 13, 14}}, {}},
      {"one point", 2.0, {{10, 10}}, {}, {}},
      {"a chain",
       3.0,
       {{5, 20}, {15, 20}, {20, 12}, {45, 12}, {40, 5}},
       {{5, 20, 15, 20}, {15, 20, 20, 12}, {45, 12, 40, 5}},
       {FarLine(25.0, 45, 12, 20, 12)}},
      // An outside point is not painted, yet it is the previous point: the
      // next one joins nothing, as it follows a negative coordinate.
      {"outside point in between",
       2.0,
       {{20, 20}, {40, -1}, {24, 22}},
       {},
       {FarLine(std::sqrt(841.0), 40, -1, 20, 20)}},
      {"negative x before", 2.0, {{-1, 10}, {2, 10}}, {}, {}},
      // A point just right of the overlay still starts a line into it.
      {"from beyond the right edge", 2.0, {{50, 5}, {44, 5}}, {{50, 5, 44, 5}}, {}},
  };
  for (const JoinCase& c : cases) {
    ScopedLogSwitch on(true);
    Helper hp;
    ASSERT_EQ(hp->InitBuffer(50, 30, 1, 0), S_OK);
    ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), S_OK);
    const std::vector<BYTE> flags(c.pts.size(), 0);
    DebugOutputCapture capture;
    EXPECT_EQ(hp->UpdateIrregularLine(c.pts.data(), flags.data(),
                                      static_cast<int32_t>(c.pts.size()), c.scale),
              S_OK)
        << c.name;
    EXPECT_EQ(capture.Lines(), PlainRun(c.farLines)) << c.name;
    std::vector<POINT> painted;
    for (const POINT& p : c.pts)
      if (p.x >= 0 && p.x < 50 && p.y >= 0 && p.y < 30) painted.push_back(p);
    ExpectPointsAndSegments(hp, painted, true, 0, c.segs, c.name);
  }
}

// Coordinates 2^32 - 8 apart are far apart, however their difference wraps
// in 32 bits.
TEST(IrregularLine, FarCoordinatesDoNotWrapIntoAShortLine) {
  ScopedLogSwitch on(true);
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(50, 30, 1, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), S_OK);
  const POINT pts[] = {{INT_MAX - 7, 5}, {INT_MIN, 5}, {0, 2}, {INT_MAX, 2}};
  const BYTE flags[4] = {};
  DebugOutputCapture capture;
  EXPECT_EQ(hp->UpdateIrregularLine(pts, flags, 4, 2.0), S_OK);
  EXPECT_EQ(capture.Lines(), PlainRun({FarLine(4294967288.0, INT_MIN, 5, INT_MAX - 7, 5),
                                       FarLine(2147483647.0, INT_MAX, 2, 0, 2)}));
  ExpectPointsAndSegments(hp, {{0, 2}}, true, 0, {}, "far coordinates");
}

TEST(IrregularLine, WithoutControlListPointsAndLinesAreStillDrawn) {
  ScopedLogSwitch on(true);
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(50, 30, 1, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(0, &kRed, 0), S_OK);
  const POINT pts[] = {{10, 10}, {20, 15}, {40, 3}};
  DebugOutputCapture capture;
  EXPECT_EQ(hp->UpdateIrregularLine(pts, nullptr, 3, 2.0), S_OK);
  EXPECT_EQ(capture.Lines(),
            PlainRun({FarLine(std::sqrt(400.0 + 144.0), 40, 3, 20, 15)}, /*controlList=*/false));
  // Solid red points, then the joining line.
  for (const POINT& p : pts)
    if (!NearAny(p.x, p.y, {{10, 10, 20, 15}}, 1.5)) {
      EXPECT_EQ(hp.Pixel(p.x, p.y), 0xFFFF0000u);
    }
  ExpectInkAlong(hp, {{10, 10, 20, 15}}, "without control list");
}

// Without a boundary colour image the points stay transparent, while the
// squares and the lines are drawn.
TEST(IrregularLine, WithoutColourImagePointsStayClear) {
  ScopedLogSwitch on(true);
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(50, 30, 0, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), E_POINTER);  // keeps the line colour
  const POINT pts[] = {{10, 10}, {14, 10}, {35, 20}};
  const BYTE flags[] = {0, 0, 1};
  DebugOutputCapture capture;
  EXPECT_EQ(hp->UpdateIrregularLine(pts, flags, 3, 2.0), S_OK);
  EXPECT_EQ(capture.Lines(),
            (Lines{Entry("UpdateIrregularLine"), Entry("m_fnBlendBoundaryToImage"),
                   NullAssert("m_fnBlendBoundaryToImage", "pBoundaryColorImage"),
                   Entry("m_fnDrawControlPointToImage"), End("m_fnDrawControlPointToImage"),
                   FarLine(std::sqrt(441.0 + 100.0), 35, 20, 14, 10), End("UpdateIrregularLine")}));
  EXPECT_EQ(hp.Pixel(35, 20), 0u);
  ExpectInkAlong(hp, {{10, 10, 14, 10}}, "no colour image");
  int squareInk = 0;
  for (int y = 17; y <= 23; ++y)
    for (int x = 32; x <= 38; ++x) squareInk += hp.Pixel(x, y) == kControlArgb;
  EXPECT_GE(squareInk, 8);
}

// ---------------------------------------------------------------------------

TEST(ConnectPointsWithLine, ChecksInOrder) {
  const POINT p[2] = {{1, 1}, {5, 5}};
  struct Case {
    const char* name;
    bool buffer;
    const POINT* pts;
    int32_t count;
    HRESULT result;
    Lines lines;
  } cases[] = {
      // The count comes first: nothing else is looked at, nothing logged.
      {"count 0, nothing set up", false, nullptr, 0, E_FAIL, {}},
      {"negative count", true, p, -1, E_FAIL, {}},
      {"count 0", true, p, 0, E_FAIL, {}},
      {"no bitmap, no points",
       false,
       nullptr,
       2,
       E_POINTER,
       {NullAssert("ConnectPointsWithLine", "m_pBitmap")}},
      {"no bitmap", false, p, 2, E_POINTER, {NullAssert("ConnectPointsWithLine", "m_pBitmap")}},
      {"no points",
       true,
       nullptr,
       2,
       E_POINTER,
       {NullAssert("ConnectPointsWithLine", "nMaskPointList")}},
      {"one point", true, p, 1, S_OK, {}},
      {"two points", true, p, 2, S_OK, {}},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper hp;
    if (c.buffer) {
      ASSERT_EQ(hp->InitBuffer(8, 8, 1, 0), S_OK);
    }
    DebugOutputCapture capture;
    EXPECT_EQ(hp->ConnectPointsWithLine(c.pts, c.count), c.result) << c.name;
    EXPECT_EQ(capture.Lines(), c.lines) << c.name;
  }
  // After the buffers are released there is no bitmap either.
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(8, 8, 1, 0), S_OK);
  ASSERT_EQ(hp->ReleaseBuffer(), S_OK);
  EXPECT_EQ(hp->ConnectPointsWithLine(p, 2), E_POINTER);
}

// One open polyline in the line colour over whatever the overlay holds.
TEST(ConnectPointsWithLine, DrawsAnOpenPolylineOverTheOverlay) {
  const int w = 40, h = 30;
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(w, h, 1, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(1, &kRed, 0), S_OK);
  // An opaque backdrop of green: source-over leaves it wherever the line is not.
  const auto f = hp.fields();
  const uint32_t green = 0xFF00C000u;
  for (int i = 0; i < w * h; ++i) std::memcpy(f.lpTargetBuffer + 4 * i, &green, 4);
  const POINT pts[] = {{5, 5}, {25, 5}, {25, 20}, {10, 25}};
  ASSERT_EQ(hp->ConnectPointsWithLine(pts, 4), S_OK);
  const std::vector<Segment> segs = {{5, 5, 25, 5}, {25, 5, 25, 20}, {25, 20, 10, 25}};
  ExpectInkAlong(hp, segs, "polyline");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!NearAny(x, y, segs, 1.5)) {
        ASSERT_EQ(hp.Pixel(x, y), green) << x << "," << y;
      }
  // The points given are not modified.
  EXPECT_EQ(pts[3].x, 10);
  EXPECT_EQ(pts[3].y, 25);
}

}  // namespace
