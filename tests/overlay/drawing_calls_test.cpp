// The exact GDI+ calls of each drawing, caught by the layer's recording
// seam: geometry, pen or brush colour, pen width and smoothing mode, in
// drawing order. The pixel tests show that the calls really draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdiplus_ops.h"
#include "overlay_fixture.h"

namespace {

using gdip_ops::DrawCall;
using overlay_test::Helper;

// The layer gets a plain function and this object's address, so the object must not be copied, and
// calls are collected only while it lives. The destructor clears the recorder instead of restoring
// an earlier one, so use one at a time.
class RecordedCalls {
 public:
  RecordedCalls() { gdip_ops::SetDrawRecorderForTesting(&Add, this); }
  ~RecordedCalls() { gdip_ops::SetDrawRecorderForTesting(nullptr, nullptr); }
  RecordedCalls(const RecordedCalls&) = delete;
  RecordedCalls& operator=(const RecordedCalls&) = delete;
  const std::vector<DrawCall>& calls() const { return m_calls; }
  void Clear() { m_calls.clear(); }

 private:
  static void Add(const DrawCall& call, void* self) {
    static_cast<RecordedCalls*>(self)->m_calls.push_back(call);
  }
  std::vector<DrawCall> m_calls;
};

// GDI+ numbers its modes from -1 upwards, so -2 cannot be mistaken for a real one. ExpectCalls
// replaces it with the mode it measures.
constexpr int kSmoothDefault = -2;  // whatever a fresh graphics reports
constexpr int kHighSpeed = 1, kHighQuality = 2, kAntiAlias = 4;

// One expected call; lines give x1, y1, x2, y2 in place of x, y, w, h.
struct Call {
  DrawCall::Kind kind;
  double x, y, w, h;
  uint32_t argb;
  float penWidth;
  int smoothing;
};

Call L(double x1, double y1, double x2, double y2, uint32_t argb, int smoothing, float width = 1) {
  return {DrawCall::Line, x1, y1, x2, y2, argb, width, smoothing};
}
Call R(double x, double y, double w, double h, uint32_t argb, int smoothing, float width = 1) {
  return {DrawCall::Rectangle, x, y, w, h, argb, width, smoothing};
}
// A fill has no pen, so its expected width is 0.
Call F(double x, double y, double w, double h, uint32_t argb, int smoothing) {
  return {DrawCall::FillRectangle, x, y, w, h, argb, 0, smoothing};
}
// Width comes before smoothing here, the other way round from L and R. Both are numbers that
// convert silently, so a swapped pair would still compile.
Call E(double x, double y, double w, double h, uint32_t argb, float width, int smoothing) {
  return {DrawCall::Ellipse, x, y, w, h, argb, width, smoothing};
}

std::string Describe(const DrawCall& c) {
  char sz[160];
  // %g prints six significant digits, so two large coordinates can look alike in a message
  // although they differ.
  snprintf(sz, sizeof sz, "kind %d (%g, %g, %g, %g) argb %08x width %g smoothing %d", c.kind, c.x,
           c.y, c.w, c.h, c.argb, c.penWidth, c.smoothing);
  return sz;
}

// The smoothing mode of a graphics nobody has set, as GDI+ reports it.
int FreshSmoothing() {
  HDC hdc = CreateCompatibleDC(nullptr);
  // Starts as invalid, so a failed query does not pass for a real mode. The inner block below
  // releases the graphics before its DC is deleted.
  Gdiplus::SmoothingMode mode = Gdiplus::SmoothingModeInvalid;
  {
    const auto g = gdip_ops::GraphicsOnDC(hdc);
    Gdiplus::DllExports::GdipGetSmoothingMode(g, &mode);
  }
  DeleteDC(hdc);
  return mode;
}

void ExpectCalls(const std::vector<DrawCall>& got, const std::vector<Call>& want,
                 const char* what) {
  // Stops before the loop would index past the shorter list. A fatal failure leaves only this
  // function; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  const int fresh = FreshSmoothing();
  for (size_t i = 0; i < want.size(); ++i) {
    const DrawCall& g = got[i];
    const Call& w = want[i];
    const int smoothing = w.smoothing == kSmoothDefault ? fresh : w.smoothing;
    // Exact comparison works because the coordinates in these lists are whole numbers, which
    // floating point holds exactly. The points of a call are not compared, so the arrow and
    // tone-curve tests check those themselves.
    EXPECT_TRUE(g.kind == w.kind && g.x == w.x && g.y == w.y && g.w == w.w && g.h == w.h &&
                g.argb == w.argb && g.penWidth == w.penWidth && g.smoothing == smoothing)
        << what << " call " << i << ": " << Describe(g) << "\n  expected "
        << Describe(DrawCall{w.kind, w.x, w.y, w.w, w.h, {}, w.argb, w.penWidth, smoothing, {}});
  }
}

constexpr uint32_t kShadow = 0x30000000;

TEST(DrawingCalls, RedEyeCursorOnAWideEllipse) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(1200, 2100, 0, 0), S_OK);
  // Recording starts after InitBuffer, so the list holds only what the drawing itself does.
  RecordedCalls rec;
  // S_FALSE is a success code in COM. The drawings tested here return it, except DrawToneCurve,
  // which returns S_OK.
  ASSERT_EQ(h->DrawRedEyeCursor(1000, 2000, 100, 60), S_FALSE);
  constexpr uint32_t red = 0xFFFF0000, black = 0xFF000000, white = 0xFFFFFFFF, grey = 0xFFA0A0A0,
                     dark = 0xFF6E695A;
  constexpr int s = kHighQuality;
  // Width and height differ, so swapped axes would show. The right marker mirrors the left one
  // about x = 1050 (column 1001 becomes 2100 - 1001 = 1099), and the bottom marker mirrors the top
  // one about y = 2030 (row 2007 becomes 4060 - 2007 = 2053). A change to one marker needs its
  // mirror changed too.
  const std::vector<Call> want = {
      // Centre (1050, 2030).
      F(1049, 2029, 3, 3, red, s),
      R(1049, 2023, 2, 5, black, s),
      R(1049, 2032, 2, 5, black, s),
      R(1043, 2029, 5, 2, black, s),
      R(1052, 2029, 5, 2, black, s),
      L(1050, 2024, 1050, 2027, white, s),
      L(1050, 2033, 1050, 2036, white, s),
      L(1044, 2030, 1047, 2030, white, s),
      L(1053, 2030, 1056, 2030, white, s),
      E(1000, 2000, 100, 60, 0x808C6440, 2, s),
      // Left marker.
      L(1001, 2024, 1002, 2024, grey, s),
      L(1001, 2036, 1002, 2036, grey, s),
      L(1005, 2030, 1006, 2030, grey, s),
      R(1000, 2023, 2, 14, black, s),
      R(1002, 2029, 4, 2, black, s),
      L(1001, 2025, 1001, 2035, white, s),
      L(1002, 2030, 1004, 2030, white, s),
      L(1000, 2022, 1002, 2022, dark, s),
      L(1000, 2038, 1002, 2038, dark, s),
      L(1007, 2029, 1007, 2031, dark, s),
      // Right marker.
      L(1098, 2024, 1099, 2024, grey, s),
      L(1098, 2036, 1099, 2036, grey, s),
      L(1094, 2030, 1095, 2030, grey, s),
      R(1098, 2023, 2, 14, black, s),
      R(1094, 2029, 4, 2, black, s),
      L(1099, 2025, 1099, 2035, white, s),
      L(1096, 2030, 1098, 2030, white, s),
      L(1098, 2022, 1100, 2022, dark, s),
      L(1098, 2038, 1100, 2038, dark, s),
      L(1093, 2029, 1093, 2031, dark, s),
      // Top marker.
      L(1043, 2001, 1044, 2001, grey, s),
      L(1056, 2001, 1057, 2001, grey, s),
      L(1050, 2005, 1050, 2006, grey, s),
      R(1043, 2000, 14, 2, black, s),
      R(1049, 2002, 2, 4, black, s),
      L(1045, 2001, 1055, 2001, white, s),
      L(1050, 2001, 1050, 2004, white, s),
      L(1042, 2000, 1042, 2002, dark, s),
      L(1058, 2000, 1058, 2002, dark, s),
      L(1049, 2007, 1051, 2007, dark, s),
      // Bottom marker.
      L(1043, 2059, 1044, 2059, grey, s),
      L(1056, 2059, 1057, 2059, grey, s),
      L(1050, 2054, 1050, 2055, grey, s),
      R(1043, 2058, 14, 2, black, s),
      R(1049, 2054, 2, 4, black, s),
      L(1045, 2059, 1055, 2059, white, s),
      L(1050, 2056, 1050, 2059, white, s),
      L(1042, 2058, 1042, 2060, dark, s),
      L(1058, 2058, 1058, 2060, dark, s),
      L(1049, 2053, 1051, 2053, dark, s),
  };
  ExpectCalls(rec.calls(), want, "red-eye");
}

