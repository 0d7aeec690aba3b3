// The histogram graph, its colours and the channel mask, drawn for real
// through GDI+ into the DIB section and copied to the overlay.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "overlay_ink.h"

namespace {

using overlay_ink::End;
using overlay_ink::Entry;
using overlay_ink::LogLine;
using overlay_ink::NullAssert;
using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 128;
constexpr int32_t kBins = 8;

using overlay_test::ColorBytes;

constexpr uint32_t kBgArgb = 0xFF102030;
const DWORD kBg = ColorBytes(0xFF, 0x10, 0x20, 0x30);

struct Bins {
  std::vector<int32_t> r, g, b;
  explicit Bins(size_t n = kBins) : r(n), g(n), b(n) {}
};

// The object set up for a histogram: overlay with DIB section, the given
// colours and channel mask.
void Prepare(Helper& h, DWORD fg, DWORD bg, DWORD mask, int32_t width = kWidth) {
  ASSERT_EQ(h->InitBuffer(width, kHeight, 0, 1), S_OK);
  ASSERT_EQ(h->SetHistogramColor(&fg, &bg), S_OK);
  ASSERT_EQ(h->BackDoor(1, &mask), S_OK);
}

// The rows of column x that differ from the background colour.
std::vector<int32_t> InkedRows(const overlay_ink::Image& img, int32_t x) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < img.height; ++y)
    if (img.at(x, y) != kBgArgb) rows.push_back(y);
  return rows;
}

std::vector<int32_t> RowRange(int32_t first, int32_t last) {
  std::vector<int32_t> rows;
  for (int32_t y = first; y <= last; ++y) rows.push_back(y);
  return rows;
}

// The rows of column x, below the first inked one and down to row 100, where
// the colour differs from the row above: where another bar starts.
std::set<int32_t> LayerStarts(const overlay_ink::Image& img, int32_t x) {
  std::set<int32_t> starts;
  for (int32_t y = 0; y <= 100; ++y) {
    const uint32_t above = y > 0 ? img.at(x, y - 1) : kBgArgb;
    if (img.at(x, y) != above) starts.insert(y);
  }
  return starts;
}

// Plain source-over of a non-premultiplied colour onto an opaque one.
uint32_t OverOpaque(uint32_t src, uint32_t dst) {
  const double a = (src >> 24) / 255.0;
  uint32_t out = 0xFF000000u;
  for (int s = 0; s < 24; s += 8) {
    const double c = ((src >> s) & 0xFF) * a + ((dst >> s) & 0xFF) * (1 - a);
    out |= static_cast<uint32_t>(c + 0.5) << s;
  }
  return out;
}

TEST(Histogram, NullArgumentsAndMissingBuffersInTheirOrder) {
  int32_t bins[kBins] = {};
  struct Case {
    const char* name;
    bool r, g, b;
    int setup;  // 0 no buffers, 1 overlay without DIB, 2 overlay with DIB
    const char* literal;
  };
  const Case cases[] = {
      {"everything missing", false, false, false, 0, "pnHistogramR"},
      {"red missing", false, true, true, 2, "pnHistogramR"},
      {"green missing", true, false, false, 0, "pnHistogramG"},
      {"green missing with buffers", true, false, true, 2, "pnHistogramG"},
      {"blue missing", true, true, false, 0, "pnHistogramB"},
      {"no overlay", true, true, true, 0, "m_lpTargetBuffer"},
      {"no DIB section", true, true, true, 1, "m_pBufferTemp"},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    if (c.setup > 0) {
      ASSERT_EQ(h->InitBuffer(kWidth, kHeight, 0, c.setup == 2 ? 1 : 0), S_OK);
    }
    DebugOutputCapture capture;
    EXPECT_EQ(h->DrawHistogramGraphRGB(c.r ? bins : nullptr, c.g ? bins : nullptr,
                                       c.b ? bins : nullptr, 1, 1, 1, kBins, 1, 0),
              E_POINTER)
        << c.name;
    EXPECT_EQ(capture.Lines(), (Lines{Entry("DrawHistogramGraphRGB"),
                                      NullAssert("DrawHistogramGraphRGB", c.literal)}))
        << c.name;
  }
}

TEST(Histogram, NullArgumentLeavesOverlayAndDibUntouched) {
  Helper h;
  Prepare(h, 0, kBg, 7);
  overlay_ink::Scribble(h);
  const auto before = overlay_ink::Snapshot(h);
  int32_t bins[kBins] = {};
  EXPECT_EQ(h->DrawHistogramGraphRGB(bins, bins, nullptr, 1, 1, 1, kBins, 1, 0), E_POINTER);
  EXPECT_EQ(overlay_ink::Snapshot(h).px, before.px);
}

