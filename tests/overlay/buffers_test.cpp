// Overlay buffers, the DIB section, the boundary colour image and the
// marching phase.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "overlay_fixture.h"

namespace {

using overlay_test::Helper;

uint32_t ImagePixel(const BYTE* p, int32_t width, int32_t x, int32_t y) {
  uint32_t v = 0;
  memcpy(&v, p + (static_cast<size_t>(y) * width + x) * 4, 4);
  return v;
}

TEST(OverlayBuffers, FreshObjectHasDefaultsAndNoBuffers) {
  Helper h;
  const auto f = h.fields();
  EXPECT_EQ(f.dwHistogramChannels, 63u);
  EXPECT_EQ(f.lpTargetBuffer, nullptr);
  EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
  EXPECT_EQ(f.pBitmap, nullptr);
  EXPECT_EQ(f.hDIB, nullptr);
  EXPECT_EQ(f.hMemDC, nullptr);
  EXPECT_EQ(f.pBufferTemp, nullptr);
  EXPECT_EQ(f.nBoundaryPhase, 0);
  EXPECT_EQ(f.lineColor, 0u);
  EXPECT_EQ(f.toneCurveColor, 0u);
  EXPECT_EQ(f.histogramFgColor, 0u);
  EXPECT_EQ(f.histogramBgColor, 0u);
  EXPECT_EQ(f.bToneCurveAllocated, 0);
  const stMaskPara zero = {};
  EXPECT_EQ(memcmp(&f.stMaskPara_, &zero, sizeof(zero)), 0);
  BYTE* p = nullptr;
  int32_t n = -1;
  EXPECT_EQ(h->GetTargetBuffer(&p, &n), E_FAIL);
  EXPECT_EQ(h->GetBoundaryColorImage(&p, &n), E_FAIL);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(n, -1);
}

TEST(OverlayBuffers, InitWithBoundaryImageAndNoDib) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(100, 50, 1, 0), S_OK);
  const auto f = h.fields();
  EXPECT_EQ(f.nWidth, 100);
  EXPECT_EQ(f.nHeight, 50);
  EXPECT_EQ(f.nBufferSize, 100 * 50 * 4);
  EXPECT_EQ(f.nBoundaryImageSize, 112 * 50 * 4);
  EXPECT_NE(f.lpBoundaryColorImage, nullptr);
  EXPECT_NE(f.pBitmap, nullptr);
  EXPECT_EQ(f.hDIB, nullptr);
  EXPECT_EQ(f.hMemDC, nullptr);
  EXPECT_EQ(f.pBufferTemp, nullptr);
  BYTE* p = nullptr;
  int32_t n = 0;
  ASSERT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
  EXPECT_EQ(p, f.lpTargetBuffer);
  EXPECT_EQ(n, 20000);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << i;
  ASSERT_EQ(h->GetBoundaryColorImage(&p, &n), S_OK);
  EXPECT_EQ(p, f.lpBoundaryColorImage);
  EXPECT_EQ(n, 22400);
}

