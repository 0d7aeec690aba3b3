// Shared ground of the overlay tests: GDI+ started as a host would, helper
// objects made in-process, the debug output caught as a debugger would see it,
// the log switch in the registry, and a look at the object's fields.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_draw_helper.h"

// The object's fields as they are at one moment (the class names this a friend).
struct CGDIDrawHelperInspector {
  struct Fields {
    HDC hMemDC;
    BITMAPINFO bmi;
    HBITMAP hDIB;
    HGDIOBJ hOldBitmap;
    Gdiplus::Bitmap* pBitmap;
    BYTE* lpTargetBuffer;
    BYTE* pBufferTemp;
    int32_t nBufferSize;
    int32_t nWidth;
    int32_t nHeight;
    uint32_t dwHistogramChannels;
    BYTE bInverseMask;
    BYTE* lpBoundaryColorImage;
    int32_t nBoundaryImageSize;
    int32_t nBoundaryPhase;
    DWORD lineColor;
    DWORD toneCurveColor;
    DWORD histogramFgColor;
    DWORD histogramBgColor;
    stMaskPara stMaskPara_;
    BYTE bToneCurveAllocated;
    POINT* pToneCurvePoints;
    POINT* pToneCurveUpperPoints;
    POINT* pToneCurveLowerPoints;
  };
  static Fields Get(const CGDIDrawHelper* p) {
    return Fields{p->m_hMemDC,
                  p->m_bmi,
                  p->m_hDIB,
                  p->m_hOldBitmap,
                  p->m_pBitmap,
                  p->m_lpTargetBuffer,
                  p->m_pBufferTemp,
                  p->m_nBufferSize,
                  p->m_nWidth,
                  p->m_nHeight,
                  p->m_dwHistogramChannels,
                  p->m_bInverseMask,
                  p->m_lpBoundaryColorImage,
                  p->m_nBoundaryImageSize,
                  p->m_nBoundaryPhase,
                  p->m_lineColor,
                  p->m_toneCurveColor,
                  p->m_histogramFgColor,
                  p->m_histogramBgColor,
                  p->m_stMaskPara,
                  p->m_bToneCurveAllocated,
                  p->m_pToneCurvePoints.get(),
                  p->m_pToneCurveUpperPoints.get(),
                  p->m_pToneCurveLowerPoints.get()};
  }
};

namespace overlay_test {

// A colour as the host hands it over: bytes alpha, red, green, blue in memory.
inline DWORD ColorBytes(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  const BYTE bytes[4] = {a, r, g, b};
  DWORD v;
  memcpy(&v, bytes, 4);
  return v;
}

// One in-process helper object without an outer unknown, holding one
// reference through IGDIDrawHelper.
class Helper {
 public:
  Helper();
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  IGDIDrawHelper* operator->() const { return m_pItf; }
  IGDIDrawHelper* get() const { return m_pItf; }
  CGDIDrawHelper* object() const { return m_pObj; }
  CGDIDrawHelperInspector::Fields fields() const { return CGDIDrawHelperInspector::Get(m_pObj); }

  // The overlay pixel (x, y) as a 32-bit ARGB value (bytes B, G, R, A in memory).
  uint32_t Pixel(int32_t x, int32_t y) const;

 private:
  CGDIDrawHelper* m_pObj = nullptr;
  IGDIDrawHelper* m_pItf = nullptr;
};

// Catches every line written to the debugger output on any thread while it
// lives, the way a debugger receives them (narrow text; wide lines as the
// system narrows them).
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::vector<std::string> Lines() const;
  void Clear();
};

// The log switch: HKLM\SOFTWARE\Vantorel\Ostrevane\CGDIDrawHelper, "DumpMsg".
void SetDumpMsg(DWORD value);
void RemoveDumpMsgValue();  // the key stays, without the value
void RemoveLogKey();

// Makes new objects read the switch as on (or off) while it lives, and leaves
// the trace off afterwards.
class ScopedLogSwitch {
 public:
  explicit ScopedLogSwitch(bool on);
  ~ScopedLogSwitch();
};

// The folder of the running test executable, with a trailing backslash.
std::wstring ExeDirectory();
// A fresh path for a scratch file in the temporary folder.
std::wstring TempFilePath(const wchar_t* pwszExtension);

}  // namespace overlay_test