TEST(Histogram, LogsSizeMaximaAndEndByChannelMask) {
  struct Case {
    DWORD mask;
    int32_t count;
    Lines maxima;
  };
  const std::string r = LogLine("[CGDIDrawHelper][DrawHistogramGraphRGB][R]nMaxR:10");
  const std::string g = LogLine("[CGDIDrawHelper][DrawHistogramGraphRGB][G]nMaxG:-20");
  const std::string b = LogLine("[CGDIDrawHelper][DrawHistogramGraphRGB][B]nMaxB:0");
  const std::string all = LogLine("[CGDIDrawHelper][DrawHistogramGraphRGB]nMaxCount:40");
  const Case cases[] = {
      {63, kBins, {r, g, b, all}}, {7, 0, {r, g, b, all}}, {5, -3, {r, b, all}},
      {2, kBins, {g, all}},        {0x100, kBins, {all}},  {0, kBins, {all}},
      {0xFFFFFFF8u, kBins, {all}},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    Prepare(h, 0, kBg, c.mask);
    Bins bins;
    DebugOutputCapture capture;
    // The maxima are logged as passed, before the common maximum replaces
    // them.
    EXPECT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), 10, -20, 0,
                                       c.count, 40, 0),
              S_FALSE);
    char szSize[128];
    snprintf(szSize, sizeof szSize, "[CGDIDrawHelper][DrawHistogramGraphRGB][%x]w, h = (%d, %d)",
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h.fields().lpTargetBuffer)), kWidth,
             kHeight);
    Lines expected = {Entry("DrawHistogramGraphRGB"), LogLine(szSize)};
    expected.insert(expected.end(), c.maxima.begin(), c.maxima.end());
    expected.push_back(End("DrawHistogramGraphRGB"));
    EXPECT_EQ(capture.Lines(), expected) << "mask " << std::hex << c.mask;
  }
}

// One bin at a time in its own column: each bar alone shows its top row.
TEST(Histogram, SingleChannelBarsRunFromTheirTopToRow100) {
  struct Case {
    const char* name;
    DWORD mask;
    int32_t r, g, b, maxR, maxG, maxB, maxCount;
    BYTE perChannel;
    int32_t top;  // bars end on row 100; a top below 100 means the bar runs down
  };
  const Case cases[] = {
      // One bin: red 10 of 40, green 40 of 40, blue 5 of 50.
      {"red", 1, 10, 40, 5, 40, 40, 50, 50, 1, 75},
      {"green", 2, 10, 40, 5, 40, 40, 50, 50, 1, 0},
      {"blue", 4, 10, 40, 5, 40, 40, 50, 50, 1, 90},
      {"common maximum", 1, 10, 40, 5, 40, 40, 50, 50, 0, 80},
      {"truncates toward zero", 1, 7, 0, 0, 30, 30, 30, 30, 1, 77},   // 700 / 30 = 23
      {"zero red maximum ignored", 1, 25, 0, 0, 0, 9, 9, 50, 0, 50},  // all scaled by 50
      {"negative bin runs down", 1, -10, 0, 0, 50, 50, 50, 50, 1, 120},
      {"negative divisor runs down", 1, 10, 0, 0, -50, 50, 50, 50, 1, 120},
      {"bin above its maximum", 1, 150, 0, 0, 100, 100, 100, 100, 1, -50},
  };
  for (const Case& c : cases) {
    Helper h;
    Prepare(h, 0, kBg, c.mask);
    Bins bins;
    bins.r[3] = c.r;
    bins.g[3] = c.g;
    bins.b[3] = c.b;
    ASSERT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), c.maxR, c.maxG,
                                       c.maxB, kBins, c.maxCount, c.perChannel),
              S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    const int32_t first = std::max(0, std::min(c.top, 100));
    const int32_t last = std::min(kHeight - 1, std::max(c.top, 100));
    EXPECT_EQ(InkedRows(img, 3), RowRange(first, last)) << c.name;
    // The other bins are 0: their bars shrink to the point on row 100.
    for (int32_t x : {0, 1, 2, 4, 5, 6, 7}) {
      const auto rows = InkedRows(img, x);
      EXPECT_TRUE(rows.empty() || rows == RowRange(100, 100)) << c.name << " column " << x;
    }
    // Nothing beyond the last bin, and every pixel there is the background.
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = kBins; x < kWidth; ++x) ASSERT_EQ(img.at(x, y), kBgArgb) << c.name;
  }
}