TEST(DrawingCalls, SpotRemovalCursorRingsCrossAndTicks) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(1200, 2200, 0, 0), S_OK);
  RecordedCalls rec;
  ASSERT_EQ(h->DrawSpotRemovalCursor(1000, 2000, 50, 7), S_FALSE);
  constexpr uint32_t white = 0xFFFFFFFF, tick = 0xC0C0C0C0;
  constexpr int s = kHighSpeed;
  // The ring starts 7 in from the given corner and is 2 * 50 wide, so its centre is 1000 + 7 + 50
  // = 1057. Each tick is 14 long and straddles the ring's edge: the left one runs from 1000 to
  // 1014 around 1007. The cross reaches 3 pixels each way. Only the rings are anti-aliased.
  const std::vector<Call> want = {
      E(1007, 2007, 100, 100, kShadow, 1, kAntiAlias),
      E(1008, 2008, 98, 98, 0xFFCCCCCC, 2, kAntiAlias),
      E(1009, 2009, 96, 96, kShadow, 1, kAntiAlias),
      L(1057, 2054, 1057, 2060, white, s),
      L(1054, 2057, 1060, 2057, white, s),
      R(1000, 2056, 14, 2, tick, s),
      L(1001, 2057, 1013, 2057, white, s),
      R(1100, 2056, 14, 2, tick, s),
      L(1101, 2057, 1113, 2057, white, s),
      R(1056, 2000, 2, 14, tick, s),
      L(1057, 2001, 1057, 2013, white, s),
      R(1056, 2100, 2, 14, tick, s),
      L(1057, 2101, 1057, 2113, white, s),
  };
  ExpectCalls(rec.calls(), want, "spot removal");
}

