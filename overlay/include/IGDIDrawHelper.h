// IGDIDrawHelper: the interface a host drives to have its overlays drawn.
// Everything here is a binary interface shared with the host: the slot order,
// the argument lists, both identifiers and the record layouts.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace Gdiplus {
class Bitmap;
}

// {7FE417FA-AFA8-4BC9-A4CD-AECEB8BE6D96}
inline constexpr CLSID CLSID_CGDIDrawHelper = {
    0x7fe417fa, 0xafa8, 0x4bc9, {0xa4, 0xcd, 0xae, 0xce, 0xb8, 0xbe, 0x6d, 0x96}};

// {B929A18D-016D-4580-BA24-2D0165C25CDF}
inline constexpr IID IID_IGDIDrawHelper = {
    0xb929a18d, 0x016d, 0x4580, {0xba, 0x24, 0x2d, 0x01, 0x65, 0xc2, 0x5c, 0xdf}};

// Point lists are Windows points, two int32 each.
static_assert(sizeof(POINT) == 8);

// A region in mask pixels.
struct stROI {
  int32_t nX;
  int32_t nY;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nReserved;  // copied, never read
};
static_assert(sizeof(stROI) == 20);
static_assert(offsetof(stROI, nX) == 0);
static_assert(offsetof(stROI, nY) == 4);
static_assert(offsetof(stROI, nWidth) == 8);
static_assert(offsetof(stROI, nHeight) == 12);
static_assert(offsetof(stROI, nReserved) == 16);

struct IMaskImage;

// The host's mask object is reached through this table alone; every entry
// takes the object itself first. Slots 0 and 1 are never called.
struct IMaskImageVtbl {
  void* pfnSlot0;
  void* pfnSlot1;
  HRESULT(STDMETHODCALLTYPE* LockMask)
  (IMaskImage* self, void** data, int32_t* width, int32_t* height);
  HRESULT(STDMETHODCALLTYPE* UnlockMask)(IMaskImage* self);
  int32_t(STDMETHODCALLTYPE* GetMaskWidth)(IMaskImage* self);
  int32_t(STDMETHODCALLTYPE* GetMaskHeight)(IMaskImage* self);
  int32_t(STDMETHODCALLTYPE* GetBytesPerPixel)(IMaskImage* self);
};
static_assert(offsetof(IMaskImageVtbl, LockMask) == 2 * 8);
static_assert(offsetof(IMaskImageVtbl, UnlockMask) == 3 * 8);
static_assert(offsetof(IMaskImageVtbl, GetMaskWidth) == 4 * 8);
static_assert(offsetof(IMaskImageVtbl, GetMaskHeight) == 5 * 8);
static_assert(offsetof(IMaskImageVtbl, GetBytesPerPixel) == 6 * 8);

// The start of the host's mask object as the helper sees it: the table
// pointer and, at byte 80, one row pointer per mask row.
struct IMaskImage {
  const IMaskImageVtbl* lpVtbl;
  uint8_t hostData[72];
  uint8_t** m_ppRows;
};
static_assert(offsetof(IMaskImage, m_ppRows) == 80);

// The mask-parameter record handed to UpdateSelectionMask.
struct stMaskPara {
  IMaskImage* pMaskImage;
  uint64_t qwReserved;
  stROI stViewerROI;
  stROI stMaskROI;
  int32_t anReserved[4];
  uint8_t bReserved1;
  uint8_t bReserved2;
  uint8_t** pdwStrideTable;  // one row pointer per mask row, indexed by mask row
};
static_assert(sizeof(stMaskPara) == 88);
static_assert(alignof(stMaskPara) == 8);
static_assert(offsetof(stMaskPara, pMaskImage) == 0);
static_assert(offsetof(stMaskPara, qwReserved) == 8);
static_assert(offsetof(stMaskPara, stViewerROI) == 16);
static_assert(offsetof(stMaskPara, stMaskROI) == 36);
static_assert(offsetof(stMaskPara, anReserved) == 56);
static_assert(offsetof(stMaskPara, bReserved1) == 72);
static_assert(offsetof(stMaskPara, bReserved2) == 73);
static_assert(offsetof(stMaskPara, pdwStrideTable) == 80);