TEST(OverlayBuffers, DibSectionDescribesTheOverlay) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(33, 7, 0, 1), S_OK);
  const auto f = h.fields();
  EXPECT_EQ(f.bmi.bmiHeader.biSize, 40u);
  EXPECT_EQ(f.bmi.bmiHeader.biWidth, 33);
  EXPECT_EQ(f.bmi.bmiHeader.biHeight, -7);
  EXPECT_EQ(f.bmi.bmiHeader.biPlanes, 1);
  EXPECT_EQ(f.bmi.bmiHeader.biBitCount, 32);
  EXPECT_EQ(f.bmi.bmiHeader.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(f.bmi.bmiHeader.biSizeImage, 0u);
  EXPECT_NE(f.hMemDC, nullptr);
  EXPECT_NE(f.hDIB, nullptr);
  EXPECT_NE(f.pBufferTemp, nullptr);
  EXPECT_EQ(GetObjectType(f.hDIB), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(GetCurrentObject(f.hMemDC, OBJ_BITMAP), f.hDIB);
  EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
}

// A second set-up without the DIB gives back every GDI object of the first.
TEST(OverlayBuffers, ReInitWithoutDibReleasesTheDibSection) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(20, 10, 1, 1), S_OK);
  const auto first = h.fields();
  ASSERT_EQ(h->InitBuffer(20, 10, 0, 0), S_OK);
  const auto f = h.fields();
  EXPECT_EQ(f.hDIB, nullptr);
  EXPECT_EQ(f.hMemDC, nullptr);
  EXPECT_EQ(f.hOldBitmap, nullptr);
  EXPECT_EQ(f.pBufferTemp, nullptr);
  EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
  EXPECT_EQ(f.nBoundaryImageSize, 0);
  EXPECT_EQ(GetObjectType(first.hDIB), 0u);
  EXPECT_EQ(GetObjectType(first.hMemDC), 0u);
}

TEST(OverlayBuffers, ReInitClearsWhatWasDrawn) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(8, 4, 0, 0), S_OK);
  BYTE* p = nullptr;
  int32_t n = 0;
  ASSERT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
  memset(p, 0xAB, static_cast<size_t>(n));
  ASSERT_EQ(h->InitBuffer(8, 4, 0, 0), S_OK);
  ASSERT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << i;
}

// Bad sizes answer E_FAIL instead of allocating a wrapped byte count; the
// object is then left without buffers and keeps its earlier sizes.
TEST(OverlayBuffers, InitRefusesNegativeAndOversizedSides) {
  struct Case {
    int32_t width, height;
  };
  const Case cases[] = {
      {-1, 10},       {10, -1},       {-5, -5},
      {INT32_MIN, 1}, {46341, 46341},  // 8.6e9 bytes, wraps to a small positive int32
      {32768, 16384},                  // exactly 2^31 bytes
      {65536, 65536},                  // wraps to 0
      {INT32_MAX, 1}, {INT32_MAX, 0},  // no rows, but a row stride beyond 32 bits
      {536870912, 0},                  // a row of exactly 2^31 bytes
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(40, 30, 1, 1), S_OK);
    const auto before = h.fields();
    EXPECT_EQ(h->InitBuffer(c.width, c.height, 1, 1), E_FAIL) << c.width << " x " << c.height;
    const auto f = h.fields();
    EXPECT_EQ(f.lpTargetBuffer, nullptr);
    EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
    EXPECT_EQ(f.pBitmap, nullptr);
    EXPECT_EQ(f.hDIB, nullptr);
    EXPECT_EQ(f.hMemDC, nullptr);
    EXPECT_EQ(f.nWidth, 40);
    EXPECT_EQ(f.nHeight, 30);
    EXPECT_EQ(GetObjectType(before.hDIB), 0u);
    BYTE* p = nullptr;
    int32_t n = 0;
    EXPECT_EQ(h->GetTargetBuffer(&p, &n), E_FAIL);
  }
}

// The boundary colour image is 12 pixels wider: its width must not wrap either.
TEST(OverlayBuffers, InitRefusesABoundaryImageWhoseWidthOverflows) {
  Helper h;
  // Rows of 2,147,483,600 bytes fit; 12 pixels more do not.
  EXPECT_EQ(h->InitBuffer(536870900, 0, 1, 0), E_FAIL);
  const auto f = h.fields();
  // The overlay (0 bytes) exists; the failed image leaves no bitmap.
  EXPECT_NE(f.lpTargetBuffer, nullptr);
  EXPECT_EQ(f.nBufferSize, 0);
  EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
  EXPECT_EQ(f.pBitmap, nullptr);
}