TEST(DrawingCalls, BrushCursorShapesAndIconSquare) {
  const std::wstring icon = overlay_test::TempFilePath(L".png");
  {
    std::vector<uint32_t> px(256, 0xFF3060C0);
    // The stride is 16 pixels of 4 bytes, 64. GDI+ uses this memory in place rather than copying
    // it, so px is declared first and outlives the bitmap.
    Gdiplus::Bitmap bmp(16, 16, 64, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(px.data()));
    Helper saver;
    ASSERT_EQ(saver->SaveBitmapToImage(&bmp, icon.c_str(), L"image/png"), S_OK);
  }
  Helper h;
  ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
  constexpr int s = kAntiAlias;
  {
    RecordedCalls rec;
    // The icon is centred on the outer shape: 100 + 20.5 - 8 = 112.5 is expected at 113. Flags
    // 0x28 give the outer circle no shadow rings, while 0x18 puts one on each side of the inner
    // ring.
    ASSERT_EQ(h->DrawBrushCursor(100, 200, 41, 0x28, 110, 210, 21, 0x18, icon.c_str(), 1), S_FALSE);
    ExpectCalls(rec.calls(),
                {E(100, 200, 41, 41, 0xFFFFFFFF, 2, s),
                 E(110, 210, 21, 21, kShadow, 1, s),
                 E(111, 211, 19, 19, 0xFF808080, 2, s),
                 E(112, 212, 17, 17, kShadow, 1, s),
                 {DrawCall::Image, 113, 213, 16, 16, 0, 0, s}},
                "round brush");
  }
  {
    RecordedCalls rec;
    // A negative size reaches GDI+ unchanged and the icon follows it: 100 - 20.5 - 8 = 71.5 is
    // expected at 72. The inner circle's arguments are filled in, yet no call for it is expected
    // with this shape.
    ASSERT_EQ(h->DrawBrushCursor(100, 200, -41, 0x10, 110, 210, 21, 0x18, icon.c_str(), 2),
              S_FALSE);
    ExpectCalls(
        rec.calls(),
        {R(100, 200, -41, -41, 0xFFC0C0C0, s, 2), {DrawCall::Image, 72, 172, 16, 16, 0, 0, s}},
        "square brush");
  }
  DeleteFileW(icon.c_str());
}

