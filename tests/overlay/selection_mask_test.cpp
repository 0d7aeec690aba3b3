// The selection boundary end to end through the COM object: the host's mask
// object as a test double of its binary interface, the overlay compared byte
// for byte with the plain model, every path's lines and result, the mask hit
// test, and concurrent updates on one object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/memory.h"
#include "overlay_fixture.h"
#include "tz_boundary_reference.h"

namespace {

using overlay_test::DebugOutputCapture;
using overlay_test::Helper;
using overlay_test::ScopedLogSwitch;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The host's mask object. Laid out as the helper reaches it: a table of seven
// 8-byte slots at byte 0, each called with the object first; one row pointer
// per mask row at byte 80. Every call is counted.
class FakeMask {
 public:
  FakeMask(int32_t width, int32_t height, int32_t bytesPerPixel)
      : m_width(width),
        m_height(height),
        m_bpp(bytesPerPixel),
        m_lockWidth(width),
        m_lockHeight(height) {
    m_layout.slots = kSlots;
    std::memset(m_layout.host, 0xA5, sizeof m_layout.host);
    m_layout.self = this;
    const int32_t rowBytes = (width > 0 ? width : 1) * (bytesPerPixel > 0 ? bytesPerPixel : 1);
    const int32_t rows = height > 0 ? height : 1;
    // Rows are separate blocks, listed bottom block first: only the table
    // tells where a row lies.
    for (int32_t y = 0; y < rows; ++y) m_storage.emplace_back(static_cast<size_t>(rowBytes), 0);
    for (int32_t y = 0; y < rows; ++y) m_rowTable.push_back(m_storage[rows - 1 - y].data());
    m_layout.rows = m_rowTable.data();
  }
  FakeMask(const FakeMask&) = delete;
  FakeMask& operator=(const FakeMask&) = delete;

  IMaskImage* itf() { return reinterpret_cast<IMaskImage*>(&m_layout); }
  uint8_t** rowTable() { return m_rowTable.data(); }
  uint8_t& at(int32_t byteX, int32_t y) { return m_rowTable[y][byteX]; }
  uint8_t value(int32_t x, int32_t y) const {
    return m_rowTable[y][static_cast<size_t>(x) * m_bpp];
  }
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }

  // What LockMask reports, apart from the sizes the pipeline asks for.
  void SetLockSize(int32_t w, int32_t h) {
    m_lockWidth = w;
    m_lockHeight = h;
  }
  void SetRowsMember(uint8_t** rows) { m_layout.rows = rows; }
  void SetBytesPerPixel(int32_t bpp) { m_bpp = bpp; }

  // A copy of every mask byte, to show the helper only reads them.
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> all;
    for (const auto& r : m_storage) all.insert(all.end(), r.begin(), r.end());
    return all;
  }

  struct Counts {
    int lock, unlock, width, height, bpp, unused;
  };
  Counts counts() const {
    return {m_lock.load(),      m_unlock.load(), m_getWidth.load(),
            m_getHeight.load(), m_getBpp.load(), m_unused.load()};
  }
  void ResetCounts() {
    m_lock = m_unlock = m_getWidth = m_getHeight = m_getBpp = m_unused = 0;
    m_depth = 0;
    m_unbalanced = false;
  }
  // An unlock without its lock, or a lock taken twice, was seen.
  bool unbalanced() const { return m_unbalanced.load(); }

 private:
  struct Layout {
    void* const* slots;
    uint8_t host[72];
    uint8_t** rows;  // byte 80
    FakeMask* self;
  };
  static_assert(offsetof(Layout, rows) == 80);

  static FakeMask* Of(void* p) { return static_cast<Layout*>(p)->self; }
  static HRESULT Unused(void* p) {
    ++Of(p)->m_unused;
    return E_NOTIMPL;
  }
  static HRESULT Lock(void* p, void** data, int32_t* w, int32_t* h) {
    FakeMask* m = Of(p);
    ++m->m_lock;
    if (m->m_depth.fetch_add(1) != 0) m->m_unbalanced = true;
    *data = m->m_rowTable.data();
    *w = m->m_lockWidth;
    *h = m->m_lockHeight;
    return S_OK;
  }
  static HRESULT Unlock(void* p) {
    FakeMask* m = Of(p);
    ++m->m_unlock;
    if (m->m_depth.fetch_sub(1) != 1) m->m_unbalanced = true;
    return S_OK;
  }
  static int32_t Width(void* p) {
    ++Of(p)->m_getWidth;
    return Of(p)->m_width;
  }
  static int32_t Height(void* p) {
    ++Of(p)->m_getHeight;
    return Of(p)->m_height;
  }
  static int32_t Bpp(void* p) {
    ++Of(p)->m_getBpp;
    return Of(p)->m_bpp;
  }
  static void* const kSlots[7];

  Layout m_layout;
  int32_t m_width, m_height, m_bpp, m_lockWidth, m_lockHeight;
  std::vector<std::vector<uint8_t>> m_storage;
  std::vector<uint8_t*> m_rowTable;
  std::atomic<int> m_lock{0}, m_unlock{0}, m_getWidth{0}, m_getHeight{0}, m_getBpp{0}, m_unused{0},
      m_depth{0};
  std::atomic<bool> m_unbalanced{false};
};

void* const FakeMask::kSlots[7] = {
    reinterpret_cast<void*>(&FakeMask::Unused), reinterpret_cast<void*>(&FakeMask::Unused),
    reinterpret_cast<void*>(&FakeMask::Lock),   reinterpret_cast<void*>(&FakeMask::Unlock),
    reinterpret_cast<void*>(&FakeMask::Width),  reinterpret_cast<void*>(&FakeMask::Height),
    reinterpret_cast<void*>(&FakeMask::Bpp)};

// A selection with soft edges, a hole and a few stray pixels, so that every
// scale meets values in between 0 and 255.
void PaintSelection(FakeMask& m, uint32_t seed) {
  const int32_t w = m.width(), h = m.height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = x - 0.45 * w, dy = y - 0.55 * h, r = 0.38 * (w < h ? w : h);
      const double d = std::sqrt(dx * dx + dy * dy);
      int v = d < r - 1 ? 255 : d < r ? 180 : d < r + 1 ? 90 : 0;
      if (x >= w / 3 && x < w / 3 + 4 && y >= h / 2 && y < h / 2 + 3) v = 0;
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 24) < 6) v = 255 - v;
      m.at(x, y) = static_cast<uint8_t>(v);
    }
}