TEST(OverlayBuffers, ZeroSidesGiveAnEmptyOverlay) {
  const int32_t sides[][2] = {{0, 10}, {10, 0}, {0, 0}};
  for (const auto& s : sides) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(s[0], s[1], 1, 0), S_OK);
    const auto f = h.fields();
    EXPECT_EQ(f.nBufferSize, 0);
    EXPECT_NE(f.pBitmap, nullptr);
    BYTE* p = nullptr;
    int32_t n = -1;
    EXPECT_EQ(h->GetTargetBuffer(&p, &n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(h->CleanDrawGraph(), S_FALSE);
  }
}

TEST(OverlayBuffers, GetBufferChecksInOrder) {
  using Getter = HRESULT (STDMETHODCALLTYPE IGDIDrawHelper::*)(BYTE**, int32_t*);
  const Getter getters[] = {&IGDIDrawHelper::GetTargetBuffer,
                            &IGDIDrawHelper::GetBoundaryColorImage};
  for (Getter get : getters) {
    Helper h;
    BYTE* p = nullptr;
    int32_t n = 0;
    // No buffer is decided before the null arguments.
    EXPECT_EQ((h.get()->*get)(nullptr, nullptr), E_FAIL);
    ASSERT_EQ(h->InitBuffer(4, 4, 1, 0), S_OK);
    EXPECT_EQ((h.get()->*get)(nullptr, &n), E_POINTER);
    EXPECT_EQ((h.get()->*get)(&p, nullptr), E_POINTER);
    EXPECT_EQ((h.get()->*get)(&p, &n), S_OK);
    EXPECT_NE(p, nullptr);
  }
}

TEST(OverlayBuffers, ReleaseKeepsSizesColoursAndPhase) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(30, 20, 1, 1), S_OK);
  const DWORD color = 0x11223344;
  ASSERT_EQ(h->SetIrregularLineStyle(0, &color, 1), S_OK);
  ASSERT_EQ(h->StepBoundaryPhase(), S_OK);
  const auto before = h.fields();
  ASSERT_EQ(h->ReleaseBuffer(), S_OK);
  const auto f = h.fields();
  EXPECT_EQ(f.lpTargetBuffer, nullptr);
  EXPECT_EQ(f.lpBoundaryColorImage, nullptr);
  EXPECT_EQ(f.pBitmap, nullptr);
  EXPECT_EQ(f.hDIB, nullptr);
  EXPECT_EQ(f.hMemDC, nullptr);
  EXPECT_EQ(f.hOldBitmap, nullptr);
  EXPECT_EQ(f.pBufferTemp, nullptr);
  EXPECT_EQ(f.nBoundaryImageSize, 0);
  EXPECT_EQ(f.nBufferSize, 30 * 20 * 4);
  EXPECT_EQ(f.nWidth, 30);
  EXPECT_EQ(f.nHeight, 20);
  EXPECT_EQ(f.lineColor, color);
  EXPECT_EQ(f.bInverseMask, 1);
  EXPECT_EQ(f.nBoundaryPhase, 1);
  EXPECT_EQ(GetObjectType(before.hDIB), 0u);
  EXPECT_EQ(GetObjectType(before.hMemDC), 0u);
  BYTE* p = nullptr;
  int32_t n = 0;
  EXPECT_EQ(h->GetTargetBuffer(&p, &n), E_FAIL);
  EXPECT_EQ(h->CleanDrawGraph(), S_FALSE);
  EXPECT_EQ(h->ReleaseBuffer(), S_OK);
}

TEST(OverlayBuffers, CleanDrawGraphClearsOverlayAndDibBits) {
  Helper h;
  EXPECT_EQ(h->CleanDrawGraph(), S_FALSE);  // nothing to clear yet
  ASSERT_EQ(h->InitBuffer(16, 9, 0, 1), S_OK);
  const auto f = h.fields();
  memset(f.lpTargetBuffer, 0x5A, static_cast<size_t>(f.nBufferSize));
  memset(f.pBufferTemp, 0xA5, static_cast<size_t>(f.nBufferSize));
  EXPECT_EQ(h->CleanDrawGraph(), S_FALSE);
  for (int32_t i = 0; i < f.nBufferSize; ++i) {
    ASSERT_EQ(f.lpTargetBuffer[i], 0) << i;
    ASSERT_EQ(f.pBufferTemp[i], 0) << i;
  }
}