TEST(DrawingCalls, EllipseRingsByFlagsAndPenWidth) {
  struct Case {
    uint32_t flags;
    int32_t penWidth;
    uint32_t argb;
  };
  // 0x18 and 0x10 give the same greys as in the brush cursor test above.
  const Case cases[] = {
      {0x30, 3, 0xD8FFFFFF}, {0x18, 5, 0xFF808080}, {0x10, 1, 0xFFC0C0C0}, {0x07, 2, 0xFF000000}};
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    RecordedCalls rec;
    ASSERT_EQ(h->DrawEllipse(20, 30, 120, 80, c.flags, c.penWidth), S_FALSE);
    const double pw = c.penWidth;
    // The coloured ring lies 1 pixel inside the outer shadow, and the inner shadow lies one pen
    // width inside it. For width 3 that is 20 + 3 = 23 and 120 - 6 = 114. For width 1 the inner
    // shadow falls on the same rectangle as the coloured ring.
    ExpectCalls(rec.calls(),
                {E(20, 30, 120, 80, kShadow, 1, kAntiAlias),
                 E(21, 31, 118, 78, c.argb, static_cast<float>(pw), kAntiAlias),
                 E(20 + pw, 30 + pw, 120 - 2 * pw, 80 - 2 * pw, kShadow, 1, kAntiAlias)},
                "ellipse");
  }
}

TEST(DrawingCalls, SpotRemovalEllipseRingsAndCross) {
  struct Case {
    float x, y, w, h;
    int32_t penWidth;
    BYTE bEllipse, bCross;
    std::vector<Call> want;
  };
  constexpr uint32_t c = 0xFF20A0E0;
  constexpr int s = kAntiAlias;
  // The outer shadow is moved in by half the pen width, halves rounded away from zero: 2 for both
  // 3 and 4, giving x = 102 and width 50 - 4 - 1 = 45. The coloured ring is 1 further in, the
  // inner shadow a full pen width further in, so only the last differs: 105 against 106. The cross
  // centre is the next whole number above the middle: 100.5 + 25.5 = 126 gives 127, and 200.25 +
  // 20.5 = 220.75 gives 221.
  const Case cases[] = {
      {100,
       200,
       50,
       40,
       3,
       1,
       0,
       {E(102, 202, 45, 35, kShadow, 1, s), E(103, 203, 43, 33, c, 3, s),
        E(105, 205, 39, 29, kShadow, 1, s)}},
      {100,
       200,
       50,
       40,
       4,
       1,
       0,
       {E(102, 202, 45, 35, kShadow, 1, s), E(103, 203, 43, 33, c, 4, s),
        E(106, 206, 37, 27, kShadow, 1, s)}},
      {100.5f,
       200.25f,
       51,
       41,
       3,
       0,
       1,
       {L(124, 221, 130, 221, c, s), L(127, 218, 127, 224, c, s)}},
      {100, 200, 50, 40, 3, 0, 0, {}},
      // Both: the cross is drawn with the pen set back to width 1.
      {100,
       200,
       50,
       40,
       3,
       1,
       1,
       {E(102, 202, 45, 35, kShadow, 1, s), E(103, 203, 43, 33, c, 3, s),
        E(105, 205, 39, 29, kShadow, 1, s), L(123, 221, 129, 221, c, s),
        L(126, 218, 126, 224, c, s)}},
  };
  for (const Case& k : cases) {
    // A new object for each case, so no pen width or colour carries over from the case before.
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    RecordedCalls rec;
    ASSERT_EQ(h->DrawSpotRemovalEllipse(k.x, k.y, k.w, k.h, c, k.penWidth, k.bEllipse, k.bCross),
              S_FALSE);
    ExpectCalls(rec.calls(), k.want, "spot-removal ellipse");
  }
}

