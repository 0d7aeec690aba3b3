// Demo host of TZGDIDrawHelper: starts GDI+, registers the server, creates the
// object through COM, paints a synthetic photograph, computes its RGB
// histogram and draws each overlay in turn, writing every overlay composited
// over the photograph as a PNG file into the output folder.
//
//   tzdemo_host <path of TZGDIDrawHelper.dll> <output folder>
//
// Unix paths (as a build tree under Wine passes them) are mapped to Wine's
// Z: drive.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IGDIDrawHelper.h"

namespace {

// Drives the drawing helper from registration to release and saves what it draws. wmain prepares
// the paths, GDI+, the server and COM, then Run makes the drawings through one helper object. For
// each of them Demo::Overlay sets up a buffer, runs the caller's draw function, fetches the pixels
// and blends them over the photograph. Photograph, mask and overlays share this one size and run
// row by row from the top, since Composite pairs pixels by index alone. GDI+ has to be running
// before the first bitmap is made and until the helper is released.
constexpr int32_t kW = 640;
constexpr int32_t kH = 400;

// Only a path with a leading slash is changed: "/tmp/out" becomes "Z:\tmp\out". Others, the empty
// path included, come back as they were, even with forward slashes inside.
std::wstring ToWindowsPath(std::wstring path) {
  if (!path.empty() && path[0] == L'/') {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = L"Z:" + path;
  }
  return path;
}

// An empty folder yields the bare name, and a folder that already ends in either kind of slash
// gets no second separator.
std::wstring Join(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') return dir + L"\\" + name;
  return dir + name;
}

// A path as the user gave its folder (Unix style stays Unix style).
std::wstring Shown(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && dir[0] == L'/') return dir + (dir.back() == L'/' ? L"" : L"/") + name;
  return Join(dir, name);
}

// Clamping comes before the cast, so negative or too large values cannot overflow the byte. Adding
// a half rounds to nearest: 99.6 becomes 100, and 255.0 becomes 255.5, which truncates to 255.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// A colourful synthetic landscape: sky gradient, sun, hills, a lake with
// ripples and a row of coloured houses; pixels as 32-bit ARGB, opaque.
std::vector<uint32_t> MakePhotograph() {
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const double fx = x / double(kW), fy = y / double(kH);
      // The layers are painted back to front, each overwriting r, g and b where it covers the
      // pixel, so the order of the tests below is the depth order.
      double r = 70 + 120 * fy, g = 130 + 80 * fy, b = 235 - 40 * fy;  // sky
      const double sun = std::hypot(x - 500.0, y - 80.0);
      if (sun < 45) {
        r = 255, g = 220 - sun, b = 90;
      } else if (sun < 90) {
        // The glow's weight falls from 1 at radius 45 to 0 at radius 90, so it meets the sky
        // without an edge. At radius 67.5, t is 0.5 and the colour moves 30 percent of the way to
        // the glow.
        const double t = (90 - sun) / 45;
        r += (255 - r) * t * 0.6, g += (210 - g) * t * 0.6, b += (120 - b) * t * 0.6;
      }
      // Rows count downward, so a pixel belongs to a hill when its y is greater than the crest
      // height computed for its column.
      const double hill1 = 230 + 40 * std::sin(fx * 7.0) + 15 * std::sin(fx * 23.0);
      const double hill2 = 270 + 25 * std::sin(fx * 4.0 + 1.3);
      if (y > hill1) r = 40 + 60 * fy, g = 120 + 70 * std::sin(fx * 11), b = 50;
      if (y > hill2) r = 90 + 50 * std::sin(fx * 17), g = 160 + 40 * fy, b = 60;
      if (y > 320) {  // lake with ripples
        const double ripple = 12 * std::sin(x * 0.15 + y * 0.6);
        r = 30 + ripple, g = 90 + 30 * fy + ripple, b = 170 + ripple;
      }
      for (int h = 0; h < 6; ++h) {  // houses on the shore
        // The houses start at x = 40, 135 and so on up to 515, and the last ends at 574, inside
        // the picture. Their rows run from 260 to 314, just above the lake.
        const int32_t hx = 40 + h * 95, hy = 260;
        if (x >= hx && x < hx + 60 && y >= hy && y < hy + 55) {
          const double hues[6][3] = {{220, 60, 50},  {240, 180, 40}, {60, 170, 90},
                                     {70, 110, 210}, {170, 80, 190}, {240, 120, 160}};
          r = hues[h][0], g = hues[h][1], b = hues[h][2];
          // Windows take columns 7 to 13 of every 20 and rows 9 to 17 of every 25, which puts
          // three across and two down on a 60 x 55 front.
          if ((x - hx) % 20 > 6 && (x - hx) % 20 < 14 && (y - hy) % 25 > 8 && (y - hy) % 25 < 18) {
            r = 250, g = 240, b = 190;  // windows
          }
        }
        const int32_t roofTop = 232;
        // The roof widens by 35 / 28 of a pixel per row on each side, multiplied before the
        // integer division to keep the slope. Row 232 gives a limit of 1, the centre column alone;
        // row 259 gives 27 * 35 / 28 + 1 = 34, so 33 pixels on either side.
        if (y >= roofTop && y < 260 && x >= hx - 5 && x < hx + 65 &&
            std::abs(x - (hx + 30)) < (y - roofTop) * 35 / 28 + 1) {
          r = 120, g = 50, b = 40;
        }
      }
      px[static_cast<size_t>(y) * kW + x] =
          0xFF000000u | uint32_t{Clamp8(r)} << 16 | uint32_t{Clamp8(g)} << 8 | Clamp8(b);
    }
  }
  return px;
}