// Stripes 6 pixels wide along the diagonal: opaque white where (x + y) mod 12
// is below 6, transparent elsewhere, over the whole (width + 12) x height image.
TEST(BoundaryColorImage, StripesFollowTheDiagonalPattern) {
  const int32_t sizes[][2] = {{100, 50}, {1, 13}, {0, 3}, {37, 1}};
  for (const auto& s : sizes) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(s[0], s[1], 1, 0), S_OK);
    const DWORD color = 0xFF0000FF;  // not read for stripes
    ASSERT_EQ(h->SetIrregularLineStyle(1, &color, 0), S_OK);
    const auto f = h.fields();
    const int32_t w = s[0] + 12;
    for (int32_t y = 0; y < s[1]; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t expected = ((x + y) % 12 < 6) ? 0xFFFFFFFFu : 0u;
        ASSERT_EQ(ImagePixel(f.lpBoundaryColorImage, w, x, y), expected)
            << s[0] << "x" << s[1] << " at " << x << "," << y;
      }
    }
  }
}

TEST(BoundaryColorImage, StripeExamplesAtTheRowStart) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(20, 4, 1, 0), S_OK);
  const DWORD color = 0;
  ASSERT_EQ(h->SetIrregularLineStyle(1, &color, 0), S_OK);
  const BYTE* img = h.fields().lpBoundaryColorImage;
  for (int32_t x = 0; x <= 5; ++x) EXPECT_EQ(ImagePixel(img, 32, x, 0), 0xFFFFFFFFu);
  for (int32_t x = 6; x <= 11; ++x) EXPECT_EQ(ImagePixel(img, 32, x, 0), 0u);
  EXPECT_EQ(ImagePixel(img, 32, 12, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ImagePixel(img, 32, 5, 1), 0u);
}

// Colour bytes are alpha, red, green, blue in memory; the pixels hold
// blue, green, red, alpha. Whatever the image held before is replaced.
TEST(BoundaryColorImage, SolidStyleFillsEveryPixel) {
  struct Case {
    BYTE bytes[4];
    uint32_t argb;
  };
  const Case cases[] = {
      {{0x80, 0xFF, 0x00, 0x00}, 0x80FF0000},
      {{0xFF, 0x12, 0x34, 0x56}, 0xFF123456},
      {{0xFF, 0x00, 0x00, 0x00}, 0xFF000000},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(21, 6, 1, 0), S_OK);
    const DWORD any = 0;
    ASSERT_EQ(h->SetIrregularLineStyle(1, &any, 0), S_OK);  // stripes first
    DWORD color;
    memcpy(&color, c.bytes, 4);
    ASSERT_EQ(h->SetIrregularLineStyle(0, &color, 0), S_OK);
    const auto f = h.fields();
    EXPECT_EQ(f.lineColor, color);
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 33; ++x) {
        const uint32_t v = ImagePixel(f.lpBoundaryColorImage, 33, x, y);
        if (c.argb >> 24 == 0xFF) {
          ASSERT_EQ(v, c.argb) << x << "," << y;
        } else {
          // Half-transparent: alpha and the full red channel are exact.
          ASSERT_EQ(v >> 24, c.argb >> 24) << x << "," << y;
          ASSERT_EQ((v >> 16) & 0xFF, (c.argb >> 16) & 0xFF) << x << "," << y;
        }
      }
    }
  }
}

TEST(BoundaryColorImage, StyleChecksItsColourFirst) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(10, 10, 1, 0), S_OK);
  EXPECT_EQ(h->SetIrregularLineStyle(1, nullptr, 1), E_POINTER);
  EXPECT_EQ(h.fields().bInverseMask, 0);
  EXPECT_EQ(h.fields().lineColor, 0u);
}