TEST(DrawingCalls, SpotRemovalEllipseNegativePenWidthRings) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
  RecordedCalls rec;
  ASSERT_EQ(h->DrawSpotRemovalEllipse(100, 200, 50, 40, 0xFF20A0E0, -3, 1, 0), S_FALSE);
  // The pen's width as GDI+ keeps a negative value is its own matter.
  const auto& got = rec.calls();
  ASSERT_EQ(got.size(), 3u);
  // The same arithmetic with -3 moves the rings outwards: half of it rounds to -2, so x = 98 and
  // width 50 + 4 - 1 = 53. The last ring then lies at 98 - 3 = 95, outside the other two.
  const double rings[3][4] = {{98, 198, 53, 43}, {99, 199, 51, 41}, {95, 195, 59, 49}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].kind, DrawCall::Ellipse);
    EXPECT_EQ(got[i].x, rings[i][0]) << i;
    EXPECT_EQ(got[i].y, rings[i][1]) << i;
    EXPECT_EQ(got[i].w, rings[i][2]) << i;
    EXPECT_EQ(got[i].h, rings[i][3]) << i;
  }
}

TEST(DrawingCalls, ArrowCornerPoints) {
  struct Case {
    int32_t x, y, size;
    std::vector<POINT> points;
  };
  // For size 7 the tip is at x + 3, as 7 / 2 drops the fraction, the outer corners are on row y +
  // 7 and the notch is on y + 5. Size -7 gives the same shape turned through (100, 200), because
  // -7 / 2 also drops towards zero, to -3.
  const Case cases[] = {
      {100, 200, 7, {{103, 200}, {100, 207}, {103, 205}, {107, 207}}},
      {100, 200, -7, {{97, 200}, {100, 193}, {97, 195}, {93, 193}}},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    RecordedCalls rec;
    ASSERT_EQ(h->DrawArrow(c.x, c.y, c.size, 0x80C02010), S_FALSE);
    ASSERT_EQ(rec.calls().size(), 1u);
    const DrawCall& got = rec.calls()[0];
    EXPECT_EQ(got.kind, DrawCall::FillPolygon);
    EXPECT_EQ(got.argb, 0x80C02010u);
    EXPECT_EQ(got.smoothing, kAntiAlias);
    // Fatal, so the loop below never reads past the points that were recorded.
    ASSERT_EQ(got.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(got.points[i].x, c.points[i].x) << c.size << " point " << i;
      EXPECT_EQ(got.points[i].y, c.points[i].y) << c.size << " point " << i;
    }
  }
}

using overlay_test::ColorBytes;

