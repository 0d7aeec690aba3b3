// The red-eye, brush and spot-removal cursors, drawn for real through GDI+.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "overlay_fixture.h"
#include "overlay_ink.h"

namespace {

using overlay_ink::End;
using overlay_ink::Entry;
using overlay_ink::LogLine;
using overlay_ink::NullAssert;
using overlay_ink::Path;
using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

using overlay_ink::IconFile;
using overlay_ink::kIconBottom;
using overlay_ink::kIconTop;

// ---------------------------------------------------------------- frame

TEST(Cursors, MissingOverlayIsRefusedWithItsAssertLine) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets one table
  // hold three methods with different parameters.
  struct Case {
    const char* name;
    HRESULT (*draw)(IGDIDrawHelper*);
  };
  const Case cases[] = {
      {"DrawRedEyeCursor", [](IGDIDrawHelper* p) { return p->DrawRedEyeCursor(0, 0, 40, 40); }},
      {"DrawBrushCursor",
       [](IGDIDrawHelper* p) { return p->DrawBrushCursor(0, 0, 20, 0, 2, 2, 16, 0, nullptr, 1); }},
      {"DrawSpotRemovalCursor",
       [](IGDIDrawHelper* p) { return p->DrawSpotRemovalCursor(0, 0, 10, 3); }},
  };
  for (const Case& c : cases) {
    // The overlay can be missing in two ways: never created, or created and released again. Both
    // must give the same answer and the same lines.
    for (bool released : {false, true}) {
      ScopedLogSwitch on(true);
      Helper h;
      if (released) {
        ASSERT_EQ(h->InitBuffer(32, 32, 0, 0), S_OK);
        ASSERT_EQ(h->ReleaseBuffer(), S_OK);
      }
      // Capturing starts after the setup calls, so that lines logged by InitBuffer and
      // ReleaseBuffer do not mix with those compared below. The End line is absent because the
      // refusal returns before it.
      DebugOutputCapture capture;
      EXPECT_EQ(c.draw(h.get()), E_POINTER) << c.name;
      EXPECT_EQ(capture.Lines(), (Lines{Entry(c.name), NullAssert(c.name, "m_lpTargetBuffer")}))
          << c.name;
    }
  }
}

TEST(Cursors, LogsEntryAndEnd) {
  IconFile icon;
  struct Case {
    const char* name;
    HRESULT (*draw)(IGDIDrawHelper*, const wchar_t*);
    HRESULT hr;
    // What is expected between the entry and end lines; empty for cursors that log nothing of
    // their own.
    Lines between;
  };
  const Case cases[] = {
      {"DrawRedEyeCursor",
       [](IGDIDrawHelper* p, const wchar_t*) { return p->DrawRedEyeCursor(10, 10, 40, 40); },
       S_FALSE,
       {}},
      {"DrawSpotRemovalCursor",
       [](IGDIDrawHelper* p, const wchar_t*) { return p->DrawSpotRemovalCursor(5, 5, 20, 4); },
       S_FALSE,
       {}},
      // The icon square is logged as a wide line before it is drawn.
      {"DrawBrushCursor",
       [](IGDIDrawHelper* p, const wchar_t* path) {
         return p->DrawBrushCursor(100, 200, 41, 0, 0, 0, 0, 0, path, 1);
       },
       S_FALSE,
       {LogLine(" DrawBrush Rect (113, 213, 16, 16)")}},
      {"DrawBrushCursor",
       [](IGDIDrawHelper* p, const wchar_t* path) {
         // A negative size moves the centre up and left of the given point: 100 - 20.5 - 7.5 = 72
         // and 200 - 20.5 - 7.5 = 172.
         return p->DrawBrushCursor(100, 200, -41, 0, 0, 0, 0, 0, path, 2);
       },
       S_FALSE,
       {LogLine(" DrawBrush Rect (72, 172, 16, 16)")}},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    DebugOutputCapture capture;
    EXPECT_EQ(c.draw(h.get(), icon.path()), c.hr) << c.name;
    // The order matters as much as the content: entry, the lines in between, end, and nothing
    // after them.
    Lines expected = {Entry(c.name)};
    expected.insert(expected.end(), c.between.begin(), c.between.end());
    expected.push_back(End(c.name));
    EXPECT_EQ(capture.Lines(), expected) << c.name;
  }
}