// Non-premultiplied overlay composited over the opaque photograph.
std::vector<uint32_t> Composite(const std::vector<uint32_t>& photo, const BYTE* overlay) {
  std::vector<uint32_t> out(photo.size());
  for (size_t i = 0; i < photo.size(); ++i) {
    uint32_t o;
    // The pixel is copied out because the overlay arrives as bytes, with no promise of alignment.
    // The overlay must hold four bytes for each photograph pixel.
    memcpy(&o, overlay + i * 4, 4);
    const uint32_t a = o >> 24;
    uint32_t v = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      const uint32_t oc = (o >> s) & 0xFF, pc = (photo[i] >> s) & 0xFF;
      // Adding 127 makes the division round to nearest. An overlay value of 200 with alpha 128
      // over 100 gives (25600 + 12700 + 127) / 255 = 150. Alpha 0 returns the photograph's value
      // and alpha 255 the overlay's.
      v |= ((oc * a + pc * (255 - a) + 127) / 255) << s;
    }
    out[i] = v;
  }
  return out;
}

// The host's mask object: the layout the helper reads (table, then the row
// table at byte 80), here an elliptical selection.
struct DemoMask {
  // This pointer must stay first, because the object is handed over as an IMaskImage pointer and
  // its methods are found through it.
  const IMaskImageVtbl* lpVtbl;
  // Filler that brings the row table to its offset: 8 bytes of table pointer and 72 here make 80.
  uint8_t hostData[72];
  uint8_t** m_ppRows;
  int32_t width, height;
  // rows points into pixels and m_ppRows into rows, so neither vector may grow once the pointers
  // are taken, and a copied DemoMask would still refer to the original's memory.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t*> rows;
};
// This also ties the build to 8-byte pointers; with 4-byte ones the offset would be 76.
static_assert(offsetof(DemoMask, m_ppRows) == 80);