TEST(DrawingCalls, HistogramBarsOfOneBinInPenOrder) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(64, 128, 0, 1), S_OK);
  // The bytes go in as alpha, red, green, blue, and the fill below is expected as 0x80102030.
  const DWORD fg = 0, bg = ColorBytes(0x80, 0x10, 0x20, 0x30);
  ASSERT_EQ(h->SetHistogramColor(&fg, &bg), S_OK);
  DWORD mask = 0x107;
  ASSERT_EQ(h->BackDoor(1, &mask), S_OK);
  int32_t r[1] = {10}, g[1] = {40}, b[1] = {5};
  RecordedCalls rec;
  // A bar runs from its top down to row 100, and the top is 100 - 100 * value / divisor. Red gives
  // 100 - 1000 / 40 = 75, green 0, blue 100 - 500 / 50 = 90. The overlap bars use the smallest of
  // their channels over 50, so red with green gives 80 and the others 90. The envelope uses the
  // largest, 40, and gives 20.
  ASSERT_EQ(h->DrawHistogramGraphRGB(r, g, b, 40, 40, 50, 1, 50, 1), S_FALSE);
  constexpr int s = kSmoothDefault;
  // The background, then bin 0's bars in pen order; the envelope pen takes
  // the foreground colour, here never set.
  ExpectCalls(rec.calls(),
              {F(0, 0, 64, 128, 0x80102030, s), L(0, 75, 0, 100, 0xCCFF0000, s),
               L(0, 0, 0, 100, 0xCC00FF00, s), L(0, 90, 0, 100, 0xCC0000FF, s),
               L(0, 80, 0, 100, 0xB2FFFF00, s), L(0, 90, 0, 100, 0xB2FF00FF, s),
               L(0, 90, 0, 100, 0xB200FFFF, s), L(0, 90, 0, 100, 0xFFAAAAAA, s),
               L(0, 20, 0, 100, 0x00000000, s)},
              "histogram");
}

TEST(DrawingCalls, HistogramForegroundRecoloursEnabledChannelPens) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(64, 128, 0, 1), S_OK);
  const DWORD fg = ColorBytes(0xFF, 0x01, 0x02, 0x03), bg = 0;
  ASSERT_EQ(h->SetHistogramColor(&fg, &bg), S_OK);
  DWORD mask = 0x102;  // green and the envelope
  ASSERT_EQ(h->BackDoor(1, &mask), S_OK);
  int32_t v[1] = {50};
  RecordedCalls rec;
  // All three channels hold 50 of 100, so green and the envelope end up as identical lines from
  // row 50. The count of calls is what shows that both were drawn.
  ASSERT_EQ(h->DrawHistogramGraphRGB(v, v, v, 100, 100, 100, 1, 100, 0), S_FALSE);
  constexpr int s = kSmoothDefault;
  ExpectCalls(
      rec.calls(),
      {F(0, 0, 64, 128, 0, s), L(0, 50, 0, 100, 0xFF010203, s), L(0, 50, 0, 100, 0xFF010203, s)},
      "histogram foreground");
}

// Tops beyond the DIB reach GDI+ one row outside it (rows -1 and 129 for a
// DIB of 128 rows), whatever the count; inside, the top is the plain formula.
TEST(DrawingCalls, HistogramTopsStopNextToTheDib) {
  struct Case {
    int32_t bin, divisor;
    double top;
  };
  // 21474836 * 100 still fits in 32 bits and 21474837 * 100 does not, so this pair brackets the
  // overflow. INT32_MIN / -1 has no 32-bit result either, and must still come out as a large
  // positive value, above the DIB.
  const Case cases[] = {
      {7, 10, 30},         {-2, 10, 120},        {-29, 100, 129},    {-28, 100, 128},
      {101, 100, -1},      {-3, 10, 129},        {102, 100, -1},     {150, 100, -1},
      {21474836, 100, -1}, {21474837, 100, -1},  {INT32_MAX, 1, -1}, {INT32_MIN, 1, 129},
      {INT32_MIN, -1, -1}, {INT32_MAX, -1, 129}, {-28, 1, 129},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(64, 128, 0, 1), S_OK);
    // Only the red channel is on, which leaves two calls: the background, then the one bar.
    DWORD mask = 1;
    ASSERT_EQ(h->BackDoor(1, &mask), S_OK);
    int32_t r[1] = {c.bin}, z[1] = {0};
    RecordedCalls rec;
    ASSERT_EQ(h->DrawHistogramGraphRGB(r, z, z, c.divisor, 1, 1, 1, 1, 1), S_FALSE);
    ASSERT_EQ(rec.calls().size(), 2u);
    EXPECT_EQ(rec.calls()[1].y, c.top) << c.bin << " / " << c.divisor;
    // For a line this field holds y2, so it is the bar's lower end, fixed at row 100, and not a
    // height.
    EXPECT_EQ(rec.calls()[1].h, 100) << c.bin << " / " << c.divisor;
  }
}