// Pixels of one colour inside [x0, x1] x [y0, y1].
void ExpectArea(const overlay_ink::Image& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint32_t argb, const char* what) {
  // Both ends of each range are included. The ASSERT leaves this helper at the first wrong pixel,
  // so a bad area gives one message and the test goes on to its next area.
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      ASSERT_EQ(img.at(x, y), argb)
          << what << " at " << x << ", " << y << std::hex << " holds " << img.at(x, y);
}

// ---------------------------------------------------------------- red-eye

TEST(RedEyeCursor, WideEllipseDrawsCentreRingAndSideBars) {
  Helper h;
  // Large enough to hold the cursor's right and bottom edges at 1100 and 2060, so nothing is
  // clipped.
  ASSERT_EQ(h->InitBuffer(1200, 2100, 0, 0), S_OK);
  overlay_ink::Scribble(h);
  ASSERT_EQ(h->DrawRedEyeCursor(1000, 2000, 100, 60), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // The centre (1050, 2030): a filled red square of 3 x 3.
  ExpectArea(img, 1049, 2029, 1051, 2031, 0xFFFF0000, "red square");
  // The outer edges of the four black marker bars, corners left to the
  // rasteriser: left (1000, 2023, 2, 14), right (1098, 2023, 2, 14), top
  // (1043, 2000, 14, 2), bottom (1043, 2058, 14, 2).
  ExpectArea(img, 1000, 2024, 1000, 2036, 0xFF000000, "left bar");
  // An outline of width w covers the pixels at x and at x + w, so the bar (1098, 2023, 2, 14) has
  // its outer edge at 1098 + 2 = 1100.
  ExpectArea(img, 1100, 2024, 1100, 2036, 0xFF000000, "right bar");
  ExpectArea(img, 1044, 2000, 1056, 2000, 0xFF000000, "top bar");
  // Likewise 2058 + 2 = 2060 for the bottom bar.
  ExpectArea(img, 1044, 2060, 1056, 2060, 0xFF000000, "bottom bar");
  // Their inner edges, broken only where the white notch line ends on them.
  ExpectArea(img, 1002, 2024, 1002, 2029, 0xFF000000, "left bar, inner edge");
  // The pieces stop on either side of row 2030, where the white notch crosses the edge; the loop
  // below checks those crossing pixels themselves.
  ExpectArea(img, 1002, 2031, 1002, 2036, 0xFF000000, "left bar, inner edge");
  ExpectArea(img, 1098, 2024, 1098, 2029, 0xFF000000, "right bar, inner edge");
  ExpectArea(img, 1098, 2031, 1098, 2036, 0xFF000000, "right bar, inner edge");
  ExpectArea(img, 1044, 2002, 1049, 2002, 0xFF000000, "top bar, inner edge");
  ExpectArea(img, 1051, 2002, 1056, 2002, 0xFF000000, "top bar, inner edge");
  ExpectArea(img, 1044, 2058, 1049, 2058, 0xFF000000, "bottom bar, inner edge");
  ExpectArea(img, 1051, 2058, 1056, 2058, 0xFF000000, "bottom bar, inner edge");
  for (auto [x, y] : {std::pair{1002, 2030}, {1098, 2030}, {1050, 2002}, {1050, 2058}})
    EXPECT_EQ(img.at(x, y), 0xFFFFFFFFu) << x << ", " << y;
  // The ring (1000, 2000, 100, 60) in its translucent colour, and every
  // other pixel within a marker or the centre mark.
  const Path ring = overlay_ink::EllipseOutline(1000, 2000, 100, 60, 2.0);
  std::vector<Path> paths = {ring};
  // Fills a rectangle with horizontal lines half a pixel apart, so that the stray-ink check
  // accepts the whole area. Its limits are only where ink may be, not where it must be.
  auto box = [&](double x0, double y0, double x1, double y1) {
    for (double y = y0; y <= y1; y += 0.5) paths.push_back(overlay_ink::Line(x0, y, x1, y, 1.0));
  };
  box(1042, 2022, 1058, 2038);  // centre mark
  box(1000, 2022, 1008, 2038);  // left marker
  box(1092, 2022, 1100, 2038);  // right marker
  box(1042, 2000, 1058, 2008);  // top marker
  box(1042, 2052, 1058, 2060);  // bottom marker
  overlay_ink::InkReport report;
  // Stray ink is judged against the ring and the boxes, while bare stretches are sought along the
  // ring alone, because the boxes are wider than the marks inside them.
  overlay_ink::FindStray(img, paths, 1.0, report);
  overlay_ink::FindBare(img, {ring}, 1.0, report);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
  // Away from the markers the ring shows its own colour, 0x808C6440.
  int32_t ringPixels = 0;
  for (const auto& s : ring.samples) {
    // The marker boxes reach 8 pixels from the centre lines. Leaving out 12 keeps blended pixels
    // at their borders away from the colour check.
    if (std::fabs(s.y - 2030) < 12 || std::fabs(s.x - 1050) < 12) continue;
    const uint32_t v =
        img.at(static_cast<int32_t>(std::lround(s.x)), static_cast<int32_t>(std::lround(s.y)));
    // Rounding a sample to whole pixels can land beside the stroke. Such samples are passed over,
    // and the count at the end makes sure that enough remain for the check to mean something.
    if (v == 0) continue;
    ++ringPixels;
    EXPECT_EQ(v & 0x00FFFFFF, 0x8C6440u) << std::hex << v;
    // One step above the colour's alpha of 0x80 is allowed for rounding. There is no lower limit,
    // since pixels at the stroke's edge are only partly covered.
    EXPECT_LE(overlay_ink::Alpha(v), 0x81);
  }
  EXPECT_GT(ringPixels, 100);
}

TEST(RedEyeCursor, SmallEllipseDrawsTheCentreMarkOnly) {
  struct Case {
    const char* name;
    int32_t x, y, w, h;
    // The expected centre is the corner plus half the size.
    int32_t cx, cy;
  };
  // One side of 29 is enough to drop the ring and the markers, even when the other is 60. Halves
  // are cut toward zero: 29 / 2 = 14 gives 114, and -9 / 2 = -4 gives 96, where rounding down
  // would give 95.
  const Case cases[] = {
      {"width 29", 100, 100, 29, 60, 114, 130},
      {"height 29", 100, 100, 60, 29, 130, 114},
      {"negative width truncates toward zero", 100, 100, -9, 40, 96, 120},
      {"negative height", 100, 100, 40, -41, 120, 80},
      {"empty", 100, 100, 0, 0, 100, 100},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
    ASSERT_EQ(h->DrawRedEyeCursor(c.x, c.y, c.w, c.h), S_FALSE) << c.name;
    const auto img = overlay_ink::Snapshot(h);
    ExpectArea(img, c.cx - 1, c.cy - 1, c.cx + 1, c.cy + 1, 0xFFFF0000, c.name);
    // The cross arms end 7 pixels out; the outlines may spread one more.
    EXPECT_EQ(overlay_ink::InkOutside(img, c.cx - 8, c.cy - 8, c.cx + 8, c.cy + 8), 0) << c.name;
    // White arm tips, black arm outlines.
    EXPECT_EQ(img.at(c.cx, c.cy - 5), 0xFFFFFFFFu) << c.name;
    // Five pixels out lies beyond the red square, which reaches 1, and short of the arm's end at
    // 7. One pixel to the side of the arm is its black outline.
    EXPECT_EQ(img.at(c.cx + 5, c.cy), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(img.at(c.cx - 1, c.cy - 5), 0xFF000000u) << c.name;
    EXPECT_EQ(img.at(c.cx + 5, c.cy + 1), 0xFF000000u) << c.name;
  }
}

TEST(RedEyeCursor, ReplacesWhatTheOverlayHeld) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
  // This cursor covers 20 to 120, well away from the next one. If the second call did not clear
  // the overlay first, its ink would be counted as lying outside.
  ASSERT_EQ(h->DrawRedEyeCursor(20, 20, 100, 100), S_FALSE);
  ASSERT_EQ(h->DrawRedEyeCursor(150, 150, 10, 10), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // The second cursor is small, so only its centre mark is drawn: the centre is 150 + 10 / 2 =
  // 155, and 8 pixels each way give 147 to 163.
  EXPECT_EQ(overlay_ink::InkOutside(img, 147, 147, 163, 163), 0);
}

// ---------------------------------------------------------------- brush

TEST(BrushCursor, FlagWordChoosesTheOutlineColour) {
  struct Case {
    uint32_t flags;
    uint32_t argb;
  };
  // Three bits decide, in a fixed order: 0x20 gives white, then 0x08 grey, then 0x10 light grey,
  // and none of them black. So 0x28 is white and 0x18 is grey. 0xFFFFFFC7 sets each bit except
  // these three and stays black, which shows that the others are ignored.
  const Case cases[] = {
      {0x28, 0xFFFFFFFF}, {0x20, 0xFFFFFFFF}, {0x18, 0xFF808080}, {0x08, 0xFF808080},
      {0x10, 0xFFC0C0C0}, {0x07, 0xFF000000}, {0x00, 0xFF000000}, {0xFFFFFFC7, 0xFF000000},
  };
  IconFile icon;
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
    // The square brush: its 2-pixel outline is crisp along the edges' middles.
    ASSERT_EQ(h->DrawBrushCursor(40, 50, 100, c.flags, 0, 0, 0, 0, icon.path(), 2), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    // Runs along the middle of each side, clear of the corners. The far sides lie at 40 + 100 =
    // 140 and 50 + 100 = 150.
    for (int32_t t = 20; t <= 80; ++t) {
      EXPECT_EQ(img.at(40 + t, 50), c.argb) << std::hex << c.flags;
      EXPECT_EQ(img.at(40 + t, 150), c.argb) << std::hex << c.flags;
      EXPECT_EQ(img.at(40, 50 + t), c.argb) << std::hex << c.flags;
      EXPECT_EQ(img.at(140, 50 + t), c.argb) << std::hex << c.flags;
    }
  }
}

TEST(BrushCursor, RoundBrushDrawsOuterCircleShadowedInnerCircleAndIcon) {
  IconFile icon;
  Helper h;
  ASSERT_EQ(h->InitBuffer(400, 400, 0, 0), S_OK);
  overlay_ink::Scribble(h);
  // Outer circle (100, 200, 81, 81) grey; inner circle (110, 210, 61, 61)
  // white, between its two shadow rings.
  ASSERT_EQ(h->DrawBrushCursor(100, 200, 81, 0x08, 110, 210, 61, 0x20, icon.path(), 1), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // The icon's square: 100 + 40.5 - 7.5 = 133, 200 + 40.5 - 7.5 = 233.
  ExpectArea(img, 134, 234, 147, 240, kIconTop, "icon top half");
  // The icon's 16 rows run from 233 to 248, so its lower half starts at 233 + 8 = 241. The
  // outermost pixels are left out on each side.
  ExpectArea(img, 134, 241, 147, 247, kIconBottom, "icon bottom half");
  // The white circle is inset by one pixel from the inner size given, (111, 211, 59, 59), with one
  // shadow ring a pixel outside it and one a pixel inside.
  const std::vector<Path> paths = {
      overlay_ink::EllipseOutline(100, 200, 81, 81, 2.0),
      overlay_ink::EllipseOutline(110, 210, 61, 61, 1.0),
      overlay_ink::EllipseOutline(111, 211, 59, 59, 2.0),
      overlay_ink::EllipseOutline(112, 212, 57, 57, 1.0),
  };
  // The icon is not a path, so its square is blanked in a copy, with one pixel of margin on each
  // side. The ring check then sees ring ink alone, while the colour checks below still read the
  // full image.
  auto ringsOnly = img;
  for (int32_t y = 232; y <= 249; ++y)
    for (int32_t x = 132; x <= 149; ++x) ringsOnly.px[static_cast<size_t>(y * img.width + x)] = 0;
  const auto report = overlay_ink::CheckInk(ringsOnly, paths);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
  // The outer pen is grey, the inner one white.
  EXPECT_EQ(img.at(100, 240), 0xFF808080u);
  // Row 240 runs close to the circles' centre, where the strokes stand nearly upright. The outer
  // circle's right side is at 100 + 81 = 181.
  EXPECT_EQ(img.at(181, 240), 0xFF808080u);
  EXPECT_EQ(img.at(111, 240), 0xFFFFFFFFu);
  // The white circle's right side: 111 + 59 = 170.
  EXPECT_EQ(img.at(170, 240), 0xFFFFFFFFu);
}

TEST(BrushCursor, IconIsCentredOnTheOuterShape) {
  IconFile icon;
  struct Case {
    int32_t x, y, size;
    // The expected top left corner of the 16 x 16 icon square: the point plus half the size less
    // 7.5, cut to a whole number. For size 16 that is 100 + 8 - 7.5 = 100.5, so 100.
    int32_t ix, iy;
  };
  const Case cases[] = {
      {100, 200, 41, 113, 213},  // 100 + 20.5 - 7.5
      {100, 200, -41, 72, 172},  // 100 - 20.5 - 7.5, truncated toward zero
      {100, 200, 16, 100, 200}, {100, 200, 15, 100, 200},  // 100.0 exactly
      {100, 200, 14, 99, 199},                             // 99.5 truncated
      {10, 10, 0, 2, 2},                                   // 2.5 truncated
  };
  for (const Case& c : cases) {
    // The icon's place depends on the position and size and not on the shape, so the round and the
    // square brush must agree.
    for (int32_t type : {1, 2}) {
      Helper h;
      ASSERT_EQ(h->InitBuffer(300, 300, 0, 0), S_OK);
      ASSERT_EQ(h->DrawBrushCursor(c.x, c.y, c.size, 0, 0, 0, 0, 0, icon.path(), type), S_FALSE);
      const auto img = overlay_ink::Snapshot(h);
      // The edge pixels of the square are left to the image scaler.
      ExpectArea(img, c.ix + 1, c.iy + 1, c.ix + 14, c.iy + 6, kIconTop, "icon top half");
      // The two rows on either side of the colour change, iy + 7 and iy + 8, are not checked,
      // since scaling may blend them.
      ExpectArea(img, c.ix + 1, c.iy + 9, c.ix + 14, c.iy + 14, kIconBottom, "icon bottom half");
      // The icon's colours stay inside its square.
      for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
          if (x < c.ix || x > c.ix + 15 || y < c.iy || y > c.iy + 15) {
            // Outside the square only the icon's two exact colours are ruled out, because the
            // brush outline itself may be drawn there.
            ASSERT_TRUE(img.at(x, y) != kIconTop && img.at(x, y) != kIconBottom)
                << x << ", " << y << " size " << c.size;
          }
    }
  }
}

// The icon offsets are formed in double precision; beyond int32 they
// saturate instead of converting with undefined behaviour.
TEST(BrushCursor, IconSquareSaturatesBeyondInt32) {
  IconFile icon;
  struct Case {
    int32_t x, y, size;
    const char* line;
  };
  // First row: x is INT32_MAX plus about half as much again and stops at 2147483647, while y stays
  // in range: -2147483648 + 1073741823.5 - 7.5 = -1073741832. In the second row x stops at the
  // lower limit, and y is 2147483647 - 1073741824 - 7.5 = 1073741815.5, cut to 1073741815.
  const Case cases[] = {
      {INT32_MAX, INT32_MIN, INT32_MAX, " DrawBrush Rect (2147483647, -1073741832, 16, 16)"},
      {INT32_MIN, INT32_MAX, INT32_MIN, " DrawBrush Rect (-2147483648, 1073741815, 16, 16)"},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(100, 100, 0, 0), S_OK);
    DebugOutputCapture capture;
    EXPECT_EQ(h->DrawBrushCursor(c.x, c.y, c.size, 0, 0, 0, 0, 0, icon.path(), 2), S_FALSE);
    // These positions lie far outside the 100 x 100 overlay, so no pixel could show them; the
    // logged rectangle is what makes the result visible.
    EXPECT_EQ(capture.Lines(),
              (Lines{Entry("DrawBrushCursor"), LogLine(c.line), End("DrawBrushCursor")}));
  }
}

TEST(BrushCursor, UnreadableIconLeavesTheBrushAlone) {
  const std::wstring missing = overlay_test::TempFilePath(L".bmp");
  // The string is a named variable so that its c_str() pointer stays valid through the loop. The
  // cast gives the null the same type as the other element, which the braced list needs.
  for (const wchar_t* path : {missing.c_str(), static_cast<const wchar_t*>(nullptr)}) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(200, 200, 0, 0), S_OK);
    // The result is the same as with a readable icon, so a caller cannot tell from it that the
    // icon was left out.
    ASSERT_EQ(h->DrawBrushCursor(40, 50, 100, 0x20, 0, 0, 0, 0, path, 2), S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    const auto report =
        overlay_ink::CheckInk(img, {overlay_ink::RectOutline(40, 50, 100, 100, 2.0)});
    // The icon's square would start at 40 + 50 - 7.5 = 82.5, well inside the outline, so ink from
    // a half-drawn icon would count as stray.
    EXPECT_EQ(report.stray, 0) << report.firstStray;
    EXPECT_EQ(report.bare, 0) << report.firstBare;
  }
}

TEST(BrushCursor, OtherBrushTypesAreNotImplemented) {
  IconFile icon;
  // Values on both sides of the two types in use, 1 and 2, with a negative and a large one among
  // them.
  for (int32_t type : {0, 3, -1, 100}) {
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(100, 100, 0, 0), S_OK);
    overlay_ink::Scribble(h);
    DebugOutputCapture capture;
    EXPECT_EQ(h->DrawBrushCursor(10, 10, 41, 0, 0, 0, 0, 0, icon.path(), type), E_NOTIMPL);
    // Entry only: no icon, no end line, and the overlay is left cleared.
    EXPECT_EQ(capture.Lines(), Lines{Entry("DrawBrushCursor")}) << type;
    for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0u) << type;
  }
}