// Without an image the colour and the flag are still stored.
TEST(BoundaryColorImage, StyleWithoutImageStoresColourAndFails) {
  const BYTE stripes[] = {0, 1};
  for (BYTE s : stripes) {
    Helper h;
    ASSERT_EQ(h->InitBuffer(10, 10, 0, 0), S_OK);
    const DWORD color = 0xCAFEF00D;
    EXPECT_EQ(h->SetIrregularLineStyle(s, &color, 7), E_POINTER);
    EXPECT_EQ(h.fields().lineColor, color);
    EXPECT_EQ(h.fields().bInverseMask, 7);
  }
}

TEST(BoundaryPhase, StepsWrapAfterEleven) {
  Helper h;
  for (int32_t i = 1; i <= 24; ++i) {
    ASSERT_EQ(h->StepBoundaryPhase(), S_OK);
    EXPECT_EQ(h.fields().nBoundaryPhase, i % 12);
  }
}

// The phase, colour and flag survive a new set-up; the image content does not.
TEST(BoundaryPhase, SurvivesInitBuffer) {
  Helper h;
  ASSERT_EQ(h->InitBuffer(10, 10, 1, 0), S_OK);
  const DWORD color = 0x01020304;
  ASSERT_EQ(h->SetIrregularLineStyle(0, &color, 1), S_OK);
  for (int i = 0; i < 5; ++i) h->StepBoundaryPhase();
  ASSERT_EQ(h->InitBuffer(12, 12, 1, 0), S_OK);
  const auto f = h.fields();
  EXPECT_EQ(f.nBoundaryPhase, 5);
  EXPECT_EQ(f.lineColor, color);
  EXPECT_EQ(f.bInverseMask, 1);
}

// Repeated set-ups, releases and destruction give every GDI object back.
TEST(OverlayLifetime, RepeatedSetUpsReleaseTheirGdiObjects) {
  const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int round = 0; round < 20; ++round) {
    std::vector<HGDIOBJ> made;
    {
      Helper h;
      for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(h->InitBuffer(64 + i, 32, 1, 1), S_OK);
        made.push_back(h.fields().hDIB);
        made.push_back(h.fields().hMemDC);
      }
      if (round % 2 == 0) {
        ASSERT_EQ(h->ReleaseBuffer(), S_OK);
      }
    }
    for (HGDIOBJ obj : made) EXPECT_EQ(GetObjectType(obj), 0u);
  }
  const DWORD gdiAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // Where the platform counts GDI objects, none is left behind.
  if (gdiBefore != 0) {
    EXPECT_LE(gdiAfter, gdiBefore);
  }
}

// Bytes in use on every heap of the process (the C runtime's and GDI+'s
// allocations among them).
size_t HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD n = GetProcessHeaps(64, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < n && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY e = {};
    while (HeapWalk(heaps[i], &e)) {
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

// Every set-up, release and destruction gives its memory back: 200 rounds of
// an overlay with boundary image and DIB would leave megabytes behind.
TEST(OverlayLifetime, RepeatedSetUpsReleaseTheirMemory) {
  auto rounds = [](int n) {
    for (int i = 0; i < n; ++i) {
      Helper h;
      ASSERT_EQ(h->InitBuffer(96, 64, 1, 1), S_OK);
      const DWORD c = 0xFF00FF00;
      ASSERT_EQ(h->SetIrregularLineStyle(static_cast<BYTE>(i % 2), &c, 0), S_OK);
      ASSERT_EQ(h->InitBuffer(80, 60, 1, 0), S_OK);
      if (i % 3 == 0) {
        ASSERT_EQ(h->ReleaseBuffer(), S_OK);
      }
    }
  };
  rounds(20);  // first-use allocations of GDI+ and the runtime
  const size_t before = HeapBytesInUse();
  rounds(200);
  const size_t after = HeapBytesInUse();
  EXPECT_LT(after, before + 256 * 1024) << before << " -> " << after;
}

}  // namespace