// Each output is optional. The pixels handed out remain the mask's own, and since they never move,
// MaskUnlock has nothing to undo.
HRESULT STDMETHODCALLTYPE MaskLock(IMaskImage* self, void** data, int32_t* w, int32_t* h) {
  auto* m = reinterpret_cast<DemoMask*>(self);
  if (data) *data = m->pixels.data();
  if (w) *w = m->width;
  if (h) *h = m->height;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE MaskUnlock(IMaskImage*) { return S_OK; }
int32_t STDMETHODCALLTYPE MaskWidth(IMaskImage* self) {
  return reinterpret_cast<DemoMask*>(self)->width;
}
int32_t STDMETHODCALLTYPE MaskHeight(IMaskImage* self) {
  return reinterpret_cast<DemoMask*>(self)->height;
}
int32_t STDMETHODCALLTYPE MaskBytesPerPixel(IMaskImage*) { return 1; }

// Entries are matched by position, so their order must follow IMaskImageVtbl. The first two are
// null and must not be called on this mask.
const IMaskImageVtbl kMaskVtbl = {nullptr,   nullptr,    MaskLock,         MaskUnlock,
                                  MaskWidth, MaskHeight, MaskBytesPerPixel};

// The helper pointer is borrowed: Demo neither adds a reference nor releases it, and wmain
// releases it only after Run has returned.
class Demo {
 public:
  Demo(IGDIDrawHelper* helper, std::wstring outDir, std::wstring shownDir)
      : m_p(helper), m_outDir(std::move(outDir)), m_shownDir(std::move(shownDir)) {}

  std::vector<uint32_t> photo = MakePhotograph();

  // Saves pixels through the helper's own bitmap saving, as a host would.
  bool SavePixels(const std::vector<uint32_t>& px, int32_t w, int32_t h, const wchar_t* name) {
    // The GDI+ bitmap uses this memory directly and wants it writable, hence the copy. It is
    // declared before the bitmap so that it is destroyed after it.
    std::vector<uint32_t> copy = px;
    Gdiplus::Bitmap bmp(w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(copy.data()));
    const std::wstring path = Join(m_outDir, name);
    const HRESULT hr = m_p->SaveBitmapToImage(&bmp, path.c_str(), L"image/png");
    if (FAILED(hr)) {
      wprintf(L"  saving %ls failed: 0x%08lx\n", name, static_cast<unsigned long>(hr));
      return false;
    }
    wprintf(L"  %ls\n", Shown(m_shownDir, name).c_str());
    return true;
  }

  // One overlay: set up, draw, composite and save.
  template <typename Draw>
  void Overlay(const wchar_t* title, const wchar_t* file, Draw draw, BYTE bDIB = 0) {
    // A fresh buffer is set up before every draw. Only E_NOTIMPL ends the overlay early; any other
    // result is printed, and the buffer is still fetched and saved.
    m_p->InitBuffer(kW, kH, 1, bDIB);
    const HRESULT hr = draw(m_p);
    if (hr == E_NOTIMPL) {
      wprintf(L"%-28ls not built yet (E_NOTIMPL)\n", title);
      return;
    }
    wprintf(L"%-28ls 0x%08lx\n", title, static_cast<unsigned long>(hr));
    BYTE* overlay = nullptr;
    int32_t n = 0;
    // Only S_OK itself counts, so another success code such as S_FALSE also leaves without saving.
    // The buffer is not freed here.
    if (m_p->GetTargetBuffer(&overlay, &n) != S_OK) return;
    SavePixels(Composite(photo, overlay), kW, kH, file);
  }

 private:
  IGDIDrawHelper* m_p;
  std::wstring m_outDir, m_shownDir;
};

// Writes a 16 x 16 brush icon for the brush cursor to read.
bool WriteIcon(IGDIDrawHelper* p, const std::wstring& path) {
  // Zero is fully transparent, so what the handle and tip leave uncovered stays see-through. The
  // tip is tested second and wins where the two overlap, as at x = 10, y = 11.
  std::vector<uint32_t> px(16 * 16, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (std::abs(x - y) <= 1 && x < 11) px[y * 16 + x] = 0xFF8B5A2B;  // handle
      if (x >= 10 && y >= 10 && std::hypot(x - 12.5, y - 12.5) < 3.5) px[y * 16 + x] = 0xFFE03030;
    }
  }
  Gdiplus::Bitmap bmp(16, 16, 64, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(px.data()));
  return SUCCEEDED(p->SaveBitmapToImage(&bmp, path.c_str(), L"image/png"));
}