TEST(DrawingCalls, ToneCurveBandAndSplines) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(600, 300, 0, 0), S_OK);
  const DWORD band = ColorBytes(0x80, 0xFF, 0x00, 0x40);
  ASSERT_EQ(h->SetToneCurveColor(&band), S_OK);
  std::vector<POINT> curve(256), upper(256), lower(256);
  for (int32_t i = 0; i < 256; ++i) {
    curve[i] = {10 + 2 * i, 200 - i / 2};
    upper[i] = {10 + 2 * i, 50};
    // The lower bound meets the upper one at i = 100 and passes above it
    // from then on; those columns follow the lower list's x, shifted by 1.
    lower[i] = {11 + 2 * i, i < 100 ? 80 : (i == 100 ? 50 : 40)};
  }
  RecordedCalls rec;
  ASSERT_EQ(h->DrawToneCurve(curve.data(), upper.data(), lower.data(), 1), S_OK);
  const auto& got = rec.calls();
  ASSERT_EQ(got.size(), 255u + 3u);  // no column where the bounds meet
  // Runs over the recorded calls apart from i, because i = 100 has no call. After the columns it
  // stands at 255, the first spline.
  size_t k = 0;
  for (int32_t i = 0; i < 256; ++i) {
    if (i == 100) continue;
    const DrawCall& c = got[k++];
    EXPECT_EQ(c.kind, DrawCall::FillRectangle) << i;
    EXPECT_EQ(c.argb, 0x80FF0040u) << i;
    EXPECT_EQ(c.smoothing, kAntiAlias) << i;
    // Every column, point 0's included, is as wide as the x step, 2.
    if (i < 100) {
      EXPECT_EQ(c.x, 10 + 2 * i) << i;
      EXPECT_EQ(c.y, 50) << i;
      EXPECT_EQ(c.h, 30) << i;
    } else {
      // From i = 101 the bounds have changed places, so the column starts at the lower list's row
      // 40 and is 50 - 40 = 10 high.
      EXPECT_EQ(c.x, 11 + 2 * i) << i;
      EXPECT_EQ(c.y, 40) << i;
      EXPECT_EQ(c.h, 10) << i;
    }
    EXPECT_EQ(c.w, 2) << i;
  }
  const uint32_t pens[3] = {0xFFFFFFFF, 0xC8FFFFFF, 0x19000000};
  for (int32_t j = 0; j < 3; ++j) {
    const DrawCall& c = got[k++];
    EXPECT_EQ(c.kind, DrawCall::Beziers) << j;
    EXPECT_EQ(c.argb, pens[j]) << j;
    EXPECT_EQ(c.penWidth, 1.0f) << j;
    EXPECT_EQ(c.smoothing, kAntiAlias) << j;
    // A chain of Bezier curves needs 3n + 1 points, and 256 is 3 * 85 + 1, so no point is left
    // over.
    ASSERT_EQ(c.points.size(), 256u) << j;
    for (int32_t i = 0; i < 256; ++i) {
      EXPECT_EQ(c.points[i].x, curve[i].x) << j << " point " << i;
      // The first spline lies on the curve itself, the second one row above it and the third one
      // row below.
      EXPECT_EQ(c.points[i].y, curve[i].y + (j == 1 ? -1 : j == 2 ? 1 : 0)) << j << " point " << i;
    }
  }
}

}  // namespace