void Fill(FakeMask& m, uint8_t v) {
  for (int32_t y = 0; y < m.height(); ++y)
    for (int32_t x = 0; x < m.width(); ++x) m.at(x, y) = v;
}

stMaskPara Record(FakeMask* m, stROI viewer, stROI traced) {
  stMaskPara p = {};
  p.pMaskImage = m ? m->itf() : nullptr;
  p.stViewerROI = viewer;
  p.stMaskROI = traced;
  p.pdwStrideTable = m ? m->rowTable() : nullptr;
  return p;
}

using overlay_test::ColorBytes;

// The solid colour of the tests: opaque, red 0x30, green 0x90, blue 0xE0.
const DWORD kSolid = ColorBytes(0xFF, 0x30, 0x90, 0xE0);
const uint8_t kSolidBgra[4] = {0xE0, 0x90, 0x30, 0xFF};
constexpr uint32_t kSolidArgb = 0xFF3090E0u;

std::vector<uint8_t> Overlay(const Helper& h) {
  const auto f = h.fields();
  return std::vector<uint8_t>(f.lpTargetBuffer, f.lpTargetBuffer + f.nBufferSize);
}

void Scribble(const Helper& h, uint8_t v) {
  const auto f = h.fields();
  std::memset(f.lpTargetBuffer, v, static_cast<size_t>(f.nBufferSize));
}

HRESULT Update(const Helper& h, stMaskPara p) {
  int32_t zero = 0;
  return h->UpdateSelectionMask(nullptr, &zero, &p);
}

// The overlay the model expects: the viewer region with the traced part of
// the mask in place (0 elsewhere), scaled, mapped and painted.
std::vector<uint8_t> Expected(FakeMask& m, const stROI& v, const stROI& t, int w, int h,
                              bool stripes, bool inverse, int phase) {
  std::vector<uint8_t> viewer(static_cast<size_t>(v.nWidth) * v.nHeight, 0);
  for (int y = 0; y < v.nHeight; ++y)
    for (int x = 0; x < v.nWidth; ++x) {
      const int mx = v.nX + x, my = v.nY + y;
      const bool traced = mx >= t.nX && mx < t.nX + t.nWidth && my >= t.nY && my < t.nY + t.nHeight;
      const bool inMask = mx >= 0 && mx < m.width() && my >= 0 && my < m.height();
      if (traced && inMask) viewer[static_cast<size_t>(y) * v.nWidth + x] = m.value(mx, my);
    }
  const auto scaled = tztest::ReferenceScale(viewer, v.nWidth, v.nHeight, w, h);
  const auto map = tztest::ReferenceBoundaryMap(scaled, w, h, inverse);
  const auto colors = tztest::ReferenceColorImage(w, h, stripes, kSolidBgra);
  return tztest::ReferenceOverlay(map, w, h, colors, phase);
}

std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                            int w) {
  if (got.size() != want.size()) return "sizes differ";
  size_t n = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && n++ == 0) first = i;
  if (n == 0) return "";
  const size_t px = first / 4;
  return std::to_string(n) + " bytes differ, first at (" + std::to_string(px % w) + ", " +
         std::to_string(px / w) + ") byte " + std::to_string(first % 4) + ": " +
         std::to_string(got[first]) + " instead of " + std::to_string(want[first]);
}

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

// ---------------------------------------------------------------------------

struct RegionCase {
  const char* name;
  int w, h;  // overlay
  stROI viewer, traced;
};

// The mask of the region table is 64 x 48.
const RegionCase kRegions[] = {
    {"identity", 64, 48, {0, 0, 64, 48, 0}, {0, 0, 64, 48, 0}},
    {"identity, offset viewer", 40, 30, {12, 9, 40, 30, 0}, {0, 0, 64, 48, 0}},
    {"identity, part traced", 40, 30, {12, 9, 40, 30, 0}, {20, 5, 30, 20, 0}},
    {"up 2x", 80, 60, {8, 6, 40, 30, 0}, {0, 0, 64, 48, 0}},
    {"up 3x", 60, 45, {22, 16, 20, 15, 0}, {0, 0, 64, 48, 0}},
    {"down 2x", 32, 24, {0, 0, 64, 48, 0}, {0, 0, 64, 48, 0}},
    {"down 4x", 16, 12, {0, 0, 64, 48, 0}, {3, 2, 50, 40, 0}},
    {"odd ratios", 57, 31, {3, 7, 37, 23, 0}, {10, 0, 20, 40, 0}},
    {"odd ratios, mixed", 29, 53, {5, 2, 51, 41, 0}, {0, 0, 64, 48, 0}},
    {"large odd up", 333, 211, {1, 1, 62, 46, 0}, {0, 0, 64, 48, 0}},
    {"viewer past the far edge", 50, 40, {40, 30, 50, 40, 0}, {0, 0, 64, 48, 0}},
    {"viewer before the origin", 50, 40, {-10, -6, 50, 40, 0}, {0, 0, 64, 48, 0}},
    {"one-pixel viewer", 9, 7, {30, 26, 1, 1, 0}, {0, 0, 64, 48, 0}},
    {"one-pixel traced region", 33, 33, {25, 20, 11, 11, 0}, {30, 25, 1, 1, 0}},
    {"overlay of 2 x 2", 2, 2, {20, 20, 5, 5, 0}, {0, 0, 64, 48, 0}},
    {"overlay of 1 x 5", 1, 5, {28, 20, 3, 9, 0}, {0, 0, 64, 48, 0}},
    {"no intersection", 40, 30, {0, 0, 20, 20, 0}, {30, 30, 10, 10, 0}},
};