TEST(Histogram, OneBinStacksBarsAtTheirTops) {
  Helper h;
  // A translucent foreground makes every stacked bar change the colour.
  Prepare(h, ColorBytes(0x60, 0xFF, 0xFF, 0xFF), kBg, 0x107);
  Bins bins(1);
  bins.r[0] = 10;
  bins.g[0] = 40;
  bins.b[0] = 5;
  ASSERT_EQ(
      h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), 40, 40, 50, 1, 50, 1),
      S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // Tops 75 (red), 0 (green), 90 (blue), 80 (red and green), 90 (red and
  // blue, green and blue, all three) and 20 (envelope), all ending on 100.
  EXPECT_EQ(InkedRows(img, 0), RowRange(0, 100));
  EXPECT_EQ(LayerStarts(img, 0), (std::set<int32_t>{0, 20, 75, 80, 90}));
}

TEST(Histogram, BarColoursOverTheBackground) {
  struct Case {
    const char* name;
    DWORD mask;
    DWORD fg;
    uint32_t expected;  // the bar's colour where it stands alone
  };
  const Case cases[] = {
      {"red pen", 1, 0, OverOpaque(0xCCFF0000, kBgArgb)},
      {"green pen", 2, 0, OverOpaque(0xCC00FF00, kBgArgb)},
      {"blue pen", 4, 0, OverOpaque(0xCC0000FF, kBgArgb)},
      // An opaque foreground replaces the channel pen's own colour.
      {"red pen takes the foreground", 1, ColorBytes(0xFF, 0x00, 0xC0, 0x40), 0xFF00C040},
      {"envelope in the foreground", 0x100, ColorBytes(0xFF, 0xE0, 0x10, 0x90), 0xFFE01090},
  };
  for (const Case& c : cases) {
    Helper h;
    Prepare(h, c.fg, kBg, c.mask);
    Bins bins;
    bins.r[2] = bins.g[2] = bins.b[2] = 50;  // every bar of bin 2 starts on row 50
    ASSERT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), 100, 100, 100,
                                       kBins, 100, 0),
              S_FALSE);
    const auto img = overlay_ink::Snapshot(h);
    ASSERT_EQ(InkedRows(img, 2), RowRange(50, 100)) << c.name;
    for (int32_t y = 51; y < 100; ++y)
      EXPECT_TRUE(overlay_ink::Near(img.at(2, y), c.expected, 1))
          << c.name << " row " << y << std::hex << ": " << img.at(2, y) << " vs " << c.expected;
  }
}

TEST(Histogram, OverlapBarsAreScaledByTheCommonMaximum) {
  Helper h;
  // Red and green enabled: the red and green bars are scaled per channel,
  // their overlap by the common maximum even so.
  Prepare(h, 0, kBg, 3);
  Bins bins(1);
  bins.r[0] = 30;
  bins.g[0] = 20;
  ASSERT_EQ(
      h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), 60, 40, 1, 1, 100, 1),
      S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  // Red 30 / 60 and green 20 / 40 both start on row 50; their overlap,
  // min 20 / 100, on row 80.
  EXPECT_EQ(InkedRows(img, 0), RowRange(50, 100));
  EXPECT_EQ(LayerStarts(img, 0), (std::set<int32_t>{50, 80}));
}

TEST(Histogram, AnyZeroMaximumSuppressesEveryBar) {
  struct Case {
    const char* name;
    DWORD mask;
    int32_t maxR, maxG, maxB, maxCount;
    BYTE perChannel;
    int32_t count;
  };
  const Case cases[] = {
      {"zero blue maximum, blue disabled", 1, 50, 50, 0, 50, 1, kBins},
      {"zero common maximum", 7, 50, 50, 50, 0, 1, kBins},
      {"zero common maximum replaces all", 7, 50, 50, 50, 0, 0, kBins},
      {"no bins", 7, 50, 50, 50, 50, 0, 0},
      {"negative bin count", 7, 50, 50, 50, 50, 0, -5},
  };
  for (const Case& c : cases) {
    Helper h;
    Prepare(h, 0, kBg, c.mask);
    Bins bins;
    for (auto& v : bins.r) v = 25;
    overlay_ink::Scribble(h);
    ASSERT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.r.data(), bins.r.data(), c.maxR, c.maxG,
                                       c.maxB, c.count, c.maxCount, c.perChannel),
              S_FALSE);
    // The background is still filled and copied into the whole overlay.
    const auto img = overlay_ink::Snapshot(h);
    for (uint32_t v : img.px) ASSERT_EQ(v, kBgArgb) << c.name;
  }
}

TEST(Histogram, TransparentBackgroundLeavesTheClearedDib) {
  Helper h;
  Prepare(h, 0, 0, 0);
  Bins bins;
  overlay_ink::Scribble(h);
  ASSERT_EQ(
      h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), 1, 1, 1, kBins, 1, 0),
      S_FALSE);
  for (uint32_t v : overlay_ink::Snapshot(h).px) ASSERT_EQ(v, 0u);
}