// Colours passed by pointer are 4 bytes in memory order alpha, red, green,
// blue; colours passed by value are 32-bit ARGB (alpha in the top byte).
// Slots 0 to 2 are those of IUnknown.
struct IGDIDrawHelper : public IUnknown {
  // slot 3
  virtual HRESULT STDMETHODCALLTYPE InitBuffer(int32_t width, int32_t height, BYTE bBoundaryImage,
                                               BYTE bCreateDIB) = 0;
  // slot 4
  virtual HRESULT STDMETHODCALLTYPE GetTargetBuffer(BYTE** ppBuffer, int32_t* pnSize) = 0;
  // slot 5
  virtual HRESULT STDMETHODCALLTYPE GetBoundaryColorImage(BYTE** ppBuffer, int32_t* pnSize) = 0;
  // slot 6
  virtual HRESULT STDMETHODCALLTYPE ReleaseBuffer() = 0;
  // slot 7
  virtual HRESULT STDMETHODCALLTYPE DrawHistogramGraphRGB(
      int32_t* pnHistogramR, int32_t* pnHistogramG, int32_t* pnHistogramB, int32_t nMaxR,
      int32_t nMaxG, int32_t nMaxB, int32_t nCount, int32_t nMaxCount, BYTE bPerChannelMax) = 0;
  // slot 8
  virtual HRESULT STDMETHODCALLTYPE DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h,
                                                uint32_t flags, int32_t penWidth) = 0;
  // slot 9
  virtual HRESULT STDMETHODCALLTYPE DrawRedEyeCursor(int32_t x, int32_t y, int32_t w,
                                                     int32_t h) = 0;
  // slot 10
  virtual HRESULT STDMETHODCALLTYPE DrawBrushCursor(int32_t x, int32_t y, int32_t size,
                                                    uint32_t outerFlags, int32_t innerX,
                                                    int32_t innerY, int32_t innerSize,
                                                    uint32_t innerFlags, const wchar_t* iconPath,
                                                    int32_t brushType) = 0;
  // slot 11
  virtual HRESULT STDMETHODCALLTYPE DrawSpotRemovalCursor(int32_t x, int32_t y, int32_t radius,
                                                          int32_t tick) = 0;
  // slot 12
  virtual HRESULT STDMETHODCALLTYPE DrawSpotRemovalEllipse(float x, float y, float w, float h,
                                                           uint32_t color, int32_t penWidth,
                                                           BYTE bEllipse, BYTE bCross) = 0;
  // slot 13
  virtual HRESULT STDMETHODCALLTYPE DrawArrow(int32_t x, int32_t y, int32_t size,
                                              uint32_t color) = 0;
  // slot 14
  virtual HRESULT STDMETHODCALLTYPE DrawToneCurve(POINT* pnPointList, POINT* pnMaxList,
                                                  POINT* pnMinList, BYTE bDrawRange) = 0;
  // slot 15
  virtual HRESULT STDMETHODCALLTYPE SetToneCurveColor(const DWORD* tcColor) = 0;
  // slot 16
  virtual HRESULT STDMETHODCALLTYPE SetHistogramColor(const DWORD* fgColor,
                                                      const DWORD* bgColor) = 0;
  // slot 17
  virtual HRESULT STDMETHODCALLTYPE CleanDrawGraph() = 0;
  // slot 18
  virtual HRESULT STDMETHODCALLTYPE UpdateIrregularLine(const POINT* nMaskPointList,
                                                        const BYTE* pMaskControlPointList,
                                                        int32_t count, double scale) = 0;
  // slot 19
  virtual HRESULT STDMETHODCALLTYPE ConnectPointsWithLine(const POINT* nMaskPointList,
                                                          int32_t count) = 0;
  // slot 20; the first argument is never read
  virtual HRESULT STDMETHODCALLTYPE UpdateSelectionMask(void* pUnused, int32_t* nScaledArraySize,
                                                        stMaskPara* pMaskPara) = 0;
  // slot 21
  virtual HRESULT STDMETHODCALLTYPE SetIrregularLineStyle(BYTE bStripes, const DWORD* color,
                                                          BYTE bInverseMask) = 0;
  // slot 22
  virtual HRESULT STDMETHODCALLTYPE StepBoundaryPhase() = 0;
  // slot 23
  virtual HRESULT STDMETHODCALLTYPE MaskHitTest(int16_t x, int16_t y) = 0;
  // slot 24
  virtual HRESULT STDMETHODCALLTYPE SaveGraphToImage(const wchar_t* pwszFilePath,
                                                     const wchar_t* pwszFormat) = 0;
  // slot 25
  virtual HRESULT STDMETHODCALLTYPE SaveBitmapToImage(Gdiplus::Bitmap* pBitmap,
                                                      const wchar_t* pwszFilePath,
                                                      const wchar_t* pwszFormat) = 0;
  // slot 26
  virtual HRESULT STDMETHODCALLTYPE BackDoor(int32_t nCode, DWORD* pData) = 0;
};
