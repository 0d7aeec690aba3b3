// Every drawing gives back the pens, brushes, graphics and images it makes,
// and the tone-curve point arrays go with their object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay_fixture.h"

namespace {

using overlay_test::Helper;

// Bytes in use on every heap of the process, GDI+'s allocations among them.
size_t HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD n = GetProcessHeaps(64, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < n && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY e = {};
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

// One round of every drawing on one object; a GDI+ object left behind per
// call would add up to megabytes over the rounds below.
void DrawEverything(Helper& h, const wchar_t* iconPath) {
  int32_t bins[16];
  for (int32_t i = 0; i < 16; ++i) bins[i] = i * 3;
  const DWORD fg = 0x80FFFFFF, bg = 0xFF000000;
  ASSERT_EQ(h->SetHistogramColor(&fg, &bg), S_OK);
  DWORD mask = 0x107;
  ASSERT_EQ(h->BackDoor(1, &mask), S_OK);
  EXPECT_EQ(h->DrawHistogramGraphRGB(bins, bins, bins, 45, 45, 45, 16, 45, 1), S_FALSE);
  POINT curve[256], upper[256], lower[256];
  for (int32_t i = 0; i < 256; ++i) {
    curve[i] = {i / 4, 60 - i / 5};
    upper[i] = {i / 4, 40 - i / 5};
    lower[i] = {i / 4, 80 - i / 5};
  }
  const DWORD band = 0x80FF0000;
  ASSERT_EQ(h->SetToneCurveColor(&band), S_OK);
  EXPECT_EQ(h->DrawToneCurve(curve, upper, lower, 1), S_OK);
  EXPECT_EQ(h->DrawRedEyeCursor(2, 2, 56, 50), S_FALSE);
  EXPECT_EQ(h->DrawBrushCursor(10, 10, 40, 0x20, 15, 15, 30, 0x08, iconPath, 1), S_FALSE);
  EXPECT_EQ(h->DrawBrushCursor(10, 10, 40, 0x10, 0, 0, 0, 0, iconPath, 2), S_FALSE);
  EXPECT_EQ(h->DrawBrushCursor(10, 10, 40, 0x10, 0, 0, 0, 0, iconPath, 7), E_NOTIMPL);
  EXPECT_EQ(h->DrawSpotRemovalCursor(4, 4, 20, 5), S_FALSE);
  EXPECT_EQ(h->DrawEllipse(5, 5, 50, 40, 0x08, 3), S_FALSE);
  EXPECT_EQ(h->DrawSpotRemovalEllipse(5.5f, 5.5f, 50, 40, 0xFFFFFFFF, 3, 1, 1), S_FALSE);
  EXPECT_EQ(h->DrawArrow(10, 10, 40, 0xFF00FF00), S_FALSE);
}

// A 16 x 16 icon saved through the helper's own bitmap saving.
std::wstring WriteIcon() {
  const std::wstring path = overlay_test::TempFilePath(L".png");
  std::vector<uint32_t> px(256, 0xFF3060C0);
  Gdiplus::Bitmap bmp(16, 16, 64, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(px.data()));
  Helper h;
  EXPECT_EQ(h->SaveBitmapToImage(&bmp, path.c_str(), L"image/png"), S_OK);
  return path;
}

TEST(DrawingLifetime, RepeatedDrawingsReleaseWhatTheyMake) {
  const std::wstring icon = WriteIcon();
  Helper h;
  ASSERT_EQ(h->InitBuffer(64, 128, 0, 1), S_OK);
  for (int i = 0; i < 20; ++i) DrawEverything(h, icon.c_str());  // first-use allocations
  const size_t before = HeapBytesInUse();
  for (int i = 0; i < 300; ++i) DrawEverything(h, icon.c_str());
  const size_t after = HeapBytesInUse();
  // One pen left behind per call would be well over 100 KB here.
  EXPECT_LT(after, before + 32 * 1024) << before << " -> " << after;
  DeleteFileW(icon.c_str());
}

TEST(DrawingLifetime, ToneCurveArraysGoWithTheirObject) {
  POINT pts[256] = {};
  auto rounds = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Helper h;
      ASSERT_EQ(h->InitBuffer(8, 8, 0, 0), S_OK);
      ASSERT_EQ(h->DrawToneCurve(pts, pts, pts, 0), S_OK);
    }
  };
  rounds(20);
  const size_t before = HeapBytesInUse();
  // Three arrays of 2048 bytes each would leave 3 MB behind.
  rounds(500);
  const size_t after = HeapBytesInUse();
  EXPECT_LT(after, before + 256 * 1024) << before << " -> " << after;
}

}  // namespace