// Counts beyond 21,474,836 overflow a 32-bit count x 100; the top is formed
// in 64 bits and clamped, so a huge bin reaches the top of the graph and a
// hugely negative one runs down out of it, as smaller ones do.
TEST(Histogram, HugeBinsKeepTheirDirection) {
  struct Case {
    const char* name;
    int32_t bin, divisor;
    bool upward;
  };
  const Case cases[] = {
      {"just past the 32-bit product", 21474837, 100, true},
      {"thirty million", 30000000, 100, true},
      {"largest count", INT32_MAX, 1, true},
      {"largest count, largest divisor", INT32_MAX, INT32_MAX, true},
      {"most negative count", INT32_MIN, 1, false},
      {"most negative count, negative divisor", INT32_MIN, -1, true},
      {"largest count, most negative divisor", INT32_MAX, INT32_MIN, false},
  };
  for (const Case& c : cases) {
    Helper h;
    Prepare(h, 0, kBg, 1);
    Bins bins;
    bins.r[1] = c.bin;
    ASSERT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.g.data(), bins.b.data(), c.divisor, 1, 1,
                                       kBins, 1, 1),
              S_FALSE)
        << c.name;
    const auto img = overlay_ink::Snapshot(h);
    EXPECT_EQ(InkedRows(img, 1), c.upward ? RowRange(0, 100) : RowRange(100, kHeight - 1))
        << c.name;
  }
}

TEST(Histogram, BinsBeyondTheDibAreClipped) {
  Helper h;
  Prepare(h, 0, kBg, 7, 16);
  Bins bins(256);
  for (auto& v : bins.r) v = 50;
  ASSERT_EQ(h->DrawHistogramGraphRGB(bins.r.data(), bins.r.data(), bins.r.data(), 100, 100, 100,
                                     256, 100, 0),
            S_FALSE);
  const auto img = overlay_ink::Snapshot(h);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(InkedRows(img, x), RowRange(50, 100));
}

TEST(Histogram, SetHistogramColorChecksBackgroundFirst) {
  const DWORD fg = ColorBytes(1, 2, 3, 4), bg = ColorBytes(5, 6, 7, 8);
  struct Case {
    const char* name;
    const DWORD* fg;
    const DWORD* bg;
    HRESULT hr;
    Lines lines;
  };
  const Case cases[] = {
      {"both missing", nullptr, nullptr, E_POINTER, {NullAssert("SetHistogramColor", "bgColor")}},
      {"background missing", &fg, nullptr, E_POINTER, {NullAssert("SetHistogramColor", "bgColor")}},
      {"foreground missing", nullptr, &bg, E_POINTER, {NullAssert("SetHistogramColor", "fgColor")}},
      {"both given", &fg, &bg, S_OK, {}},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    DebugOutputCapture capture;
    EXPECT_EQ(h->SetHistogramColor(c.fg, c.bg), c.hr) << c.name;
    EXPECT_EQ(capture.Lines(), c.lines) << c.name;
    // The bytes are kept as handed over, or not at all.
    EXPECT_EQ(h.fields().histogramFgColor, c.hr == S_OK ? fg : 0u) << c.name;
    EXPECT_EQ(h.fields().histogramBgColor, c.hr == S_OK ? bg : 0u) << c.name;
  }
}

TEST(Histogram, BackDoorSetsTheChannelMaskWithCodeOneOnly) {
  DWORD mask = 0x105;
  struct Case {
    const char* name;
    int32_t code;
    DWORD* data;
    HRESULT hr;
    Lines lines;
    uint32_t channels;
  };
  const Case cases[] = {
      {"code 1", 1, &mask, S_OK, {Entry("BackDoor"), End("BackDoor")}, 0x105},
      {"code 1 without data",
       1,
       nullptr,
       E_POINTER,
       {Entry("BackDoor"), NullAssert("BackDoor", "pData")},
       63},
      // Other codes never look at the data.
      {"code 0", 0, nullptr, E_NOTIMPL, {Entry("BackDoor")}, 63},
      {"code 2", 2, &mask, E_NOTIMPL, {Entry("BackDoor")}, 63},
      {"negative code", -1, nullptr, E_NOTIMPL, {Entry("BackDoor")}, 63},
  };
  for (const Case& c : cases) {
    ScopedLogSwitch on(true);
    Helper h;
    DebugOutputCapture capture;
    EXPECT_EQ(h->BackDoor(c.code, c.data), c.hr) << c.name;
    EXPECT_EQ(capture.Lines(), c.lines) << c.name;
    EXPECT_EQ(h.fields().dwHistogramChannels, c.channels) << c.name;
  }
}

}  // namespace