// Every region, both styles, inverse on and off, all twelve phases and the
// phase that follows them, each against the model byte for byte.
TEST(SelectionMask, OverlayMatchesTheModel) {
  ScopedLogSwitch off(false);
  FakeMask mask(64, 48, 1);
  PaintSelection(mask, 7);
  mask.at(30, 25) = 255;
  mask.at(30, 26) = 255;
  const auto maskBefore = mask.Snapshot();
  for (const RegionCase& rc : kRegions) {
    for (int stripes = 0; stripes < 2; ++stripes)
      for (int inverse = 0; inverse < 2; ++inverse) {
        Helper h;
        ASSERT_EQ(h->InitBuffer(rc.w, rc.h, 1, 0), S_OK);
        ASSERT_EQ(h->SetIrregularLineStyle(static_cast<BYTE>(stripes), &kSolid,
                                           static_cast<BYTE>(inverse)),
                  S_OK);
        // The object's colour image is the model's: what follows compares
        // the boundary alone.
        const auto colors = tztest::ReferenceColorImage(rc.w, rc.h, stripes != 0, kSolidBgra);
        const auto f = h.fields();
        ASSERT_EQ(std::memcmp(f.lpBoundaryColorImage, colors.data(), colors.size()), 0) << rc.name;
        const bool empty = rc.name == std::string("no intersection");
        for (int step = 0; step <= 12; ++step) {
          const int phase = step % 12;
          ASSERT_EQ(h.fields().nBoundaryPhase, phase);
          Scribble(h, 0xC3);
          ASSERT_EQ(Update(h, Record(&mask, rc.viewer, rc.traced)), S_OK) << rc.name;
          const auto want =
              empty ? std::vector<uint8_t>(static_cast<size_t>(rc.w) * rc.h * 4, 0)
                    : Expected(mask, rc.viewer, rc.traced, rc.w, rc.h, stripes, inverse, phase);
          EXPECT_EQ(FirstDifference(Overlay(h), want, rc.w), "")
              << rc.name << (stripes ? ", stripes" : ", solid") << (inverse ? ", inverse" : "")
              << ", phase " << phase;
          ASSERT_EQ(h->StepBoundaryPhase(), S_OK);
        }
        // The run only reads the colour image and the mask.
        EXPECT_EQ(std::memcmp(h.fields().lpBoundaryColorImage, colors.data(), colors.size()), 0)
            << rc.name;
      }
  }
  EXPECT_EQ(mask.Snapshot(), maskBefore);
  const auto c = mask.counts();
  EXPECT_EQ(c.lock, 0);
  EXPECT_EQ(c.unlock, 0);
  EXPECT_EQ(c.unused, 0);
  EXPECT_EQ(c.width, c.height);
}

// ---------------------------------------------------------------------------
// The worked examples, checked pixel by pixel without the model.

uint32_t PixelOf(const std::vector<uint8_t>& o, int w, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, &o[(static_cast<size_t>(y) * w + x) * 4], 4);
  return v;
}

// A w x h overlay with the mask's whole area as both regions.
std::vector<uint8_t> RunWhole(FakeMask& m, int w, int h, BYTE stripes, BYTE inverse, int phase) {
  Helper hp;
  EXPECT_EQ(hp->InitBuffer(w, h, 1, 0), S_OK);
  EXPECT_EQ(hp->SetIrregularLineStyle(stripes, &kSolid, inverse), S_OK);
  for (int i = 0; i < phase; ++i) hp->StepBoundaryPhase();
  const stROI all = {0, 0, m.width(), m.height(), 0};
  EXPECT_EQ(Update(hp, Record(&m, all, all)), S_OK);
  return Overlay(hp);
}

TEST(SelectionMask, FullMaskGivesTheOutermostFrame) {
  FakeMask m(30, 20, 1);
  Fill(m, 255);
  const auto o = RunWhole(m, 30, 20, 0, 0, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool frame = x == 0 || y == 0 || x == 29 || y == 19;
      EXPECT_EQ(PixelOf(o, 30, x, y), frame ? kSolidArgb : 0u) << x << "," << y;
    }
}

TEST(SelectionMask, InverseOfFullMaskIsTransparent) {
  FakeMask m(30, 20, 1);
  Fill(m, 255);
  const auto o = RunWhole(m, 30, 20, 1, 1, 3);
  EXPECT_EQ(o, std::vector<uint8_t>(o.size(), 0));
}

TEST(SelectionMask, SinglePixelAndSquareOfThree) {
  {
    FakeMask m(15, 15, 1);
    m.at(4, 9) = 255;
    const auto o = RunWhole(m, 15, 15, 0, 0, 0);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x)
        EXPECT_EQ(PixelOf(o, 15, x, y), x == 4 && y == 9 ? kSolidArgb : 0u) << x << "," << y;
  }
  {
    FakeMask m(15, 15, 1);
    for (int y = 6; y <= 8; ++y)
      for (int x = 6; x <= 8; ++x) m.at(x, y) = 255;
    const auto o = RunWhole(m, 15, 15, 0, 0, 0);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) {
        const bool ring = x >= 6 && x <= 8 && y >= 6 && y <= 8 && !(x == 7 && y == 7);
        EXPECT_EQ(PixelOf(o, 15, x, y), ring ? kSolidArgb : 0u) << x << "," << y;
      }
  }
}

TEST(SelectionMask, PhaseFiveStartsRowsWithWhiteThenBlack) {
  FakeMask m(20, 20, 1);
  Fill(m, 255);
  const auto o = RunWhole(m, 20, 20, 1, 0, 5);
  EXPECT_EQ(PixelOf(o, 20, 0, 0), 0xFFFFFFFFu);  // colour pixel (5, 0)
  EXPECT_EQ(PixelOf(o, 20, 1, 0), 0xFF000000u);  // (6, 0): a clear stripe made opaque black
  // Along the frame the stripes follow (x + 5 + y) mod 12.
  for (int i = 0; i < 20; ++i) {
    const int pts[4][2] = {{i, 0}, {i, 19}, {0, i}, {19, i}};
    for (const auto& p : pts) {
      const bool white = (p[0] + 5 + p[1]) % 12 < 6;
      EXPECT_EQ(PixelOf(o, 20, p[0], p[1]), white ? 0xFFFFFFFFu : 0xFF000000u)
          << p[0] << "," << p[1];
    }
  }
}