HRESULT RegisterServer(const std::wstring& dll) {
  // The quotes keep a path with spaces as one argument, and /s suppresses the message boxes that
  // would otherwise wait for a user.
  std::wstring cmd = L"regsvr32.exe /s \"" + dll + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Starting from 1 makes an exit code that cannot be read count as a failure, which leads on to
    // the direct registration below.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code == 0) return S_OK;
  }
  // No regsvr32: register through the export directly.
  HMODULE h = LoadLibraryW(dll.c_str());
  if (!h) return HRESULT_FROM_WIN32(GetLastError());
  auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(h, "DllRegisterServer")));
  // The export is called before FreeLibrary, since its code lives in the loaded module. A DLL
  // without the export gives E_FAIL.
  const HRESULT hr = reg ? reg() : E_FAIL;
  FreeLibrary(h);
  return hr;
}

int Run(IGDIDrawHelper* p, const std::wstring& outDir, const std::wstring& shownDir) {
  Demo demo(p, outDir, shownDir);
  wprintf(L"Photograph\n");
  demo.SavePixels(demo.photo, kW, kH, L"00_photograph.png");

  // The photograph's RGB histogram.
  std::vector<int32_t> hr(256, 0), hg(256, 0), hb(256, 0);
  // Each of the 256,000 pixels adds one to a bin in every channel, so each histogram sums to that
  // number.
  for (uint32_t v : demo.photo) {
    ++hr[(v >> 16) & 0xFF];
    ++hg[(v >> 8) & 0xFF];
    ++hb[v & 0xFF];
  }
  const int32_t maxR = *std::max_element(hr.begin(), hr.end());
  const int32_t maxG = *std::max_element(hg.begin(), hg.end());
  const int32_t maxB = *std::max_element(hb.begin(), hb.end());
  const int32_t maxAll = std::max({maxR, maxG, maxB});

  // This is the one overlay that passes 1 for bDIB; the rest use the default of 0.
  demo.Overlay(
      L"Histogram", L"01_histogram.png",
      [&](IGDIDrawHelper* h) {
        // Colour bytes are alpha, red, green, blue. A foreground of 0 keeps the
        // channels' own colours (and hides the envelope).
        const BYTE fg[4] = {0, 0, 0, 0};
        const BYTE bg[4] = {0x50, 0x00, 0x00, 0x00};
        h->SetHistogramColor(reinterpret_cast<const DWORD*>(fg),
                             reinterpret_cast<const DWORD*>(bg));
        DWORD channels = 0x7;  // red, green, blue and their overlaps
        h->BackDoor(1, &channels);
        return h->DrawHistogramGraphRGB(hr.data(), hg.data(), hb.data(), maxR, maxG, maxB, 256,
                                        maxAll, 1);
      },
      1);

  demo.Overlay(L"Tone curve with range", L"02_tone_curve.png", [&](IGDIDrawHelper* h) {
    // The bytes lie in memory as alpha, red, green, blue. Read as a little-endian DWORD they are
    // 0x1090FFA0, so writing the colour as 0xA0FF9010 would reverse them.
    const BYTE band[4] = {0xA0, 0xFF, 0x90, 0x10};
    h->SetToneCurveColor(reinterpret_cast<const DWORD*>(band));
    POINT curve[256], upper[256], lower[256];
    for (int i = 0; i < 256; ++i) {
      const double t = i / 255.0;
      // The added term vanishes at both ends, so the curve runs from y = 330 at i = 0 to y = 75 at
      // i = 255. At i = 128, s is about 0.627 and y is 171, above the straight diagonal.
      const double s = t + 0.25 * std::sin(t * 3.14159265) * (1 - t);  // a lifted S curve
      curve[i] = {60 + i, 330 - static_cast<LONG>(s * 255)};
      upper[i] = {60 + i, curve[i].y - 18};
      lower[i] = {60 + i, curve[i].y + 18};
    }
    return h->DrawToneCurve(curve, upper, lower, 1);
  });

  demo.Overlay(L"Red-eye cursor", L"03_red_eye_cursor.png",
               [](IGDIDrawHelper* h) { return h->DrawRedEyeCursor(250, 150, 120, 80); });

  const std::wstring icon = Join(outDir, L"brush_icon.png");
  // The icon is written before the two brush cursors, which are both given its path.
  WriteIcon(p, icon);
  demo.Overlay(L"Brush cursor (round)", L"04_brush_cursor_round.png", [&](IGDIDrawHelper* h) {
    return h->DrawBrushCursor(200, 120, 120, 0x20, 225, 145, 70, 0x08, icon.c_str(), 1);
  });
  demo.Overlay(L"Brush cursor (square)", L"05_brush_cursor_square.png", [&](IGDIDrawHelper* h) {
    return h->DrawBrushCursor(380, 200, 90, 0x00, 0, 0, 0, 0, icon.c_str(), 2);
  });
  demo.Overlay(L"Spot-removal cursor", L"06_spot_removal_cursor.png",
               [](IGDIDrawHelper* h) { return h->DrawSpotRemovalCursor(270, 140, 60, 8); });
  demo.Overlay(L"Ellipse", L"07_ellipse.png",
               [](IGDIDrawHelper* h) { return h->DrawEllipse(180, 110, 280, 170, 0x20, 3); });
  demo.Overlay(L"Spot-removal ellipse", L"08_spot_removal_ellipse.png", [](IGDIDrawHelper* h) {
    return h->DrawSpotRemovalEllipse(230.5f, 160.25f, 150.0f, 100.0f, 0xFFFFD040, 4, 1, 1);
  });
  demo.Overlay(L"Arrow", L"09_arrow.png",
               [](IGDIDrawHelper* h) { return h->DrawArrow(300, 120, 80, 0xE0FF5020); });

  // The marching-ants boundary of an elliptical selection.
  DemoMask mask;
  mask.lpVtbl = &kMaskVtbl;
  mask.width = kW;
  mask.height = kH;
  mask.pixels.assign(static_cast<size_t>(kW) * kH, 0);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      // The ellipse is centred on (330, 200) with half axes of 190 and 120. It spans x 140 to 520
      // and y 80 to 320, so its outline stays clear of the picture's edges.
      const double dx = (x - 330) / 190.0, dy = (y - 200) / 120.0;
      if (dx * dx + dy * dy <= 1.0) mask.pixels[static_cast<size_t>(y) * kW + x] = 255;
    }
  }
  // Row pointers are taken only now that pixels has its final size, and the table's own address
  // only after the last push_back, which could still have moved it.
  for (int32_t y = 0; y < kH; ++y) mask.rows.push_back(&mask.pixels[static_cast<size_t>(y) * kW]);
  mask.m_ppRows = mask.rows.data();
  stMaskPara para = {};
  para.pMaskImage = reinterpret_cast<IMaskImage*>(&mask);
  para.stViewerROI = {0, 0, kW, kH, 0};
  para.stMaskROI = {0, 0, kW, kH, 0};
  // Despite its name, this field gets the table of row pointers, the same one as m_ppRows.
  para.pdwStrideTable = mask.rows.data();
  // Marching ants: the stripes move one pixel per phase step; three frames
  // four steps apart show the march.
  for (int frame = 0; frame < 3; ++frame) {
    wchar_t title[64], file[64];
    swprintf(title, 64, L"Selection boundary, phase %d", 4 * frame);
    swprintf(file, 64, L"10_selection_boundary_phase%02d.png", 4 * frame);
    demo.Overlay(title, file, [&](IGDIDrawHelper* h) {
      const DWORD any = 0;
      h->SetIrregularLineStyle(1, &any, 0);
      // The phase survives InitBuffer: four more steps each frame.
      for (int i = 0; frame > 0 && i < 4; ++i) h->StepBoundaryPhase();
      int32_t scaled = 0;
      return h->UpdateSelectionMask(nullptr, &scaled, &para);
    });
  }
  // The same selection in one solid colour.
  demo.Overlay(L"Selection boundary, solid", L"10_selection_boundary_solid.png",
               [&](IGDIDrawHelper* h) {
                 const BYTE gold[4] = {0xFF, 0xFF, 0xC0, 0x00};
                 h->SetIrregularLineStyle(0, reinterpret_cast<const DWORD*>(gold), 0);
                 int32_t scaled = 0;
                 return h->UpdateSelectionMask(nullptr, &scaled, &para);
               });

  demo.Overlay(L"Irregular line", L"11_irregular_line.png", [](IGDIDrawHelper* h) {
    const BYTE solid[4] = {0xFF, 0xFF, 0x40, 0x40};
    h->SetIrregularLineStyle(0, reinterpret_cast<const DWORD*>(solid), 0);
    std::vector<POINT> pts;
    std::vector<BYTE> control;
    // This makes 101 points from x = 100 to 500. The control flag is 1 at every twentieth point,
    // six in all with both ends included.
    for (int i = 0; i <= 400; i += 4) {
      pts.push_back({100 + i, 200 + static_cast<LONG>(60 * std::sin(i / 50.0))});
      control.push_back(i % 80 == 0 ? 1 : 0);
    }
    // The two arrays run in parallel under one count, so they must have equal length. Both live
    // only until this lambda returns.
    return h->UpdateIrregularLine(pts.data(), control.data(), static_cast<int32_t>(pts.size()),
                                  2.0);
  });

  // The overlay as the helper saves it itself (the last drawing, unblended).
  const std::wstring raw = Join(outDir, L"12_overlay_only.png");
  // This must run before ReleaseBuffer, and an overlay added above it would change which drawing
  // is saved.
  if (SUCCEEDED(p->SaveGraphToImage(raw.c_str(), L"image/png"))) {
    wprintf(L"Overlay alone\n  %ls\n", Shown(shownDir, L"12_overlay_only.png").c_str());
  }
  p->ReleaseBuffer();
  return 0;
}

}  // namespace