// ---------------------------------------------------------------- spot removal

TEST(SpotRemovalCursor, DrawsRingsCrossAndTicks) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(1200, 2200, 0, 0), S_OK);
  overlay_ink::Scribble(h);
  // The two sizes fix the whole figure. The rings start 7 pixels in, at 1007, and are 2 x 50 = 100
  // across; the centre is 1000 + 7 + 50 = 1057, and the figure ends at 1000 + 2 x 57 = 1114.
  ASSERT_EQ(h->DrawSpotRemovalCursor(1000, 2000, 50, 7), S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // White lines through the ticks and the centre cross at (1057, 2057),
  // drawn last and crisp.
  ExpectArea(img, 1002, 2057, 1012, 2057, 0xFFFFFFFF, "left tick line");
  // The right tick starts at 1100, which is 14 short of the figure's end at 1114. The white line
  // keeps 2 pixels away from both ends of the tick, hence 1102 to 1112.
  ExpectArea(img, 1102, 2057, 1112, 2057, 0xFFFFFFFF, "right tick line");
  ExpectArea(img, 1057, 2002, 1057, 2012, 0xFFFFFFFF, "top tick line");
  ExpectArea(img, 1057, 2102, 1057, 2112, 0xFFFFFFFF, "bottom tick line");
  ExpectArea(img, 1055, 2057, 1059, 2057, 0xFFFFFFFF, "cross, across");
  ExpectArea(img, 1057, 2055, 1057, 2059, 0xFFFFFFFF, "cross, down");
  // The tick rectangles' long edges, outside the rings: (1000, 2056, 14, 2),
  // (1100, 2056, 14, 2), (1056, 2000, 2, 14), (1056, 2100, 2, 14).
  ExpectArea(img, 1001, 2056, 1004, 2056, 0xC0C0C0C0, "left tick edge");
  // The tick is 2 high, so its long edges lie on rows 2056 and 2058 with the white line on 2057
  // between them. The check ends at 1004, before the ring that begins at 1007.
  ExpectArea(img, 1001, 2058, 1004, 2058, 0xC0C0C0C0, "left tick edge");
  // Starts at 1110 to stay clear of the outer ring, whose right side is at 1007 + 100 = 1107.
  ExpectArea(img, 1110, 2056, 1113, 2056, 0xC0C0C0C0, "right tick edge");
  ExpectArea(img, 1056, 2001, 1056, 2004, 0xC0C0C0C0, "top tick edge");
  ExpectArea(img, 1058, 2110, 1058, 2113, 0xC0C0C0C0, "bottom tick edge");
  // Rings (1007, 2007, 100, 100) and (1009, 2009, 96, 96) in the shadow
  // pen, (1008, 2008, 98, 98) in the ring pen, and the tick and cross strokes.
  std::vector<Path> paths = {
      overlay_ink::EllipseOutline(1007, 2007, 100, 100, 1.0),
      overlay_ink::EllipseOutline(1008, 2008, 98, 98, 2.0),
      overlay_ink::EllipseOutline(1009, 2009, 96, 96, 1.0),
      overlay_ink::RectOutline(1000, 2056, 14, 2),
      overlay_ink::RectOutline(1100, 2056, 14, 2),
      overlay_ink::RectOutline(1056, 2000, 2, 14),
      overlay_ink::RectOutline(1056, 2100, 2, 14),
      overlay_ink::Line(1057, 2054, 1057, 2060),
      overlay_ink::Line(1054, 2057, 1060, 2057),
  };
  const auto report = overlay_ink::CheckInk(img, paths);
  EXPECT_EQ(report.stray, 0) << report.firstStray;
  EXPECT_EQ(report.bare, 0) << report.firstBare;
  // The middle ring shows the ring pen's grey.
  int32_t grey = 0;
  // Index 1 is the middle ring, so the order of the list above matters to this check.
  for (const auto& s : paths[1].samples) {
    const uint32_t v =
        img.at(static_cast<int32_t>(std::lround(s.x)), static_cast<int32_t>(std::lround(s.y)));
    // Equal red, green and blue make a grey, and the range leaves room for blending with the
    // shadow rings on either side.
    if (overlay_ink::Red(v) >= 0xA0 && overlay_ink::Red(v) <= 0xCC &&
        overlay_ink::Red(v) == overlay_ink::Green(v) &&
        overlay_ink::Green(v) == overlay_ink::Blue(v))
      ++grey;
  }
  // Three quarters are enough, because the ticks cross the ring and their white lines replace its
  // colour there.
  EXPECT_GT(grey, static_cast<int32_t>(paths[1].samples.size()) * 3 / 4);
}

}  // namespace