// A viewer twice the overlay's size: pairs of mask pixels are averaged, so a
// 6 x 6 block on even coordinates becomes a 3 x 3 square.
TEST(SelectionMask, ViewerOfTwiceTheSizeIsHalved) {
  FakeMask m(40, 40, 1);
  for (int y = 8; y < 14; ++y)
    for (int x = 8; x < 14; ++x) m.at(x, y) = 255;
  const auto o = RunWhole(m, 20, 20, 0, 0, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool ring = x >= 4 && x <= 6 && y >= 4 && y <= 6 && !(x == 5 && y == 5);
      EXPECT_EQ(PixelOf(o, 20, x, y), ring ? kSolidArgb : 0u) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Each path of the update: its result, its lines, what the overlay holds and
// which mask calls it makes.

enum class OverlayAfter { Painted, Kept, Cleared };

struct PathCase {
  const char* name;
  stROI viewer, traced;
  bool maskObject, rowTable;
  HRESULT result;
  OverlayAfter overlay;
  int sizeCalls;  // GetMaskWidth and GetMaskHeight each
  Lines middle;   // the lines between the pipeline's entry and the update's end
};

TEST(SelectionMaskPaths, ResultsLinesAndOverlay) {
  const stROI all = {0, 0, 16, 12, 0};
  const std::string pipe = "m_fnUpdateSelectionMask";
  const Lines painted = {Entry("m_fnProduceDotMapFromMask"), End("m_fnProduceDotMapFromMask"),
                         Entry("m_fnBlendBoundaryToImage"), End("m_fnBlendBoundaryToImage"),
                         End("m_fnUpdateSelectionMask")};
  const Lines outOfRange = {Line("[ERR] roiIntersection out of range !"),
                            End("m_fnUpdateSelectionMask")};
  const PathCase cases[] = {
      {"painted", all, all, true, true, S_OK, OverlayAfter::Painted, 1, painted},
      {"no intersection",
       {0, 0, 4, 4, 0},
       {8, 8, 4, 4, 0},
       true,
       true,
       S_OK,
       OverlayAfter::Cleared,
       0,
       {Line("Don't draw mask since there is no ROI intersected !"),
        End("m_fnUpdateSelectionMask")}},
      // Regions that touch without sharing a pixel do not intersect either.
      {"touching regions",
       {0, 0, 8, 12, 0},
       {8, 0, 8, 12, 0},
       true,
       true,
       S_OK,
       OverlayAfter::Cleared,
       0,
       {Line("Don't draw mask since there is no ROI intersected !"),
        End("m_fnUpdateSelectionMask")}},
      // No intersection is decided before the mask object is looked at.
      {"no intersection, no mask object",
       {0, 0, 4, 4, 0},
       {8, 8, 4, 4, 0},
       false,
       true,
       S_OK,
       OverlayAfter::Cleared,
       0,
       {Line("Don't draw mask since there is no ROI intersected !"),
        End("m_fnUpdateSelectionMask")}},
      // A viewer of width 0 still meets the traced region at one column edge:
      // nothing is scaled (no division by its width) and nothing is painted.
      {"viewer of width 0",
       {5, 0, 0, 12, 0},
       all,
       true,
       true,
       S_OK,
       OverlayAfter::Painted,
       1,
       painted},
      {"no mask object", all, all, false, true, E_FAIL, OverlayAfter::Kept, 0, {}},
      {"one column past the right edge",
       {0, 0, 17, 12, 0},
       {0, 0, 17, 12, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      {"one row past the bottom",
       {2, 2, 10, 11, 0},
       {0, 0, 16, 13, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      {"left of the mask",
       {-1, 0, 8, 8, 0},
       {-1, 0, 8, 8, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      {"above the mask",
       {0, -3, 8, 8, 0},
       {0, -3, 8, 8, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      // Ends beyond 2^31: a 32-bit sum would wrap below the mask width.
      {"ends beyond 32 bits",
       {20, 0, INT32_MAX, 12, 0},
       {10, 0, INT32_MAX, 12, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      {"negative viewer height",
       {0, 5, 16, -1, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      {"negative traced width",
       all,
       {5, 0, -2, 12, 0},
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
      // The viewer's byte count is formed in 64 bits: far beyond memory, not
      // wrapped to the single byte a 32-bit product of these sides gives.
      {"viewer too large to hold",
       {0, 0, INT32_MAX, INT32_MAX, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pViewerROIMaskBuffer is NULL !"), End("m_fnUpdateSelectionMask")}},
      // A byte count of 2^31 or more does not fit the 32-bit offsets the
      // scaling takes: refused as the buffer it cannot address, before any
      // allocation, whatever the sides.
      {"viewer of 2^31 bytes, two columns",
       {0, 0, 2, 1 << 30, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pViewerROIMaskBuffer is NULL !"), End("m_fnUpdateSelectionMask")}},
      {"viewer of 2^31 bytes, square-ish",
       {0, 0, 65536, 32768, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pViewerROIMaskBuffer is NULL !"), End("m_fnUpdateSelectionMask")}},
      {"viewer just past int32",
       {0, 0, 46341, 46341, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pViewerROIMaskBuffer is NULL !"), End("m_fnUpdateSelectionMask")}},
      {"viewer of 2.5e9 bytes",
       {0, 0, 50000, 50000, 0},
       all,
       true,
       true,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pViewerROIMaskBuffer is NULL !"), End("m_fnUpdateSelectionMask")}},
      {"no row table",
       all,
       all,
       true,
       false,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       {Line("[ERR] pdwStrideTable is NULL !"), End("m_fnUpdateSelectionMask")}},
      // Out of range is decided before the row table is looked at.
      {"out of range without row table",
       {0, 0, 17, 12, 0},
       {0, 0, 17, 12, 0},
       true,
       false,
       E_FAIL,
       OverlayAfter::Kept,
       1,
       outOfRange},
  };
  for (const PathCase& c : cases) {
    FakeMask mask(16, 12, 1);
    Fill(mask, 255);
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
    ASSERT_EQ(h->SetIrregularLineStyle(0, &kSolid, 0), S_OK);
    Scribble(h, 0x77);
    const auto before = Overlay(h);
    stMaskPara p = Record(&mask, c.viewer, c.traced);
    if (!c.maskObject) p.pMaskImage = nullptr;
    if (!c.rowTable) p.pdwStrideTable = nullptr;
    DebugOutputCapture capture;
    int32_t zero = 0;
    EXPECT_EQ(h->UpdateSelectionMask(nullptr, &zero, &p), c.result) << c.name;
    Lines want = {Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask")};
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.push_back(End("UpdateSelectionMask"));
    EXPECT_EQ(capture.Lines(), want) << c.name;
    const auto after = Overlay(h);
    switch (c.overlay) {
      case OverlayAfter::Kept:
        EXPECT_EQ(after, before) << c.name;
        break;
      case OverlayAfter::Cleared:
        EXPECT_EQ(after, std::vector<uint8_t>(after.size(), 0)) << c.name;
        break;
      case OverlayAfter::Painted:
        EXPECT_EQ(
            FirstDifference(after, Expected(mask, c.viewer, c.traced, 16, 12, false, false, 0), 16),
            "")
            << c.name;
        break;
    }
    const auto n = mask.counts();
    EXPECT_EQ(n.width, c.sizeCalls) << c.name;
    EXPECT_EQ(n.height, c.sizeCalls) << c.name;
    EXPECT_EQ(n.lock + n.unlock + n.bpp + n.unused, 0) << c.name;
    // Whatever the run did with it, the record was accepted.
    EXPECT_EQ(h.fields().stMaskPara_.pMaskImage, p.pMaskImage) << c.name;
  }
}

bool SameRecord(const stMaskPara& a, const stMaskPara& b) {
  auto sameRoi = [](const stROI& x, const stROI& y) {
    return x.nX == y.nX && x.nY == y.nY && x.nWidth == y.nWidth && x.nHeight == y.nHeight &&
           x.nReserved == y.nReserved;
  };
  return a.pMaskImage == b.pMaskImage && a.qwReserved == b.qwReserved &&
         sameRoi(a.stViewerROI, b.stViewerROI) && sameRoi(a.stMaskROI, b.stMaskROI) &&
         std::memcmp(a.anReserved, b.anReserved, sizeof a.anReserved) == 0 &&
         a.bReserved1 == b.bReserved1 && a.bReserved2 == b.bReserved2 &&
         a.pdwStrideTable == b.pdwStrideTable;
}

TEST(SelectionMaskPaths, NullArgumentsAreRefusedFirst) {
  FakeMask mask(8, 8, 1);
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(8, 8, 1, 0), S_OK);
  Scribble(h, 0x11);
  const auto before = Overlay(h);
  stMaskPara p = Record(&mask, {0, 0, 8, 8, 0}, {0, 0, 8, 8, 0});
  DebugOutputCapture capture;
  EXPECT_EQ(h->UpdateSelectionMask(nullptr, nullptr, &p), E_POINTER);
  EXPECT_EQ(capture.Lines(), (Lines{Entry("UpdateSelectionMask"),
                                    NullAssert("UpdateSelectionMask", "nScaledArraySize")}));
  capture.Clear();
  // The size pointer is checked before the record, even when it holds 1.
  EXPECT_EQ(h->UpdateSelectionMask(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(capture.Lines(), (Lines{Entry("UpdateSelectionMask"),
                                    NullAssert("UpdateSelectionMask", "nScaledArraySize")}));
  capture.Clear();
  int32_t one = 1;
  EXPECT_EQ(h->UpdateSelectionMask(nullptr, &one, nullptr), E_POINTER);
  EXPECT_EQ(capture.Lines(),
            (Lines{Entry("UpdateSelectionMask"), NullAssert("UpdateSelectionMask", "stMaskPara")}));
  EXPECT_EQ(Overlay(h), before);
  const stMaskPara zero = {};
  const stMaskPara kept = h.fields().stMaskPara_;
  EXPECT_TRUE(SameRecord(kept, zero));
  const auto n = mask.counts();
  EXPECT_EQ(n.width + n.height + n.lock + n.unlock + n.bpp + n.unused, 0);
}

// Every named field of the record is kept, reserved ones included; a size
// that is not 0 refuses the record and leaves record and overlay alone.
TEST(SelectionMaskPaths, RecordIsKeptUnlessTheSizeIsNonZero) {
  FakeMask first(16, 12, 1), second(16, 12, 1);
  Fill(first, 255);
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
  ASSERT_EQ(h->SetIrregularLineStyle(1, &kSolid, 0), S_OK);
  stMaskPara p = Record(&first, {0, 0, 16, 12, 11}, {0, 0, 16, 12, 12});
  p.qwReserved = 0x0123456789ABCDEFull;
  for (int i = 0; i < 4; ++i) p.anReserved[i] = -100 - i;
  p.bReserved1 = 0x5A;
  p.bReserved2 = 0xA5;
  int32_t size = 0;
  ASSERT_EQ(h->UpdateSelectionMask(reinterpret_cast<void*>(16), &size, &p), S_OK);
  EXPECT_TRUE(SameRecord(h.fields().stMaskPara_, p));
  const auto painted = Overlay(h);

  for (int32_t refused : {1, -1, INT32_MIN}) {
    stMaskPara q = Record(&second, {0, 0, 8, 8, 0}, {0, 0, 8, 8, 0});
    DebugOutputCapture capture;
    size = refused;
    EXPECT_EQ(h->UpdateSelectionMask(nullptr, &size, &q), E_FAIL) << refused;
    EXPECT_EQ(size, refused);
    EXPECT_EQ(capture.Lines(), (Lines{Entry("UpdateSelectionMask"), End("UpdateSelectionMask")}));
    EXPECT_TRUE(SameRecord(h.fields().stMaskPara_, p));
    EXPECT_EQ(Overlay(h), painted);
  }
  const auto n = second.counts();
  EXPECT_EQ(n.width + n.height + n.lock + n.unlock + n.bpp + n.unused, 0);
}

TEST(SelectionMaskPaths, WithoutOverlayBufferNothingIsDrawn) {
  FakeMask mask(16, 12, 1);
  Fill(mask, 255);
  const stROI all = {0, 0, 16, 12, 0};
  const Lines tail = {Entry("m_fnProduceDotMapFromMask"), End("m_fnProduceDotMapFromMask"),
                      Line("[ERR] something is NULL !"), End("m_fnUpdateSelectionMask"),
                      End("UpdateSelectionMask")};
  {
    ScopedLogSwitch on(true);
    Helper h;  // never set up: no buffers and a size of 0 x 0
    DebugOutputCapture capture;
    EXPECT_EQ(Update(h, Record(&mask, all, all)), E_FAIL);
    Lines want = {Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask")};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(capture.Lines(), want);
  }
  {
    ScopedLogSwitch on(true);
    Helper h;  // released: the sizes stay, the buffers are gone
    ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
    ASSERT_EQ(h->ReleaseBuffer(), S_OK);
    DebugOutputCapture capture;
    EXPECT_EQ(Update(h, Record(&mask, all, all)), E_FAIL);
    Lines want = {Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask")};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(capture.Lines(), want);
    EXPECT_EQ(h.fields().lpTargetBuffer, nullptr);
  }
}

TEST(SelectionMaskPaths, WithoutColourImageTheOverlayIsCleared) {
  FakeMask mask(16, 12, 1);
  Fill(mask, 255);
  const stROI all = {0, 0, 16, 12, 0};
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(16, 12, 0, 0), S_OK);
  Scribble(h, 0x99);
  DebugOutputCapture capture;
  EXPECT_EQ(Update(h, Record(&mask, all, all)), S_OK);
  EXPECT_EQ(capture.Lines(),
            (Lines{Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask"),
                   Entry("m_fnProduceDotMapFromMask"), End("m_fnProduceDotMapFromMask"),
                   Entry("m_fnBlendBoundaryToImage"),
                   NullAssert("m_fnBlendBoundaryToImage", "pBoundaryColorImage"),
                   End("m_fnUpdateSelectionMask"), End("UpdateSelectionMask")}));
  const auto o = Overlay(h);
  EXPECT_EQ(o, std::vector<uint8_t>(o.size(), 0));
}

// A row the intersection copies must be in the table: a null one refuses the
// run as a missing table does, before anything is copied; null rows the
// intersection does not reach are never looked at.
TEST(SelectionMaskPaths, NullRowOfTheIntersectionIsAMissingTable) {
  const stROI all = {0, 0, 16, 12, 0};
  const Lines refused = {Line("[ERR] pdwStrideTable is NULL !"), End("m_fnUpdateSelectionMask")};
  const Lines painted = {Entry("m_fnProduceDotMapFromMask"), End("m_fnProduceDotMapFromMask"),
                         Entry("m_fnBlendBoundaryToImage"), End("m_fnBlendBoundaryToImage"),
                         End("m_fnUpdateSelectionMask")};
  struct Case {
    const char* name;
    stROI viewer, traced;
    std::vector<int> nullRows;
    bool refused;
  };
  const Case cases[] = {
      {"a middle row", all, all, {5}, true},
      {"the first row copied", all, {0, 3, 16, 9, 0}, {3}, true},
      {"the last row copied", {0, 0, 16, 8, 0}, all, {7}, true},
      {"rows outside the intersection", all, {0, 2, 16, 8, 0}, {0, 1, 10, 11}, false},
      // An intersection without width copies no row at all.
      {"no column copied", {5, 0, 0, 12, 0}, all, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
  };
  for (const Case& c : cases) {
    FakeMask mask(16, 12, 1);
    PaintSelection(mask, 5);
    std::vector<uint8_t*> table(mask.rowTable(), mask.rowTable() + 12);
    for (int r : c.nullRows) table[r] = nullptr;
    ScopedLogSwitch on(true);
    Helper h;
    ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
    ASSERT_EQ(h->SetIrregularLineStyle(0, &kSolid, 0), S_OK);
    Scribble(h, 0x5C);
    const auto before = Overlay(h);
    stMaskPara p = Record(&mask, c.viewer, c.traced);
    p.pdwStrideTable = reinterpret_cast<decltype(p.pdwStrideTable)>(table.data());
    DebugOutputCapture capture;
    EXPECT_EQ(Update(h, p), c.refused ? E_FAIL : S_OK) << c.name;
    Lines want = {Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask")};
    const Lines& middle = c.refused ? refused : painted;
    want.insert(want.end(), middle.begin(), middle.end());
    want.push_back(End("UpdateSelectionMask"));
    EXPECT_EQ(capture.Lines(), want) << c.name;
    if (c.refused)
      EXPECT_EQ(Overlay(h), before) << c.name;
    else
      EXPECT_EQ(FirstDifference(Overlay(h),
                                Expected(mask, c.viewer, c.traced, 16, 12, false, false, 0), 16),
                "")
          << c.name;
  }
}

// The scaling's work buffer that cannot be had fails the run like every other
// buffer of it: E_FAIL, and the overlay keeps what it showed.
struct FailingMemory {
  static void* Malloc(size_t) {
    ++calls;
    return nullptr;
  }
  static void* Calloc(size_t, size_t) { return nullptr; }
  static void* Realloc(void*, size_t) { return nullptr; }
  static void Free(void*) {}
  static inline int calls = 0;
};

TEST(SelectionMaskPaths, WorkBufferNotObtainedKeepsTheOverlay) {
  static const MemoryFunctionTable kFailing = {&FailingMemory::Malloc, &FailingMemory::Calloc,
                                               &FailingMemory::Realloc, &FailingMemory::Free};
  FakeMask mask(16, 12, 1);
  PaintSelection(mask, 9);
  const stROI all = {0, 0, 16, 12, 0};
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
  ASSERT_EQ(h->SetIrregularLineStyle(1, &kSolid, 0), S_OK);
  Scribble(h, 0x3B);
  const auto before = Overlay(h);
  {
    DebugOutputCapture capture;
    const MemoryFunctionTable* previous = SetMemoryFunctionTableForTesting(&kFailing);
    const HRESULT hr = Update(h, Record(&mask, all, all));
    SetMemoryFunctionTableForTesting(previous);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_GE(FailingMemory::calls, 1);
    EXPECT_EQ(capture.Lines(),
              (Lines{Entry("UpdateSelectionMask"), Entry("m_fnUpdateSelectionMask"),
                     End("m_fnUpdateSelectionMask"), End("UpdateSelectionMask")}));
    EXPECT_EQ(Overlay(h), before);
  }
  // With memory again the same record paints.
  EXPECT_EQ(Update(h, Record(&mask, all, all)), S_OK);
  EXPECT_EQ(FirstDifference(Overlay(h), Expected(mask, all, all, 16, 12, true, false, 0), 16), "");
}

// Every path leaves the object's lock: an update from another thread still
// gets through afterwards.
TEST(SelectionMaskPaths, EveryPathLeavesTheLock) {
  FakeMask mask(16, 12, 1);
  Fill(mask, 255);
  const stROI all = {0, 0, 16, 12, 0};
  Helper h;
  ASSERT_EQ(h->InitBuffer(16, 12, 1, 0), S_OK);
  ASSERT_EQ(h->SetIrregularLineStyle(1, &kSolid, 0), S_OK);
  stMaskPara noMask = Record(nullptr, all, all), noRows = Record(&mask, all, all);
  noRows.pdwStrideTable = nullptr;
  const stMaskPara records[] = {
      Record(&mask, all, all),
      Record(&mask, {0, 0, 4, 4, 0}, {8, 8, 4, 4, 0}),
      noMask,
      Record(&mask, {0, 0, 17, 12, 0}, all),
      noRows,
  };
  for (const stMaskPara& r : records) {
    Update(h, r);
    auto done = std::make_shared<std::atomic<bool>>(false);
    IGDIDrawHelper* itf = h.get();
    const stMaskPara probe = Record(&mask, {0, 0, 4, 4, 0}, {8, 8, 4, 4, 0});
    std::thread([itf, probe, done] {
      stMaskPara q = probe;
      int32_t zero = 0;
      itf->UpdateSelectionMask(nullptr, &zero, &q);
      *done = true;
    }).detach();
    for (int i = 0; i < 500 && !*done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(*done) << "the lock was kept";
  }
}

// ---------------------------------------------------------------------------
// The mask hit test.

// The pixels of the hit-test mask: every third diagonal.
bool Selected(int x, int y) { return (x + y) % 3 == 0; }

TEST(MaskHitTest, AnswersInsideTheLockedSizeOnly) {
  // Eight columns and six rows as LockMask reports them; the storage and the
  // pipeline's sizes are larger, so a bound taken from elsewhere shows.
  FakeMask mask(16, 10, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x) mask.at(x, y) = Selected(x, y) ? 0x01 : 0;
  mask.SetLockSize(8, 6);
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(8, 6, 1, 0), S_OK);
  // The hit test uses the record's object whatever became of the run.
  stMaskPara p = Record(&mask, {0, 0, 99, 6, 0}, {0, 0, 99, 6, 0});
  ASSERT_EQ(Update(h, p), E_FAIL);
  mask.ResetCounts();
  struct Probe {
    int16_t x, y;
  };
  std::vector<Probe> probes;
  for (int16_t y = -2; y <= 8; ++y)
    for (int16_t x = -2; x <= 10; ++x) probes.push_back({x, y});
  probes.insert(probes.end(), {{INT16_MIN, 0},
                               {0, INT16_MIN},
                               {INT16_MAX, 0},
                               {0, INT16_MAX},
                               {INT16_MIN, INT16_MIN},
                               {-1, 0}});
  int calls = 0;
  for (const Probe& pr : probes) {
    DebugOutputCapture capture;
    const bool inside = pr.x >= 0 && pr.x < 8 && pr.y >= 0 && pr.y < 6;
    EXPECT_EQ(h->MaskHitTest(pr.x, pr.y), inside && Selected(pr.x, pr.y) ? S_OK : E_FAIL)
        << pr.x << "," << pr.y;
    EXPECT_EQ(capture.Lines(), (Lines{Entry("MaskHitTest"), End("MaskHitTest")}));
    ++calls;
    const auto n = mask.counts();
    ASSERT_EQ(n.lock, calls);
    ASSERT_EQ(n.unlock, calls);
    ASSERT_EQ(n.bpp, calls);
  }
  const auto n = mask.counts();
  EXPECT_EQ(n.width + n.height + n.unused, 0);
  EXPECT_FALSE(mask.unbalanced());
}

TEST(MaskHitTest, ReadsTheFirstByteOfEachPixel) {
  FakeMask mask(6, 2, 4);
  // Pixel 3 is selected by its byte 12; bytes that a missing multiplication
  // or a later byte of a pixel would read are set as well.
  mask.at(12, 1) = 0x80;
  mask.at(5, 1) = 0xFF;
  mask.at(9, 1) = 0xFF;
  mask.at(4 * 4 + 3, 1) = 0xFF;
  Helper h;
  ASSERT_EQ(h->InitBuffer(6, 2, 1, 0), S_OK);
  ASSERT_EQ(Update(h, Record(&mask, {0, 0, 6, 2, 0}, {0, 0, 6, 2, 0})), S_OK);
  for (int16_t x = 0; x < 6; ++x) {
    EXPECT_EQ(h->MaskHitTest(x, 1), x == 3 ? S_OK : E_FAIL) << x;
    EXPECT_EQ(h->MaskHitTest(x, 0), E_FAIL) << x;
  }
}

TEST(MaskHitTest, MinusOneMissesAndStillLocksOnce) {
  FakeMask mask(4, 4, 1);
  Fill(mask, 255);
  Helper h;
  ASSERT_EQ(h->InitBuffer(4, 4, 1, 0), S_OK);
  ASSERT_EQ(Update(h, Record(&mask, {0, 0, 4, 4, 0}, {0, 0, 4, 4, 0})), S_OK);
  mask.ResetCounts();
  EXPECT_EQ(h->MaskHitTest(-1, 0), E_FAIL);
  const auto n = mask.counts();
  EXPECT_EQ(n.lock, 1);
  EXPECT_EQ(n.unlock, 1);
  EXPECT_EQ(h->MaskHitTest(0, 0), S_OK);
}

// A mask without size, pixel bytes or rows selects nothing, and is still
// locked and unlocked once.
TEST(MaskHitTest, DegenerateMasksSelectNothing) {
  struct Case {
    const char* name;
    int32_t lockW, lockH, bpp;
    bool rows;
  } cases[] = {
      {"sound", 4, 4, 1, true},
      {"width 0", 0, 4, 1, true},
      {"height 0", 4, 0, 1, true},
      {"negative width", -3, 4, 1, true},
      {"negative height", 4, -1, 1, true},
      {"negative bytes per pixel", 4, 4, -4, true},
      {"no rows", 4, 4, 1, false},
  };
  for (const Case& c : cases) {
    FakeMask mask(4, 4, 1);
    Fill(mask, 255);
    Helper h;
    ASSERT_EQ(h->InitBuffer(4, 4, 1, 0), S_OK);
    ASSERT_EQ(Update(h, Record(&mask, {0, 0, 4, 4, 0}, {0, 0, 4, 4, 0})), S_OK);
    mask.ResetCounts();
    mask.SetLockSize(c.lockW, c.lockH);
    mask.SetBytesPerPixel(c.bpp);
    if (!c.rows) mask.SetRowsMember(nullptr);
    const bool sound = std::string(c.name) == "sound";
    EXPECT_EQ(h->MaskHitTest(0, 0), sound ? S_OK : E_FAIL) << c.name;
    EXPECT_EQ(h->MaskHitTest(1, 2), sound ? S_OK : E_FAIL) << c.name;
    const auto n = mask.counts();
    EXPECT_EQ(n.lock, 2) << c.name;
    EXPECT_EQ(n.unlock, 2) << c.name;
    EXPECT_FALSE(mask.unbalanced()) << c.name;
  }
}

// Pixels of 0 bytes are all the first byte of their row: a safe read, so
// the answer is that byte's, for every x inside the locked width.
TEST(MaskHitTest, ZeroBytesPerPixelReadsTheFirstByteOfTheRow) {
  FakeMask mask(4, 3, 1);
  mask.at(0, 1) = 0x40;  // row 1 selected at byte 0 only
  mask.at(2, 2) = 0xFF;  // a byte that x x 1 would read in row 2
  Helper h;
  ASSERT_EQ(h->InitBuffer(4, 3, 1, 0), S_OK);
  ASSERT_EQ(Update(h, Record(&mask, {0, 0, 4, 3, 0}, {0, 0, 4, 3, 0})), S_OK);
  mask.SetBytesPerPixel(0);
  mask.ResetCounts();
  for (int16_t y = 0; y < 3; ++y)
    for (int16_t x = 0; x < 4; ++x)
      EXPECT_EQ(h->MaskHitTest(x, y), y == 1 ? S_OK : E_FAIL) << x << "," << y;
  EXPECT_EQ(h->MaskHitTest(4, 1), E_FAIL);
  EXPECT_EQ(h->MaskHitTest(-1, 1), E_FAIL);
  const auto n = mask.counts();
  EXPECT_EQ(n.lock, 14);
  EXPECT_EQ(n.unlock, 14);
  EXPECT_FALSE(mask.unbalanced());
}

TEST(MaskHitTest, WithoutMaskObjectMissesWithoutEndLine) {
  ScopedLogSwitch on(true);
  Helper h;
  ASSERT_EQ(h->InitBuffer(4, 4, 1, 0), S_OK);
  {
    DebugOutputCapture capture;
    EXPECT_EQ(h->MaskHitTest(0, 0), E_FAIL);  // before any update
    EXPECT_EQ(capture.Lines(), Lines{Entry("MaskHitTest")});
  }
  // A refused record changes nothing; an accepted one without object clears it.
  FakeMask mask(4, 4, 1);
  Fill(mask, 255);
  stMaskPara p = Record(&mask, {0, 0, 4, 4, 0}, {0, 0, 4, 4, 0});
  int32_t one = 1;
  EXPECT_EQ(h->UpdateSelectionMask(nullptr, &one, &p), E_FAIL);
  EXPECT_EQ(h->MaskHitTest(0, 0), E_FAIL);
  ASSERT_EQ(Update(h, p), S_OK);
  EXPECT_EQ(h->MaskHitTest(0, 0), S_OK);
  p.pMaskImage = nullptr;
  Update(h, p);
  mask.ResetCounts();
  EXPECT_EQ(h->MaskHitTest(0, 0), E_FAIL);
  EXPECT_EQ(mask.counts().lock, 0);
}

// ---------------------------------------------------------------------------

// Two threads update one object with two different records while a third
// asks hit tests: nothing tears, and the last overlay is the whole boundary
// of one of the records.
TEST(SelectionMaskThreads, ConcurrentUpdatesLeaveOneWholeBoundary) {
  ScopedLogSwitch off(false);
  FakeMask a(64, 48, 1), b(64, 48, 1);
  PaintSelection(a, 3);
  PaintSelection(b, 11);
  for (int y = 0; y < 48; ++y)
    for (int x = 40; x < 64; ++x) b.at(x, y) = 0;
  const stMaskPara ra = Record(&a, {0, 0, 64, 48, 0}, {0, 0, 64, 48, 0});
  const stMaskPara rb = Record(&b, {10, 6, 37, 29, 0}, {12, 0, 40, 30, 0});
  const int w = 71, h = 43;
  Helper hp;
  ASSERT_EQ(hp->InitBuffer(w, h, 1, 0), S_OK);
  ASSERT_EQ(hp->SetIrregularLineStyle(1, &kSolid, 0), S_OK);
  IGDIDrawHelper* itf = hp.get();
  std::atomic<int> failures{0};
  auto updater = [itf, &failures](stMaskPara r) {
    for (int i = 0; i < 150; ++i) {
      int32_t zero = 0;
      stMaskPara q = r;
      if (itf->UpdateSelectionMask(nullptr, &zero, &q) != S_OK) ++failures;
    }
  };
  std::atomic<bool> stop{false};
  std::thread hits([itf, &stop, &failures] {
    int16_t x = 0;
    while (!stop) {
      const HRESULT hr = itf->MaskHitTest(x, static_cast<int16_t>(x % 48));
      if (hr != S_OK && hr != E_FAIL) ++failures;
      x = static_cast<int16_t>((x + 7) % 64);
    }
  });
  std::thread t1(updater, ra), t2(updater, rb);
  t1.join();
  t2.join();
  stop = true;
  hits.join();
  EXPECT_EQ(failures.load(), 0);
  const auto got = Overlay(hp);
  const auto wantA = Expected(a, ra.stViewerROI, ra.stMaskROI, w, h, true, false, 0);
  const auto wantB = Expected(b, rb.stViewerROI, rb.stMaskROI, w, h, true, false, 0);
  ASSERT_NE(wantA, wantB);
  EXPECT_TRUE(got == wantA || got == wantB)
      << "A: " << FirstDifference(got, wantA, w) << "; B: " << FirstDifference(got, wantB, w);
  for (FakeMask* m : {&a, &b}) {
    const auto n = m->counts();
    EXPECT_EQ(n.lock, n.unlock);
    EXPECT_EQ(n.width, n.height);
    EXPECT_EQ(n.unused, 0);
  }
  // The record kept is one of the two, whole.
  const stMaskPara kept = hp.fields().stMaskPara_;
  EXPECT_TRUE(SameRecord(kept, ra) || SameRecord(kept, rb));
}

}  // namespace