// Returns 2 for wrong usage and 1 when GDI+, registration or object creation fails. Otherwise the
// result is 0, even if single overlays failed, because Run only prints their codes.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fwprintf(stderr, L"usage: tzdemo_host <TZGDIDrawHelper.dll> <output folder>\n");
    return 2;
  }
  const std::wstring dll = ToWindowsPath(argv[1]);
  const std::wstring outDir = ToWindowsPath(argv[2]);
  // An existing folder makes this call fail without harm, so the result is not tested. Only the
  // last folder of the path is created, so its parent must exist.
  CreateDirectoryW(outDir.c_str(), nullptr);

  // The host starts GDI+; the server never does.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    fwprintf(stderr, L"GDI+ did not start\n");
    return 1;
  }
  // Registration has to come before CoCreateInstance, which finds the DLL through the registry
  // entry for its class.
  const HRESULT hrReg = RegisterServer(dll);
  if (FAILED(hrReg)) {
    fwprintf(stderr, L"registration failed: 0x%08lx\n", static_cast<unsigned long>(hrReg));
    return 1;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IGDIDrawHelper* p = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_CGDIDrawHelper, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IGDIDrawHelper, reinterpret_cast<void**>(&p));
  int rc = 1;
  if (SUCCEEDED(hr) && p) {
    wprintf(L"TZGDIDrawHelper created through COM; pictures go to %ls\n", argv[2]);
    // The mapped folder is used for writing files and the path as typed for printing them.
    rc = Run(p, outDir, argv[2]);
    p->Release();
  } else {
    fwprintf(stderr, L"CoCreateInstance failed: 0x%08lx\n", static_cast<unsigned long>(hr));
  }
  // Teardown runs in reverse: the helper was released above, then COM closes and may unload the
  // server, and GDI+ goes last because the server draws with it.
  CoUninitialize();
  Gdiplus::GdiplusShutdown(token);
  return rc;
}
